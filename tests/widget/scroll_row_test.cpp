// The sideways-scrolling row: arrows only where it can scroll, arrow taps reach the ends,
// ensureVisible brings an item into view, the wheel scrolls.
#include <gtest/gtest.h>

#include <QWheelEvent>

#include "tests/widget/widget_input.h"
#include "ui/widgets/scroll_row.h"

namespace {

class ScrollRowTest : public ::testing::Test {
protected:
    void SetUp() override { widget_test_init(); }

    // A row of n items at least 136 wide in a box `width` wide.
    static ScrollRow* make(QWidget* parent, int n, int width) {
        auto* row = new ScrollRow(parent);
        for (int i = 0; i < n; ++i) {
            auto* item = new QWidget;
            item->setMinimumWidth(136);
            row->addItem(item);
        }
        row->setGeometry(0, 0, width, 100);
        show_now(parent);
        QApplication::processEvents();
        return row;
    }
    // The item's left and right edges in the row's coordinates.
    static std::pair<int, int> span(ScrollRow* row, int i) {
        QWidget* w = row->item(i);
        const QPoint left = w->mapTo(row, QPoint(0, 0));
        return {left.x(), left.x() + w->width()};
    }
    static bool fully_shown(ScrollRow* row, int i) {
        auto [l, r] = span(row, i);
        return l >= 0 && r <= row->width();
    }
};

TEST_F(ScrollRowTest, ItemsFillTheRowWhenTheyFitAndNoArrowShows) {
    QWidget box;
    box.resize(1200, 100);
    ScrollRow* row = make(&box, 7, 1200);
    EXPECT_FALSE(row->canScrollLeft());
    EXPECT_FALSE(row->canScrollRight());
    EXPECT_FALSE(row->leftArrow()->isVisible());
    EXPECT_FALSE(row->rightArrow()->isVisible());
    EXPECT_GT(row->item(0)->width(), 136); // spare width is shared
    EXPECT_EQ(row->item(0)->height(), 100);
}

TEST_F(ScrollRowTest, ArrowsFollowTheScrollPositionAndJumpToTheEnds) {
    QWidget box;
    box.resize(500, 100);
    ScrollRow* row = make(&box, 7, 500);
    EXPECT_EQ(row->scrollOffset(), 0);
    EXPECT_FALSE(row->leftArrow()->isVisible());
    ASSERT_TRUE(row->rightArrow()->isVisible());
    EXPECT_EQ(row->rightArrow()->geometry().right(), 499);
    EXPECT_EQ(row->rightArrow()->width(), 36); // 48-pixel image at 75 %

    click(row->rightArrow(), QPoint(10, 10));
    EXPECT_TRUE(fully_shown(row, 6));
    EXPECT_TRUE(row->leftArrow()->isVisible());
    EXPECT_FALSE(row->rightArrow()->isVisible());

    click(row->leftArrow(), QPoint(10, 10));
    EXPECT_EQ(row->scrollOffset(), 0);
    EXPECT_TRUE(fully_shown(row, 0));
    EXPECT_FALSE(row->leftArrow()->isVisible());
    EXPECT_TRUE(row->rightArrow()->isVisible());
}

TEST_F(ScrollRowTest, EnsureVisibleMovesOnlyAsFarAsNeeded) {
    QWidget box;
    box.resize(500, 100);
    ScrollRow* row = make(&box, 7, 500);
    row->ensureVisible(1); // already in view
    EXPECT_EQ(row->scrollOffset(), 0);
    row->ensureVisible(4);
    EXPECT_TRUE(fully_shown(row, 4));
    EXPECT_EQ(span(row, 4).second, 500); // right edge of the item at the right edge of the row
    const int offset = row->scrollOffset();
    row->ensureVisible(3); // in view now: stays
    EXPECT_EQ(row->scrollOffset(), offset);
    row->ensureVisible(nullptr);
    row->ensureVisible(9);
    EXPECT_EQ(row->scrollOffset(), offset);
}

TEST_F(ScrollRowTest, WheelScrollsSideways) {
    QWidget box;
    box.resize(500, 100);
    ScrollRow* row = make(&box, 7, 500);
    QWheelEvent down(QPointF(50, 50), row->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(row->viewport(), &down);
    EXPECT_GT(row->scrollOffset(), 0);
    EXPECT_TRUE(row->leftArrow()->isVisible());
}

} // namespace
