/*
 * Shows six toggle buttons that together stand for one 16-bit word, a mask of the aux buses that
 * follow the main fader. A click flips its button, rebuilds the word from all six and writes it
 * through the binder; a value coming in goes the other way and sets all six from its bits. The
 * panel state keeps no copy of the word, so what the buttons show is what the next click sends.
 * The binding is made once, at creation, because the parameter is the same whichever bus the panel
 * is opened for.
 */
#include "ui/pages/outlink.h"

#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/strip_state.h"
#include "ui/framework/colors.h"
#include "ui/framework/floating_host.h"
#include "ui/framework/page.h"
#include "ui/framework/param_binder.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/output.h"
#include "ui/widgets/button.h"
#include "ui/widgets/close_button.h"

#include <QGridLayout>
#include <QPointer>

#include <array>
#include <memory>

namespace {

constexpr ParamId PARAM_MAIN_AUX_LINKS = 5277; // bit k: aux bus k+1 follows the main fader
constexpr int LINK_BUSES = 6;

struct OutLinkState : PageState {
    PageObj* page = nullptr;
    int bus = -1; // the bus the panel was opened for
    ParamBinder binder;
    std::array<Button*, LINK_BUSES> buttons{};
    CloseButton* close = nullptr;
};

// Clears itself when the page is deleted, which is what lets the accessors at the end return
// nullptr.
QPointer<PageObj> g_page;

OutLinkState* state() {
    return g_page ? page_state<OutLinkState>(g_page) : nullptr;
}

// The word the buttons stand for. Bits 6..15 are written as 0: the link group has six members,
// and a bit the mixer reported beyond them is dropped by the next click.
uint16_t checked_word(const OutLinkState* s) {
    // With buttons 0 and 2 checked the loop gives 1 | 4 = 5, which links aux buses 1 and 3.
    uint16_t v = 0;
    for (int k = 0; k < LINK_BUSES; ++k)
        if (s->buttons[size_t(k)]->isChecked()) v |= uint16_t(1u << k);
    return v;
}

void outlink_create(PageObj* page, uint16_t) {
    auto owned = std::make_unique<OutLinkState>();
    OutLinkState* s = owned.get();
    page->set_state(std::move(owned));
    g_page = page;
    s->page = page;
    QWidget* panel = subpage_panel_create(page, 80, 80, 0x07E0, 153);
    auto* grid = new QGridLayout(panel);
    grid->setSpacing(12);
    grid->setAlignment(Qt::AlignCenter);
    for (int k = 0; k < LINK_BUSES; ++k) {
        auto* b = new Button(panel);
        b->setColors(color565(0x4208), palette_main(PALETTE_BLUE));
        b->setCheckable(false); // the word decides, through the binder
        b->setFixedSize(256, 80);
        // Two rows of three: button 4 goes to row 1, column 1.
        grid->addWidget(b, k / 3, k % 3);
        s->buttons[size_t(k)] = b;
        QObject::connect(b, &Button::clicked, page, [s, b] {
            // The flip must come before checked_word reads the buttons, or the old word would be
            // sent. From 5, a click on button 1 writes 7.
            b->setChecked(!b->isChecked());
            s->binder.write(PARAM_MAIN_AUX_LINKS, checked_word(s));
        });
    }
    s->binder.bind(PARAM_MAIN_AUX_LINKS, [s](uint16_t v) {
        for (int k = 0; k < LINK_BUSES; ++k) s->buttons[size_t(k)]->setChecked((v >> k) & 1);
    });
    s->close = new CloseButton(panel);
    s->close->setProperty("ui_ignore_layout", true);
    s->close->move(6, 6);
    QObject::connect(s->close, &CloseButton::clicked, page, [] { output_page_close_panel(); });
}

void outlink_show(PageObj* page) {
    if (OutLinkState* s = page_state<OutLinkState>(page)) s->close->raise();
}

void outlink_open(PageObj* page, int, int index) {
    OutLinkState* s = page_state<OutLinkState>(page);
    if (!s) return;
    s->bus = index;
    // Names are set again on each open; while the page lives, outlink_name keeps single buttons up
    // to date.
    for (int k = 0; k < LINK_BUSES; ++k)
        s->buttons[size_t(k)]->setText(QString::fromUtf8(strip_display_name(STRIP_BUS, k)));
    dc_request(PARAM_MAIN_AUX_LINKS);
    s->binder.refresh();
}

void outlink_param(PageObj* page, uint16_t id, uint16_t value, bool) {
    if (OutLinkState* s = page_state<OutLinkState>(page)) s->binder.on_param(id, value);
}

void outlink_name(PageObj* page, uint8_t strip, const char*) {
    OutLinkState* s = page_state<OutLinkState>(page);
    uint8_t kind = 0, index = 0;
    // The tests run before the array access: the lookup also knows strips of other kinds, and a
    // bus index of 6 or more has no button.
    if (!s || !strip_lookup(strip, &kind, &index) || kind != STRIP_BUS || index >= LINK_BUSES) return;
    s->buttons[index]->setText(QString::fromUtf8(strip_display_name(STRIP_BUS, index)));
}

const PageInfo outlink_page_info = {
    .id = PAGE_OUTLINK,
    .name = "outlink",
    .create = outlink_create,
    .on_show = outlink_show,
    .on_open = outlink_open,
    .on_param = outlink_param,
    .on_name = outlink_name,
};
PAGE_REGISTER(outlink_page_info);

} // namespace

QWidget* outlink_button(int k) {
    OutLinkState* s = state();
    return s && k >= 0 && k < LINK_BUSES ? s->buttons[size_t(k)] : nullptr;
}

QWidget* outlink_close_button() {
    OutLinkState* s = state();
    return s ? s->close : nullptr;
}
