// Texts that come from the mixer or the operator (strip and mode names, device names, SSIDs,
// file names) are shown as they are: markup sent by a peer must never be rendered.
#include "tests/widget/widget_input.h"
#include "ui/framework/dialogs.h"
#include "ui/framework/ui_util.h"
#include "ui/widgets/button.h"
#include "ui/widgets/chinfo_card.h"
#include "ui/widgets/title_tile.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Feeds one string of HTML-like tags to five ways of putting text on the screen, then walks the
// QLabels of each result and requires the raw tags in plain-text format. QLabel's default AutoText
// guesses rich text from tags, so a label that never sets its format would render them.
const char* MARKUP = "<b>Vox</b><img src=x>";

TEST(PlainText, LabelsShowMarkupAsText) {
    widget_test_init();
    auto screen = std::make_unique<QWidget>();
    screen->resize(1280, 800);
    ui_screen_set(screen.get());
    struct Row {
        const char* name;
        std::function<QWidget*()> make; // a widget showing MARKUP somewhere
    };
    const QString m = QString::fromUtf8(MARKUP);
    const Row rows[] = {
        {"title tile",
         [&] {
             auto* t = new TitleTile(screen.get());
             t->setTitle(m);
             t->setValue(m);
             return t;
         }},
        {"channel info card",
         [&] {
             auto* c = new ChinfoCard(screen.get());
             c->setName(m);
             c->setMode(m);
             return c;
         }},
        {"button",
         [&] {
             auto* b = new Button(screen.get());
             b->setText(m);
             return b;
         }},
        {"toast", [&] { return toast_show(MARKUP, 0x07E0, 1000); }},
        {"message box", [&] { return msgbox_create(screen.get(), MARKUP, nullptr, nullptr, 0); }},
    };
    for (const Row& r : rows) {
        QWidget* w = r.make();
        ASSERT_NE(w, nullptr) << r.name;
        int shown = 0;
        QList<QLabel*> labels = w->findChildren<QLabel*>();
        // findChildren returns descendants and leaves out the widget itself, so a result that is a
        // QLabel is added by hand.
        if (auto* l = qobject_cast<QLabel*>(w)) labels.push_back(l);
        for (QLabel* l : labels) {
            if (!l->text().contains(m)) continue;
            EXPECT_EQ(l->textFormat(), Qt::PlainText) << r.name;
            ++shown;
        }
        // Without a count, a widget that puts the markup in no label would skip the checks above
        // and pass.
        EXPECT_GT(shown, 0) << r.name << " shows the text itself";
    }
    dialogs_reset();
    // The screen is unregistered while it still exists; the unique_ptr deletes it at the end of
    // the scope.
    ui_screen_set(nullptr);
}

} // namespace
