/*
 * Shows what the input and effect entries of the fader layers send to one destination, a bus or an
 * effect unit. Creating the page builds the cards once, without a destination; chinfo_open then
 * sets the owner, names the cards and registers their meters. Until that call the owner index of
 * -1 keeps the show and parameter hooks idle. Level changes go through a BurstCall to
 * refresh_levels, which rereads the sends of every card, while meter values reach the cards
 * through MeterService callbacks.
 */
#include "ui/pages/chinfo.h"

#include "app/model/chinfo_sends.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/panel.h"
#include "app/protocol/param_live.h"
#include "app/protocol/strip_state.h"
#include "ui/framework/colors.h"
#include "ui/framework/floating_host.h"
#include "ui/framework/meter_service.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/param_binder.h"
#include "ui/framework/return_ctx.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/output.h"
#include "ui/widgets/chinfo_card.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/level_meter.h"

#include <QGridLayout>

#include <memory>
#include <vector>

namespace {

constexpr int COLUMNS = 9;
// Cards fill the grid row by row, so the one numbered 3 * 9 + 8 = 35 (from 0) would share this
// cell; it stays free for the button with up to 35 cards.
constexpr int BACK_COLUMN = 8, BACK_ROW = 3;

// The stereo flag is false from build_cards until chinfo_open reads the link state, so it is only
// meaningful for an opened page.
struct Card {
    int kind, index;
    bool stereo;
    ChinfoCard* card;
};

struct ChinfoState : PageState {
    PageObj* page = nullptr;
    int owner_kind = 0, owner_index = -1;
    // Filled while the page is created and never resized afterwards, so a card's index stays the
    // same across destinations.
    std::vector<Card> cards;
    ImageButton* back = nullptr;
    MeterService meters;
    // Levels are redrawn once per burst of reports (a scene recall reports hundreds).
    std::unique_ptr<BurstCall> levels;
};

ChinfoState* state_of(PageObj* page) {
    // The id is checked before the state is fetched as a ChinfoState, because callers may hand in
    // another kind of page.
    return page && page->id() == PAGE_CHINFO ? page_state<ChinfoState>(page) : nullptr;
}

// Effects count from one, so index 0 reads "EFX1". INPUT_DIGI keeps its default name, and the
// remaining sources get "CH" before their short name.
QString card_number(int kind, int index) {
    if (kind == STRIP_FX) return QStringLiteral("EFX%1").arg(index + 1);
    if (index == INPUT_DIGI) return QString::fromUtf8(strip_default_name(kind, index));
    return QStringLiteral("CH%1").arg(QString::fromUtf8(strip_short_name(kind, index)));
}

void show_level(ChinfoCard* c, bool second, ParamId id) {
    // The raw word is needed beside the display value because its top bit drives setP: 0x8005 sets
    // the mark, 0x0005 clears it. With two sends only the first one decides it.
    const uint16_t v = dc_get(id);
    c->setLevel(second, float(param_display_value(id)));
    if (!second) c->setP((v & 0x8000) != 0);
}

void refresh_levels(ChinfoState* s) {
    for (const Card& e : s->cards) {
        const ChinfoSends sends = chinfo_sends(s->owner_kind, s->owner_index, e.kind, e.index);
        // A source without a send to this destination loses its card from view but keeps its
        // entry, so a later open for another destination can show it again.
        e.card->setVisible(sends.count > 0);
        for (int i = 0; i < sends.count; ++i) show_level(e.card, i == 1, sends.id[i]);
    }
}

// Walks the layers in order and takes inputs and effects only. A layer without a definition is
// skipped by the null test in the inner loop.
void build_cards(ChinfoState* s, QWidget* panel, QGridLayout* grid) {
    for (int layer = 0; layer < layer_count(); ++layer) {
        const LayerDef* def = layer_def(layer);
        for (int i = 0; def && i < def->count; ++i) {
            const LayerEntry& le = def->entries[i];
            if (le.kind != STRIP_INPUT && le.kind != STRIP_FX) continue;
            auto* c = new ChinfoCard(panel);
            c->setColor(color565(le.kind == STRIP_FX ? CHINFO_FX_COLOR : CHINFO_INPUT_COLOR));
            // Taken before the push, so it is the new card's own number: with 10 cards present the
            // next goes to row 10 / 9 = 1, column 10 % 9 = 1.
            const int n = int(s->cards.size());
            grid->addWidget(c, n / COLUMNS, n % COLUMNS);
            s->cards.push_back({le.kind, le.index, false, c});
        }
    }
}

// Leaves for the source's page with a return context that names the destination. The code tells a
// bus panel from an effect panel, and the owner index tells which one to come back to.
void open_source(ChinfoState* s, const Card& e) {
    const int code = s->owner_kind == STRIP_BUS ? RETURN_OUTPUT_INFO : RETURN_FX_INFO;
    // Copied out so that the callback holds plain values instead of the reference to the card.
    const int kind = e.kind, index = e.index;
    return_ctx_open({code, s->owner_index}, [kind, index] { open_strip_page(kind, index); });
    panel_refresh();
}

void chinfo_create(PageObj* page, uint16_t) {
    auto owned = std::make_unique<ChinfoState>();
    // Moving the unique_ptr into the page does not move the object, so this pointer stays good for
    // the handlers as long as the page keeps its state.
    ChinfoState* s = owned.get();
    page->set_state(std::move(owned));
    s->page = page;
    s->levels = std::make_unique<BurstCall>([s] { refresh_levels(s); });
    QWidget* panel = subpage_panel_create(page, 90, 90, 0x07E0, 153);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(8, 8, 8, 8);
    grid->setSpacing(4);
    build_cards(s, panel, grid);
    s->back = new ImageButton("res/common/img_back.png", 0x051F, panel);
    s->back->setFixedSize(48, 48);
    grid->addWidget(s->back, BACK_ROW, BACK_COLUMN, Qt::AlignCenter);
    for (const Card& e : s->cards)
        QObject::connect(e.card, &ChinfoCard::clicked, page, [s, e] { open_source(s, e); });
    QObject::connect(s->back, &ImageButton::clicked, page, [page] {
        // Each copy closes the host it sits in, found as the page's parent, so the copy in the
        // other host is left alone.
        if (auto* host = qobject_cast<PageHost*>(page->parentWidget())) floating_host_close(host);
    });
}

// Points the page at a destination. A kind other than bus or effect, or an index outside its
// range, is ignored and the previous destination stays on show.
void chinfo_open(PageObj* page, int kind, int index) {
    ChinfoState* s = state_of(page);
    if (!s || (kind != STRIP_BUS && kind != STRIP_FX) || !strip_index_valid(kind, index)) return;
    s->owner_kind = kind;
    s->owner_index = index;
    // The loop below registers the meters again; without clearing, a second open would add to the
    // registrations of the first.
    s->meters.clear();
    for (Card& e : s->cards) {
        e.stereo = strip_is_link_first(e.kind, e.index);
        ChinfoCard* c = e.card;
        // Two levels for a stereo source, and for any source feeding the main pair.
        c->setStereo(chinfo_sends(kind, index, e.kind, e.index).count == 2);
        // This follows the link and not the number of sends: an unlinked input feeding the main
        // pair has two levels but one meter.
        c->showSecondMeter(e.stereo);
        c->setName(card_number(e.kind, e.index));
        c->setMode(QString::fromUtf8(strip_display_name(e.kind, e.index)));
        uint8_t odd = 0;
        const ParamId word = meter_param_of(e.kind, e.index, &odd);
        // Name, mode and layout are already set here, so a source without a meter word still gets
        // a complete card.
        if (word == PARAM_NONE) continue;
        s->meters.add(word, odd != 0, [c](int v) { c->meter(false)->setValue(v); });
        // Both meters of a linked pair read the same word; the flag picks the part, true for the
        // second.
        if (e.stereo) s->meters.add(word, true, [c](int v) { c->meter(true)->setValue(v); });
    }
    refresh_levels(s);
    s->meters.start();
}

void chinfo_show(PageObj* page) {
    // The page can be shown before it was given a destination, and then no meters are registered
    // to start.
    if (ChinfoState* s = state_of(page); s && s->owner_index >= 0) s->meters.start();
}

void chinfo_hide(PageObj* page) {
    if (ChinfoState* s = state_of(page)) s->meters.stop();
}

// Any level word (a fader or a send) may be one a card shows.
void chinfo_param(PageObj* page, uint16_t id, uint16_t, bool) {
    ChinfoState* s = state_of(page);
    if (!s || s->owner_index < 0) return;
    // Only the unit is tested, not whether a card uses the id, so an unrelated fader also asks for
    // a redraw. The burst call keeps that to one pass over the cards.
    const uint8_t unit = param_attr_unit(id);
    if (unit == UNIT_LEVEL || unit == UNIT_SEND_LEVEL) s->levels->ask();
}

// Names do not depend on the destination, so this works before the first open too. The loop runs
// on after a match because a strip may stand in more than one layer.
void chinfo_name(PageObj* page, uint8_t strip, const char*) {
    ChinfoState* s = state_of(page);
    uint8_t kind = 0, index = 0;
    if (!s || !strip_lookup(strip, &kind, &index)) return;
    for (const Card& e : s->cards)
        if (e.kind == kind && e.index == index)
            e.card->setMode(QString::fromUtf8(strip_display_name(e.kind, e.index)));
}

const PageInfo chinfo_page_info = {
    .id = PAGE_CHINFO,
    .name = "chinfo",
    .create = chinfo_create,
    .on_hide = chinfo_hide,
    .on_show = chinfo_show,
    .on_open = chinfo_open,
    .on_param = chinfo_param,
    .on_name = chinfo_name,
};
PAGE_REGISTER(chinfo_page_info);

// The bus's panel, as the output page's "输入" opens it.
const OpenName chinfo_open_name = {"chinfo", 0, BUS_COUNT - 1, [](int bus) {
                                       // The bus page has to come first, since the panel is then
                                       // shown within the output page.
                                       open_strip_page(STRIP_BUS, bus);
                                       output_page_show_panel(PAGE_CHINFO);
                                       panel_refresh();
                                   }};
OPEN_NAME_REGISTER(chinfo_open_name);

} // namespace

int chinfo_card_count(PageObj* page) {
    ChinfoState* s = state_of(page);
    return s ? int(s->cards.size()) : 0;
}

ChinfoCard* chinfo_card(PageObj* page, int i) {
    ChinfoState* s = state_of(page);
    return s && i >= 0 && i < int(s->cards.size()) ? s->cards[size_t(i)].card : nullptr;
}

int chinfo_card_source(PageObj* page, int i) {
    ChinfoState* s = state_of(page);
    if (!s || i < 0 || i >= int(s->cards.size())) return -1;
    // The shift binds tighter than the or, so kind 2 with index 3 gives 2 * 256 + 3 = 515.
    return s->cards[size_t(i)].kind << 8 | s->cards[size_t(i)].index;
}

QWidget* chinfo_back_button(PageObj* page) {
    ChinfoState* s = state_of(page);
    return s ? s->back : nullptr;
}

int chinfo_owner(PageObj* page) {
    ChinfoState* s = state_of(page);
    return s && s->owner_index >= 0 ? (s->owner_kind << 8 | s->owner_index) : -1;
}
