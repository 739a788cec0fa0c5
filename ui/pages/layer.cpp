/*
 * Keeps one scrolling row of channel strips per fader layer and makes a row's strips only when
 * that row is first shown. layer_create sets up the empty rows, the page-wide bindings and the
 * deferred redraws; show_view then fills the wanted row, refreshes the bindings and leaves only
 * that row's meters running. Parameter changes reach the strips through one ParamBinder, while
 * name changes go through the strip_of table. All of it works on a LayerState owned by the page
 * object, which g_page finds for callers outside the page callbacks.
 */
#include "ui/pages/layer.h"

#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/param_step.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/groups.h"
#include "app/protocol/panel.h"
#include "app/protocol/param_live.h"
#include "app/protocol/strip_state.h"
#include "ui/framework/colors.h"
#include "ui/framework/meter_service.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/param_binder.h"
#include "ui/framework/resources.h"
#include "ui/framework/strip_look.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/home.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/param_widgets.h"
#include "ui/widgets/scroll_row.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr ParamId PARAM_MAIN_AUX_LINKS = 5277; // bit k: bus k follows the main fader
// Wait before the link marks are placed, so that one placement serves a burst of resizes and reads
// strip positions after the row has been laid out.
constexpr uint32_t LINK_PLACE_MS = 50;
constexpr uint8_t FIELD_INPUT_PAN = 11;

// One place in a row. strip stays nullptr from build_view until fill_view makes the widget, so
// loops over all views must test it.
struct StripEntry {
    int kind, index;
    bool stereo;
    ChannelStrip* strip;
};

struct LayerView {
    ScrollRow* row = nullptr;
    bool built = false; // strips are made when the view is first shown
    std::vector<StripEntry> strips;
    std::vector<QLabel*> links;
    std::unique_ptr<MeterService> meters;
};

struct LayerState : PageState {
    PageObj* page = nullptr;
    ViewStack* stack = nullptr;
    std::vector<LayerView> views;
    // Indexed by strip number. An entry is nullptr until a layer with that strip has been filled;
    // if two layers hold the same strip, the one built last is kept.
    std::array<ChannelStrip*, 64> strip_of{};
    // Changed only by show_view, after its range check, so it stays a valid index once the views
    // exist.
    int current = 0;
    RadioGroup* select_group = nullptr;
    struct Number {
        QWidget* label;
        int index; // input
        bool stereo;
    };
    std::vector<Number> number_inputs; // the number labels the encoder's pan selection uses
    ChannelStrip* main_strip = nullptr;
    ParamBinder binder;
    std::unique_ptr<BurstCall> icons, dca_members;
    QTimer link_timer;
    int member_refreshes = 0;
    // The group was made in layer_create and is not owned by a smart pointer, so it has to be
    // deleted by hand.
    ~LayerState() override {
        if (select_group) radio_group_delete(select_group);
    }
};

// Clears itself when the page is destroyed, so state() then gives nullptr instead of a dangling
// state.
QPointer<PageObj> g_page;

LayerState* state() {
    return g_page ? page_state<LayerState>(g_page) : nullptr;
}

// Covers hidden views as well as the shown one, and skips strips that are not made yet.
void refresh_icons(LayerState* s) {
    for (const LayerView& v : s->views)
        for (const StripEntry& e : v.strips) {
            if (!e.strip) continue;
            const QColor c = ui_channel_color(strip_color_get(e.kind, e.index));
            e.strip->setIcon(res_channel_icon_path(strip_icon_get(e.kind, e.index)), 204, c, 256);
        }
}

// A DCA strip's picker shows its members: bit n of the low mask is strip n, of the high mask
// strip 32 + n.
void refresh_dca_members(LayerState* s) {
    ++s->member_refreshes;
    for (const LayerView& v : s->views)
        for (const StripEntry& e : v.strips) {
            if (e.kind != STRIP_DCA || !e.strip) continue;
            uint32_t lo = 0, hi = 0;
            for (int n = 0; n < 64; ++n) {
                if (!dca_member(e.index, n)) continue;
                // A 32-bit shift must stay below 32, hence the two masks: member 5 sets bit 5 of
                // lo, member 37 sets bit 5 of hi.
                if (n < 32)
                    lo |= 1u << n;
                else
                    hi |= 1u << (n - 32);
            }
            channel_strip_picker_select(e.strip, lo, hi);
        }
}

// A mark between the two strips of a linked pair, only where the right neighbour on this view is
// the pair's partner (a view that splits a pair shows no mark).
void place_links(LayerState* s) {
    if (s->current < 0 || s->current >= int(s->views.size())) return;
    LayerView& v = s->views[size_t(s->current)];
    // An unfilled view has entries without widgets, and the geometry calls below would dereference
    // nullptr.
    if (!v.built) return;
    // The marks are kept and reused. All are hidden first, so if three pairs shrink to one, the
    // two marks left over stay hidden.
    for (QLabel* l : v.links) l->hide();
    size_t used = 0;
    // Written as i + 1 < size because size() - 1 would wrap around on an empty row.
    for (size_t i = 0; i + 1 < v.strips.size(); ++i) {
        const StripEntry& e = v.strips[i];
        const StripEntry& next = v.strips[i + 1];
        if (!pair_is_left_of_link(e.kind, e.index) || next.kind != e.kind || next.index != e.index + 1)
            continue;
        if (used == v.links.size()) {
            // The mark gets the same parent as the strips, so their geometry can be used for it
            // without mapping coordinates.
            auto* l = new QLabel(e.strip->parentWidget());
            l->setPixmap(res_pixmap(QStringLiteral("res/common/img_link.png")));
            l->adjustSize();
            // The mark overlaps both strips, and touches on it must still reach them.
            l->setAttribute(Qt::WA_TransparentForMouseEvents);
            v.links.push_back(l);
        }
        QLabel* l = v.links[used++];
        const QRect a = e.strip->geometry(), b = next.strip->geometry();
        // The middle of the gap. QRect::right() is the last column inside the strip: with a at 0,
        // 140 wide, and b at 141, this is (139 + 141 + 1) / 2 = 140, the single column between
        // them.
        const int x = (a.right() + b.left() + 1) / 2;
        l->move(x - l->width() / 2, a.center().y() - l->height() / 2);
        l->show();
        l->raise();
    }
}

// Only paints the labels; the selection itself lives in the radio group. A nullptr label matches
// none, so every number goes back to its own colour.
void select_number(LayerState* s, QWidget* label) {
    for (const auto& [w, index, stereo] : s->number_inputs) {
        const bool on = w == label;
        static_cast<StripLabel*>(w)->setColors(on ? palette_main(PALETTE_PINK)
                                                  : strip_number_color(STRIP_INPUT, index, stereo),
                                               color565(0xFFFF));
    }
}

// Makes one strip and registers it everywhere it is needed: the shared binder, the view's meters,
// strip_of and, for inputs, number_inputs. v.meters must already exist. Called once per entry,
// since fill_view runs once per view; a second call would add a second set of bindings.
ChannelStrip* build_strip(LayerState* s, LayerView& v, const StripEntry& entry) {
    auto* cs = new ChannelStrip;
    const int kind = entry.kind, index = entry.index;
    cs->setMinimumWidth(140);
    cs->setBackground(color565(0x3186));
    cs->setTextColor(color565(0xFFFF));
    cs->setBorderVisible(false);
    cs->setMeters(entry.stereo ? 1 : 0);
    cs->setMeterRange(-1, 0, 120);
    cs->setMeter(-1, 0);
    cs->setNumber(QString::fromUtf8(strip_default_name(kind, index)));
    cs->setName(QString::fromUtf8(strip_display_name(kind, index)));
    cs->setNumberColor(strip_number_color(kind, index, entry.stereo));
    cs->fader()->setKnobImage(strip_knob_image(kind, index, entry.stereo, false));
    if (kind != STRIP_INPUT) cs->hidePhantom();
    if (kind == STRIP_INPUT && entry.stereo) cs->hidePhantom();
    if (kind == STRIP_FX || kind == STRIP_BUS) cs->hidePan();
    if (kind == STRIP_FX) {
        cs->showInfo();
        const ParamId type = param_id(STRIP_FX, index, FIELD_FX_TYPE);
        s->binder.bind(type,
                       [cs, type](uint16_t) { cs->setInfoText(QString::fromStdString(format_param(type))); });
    }
    // Only DCA strips and the main output have a picker. It starts empty and is filled by
    // refresh_dca_members or by the PARAM_MAIN_AUX_LINKS binding.
    if (kind == STRIP_DCA || (kind == STRIP_BUS && index == BUS_MAIN_L)) {
        cs->showSources();
        channel_strip_picker_select(cs, 0, 0);
        if (kind == STRIP_BUS) cs->setMeterVisible(0, true);
    }
    bind_strip(s->binder, cs, kind, index);
    bind_strip_meters(*v.meters, cs, kind, index, entry.stereo);
    const int n = strip_number(kind, index);
    // A strip with a number outside the table still works on the page, but layer_name cannot reach
    // it.
    if (n >= 0 && n < 64) s->strip_of[size_t(n)] = cs;
    if (kind == STRIP_INPUT) s->number_inputs.push_back({cs->numberLabel(), index, entry.stereo});
    return cs;
}

// Makes the row, its meter service and the list of entries, but no strips. Entries of kind 0 are
// left out, and a layer without a definition gets an empty list.
void build_view(LayerState* s, int layer) {
    LayerView& v = s->views[size_t(layer)];
    v.row = new ScrollRow;
    v.row->setSpacing(1);
    v.meters = std::make_unique<MeterService>();
    view_stack_add(s->stack, v.row);
    if (const LayerDef* def = layer_def(layer))
        for (int i = 0; i < def->count; ++i)
            if (def->entries[i].kind != 0)
                v.strips.push_back(
                    {def->entries[i].kind, def->entries[i].index, def->entries[i].stereo != 0, nullptr});
    // The main output closes the last layer.
    if (layer == layer_count() - 1) v.strips.push_back({STRIP_BUS, BUS_MAIN_L, true, nullptr});
}

// The strips of a view, made on its first show: start-up then builds only the view it shows.
void fill_view(LayerState* s, int layer) {
    LayerView& v = s->views[size_t(layer)];
    if (v.built) return;
    v.built = true;
    // Where this view's labels will begin. With 16 labels present and 8 inputs added here, entries
    // 16 to 23 are the ones given to the radio group.
    const size_t numbers = s->number_inputs.size();
    for (StripEntry& e : v.strips) {
        e.strip = build_strip(s, v, e);
        v.row->addItem(e.strip);
        ui_start_on_resize(e.strip, &s->link_timer);
    }
    // build_view appended the main output last, so back() is that strip. Anything added after it
    // there would break this.
    if (layer == layer_count() - 1) s->main_strip = v.strips.back().strip;
    std::vector<QWidget*> labels;
    for (size_t i = numbers; i < s->number_inputs.size(); ++i) labels.push_back(s->number_inputs[i].label);
    if (!labels.empty()) radio_group_set_members(s->select_group, labels.data(), int(labels.size()));
}

void bind_page_ids(LayerState* s) {
    ParamBinder& b = s->binder;
    b.bind(PARAM_INPUT_LINKS, [s](uint16_t) {
        // A running countdown is left alone, so a steady stream of link changes cannot keep
        // putting the placement off.
        if (!s->link_timer.isActive()) s->link_timer.start();
    });
    b.bind(PARAM_MAIN_AUX_LINKS, [s](uint16_t v) {
        // Bus bit 0 becomes bit 6 of the high mask, which is strip 38; a value of 5 marks strips
        // 38 and 40. The main strip is missing until the last layer has been shown.
        if (s->main_strip) channel_strip_picker_select(s->main_strip, 0, uint32_t(v) << 6);
    });
    // Icon numbers and colour numbers both redraw the icons, once per burst.
    b.bind_range(PARAM_STRIP_ICON_BASE, PARAM_STRIP_ICON_BASE + 63,
                 [s](ParamId, uint16_t) { s->icons->ask(); });
    b.bind_range(PARAM_STRIP_COLOR_BASE, PARAM_STRIP_COLOR_BASE + 63,
                 [s](ParamId, uint16_t) { s->icons->ask(); });
    // The members of one DCA are spread over four parameters. All of them ask for the same
    // deferred redraw, so a burst of changes costs one pass over the strips.
    for (int g = 0; g < DCA_COUNT; ++g)
        for (int f = FIELD_DCA_MEMBERS; f < FIELD_DCA_MEMBERS + 4; ++f)
            b.bind(param_id(STRIP_DCA, g, f), [s](uint16_t) { s->dca_members->ask(); });
}

void layer_create(PageObj* page, uint16_t) {
    auto owned = std::make_unique<LayerState>();
    LayerState* s = owned.get();
    // The page owns the state from here on. The callbacks below keep the raw pointer s, which
    // stays good as long as the page holds that state.
    page->set_state(std::move(owned));
    g_page = page;
    s->page = page;
    s->icons = std::make_unique<BurstCall>([s] { refresh_icons(s); });
    s->dca_members = std::make_unique<BurstCall>([s] { refresh_dca_members(s); });
    s->link_timer.setSingleShot(true);
    s->link_timer.setInterval(int(LINK_PLACE_MS));
    QObject::connect(&s->link_timer, &QTimer::timeout, page, [s] { place_links(s); });

    auto* lay = new QVBoxLayout(page);
    lay->setContentsMargins(0, 0, 0, 0);
    s->stack = view_stack_create(page);
    lay->addWidget(s->stack);
    // Sized once, before build_view and fill_view take references to the elements.
    s->views.resize(size_t(layer_count()));
    s->select_group = radio_group_create(nullptr, 0);
    for (int layer = 0; layer < layer_count(); ++layer) build_view(s, layer);
    bind_page_ids(s);
    radio_group_set_cb(s->select_group, [s](RadioGroup*, QWidget* w) { select_number(s, w); });
    select_number(s, nullptr);
}

// Shows view `layer`, redraws every strip from the datacenter and runs the shown view's meters.
void show_view(LayerState* s, int layer) {
    // An index out of range leaves the current view in place, but everything below still runs and
    // refreshes it.
    if (layer >= 0 && layer < int(s->views.size())) {
        s->current = layer;
        fill_view(s, layer);
        view_stack_show_index(s->stack, layer);
    }
    // The encoder must not go on stepping an input whose number has scrolled away with another
    // view, so both the selection and its colour are dropped.
    radio_group_select(s->select_group, nullptr);
    select_number(s, nullptr);
    // Names arrive through on_name and not as parameters, so they are read again here for every
    // strip made so far.
    for (const LayerView& v : s->views)
        for (const StripEntry& e : v.strips)
            if (e.strip) e.strip->setName(QString::fromUtf8(strip_display_name(e.kind, e.index)));
    // Has to follow fill_view, so that strips made just now receive their values too.
    s->binder.refresh();
    for (size_t i = 0; i < s->views.size(); ++i) {
        if (int(i) == s->current)
            s->views[i].meters->start();
        else
            s->views[i].meters->stop();
    }
    // Unlike the link binding, this restarts a running countdown, giving the newly shown row the
    // full delay to be laid out.
    s->link_timer.start();
}

void layer_show(PageObj* page) {
    if (LayerState* s = page_state<LayerState>(page)) show_view(s, s->current);
}

void layer_hide(PageObj* page) {
    LayerState* s = page_state<LayerState>(page);
    if (!s) return;
    for (LayerView& v : s->views) v.meters->stop();
    radio_group_select(s->select_group, nullptr);
    select_number(s, nullptr);
}

// b: the layer to show; -1 the application's current layer; anything else keeps the view.
void layer_open(PageObj* page, int, int b) {
    LayerState* s = page_state<LayerState>(page);
    if (!s) return;
    if (b == -1) b = panel_layer_get();
    // A value such as the -2 sent by layer_page_next_bank is no valid layer and therefore
    // refreshes the current view.
    show_view(s, b >= 0 && b < layer_count() ? b : s->current);
}

// Control 2 (the wheel, the panel's encoder) steps the pan of the input whose number is selected.
void layer_encoder(PageObj* page, uint16_t control, int step) {
    LayerState* s = page_state<LayerState>(page);
    if (!s || control != 2) return;
    // With nothing selected, sel is nullptr, no label matches and the turn has no effect.
    QWidget* sel = radio_group_selected(s->select_group);
    for (const auto& [w, index, stereo] : s->number_inputs) {
        if (w != sel) continue;
        const ParamId id = param_id(STRIP_INPUT, index, FIELD_INPUT_PAN);
        const uint16_t next = param_step(id, step, 0);
        // Nothing is written when the step leaves the value as it is.
        if (next != dc_get(id)) s->binder.write(id, next);
    }
}

void layer_param(PageObj* page, uint16_t id, uint16_t value, bool) {
    if (LayerState* s = page_state<LayerState>(page)) s->binder.on_param(id, value);
}

void layer_name(PageObj* page, uint8_t strip, const char*) {
    LayerState* s = page_state<LayerState>(page);
    uint8_t kind = 0, index = 0;
    // Strips on layers that were never shown have no widget yet; they take their name when they
    // are built.
    if (!s || strip >= 64 || !s->strip_of[strip] || !strip_lookup(strip, &kind, &index)) return;
    s->strip_of[strip]->setName(QString::fromUtf8(strip_display_name(kind, index)));
}

const PageInfo layer_page_info = {
    .id = PAGE_LAYER,
    .name = "layer",
    .create = layer_create,
    .on_hide = layer_hide,
    .on_show = layer_show,
    .on_open = layer_open,
    .on_encoder = layer_encoder,
    .on_param = layer_param,
    .on_name = layer_name,
};
PAGE_REGISTER(layer_page_info);

// Goes through select_layer, not show_view, so that the application's current layer changes along
// with the page.
const OpenName layer_open_name = {"layer", 0, LAYER_COUNT - 1, [](int layer) { select_layer(layer); }};
OPEN_NAME_REGISTER(layer_open_name);

bool layer_page_is_shown() {
    PageObj* cur = page_host_current(home_host());
    // Being the host's current page is not enough: isVisibleTo also requires that no parent below
    // the page root is hidden.
    return cur && cur->id() == PAGE_LAYER && g_page && g_page->isVisibleTo(page_root());
}

} // namespace

void layer_page_next_bank() {
    if (!g_page) {
        select_layer(panel_layer_get());
        return;
    }
    if (layer_page_is_shown()) {
        // Wraps around: with four layers, layer 3 is followed by layer 0.
        select_layer((panel_layer_get() + 1) % layer_count());
        return;
    }
    page_open(page_root(), uint16_t(PAGE_LAYER));
    page_notify_open(g_page, 0, -2, false);
    panel_refresh();
}

int layer_page_current_view() {
    LayerState* s = state();
    return s ? s->current : -1;
}

ScrollRow* layer_page_view(int layer) {
    LayerState* s = state();
    return s && layer >= 0 && layer < int(s->views.size()) ? s->views[size_t(layer)].row : nullptr;
}

// Also nullptr while the strip's layer has not been shown, because its widget is made only then.
ChannelStrip* layer_page_strip(int strip) {
    LayerState* s = state();
    return s && strip >= 0 && strip < 64 ? s->strip_of[size_t(strip)] : nullptr;
}

int layer_page_link_marks_shown() {
    LayerState* s = state();
    if (!s) return 0;
    int n = 0;
    // isVisibleTo measures against the row, so marks are counted even when the window itself is
    // not on screen.
    for (QLabel* l : s->views[size_t(s->current)].links)
        n += l->isVisibleTo(s->views[size_t(s->current)].row);
    return n;
}

QWidget* layer_page_number_selected() {
    LayerState* s = state();
    return s ? radio_group_selected(s->select_group) : nullptr;
}

int layer_page_member_refreshes() {
    LayerState* s = state();
    return s ? s->member_refreshes : 0;
}
