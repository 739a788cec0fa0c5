// The level meter: thresholds from the range, zone heights and blend bands, the two cached
// images (built on size changes only) and what a value shows.
#include "ui/widgets/level_meter.h"

#include <gtest/gtest.h>

#include "tests/widget/widget_input.h"
#include "ui/framework/colors.h"

namespace {

// Tests that construct a LevelMeter go through this fixture, because Qt widgets need an
// application object first. The zone arithmetic below touches no widget and uses plain TEST.
class LevelMeterTest : public ::testing::Test {
protected:
    void SetUp() override { widget_test_init(); }
};

TEST(LevelMeterZones, HeightsAndBlendBands) {
    struct Row {
        const char* name;
        int height, min, max, yellow_from, red_from;
        int green, yellow, red, d, i;
        bool valid;
    };
    // Green and yellow are rounded down and red takes what is left, so the zones add up to the
    // height: for 100 rows over 0..120, 100*70/120 = 58, 100*40/120 = 33, and red gets 100-58-33 =
    // 9. At 400 rows this gives 233, 133 and 34.
    const Row rows[] = {
        {"default 8 x 100, 0..120", 100, 0, 120, 70, 110, 58, 33, 9, 4, 12, true},
        {"tall meter caps the bands at 24 rows", 400, 0, 120, 70, 110, 233, 133, 34, 12, 12, true},
        {"page range 0..100", 100, 0, 100, 58, 91, 58, 33, 9, 4, 12, true},
        {"1 px high: a zone of 0 px", 1, 0, 120, 70, 110, 0, 0, 1, 0, 0, false},
        {"no height", 0, 0, 120, 70, 110, 0, 0, 0, 0, 0, false},
    };
    for (const Row& r : rows) {
        const MeterZones z = level_meter_zones(r.height, r.min, r.max, r.yellow_from, r.red_from);
        EXPECT_EQ(z.valid, r.valid) << r.name;
        // For a height that cannot hold three zones only the flag is compared, so the numbers in
        // the last two rows of the table are not checked.
        if (!r.valid) continue;
        EXPECT_EQ(z.green, r.green) << r.name;
        EXPECT_EQ(z.yellow, r.yellow) << r.name;
        EXPECT_EQ(z.red, r.red) << r.name;
        EXPECT_EQ(z.blend_ry, r.d) << r.name;
        EXPECT_EQ(z.blend_yg, r.i) << r.name;
    }
}

TEST_F(LevelMeterTest, RangeSetsThresholdsAndClampsTheValue) {
    struct Row {
        const char* name;
        int min, max, yellow, red;
    };
    // The thresholds lie 70/120 and 110/120 of the way along the range, rounded down. For 0..100
    // that is 58 and 91; for -60..0 the offsets 35 and 55 are added to the minimum, giving -25 and
    // -5.
    const Row rows[] = {
        {"0..100", 0, 100, 58, 91},
        {"0..120", 0, 120, 70, 110},
        // Thresholds sit inside the range for any minimum, not only for 0.
        {"-60..0", -60, 0, -25, -5},
    };
    for (const Row& r : rows) {
        LevelMeter m;
        m.setRange(r.min, r.max);
        EXPECT_EQ(m.yellowFrom(), r.yellow) << r.name;
        EXPECT_EQ(m.redFrom(), r.red) << r.name;
        EXPECT_GE(m.value(), r.min) << r.name;
        EXPECT_LE(m.value(), r.max) << r.name;
    }
    LevelMeter m;
    m.setValue(100);
    m.setRange(0, 50);
    EXPECT_EQ(m.value(), 50);
    m.setRange(10, 10); // not a range: ignored
    EXPECT_EQ(m.minimum(), 0);
    EXPECT_EQ(m.maximum(), 50);
}

TEST_F(LevelMeterTest, ValuesAreClampedAndShownAsLitRowsFromTheBottom) {
    LevelMeter m;
    m.resize(8, 100);
    struct Row {
        const char* name;
        int set, stored, lit_rows;
    };
    // The first dark-to-lit row is 100 - value*100/120 in integer arithmetic. For 115 the product
    // is 95, so rows 5 to 99 are lit, 95 in all.
    const Row rows[] = {
        {"above the range: full", 200, 120, 100},
        {"below the range: empty", -5, 0, 0},
        {"half", 60, 60, 50},
        {"one step", 1, 1, 0}, // 100 - 1*100/120 = 100: less than a row
        {"the red zone", 115, 115, 95},
    };
    const QColor off = color565(0x0000);
    for (const Row& r : rows) {
        m.setValue(r.set);
        EXPECT_EQ(m.value(), r.stored) << r.name;
        const QImage img = render(&m);
        int lit = 0;
        for (int y = 0; y < 100; ++y)
            if (img.pixelColor(4, y) != off) ++lit;
        EXPECT_EQ(lit, r.lit_rows) << r.name;
    }
    // The lit bottom row is the green zone's colour, the full top row the red zone's.
    m.setValue(120);
    const QImage full = render(&m);
    EXPECT_EQ(full.pixelColor(4, 99), color565(0x0406));
    EXPECT_EQ(full.pixelColor(4, 0), color565(0xD0A2));
    EXPECT_EQ(full.pixelColor(4, 20), color565(0xBD20)); // inside yellow, outside both bands
}

TEST_F(LevelMeterTest, ImagesAreBuiltOnSizeChangesOnly) {
    LevelMeter m;
    m.resize(8, 100);
    show_now(&m);
    // Taken after the first show, so that the checks below measure builds caused by later changes
    // and not those of construction and display.
    const int builds = m.imageBuilds();
    EXPECT_FALSE(m.litImage().isNull());
    EXPECT_FALSE(m.unlitImage().isNull());
    for (int v = 0; v <= 120; v += 7) {
        m.setValue(v);
        (void)render(&m);
    }
    m.setRange(0, 100);
    EXPECT_EQ(m.imageBuilds(), builds);
    m.resize(8, 200);
    QApplication::processEvents();
    EXPECT_EQ(m.imageBuilds(), builds + 1);
    EXPECT_EQ(m.litImage().height(), 200);
    // Too small for three zones: no images, nothing drawn, no crash.
    m.setValue(120);
    // The range is 0..100 by now, so 120 is stored as 100, a full meter. Missing zone colours at
    // this height therefore come from the missing images and not from a low value.
    m.resize(8, 1);
    QApplication::processEvents();
    EXPECT_TRUE(m.litImage().isNull());
    const QImage img = render(&m);
    for (uint16_t zone : {0x0406, 0xBD20, 0xD0A2}) EXPECT_NE(img.pixelColor(4, 0), color565(zone));
}

TEST_F(LevelMeterTest, BlendBandsSoftenTheZoneBoundaries) {
    LevelMeter m;
    m.resize(8, 100);
    m.setValue(120);
    const QImage img = render(&m);
    // Red/yellow boundary at row 9 (D = 4): rows 5..14 blend; yellow/green at row 42 (I = 12).
    const QColor red = color565(0xD0A2), yellow = color565(0xBD20), green = color565(0x0406);
    // Each sample sits just outside or inside a band: row 4 is the last one above the red/yellow
    // band, row 16 lies past it, and row 56 is below the yellow/green band that reaches 12 rows
    // either side of row 42.
    EXPECT_EQ(img.pixelColor(4, 4), red);
    const QColor mid1 = img.pixelColor(4, 9);
    EXPECT_NE(mid1, red);
    EXPECT_NE(mid1, yellow);
    EXPECT_EQ(img.pixelColor(4, 16), yellow);
    const QColor mid2 = img.pixelColor(4, 42);
    EXPECT_NE(mid2, yellow);
    EXPECT_NE(mid2, green);
    EXPECT_EQ(img.pixelColor(4, 56), green);
}

} // namespace
