#include "ui/pages/output.h"

#include "app/base/log.h"
#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/panel.h"
#include "app/protocol/param_live.h"
#include "app/protocol/strip_state.h"
#include "ui/framework/colors.h"
#include "ui/framework/edit_kit.h"
#include "ui/framework/floating_host.h"
#include "ui/framework/meter_service.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/param_binder.h"
#include "ui/framework/resources.h"
#include "ui/framework/return_ctx.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/chinfo.h"
#include "ui/pages/home.h"
#include "ui/pages/rename_panel.h"
#include "ui/widgets/button.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/eq_graph.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/option_tile.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/param_widgets.h"
#include "ui/widgets/scroll_row.h"
#include "ui/widgets/step_column.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>

namespace {

constexpr int BAND_COUNT = 7;
constexpr int OPTION_COUNT = 2 + BAND_COUNT;
constexpr uint8_t FIELD_POLARITY = 73;
constexpr uint8_t FIELD_FBC = 75;
constexpr uint8_t FIELD_DELAY = 77;
constexpr uint8_t FIELD_EQ_ON = 87;
constexpr uint8_t FIELD_EQ_LAST = 120; // "复位" resets EQ in, both filters and the seven bands
constexpr uint8_t FIELD_FIRST = 72, FIELD_LAST = 180;
constexpr ParamId PARAM_MAIN_AUX_LINKS = 5277; // bit k: aux bus k+1 follows the main fader

// Where the bands sit before the bus's values are drawn (Hz, log-spaced). They are drawn flat:
// the page shows no gains the mixer did not report.
constexpr std::array<double, BAND_COUNT> BAND_START_HZ = {50,      117.68,  276.96, 651.84,
                                                          1534.13, 3610.64, 8497.81};

// Band n (1..7) fields: 89 + 4n on, 90 + 4n frequency, 91 + 4n gain, 92 + 4n Q.
constexpr uint8_t band_field(int band, int item) {
    return uint8_t(90 + 4 * (band + 1) + item);
}

struct OutputState : PageState {
    PageObj* page = nullptr;
    int index = 0;
    ReturnCtx ret;
    // Set while Back from a source page opened on the channel info panel brings the page back:
    // the page keeps the context it was first opened with.
    bool returning = false;
    ParamBinder binder;
    MeterService meters;
    std::unique_ptr<EditKit> kit;
    ImageButton* back = nullptr;
    Button *reset = nullptr, *bypass = nullptr, *rename = nullptr, *comp = nullptr, *info = nullptr,
           *link = nullptr;
    EqGraph* graph = nullptr;
    std::array<OptionTile*, OPTION_COUNT> options{};
    ScrollRow* bands = nullptr;
    ParamTile *delay = nullptr, *phase = nullptr, *fbc = nullptr;
    StepColumn* steps = nullptr;
    ChannelStrip* strip = nullptr;
    PageHost* host = nullptr;
};

QPointer<PageObj> g_page;

OutputState* state() {
    return g_page ? page_state<OutputState>(g_page) : nullptr;
}

ParamId field_id(const OutputState* s, int field) {
    return param_id(STRIP_BUS, s->index, field);
}

bool is_main(int index) {
    return index == BUS_MAIN_L || index == BUS_MAIN_R;
}

QString qtr(const char* text) {
    return QString::fromUtf8(tr(text));
}

// What each option tile's three items edit: frequency, then type and slope, which share the
// filter code (the slope item steps it in edit mode 1); bands: frequency, gain, Q.
uint8_t option_field(int tile, int item) {
    if (tile < 2) {
        const uint8_t code = tile ? FIELD_BUS_LPF_CODE : FIELD_BUS_HPF_CODE;
        const uint8_t freq = tile ? FIELD_BUS_LPF_FREQ : FIELD_BUS_HPF_FREQ;
        return item == 0 ? freq : code;
    }
    return band_field(tile - 2, item);
}

Button* make_button(QWidget* parent, const char* text, QColor active) {
    auto* b = new Button(parent);
    b->setText(qtr(text));
    b->setColors(color565(0x39E8), active);
    b->setMinimumHeight(48);
    return b;
}

// --- selection ---

std::optional<EditTarget> resolve(OutputState* s, QWidget* w) {
    EditTarget t;
    int field = 0;
    for (int i = 0; i < OPTION_COUNT; ++i) {
        if (w != s->options[size_t(i)]) continue;
        const int item = s->options[size_t(i)]->selected();
        if (item < 0) return std::nullopt;
        field = option_field(i, item);
        if (i < 2 && item > 0) {
            t.typed = false;
            t.mode = item == 2 ? 1 : 0;
        }
    }
    if (!field) field = field_tag_get(w);
    if (!field) return std::nullopt;
    if (field == FIELD_POLARITY) t.typed = false;
    t.id = field_id(s, field);
    return t;
}

// --- drawing from values ---

void draw_item(OutputState* s, int tile, int item, ParamId id) {
    s->options[size_t(tile)]->setItem(item, QString::fromStdString(format_param(id)));
}

void bind_filters(OutputState* s, ParamBinder& b) {
    for (int lp = 0; lp < 2; ++lp) {
        const ParamId code = field_id(s, option_field(lp, 1));
        const ParamId freq = field_id(s, option_field(lp, 0));
        OptionTile* tile = s->options[size_t(lp)];
        EqFilter* f = lp ? s->graph->lpf() : s->graph->hpf();
        b.bind(code, [tile, f](uint16_t v) {
            const FilterText t = format_filter(v);
            tile->setItem(1, QString::fromStdString(t.type));
            tile->setItem(2, QString::fromStdString(t.slope));
            eq_filter_set_type(f, v);
        });
        b.bind(freq, [s, lp, f, freq](uint16_t) {
            draw_item(s, lp, 0, freq);
            eq_filter_set_freq(f, param_display_value(freq));
        });
    }
}

void bind_bands(OutputState* s, ParamBinder& b) {
    for (int band = 0; band < BAND_COUNT; ++band) {
        EqFilter* f = s->graph->band(band);
        for (int item = 0; item < 3; ++item) {
            const ParamId id = field_id(s, band_field(band, item));
            b.bind(id, [s, band, item, f, id](uint16_t) {
                draw_item(s, band + 2, item, id);
                const double v = param_display_value(id);
                if (item == 0) eq_filter_set_freq(f, v);
                if (item == 1) eq_filter_set_gain(f, v);
                if (item == 2) eq_filter_set_q(f, v);
            });
        }
    }
}

void bind_value_tile(ParamBinder& b, ParamTile* t, ParamId id) {
    b.bind(id, [t, id](uint16_t) {
        t->setValue(QString::fromStdString(format_param(id)));
        t->setLevel(param_percent_of(id));
    });
}

void refresh_icon(OutputState* s) {
    const QColor c = ui_channel_color(strip_color_get(STRIP_BUS, s->index));
    s->strip->setIcon(res_channel_icon_path(strip_icon_get(STRIP_BUS, s->index)), 204, c, 256);
}

void rename_from_label(OutputState* s) {
    StripLabel* label = s->strip->numberLabel();
    const int index = s->index;
    text_entry_open(
        [s, index](QWidget*, uint16_t, uint8_t, void*, const char* text) {
            if (index != s->index) return;
            strip_name_set_notify(strip_number(STRIP_BUS, index), text);
            s->strip->setNumber(QString::fromUtf8(strip_display_name(STRIP_BUS, index)));
        },
        nullptr, label, 0, TEXT_ENTRY_ALLOW_EMPTY, s, strip_name_get(strip_number(STRIP_BUS, index)));
}

void bind_bus(OutputState* s) {
    ParamBinder& b = s->binder;
    b.clear();
    bind_strip(b, s->strip, STRIP_BUS, s->index, [s](int code) {
        if (code == STRIP_CODE_NUMBER) rename_from_label(s);
    });
    b.bind(field_id(s, FIELD_POLARITY), [s](uint16_t v) {
        s->phase->setImage(
            res_path(v == 0 ? "res/common/img_phase_reverse.png" : "res/common/img_phase_normal.png"));
    });
    b.bind(field_id(s, FIELD_EQ_ON), [s](uint16_t v) { s->bypass->setChecked(v == 0); });
    bind_value_tile(b, s->delay, field_id(s, FIELD_DELAY));
    bind_value_tile(b, s->fbc, field_id(s, FIELD_FBC));
    // Only the main buses show the aux volume link in their picker.
    if (is_main(s->index))
        b.bind(PARAM_MAIN_AUX_LINKS,
               [s](uint16_t v) { channel_strip_picker_select(s->strip, 0, uint32_t(v) << 6); });
    // The bus's own icon and colour words: ids of other strips (and the word after the 64 icon
    // ids) never reach it.
    const int n = strip_number(STRIP_BUS, s->index);
    b.bind(ParamId(PARAM_STRIP_ICON_BASE + n), [s](uint16_t) { refresh_icon(s); });
    b.bind(ParamId(PARAM_STRIP_COLOR_BASE + n), [s](uint16_t) { refresh_icon(s); });
    bind_filters(s, b);
    bind_bands(s, b);
}

// --- building ---

void build_tools(OutputState* s, QWidget* top) {
    UiBox* tools = ui_obj_create(top);
    ui_box_style(tools, 130, UI_PCT(100), 16, 0, 0, 0, 0);
    ui_flex(tools, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 24);
    s->back = new ImageButton("res/common/img_back.png", 0x051F, tools);
    ui_flex_add(s->back);
    s->reset = make_button(tools, "复位", color565(0xFA08));
    s->bypass = make_button(tools, "直通", color565(0xFA08));
    s->bypass->setCheckable(false); // the value decides, through the binder
    for (Button* b : {s->reset, s->bypass}) {
        ui_set_size(b, UI_PCT(100), 48);
        ui_flex_add(b);
    }
}

void build_graph(OutputState* s, QWidget* top) {
    s->graph = eq_graph_create_channel(top, BAND_START_HZ);
    ui_set_grow(s->graph, 1);
    ui_set_size(s->graph, -1, UI_PCT(100));
    ui_flex_add(s->graph);
}

OptionTile* make_option(QWidget* parent, int i) {
    auto* t = new OptionTile(parent);
    t->setTitle(i == 0 ? qtr("高通") : i == 1 ? qtr("低通") : QString::number(i - 1));
    t->setMinimumWidth(136);
    return t;
}

void separator(QWidget* parent) {
    UiBox* sep = ui_obj_create(parent);
    ui_box_style(sep, 1, UI_PCT(95), 0, 255, 0x52CB, 0, 0);
    ui_flex_add(sep);
}

void build_filter_row(OutputState* s, QWidget* left) {
    UiBox* row = ui_obj_create(left);
    ui_box_style(row, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_set_grow(row, 1);
    ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    for (int i = 0; i < 2; ++i) {
        OptionTile* t = make_option(row, i);
        ui_set_size(t, -1, UI_PCT(100));
        ui_flex_add(t);
        s->options[size_t(i)] = t;
    }
    separator(row);
    s->bands = new ScrollRow(row);
    s->bands->setSpacing(8);
    ui_set_grow(s->bands, 1);
    ui_set_size(s->bands, -1, UI_PCT(100));
    ui_flex_add(s->bands);
    for (int band = 0; band < BAND_COUNT; ++band) {
        OptionTile* t = make_option(nullptr, band + 2);
        s->bands->addItem(t);
        s->options[size_t(band + 2)] = t;
    }
}

ParamTile* make_tile(QWidget* parent, const char* title, const char* value, int field) {
    auto* t = new ParamTile(parent);
    t->setTitle(qtr(title));
    t->setValue(qtr(value));
    t->setMinimumWidth(100);
    ui_set_size(t, -1, UI_PCT(100));
    field_tag_set(t, field);
    ui_flex_add(t);
    return t;
}

void build_param_row(OutputState* s, QWidget* area) {
    UiBox* row = ui_obj_create(area);
    ui_box_style(row, UI_PCT(100), 101, 0, 0, 0, 0, 0);
    ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    s->delay = make_tile(row, "延时", "0mS", FIELD_DELAY);
    s->phase = make_tile(row, "相位", "", FIELD_POLARITY);
    s->fbc = make_tile(row, "移频", "关", FIELD_FBC);
    UiBox* box = ui_obj_create(row);
    ui_box_style(box, -1, UI_PCT(100), 8, 0, 0, 0, 0);
    ui_set_grow(box, 3);
    ui_flex(box, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Center, 8);
    s->rename = make_button(box, "重命名/图标", palette_main(PALETTE_BLUE));
    s->comp = make_button(box, "限幅", palette_main(PALETTE_BLUE));
    s->info = make_button(box, "输入", palette_main(PALETTE_BLUE));
    s->link = make_button(box, "辅助输出群组", palette_main(PALETTE_BLUE));
    for (Button* b : {s->rename, s->comp, s->info, s->link}) {
        ui_set_size(b, -1, UI_PCT(100));
        ui_set_grow(b, 1);
        ui_flex_add(b);
    }
}

void build_editing(OutputState* s, QWidget* page) {
    UiBox* area = ui_obj_create(page);
    ui_box_style(area, -1, UI_PCT(100), 4, 0, 0, 0, 0);
    ui_set_grow(area, 1);
    ui_flex(area, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
    UiBox* top = ui_obj_create(area);
    ui_box_style(top, UI_PCT(100), UI_PCT(50), 4, 0, 0, 0, 0);
    ui_flex(top, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    build_tools(s, top);
    build_graph(s, top);
    UiBox* lower = ui_obj_create(area);
    ui_box_style(lower, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_set_grow(lower, 1);
    ui_flex(lower, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
    build_filter_row(s, lower);
    build_param_row(s, lower);
}

void build_strip(OutputState* s, QWidget* page) {
    s->strip = new ChannelStrip(page);
    s->strip->setMinimumWidth(120);
    s->strip->setMaximumWidth(140);
    ui_set_size(s->strip, UI_PCT(12), UI_PCT(100));
    ui_flex_add(s->strip);
    s->strip->setBackground(color565(0x39E8));
    s->strip->setTextColor(color565(0xFFFF));
    s->strip->setContentsMargins(8, 8, 8, 8);
    s->strip->hidePhantom();
    s->strip->hidePan();
    s->strip->tagEnter()->hide();
    s->strip->showSources();
    s->strip->setMeters(0);
    s->strip->setMeterRange(-1, 0, 120);
}

// --- gestures ---

void select_tile_item(OutputState* s, int tile, int item) {
    OptionTile* t = s->options[size_t(tile)];
    t->setSelected(item);
    s->kit->select(t);
    if (tile >= 2) s->bands->ensureVisible(t);
}

void write_if_changed(OutputState* s, ParamId id, int raw) {
    if (dc_get(id) != uint16_t(raw)) s->binder.write(id, uint16_t(raw));
}

void on_graph(OutputState* s, EqFilter* f) {
    if (f->kind == EQ_HPF || f->kind == EQ_LPF) {
        const bool lp = f->kind == EQ_LPF;
        write_if_changed(s, field_id(s, option_field(lp, 0)),
                         display_to_raw_clamped(lp ? UNIT_LPF_FREQ : UNIT_HPF_FREQ, f->freq));
        if (s->kit->selected() != s->options[size_t(lp)]) select_tile_item(s, lp, 0);
        return;
    }
    for (int band = 0; band < BAND_COUNT; ++band) {
        if (s->graph->band(band) != f) continue;
        write_if_changed(s, field_id(s, band_field(band, 0)), display_to_raw_clamped(UNIT_EQ_FREQ, f->freq));
        write_if_changed(s, field_id(s, band_field(band, 1)), display_to_raw_clamped(UNIT_EQ_GAIN, f->gain));
        if (s->kit->selected() != s->options[size_t(band + 2)]) select_tile_item(s, band + 2, 0);
    }
}

void reset_eq(OutputState* s) {
    for (int f = FIELD_EQ_ON; f <= FIELD_EQ_LAST; ++f) {
        const ParamId id = field_id(s, f);
        s->binder.write(id, dc_default(id));
    }
}

void show_panel(OutputState* s, uint16_t id) {
    s->kit->clear();
    floating_host_open(s->host, id, STRIP_BUS, s->index);
}

void connect_gestures(OutputState* s) {
    QObject::connect(s->back, &ImageButton::clicked, s->page, [s] { return_ctx_go_back(s->ret); });
    QObject::connect(s->reset, &Button::clicked, s->page, [s] { reset_eq(s); });
    QObject::connect(s->bypass, &Button::clicked, s->page, [s] {
        const ParamId id = field_id(s, FIELD_EQ_ON);
        s->binder.write(id, dc_get(id) == 0 ? 1 : 0);
    });
    QObject::connect(s->rename, &Button::clicked, s->page, [s] { rename_panel_open(STRIP_BUS, s->index); });
    QObject::connect(s->comp, &Button::clicked, s->page, [s] { show_panel(s, PAGE_OUTCOMP); });
    QObject::connect(s->info, &Button::clicked, s->page, [s] { show_panel(s, PAGE_CHINFO); });
    QObject::connect(s->link, &Button::clicked, s->page, [s] { show_panel(s, PAGE_OUTLINK); });
    s->graph->setCallback([s](EqGraph*, int event, EqFilter* f) {
        if (event == EQ_EVENT_DRAGGED && f) on_graph(s, f);
    });
    for (int i = 2; i < OPTION_COUNT; ++i) {
        OptionTile* t = s->options[size_t(i)];
        QObject::connect(t, &OptionTile::itemSelected, s->page, [s, t](int) { s->bands->ensureVisible(t); });
    }
    QObject::connect(s->steps, &StepColumn::step, s->page, [s](int dir) { s->kit->step(dir); });
    s->steps->setDragSource([s] { return s->kit->drag_px(); });
}

void output_create(PageObj* page, uint16_t) {
    auto owned = std::make_unique<OutputState>();
    OutputState* s = owned.get();
    page->set_state(std::move(owned));
    g_page = page;
    s->page = page;
    ui_box_style(page, UI_PCT(100), UI_PCT(100), 0, 255, 0x2966, 0, 0);
    page->setAutoFillBackground(true);
    QPalette pal = page->palette();
    pal.setColor(QPalette::Window, color565(0x2966));
    page->setPalette(pal);
    ui_flex(page, UiFlow::Row, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
    build_editing(s, page);
    s->steps = new StepColumn(page);
    ui_set_size(s->steps, 100, UI_PCT(100));
    ui_flex_add(s->steps);
    build_strip(s, page);
    s->host = floating_host_create(page);

    s->kit = std::make_unique<EditKit>(page, [s](QWidget* w) { return resolve(s, w); });
    for (OptionTile* t : s->options) s->kit->add(t);
    for (ParamTile* t : {s->delay, s->phase, s->fbc}) s->kit->add(t);
    connect_gestures(s);
    // Back from a source page opened on this page's channel info panel: the same bus again, the
    // panel shown, and Back from here still goes where it went before the round trip.
    return_ctx_set_handler(RETURN_OUTPUT_INFO, [](int bus) {
        OutputState* st = state();
        if (!st || !strip_index_valid(STRIP_BUS, bus)) return;
        st->returning = true;
        open_strip_page(STRIP_BUS, bus);
        st->returning = false;
        show_panel(st, PAGE_CHINFO);
    });
}

void show_texts(OutputState* s) {
    ChannelStrip* cs = s->strip;
    cs->setName(QString::fromUtf8(strip_default_name(STRIP_BUS, s->index)));
    cs->setNumber(QString::fromUtf8(strip_display_name(STRIP_BUS, s->index)));
    s->reset->setText(qtr("复位"));
    s->bypass->setText(qtr("直通"));
    s->options[0]->setTitle(qtr("高通"));
    s->options[1]->setTitle(qtr("低通"));
    s->delay->setTitle(qtr("延时"));
    s->phase->setTitle(qtr("相位"));
    s->fbc->setTitle(qtr("移频"));
    s->comp->setText(qtr("限幅"));
    s->info->setText(qtr("输入"));
    s->link->setText(qtr("辅助输出群组"));
    cs->tagEnter()->setText(qtr("进入"));
    cs->tagMute()->setText(qtr("静音"));
    cs->tagSolo()->setText(qtr("监听"));
}

void show_bus_kind(OutputState* s) {
    ChannelStrip* cs = s->strip;
    const bool main = is_main(s->index);
    cs->numberLabel()->setColors(color565(main ? 0xE002 : 0x7458), color565(0xFFFF));
    cs->fader()->setKnobImage(res_path(main ? "res/assets/slider/normal/img_slider_red.png"
                                            : "res/assets/slider/normal/img_slider_blue.png"));
    channel_strip_picker_select(cs, 0, 0);
    // The aux volume link follows the main fader: offered on the main buses only.
    s->link->setVisible(main);
    const bool stereo = strip_is_link_first(STRIP_BUS, s->index);
    cs->setMeters(stereo ? 1 : 0);
    cs->setMeterRange(-1, 0, 120);
    cs->setMeter(-1, 0);
    // The picker takes the meter's place on other strips; the bus page shows both.
    cs->setMeterVisible(0, true);
    s->meters.clear();
    bind_strip_meters(s->meters, cs, STRIP_BUS, s->index, stereo);
}

void output_open(PageObj* page, int kind, int index) {
    OutputState* s = page_state<OutputState>(page);
    if (!s) return;
    if (kind != STRIP_BUS || !strip_index_valid(kind, index)) {
        log_printf("output page: no bus %d\n", index);
        return;
    }
    if (!s->returning) s->ret = return_ctx_current();
    s->kit->clear();
    text_entry_cancel_for(s);
    floating_host_close(s->host);
    s->index = index;
    page->set_channel(strip_number(STRIP_BUS, index));
    show_texts(s);
    show_bus_kind(s);
    bind_bus(s);
    // A page opened long after the sync shows what the mixer holds now.
    dc_request_count(field_id(s, FIELD_FIRST), FIELD_LAST - FIELD_FIRST + 1);
    dc_request(PARAM_MAIN_AUX_LINKS);
    s->binder.refresh();
    refresh_icon(s);
    s->meters.start();
}

void output_show(PageObj* page) {
    OutputState* s = page_state<OutputState>(page);
    if (!s) return;
    if (!s->returning) s->ret = return_ctx_current();
    s->kit->clear();
    s->meters.start();
}

void output_hide(PageObj* page) {
    OutputState* s = page_state<OutputState>(page);
    if (!s) return;
    s->meters.stop();
    s->kit->clear();
    text_entry_cancel_for(s);
}

void output_encoder(PageObj* page, uint16_t control, int step) {
    OutputState* s = page_state<OutputState>(page);
    if (s && control == 2) s->kit->step(step);
}

void output_param(PageObj* page, uint16_t id, uint16_t value, bool) {
    if (OutputState* s = page_state<OutputState>(page)) s->binder.on_param(id, value);
}

void output_name(PageObj* page, uint8_t strip, const char*) {
    OutputState* s = page_state<OutputState>(page);
    if (!s || strip != strip_number(STRIP_BUS, s->index)) return;
    s->strip->setNumber(QString::fromUtf8(strip_display_name(STRIP_BUS, s->index)));
}

int output_host_count(PageObj*) {
    return 1;
}

PageHost* output_host_at(PageObj* page, int i) {
    OutputState* s = page_state<OutputState>(page);
    return s && i == 0 ? s->host : nullptr;
}

const PageInfo output_page_info = {
    .id = PAGE_OUTPUT,
    .name = "output",
    .create = output_create,
    .on_hide = output_hide,
    .on_show = output_show,
    .on_open = output_open,
    .on_encoder = output_encoder,
    .on_param = output_param,
    .on_name = output_name,
    .host_count = output_host_count,
    .host_at = output_host_at,
};
PAGE_REGISTER(output_page_info);

void open_bus(int index) {
    open_strip_page(STRIP_BUS, index);
    panel_refresh();
}

const OpenName output_open_name = {"output", 0, BUS_COUNT - 1, open_bus};
OPEN_NAME_REGISTER(output_open_name);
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

int output_page_bus() {
    OutputState* s = state();
    return s ? s->index : 0;
}

void output_page_close_panel() {
    if (OutputState* s = state()) floating_host_close(s->host);
}

void output_page_show_panel(uint16_t id) {
    if (OutputState* s = state()) show_panel(s, id);
}

OptionTile* output_page_option(int i) {
    OutputState* s = state();
    return s && i >= 0 && i < OPTION_COUNT ? s->options[size_t(i)] : nullptr;
}

ParamTile* output_page_tile(const char* which) {
    OutputState* s = state();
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
    if (w == "back") return s->back;
    if (w == "reset") return s->reset;
    if (w == "bypass") return s->bypass;
    if (w == "rename") return s->rename;
    if (w == "comp") return s->comp;
    if (w == "info") return s->info;
    if (w == "link") return s->link;
    return nullptr;
}

QWidget* output_page_selected() {
    OutputState* s = state();
    return s ? s->kit->selected() : nullptr;
}

uint16_t output_page_selected_id() {
    OutputState* s = state();
    return s ? s->kit->id() : PARAM_UNDEF;
}

PageHost* output_page_floating_host() {
    OutputState* s = state();
    return s ? s->host : nullptr;
}
