// The channel pages built on the shared frame, in the 1280 x 800 window: every part they show lies
// inside its parent and the screen (nothing cut at the bottom or the right edge), and the send tiles
// have room for their value below the title.
#include "tests/pages/page_rig.h"

#include "app/model/strips.h"
#include "ui/pages/efx.h"
#include "ui/pages/input.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/scroll_row.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Shown {
    const char* name;
    int kind, index;
    uint16_t page;
};

const Shown PAGES[] = {
    {"mono input", STRIP_INPUT, 0, PAGE_INPUT},       {"stereo input", STRIP_INPUT, 26, PAGE_INPUT},
    {"effect unit", STRIP_FX, 0, PAGE_EFX},           {"aux bus", STRIP_BUS, 3, PAGE_OUTPUT},
    {"main bus", STRIP_BUS, BUS_MAIN_L, PAGE_OUTPUT},
};

// Band tiles of a scrolling row lie outside it until scrolled to: the row clips them on purpose.
bool inside_scroll_row(const QWidget* w) {
    for (const QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (qobject_cast<const ScrollRow*>(p)) return true;
    return false;
}

std::string where(const QWidget* w) {
    const QRect g = w->geometry();
    return std::string(w->metaObject()->className()) + " at " + std::to_string(g.x()) + "," +
           std::to_string(g.y()) + " " + std::to_string(g.width()) + "x" + std::to_string(g.height()) +
           " in " + w->parentWidget()->metaObject()->className();
}

TEST(ChannelFrame, EveryPartFitsTheWindow) {
    PageRig rig;
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(rig.sync());
    for (const Shown& s : PAGES) {
        open_strip_page(s.kind, s.index);
        rig.pump(100);
        PageObj* page = rig.shown_working_page();
        ASSERT_EQ(page->id(), s.page) << s.name;
        const QRect on_screen(page->mapTo(rig.screen.get(), QPoint(0, 0)), page->size());
        EXPECT_TRUE(rig.screen->rect().contains(on_screen)) << s.name;
        int checked = 0;
        for (QWidget* w : page->findChildren<QWidget*>()) {
            if (!w->isVisibleTo(page) || inside_scroll_row(w)) continue;
            ++checked;
            EXPECT_TRUE(w->parentWidget()->rect().contains(w->geometry())) << s.name << ": " << where(w);
        }
        EXPECT_GT(checked, 30) << s.name;
    }
}

TEST(ChannelFrame, SendTilesShowTheirValueBelowTheTitle) {
    PageRig rig;
    ASSERT_TRUE(rig.started);
    ASSERT_TRUE(rig.sync());
    struct Sends {
        const char* name;
        int kind, index, count;
        ParamTile* (*send)(int);
    };
    const Sends rows[] = {{"input", STRIP_INPUT, 0, 10, input_page_send},
                          {"effects", STRIP_FX, 0, 8, efx_page_send}};
    for (const Sends& r : rows) {
        open_strip_page(r.kind, r.index);
        rig.pump(100);
        for (int i = 0; i < r.count; ++i) {
            ParamTile* t = r.send(i);
            ASSERT_NE(t, nullptr) << r.name << " send " << i;
            EXPECT_GE(t->valueArea().height(), t->fontMetrics().height() + 8) << r.name << " send " << i;
            EXPECT_GE(t->valueArea().top(), t->titleBand().bottom()) << r.name << " send " << i;
        }
    }
}

} // namespace
