// The fader: its 61-point law, the scale marks of both modes, the knob geometry and the drag
// rules (knob only, no jump, values along the law, parent scrolling held during a drag).
#include "ui/widgets/fader.h"

#include <QScrollArea>
#include <QScroller>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "tests/widget/widget_input.h"

namespace {

class FaderTest : public ::testing::Test {
protected:
    void SetUp() override { widget_test_init(); }
};

TEST(FaderLaw, DbToPermilleAlongTheTable) {
    struct Row {
        const char* name;
        double db;
        int permille;
    };
    const Row rows[] = {
        {"minus infinity", -120, 0},
        {"below the table", -200, 0},
        {"above the table", 12, 1000},
        {"top of travel", 10, 1000},
        {"-5 dB exactly", -5, 650},
        {"0 dB", 0, 800},
        {"-50 dB, end of 10 dB steps", -50, 116},
        {"-10 dB", -10, 533},
        // Between -110 (index 1) and -100 (index 2): 1.5 / 60 of the travel.
        {"interpolated -105", -105, 25},
        // Nearer to -7.9 (index 35) than to -7.1: 35.5 / 60.
        {"interpolated -7.5", -7.5, 591},
    };
    for (const Row& r : rows) EXPECT_EQ(fader_db_to_permille(r.db), r.permille) << r.name;
}

TEST(FaderLaw, PositionAndValueRoundTrip) {
    float previous = -1000;
    for (int p = 0; p <= 1000; ++p) {
        const float db = fader_permille_to_db(p);
        EXPECT_GE(db, previous) << "the law must never fall while the knob rises, at " << p;
        previous = db;
        EXPECT_NEAR(fader_db_to_permille(db), p, 1) << "at permille " << p;
    }
    EXPECT_FLOAT_EQ(fader_permille_to_db(0), -120.0f);
    EXPECT_FLOAT_EQ(fader_permille_to_db(1000), 10.0f);
    EXPECT_FLOAT_EQ(fader_permille_to_db(-5), -120.0f);
    EXPECT_FLOAT_EQ(fader_permille_to_db(1500), 10.0f);
}

TEST(FaderLaw, MarksOfBothModes) {
    EXPECT_EQ(fader_marks_db(0), (std::vector<int>{-120, -50, -40, -30, -20, -10, -5, 0, 5, 10}));
    EXPECT_EQ(fader_marks_db(1), (std::vector<int>{-120, -50, -40, -30, -20, -10, -5, 0}));
}

TEST(FaderLaw, LayoutOfTrackTicksAndTravel) {
    struct Row {
        const char* name;
        FaderLayoutInput in;
        int track_x1, tick_gap, travel_top, travel_bottom;
    };
    FaderLayoutInput def; // 130 x 130, padding 16, knob 30 x 18
    def.label_w = 20;
    FaderLayoutInput narrow_knob = def;
    narrow_knob.knob_w = 20; // (20 - 10 - 4) / 2 = 3 is too tight: 4
    FaderLayoutInput fixed_gap = def;
    fixed_gap.tick_gap = 6;
    FaderLayoutInput tall_image_knob = def;
    tall_image_knob.knob_h = 40;
    const Row rows[] = {
        {"defaults", def, 75, 8, 25, 105},
        {"narrow knob", narrow_knob, 75, 4, 25, 105},
        {"fixed gap", fixed_gap, 75, 6, 25, 105},
        {"image knob 40 high", tall_image_knob, 75, 8, 36, 94},
    };
    for (const Row& r : rows) {
        const FaderGeometry g = fader_layout(r.in);
        EXPECT_EQ(g.track.left(), r.track_x1) << r.name;
        EXPECT_EQ(g.track.width(), 4) << r.name;
        EXPECT_EQ(g.track.top(), 16) << r.name;
        EXPECT_EQ(g.track.bottom(), 130 - 16 - 1) << r.name;
        EXPECT_EQ(g.tick_gap_used, r.tick_gap) << r.name;
        EXPECT_EQ(g.travel_top, r.travel_top) << r.name;
        EXPECT_EQ(g.travel_bottom, r.travel_bottom) << r.name;
    }
}

TEST_F(FaderTest, SetDbStoresWithoutSignalAndMovesTheDrawnKnob) {
    Fader f;
    f.resize(130, 300);
    int emitted = 0;
    QObject::connect(&f, &Fader::valueChanged, [&] { ++emitted; });
    const int cx = f.faderGeometry().track_centre_x;

    f.setDb(-200);
    EXPECT_FLOAT_EQ(f.db(), -200.0f);
    QImage img = render(&f);
    // The drawn knob (grey gradient) covers the bottom of the travel and leaves the top white.
    EXPECT_NE(img.pixelColor(cx - 5, f.travelBottom()), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(cx - 5, f.travelTop()), QColor(Qt::white));

    f.setDb(12);
    EXPECT_FLOAT_EQ(f.db(), 12.0f);
    EXPECT_EQ(f.valueInt(), 12);
    img = render(&f);
    EXPECT_EQ(img.pixelColor(cx - 5, f.travelBottom()), QColor(Qt::white));
    EXPECT_NE(img.pixelColor(cx - 5, f.travelTop()), QColor(Qt::white));
    EXPECT_EQ(emitted, 0);
}

TEST_F(FaderTest, DragFromTheKnobReachesBothEndsOfTheLaw) {
    Fader f;
    f.resize(130, 300);
    f.setDb(0);
    std::vector<float> reported;
    QObject::connect(&f, &Fader::valueChanged, [&](float v) { reported.push_back(v); });
    const QPoint knob = f.knobRect().center();

    press(&f, knob);
    EXPECT_TRUE(f.dragging());
    move_to(&f, QPoint(knob.x(), -50)); // past the top
    EXPECT_FLOAT_EQ(f.db(), 10.0f);
    move_to(&f, QPoint(knob.x(), 400)); // past the bottom
    EXPECT_FLOAT_EQ(f.db(), -120.0f);
    // The finger sets the knob centre: at -5 dB's y the value is the law's value there.
    const int y = fader_permille_to_y(650, f.travelTop(), f.travelBottom());
    move_to(&f, QPoint(knob.x(), y));
    EXPECT_NEAR(f.db(), -5.0f, 0.15f);
    release(&f, QPoint(knob.x(), y));
    EXPECT_FALSE(f.dragging());
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_FLOAT_EQ(reported[0], 10.0f);
    EXPECT_FLOAT_EQ(reported[1], -120.0f);

    // After the release, moves change nothing.
    move_to(&f, QPoint(knob.x(), 0));
    EXPECT_EQ(reported.size(), 3u);
}

TEST_F(FaderTest, PressBesideTheKnobNeitherJumpsNorDrags) {
    Fader f;
    f.resize(130, 300);
    f.setDb(-10);
    int emitted = 0;
    QObject::connect(&f, &Fader::valueChanged, [&] { ++emitted; });
    const QRect k = f.knobRect();
    const QPoint above(k.center().x(), k.top() - 20);
    press(&f, above);
    EXPECT_FALSE(f.dragging());
    move_to(&f, QPoint(above.x(), 0));
    release(&f, QPoint(above.x(), 0));
    EXPECT_FLOAT_EQ(f.db(), -10.0f);
    EXPECT_EQ(emitted, 0);
    // The knob's edges count as the knob.
    press(&f, QPoint(k.left() + k.width(), k.top()));
    EXPECT_TRUE(f.dragging());
    release(&f, k.center());
}

TEST_F(FaderTest, ModeOneDrawsNoTickAboveZeroButStillTravelsToPlusTen) {
    Fader f;
    f.resize(130, 300);
    f.setDb(-120); // knob out of the way at the bottom
    const FaderGeometry& g = f.faderGeometry();
    const int tick_x = g.track.right() + g.tick_gap_used + 3; // inside the right tick
    auto has_tick = [&](const QImage& img, int db) {
        const int y = fader_permille_to_y(fader_db_to_permille(db), f.travelTop(), f.travelBottom());
        return img.pixelColor(tick_x, y) != QColor(Qt::white);
    };
    QImage img = render(&f);
    EXPECT_TRUE(has_tick(img, 10));
    EXPECT_TRUE(has_tick(img, 5));
    EXPECT_TRUE(has_tick(img, 0));

    f.setScaleMode(1);
    EXPECT_EQ(f.scaleMode(), 1);
    img = render(&f);
    EXPECT_FALSE(has_tick(img, 10));
    EXPECT_FALSE(has_tick(img, 5));
    EXPECT_TRUE(has_tick(img, 0));
    const QPoint knob = f.knobRect().center();
    press(&f, knob);
    move_to(&f, QPoint(knob.x(), 0));
    release(&f, QPoint(knob.x(), 0));
    EXPECT_FLOAT_EQ(f.db(), 10.0f);

    f.setScaleMode(7); // not a mode: kept
    EXPECT_EQ(f.scaleMode(), 1);
}

// Faders of one size and look share one drawn scale; a fader whose look differs in anything the
// scale shows draws its own and never lends it to the others.
TEST_F(FaderTest, OnlyFadersOfOneLookShareTheirScale) {
    auto make = [](Fader& f) {
        f.resize(130, 300);
        f.setDb(-120); // knob at the bottom, the track above it bare
    };
    Fader plain;
    make(plain);
    const FaderGeometry& g = plain.faderGeometry();
    const QPoint track(g.track_centre_x, (g.travel_top + g.travel_bottom) / 2);
    const QPoint tick(g.track.right() + g.tick_gap_used + 3,
                      fader_permille_to_y(fader_db_to_permille(10), g.travel_top, g.travel_bottom));
    const QImage before = render(&plain);
    ASSERT_EQ(before.pixelColor(track), QColor(Qt::black));
    ASSERT_NE(before.pixelColor(tick), QColor(Qt::white));

    struct Row {
        const char* name;
        std::function<void(Fader&)> change;
        QPoint at;
        QColor expected;
    };
    const std::vector<Row> rows = {
        {"same look", [](Fader&) {}, track, Qt::black},
        {"track colour", [](Fader& f) { f.setTrackColor(Qt::red); }, track, Qt::red},
        {"tick colour", [](Fader& f) { f.setTickColor(Qt::blue); }, tick, Qt::blue},
        {"scale mode", [](Fader& f) { f.setScaleMode(1); }, tick, Qt::white},
    };
    for (const Row& r : rows) {
        Fader other;
        make(other);
        r.change(other);
        EXPECT_EQ(render(&other).pixelColor(r.at), r.expected) << r.name;
        EXPECT_EQ(render(&plain), before) << r.name << ": the first fader's scale is its own";
    }
}

TEST_F(FaderTest, KnobImageSetsTheKnobSizeAndNoneRestoresTheDrawnKnob) {
    Fader f;
    f.resize(130, 300);
    f.setKnobImage(QStringLiteral("res/assets/slider/normal/img_slider_grey.png"));
    const QImage knob(res_path("res/assets/slider/normal/img_slider_grey.png"));
    ASSERT_FALSE(knob.isNull());
    EXPECT_EQ(f.knobRect().size(), knob.size());
    EXPECT_EQ(f.travelTop(), knob.height() / 2 + 16);

    f.setKnobImage(QString());
    EXPECT_EQ(f.knobRect().size(), QSize(30, 18));
    // A picture that cannot be read keeps a knob the operator can still grab.
    f.setKnobImage(QStringLiteral("res/assets/slider/normal/no_such_knob.png"));
    EXPECT_EQ(f.knobRect().size(), QSize(30, 18));
    press(&f, f.knobRect().center());
    EXPECT_TRUE(f.dragging());
    release(&f, f.knobRect().center());
}

TEST_F(FaderTest, DragHoldsTheParentScrollAreaStill) {
    QScrollArea area;
    auto* f = new Fader;
    f->resize(130, 600);
    area.setWidget(f);
    area.resize(200, 300);
    show_now(&area);
    QScroller::grabGesture(area.viewport(), QScroller::LeftMouseButtonGesture);
    QScroller* scroller = QScroller::scroller(area.viewport());
    // Presses reach the fader at once (no hold-back while the scroller decides).
    QScrollerProperties props = scroller->scrollerProperties();
    props.setScrollMetric(QScrollerProperties::MousePressEventDelay, 0);
    scroller->setScrollerProperties(props);
    auto drag_start = [&] {
        return scroller->scrollerProperties().scrollMetric(QScrollerProperties::DragStartDistance).toDouble();
    };
    const double normal = drag_start();

    f->setDb(-120);
    const QPoint knob = f->knobRect().center();
    press(f, knob);
    ASSERT_TRUE(f->dragging());
    EXPECT_GE(drag_start(), 1.0); // no finger moves a metre: the page cannot start scrolling
    move_to(f, knob - QPoint(0, 200));
    release(f, knob - QPoint(0, 200));
    EXPECT_DOUBLE_EQ(drag_start(), normal);
    // A press beside the knob leaves the page free to scroll.
    press(f, QPoint(5, 5));
    EXPECT_DOUBLE_EQ(drag_start(), normal);
    release(f, QPoint(5, 5));
}

} // namespace
