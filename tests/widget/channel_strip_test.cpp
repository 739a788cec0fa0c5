// The channel strip with its tag buttons and pan slider, the source map and the channel info
// card: callback codes, pan texts, meter modes and their geometry against the fader's travel,
// and the overlays.
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <gtest/gtest.h>

#include "app/model/lang.h"
#include "app/model/strips.h"
#include "tests/widget/widget_input.h"
#include "ui/framework/resources.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/chinfo_card.h"
#include "ui/widgets/source_map.h"

namespace {

class StripTest : public ::testing::Test {
protected:
    void SetUp() override {
        widget_test_init();
        strips_init();
    }
};

TEST(StripMath, PanTexts) {
    const std::pair<int, const char*> rows[] = {
        {-37, "L 37%"}, {0, "L = R"}, {100, "R 100%"}, {-100, "L 100%"}, {5, "R 5%"}};
    for (auto& [v, text] : rows) EXPECT_EQ(channel_strip_pan_text(v).toStdString(), text) << v;
}

TEST(StripMath, MeterSlotsPerMode) {
    struct Row {
        const char* name;
        int mode, box_w;
        std::vector<std::pair<int, int>> places; // x, w
    };
    const Row rows[] = {
        {"one meter inside 4 px padding", 0, 16, {{4, 8}}},
        {"two meters, 4 px apart", 1, 16, {{0, 6}, {10, 6}}},
        {"four meters in two pairs", 2, 24, {{0, 4}, {6, 4}, {14, 4}, {20, 4}}},
    };
    for (const Row& r : rows) {
        const auto got = channel_strip_meter_slots(r.mode, r.box_w);
        ASSERT_EQ(got.size(), r.places.size()) << r.name;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].x, r.places[i].first) << r.name << " meter " << i;
            EXPECT_EQ(got[i].w, r.places[i].second) << r.name << " meter " << i;
        }
    }
}

TEST_F(StripTest, EveryActionRaisesItsCode) {
    ChannelStrip s;
    s.resize(140, 700);
    show_now(&s);
    std::vector<int> codes;
    s.setCallback([&](ChannelStrip*, int code) { codes.push_back(code); });

    click(s.tagEnter(), s.tagEnter()->rect().center());
    EXPECT_FALSE(s.tagEnter()->isChecked());
    click(s.tagMute(), s.tagMute()->rect().center());
    EXPECT_TRUE(s.mute()); // checkable: the click toggles, the page settles it from the device
    click(s.tagSolo(), s.tagSolo()->rect().center());
    click(s.tagPhantom(), s.tagPhantom()->rect().center());
    click(s.numberLabel(), s.numberLabel()->rect().center());
    PanSlider* pan = s.panSlider();
    press(pan, QPoint(2, pan->height() / 2));
    move_to(pan, QPoint(pan->width() / 4, pan->height() / 2));
    release(pan, QPoint(pan->width() / 4, pan->height() / 2));
    EXPECT_LT(s.pan(), 0);
    EXPECT_EQ(s.panText()->text(), channel_strip_pan_text(s.pan()));
    Fader* f = s.fader();
    const QPoint knob = f->knobRect().center();
    press(f, knob);
    move_to(f, QPoint(knob.x(), 0));
    release(f, QPoint(knob.x(), 0));
    EXPECT_FLOAT_EQ(s.level(), 10.0f);
    EXPECT_EQ(s.levelLabel()->text(), QStringLiteral("10.0dB"));

    ASSERT_GE(codes.size(), 7u);
    EXPECT_EQ(std::vector<int>(codes.begin(), codes.begin() + 5), (std::vector<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(codes[5], STRIP_CODE_PAN);
    EXPECT_EQ(codes.back(), STRIP_CODE_FADER);

    // A second click on mute toggles back; a release outside the button is no click.
    click(s.tagMute(), s.tagMute()->rect().center());
    EXPECT_FALSE(s.mute());
    const size_t before = codes.size();
    press(s.tagMute(), s.tagMute()->rect().center());
    release(s.tagMute(), QPoint(-20, -20));
    EXPECT_EQ(codes.size(), before);
    EXPECT_FALSE(s.mute());
}

TEST_F(StripTest, SettersShowStateWithoutRaisingCodes) {
    ChannelStrip s;
    int raised = 0;
    s.setCallback([&](ChannelStrip*, int) { ++raised; });
    s.setLevel(-120);
    EXPECT_EQ(s.levelLabel()->text(), QStringLiteral("-∞"));
    s.setLevel(-5);
    EXPECT_FLOAT_EQ(s.fader()->db(), -5.0f);
    s.setPan(-37);
    EXPECT_EQ(s.panText()->text(), QStringLiteral("L 37%"));
    s.setPan(250);
    EXPECT_EQ(s.pan(), 100);
    s.setMute(true);
    s.setSolo(true);
    s.setPhantom(true);
    EXPECT_TRUE(s.mute() && s.solo() && s.phantom());
    EXPECT_EQ(raised, 0);
}

TEST_F(StripTest, MetersSpanTheFaderTravelInEveryMode) {
    ChannelStrip s;
    s.resize(150, 700);
    show_now(&s);
    for (int mode : {0, 1, 2, 0}) {
        s.setMeters(mode);
        QApplication::processEvents();
        const int want = mode == 0 ? 1 : mode == 1 ? 2 : 4;
        ASSERT_EQ(s.meterCount(), want) << "mode " << mode;
        Fader* f = s.fader();
        const int top = f->mapTo(&s, QPoint(0, f->travelTop())).y() - 1;
        const int height = f->travelBottom() - f->travelTop() + 2;
        const auto places = channel_strip_meter_slots(mode, s.meterBox()->width());
        for (int i = 0; i < want; ++i) {
            LevelMeter* m = s.meterWidget(i);
            EXPECT_EQ(m->mapTo(&s, QPoint(0, 0)).y(), top) << "mode " << mode << " meter " << i;
            EXPECT_EQ(m->height(), height) << "mode " << mode << " meter " << i;
            EXPECT_EQ(m->x(), places[size_t(i)].x) << "mode " << mode << " meter " << i;
        }
        EXPECT_EQ(s.meterBox()->width(), s.width() * (mode == 2 ? 24 : 16) / 100);
    }
    s.setMeterRange(-1, 0, 120);
    s.setMeter(-1, 60);
    EXPECT_EQ(s.meter(0), 60);
    s.setMeter(0, 500);
    EXPECT_EQ(s.meter(0), 120);
    EXPECT_EQ(s.meter(3), 0); // no such meter in mode 0
}

TEST_F(StripTest, SourcesOverlayReplacesPhantomAndPan) {
    ChannelStrip s;
    s.resize(140, 700);
    show_now(&s);
    s.setMeters(1);
    s.showSources();
    ASSERT_NE(s.sourceMap(), nullptr);
    EXPECT_TRUE(s.sourceMap()->isVisible());
    EXPECT_FALSE(s.tagPhantom()->isVisible());
    EXPECT_FALSE(s.panSlider()->isVisible());
    EXPECT_FALSE(s.meterWidget(0)->isVisible());
    EXPECT_TRUE(s.meterWidget(1)->isVisible());
    const QRect area = s.sourceMap()->geometry();
    EXPECT_EQ(area.topLeft(), s.tagPhantom()->geometry().topLeft());
    EXPECT_EQ(area.bottom(), s.panSlider()->geometry().bottom());
    // The DCA members / aux link as the layer page sets them: bus 0 and input 3.
    channel_strip_picker_select(&s, 1u << 3, 1u << (38 - 32));
    EXPECT_TRUE(s.sourceMap()->labelVisible(0, 3));
    EXPECT_TRUE(s.sourceMap()->labelVisible(1, 0));
    // The hidden phantom keeps its place, so the strip's layout does not jump.
    EXPECT_GT(s.tagPhantom()->height(), 0);
}

// The icon sits inside the strip's padding, on the number label: never cut by the strip's edge
// nor half hidden under the label.
TEST_F(StripTest, IconSitsInsideThePaddingAboveTheNumberLabel) {
    ChannelStrip s;
    s.resize(140, 700);
    show_now(&s);
    s.setIcon(res_channel_icon_path(1), 204, QColor(0xCE, 0xCA, 0xA5), 256);
    auto* icon = s.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_NE(icon, nullptr);
    ASSERT_TRUE(icon->isVisible());
    const QMargins pad = s.layout()->contentsMargins();
    EXPECT_EQ(icon->x(), pad.left());
    EXPECT_EQ(icon->geometry().bottom() + 1, s.height() - pad.bottom() - 32);
    EXPECT_LT(icon->geometry().bottom(), s.numberLabel()->geometry().top());
}

TEST_F(StripTest, SourceMapShowsOnlySelectedChannels) {
    SourceMap m;
    m.set(0, 0);
    for (int s = 0; s < 3; ++s) EXPECT_FALSE(m.sectionVisible(s));
    // Strip 34 is effect 1, strip 38 bus 1, strip 0 input 1.
    m.set(1u << 0, (1u << (34 - 32)) | (1u << (38 - 32)));
    EXPECT_TRUE(m.sectionVisible(0));
    EXPECT_TRUE(m.labelVisible(0, 0));
    EXPECT_FALSE(m.labelVisible(0, 1));
    EXPECT_TRUE(m.labelVisible(1, 0));
    EXPECT_TRUE(m.labelVisible(2, 0));
    EXPECT_EQ(m.label(2, 0)->text(), QStringLiteral("FX1"));
    // The second strip of a stereo input pair is shown through its first.
    int second = -1;
    for (int i = 0; i < INPUT_COUNT && second < 0; ++i)
        if (strip_is_link_second(STRIP_INPUT, i)) second = i;
    ASSERT_GE(second, 0);
    m.set(second < 32 ? 1u << second : 0, second >= 32 ? 1u << (second - 32) : 0);
    EXPECT_FALSE(m.sectionVisible(0));
    // DCA strips feed nothing that the map lists.
    m.set(0, 1u << (56 - 32));
    for (int s = 0; s < 3; ++s) EXPECT_FALSE(m.sectionVisible(s));
}

TEST_F(StripTest, ChinfoCardMeterFallsFiveAtATimeAndJumpsUp) {
    ChinfoCard c;
    // A raw byte of +8 dB is segment 10: 100 on the card's meter.
    c.setMeter(false, 8);
    EXPECT_EQ(c.meter(false)->value(), 100);
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
        c.setMeter(false, 0x80); // silence: segment 0
        seen.push_back(c.meter(false)->value());
    }
    EXPECT_EQ(seen, (std::vector<int>{95, 90, 85, 80}));
    c.setMeter(false, 0x7F);
    EXPECT_EQ(c.meter(false)->value(), 120);
    EXPECT_EQ(chinfo_meter_next(3, 0), 0);
}

TEST_F(StripTest, ChinfoCardLevelsAndStereo) {
    ChinfoCard c;
    EXPECT_EQ(c.nameLabel()->text(), QStringLiteral("CH1"));
    EXPECT_EQ(c.modeLabel()->text(), QStringLiteral("CUSTOM"));
    c.setLevel(false, 0);
    EXPECT_EQ(c.levelLabel(false)->text(), QStringLiteral("0.0dB"));
    const int at_0db = c.barValue(false);
    c.setLevel(false, -120);
    EXPECT_EQ(c.levelLabel(false)->text(), QStringLiteral("-∞"));
    EXPECT_LT(c.barValue(false), at_0db);
    c.setLevel(true, 0); // mono: no second level
    EXPECT_EQ(c.levelLabel(true), nullptr);
    c.setStereo(true);
    c.setLevel(true, -10);
    ASSERT_NE(c.levelLabel(true), nullptr);
    EXPECT_EQ(c.levelLabel(true)->text(), QStringLiteral("-10.0dB"));
    c.setStereo(false);
    EXPECT_TRUE(c.levelLabel(true)->isHidden());
}

TEST_F(StripTest, ChinfoCardPaintsTheColourItIsGiven) {
    ChinfoCard c;
    c.resize(100, 140);
    show_now(&c);
    // Sampled below the header, beside the bars and meters.
    const QPoint body(90, 100);
    EXPECT_EQ(render(&c).pixelColor(body), color565(0x9556));
    c.setColor(color565(0xF567));
    EXPECT_EQ(render(&c).pixelColor(body), color565(0xF567));
    chinfo_card_set_color(&c, color565(0x8430));
    EXPECT_EQ(c.color(), color565(0x8430));
    EXPECT_EQ(render(&c).pixelColor(body), color565(0x8430));
}

} // namespace

// The overview's level reads on two lines ("-12.0" over "dB"): a label asks for room for both.
TEST_F(StripTest, LabelOfTwoLinesAsksForTwoLines) {
    StripLabel one(QStringLiteral("-12.0")), two(QStringLiteral("-12.0\ndB"));
    EXPECT_GE(two.sizeHint().height(), 2 * one.fontMetrics().height());
    EXPECT_LT(one.sizeHint().height(), 2 * one.fontMetrics().height());
    EXPECT_EQ(two.minimumSizeHint().height(), two.sizeHint().height());
}
