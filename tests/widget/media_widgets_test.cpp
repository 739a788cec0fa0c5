// The media page's file list (visible rows only, elastic ends, coasting, tap to select) and the
// spinning disc (tonearm swing, spin only while playing).
#include <gtest/gtest.h>

#include "tests/widget/widget_input.h"
#include "ui/widgets/file_list.h"
#include "ui/widgets/spin_disc.h"

namespace {

class MediaWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override { widget_test_init(); }

    // A list of n rows, 20 px each, 200 px high (10 rows in view).
    static void fill(FileList& l, int n) {
        l.resize(300, 200);
        l.setRowHeight(20);
        for (int i = 0; i < n; ++i) l.add(-1, QStringLiteral("%1.track").arg(i + 1));
        show_now(&l);
    }
    static void drag(FileList& l, int from_y, int to_y) {
        press(&l, QPoint(100, from_y));
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) move_to(&l, QPoint(100, from_y + (to_y - from_y) * i / steps));
        release(&l, QPoint(100, to_y));
    }
};

TEST_F(MediaWidgetsTest, RowsKeepSixtyThreeCharactersAndInsertInPlace) {
    FileList l;
    EXPECT_EQ(l.add(-1, QString(100, QLatin1Char('n'))), 0);
    EXPECT_EQ(l.row(0)->text.size(), 63);
    EXPECT_EQ(l.add(0, QStringLiteral("first")), 0);
    EXPECT_EQ(l.add(99, QStringLiteral("last")), 2);
    EXPECT_EQ(l.row(0)->text, QStringLiteral("first"));
    EXPECT_EQ(l.next(l.row(0)), l.row(1));
    EXPECT_EQ(l.next(l.row(2)), nullptr);
    EXPECT_EQ(l.row(3), nullptr);
    l.select(1);
    l.add(0, QStringLiteral("new first"));
    EXPECT_EQ(l.selected(), 2); // still the same row
    int changes = 0;
    QObject::connect(&l, &FileList::valueChanged, [&] { ++changes; });
    l.select(7); // no such row
    EXPECT_EQ(changes, 0);
    l.clear();
    EXPECT_EQ(l.count(), 0);
    EXPECT_EQ(l.selected(), -1);
    EXPECT_EQ(changes, 1);
}

TEST_F(MediaWidgetsTest, OnlyVisibleRowsAreDrawn) {
    FileList l;
    fill(l, 2000);
    (void)render(&l);
    EXPECT_EQ(l.rowsDrawnLastPaint(), 10);
    l.setScroll(-10005); // 500.25 rows down: a partial row at each edge
    (void)render(&l);
    EXPECT_EQ(l.rowsDrawnLastPaint(), 11);
}

TEST_F(MediaWidgetsTest, PullingPastTheTopSpringsBackWithin200Ms) {
    FileList l;
    fill(l, 50);
    drag(l, 50, 150);
    EXPECT_GT(l.scroll(), 0);
    ASSERT_TRUE(l.animating());
    EXPECT_EQ(l.animationTarget(), 0);
    EXPECT_EQ(l.animationDuration(), 200);
    l.finishAnimation();
    EXPECT_EQ(l.scroll(), 0);
    EXPECT_EQ(l.selected(), -1); // a drag is no tap
}

TEST_F(MediaWidgetsTest, PushingPastTheEndSpringsToTheLastPage) {
    FileList l;
    fill(l, 50); // 1000 px of rows in a 200 px view
    l.setScroll(-790);
    drag(l, 150, 20);
    ASSERT_TRUE(l.animating());
    EXPECT_EQ(l.animationTarget(), -800);
    EXPECT_EQ(l.animationDuration(), 200);
}

TEST_F(MediaWidgetsTest, AFlickCoastsAndStopsAtTheEnds) {
    FileList l;
    fill(l, 50);
    l.setScroll(-400);
    drag(l, 180, 100); // upwards: content moves on towards the end
    ASSERT_TRUE(l.animating());
    EXPECT_EQ(l.animationDuration(), 1000);
    EXPECT_LT(l.animationTarget(), l.scroll());
    EXPECT_GE(l.animationTarget(), -800);
}

TEST_F(MediaWidgetsTest, AShortListNeverScrolls) {
    FileList l;
    fill(l, 5);
    drag(l, 20, 150);
    EXPECT_EQ(l.scroll(), 0);
    drag(l, 150, 10);
    EXPECT_EQ(l.scroll(), 0);
    EXPECT_FALSE(l.animating());
    l.pageDown();
    EXPECT_EQ(l.scroll(), 0);
}

TEST_F(MediaWidgetsTest, TapSelectsTheRowUnderTheFinger) {
    FileList l;
    fill(l, 50);
    std::vector<int> picked;
    l.setCallback([&](FileList*, int i, FileListRow* r) {
        picked.push_back(i);
        EXPECT_EQ(r, l.row(i));
    });
    click(&l, QPoint(50, 45));
    EXPECT_EQ(l.selected(), 2);
    l.setScroll(-300);
    click(&l, QPoint(50, 5));
    EXPECT_EQ(l.selected(), 15);
    // A small wobble below the drag threshold is still a tap.
    press(&l, QPoint(50, 25));
    move_to(&l, QPoint(50, 29));
    release(&l, QPoint(50, 29));
    EXPECT_EQ(l.selected(), 16);
    EXPECT_EQ(picked, (std::vector<int>{2, 15, 16}));
    // Below the last row: nothing.
    FileList shortl;
    fill(shortl, 3);
    click(&shortl, QPoint(50, 150));
    EXPECT_EQ(shortl.selected(), -1);
}

// The page holds its lists still for a while whenever the operator handles one: a press, the
// start of a drag and a release each say so; a wobble under the threshold starts no drag.
TEST_F(MediaWidgetsTest, PressDragAndReleaseReportTouches) {
    FileList l;
    fill(l, 50);
    int touches = 0;
    QObject::connect(&l, &FileList::touched, [&] { ++touches; });
    press(&l, QPoint(50, 100));
    EXPECT_EQ(touches, 1);
    move_to(&l, QPoint(50, 104));
    EXPECT_EQ(touches, 1);
    move_to(&l, QPoint(50, 60));
    move_to(&l, QPoint(50, 40));
    EXPECT_EQ(touches, 2) << "once when the drag starts";
    release(&l, QPoint(50, 40));
    EXPECT_EQ(touches, 3);
    l.add(-1, "x");
    l.row(50)->id = 0xFFFFFFFFu;
    EXPECT_EQ(l.row(50)->id, 0xFFFFFFFFu) << "file ids are unsigned 32-bit";
}

TEST_F(MediaWidgetsTest, ShowAndPagingStayWithinTheList) {
    FileList l;
    fill(l, 50);
    l.show(20);
    EXPECT_EQ(l.scroll(), -400);
    l.show(22); // already fully visible
    EXPECT_EQ(l.scroll(), -400);
    l.show(48); // would leave the last page half empty
    EXPECT_EQ(l.scroll(), -800);
    l.pageDown();
    EXPECT_EQ(l.scroll(), -800);
    l.pageUp();
    EXPECT_EQ(l.scroll(), -600);
    for (int i = 0; i < 5; ++i) l.pageUp();
    EXPECT_EQ(l.scroll(), 0);
}

TEST(SpinDiscMath, TwoDegreesPerTickNeverZero) {
    const std::pair<int, int> rows[] = {{0, 20}, {1, 21}, {3560, 3580}, {3580, 1}, {3590, 10}};
    for (auto& [in, out] : rows) EXPECT_EQ(spin_disc_next_angle(in), out) << in;
}

TEST_F(MediaWidgetsTest, DiscSpinsOnlyAfterTheArmIsOnTheRecord) {
    SpinDisc d;
    EXPECT_EQ(d.armAngle(), 3400);
    EXPECT_FALSE(d.spinning());
    d.play();
    EXPECT_TRUE(d.armMoving());
    EXPECT_FALSE(d.spinning());
    d.finishAnimation();
    EXPECT_EQ(d.armAngle(), 3600);
    EXPECT_TRUE(d.spinning());
    d.tick();
    EXPECT_EQ(d.discAngle(), 20);

    // Stop right after play: the arm goes back and the disc never starts.
    SpinDisc e;
    e.play();
    e.stop();
    e.finishAnimation();
    EXPECT_EQ(e.armAngle(), 3400);
    EXPECT_FALSE(e.spinning());
    EXPECT_FALSE(e.playing());
}

} // namespace
