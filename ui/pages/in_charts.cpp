/*
 * Shows and edits the noise gate and compressor of one input channel at a time. charts_create
 * builds the widgets once, with no channel; charts_open then sets the index, binds the widgets to
 * that channel's parameters and draws them. Values come in through charts_param and the
 * ParamBinder. Edits go out two ways: the gate's switch and graph write through the binder
 * directly, while the step column and the encoder go through the EditKit to the selected tile. The
 * page owns the state, and the in_charts_ functions reach it through g_page.
 */
#include "ui/pages/in_charts.h"

#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/panel.h"
#include "app/protocol/param_live.h"
#include "ui/framework/colors.h"
#include "ui/framework/edit_kit.h"
#include "ui/framework/floating_host.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/param_binder.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/input.h"
#include "ui/widgets/close_button.h"
#include "ui/widgets/comp_section.h"
#include "ui/widgets/dyn_graph.h"
#include "ui/widgets/gate_graph.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/step_column.h"
#include "ui/widgets/toggle_switch.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>

#include <array>
#include <memory>

namespace {

constexpr int TILE_COUNT = 5; // the gate's threshold, then the compressor's four
// The gate's envelope is drawn, not edited here: rise 800 ms, top 2300 ms, fall 1500 ms.
constexpr int GATE_RISE_10MS = 80, GATE_TOP_MS = 2300, GATE_FALL_MS = 1500;

struct ChartsState : PageState {
    PageObj* page = nullptr;
    // Zero-based input, -1 until charts_open accepts a channel; the EditKit resolver gives no
    // target while it is negative.
    int index = -1;
    // Declared before comp, which is given its address: members are destroyed in reverse order, so
    // the binder outlives it.
    ParamBinder binder;
    std::unique_ptr<EditKit> kit;
    ToggleSwitch* gate_on = nullptr;
    GateGraph* gate = nullptr;
    ParamTile* gate_tile = nullptr;
    QLabel* gate_header = nullptr;
    std::unique_ptr<CompSection> comp;
    StepColumn* steps = nullptr;
    CloseButton* close = nullptr;
};

QPointer<PageObj> g_page;

ChartsState* state() {
    return g_page ? page_state<ChartsState>(g_page) : nullptr;
}

// Reads the index at the moment of the call, so gestures follow a channel change while ids already
// bound do not; that is why charts_open binds again.
ParamId field_id(const ChartsState* s, int field) {
    return param_id(STRIP_INPUT, s->index, field);
}

QString qtr(const char* text) {
    return QString::fromUtf8(tr(text));
}

// Keeps the close button centred on the panel's top right corner, above everything: inside the
// panel it would cover the "+" box of the step column.
class CornerPin : public QObject {
public:
    // A child of the pinned widget, so it is deleted with it and Qt then drops the event filter.
    CornerPin(QWidget* panel, QWidget* pinned) : QObject(pinned), pinned_(pinned) {
        panel->installEventFilter(this);
    }

protected:
    // The panel's geometry is in its parent's coordinates, so the pinned widget must have that
    // same parent. QRect::right() is x + width - 1, hence the + 1: a panel at x 80, y 80 and 400
    // wide, with a 40 by 40 button, puts the button at x 460, y 60. Returning false lets the panel
    // handle the event too.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Move) {
            const QRect g = static_cast<QWidget*>(o)->geometry();
            pinned_->move(g.right() + 1 - pinned_->width() / 2, g.top() - pinned_->height() / 2);
            pinned_->raise();
        }
        return false;
    }

private:
    QWidget* pinned_;
};

// Compares in 16 bits, the width that is written, so a graph change that ends on the raw value
// already held writes nothing.
void write_if_changed(ChartsState* s, ParamId id, int raw) {
    if (dc_get(id) != uint16_t(raw)) s->binder.write(id, uint16_t(raw));
}

// --- building ---

UiBox* column(QWidget* parent, int w) {
    UiBox* c = ui_obj_create(parent);
    ui_box_style(c, w, UI_PCT(100), 4, 0, 0, 0, 0);
    ui_flex(c, UiFlow::Column, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    return c;
}

ToggleSwitch* header(ChartsState* s, QWidget* col, const char* title) {
    UiBox* row = ui_obj_create(col);
    ui_box_style(row, UI_PCT(100), 40, 0, 0, 0, 0, 0);
    ui_flex(row, UiFlow::Row, UiAlign::SpaceBetween, UiAlign::Center, UiAlign::Start, 8);
    auto* label = new QLabel(qtr(title), row);
    label->setStyleSheet("QLabel { color: #ffffff; }");
    ui_flex_add(label);
    s->gate_header = label;
    auto* sw = new ToggleSwitch(row);
    ui_flex_add(sw);
    return sw;
}

ParamTile* gate_tile(ChartsState* s, QWidget* parent) {
    auto* t = new ParamTile(parent);
    t->setTitle(qtr("阈值"));
    t->setValue(QStringLiteral("0dB"));
    t->setMinimumWidth(80);
    ui_set_size(t, UI_PCT(48), 80);
    field_tag_set(t, FIELD_IN_GATE_THRESH);
    ui_flex_add(t);
    s->gate_tile = t;
    return t;
}

UiBox* tile_row(QWidget* col) {
    UiBox* row = ui_obj_create(col);
    ui_box_style(row, UI_PCT(100), 88, 0, 0, 0, 0, 0);
    ui_flex(row, UiFlow::Row, UiAlign::SpaceEvenly, UiAlign::Center, UiAlign::Start, 8);
    return row;
}

void build_gate(ChartsState* s, QWidget* panel) {
    UiBox* col = column(panel, -1);
    s->gate_on = header(s, col, "噪声门");
    s->gate = new GateGraph(col, {}, gate_level_grid());
    s->gate->setCurveColor(color565(0x07E0));
    s->gate->setRise(GATE_RISE_10MS);
    s->gate->setTop(GATE_TOP_MS);
    s->gate->setFall(GATE_FALL_MS);
    ui_set_size(s->gate, UI_PCT(100), -1);
    ui_flex_add(s->gate);
    gate_tile(s, tile_row(col));
}

// The same compressor as the buses' panel, on the input's fields.
void build_compressor(ChartsState* s, QWidget* panel) {
    s->comp = std::make_unique<CompSection>(column(panel, -1), &s->binder, COMP_FIELDS_INPUT, 2);
}

// Drops the bindings of the former channel before adding new ones; comp->bind comes after the
// clear because the compressor was given this same binder. The index must be set first, and the
// caller refreshes afterwards to draw the values.
void bind_channel(ChartsState* s) {
    ParamBinder& b = s->binder;
    b.clear();
    b.bind(field_id(s, FIELD_IN_GATE_ON), [s](uint16_t v) {
        s->gate_on->setChecked(v != 0);
        s->gate->setInteractive(v != 0);
    });
    const ParamId gate_th = field_id(s, FIELD_IN_GATE_THRESH);
    ParamTile* t = s->gate_tile;
    b.bind(gate_th, [t, gate_th](uint16_t) {
        t->setValue(QString::fromStdString(format_param(gate_th)));
        t->setLevel(param_percent_of(gate_th));
    });
    // A second binding on the threshold, for the graph. While the curve is being dragged, incoming
    // values are not applied to it, or they would pull it away from the finger.
    b.bind(gate_th, [s, gate_th](uint16_t) {
        if (!s->gate->dragging()) s->gate->setLevel(float(param_display_value(gate_th)));
    });
    s->comp->bind(STRIP_INPUT, s->index);
}

void close_panel(ChartsState* s) {
    s->kit->clear();
    if (auto* host = qobject_cast<PageHost*>(s->page->parentWidget())) floating_host_close(host);
}

// Runs once, at creation. The lambdas hold a bare s, so the page is the context object: Qt cuts
// these connections when the page is destroyed.
void connect_gestures(ChartsState* s) {
    QObject::connect(s->close, &CloseButton::clicked, s->page, [s] { close_panel(s); });
    // Decides from the datacenter's value, not from the switch: 0 becomes 1 and any other value
    // becomes 0.
    auto toggle = [s](int field) {
        const ParamId id = field_id(s, field);
        s->binder.write(id, dc_get(id) == 0 ? 1 : 0);
    };
    QObject::connect(s->gate_on, &ToggleSwitch::clicked, s->page, [toggle] { toggle(FIELD_IN_GATE_ON); });
    // Only the threshold is editable here, so the envelope is put back to its fixed times before
    // the level is converted to raw and written.
    QObject::connect(s->gate, &GateGraph::valueChanged, s->page, [s] {
        s->gate->setRise(GATE_RISE_10MS);
        s->gate->setTop(GATE_TOP_MS);
        s->gate->setFall(GATE_FALL_MS);
        write_if_changed(s, field_id(s, FIELD_IN_GATE_THRESH),
                         display_to_raw_clamped(UNIT_GATE_DB, s->gate->level()));
    });
    QObject::connect(s->steps, &StepColumn::step, s->page, [s](int dir) { s->kit->step(dir); });
    s->steps->setDragSource([s] { return s->kit->drag_px(); });
}

void charts_create(PageObj* page, uint16_t) {
    auto owned = std::make_unique<ChartsState>();
    ChartsState* s = owned.get();
    page->set_state(std::move(owned));
    g_page = page;
    s->page = page;
    QWidget* panel = subpage_panel_create(page, 80, 80, 0x07E0, 153);
    ui_flex(panel, UiFlow::Row, UiAlign::Start, UiAlign::Start, UiAlign::Start, 4);
    build_gate(s, panel);
    UiBox* sep = ui_obj_create(panel);
    ui_box_style(sep, 1, UI_PCT(100), 0, 255, 0x52CB, 0, 0);
    build_compressor(s, panel);
    s->steps = new StepColumn(panel);
    s->steps->setMinimumWidth(100);
    ui_set_size(s->steps, 100, UI_PCT(100));
    ui_flex_add(s->steps);
    // A sibling of the panel, as CornerPin needs; the property keeps the layout from placing it.
    s->close = new CloseButton(panel->parentWidget());
    s->close->setProperty("ui_ignore_layout", true);
    new CornerPin(panel, s->close);

    // Tells the kit which parameter a widget edits now. It looks up the index each time, so the
    // tiles are added once and serve whichever channel is open.
    s->kit = std::make_unique<EditKit>(page, [s](QWidget* w) -> std::optional<EditTarget> {
        if (s->index < 0) return std::nullopt;
        if (w == s->gate_tile) return EditTarget{field_id(s, FIELD_IN_GATE_THRESH), 0, false, true};
        return s->comp->resolve(w);
    });
    s->kit->add(s->gate_tile);
    s->comp->add_to(*s->kit);
    connect_gestures(s);
}

// A panel shown or hidden starts with nothing selected: a selection kept from another channel
// would step that channel unseen.
void charts_show(PageObj* page) {
    ChartsState* s = page_state<ChartsState>(page);
    if (!s) return;
    s->kit->clear();
    s->close->raise();
}

void charts_hide(PageObj* page) {
    if (ChartsState* s = page_state<ChartsState>(page)) s->kit->clear();
}

// Refuses another strip kind or an invalid index before changing anything. The old selection goes
// first, then the index is set, since bind_channel builds its ids from it. The titles are set
// again so that a language changed since creation shows.
void charts_open(PageObj* page, int kind, int index) {
    ChartsState* s = page_state<ChartsState>(page);
    if (!s || kind != STRIP_INPUT || !strip_index_valid(kind, index)) return;
    s->kit->clear();
    s->index = index;
    page->set_channel(index);
    s->gate_tile->setTitle(qtr("阈值"));
    s->gate_header->setText(qtr("噪声门"));
    s->comp->retranslate();
    bind_channel(s);
    s->binder.refresh();
}

void charts_encoder(PageObj* page, uint16_t control, int step) {
    ChartsState* s = page_state<ChartsState>(page);
    if (s && control == 2) s->kit->step(step);
}

void charts_param(PageObj* page, uint16_t id, uint16_t value, bool) {
    if (ChartsState* s = page_state<ChartsState>(page)) s->binder.on_param(id, value);
}

const PageInfo in_charts_page_info = {
    .id = PAGE_IN_CHARTS,
    .name = "in_charts",
    .create = charts_create,
    .on_hide = charts_hide,
    .on_show = charts_show,
    .on_open = charts_open,
    .on_encoder = charts_encoder,
    .on_param = charts_param,
};
PAGE_REGISTER(in_charts_page_info);

// The order matters: the dynamics panel takes its channel from the input page, so that page is
// opened on the index first.
const OpenName dynamics_open_name = {"dynamics", 0, INPUT_COUNT - 1, [](int index) {
                                         open_strip_page(STRIP_INPUT, index);
                                         input_page_show_dynamics();
                                         panel_refresh();
                                     }};
OPEN_NAME_REGISTER(dynamics_open_name);

} // namespace

ToggleSwitch* in_charts_switch(bool compressor) {
    ChartsState* s = state();
    return s ? (compressor ? s->comp->on_switch() : s->gate_on) : nullptr;
}

GateGraph* in_charts_gate_graph() {
    ChartsState* s = state();
    return s ? s->gate : nullptr;
}

DynGraph* in_charts_dyn_graph() {
    ChartsState* s = state();
    return s ? s->comp->graph() : nullptr;
}

// Tile 0 is the gate's; the rest shift down by one, so 3 asks the compressor for its tile 2.
ParamTile* in_charts_tile(int i) {
    ChartsState* s = state();
    if (!s || i < 0 || i >= TILE_COUNT) return nullptr;
    return i == 0 ? s->gate_tile : s->comp->tile(i - 1);
}

StepColumn* in_charts_steps() {
    ChartsState* s = state();
    return s ? s->steps : nullptr;
}

QWidget* in_charts_close_button() {
    ChartsState* s = state();
    return s ? s->close : nullptr;
}

QWidget* in_charts_selected() {
    ChartsState* s = state();
    return s ? s->kit->selected() : nullptr;
}

// Also -1 while the page exists but no channel has been opened yet.
int in_charts_channel() {
    ChartsState* s = state();
    return s ? s->index : -1;
}
