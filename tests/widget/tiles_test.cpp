// Buttons and tiles: label creation, text truncation, selection clamping, item layout and the
// pressed / checked / disabled looks.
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

// A page paints its background under the buttons it holds: the box, not the page colour, shows
// everywhere inside a button, in each of its looks.
TEST_F(TilesTest, ButtonDrawsItsBoxOnAStyledPage) {
    QWidget page;
    page.resize(300, 200);
    ui_box_style(&page, 300, 200, 0, 255, 0x2966, 0, 0);
    auto* b = new Button(&page);
    b->setGeometry(20, 20, 100, 48);
    b->setText(QStringLiteral("RESET"));
    b->setColors(color565(0x39E8), color565(0xFA08));
    auto at = [&](QPoint p) { return render(&page).pixelColor(b->geometry().topLeft() + p); };
    const QPoint corner_in(6, 6), under_caption(50, 24);
    EXPECT_EQ(at(corner_in), color565(0x39E8));
    EXPECT_EQ(at(QPoint(50, 4)), color565(0x39E8)) << "the caption leaves the box visible";
    EXPECT_NE(at(under_caption), color565(0x2966));
    EXPECT_EQ(at(QPoint(0, 0)), color565(0x2966)) << "rounded corner";
    EXPECT_LT(at(QPoint(50, 0)).lightness(), color565(0x2966).lightness()) << "a dark outline";

    press(b, QPoint(50, 24));
    EXPECT_EQ(at(corner_in), color565(0xFA08)) << "pressed";
    release(b, QPoint(50, 24));
    b->setChecked(true);
    EXPECT_EQ(at(corner_in), color565(0xFA08)) << "checked";
    b->setChecked(false);

    // A page's own border replaces the faint default one in every state.
    b->setBorder(2, color565(0x52CB));
    EXPECT_EQ(at(QPoint(50, 0)), color565(0x52CB));
    b->setChecked(true);
    EXPECT_EQ(at(QPoint(50, 0)), color565(0x52CB));
    b->setChecked(false);

    // Disabled: the box fades towards the page and the caption turns grey.
    b->setEnabled(false);
    const QColor faded = at(corner_in);
    EXPECT_NE(faded, color565(0x39E8));
    EXPECT_NE(faded, color565(0x2966));
    EXPECT_EQ(b->label()->palette().color(QPalette::Disabled, QPalette::WindowText), color565(0x8410));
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

// A row of sends makes short tiles: the title and the value each keep a whole line, and the title
// moves clear of the P badge instead of running under it.
TEST_F(TilesTest, ParamTileShortTileKeepsTitleAndValueWhole) {
    ParamTile t;
    t.resize(124, 42);
    t.setTitle(QString::fromUtf8("辅助输出1"));
    t.setValue(QString::fromUtf8("0.0dB"));
    const QFontMetrics fm = t.fontMetrics();
    EXPECT_GE(t.titleBand().height(), fm.tightBoundingRect(t.title()).height() + 4);
    EXPECT_GE(t.valueArea().height(), fm.tightBoundingRect(t.value()).height() + 4);
    t.setPShown(true);
    EXPECT_LE(t.pBadge().bottom(), t.titleBand().bottom()) << "the badge stays in the title band";
    // Painted on black, without the window background, so that only the title is white there.
    QImage img(t.size(), QImage::Format_ARGB32);
    img.fill(Qt::black);
    t.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRect b = t.pBadge();
    auto white_in_columns = [&](int x0, int x1) {
        int n = 0;
        for (int y = b.top(); y <= b.bottom(); ++y)
            for (int x = x0; x <= x1; ++x) n += img.pixelColor(x, y).lightness() > 200;
        return n;
    };
    EXPECT_EQ(white_in_columns(b.right() + 1, b.right() + 2), 0) << "a gap after the badge";
    EXPECT_GT(white_in_columns(b.right() + 3, t.width() - 5), 0) << "the title is drawn right of the badge";

    // A tall tile keeps the full title band and badge.
    t.resize(124, 80);
    EXPECT_EQ(t.titleBand().height(), std::max(fm.height(), 32) + 2);
    EXPECT_EQ(t.pBadge(), QRect(4, 4, 22, 22));
}

// Each item's text stays whole at the sizes the channel pages give their tiles; short, wide tiles
// keep their items side by side.
TEST_F(TilesTest, OptionTileItemsFitTheirTexts) {
    struct Row {
        const char* name;
        QSize size;
        bool stacked;
    };
    const Row rows[] = {
        {"input page tile", {136, 210}, true},  {"effects page tile", {158, 210}, true},
        {"output page band", {136, 245}, true}, {"just tall enough", {136, 120}, true},
        {"short and wide", {200, 80}, false},
    };
    const QStringList texts = {QStringLiteral("1000Hz"), QStringLiteral("-12.0dB"),
                               QString::fromUtf8("巴特沃斯")};
    for (const Row& r : rows) {
        OptionTile t;
        t.resize(r.size);
        const QFontMetrics fm = t.fontMetrics();
        QRect all;
        for (int i = 0; i < 3; ++i) {
            const QRect a = t.itemArea(i);
            EXPECT_EQ(a.left() == t.itemArea(0).left(), r.stacked || i == 0) << r.name << " item " << i;
            EXPECT_GE(a.height(), fm.height()) << r.name << " item " << i;
            if (r.stacked)
                for (const QString& text : texts)
                    EXPECT_LE(fm.horizontalAdvance(text), a.width() - 8)
                        << r.name << " " << text.toStdString();
            for (int j = 0; j < i; ++j) EXPECT_FALSE(a.intersects(t.itemArea(j))) << r.name << i << j;
            all |= a;
        }
        // Touching items: the whole area under the title hits one of them.
        EXPECT_EQ(all.height() * all.width(), t.itemArea(0).width() * t.itemArea(0).height() +
                                                  t.itemArea(1).width() * t.itemArea(1).height() +
                                                  t.itemArea(2).width() * t.itemArea(2).height())
            << r.name;
        EXPECT_EQ(all.bottom(), r.size.height() - 5) << r.name;
    }
}

TEST_F(TilesTest, OptionTileItemTextsFitLineByLine) {
    OptionTile t;
    const QFontMetrics fm = t.fontMetrics();
    const int w = fm.horizontalAdvance(QStringLiteral("LINKWITZ"));
    const QString ellipsis(QChar(0x2026));
    struct Row {
        const char* name;
        QString in, out;
    };
    const Row rows[] = {
        {"fits", QStringLiteral("12dB"), QStringLiteral("12dB")},
        {"two lines that fit stay two lines", QStringLiteral("LINKWITZ\n-RILEY"),
         QStringLiteral("LINKWITZ\n-RILEY")},
        {"a long line ends in an ellipsis", QStringLiteral("LINKWITZ-RILEY"),
         fm.elidedText(QStringLiteral("LINKWITZ-RILEY"), Qt::ElideRight, w)},
        {"only the long line of two is cut", QStringLiteral("AB\nLINKWITZ-RILEY"),
         QStringLiteral("AB\n") + fm.elidedText(QStringLiteral("LINKWITZ-RILEY"), Qt::ElideRight, w)},
    };
    for (const Row& r : rows) {
        const QString got = option_tile_fit_text(r.in, fm, w);
        EXPECT_EQ(got, r.out) << r.name;
        for (const QString& line : got.split(QLatin1Char('\n')))
            EXPECT_LE(fm.horizontalAdvance(line), w) << r.name;
    }
    EXPECT_TRUE(option_tile_fit_text(QStringLiteral("LINKWITZ-RILEY"), fm, w).endsWith(ellipsis));
}

// The selected item keeps its highlight wherever the items lie.
TEST_F(TilesTest, OptionTileHighlightsTheSelectedRow) {
    OptionTile t;
    t.resize(136, 210);
    for (int i = 0; i < 3; ++i) t.setItem(i, QString());
    t.setSelected(1);
    const QImage img = render(&t);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(img.pixelColor(t.itemArea(i).center()), color565(i == 1 ? 0x52CB : 0x39E8)) << i;
    t.setChecked(true);
    EXPECT_EQ(render(&t).pixelColor(t.itemArea(1).center()), color565(0xFA08));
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
