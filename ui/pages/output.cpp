/*
 * Runs the editing page of one output bus on top of the shared channel frame, which holds the
 * graph, strip, edit kit and floating host. The widgets are built once; each open then points them
 * at a bus by setting the texts, the strip's look and meters and the bindings, and by asking the
 * mixer for current values. Three buttons are doors to sub-pages in the floating host, which the
 * sub-pages and other callers close through output_page_close_panel. The functions after the
 * namespace find the page through one shared pointer, so they can be called before it exists.
 */
#include "ui/pages/output.h"

#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/panel.h"
#include "app/protocol/param_live.h"
#include "ui/framework/colors.h"
#include "ui/framework/floating_host.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/channel_frame.h"
#include "ui/pages/chinfo.h"
#include "ui/pages/home.h"
#include "ui/widgets/button.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/option_tile.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/param_widgets.h"
#include "ui/widgets/scroll_row.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>

namespace {

constexpr int BAND_COUNT = 7;
constexpr uint8_t FIELD_POLARITY = 73;
constexpr uint8_t FIELD_FBC = 75;
constexpr uint8_t FIELD_DELAY = 77;
constexpr uint8_t FIELD_EQ_ON = 87;
constexpr uint8_t FIELD_EQ_LAST = 120; // "复位" resets EQ in, both filters and the seven bands
// The span asked for on each open: 180 - 72 + 1 = 109 consecutive fields of the bus.
constexpr uint8_t FIELD_FIRST = 72, FIELD_LAST = 180;
constexpr ParamId PARAM_MAIN_AUX_LINKS = 5277; // bit k: aux bus k+1 follows the main fader

// Band n (1..7) fields: 89 + 4n on, 90 + 4n frequency, 91 + 4n gain, 92 + 4n Q.
constexpr ChannelEq BUS_EQ = {
    FIELD_BUS_HPF_CODE, FIELD_BUS_HPF_FREQ, FIELD_BUS_LPF_CODE, FIELD_BUS_LPF_FREQ, 94,
    BAND_COUNT,         FIELD_EQ_ON,        FIELD_EQ_LAST};

// Where the bands sit before the bus's values are drawn (Hz, log-spaced). They are drawn flat:
// the page shows no gains the mixer did not report.
constexpr std::array<double, BAND_COUNT> BAND_START_HZ = {50,      117.68,  276.96, 651.84,
                                                          1534.13, 3610.64, 8497.81};

// The frame owns the common parts and calls back through the two overrides. The pointers added
// here are widgets set once while the page is built and reused for each bus.
struct OutputState : ChannelFrame {
    OutputState() : ChannelFrame(STRIP_BUS, BUS_EQ) { drag_reselects = false; }
    Button *rename = nullptr, *comp = nullptr, *info = nullptr, *link = nullptr;
    ScrollRow* bands = nullptr;
    ParamTile *delay = nullptr, *phase = nullptr, *fbc = nullptr;

    bool typed(int field) const override { return field != FIELD_POLARITY; }
    // A band chosen on the graph scrolls its tile into view.
    void tile_chosen(OptionTile* t) override {
        // Options 0 and 1 are the filter tiles, which stand beside the scroll row and not in it,
        // so there is nothing to scroll to for them.
        if (t != options[0] && t != options[1]) bands->ensureVisible(t);
    }
};

// Turns null when the page object is deleted, so state() never hands out the state of a dead page.
QPointer<PageObj> g_page;

OutputState* state() {
    return g_page ? page_state<OutputState>(g_page) : nullptr;
}

bool is_main(int index) {
    return index == BUS_MAIN_L || index == BUS_MAIN_R;
}

QString qtr(const char* text) {
    return QString::fromUtf8(tr(text));
}

// --- drawing from values ---

void bind_value_tile(ParamBinder& b, ParamTile* t, ParamId id) {
    // The handler ignores the value it is given and looks the parameter up by id for both text and
    // level. The stored value must therefore be up to date before the handler runs.
    b.bind(id, [t, id](uint16_t) {
        t->setValue(QString::fromStdString(format_param(id)));
        t->setLevel(param_percent_of(id));
    });
}

// The ids and the main-bus test are worked out from s->index at the time of binding, so this has
// to run again whenever the bus changes. The link word is moved up six bits for the picker, so bit
// 0 (aux bus 1) becomes bit 6: a word of 5 is passed on as 320, bits 6 and 8.
void bind_bus(OutputState* s) {
    channel_frame_bind(s);
    ParamBinder& b = s->binder;
    // Polarity is shown as a picture, without text or level: 0 picks one image and any other value
    // the other.
    b.bind(s->field_id(FIELD_POLARITY), [s](uint16_t v) {
        s->phase->setImage(
            res_path(v == 0 ? "res/common/img_phase_reverse.png" : "res/common/img_phase_normal.png"));
    });
    bind_value_tile(b, s->delay, s->field_id(FIELD_DELAY));
    bind_value_tile(b, s->fbc, s->field_id(FIELD_FBC));
    // Only the main buses show the aux volume link in their picker.
    if (is_main(s->index))
        b.bind(PARAM_MAIN_AUX_LINKS,
               [s](uint16_t v) { channel_strip_picker_select(s->strip, 0, uint32_t(v) << 6); });
}

// --- building ---

void build_filter_row(OutputState* s, QWidget* left) {
    UiBox* row = ui_obj_create(left);
    ui_box_style(row, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_set_grow(row, 1);
    ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    // The two filters take option slots 0 and 1 and stay in place; the bands that follow can
    // scroll.
    for (int i = 0; i < 2; ++i) {
        OptionTile* t = channel_frame_make_option(s, row, i);
        t->setMinimumWidth(136);
        ui_set_size(t, -1, UI_PCT(100));
        ui_flex_add(t);
    }
    channel_frame_separator(row, 95);
    s->bands = new ScrollRow(row);
    s->bands->setSpacing(8);
    ui_set_grow(s->bands, 1);
    ui_set_size(s->bands, -1, UI_PCT(100));
    ui_flex_add(s->bands);
    for (int band = 0; band < BAND_COUNT; ++band) {
        // The tile has no parent until addItem puts it in the scroll row. Slots 0 and 1 are taken
        // by the filters, so band 0 gets slot 2 and band 6 gets slot 8, the order
        // output_page_option() promises its callers.
        OptionTile* t = channel_frame_make_option(s, nullptr, band + 2);
        t->setMinimumWidth(136);
        s->bands->addItem(t);
    }
}

ParamTile* make_tile(QWidget* parent, const char* title, const char* value, int field) {
    ParamTile* t = channel_frame_make_tile(parent, qtr(title), qtr(value), field);
    t->setMinimumWidth(100);
    ui_set_size(t, -1, UI_PCT(100));
    return t;
}

// This row has a fixed height of 101, while the filter row above it grows into what is left of the
// column.
void build_param_row(OutputState* s, QWidget* area) {
    UiBox* row = ui_obj_create(area);
    ui_box_style(row, UI_PCT(100), 101, 0, 0, 0, 0, 0);
    ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    s->delay = make_tile(row, "延时", "0mS", FIELD_DELAY);
    // The value text is left empty because the binding draws an image instead.
    s->phase = make_tile(row, "相位", "", FIELD_POLARITY);
    s->fbc = make_tile(row, "移频", "关", FIELD_FBC);
    UiBox* box = ui_obj_create(row);
    ui_box_style(box, -1, UI_PCT(100), 8, 0, 0, 0, 0);
    ui_set_grow(box, 3);
    ui_flex(box, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Center, 8);
    s->rename = channel_frame_make_button(box, "重命名/图标", palette_main(PALETTE_BLUE));
    s->comp = channel_frame_make_button(box, "限幅", palette_main(PALETTE_BLUE));
    s->info = channel_frame_make_button(box, "输入", palette_main(PALETTE_BLUE));
    s->link = channel_frame_make_button(box, "辅助输出群组", palette_main(PALETTE_BLUE));
    for (Button* b : {s->rename, s->comp, s->info, s->link}) {
        ui_set_size(b, -1, UI_PCT(100));
        ui_set_grow(b, 1);
        ui_flex_add(b);
    }
}

// The column places its rows in the order they are created, so the filter row has to be built
// before the parameter row.
void build_editing(OutputState* s, QWidget* area) {
    channel_frame_build_top(s, area, 50, BAND_START_HZ);
    UiBox* lower = ui_obj_create(area);
    ui_box_style(lower, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_set_grow(lower, 1);
    ui_flex(lower, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
    build_filter_row(s, lower);
    build_param_row(s, lower);
}

void customise_strip(OutputState* s) {
    s->strip->hidePhantom();
    s->strip->hidePan();
    s->strip->showSources();
}

// --- gestures ---

void output_create(PageObj* page, uint16_t) {
    // The raw pointer is taken first because the state is moved into the frame a few lines below;
    // s is what the callbacks keep.
    auto owned = std::make_unique<OutputState>();
    OutputState* s = owned.get();
    g_page = page;
    build_editing(s, channel_frame_create(page, std::move(owned)));
    // The door buttons exist only after build_editing, so the doors are added after it.
    channel_frame_add_door(s, s->comp, PAGE_OUTCOMP);
    channel_frame_add_door(s, s->info, PAGE_CHINFO);
    channel_frame_add_door(s, s->link, PAGE_OUTLINK);
    channel_frame_finish(s);
    customise_strip(s);
    // Unlike the option tiles, which the frame makes from s, these three are made without it and
    // have to be handed to the kit here.
    for (ParamTile* t : {s->delay, s->phase, s->fbc}) s->kit->add(t);
    QObject::connect(s->rename, &Button::clicked, s->page, [s] { channel_frame_rename(s); });
    // Starts at 2 to skip the two filter tiles outside the scroll row. A band tile that is partly
    // hidden is scrolled fully into view when it is selected.
    for (size_t i = 2; i < s->options.size(); ++i) {
        OptionTile* t = s->options[i];
        QObject::connect(t, &OptionTile::itemSelected, s->page, [s, t](int) { s->bands->ensureVisible(t); });
    }
    // Back from a source page opened on this page's channel info panel: the same bus again, the
    // panel shown, and Back from here still goes where it went before the round trip.
    return_ctx_set_handler(RETURN_OUTPUT_INFO, [](int bus) {
        // The state is looked up when the handler runs, not captured, because the handler is not
        // tied to the page's lifetime. A missing page or an invalid bus ends the return with
        // nothing opened.
        OutputState* st = state();
        if (!st || !strip_index_valid(STRIP_BUS, bus)) return;
        // The flag is set only around the open call, so a later ordinary open is not taken for a
        // return.
        st->returning = true;
        open_strip_page(STRIP_BUS, bus);
        st->returning = false;
        channel_frame_show_panel(st, PAGE_CHINFO);
    });
}

// Runs on each open, so these labels are translated again if the language changed since the page
// was built.
void show_texts(OutputState* s) {
    s->delay->setTitle(qtr("延时"));
    s->phase->setTitle(qtr("相位"));
    s->fbc->setTitle(qtr("移频"));
    s->comp->setText(qtr("限幅"));
    s->info->setText(qtr("输入"));
    s->link->setText(qtr("辅助输出群组"));
}

// One strip widget serves all the buses, so each property is set for both cases; one set only for
// main buses would stay behind when an aux bus is opened next.
void show_bus_kind(OutputState* s) {
    ChannelStrip* cs = s->strip;
    const bool main = is_main(s->index);
    cs->numberLabel()->setColors(color565(main ? 0xE002 : 0x7458), color565(0xFFFF));
    cs->fader()->setKnobImage(res_path(main ? "res/assets/slider/normal/img_slider_red.png"
                                            : "res/assets/slider/normal/img_slider_blue.png"));
    // Empties the picker left by the former bus. Only a main bus has a binding that fills it
    // again, so on an aux bus it stays empty.
    channel_strip_picker_select(cs, 0, 0);
    // The aux volume link follows the main fader: offered on the main buses only.
    s->link->setVisible(main);
    // The first bus of a linked pair is shown as stereo, and the same flag is passed on to the
    // meter binding below.
    const bool stereo = strip_is_link_first(STRIP_BUS, s->index);
    cs->setMeters(stereo ? 1 : 0);
    cs->setMeterRange(-1, 0, 120);
    cs->setMeter(-1, 0);
    // The picker takes the meter's place on other strips; the bus page shows both.
    cs->setMeterVisible(0, true);
    // The former bus's meter bindings must go first, or they would keep moving this strip along
    // with the new ones.
    s->meters.clear();
    bind_strip_meters(s->meters, cs, STRIP_BUS, s->index, stereo);
}

void output_open(PageObj* page, int kind, int index) {
    OutputState* s = page_state<OutputState>(page);
    // When the frame refuses the open, nothing of this page is touched. The calls below depend on
    // s->index, so they have to come after this one.
    if (!s || !channel_frame_open_begin(s, kind, index, "output")) return;
    show_texts(s);
    show_bus_kind(s);
    // The bindings are in place before the requests go out, so the answers find a handler.
    bind_bus(s);
    // A page opened long after the sync shows what the mixer holds now.
    dc_request_count(s->field_id(FIELD_FIRST), FIELD_LAST - FIELD_FIRST + 1);
    dc_request(PARAM_MAIN_AUX_LINKS);
    channel_frame_open_end(s);
}

const PageInfo output_page_info = channel_frame_page_info(PAGE_OUTPUT, "output", output_create, output_open);
PAGE_REGISTER(output_page_info);

// Shared by the three open names below; the index is within 0 to BUS_COUNT - 1, the range they
// register.
void open_bus(int index) {
    open_strip_page(STRIP_BUS, index);
    panel_refresh();
}

const OpenName output_open_name = {"output", 0, BUS_COUNT - 1, open_bus};
OPEN_NAME_REGISTER(output_open_name);
// The bus page is opened first because the panel is shown for the bus that page is on. The outlink
// name below works the same way.
const OpenName outcomp_open_name = {"outcomp", 0, BUS_COUNT - 1, [](int index) {
                                        open_bus(index);
                                        output_page_show_panel(PAGE_OUTCOMP);
                                    }};
OPEN_NAME_REGISTER(outcomp_open_name);
const OpenName outlink_open_name = {"outlink", 0, BUS_COUNT - 1, [](int index) {
                                        open_bus(index);
                                        output_page_show_panel(PAGE_OUTLINK);
                                    }};
OPEN_NAME_REGISTER(outlink_open_name);

} // namespace

// A result of 0 is also a valid bus index, so it does not tell a caller whether the page exists.
int output_page_bus() {
    OutputState* s = state();
    return s ? s->index : 0;
}

// Does nothing before the page exists, so a sub-page can call it without a test of its own.
void output_page_close_panel() {
    if (OutputState* s = state()) floating_host_close(s->host);
}

void output_page_show_panel(uint16_t id) {
    if (OutputState* s = state()) channel_frame_show_panel(s, id);
}

OptionTile* output_page_option(int i) {
    return channel_frame_option(state(), i);
}

ParamTile* output_page_tile(const char* which) {
    OutputState* s = state();
    // The null test has to come before the string is built, since a std::string must not be made
    // from a null pointer. An unknown name gives nullptr too.
    if (!s || !which) return nullptr;
    const std::string w = which;
    if (w == "delay") return s->delay;
    if (w == "phase") return s->phase;
    if (w == "fbc") return s->fbc;
    return nullptr;
}

ScrollRow* output_page_band_row() {
    OutputState* s = state();
    return s ? s->bands : nullptr;
}

ChannelStrip* output_page_strip() {
    OutputState* s = state();
    return s ? s->strip : nullptr;
}

EqGraph* output_page_graph() {
    OutputState* s = state();
    return s ? s->graph : nullptr;
}

StepColumn* output_page_steps() {
    OutputState* s = state();
    return s ? s->steps : nullptr;
}

QWidget* output_page_button(const char* which) {
    OutputState* s = state();
    if (!s || !which) return nullptr;
    const std::string w = which;
    if (w == "rename") return s->rename;
    if (w == "comp") return s->comp;
    if (w == "info") return s->info;
    if (w == "link") return s->link;
    // Names that are not this page's own, such as "back", "reset" and "bypass", are left to the
    // frame, which built those buttons.
    return channel_frame_button(s, which);
}

QWidget* output_page_selected() {
    // state() may be null here and is passed on as it is, so the frame's function has to accept a
    // null; the same holds for the selected id and for output_page_option.
    return channel_frame_selected(state());
}

uint16_t output_page_selected_id() {
    return channel_frame_selected_id(state());
}

PageHost* output_page_floating_host() {
    OutputState* s = state();
    return s ? s->host : nullptr;
}
