// The dynamics transfer graph and the gate envelope graph: curve points, drag limits and grids.
#include <gtest/gtest.h>

#include "tests/widget/widget_input.h"
#include "ui/widgets/dyn_graph.h"
#include "ui/widgets/gate_graph.h"
#include "ui/widgets/graph_grid.h"

#include <QImage>
#include <QStringList>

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

// The grids the pages give their graphs: values, ends and which lines carry a label.
TEST(GraphGrids, ThePagesGrids) {
    auto labels = [](const GraphGrid& g) {
        QStringList out;
        for (const auto& e : g) out << e.label;
        return out.join(',');
    };
    struct Row {
        const char* name;
        GraphGrid grid;
        size_t n;
        double first, last;
        const char* labels;
    } rows[] = {
        {"compressor input axis", dyn_compressor_x_grid(), 10, -80, 10, "-80,,-60,,-40,,-20,,0,10"},
        {"compressor output axis", dyn_compressor_y_grid(), 10, -80, 10, ",-70,-60,-50,-40,-30,-20,-10,0,10"},
        {"gate level", gate_level_grid(), 7, -80, 0, "-80,,,-40,,,0"},
        {"even, unlabelled", graph_grid_even(0, 5000, 7, nullptr), 7, 0, 5000, ",,,,,,"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ASSERT_EQ(r.grid.size(), r.n);
        EXPECT_DOUBLE_EQ(r.grid.front().value, r.first);
        EXPECT_DOUBLE_EQ(r.grid.back().value, r.last);
        for (size_t i = 1; i < r.grid.size(); ++i)
            EXPECT_NEAR(r.grid[i].value - r.grid[i - 1].value, (r.last - r.first) / double(r.n - 1), 1e-9);
        EXPECT_EQ(labels(r.grid).toStdString(), r.labels);
    }
}

// A compressor's grid reaches +10 dB; a dragged threshold stops at the compressor's 0 dB. The
// grid is drawn where the layout puts it: frame lines on the plot's edges, in the frame colour.
TEST_F(GraphTest, CompressorGridDragStopsAtItsThresholdMax) {
    DynGraph g(nullptr, dyn_compressor_x_grid(), dyn_compressor_y_grid());
    g.setThresholdMax(0);
    show_now(&g);
    press(&g, g.pt());
    move_to(&g, QPoint(10000, g.pt().y()));
    EXPECT_DOUBLE_EQ(g.threshold(), 0);
    release(&g, g.pt());
    const DynPlot p = g.plot();
    EXPECT_NEAR(g.pt().x(), p.x + p.w * 80.0 / 90.0, 1) << "0 dB lies 80 of the grid's 90 dB along";

    const QImage img = g.grab().toImage();
    const QRgb frame = graph_style_dynamics().frame.rgb();
    EXPECT_EQ(img.pixel(p.x, p.y + p.h / 3), frame) << "left frame line";
    EXPECT_EQ(img.pixel(p.x + p.w, p.y + 3), frame) << "right frame line, above the curve";
    EXPECT_EQ(img.pixel(p.x + p.w / 3, p.y), frame) << "top frame line";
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
