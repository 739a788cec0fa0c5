// The EQ graph: biquad responses against the cookbook formulas, every cut-filter code's slope,
// the summed curve, the 0.01 change filter, the 100 ms recalculation of dirty filters only,
// handle drags with their limits, and the info box texts.
#include "ui/widgets/eq_graph.h"

#include <cmath>
#include <gtest/gtest.h>

#include "tests/widget/widget_input.h"

namespace {

class EqGraphTest : public ::testing::Test {
protected:
    void SetUp() override { widget_test_init(); }
};

int nearest_column(const EqGraph& g, double f) {
    int best = 0;
    for (size_t i = 0; i < g.freqPoints().size(); ++i)
        if (std::abs(std::log(g.freqPoints()[i].f / f)) <
            std::abs(std::log(g.freqPoints()[size_t(best)].f / f)))
            best = int(i);
    return best;
}

TEST(EqMath, PeakingBandHitsItsGainAtItsFrequency) {
    struct Row {
        const char* name;
        double f, gain, q;
    };
    const Row rows[] = {
        {"1 kHz +12 dB Q 1", 1000, 12, 1},
        {"100 Hz -9 dB Q 4", 100, -9, 4},
        {"8 kHz +3.5 dB Q 0.5", 8000, 3.5, 0.5},
    };
    for (const Row& r : rows) {
        EXPECT_NEAR(eq_band_db(r.f, r.gain, r.q, eq_freq_point(r.f)), r.gain, 0.005) << r.name;
        // Far away the band is transparent.
        EXPECT_NEAR(eq_band_db(r.f, r.gain, r.q, eq_freq_point(r.f / 64)), 0, 0.2) << r.name;
    }
    for (double f : {20.0, 440.0, 12000.0}) EXPECT_NEAR(eq_band_db(1000, 0, 1, eq_freq_point(f)), 0, 1e-9);
    // Bandwidth: Q 1 spans 1.389 octaves between the half-gain points (cookbook peaking EQ).
    const double half_bw = 1.3885 / 2;
    EXPECT_NEAR(eq_band_db(1000, 12, 1, eq_freq_point(1000 * std::pow(2, half_bw))), 6, 0.15);
    EXPECT_NEAR(eq_band_db(1000, 12, 1, eq_freq_point(1000 / std::pow(2, half_bw))), 6, 0.15);
}

TEST(EqMath, EveryCutCodeHasTheSlopeOfItsOrder) {
    struct Row {
        int hp_code;
        int order;
    };
    // Butterworth, Bessel and Linkwitz-Riley at 12..48 dB/oct, and the first-order codes.
    const Row rows[] = {
        {8, 2},  {10, 2}, {12, 2}, {14, 3}, {16, 3}, {18, 3}, {20, 4}, {22, 4},
        {24, 4}, {46, 5}, {48, 5}, {50, 5}, {52, 6}, {54, 6}, {56, 6}, {58, 7},
        {60, 7}, {62, 7}, {26, 8}, {28, 8}, {30, 8}, {40, 1}, {42, 1}, {44, 1},
    };
    for (const Row& r : rows) {
        for (bool low : {false, true}) {
            const int code = r.hp_code + (low ? 1 : 0);
            EXPECT_EQ(eq_cut_order(code), r.order) << "code " << code;
            // Far enough past the cut-off for the asymptote: one octave further costs 6 dB per order.
            const double fc = low ? 300 : 3000;
            const double f1 = low ? fc * 4 : fc / 4, f2 = low ? fc * 8 : fc / 8;
            const double slope =
                eq_cut_db(code, low, fc, eq_freq_point(f1)) - eq_cut_db(code, low, fc, eq_freq_point(f2));
            EXPECT_NEAR(slope, 6.0 * r.order, 0.9) << "code " << code;
            // In the pass band the filter is transparent.
            const double pass = eq_cut_db(code, low, fc, eq_freq_point(low ? fc / 16 : fc * 6));
            EXPECT_NEAR(pass, 0, 0.5) << "code " << code;
        }
    }
}

TEST(EqMath, FlatAndUnsettledCodesAreFlat) {
    for (int code : {64, 65, 66, 67, 68, 69, 32, 33, 36, 37, 0, 7, 99}) {
        EXPECT_EQ(eq_cut_order(code), 0) << code;
        EXPECT_EQ(eq_cut_db(code, code & 1, 1000, eq_freq_point(100)), 0) << code;
        EXPECT_EQ(eq_cut_db(code, code & 1, 1000, eq_freq_point(10000)), 0) << code;
    }
}

TEST(EqMath, ButterworthIsThreeDbDownAtCutoffAndLinkwitzRileySix) {
    struct Row {
        int code;
        double at_fc;
    };
    const Row rows[] = {{8, -3.01},  {9, -3.01},  {20, -3.01}, {21, -3.01},
                        {24, -6.02}, {25, -6.02}, {12, -6.02}};
    for (const Row& r : rows)
        EXPECT_NEAR(eq_cut_db(r.code, r.code & 1, 1000, eq_freq_point(1000)), r.at_fc, 0.05) << r.code;
}

TEST(EqMath, CutFiltersAtTheirOffPositionsAreBypassed) {
    const EqFreqPoint lo = eq_freq_point(15), hi = eq_freq_point(23000);
    EXPECT_EQ(eq_cut_db(24, false, 19.6, lo), 0);
    EXPECT_LT(eq_cut_db(24, false, 19.7, lo), -3);
    EXPECT_EQ(eq_cut_db(25, true, 20001, hi), 0);
    EXPECT_LT(eq_cut_db(25, true, 20000, hi), -3);
}

TEST(EqMath, InfoTexts) {
    struct Row {
        const char* name;
        int kind;
        double f, gain, q;
        const char* text;
    };
    const Row rows[] = {
        {"band 2.5 kHz", EQ_BAND, 2500, -3.5, 0.7, "F:2.5k\nG:-3.5\nQ:0.7"},
        {"band 1 kHz", EQ_BAND, 1000, 12, 1, "F:1k\nG:12.0\nQ:1"},
        {"band below 100 Hz", EQ_BAND, 56.3, 0, 4.5, "F:56.3\nG:0.0\nQ:4.5"},
        {"high-pass 250 Hz", EQ_HPF, 250.4, 0, 0, "F:250"},
        {"low-pass 12 kHz", EQ_LPF, 12000, 0, 0, "F:12.0k"},
        {"high-pass off", EQ_HPF, 19.6, 0, 0, "OFF"},
        // Active at 19.7 Hz, so the box must not call it off.
        {"high-pass at its lowest active frequency", EQ_HPF, 19.7, 0, 0, "F:19.7"},
        {"low-pass off", EQ_LPF, 20001, 0, 0, "OFF"},
        {"low-pass at 20 kHz", EQ_LPF, 20000, 0, 0, "F:20.0k"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(eq_info_text(r.kind, r.f, r.gain, r.q).toStdString(), r.text) << r.name;
}

TEST_F(EqGraphTest, LayoutGridsAndAxis) {
    EqGraph g;
    show_now(&g);
    EXPECT_EQ(g.size(), QSize(304, 140));
    EXPECT_EQ(g.freqGrid().size(), 30u);
    EXPECT_EQ(g.gainGrid().size(), 9u);
    EXPECT_EQ(int(g.freqPoints().size()), g.plotRect().width());
    EXPECT_NEAR(g.freqPoints().front().f, 14.0, 1e-9);
    EXPECT_LT(g.freqPoints().back().f, 24000.0);
    EXPECT_EQ(g.xOfFreq(14), 0);
    EXPECT_EQ(g.xOfFreq(24000), g.plotRect().width());
    EXPECT_EQ(g.heightOfGain(-12), 0);
    EXPECT_EQ(g.heightOfGain(12), g.plotRect().height());
    // Each decade takes the same width.
    EXPECT_NEAR(g.xOfFreq(1000) - g.xOfFreq(100), g.xOfFreq(10000) - g.xOfFreq(1000), 1);
    // Labelled entries.
    int labelled = 0;
    for (const auto& e : g.freqGrid()) labelled += !e.label.isEmpty();
    EXPECT_EQ(labelled, 10);
}

TEST_F(EqGraphTest, SummedCurveOfBandsAndCutFilters) {
    EqGraph g;
    show_now(&g);
    EqFilter* band = g.addBand(1000, 12, 1);
    ASSERT_NE(band, nullptr);
    g.recalculate();
    const int col = nearest_column(g, 1000);
    EXPECT_GE(band->response[size_t(col)], 1185);
    EXPECT_LE(band->response[size_t(col)], 1200);
    // Summed curve in pixels: +12 dB is the top of the plot, 0 dB the middle.
    EXPECT_NEAR(g.sumPx()[size_t(col)], g.heightOfGain(12), 1);
    EXPECT_EQ(g.sumPx().front(), g.heightOfGain(0));

    EqFilter* flat = g.addBand(300, 0, 2);
    g.recalculate();
    for (int16_t r : flat->response) EXPECT_EQ(r, 0);

    // A high-pass pulls the low end down; the sum is the sum of the parts.
    EqFilter* hp = g.addHpf(200, 24);
    g.recalculate();
    const size_t c100 = size_t(nearest_column(g, 100));
    const double total = (hp->response[c100] + band->response[c100] + flat->response[c100]) / 100.0;
    EXPECT_LT(total, -10);
    EXPECT_NEAR(g.sumPx()[c100], std::max(-32767.0, std::round((total + 12) * g.plotRect().height() / 24)),
                0.5);
}

TEST_F(EqGraphTest, OneHighPassAndOneLowPassAtMost) {
    EqGraph g;
    EqFilter* hp = g.addHpf(80, 8);
    ASSERT_NE(hp, nullptr);
    EXPECT_EQ(g.addHpf(120, 24), nullptr);
    EXPECT_EQ(g.hpf(), hp);
    EXPECT_DOUBLE_EQ(eq_filter_get_freq(g.hpf()), 80);
    EqFilter* lp = g.addLpf(12000, 9);
    ASSERT_NE(lp, nullptr);
    EXPECT_EQ(g.addLpf(8000, 9), nullptr);
    EXPECT_EQ(g.lpf(), lp);
    EqFilter* b1 = g.addBand(100, 0, 1);
    EqFilter* b2 = g.addBand(1000, 0, 1);
    EXPECT_EQ(b1->number, 1);
    EXPECT_EQ(b2->number, 2);
    EXPECT_EQ(g.bandCount(), 2);
    EXPECT_EQ(g.band(1), b2);
    EXPECT_EQ(g.band(2), nullptr);
}

TEST_F(EqGraphTest, ChangesBelowOneHundredthAreIgnoredAndTheRestRecalculateOnceAndLazily) {
    EqGraph g;
    show_now(&g);
    EqFilter* b1 = g.addBand(1000.001, 3, 1);
    EqFilter* b2 = g.addBand(5000, -3, 2);
    g.recalculate();
    EXPECT_FALSE(g.recalcPending());
    EXPECT_FALSE(g.recalcTimerActive());
    const int runs = g.recalcCount(), filters = g.filterRecalcCount();

    eq_filter_set_freq(b1, 1000.004); // same at 0.01
    eq_filter_set_gain(b1, 3.001);
    eq_filter_set_q(b1, 1.004);
    EXPECT_FALSE(b1->dirty);
    EXPECT_FALSE(g.recalcPending());
    EXPECT_DOUBLE_EQ(b1->freq, 1000.001);

    // Several real changes of one filter: the timer is armed, nothing is computed yet.
    eq_filter_set_gain(b1, 6);
    eq_filter_set_freq(b1, 1200);
    eq_filter_set_q(b1, 2);
    EXPECT_TRUE(b1->dirty);
    EXPECT_FALSE(b2->dirty);
    EXPECT_TRUE(g.recalcPending());
    EXPECT_TRUE(g.recalcTimerActive());
    EXPECT_EQ(g.recalcCount(), runs);
    // The timer's tick: one recalculation, of the changed filter only, then the timer rests.
    g.recalculate();
    EXPECT_EQ(g.recalcCount(), runs + 1);
    EXPECT_EQ(g.filterRecalcCount(), filters + 1);
    EXPECT_FALSE(g.recalcPending());
    EXPECT_FALSE(g.recalcTimerActive());
    EXPECT_NEAR(b1->response[size_t(nearest_column(g, 1200))], 600, 15);
    // The type of a cut filter compares exactly.
    EqFilter* hp = g.addHpf(100, 8);
    g.recalculate();
    eq_filter_set_type(hp, 8);
    EXPECT_FALSE(hp->dirty);
    eq_filter_set_type(hp, 24);
    EXPECT_TRUE(hp->dirty);
}

TEST_F(EqGraphTest, HandleHitBoxIsTheCircleBoxPlusSixteen) {
    // The handle is a circle of radius one label height; a press counts within its bounding
    // box enlarged by 16 px on every side.
    EqGraph g;
    g.resize(600, 300);
    show_now(&g);
    EqFilter* band = g.addBand(1000, 0, 1);
    g.recalculate();
    const int reach = QFontMetrics(g.font()).height() + 16;
    const QPoint c = g.handleCentre(band);
    const struct {
        int dx, dy;
        bool hit;
    } rows[] = {
        {0, 0, true},          {reach, 0, true},       {-reach, 0, true},     {0, reach, true},
        {0, -reach, true},     {reach, reach, true},   {reach + 1, 0, false}, {-reach - 1, 0, false},
        {0, reach + 1, false}, {0, -reach - 1, false},
    };
    for (const auto& r : rows)
        EXPECT_EQ(g.hitTest(c + QPoint(r.dx, r.dy)) == band, r.hit) << r.dx << "," << r.dy;
}

TEST_F(EqGraphTest, DraggingHandlesReportsAndRespectsTheLimits) {
    EqGraph g;
    g.resize(400, 200);
    show_now(&g);
    EqFilter* hp = g.addHpf(100, 24);
    EqFilter* lp = g.addLpf(10000, 25);
    EqFilter* band = g.addBand(1000, 0, 1);
    g.recalculate();
    std::vector<std::pair<int, EqFilter*>> events;
    g.setCallback([&](EqGraph*, int ev, EqFilter* f) { events.emplace_back(ev, f); });
    const QRect plot = g.plotRect();

    // A band: frequency and gain follow the finger.
    press(&g, g.handleCentre(band));
    ASSERT_EQ(g.selected(), band);
    EXPECT_TRUE(g.dragging());
    move_to(&g, QPoint(plot.left() + g.xOfFreq(2000), plot.top()));
    EXPECT_NEAR(band->freq, 2000, 2000 * 0.03);
    EXPECT_NEAR(band->gain, 12 - 24.0 / plot.height(), 1e-9); // the top row is one step below +12
    EXPECT_FALSE(g.infoText().isEmpty());
    // A move that lands on the same column and row changes nothing and reports nothing, even
    // though the band is still waiting for its recalculation.
    const size_t reported = events.size();
    move_to(&g, QPoint(plot.left() + g.xOfFreq(2000), plot.top() - 5)); // clamped to the same row
    EXPECT_EQ(events.size(), reported);
    move_to(&g, QPoint(-100, 1000)); // far outside: clamped to the handle limits
    EXPECT_DOUBLE_EQ(band->freq, 19.7);
    EXPECT_DOUBLE_EQ(band->gain, -12);
    release(&g, QPoint(-100, 1000));
    EXPECT_EQ(g.selected(), nullptr);
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), std::make_pair(int(EQ_EVENT_SELECTED), band));
    EXPECT_EQ(events.back(), std::make_pair(int(EQ_EVENT_DRAGGED), band));

    // Dragging the high-pass fully left turns it off; its gain never moves.
    press(&g, g.handleCentre(hp));
    ASSERT_EQ(g.selected(), hp);
    move_to(&g, QPoint(0, 0));
    EXPECT_DOUBLE_EQ(hp->freq, 19.6);
    EXPECT_DOUBLE_EQ(hp->gain, 0);
    EXPECT_EQ(g.infoText(), QStringLiteral("OFF"));
    release(&g, QPoint(0, 0));
    g.recalculate();
    for (int16_t r : hp->response) EXPECT_EQ(r, 0);

    // And the low-pass fully right.
    press(&g, g.handleCentre(lp));
    ASSERT_EQ(g.selected(), lp);
    move_to(&g, QPoint(g.width() + 50, 0));
    EXPECT_DOUBLE_EQ(lp->freq, 20001); // the last column lies above 20 kHz: clamped, and off
    EXPECT_EQ(g.infoText(), QStringLiteral("OFF"));
    release(&g, QPoint(g.width() + 50, 0));

    // A press on empty plot selects nothing and reports nothing.
    events.clear();
    press(&g, QPoint(plot.left() + g.xOfFreq(300), plot.top() + 2));
    EXPECT_EQ(g.selected(), nullptr);
    EXPECT_TRUE(events.empty());
}

} // namespace
