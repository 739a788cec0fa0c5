#include "ui/pages/input.h"

#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/input_pair.h"
#include "app/protocol/panel.h"
#include "app/protocol/param_live.h"
#include "app/protocol/strip_state.h"
#include "ui/framework/colors.h"
#include "ui/framework/dialogs.h"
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
#include "ui/pages/home.h"
#include "ui/pages/rename_panel.h"
#include "ui/widgets/button.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/eq_graph.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/option_tile.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/param_widgets.h"
#include "ui/widgets/step_column.h"

#include <QPointer>

#include <array>
#include <memory>

namespace {

constexpr int OPTION_COUNT = 6;
constexpr int SEND_COUNT = 10;
constexpr int FIELD_COUNT = 72;
constexpr int AUX_SENDS = 6;
constexpr uint8_t FIELD_MAIN_R = 30;
constexpr uint8_t FIELD_MAIN_L = 29;

// What each option tile's three items edit. Filter tiles: frequency, then type and slope, which
// share the filter code (the slope item steps it in edit mode 1).
struct OptionDef {
    const char* title;
    uint8_t fields[3];
    bool filter;
};
constexpr std::array<OptionDef, OPTION_COUNT> OPTIONS = {{
    {"高通", {FIELD_IN_HPF_FREQ, FIELD_IN_HPF_CODE, FIELD_IN_HPF_CODE}, true},
    {"低通", {FIELD_IN_LPF_FREQ, FIELD_IN_LPF_CODE, FIELD_IN_LPF_CODE}, true},
    {"1", {53, 54, 55}, false},
    {"2", {57, 58, 59}, false},
    {"3", {61, 62, 63}, false},
    {"4", {65, 66, 67}, false},
}};
// Send tiles in screen order: aux 1..6, FX 1 and 2, main left and right.
constexpr std::array<uint8_t, SEND_COUNT> SEND_FIELDS = {13, 14, 15, 16,           17,
                                                         18, 33, 34, FIELD_MAIN_L, FIELD_MAIN_R};
// Where the bands sit before the channel's values are drawn (Hz).
constexpr std::array<double, 4> BAND_START_HZ = {50, 223.6, 1000, 4472.1};

struct InputState : PageState {
    PageObj* page = nullptr;
    int index = 0;
    bool stereo = false;
    ReturnCtx ret;
    ParamBinder binder;
    MeterService meters;
    std::unique_ptr<EditKit> kit;
    ImageButton* back = nullptr;
    Button *reset = nullptr, *bypass = nullptr, *link = nullptr, *dynamics = nullptr, *rename = nullptr;
    EqGraph* graph = nullptr;
    std::array<OptionTile*, OPTION_COUNT> options{};
    ParamTile *gain = nullptr, *phase = nullptr;
    std::array<ParamTile*, SEND_COUNT> sends{};
    StepColumn* steps = nullptr;
    ChannelStrip* strip = nullptr;
    PageHost* host = nullptr;
};

QPointer<PageObj> g_page;

InputState* state() {
    return g_page ? page_state<InputState>(g_page) : nullptr;
}

ParamId field_id(const InputState* s, int field) {
    // A fixed stereo pair sends to the main bus as one: the left strip's main-right tile is the
    // right channel's own main-right send.
    if (field == FIELD_MAIN_R && s->stereo) return param_id(STRIP_INPUT, s->index + 1, FIELD_MAIN_R);
    return param_id(STRIP_INPUT, s->index, field);
}

QString qtr(const char* text) {
    return QString::fromUtf8(tr(text));
}

Button* make_button(QWidget* parent, const char* text, QColor active) {
    auto* b = new Button(parent);
    b->setText(qtr(text));
    b->setColors(color565(0x39E8), active);
    b->setMinimumHeight(48);
    return b;
}

// --- selection ---

std::optional<EditTarget> resolve(InputState* s, QWidget* w) {
    EditTarget t;
    int field = 0;
    for (int i = 0; i < OPTION_COUNT; ++i) {
        if (w != s->options[size_t(i)]) continue;
        const int item = s->options[size_t(i)]->selected();
        if (item < 0) return std::nullopt;
        const OptionDef& d = OPTIONS[size_t(i)];
        field = d.fields[item];
        // The type and slope items choose from a list: no typing, and the slope steps in mode 1.
        if (d.filter && item > 0) {
            t.typed = false;
            t.mode = item == 2 ? 1 : 0;
        }
        field_tag_set(w, field);
    }
    if (!field) field = field_tag_get(w);
    if (!field) return std::nullopt;
    if (field == FIELD_IN_POLARITY || field == FIELD_IN_PAN) t.typed = false;
    t.id = field_id(s, field);
    return t;
}

// --- drawing from values ---

void draw_option_item(InputState* s, int tile, int item, ParamId id) {
    s->options[size_t(tile)]->setItem(item, QString::fromStdString(format_param(id)));
}

void bind_filters(InputState* s, ParamBinder& b) {
    for (int lp = 0; lp < 2; ++lp) {
        const ParamId code = field_id(s, lp ? FIELD_IN_LPF_CODE : FIELD_IN_HPF_CODE);
        const ParamId freq = field_id(s, lp ? FIELD_IN_LPF_FREQ : FIELD_IN_HPF_FREQ);
        OptionTile* tile = s->options[size_t(lp)];
        EqFilter* f = lp ? s->graph->lpf() : s->graph->hpf();
        b.bind(code, [tile, f](uint16_t v) {
            const FilterText t = format_filter(v);
            tile->setItem(1, QString::fromStdString(t.type));
            tile->setItem(2, QString::fromStdString(t.slope));
            eq_filter_set_type(f, v);
        });
        b.bind(freq, [s, lp, f, freq](uint16_t) {
            draw_option_item(s, lp, 0, freq);
            eq_filter_set_freq(f, param_display_value(freq));
        });
    }
}

void bind_bands(InputState* s, ParamBinder& b) {
    for (int band = 0; band < 4; ++band) {
        EqFilter* f = s->graph->band(band);
        for (int item = 0; item < 3; ++item) {
            const ParamId id = field_id(s, OPTIONS[size_t(band + 2)].fields[item]);
            b.bind(id, [s, band, item, f, id](uint16_t) {
                draw_option_item(s, band + 2, item, id);
                const double v = param_display_value(id);
                if (item == 0) eq_filter_set_freq(f, v);
                if (item == 1) eq_filter_set_gain(f, v);
                if (item == 2) eq_filter_set_q(f, v);
            });
        }
    }
}

void bind_sends(InputState* s, ParamBinder& b) {
    for (int i = 0; i < SEND_COUNT; ++i) {
        ParamTile* t = s->sends[size_t(i)];
        const ParamId id = field_id(s, SEND_FIELDS[size_t(i)]);
        const bool aux = i < AUX_SENDS;
        b.bind(id, [t, id, aux](uint16_t v) {
            t->setValue(QString::fromStdString(format_param(id)));
            t->setLevel(param_percent_of(id));
            if (aux) t->setP((v & LEVEL_P_FLAG) != 0);
        });
    }
}

void refresh_icon(InputState* s) {
    const QColor c = ui_channel_color(strip_color_get(STRIP_INPUT, s->index));
    s->strip->setIcon(res_channel_icon_path(strip_icon_get(STRIP_INPUT, s->index)), 204, c, 256);
}

// The bottom label is tapped: the name is typed over it. An empty text gives the default name back.
void rename_from_label(InputState* s) {
    StripLabel* label = s->strip->numberLabel();
    const int index = s->index;
    text_entry_open(
        [s, index](QWidget*, uint16_t, uint8_t, void*, const char* text) {
            if (index != s->index) return;
            strip_name_set_notify(strip_number(STRIP_INPUT, index), text);
            s->strip->setNumber(QString::fromUtf8(strip_display_name(STRIP_INPUT, index)));
        },
        nullptr, label, 0, TEXT_ENTRY_ALLOW_EMPTY, s, strip_name_get(strip_number(STRIP_INPUT, index)));
}

void bind_channel(InputState* s) {
    ParamBinder& b = s->binder;
    b.clear();
    bind_strip(b, s->strip, STRIP_INPUT, s->index, [s](int code) {
        if (code == STRIP_CODE_NUMBER) rename_from_label(s);
    });
    b.bind(field_id(s, FIELD_IN_GAIN), [s](uint16_t) {
        const ParamId id = field_id(s, FIELD_IN_GAIN);
        s->gain->setValue(QString::fromStdString(format_param(id)));
        s->gain->setLevel(param_percent_of(id));
    });
    b.bind(field_id(s, FIELD_IN_POLARITY), [s](uint16_t v) {
        s->phase->setImage(
            res_path(v == 0 ? "res/common/img_phase_reverse.png" : "res/common/img_phase_normal.png"));
    });
    b.bind(field_id(s, FIELD_IN_EQ_ON), [s](uint16_t v) { s->bypass->setChecked(v == 0); });
    b.bind(PARAM_INPUT_LINKS, [s](uint16_t) { s->link->setChecked(pair_linked(STRIP_INPUT, s->index)); });
    const int n = strip_number(STRIP_INPUT, s->index);
    b.bind(PARAM_STRIP_ICON_BASE + n, [s](uint16_t) { refresh_icon(s); });
    b.bind(PARAM_STRIP_COLOR_BASE + n, [s](uint16_t) { refresh_icon(s); });
    bind_filters(s, b);
    bind_bands(s, b);
    bind_sends(s, b);
}

// --- building ---

void build_tools(InputState* s, QWidget* top) {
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

void build_graph(InputState* s, QWidget* top) {
    s->graph = eq_graph_create_channel(top, BAND_START_HZ);
    ui_set_grow(s->graph, 1);
    ui_set_size(s->graph, -1, UI_PCT(100));
    ui_flex_add(s->graph);
}

ParamTile* make_tile(QWidget* parent, const QString& title, const char* value, int field) {
    auto* t = new ParamTile(parent);
    t->setTitle(title);
    t->setValue(QString::fromUtf8(value));
    t->setMinimumWidth(100);
    field_tag_set(t, field);
    ui_flex_add(t);
    return t;
}

QString send_title(int i) {
    if (i < AUX_SENDS) {
        if (strip_is_link_first(STRIP_BUS, i)) return QString::fromUtf8(tr("辅助输出%d")).arg(i + 1);
        return QString::fromUtf8(strip_default_name(STRIP_BUS, i));
    }
    if (i < 8) return QString::fromUtf8(strip_default_name(STRIP_FX, i - AUX_SENDS));
    return qtr(i == 8 ? "主输出(左)" : "主输出(右)");
}

void build_controls(InputState* s, QWidget* lower) {
    UiBox* row = ui_obj_create(lower);
    ui_box_style(row, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);

    UiBox* col1 = ui_obj_create(row);
    ui_box_style(col1, 150, UI_PCT(100), 0, 0, 0, 0, 0);
    ui_flex(col1, UiFlow::Column, UiAlign::SpaceEvenly, UiAlign::Center, UiAlign::Start, 8);
    s->link = make_button(col1, "链接", palette_main(PALETTE_GREEN));
    s->dynamics = make_button(col1, "噪声门／限幅", palette_main(PALETTE_BLUE));
    for (Button* b : {s->link, s->dynamics}) {
        ui_set_size(b, UI_PCT(100), 64);
        ui_flex_add(b);
    }

    UiBox* col2 = ui_obj_create(row);
    ui_box_style(col2, 130, UI_PCT(100), 0, 0, 0, 0, 0);
    ui_flex(col2, UiFlow::Column, UiAlign::SpaceEvenly, UiAlign::Center, UiAlign::Start, 8);
    s->gain = make_tile(col2, qtr("前置增益"), "0dB", FIELD_IN_GAIN);
    s->rename = make_button(col2, "重命名/图标", palette_main(PALETTE_BLUE));
    s->rename->setColors(palette_main(PALETTE_BLUE), palette_main(PALETTE_BLUE).darker(130));
    ui_set_size(s->rename, UI_PCT(100), 56);
    ui_flex_add(s->rename);
    s->phase = make_tile(col2, qtr("相位"), "", FIELD_IN_POLARITY);
    for (ParamTile* t : {s->gain, s->phase}) ui_set_size(t, UI_PCT(100), -1);

    UiBox* sep = ui_obj_create(row);
    ui_box_style(sep, 1, UI_PCT(100), 0, 255, 0x630C, 0, 0);

    UiBox* sends = ui_obj_create(row);
    ui_box_style(sends, -1, UI_PCT(100), 0, 0, 0, 0, 0);
    ui_flex(sends, UiFlow::RowWrap, UiAlign::Start, UiAlign::Start, UiAlign::SpaceEvenly, 8);
    for (int i = 0; i < SEND_COUNT; ++i) {
        ParamTile* t = make_tile(sends, send_title(i), "0.0dB", SEND_FIELDS[size_t(i)]);
        t->setPShown(i < AUX_SENDS);
        ui_set_size(t, UI_PCT(18), UI_PCT(46));
        s->sends[size_t(i)] = t;
    }
}

void build_editing(InputState* s, QWidget* page) {
    UiBox* area = ui_obj_create(page);
    ui_box_style(area, -1, UI_PCT(100), 4, 0, 0, 0, 0);
    ui_flex(area, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
    UiBox* top = ui_obj_create(area);
    ui_box_style(top, UI_PCT(100), UI_PCT(40), 4, 0, 0, 0, 0);
    ui_flex(top, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    build_tools(s, top);
    build_graph(s, top);

    UiBox* lower = ui_obj_create(area);
    ui_box_style(lower, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_flex(lower, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
    UiBox* tiles = ui_obj_create(lower);
    ui_box_style(tiles, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_flex(tiles, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    for (int i = 0; i < OPTION_COUNT; ++i) {
        auto* t = new OptionTile(tiles);
        t->setTitle(qtr(OPTIONS[size_t(i)].title));
        t->setMinimumWidth(120);
        ui_set_size(t, -1, UI_PCT(100));
        ui_flex_add(t);
        s->options[size_t(i)] = t;
    }
    build_controls(s, lower);
}

void build_strip(InputState* s, QWidget* page) {
    s->strip = new ChannelStrip(page);
    s->strip->setMinimumWidth(140);
    ui_set_size(s->strip, UI_PCT(12), UI_PCT(100));
    ui_flex_add(s->strip);
    s->strip->setBackground(color565(0x39E8));
    s->strip->setTextColor(color565(0xFFFF));
    s->strip->setContentsMargins(8, 8, 8, 8);
    s->strip->setMeters(0);
    s->strip->setMeterRange(-1, 0, 120);
}

// --- gestures ---

void select_tile_item(InputState* s, int tile, int item) {
    OptionTile* t = s->options[size_t(tile)];
    t->setSelected(item);
    s->kit->select(t);
}

// A drag reports every pixel; only a change of the stored word is worth sending.
void write_if_changed(InputState* s, ParamId id, int raw) {
    if (dc_get(id) != uint16_t(raw)) s->binder.write(id, uint16_t(raw));
}

void on_graph(InputState* s, EqFilter* f) {
    if (f->kind == EQ_HPF || f->kind == EQ_LPF) {
        const bool lp = f->kind == EQ_LPF;
        const ParamId id = field_id(s, lp ? FIELD_IN_LPF_FREQ : FIELD_IN_HPF_FREQ);
        write_if_changed(s, id, display_to_raw_clamped(lp ? UNIT_LPF_FREQ : UNIT_HPF_FREQ, f->freq));
        select_tile_item(s, lp ? 1 : 0, 0);
        return;
    }
    for (int band = 0; band < 4; ++band) {
        if (s->graph->band(band) != f) continue;
        const OptionDef& d = OPTIONS[size_t(band + 2)];
        write_if_changed(s, field_id(s, d.fields[0]), display_to_raw_clamped(UNIT_EQ_FREQ, f->freq));
        write_if_changed(s, field_id(s, d.fields[1]), display_to_raw_clamped(UNIT_EQ_GAIN, f->gain));
        select_tile_item(s, band + 2, 0);
    }
}

void reset_eq(InputState* s) {
    for (int f = FIELD_IN_EQ_ON; f < FIELD_COUNT; ++f) {
        const ParamId id = field_id(s, f);
        s->binder.write(id, dc_default(id));
    }
}

void toggle_p(InputState* s, int send) {
    const ParamId id = field_id(s, SEND_FIELDS[size_t(send)]);
    s->binder.write(id, uint16_t(dc_get(id) ^ LEVEL_P_FLAG));
}

void open_dynamics(InputState* s) {
    s->kit->clear();
    floating_host_open(s->host, PAGE_IN_CHARTS, STRIP_INPUT, s->index);
}

// Linking copies this channel onto its partner, phantom power included (as the mixer's own panel
// does); switching a partner's +48 V unasked can harm what is plugged in there, so the operator
// confirms that case, told which channel it is.
void link_pressed(InputState* s) {
    const int index = s->index;
    if (pair_linked(STRIP_INPUT, index)) {
        input_pair_unlink(index);
        return;
    }
    if (!input_pair_link_changes_phantom(index)) {
        input_pair_link(index);
        return;
    }
    const QString text =
        QString::fromUtf8(tr("链接会把本通道的设置复制到%s,\n包括+48V幻象电源. 确认链接?"))
            .replace(QStringLiteral("%s"),
                     QString::fromUtf8(strip_display_name(STRIP_INPUT, input_pair_partner(index))));
    const QByteArray utf8 = text.toUtf8();
    const char* const buttons[] = {tr("确认"), tr("取消"), nullptr};
    msgbox_create(
        nullptr, utf8.constData(), buttons,
        [index](QWidget* box, QWidget* button, int) {
            if (button == msgbox_button(box, 0)) input_pair_link(index);
            msgbox_close(box);
        },
        0);
}

void connect_gestures(InputState* s) {
    QObject::connect(s->back, &ImageButton::clicked, s->page, [s] { return_ctx_go_back(s->ret); });
    QObject::connect(s->reset, &Button::clicked, s->page, [s] { reset_eq(s); });
    QObject::connect(s->bypass, &Button::clicked, s->page, [s] {
        const ParamId id = field_id(s, FIELD_IN_EQ_ON);
        s->binder.write(id, dc_get(id) == 0 ? 1 : 0);
    });
    QObject::connect(s->link, &Button::clicked, s->page, [s] { link_pressed(s); });
    QObject::connect(s->dynamics, &Button::clicked, s->page, [s] { open_dynamics(s); });
    QObject::connect(s->rename, &Button::clicked, s->page, [s] { rename_panel_open(STRIP_INPUT, s->index); });
    s->graph->setCallback([s](EqGraph*, int event, EqFilter* f) {
        if (event == EQ_EVENT_DRAGGED && f) on_graph(s, f);
    });
    for (int i = 0; i < AUX_SENDS; ++i) edit_long_press(s->sends[size_t(i)], [s, i] { toggle_p(s, i); });
    QObject::connect(s->steps, &StepColumn::step, s->page, [s](int dir) { s->kit->step(dir); });
    s->steps->setDragSource([s] { return s->kit->drag_px(); });
}

void input_create(PageObj* page, uint16_t) {
    auto owned = std::make_unique<InputState>();
    InputState* s = owned.get();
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
    s->kit->add(s->gain);
    s->kit->add(s->phase);
    field_tag_set(s->strip->panSlider(), FIELD_IN_PAN);
    s->kit->add(s->strip->panSlider());
    for (ParamTile* t : s->sends) s->kit->add(t);
    connect_gestures(s);
}

void show_channel_kind(InputState* s) {
    ChannelStrip* cs = s->strip;
    cs->numberLabel()->setColors(s->stereo ? palette_main(PALETTE_GREEN) : color565(0x8410),
                                 color565(0xFFFF));
    cs->numberLabel()->setPadding(2);
    cs->fader()->setKnobImage(res_path(s->stereo ? "res/assets/slider/normal/img_slider_green.png"
                                                 : "res/assets/slider/normal/img_slider_grey.png"));
    if (s->stereo)
        cs->hidePhantom();
    else
        cs->showPhantom();
    cs->setMeters(s->stereo ? 1 : 0);
    cs->setMeterRange(-1, 0, 120);
    cs->setMeter(-1, 0);
    s->gain->setVisible(!s->stereo);
    s->link->setVisible(!s->stereo);
}

void show_texts(InputState* s) {
    ChannelStrip* cs = s->strip;
    cs->setName(QString::fromUtf8(strip_default_name(STRIP_INPUT, s->index)));
    cs->setNumber(QString::fromUtf8(strip_display_name(STRIP_INPUT, s->index)));
    cs->tagEnter()->setText(qtr("进入"));
    cs->tagMute()->setText(qtr("静音"));
    cs->tagSolo()->setText(qtr("监听"));
    const int first = (s->index | 1);
    s->link->setText(QString::asprintf(tr("链接%d&%d"), first, first + 1));
    for (int i = 0; i < SEND_COUNT; ++i) s->sends[size_t(i)]->setTitle(send_title(i));
}

// Input 13 (index 12) shows the louder of itself and input 15 (index 14), as the mixer's own
// panel does.
constexpr int METER_MERGED_INPUT = 12, METER_MERGED_WITH = 14;

void bind_meters(InputState* s) {
    if (s->index != METER_MERGED_INPUT) {
        bind_strip_meters(s->meters, s->strip, STRIP_INPUT, s->index, s->stereo);
        return;
    }
    uint8_t odd = 0, other_odd = 0;
    const ParamId word = meter_param_of(STRIP_INPUT, METER_MERGED_INPUT, &odd);
    const ParamId other = meter_param_of(STRIP_INPUT, METER_MERGED_WITH, &other_odd);
    ChannelStrip* cs = s->strip;
    s->meters.add_merged(word, other, odd != 0, [cs](int v) { cs->setMeter(0, v); });
}

void input_open(PageObj* page, int kind, int index) {
    InputState* s = page_state<InputState>(page);
    if (!s || kind != STRIP_INPUT || !strip_index_valid(kind, index)) return;
    s->ret = return_ctx_current();
    s->kit->clear();
    text_entry_cancel_for(s);
    // A panel key may switch channels under an open dynamics panel: it closes, and opens again
    // for the new channel only when asked.
    floating_host_close(s->host);
    s->index = index;
    s->stereo = strip_is_link_first(STRIP_INPUT, index);
    page->set_channel(index);
    show_texts(s);
    show_channel_kind(s);
    bind_channel(s);
    // The mixer is asked again for the whole channel: a page opened long after the sync shows
    // what the mixer holds now. The binder draws what the datacenter holds meanwhile.
    dc_request_count(param_id(STRIP_INPUT, index, 0), FIELD_COUNT);
    if (s->stereo) dc_request(field_id(s, FIELD_MAIN_R));
    s->binder.refresh();
    refresh_icon(s);
    s->meters.clear();
    bind_meters(s);
    s->meters.start();
}

void input_show(PageObj* page) {
    InputState* s = page_state<InputState>(page);
    if (!s) return;
    s->ret = return_ctx_current();
    s->kit->clear();
    s->meters.start();
}

void input_hide(PageObj* page) {
    InputState* s = page_state<InputState>(page);
    if (!s) return;
    s->meters.stop();
    s->kit->clear();
    text_entry_cancel_for(s);
}

void input_encoder(PageObj* page, uint16_t control, int step) {
    InputState* s = page_state<InputState>(page);
    if (s && control == 2) s->kit->step(step);
}

void input_param(PageObj* page, uint16_t id, uint16_t value, bool) {
    if (InputState* s = page_state<InputState>(page)) s->binder.on_param(id, value);
}

void input_name(PageObj* page, uint8_t strip, const char*) {
    InputState* s = page_state<InputState>(page);
    if (!s || strip != strip_number(STRIP_INPUT, s->index)) return;
    s->strip->setNumber(QString::fromUtf8(strip_display_name(STRIP_INPUT, s->index)));
}

int input_host_count(PageObj*) {
    return 1;
}

PageHost* input_host_at(PageObj* page, int i) {
    InputState* s = page_state<InputState>(page);
    return s && i == 0 ? s->host : nullptr;
}

const PageInfo input_page_info = {
    .id = PAGE_INPUT,
    .name = "input",
    .create = input_create,
    .on_hide = input_hide,
    .on_show = input_show,
    .on_open = input_open,
    .on_encoder = input_encoder,
    .on_param = input_param,
    .on_name = input_name,
    .host_count = input_host_count,
    .host_at = input_host_at,
};
PAGE_REGISTER(input_page_info);

const OpenName input_open_name = {"input", 0, INPUT_COUNT - 1, [](int index) {
                                      open_strip_page(STRIP_INPUT, index);
                                      panel_refresh();
                                  }};
OPEN_NAME_REGISTER(input_open_name);

} // namespace

int input_page_channel() {
    InputState* s = state();
    return s ? s->index : 0;
}

OptionTile* input_page_option(int i) {
    InputState* s = state();
    return s && i >= 0 && i < OPTION_COUNT ? s->options[size_t(i)] : nullptr;
}

ParamTile* input_page_gain() {
    InputState* s = state();
    return s ? s->gain : nullptr;
}

ParamTile* input_page_phase() {
    InputState* s = state();
    return s ? s->phase : nullptr;
}

ParamTile* input_page_send(int i) {
    InputState* s = state();
    return s && i >= 0 && i < SEND_COUNT ? s->sends[size_t(i)] : nullptr;
}

ChannelStrip* input_page_strip() {
    InputState* s = state();
    return s ? s->strip : nullptr;
}

EqGraph* input_page_graph() {
    InputState* s = state();
    return s ? s->graph : nullptr;
}

StepColumn* input_page_steps() {
    InputState* s = state();
    return s ? s->steps : nullptr;
}

QWidget* input_page_button(const char* which) {
    InputState* s = state();
    if (!s || !which) return nullptr;
    const std::string w = which;
    if (w == "back") return s->back;
    if (w == "reset") return s->reset;
    if (w == "bypass") return s->bypass;
    if (w == "link") return s->link;
    if (w == "dynamics") return s->dynamics;
    if (w == "rename") return s->rename;
    return nullptr;
}

QWidget* input_page_selected() {
    InputState* s = state();
    return s ? s->kit->selected() : nullptr;
}

uint16_t input_page_selected_id() {
    InputState* s = state();
    return s ? s->kit->id() : PARAM_UNDEF;
}

void input_page_show_dynamics() {
    if (InputState* s = state()) open_dynamics(s);
}

PageHost* input_page_floating_host() {
    InputState* s = state();
    return s ? s->host : nullptr;
}
