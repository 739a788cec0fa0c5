// The dynamics transfer graph and the gate envelope graph: curve points, drag limits and grids.
#include <gtest/gtest.h>

#include "tests/widget/widget_input.h"
#include "ui/widgets/dyn_graph.h"
#include "ui/widgets/gate_graph.h"

namespace {

class GraphTest : public ::testing::Test {
protected:
    void SetUp() override { widget_test_init(); }
};

TEST(DynMath, RatioFromADragOfTheRHandle) {
    struct Row {
        const char* name;
        int pr_x, pt_x, pt_y, y;
        double ratio;
    };
    const Row rows[] = {
        {"3.33 truncated to one decimal", 200, 100, 150, 120, 3.3},
        {"45 degrees is 1:1", 200, 100, 150, 50, 1.0},
        {"computed 25 is stored as 20", 200, 100, 150, 146, 20.0},
        {"computed 0.5 is stored as 1", 200, 100, 150, -50, 1.0},
        // At or below the threshold point the handle is held one pixel above it.
        {"level with T", 200, 100, 150, 150, 20.0},
        {"below T", 200, 100, 150, 230, 20.0},
    };
    for (const Row& r : rows)
        EXPECT_DOUBLE_EQ(dyn_ratio_from_drag(r.pr_x, r.pt_x, r.pt_y, r.y), r.ratio) << r.name;
}

TEST(DynMath, PlotIsSquareAndCentred) {
    const DynPlot wide = dyn_plot_layout(320, 240, 24, 16);
    EXPECT_EQ(wide.w, wide.h);
    const DynPlot tall = dyn_plot_layout(200, 400, 24, 16);
    EXPECT_EQ(tall.w, tall.h);
    // Centred: the space taken from the long side is split evenly.
    const int unsquared_w = 320 - 8 - 2 - (24 + 4 + 2);
    EXPECT_EQ(wide.x, 24 + 4 + 2 + (unsquared_w - wide.w) / 2);
}

TEST_F(GraphTest, DynCurveFollowsThresholdAndRatio) {
    DynGraph g;
    show_now(&g);
    const DynPlot p = g.plot();
    // Ratio 1: one straight 45 degree line from P1 through T to R.
    g.setRatio(1);
    EXPECT_EQ(g.p1(), QPoint(p.x, p.y + p.h));
    EXPECT_EQ(g.pr().x() - g.pt().x(), g.pt().y() - g.pr().y());
    EXPECT_EQ(g.pt().x() - g.p1().x(), g.p1().y() - g.pt().y());
    // Ratio 4: above the threshold the curve rises a quarter as fast.
    g.setRatio(4);
    EXPECT_NEAR(g.pt().y() - g.pr().y(), (g.pr().x() - g.pt().x()) / 4.0, 1);
    g.setThreshold(-60);
    EXPECT_NEAR(g.pt().x(), p.x + p.w / 4.0, 1) << "a quarter of the way along -80..0 dB";
}

TEST_F(GraphTest, DynDragsStayInsideTheirLimits) {
    DynGraph g;
    show_now(&g);
    int changes = 0;
    QObject::connect(&g, &DynGraph::valueChanged, [&] { ++changes; });
    press(&g, g.pt());
    EXPECT_EQ(g.dragging(), 1);
    move_to(&g, QPoint(-100, g.pt().y()));
    EXPECT_DOUBLE_EQ(g.threshold(), -80);
    move_to(&g, QPoint(1000, g.pt().y()));
    EXPECT_DOUBLE_EQ(g.threshold(), 0) << "the default grid ends at the threshold's 0 dB";
    release(&g, QPoint(1000, 0));
    EXPECT_EQ(g.dragging(), 0);
    EXPECT_GE(changes, 2);

    g.setThreshold(-40);
    g.setRatio(2);
    press(&g, g.pr());
    EXPECT_EQ(g.dragging(), 2);
    move_to(&g, QPoint(g.pr().x(), 2000)); // far below T
    EXPECT_DOUBLE_EQ(g.ratio(), 20);
    EXPECT_LT(g.pr().y(), g.pt().y());
    move_to(&g, QPoint(g.pr().x(), -2000)); // above the plot: at most 45 degrees
    EXPECT_DOUBLE_EQ(g.ratio(), 1);
    release(&g, QPoint(0, 0));

    g.setInteractive(false);
    press(&g, g.pt());
    EXPECT_EQ(g.dragging(), 0);
}

TEST_F(GraphTest, GateCornersAndDefaultTimeAxis) {
    GateGraph g;
    show_now(&g);
    ASSERT_EQ(g.xGrid().size(), 9u);
    EXPECT_DOUBLE_EQ(g.xGrid()[1].value, 625);
    EXPECT_DOUBLE_EQ(g.xGrid().back().value, 5000);
    g.setRise(80);
    EXPECT_EQ(g.point(1).x(), g.xOfTime(800));
    EXPECT_EQ(g.point(0), QPoint(g.plotRect().left(), g.plotRect().top() + g.plotRect().height()));
    g.setLevel(-40);
    EXPECT_EQ(g.point(1).y(), g.point(2).y());
    EXPECT_NEAR(g.timeOfX(g.point(2).x()) - g.timeOfX(g.point(1).x()), 1000,
                5000.0 / g.plotRect().width() + 1);
    EXPECT_EQ(g.point(3).y(), g.point(0).y());
}

TEST_F(GraphTest, GateDragsMoveTheCornersWithinLimits) {
    GateGraph g;
    show_now(&g);
    int changes = 0;
    QObject::connect(&g, &GateGraph::valueChanged, [&] { ++changes; });
    // T (end of the top) dragged left of D: the top keeps 2 ms.
    const QPoint d = g.point(1);
    press(&g, g.point(2));
    EXPECT_EQ(g.dragging(), 1);
    move_to(&g, QPoint(d.x() - 40, g.plotRect().top()));
    EXPECT_DOUBLE_EQ(g.top(), 2);
    EXPECT_NEAR(g.level(), 0, 0.01); // the top of the plot is 0 dB
    release(&g, g.point(2));
    g.setTop(1000); // T back out of D's way (T is hit first when both are under the finger)
    // D (end of the rise) follows the finger in time and level.
    press(&g, g.point(1));
    EXPECT_EQ(g.dragging(), 2);
    const int x = g.xOfTime(1500);
    move_to(&g, QPoint(x, g.plotRect().top() + g.plotRect().height() / 2));
    EXPECT_NEAR(g.rise() * 10, 1500, 5000.0 / g.plotRect().width() + 1);
    EXPECT_NEAR(g.level(), -40, 1);
    release(&g, QPoint(x, 0));
    EXPECT_EQ(changes, 2);
}

} // namespace
