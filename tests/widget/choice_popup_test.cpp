// The 4 x 4 chooser: one choice at most, what OK, Cancel and the backdrop report, and that it
// covers its parent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/widget/widget_input.h"
#include "ui/framework/colors.h"
#include "ui/widgets/button.h"
#include "ui/widgets/choice_popup.h"

namespace {

// Drives the pop-up with simulated touches and reads back its selection, signals, geometry and
// drawn colours. Each test gets a new parent widget with the pop-up as its child, so no choice
// carries over from one test to the next. A test opens the pop-up with a preselected index, lets
// pending events run so that positions are real, and then taps. Tapping a button changes only the
// selection; it is OK that reports it through chosen, while the other ways out send closed
// instead.
class ChoicePopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        widget_test_init();
        screen = new QWidget;
        screen->resize(1280, 800);
        show_now(screen);
        popup = new ChoicePopup(screen);
        // arg() replaces both %1 markers with the same number, so index 0 reads "1. T1" and index
        // 15 "16. T16".
        for (int i = 0; i < ChoicePopup::COUNT; ++i) popup->setText(i, QStringLiteral("%1. T%1").arg(i + 1));
    }
    // Deleting the parent also deletes its Qt children, the pop-up among them, so popup must not
    // be deleted separately.
    void TearDown() override { delete screen; }

    // Clicks the centre of a child of the popup, in the popup's coordinates as a finger does.
    static void tap(QWidget* w) { click(w, w->rect().center()); }
    int checked_count() const {
        int n = 0;
        for (int i = 0; i < ChoicePopup::COUNT; ++i) n += popup->button(i)->isChecked();
        return n;
    }

    QWidget* screen = nullptr;
    ChoicePopup* popup = nullptr;
};

TEST_F(ChoicePopupTest, CoversItsParentAboveTheOtherChildrenAndLaysOutFourByFour) {
    auto* sibling = new QWidget(screen);
    sibling->show();
    EXPECT_TRUE(popup->isHidden());
    popup->open(-1);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->geometry(), screen->rect());
    EXPECT_EQ(screen->childAt(640, 5), popup); // raised above the sibling
    QApplication::processEvents();
    // With four to a row, 3 ends the first row, 4 starts the second and 15 ends the last, so 15
    // must share its x with 3.
    const QRect b0 = popup->button(0)->geometry(), b3 = popup->button(3)->geometry();
    const QRect b4 = popup->button(4)->geometry(), b15 = popup->button(15)->geometry();
    EXPECT_EQ(b0.y(), b3.y());
    EXPECT_GT(b3.x(), b0.x());
    EXPECT_GT(b4.y(), b0.y());
    EXPECT_EQ(b4.x(), b0.x());
    EXPECT_EQ(b15.x(), b3.x());
    EXPECT_EQ(b0.height(), 64);
    // The pop-up is still open here: it has to follow its parent's size, not just copy it once in
    // open().
    screen->resize(1000, 700);
    QApplication::processEvents();
    EXPECT_EQ(popup->geometry(), screen->rect());
    delete sibling;
}

TEST_F(ChoicePopupTest, PreselectionAndOneChoiceAtATime) {
    struct Row {
        const char* name;
        int preselect, selected;
    };
    // The rows run on one pop-up without closing it, so each open() must replace the previous
    // choice. "out of range" comes straight after 15 was chosen: 16 is one past the last index and
    // has to clear that choice, not keep it.
    const Row rows[] = {
        {"none", -1, -1}, {"first", 0, 0}, {"last", 15, 15}, {"out of range", 16, -1}, {"negative", -5, -1}};
    for (const Row& r : rows) {
        popup->open(r.preselect);
        EXPECT_EQ(popup->selected(), r.selected) << r.name;
        EXPECT_EQ(checked_count(), r.selected >= 0 ? 1 : 0) << r.name;
    }
    popup->open(2);
    QApplication::processEvents();
    tap(popup->button(9));
    EXPECT_EQ(popup->selected(), 9);
    EXPECT_EQ(checked_count(), 1);
    EXPECT_TRUE(popup->button(9)->isChecked());
    tap(popup->button(9)); // tapping the chosen one keeps it chosen
    EXPECT_EQ(popup->selected(), 9);
    EXPECT_EQ(render(popup->button(9)).pixelColor(30, 5), palette_main(PALETTE_BLUE));
    // Button 2 was the preselected one, so this shows that losing the choice also changes what is
    // drawn.
    EXPECT_EQ(render(popup->button(2)).pixelColor(30, 5), color565(0x4208));
}

TEST_F(ChoicePopupTest, WhatEachWayOfClosingReports) {
    struct Row {
        const char* name;
        int preselect, tap_button; // tap_button -1: none
        const char* action;        // "ok", "cancel", "backdrop", "gap"
        int chosen;                // -1: no choice reported
        bool closed_signal;
        bool still_open;
    };
    // The two signals exclude each other: OK with a choice sends chosen alone, the other ways of
    // closing send closed alone, and a click between buttons sends neither. In the backdrop row
    // button 1 is tapped over a preselected 5, and neither is reported.
    const Row rows[] = {
        {"ok with a choice", 3, -1, "ok", 3, false, false},
        {"ok after tapping", -1, 7, "ok", 7, false, false},
        {"ok without a choice writes nothing", -1, -1, "ok", -1, true, false},
        {"cancel", 5, -1, "cancel", -1, true, false},
        {"backdrop", 5, 1, "backdrop", -1, true, false},
        {"between buttons stays open", 5, -1, "gap", -1, false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        std::vector<int> chosen;
        int closed = 0;
        // The lambdas hold references to this iteration's locals, so both connections must be cut
        // before the iteration ends. Otherwise the next row's signals would write to variables
        // that no longer exist.
        auto c1 = QObject::connect(popup, &ChoicePopup::chosen, [&](int i) { chosen.push_back(i); });
        auto c2 = QObject::connect(popup, &ChoicePopup::closed, [&] { ++closed; });
        popup->open(r.preselect);
        QApplication::processEvents();
        if (r.tap_button >= 0) tap(popup->button(r.tap_button));
        const std::string a = r.action;
        if (a == "ok") tap(popup->okButton());
        if (a == "cancel") tap(popup->cancelButton());
        if (a == "backdrop") click(popup, QPoint(10, 10));
        if (a == "gap") {
            const QRect b0 = popup->button(0)->geometry(), b1 = popup->button(1)->geometry();
            click(popup->grid(), QPoint((b0.right() + b1.left()) / 2, b0.center().y()));
        }
        EXPECT_EQ(chosen, r.chosen >= 0 ? std::vector<int>{r.chosen} : std::vector<int>{});
        EXPECT_EQ(closed, r.closed_signal ? 1 : 0);
        EXPECT_EQ(popup->isVisible(), r.still_open);
        // Comes after the counts are compared, so a signal sent by this call cannot disturb them.
        // It matters for the gap row, which leaves the pop-up open.
        popup->close();
        QObject::disconnect(c1);
        QObject::disconnect(c2);
    }
}

TEST_F(ChoicePopupTest, ASlideFromAButtonOntoTheBackdropDoesNotClose) {
    popup->open(-1);
    QApplication::processEvents();
    // The press goes to the button and the release to the pop-up itself, each in its own
    // coordinates. A release alone must therefore not count as a click on the backdrop.
    press(popup->button(0), QPoint(5, 5));
    release(popup, QPoint(5, 5));
    EXPECT_TRUE(popup->isVisible());
}

} // namespace

namespace {

// A longer list (the copy page's 26 input sources, seven to a row).
TEST_F(ChoicePopupTest, OtherCountsAndRowLengths) {
    // 26 entries in rows of seven start new rows at 7, 14 and 21, so the last row is short and
    // holds 21 to 25.
    auto* list = new ChoicePopup(screen, 26, 7);
    ASSERT_EQ(list->count(), 26);
    list->open(25);
    QApplication::processEvents();
    EXPECT_TRUE(list->button(25)->isChecked());
    EXPECT_EQ(list->button(26), nullptr);
    EXPECT_EQ(list->button(7)->x(), list->button(0)->x()) << "the eighth starts the second row";
    EXPECT_GT(list->button(7)->y(), list->button(0)->y());
    EXPECT_EQ(list->button(21)->y(), list->button(25)->y());
    list->setSelected(26);
    EXPECT_EQ(list->selected(), -1) << "past the end chooses nothing";
    std::vector<int> chosen;
    QObject::connect(list, &ChoicePopup::chosen, [&](int i) { chosen.push_back(i); });
    tap(list->button(20));
    tap(list->okButton());
    EXPECT_EQ(chosen, std::vector<int>{20});
}

} // namespace
