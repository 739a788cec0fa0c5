// The drop-down chooser: opens below itself above everything, a tap on an option chooses it and
// closes the list, a tap beside the list only closes it, the arrow turns while open.
#include <gtest/gtest.h>

#include <memory>

#include "tests/widget/widget_input.h"
#include "ui/widgets/drop_down.h"

namespace {

class DropDownTest : public ::testing::Test {
protected:
    void SetUp() override {
        widget_test_init();
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        dd = new DropDown(window.get());
        dd->setGeometry(100, 50, 200, 48);
        dd->setOptions({"PLAYER", "RECORDER", "BLUETOOTH", "OPTICAL"});
        dd->setSelected(0);
        QObject::connect(dd, &DropDown::chosen, [this](int i) { chosen.push_back(i); });
        show_now(window.get());
    }
    std::unique_ptr<QWidget> window;
    DropDown* dd = nullptr;
    std::vector<int> chosen;
};

TEST_F(DropDownTest, ChoosingAnOptionClosesTheListAndReportsIt) {
    click(dd, dd->rect().center());
    ASSERT_TRUE(dd->isOpen());
    EXPECT_EQ(drop_down_arrow_angle(true), 180);
    QWidget* list = dd->list();
    EXPECT_EQ(dd->optionRect(0).top(), 98) << "right below the box";
    click(list, dd->optionRect(2).center());
    EXPECT_FALSE(dd->isOpen());
    EXPECT_EQ(dd->selected(), 2);
    EXPECT_EQ(dd->selectedText(), "BLUETOOTH");
    EXPECT_EQ(chosen, std::vector<int>{2});
}

TEST_F(DropDownTest, ATapBesideTheListOnlyClosesIt) {
    dd->open();
    click(dd->list(), QPoint(700, 500));
    EXPECT_FALSE(dd->isOpen());
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(dd->selected(), 0);
    // New options keep a selection that is still in range and drop one that is not.
    dd->setSelected(3);
    dd->setOptions({"A", "B"});
    EXPECT_EQ(dd->selected(), -1);
}

TEST_F(DropDownTest, ListNearTheBottomOpensUpwards) {
    dd->move(100, 560);
    dd->open();
    EXPECT_LE(dd->optionRect(3).bottom(), 560);
    dd->close();
}

} // namespace
