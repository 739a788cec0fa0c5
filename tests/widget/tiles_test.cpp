// Buttons and tiles: label creation, text truncation, selection clamping and the pressed /
// checked looks.
#include <gtest/gtest.h>

#include "tests/widget/widget_input.h"
#include "ui/framework/colors.h"
#include "ui/framework/ui_util.h"
#include "ui/widgets/button.h"
#include "ui/widgets/option_tile.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/title_tile.h"

namespace {

class TilesTest : public ::testing::Test {
protected:
    void SetUp() override { widget_test_init(); }
};

TEST(Truncate, KeepsWholeCharacters) {
    struct Row {
        const char* name;
        QString in;
        int max;
        QString out;
    };
    const Row rows[] = {
        {"short stays", QStringLiteral("abc"), 23, QStringLiteral("abc")},
        {"30 latin", QString(30, QLatin1Char('x')), 23, QString(23, QLatin1Char('x'))},
        {"chinese", QString::fromUtf8("一二三四五六七八九十一二三四五六七八"), 15,
         QString::fromUtf8("一二三四五六七八九十一二三四五")},
        // A character outside the basic plane is one character, never half of one.
        {"surrogate pair at the cut", QString::fromUtf8("ab\U0001F3B8cd"), 3,
         QString::fromUtf8("ab\U0001F3B8")},
    };
    for (const Row& r : rows) EXPECT_EQ(widget_truncate(r.in, r.max), r.out) << r.name;
}

TEST_F(TilesTest, ButtonCreatesItsLabelOnlyForText) {
    Button b;
    b.setText(QString());
    EXPECT_EQ(b.label(), nullptr);
    button_set_text_fmt(&b, "%d dB", -6);
    ASSERT_NE(b.label(), nullptr);
    EXPECT_EQ(b.text(), QStringLiteral("-6 dB"));
    b.setText(QString());
    EXPECT_TRUE(b.label()->isHidden());
    b.setText(QStringLiteral("OK"));
    EXPECT_FALSE(b.label()->isHidden());

    b.resize(80, 40);
    int clicks = 0;
    QObject::connect(&b, &Button::clicked, [&] { ++clicks; });
    const QColor idle = render(&b).pixelColor(40, 5);
    press(&b, QPoint(40, 20));
    EXPECT_EQ(render(&b).pixelColor(40, 5), color565(0x34DF)); // pressed look
    release(&b, QPoint(40, 20));
    EXPECT_EQ(render(&b).pixelColor(40, 5), idle);
    EXPECT_EQ(idle, color565(0x5AEB));
    b.setCheckable(true);
    click(&b, QPoint(40, 20));
    EXPECT_TRUE(b.isChecked());
    EXPECT_EQ(render(&b).pixelColor(40, 5), color565(0x34DF));
    EXPECT_EQ(clicks, 2);
}

TEST_F(TilesTest, ParamTileTextsAndBadges) {
    ParamTile t;
    EXPECT_EQ(t.title(), QStringLiteral("title"));
    EXPECT_EQ(t.value(), QStringLiteral("value"));
    EXPECT_EQ(ui_get_kind(&t), 100);
    t.setTitle(QString(30, QLatin1Char('T')));
    EXPECT_EQ(t.title().size(), 23);
    t.setValue(QStringLiteral("0.0dB"));
    EXPECT_EQ(t.value(), QStringLiteral("0.0dB"));
    t.setLevel(150);
    EXPECT_EQ(t.level(), 100);
    t.setLevel(-7);
    EXPECT_EQ(t.level(), -1);
    EXPECT_FALSE(t.pShown());
    t.setP(true);
    EXPECT_TRUE(t.pShown() && t.pOn());
    // The P badge is red when on, grey when off, 4 px in from the corner.
    t.resize(120, 80);
    EXPECT_EQ(render(&t).pixelColor(7, 24), palette_main(PALETTE_RED));
    t.setP(false);
    EXPECT_EQ(render(&t).pixelColor(7, 24), palette_main(PALETTE_GREY));
    // Checked on click: the frame takes the accent, the value area keeps its colour and its
    // text turns to the accent instead of white.
    auto accent_text_pixels = [&] {
        const QImage img = render(&t);
        const QRect va = t.valueArea();
        int n = 0;
        for (int y = va.top(); y <= va.bottom(); ++y)
            for (int x = va.left(); x <= va.right(); ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() > 200 && c.green() < 120;
            }
        return n;
    };
    EXPECT_EQ(accent_text_pixels(), 0);
    click(&t, QPoint(60, 60));
    EXPECT_TRUE(t.isChecked());
    EXPECT_EQ(render(&t).pixelColor(6, t.valueArea().bottom() - 2), color565(0x39E8));
    EXPECT_EQ(render(&t).pixelColor(1, 40), color565(0xFA08)); // the 2-px border
    EXPECT_GT(accent_text_pixels(), 0);
}

TEST_F(TilesTest, OptionTileItemsAndSelection) {
    OptionTile t;
    t.resize(200, 80);
    EXPECT_EQ(ui_get_kind(&t), 101);
    EXPECT_EQ(t.item(0), QStringLiteral("item 0"));
    EXPECT_EQ(t.selected(), -1);
    const std::pair<int, int> rows[] = {{7, 2}, {-5, -1}, {1, 1}, {2, 2}, {-1, -1}};
    for (auto& [set, got] : rows) {
        option_tile_set_selected(&t, set);
        EXPECT_EQ(option_tile_get_selected(&t), got) << set;
    }
    t.setItem(3, QStringLiteral("ignored"));
    t.setItem(1, QString(20, QLatin1Char('s')));
    EXPECT_EQ(t.item(1).size(), 15);
    EXPECT_TRUE(t.itemArea(3).isEmpty());
    t.setItemValue(2, 42);
    EXPECT_EQ(t.itemValue(2), 42);
    // Pressing inside an item's area selects it.
    std::vector<int> picked;
    QObject::connect(&t, &OptionTile::itemSelected, [&](int i) { picked.push_back(i); });
    for (int i : {1, 0, 2}) press(&t, t.itemArea(i).center());
    EXPECT_EQ(picked, (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(t.selected(), 2);
    press(&t, QPoint(100, 2)); // the title: no item
    EXPECT_EQ(t.selected(), 2);
}

TEST_F(TilesTest, TitleTileChildrenFollowPressedAndChecked) {
    TitleTile t;
    t.resize(100, 60);
    t.setTitle(QStringLiteral("GAIN"));
    t.setValue(QStringLiteral("12dB"));
    EXPECT_FALSE(t.active());
    press(&t, QPoint(50, 30));
    EXPECT_TRUE(t.active());
    EXPECT_EQ(t.titleLabel()->palette().color(QPalette::WindowText), QColor(Qt::black));
    release(&t, QPoint(50, 30));
    EXPECT_FALSE(t.active());
    EXPECT_EQ(t.titleLabel()->palette().color(QPalette::WindowText), color565(0xFFFF));
    t.setValue(QString());
    EXPECT_TRUE(t.valueLabel()->isHidden());
    t.setChecked(true);
    EXPECT_TRUE(t.active());
}

} // namespace
