// The tappable value field: what it shows (the text or its stars) and that a disabled field is
// deaf.
#include <gtest/gtest.h>

#include "tests/widget/widget_input.h"
#include "ui/framework/colors.h"
#include "ui/widgets/entry_field.h"

namespace {

TEST(EntryField, SecretsShowOneStarPerCharacterAndDisabledFieldsAreDeaf) {
    widget_test_init();
    QWidget screen;
    screen.resize(400, 100);
    auto* f = new EntryField(&screen);
    f->setGeometry(10, 10, 200, 40);
    show_now(&screen);
    int clicks = 0;
    QObject::connect(f, &EntryField::clicked, [&] { ++clicks; });

    f->setText(QString::fromUtf8("咖啡馆😀x"));
    EXPECT_EQ(f->shownText(), QString::fromUtf8("咖啡馆😀x"));
    f->setSecret(true);
    EXPECT_EQ(f->shownText(), "*****") << "five characters, one of them a surrogate pair";
    EXPECT_EQ(f->text(), QString::fromUtf8("咖啡馆😀x")) << "the real text is kept";

    click(f, f->rect().center());
    EXPECT_EQ(clicks, 1);
    press(f, f->rect().center());
    release(f, QPoint(-5, -5)); // slid off: no tap
    EXPECT_EQ(clicks, 1);
    f->setEnabled(false);
    click(f, f->rect().center());
    EXPECT_EQ(clicks, 1);
    // What it paints while disabled: the grey background.
    const QImage img = render(f);
    EXPECT_EQ(img.pixelColor(100, 20).rgb() & 0xFFFFFF, rgb565_to_rgb888(0x8410));
}

} // namespace
