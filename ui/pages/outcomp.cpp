// The bus compressor ("outcomp", id 14): the compressor of the bus the output page shows, in the
// output page's floating host over a dimmed page.
#include "ui/pages/outcomp.h"

#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "ui/framework/edit_kit.h"
#include "ui/framework/floating_host.h"
#include "ui/framework/page.h"
#include "ui/framework/param_binder.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/output.h"
#include "ui/widgets/close_button.h"
#include "ui/widgets/comp_section.h"
#include "ui/widgets/step_column.h"

#include <QPointer>

#include <memory>

namespace {

// Both ends are included, so outcomp_open asks the mixer for six fields, 78 to 83.
constexpr uint8_t FIELD_COMP_FIRST = 78, FIELD_COMP_LAST = 83; // 83 is read, not shown

// Members are destroyed in reverse order, so comp goes before the binder whose address it holds.
// The two raw widget pointers are made with the panel as their parent and are not owned here.
struct OutCompState : PageState {
    PageObj* page = nullptr;
    // Stays -1 until the first accepted open, so outcomp_bus() gives -1 both without a page and
    // before any bus was opened.
    int bus = -1;
    ParamBinder binder;
    std::unique_ptr<EditKit> kit;
    std::unique_ptr<CompSection> comp;
    StepColumn* steps = nullptr;
    CloseButton* close = nullptr;
};

// Turns null by itself when the page object is deleted, so the accessors below then answer nullptr
// or -1.
QPointer<PageObj> g_page;

OutCompState* state() {
    return g_page ? page_state<OutCompState>(g_page) : nullptr;
}

// The raw s is taken before the state moves into the page, and stays valid as long as the page
// keeps that state. The connections use page as their context, so they end with it and do not
// outlive the s they capture.
void outcomp_create(PageObj* page, uint16_t) {
    auto owned = std::make_unique<OutCompState>();
    OutCompState* s = owned.get();
    page->set_state(std::move(owned));
    g_page = page;
    s->page = page;
    QWidget* panel = subpage_panel_create(page, 80, 80, 0x07E0, 153);
    ui_flex(panel, UiFlow::Row, UiAlign::Start, UiAlign::Start, UiAlign::Start, 4);
    UiBox* col = ui_obj_create(panel);
    ui_box_style(col, UI_PCT(80), UI_PCT(100), 8, 0, 0, 0, 0);
    ui_set_grow(col, 1);
    ui_flex(col, UiFlow::Column, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    col->setContentsMargins(56, 8, 8, 8); // the header clears the close button
    s->comp = std::make_unique<CompSection>(col, &s->binder, COMP_FIELDS_BUS, 4);
    s->steps = new StepColumn(panel);
    s->steps->setMinimumWidth(100);
    ui_set_size(s->steps, 100, UI_PCT(100));
    ui_flex_add(s->steps);
    s->close = new CloseButton(panel);
    s->close->setProperty("ui_ignore_layout", true);
    s->close->move(6, 6);

    // The lambda reads s->comp when a widget has to be resolved, so the kit always asks the
    // section held at that moment.
    s->kit = std::make_unique<EditKit>(page, [s](QWidget* w) { return s->comp->resolve(w); });
    s->comp->add_to(*s->kit);
    QObject::connect(s->close, &CloseButton::clicked, page, [s] {
        s->kit->clear();
        output_page_close_panel();
    });
    QObject::connect(s->steps, &StepColumn::step, page, [s](int dir) { s->kit->step(dir); });
    s->steps->setDragSource([s] { return s->kit->drag_px(); });
}

// Shown or hidden, the panel starts with nothing selected: a selection kept from another bus
// would step that bus unseen.
void outcomp_show(PageObj* page) {
    OutCompState* s = page_state<OutCompState>(page);
    if (!s) return;
    s->kit->clear();
    // The button is positioned by hand in the panel's corner, over the flex row, and must be on
    // top to take the click.
    s->close->raise();
}

void outcomp_hide(PageObj* page) {
    if (OutCompState* s = page_state<OutCompState>(page)) s->kit->clear();
}

// A wrong kind or index returns before anything changes, so the panel stays on its former bus.
// Otherwise the old bindings must go before the new ones are made: the same widgets serve each
// bus, and a handler left behind would draw the former bus's values into them.
void outcomp_open(PageObj* page, int kind, int bus) {
    OutCompState* s = page_state<OutCompState>(page);
    if (!s || kind != STRIP_BUS || !strip_index_valid(kind, bus)) return;
    s->kit->clear();
    s->bus = bus;
    s->comp->retranslate();
    s->binder.clear();
    s->comp->bind(STRIP_BUS, bus);
    for (int f = FIELD_COMP_FIRST; f <= FIELD_COMP_LAST; ++f) dc_request(param_id(STRIP_BUS, bus, f));
    s->binder.refresh();
}

// Control 2 steps the selected value through the same kit call as the step column; other controls
// are ignored.
void outcomp_encoder(PageObj* page, uint16_t control, int step) {
    OutCompState* s = page_state<OutCompState>(page);
    if (s && control == 2) s->kit->step(step);
}

void outcomp_param(PageObj* page, uint16_t id, uint16_t value, bool) {
    if (OutCompState* s = page_state<OutCompState>(page)) s->binder.on_param(id, value);
}

const PageInfo outcomp_page_info = {
    .id = PAGE_OUTCOMP,
    .name = "outcomp",
    .create = outcomp_create,
    .on_hide = outcomp_hide,
    .on_show = outcomp_show,
    .on_open = outcomp_open,
    .on_encoder = outcomp_encoder,
    .on_param = outcomp_param,
};
PAGE_REGISTER(outcomp_page_info);

} // namespace

CompSection* outcomp_section() {
    OutCompState* s = state();
    return s ? s->comp.get() : nullptr;
}

StepColumn* outcomp_steps() {
    OutCompState* s = state();
    return s ? s->steps : nullptr;
}

QWidget* outcomp_close_button() {
    OutCompState* s = state();
    return s ? s->close : nullptr;
}

QWidget* outcomp_selected() {
    OutCompState* s = state();
    return s ? s->kit->selected() : nullptr;
}

int outcomp_bus() {
    OutCompState* s = state();
    return s ? s->bus : -1;
}
