#include "ui/pages/efx.h"

#include "app/base/log.h"
#include "app/model/fx_types.h"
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
#include "ui/widgets/button.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/choice_popup.h"
#include "ui/widgets/eq_graph.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/option_tile.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/param_widgets.h"
#include "ui/widgets/step_column.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>

#include <array>
#include <memory>
#include <string>

namespace {

constexpr int OPTION_COUNT = 6;
constexpr int SEND_COUNT = 8;
constexpr int AUX_SENDS = 6;
constexpr uint8_t FIELD_FIRST = 181, FIELD_LAST = 234;
constexpr uint8_t FIELD_EQ_LAST = 228; // "复位" resets EQ in, both filters and the four bands

struct OptionDef {
    const char* title;
    uint8_t fields[3];
    bool filter;
};
constexpr std::array<OptionDef, OPTION_COUNT> OPTIONS = {{
    {"高通", {FIELD_FX_HPF_FREQ, FIELD_FX_HPF_CODE, FIELD_FX_HPF_CODE}, true},
    {"低通", {FIELD_FX_LPF_FREQ, FIELD_FX_LPF_CODE, FIELD_FX_LPF_CODE}, true},
    {"1", {210, 211, 212}, false},
    {"2", {214, 215, 216}, false},
    {"3", {218, 219, 220}, false},
    {"4", {222, 223, 224}, false},
}};
// Send tiles in screen order: aux 1..6, main left and right.
constexpr std::array<uint8_t, SEND_COUNT> SEND_FIELDS = {183, 184, 185, 186, 187, 188, 199, 200};
constexpr std::array<double, 4> BAND_START_HZ = {50, 223.6, 1000, 4472.1};

struct EfxState : PageState {
    PageObj* page = nullptr;
    int index = 0;
    ReturnCtx ret;
    bool returning = false; // Back from a source opened on the channel info panel: keep ret
    // The type this page wrote last with its defaults: its echo asks for no parameters again.
    int own_type = 0;
    ParamBinder binder;
    MeterService meters;
    std::unique_ptr<EditKit> kit;
    ImageButton* back = nullptr;
    Button *reset = nullptr, *bypass = nullptr, *info = nullptr;
    EqGraph* graph = nullptr;
    std::array<OptionTile*, OPTION_COUNT> options{};
    ParamTile *effect = nullptr, *param1 = nullptr, *param2 = nullptr;
    QLabel* select = nullptr;
    ImageButton* edit = nullptr;
    std::array<ParamTile*, SEND_COUNT> sends{};
    ChoicePopup *programs = nullptr, *types = nullptr;
    StepColumn* steps = nullptr;
    ChannelStrip* strip = nullptr;
    PageHost* host = nullptr;
};

QPointer<PageObj> g_page;

EfxState* state() {
    return g_page ? page_state<EfxState>(g_page) : nullptr;
}

ParamId field_id(const EfxState* s, int field) {
    return param_id(STRIP_FX, s->index, field);
}

// Each unit's own program word: a fixed id per unit would let units 2 and 3 overwrite the
// programs of units 0 and 1.
ParamId program_id(const EfxState* s) {
    return field_id(s, FIELD_FX_PROGRAM);
}

int current_type(const EfxState* s) {
    return dc_get(field_id(s, FIELD_FX_TYPE));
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

// Keeps the "选择效果" label and the edit image on the effect tile as it is resized.
class TilePin : public QObject {
public:
    TilePin(QWidget* tile, QWidget* label, QWidget* image) : QObject(tile), label_(label), image_(image) {
        tile->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show) {
            auto* tile = static_cast<QWidget*>(o);
            label_->adjustSize();
            label_->move(tile->width() - label_->width() - 8, 6);
            image_->move(tile->width() - image_->width() - 8, tile->height() - image_->height() - 6);
            label_->raise();
            image_->raise();
        }
        return false;
    }

private:
    QWidget* label_;
    QWidget* image_;
};

// --- selection ---

std::optional<EditTarget> resolve(EfxState* s, QWidget* w) {
    EditTarget t;
    int field = 0;
    for (int i = 0; i < OPTION_COUNT; ++i) {
        if (w != s->options[size_t(i)]) continue;
        const int item = s->options[size_t(i)]->selected();
        if (item < 0) return std::nullopt;
        const OptionDef& d = OPTIONS[size_t(i)];
        field = d.fields[item];
        if (d.filter && item > 0) {
            t.typed = false;
            t.mode = item == 2 ? 1 : 0;
        }
    }
    // The effect tile steps the program; it and the parameter tiles take the encoder only.
    if (w == s->effect) field = FIELD_FX_PROGRAM;
    if (!field) field = field_tag_get(w);
    if (!field) return std::nullopt;
    if (field == FIELD_FX_PROGRAM || field == FIELD_FX_PARAM1 || field == FIELD_FX_PARAM2) t.typed = false;
    t.id = field_id(s, field);
    return t;
}

// --- drawing from values ---

void draw_edit_image(EfxState* s) {
    s->edit->setVisible(s->kit->selected() == s->effect && fx_program_is_user(dc_get(program_id(s))));
}

void draw_program(EfxState* s, uint16_t v) {
    if (v <= FX_CHOICES)
        s->effect->setTitle(
            QString::fromUtf8(tr("效果%d")).replace(QStringLiteral("%d"), QString::number(v)));
    else
        s->effect->setTitle(QString::fromUtf8(tr("效果(用户%d)"))
                                .replace(QStringLiteral("%d"), QString::number(v - FX_CHOICES)));
    draw_edit_image(s);
}

void draw_param(EfxState* s, int which) {
    const int type = current_type(s);
    ParamTile* t = which == 1 ? s->param1 : s->param2;
    const uint16_t raw = dc_get(field_id(s, which == 1 ? FIELD_FX_PARAM1 : FIELD_FX_PARAM2));
    t->setTitle(QString::fromUtf8(which == 1 ? fx_param1_name(type) : fx_param2_name(type)));
    t->setValue(
        QString::fromStdString(which == 1 ? format_fx_param1(type, raw) : format_fx_param2(type, raw)));
    const int pct = fx_param_percent(which, type, raw);
    if (pct >= 0) t->setLevel(pct);
}

void draw_type(EfxState* s, uint16_t type) {
    s->effect->setValue(QString::fromUtf8(fx_type_name(type)));
    draw_param(s, 1);
    draw_param(s, 2);
    // A new type (a program recalled at the mixer, another console) brings new parameters.
    if (type != s->own_type) {
        s->own_type = 0;
        for (int f = FIELD_FX_PARAM1; f <= FIELD_FX_PARAM1 + 3; ++f) dc_request(field_id(s, f));
    }
}

void bind_filters(EfxState* s, ParamBinder& b) {
    for (int lp = 0; lp < 2; ++lp) {
        const ParamId code = field_id(s, OPTIONS[size_t(lp)].fields[1]);
        const ParamId freq = field_id(s, OPTIONS[size_t(lp)].fields[0]);
        OptionTile* tile = s->options[size_t(lp)];
        EqFilter* f = lp ? s->graph->lpf() : s->graph->hpf();
        b.bind(code, [tile, f](uint16_t v) {
            const FilterText t = format_filter(v);
            tile->setItem(1, QString::fromStdString(t.type));
            tile->setItem(2, QString::fromStdString(t.slope));
            eq_filter_set_type(f, v);
        });
        b.bind(freq, [tile, f, freq](uint16_t) {
            tile->setItem(0, QString::fromStdString(format_param(freq)));
            eq_filter_set_freq(f, param_display_value(freq));
        });
    }
}

void bind_bands(EfxState* s, ParamBinder& b) {
    for (int band = 0; band < 4; ++band) {
        EqFilter* f = s->graph->band(band);
        OptionTile* tile = s->options[size_t(band + 2)];
        for (int item = 0; item < 3; ++item) {
            const ParamId id = field_id(s, OPTIONS[size_t(band + 2)].fields[item]);
            b.bind(id, [tile, item, f, id](uint16_t) {
                tile->setItem(item, QString::fromStdString(format_param(id)));
                const double v = param_display_value(id);
                if (item == 0) eq_filter_set_freq(f, v);
                if (item == 1) eq_filter_set_gain(f, v);
                if (item == 2) eq_filter_set_q(f, v);
            });
        }
    }
}

void bind_sends(EfxState* s, ParamBinder& b) {
    for (int i = 0; i < SEND_COUNT; ++i) {
        ParamTile* t = s->sends[size_t(i)];
        const ParamId id = field_id(s, SEND_FIELDS[size_t(i)]);
        const bool aux = i < AUX_SENDS;
        b.bind(id, [t, id, aux](uint16_t) {
            t->setValue(QString::fromStdString(format_param(id)));
            if (aux) t->setLevel(param_percent_of(id));
        });
    }
}

void refresh_icon(EfxState* s) {
    const QColor c = ui_channel_color(strip_color_get(STRIP_FX, s->index));
    s->strip->setIcon(res_channel_icon_path(strip_icon_get(STRIP_FX, s->index)), 204, c, 256);
}

void rename_from_label(EfxState* s) {
    const int index = s->index;
    text_entry_open(
        [s, index](QWidget*, uint16_t, uint8_t, void*, const char* text) {
            if (index != s->index) return;
            strip_name_set_notify(strip_number(STRIP_FX, index), text);
            s->strip->setNumber(QString::fromUtf8(strip_display_name(STRIP_FX, index)));
        },
        nullptr, s->strip->numberLabel(), 0, TEXT_ENTRY_ALLOW_EMPTY, s,
        strip_name_get(strip_number(STRIP_FX, index)));
}

void bind_unit(EfxState* s) {
    ParamBinder& b = s->binder;
    b.clear();
    bind_strip(b, s->strip, STRIP_FX, s->index, [s](int code) {
        if (code == STRIP_CODE_NUMBER) rename_from_label(s);
    });
    b.bind(field_id(s, FIELD_FX_EQ_ON), [s](uint16_t v) { s->bypass->setChecked(v == 0); });
    b.bind(program_id(s), [s](uint16_t v) { draw_program(s, v); });
    b.bind(field_id(s, FIELD_FX_TYPE), [s](uint16_t v) { draw_type(s, v); });
    b.bind(field_id(s, FIELD_FX_PARAM1), [s](uint16_t) { draw_param(s, 1); });
    b.bind(field_id(s, FIELD_FX_PARAM2), [s](uint16_t) { draw_param(s, 2); });
    const int n = strip_number(STRIP_FX, s->index);
    b.bind(ParamId(PARAM_STRIP_ICON_BASE + n), [s](uint16_t) { refresh_icon(s); });
    b.bind(ParamId(PARAM_STRIP_COLOR_BASE + n), [s](uint16_t) { refresh_icon(s); });
    bind_filters(s, b);
    bind_bands(s, b);
    bind_sends(s, b);
}

// --- building ---

void build_tools(EfxState* s, QWidget* top) {
    UiBox* tools = ui_obj_create(top);
    ui_box_style(tools, 130, UI_PCT(100), 16, 0, 0, 0, 0);
    ui_flex(tools, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 24);
    s->back = new ImageButton("res/common/img_back.png", 0x051F, tools);
    ui_flex_add(s->back);
    s->reset = make_button(tools, "复位", color565(0xFA08));
    s->bypass = make_button(tools, "直通", color565(0xFA08));
    s->bypass->setCheckable(false);
    for (Button* b : {s->reset, s->bypass}) {
        ui_set_size(b, UI_PCT(100), 48);
        ui_flex_add(b);
    }
}

void build_graph(EfxState* s, QWidget* top) {
    s->graph = eq_graph_create_channel(top, BAND_START_HZ);
    ui_set_grow(s->graph, 1);
    ui_set_size(s->graph, -1, UI_PCT(100));
    ui_flex_add(s->graph);
}

ParamTile* make_tile(QWidget* parent, const QString& title, const char* value, int field) {
    auto* t = new ParamTile(parent);
    t->setTitle(title);
    t->setValue(QString::fromUtf8(value));
    t->setMinimumWidth(90);
    field_tag_set(t, field);
    ui_flex_add(t);
    return t;
}

QString send_title(int i) {
    if (i < AUX_SENDS) {
        if (strip_is_link_first(STRIP_BUS, i))
            return QString::fromUtf8(tr("辅助输出%d")).replace(QStringLiteral("%d"), QString::number(i + 1));
        return QString::fromUtf8(strip_default_name(STRIP_BUS, i));
    }
    return qtr(i == AUX_SENDS ? "主输出(左)" : "主输出(右)");
}

void separator(QWidget* row) {
    UiBox* sep = ui_obj_create(row);
    ui_box_style(sep, 1, UI_PCT(100), 0, 255, 0x52CB, 0, 0);
    ui_flex_add(sep);
}

void build_effect_column(EfxState* s, QWidget* row) {
    UiBox* col = ui_obj_create(row);
    ui_box_style(col, UI_PCT(26), UI_PCT(100), 0, 0, 0, 0, 0);
    ui_flex(col, UiFlow::Column, UiAlign::SpaceEvenly, UiAlign::Center, UiAlign::Start, 8);
    s->effect = make_tile(col, qtr("效果%d"), "", 0);
    ui_set_size(s->effect, UI_PCT(100), -1);
    ui_set_grow(s->effect, 1);
    s->select = new QLabel(qtr("选择效果"), s->effect);
    s->select->setTextFormat(Qt::PlainText);
    s->select->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(palette_main(PALETTE_LIGHT_BLUE).name()));
    s->select->setCursor(Qt::PointingHandCursor);
    s->edit = new ImageButton("res/common/img_edit.png", 0x051F, s->effect);
    s->edit->hide();
    new TilePin(s->effect, s->select, s->edit);
    UiBox* pair = ui_obj_create(col);
    ui_box_style(pair, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_set_grow(pair, 1);
    ui_flex(pair, UiFlow::Row, UiAlign::SpaceBetween, UiAlign::Center, UiAlign::Start, 8);
    s->param1 = make_tile(pair, qtr("参数1"), "-", FIELD_FX_PARAM1);
    s->param2 = make_tile(pair, qtr("参数2"), "-", FIELD_FX_PARAM2);
    for (ParamTile* t : {s->param1, s->param2}) {
        ui_set_size(t, -1, UI_PCT(100));
        ui_set_grow(t, 1);
    }
}

void build_middle(EfxState* s, QWidget* lower) {
    UiBox* row = ui_obj_create(lower);
    ui_box_style(row, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_set_grow(row, 1);
    ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    build_effect_column(s, row);
    separator(row);
    UiBox* sends = ui_obj_create(row);
    ui_box_style(sends, -1, UI_PCT(100), 0, 0, 0, 0, 0);
    ui_set_grow(sends, 1);
    ui_flex(sends, UiFlow::RowWrap, UiAlign::Start, UiAlign::Start, UiAlign::SpaceEvenly, 8);
    for (int i = 0; i < SEND_COUNT; ++i) {
        ParamTile* t = make_tile(sends, send_title(i), "0.0dB", SEND_FIELDS[size_t(i)]);
        ui_set_size(t, UI_PCT(23), UI_PCT(46));
        s->sends[size_t(i)] = t;
    }
    separator(row);
    UiBox* col = ui_obj_create(row);
    ui_box_style(col, UI_PCT(9), UI_PCT(100), 0, 0, 0, 0, 0);
    ui_flex(col, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 0);
    s->info = make_button(col, "输入", palette_main(PALETTE_BLUE));
    s->info->setColors(palette_main(PALETTE_BLUE), palette_main(PALETTE_BLUE).darker(130));
    ui_set_size(s->info, UI_PCT(100), UI_PCT(50));
    ui_flex_add(s->info);
}

void build_editing(EfxState* s, QWidget* page) {
    UiBox* area = ui_obj_create(page);
    ui_box_style(area, -1, UI_PCT(100), 4, 0, 0, 0, 0);
    ui_set_grow(area, 1);
    ui_flex(area, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
    UiBox* top = ui_obj_create(area);
    ui_box_style(top, UI_PCT(100), UI_PCT(40), 4, 0, 0, 0, 0);
    ui_flex(top, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    build_tools(s, top);
    build_graph(s, top);
    UiBox* lower = ui_obj_create(area);
    ui_box_style(lower, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_set_grow(lower, 1);
    ui_flex(lower, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
    UiBox* tiles = ui_obj_create(lower);
    ui_box_style(tiles, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_set_grow(tiles, 1);
    ui_flex(tiles, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    for (int i = 0; i < OPTION_COUNT; ++i) {
        auto* t = new OptionTile(tiles);
        t->setTitle(qtr(OPTIONS[size_t(i)].title));
        t->setMinimumWidth(120);
        ui_set_size(t, -1, UI_PCT(100));
        ui_set_grow(t, 1);
        ui_flex_add(t);
        s->options[size_t(i)] = t;
    }
    build_middle(s, lower);
}

void build_strip(EfxState* s, QWidget* page) {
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
    s->strip->fader()->setKnobImage(res_path("res/assets/slider/normal/img_slider_gold.png"));
    s->strip->setMeters(0);
    s->strip->setMeterRange(-1, 0, 120);
}

// --- gestures ---

void select_tile_item(EfxState* s, int tile, int item) {
    OptionTile* t = s->options[size_t(tile)];
    t->setSelected(item);
    s->kit->select(t);
}

void write_if_changed(EfxState* s, ParamId id, int raw) {
    if (dc_get(id) != uint16_t(raw)) s->binder.write(id, uint16_t(raw));
}

void on_graph(EfxState* s, EqFilter* f) {
    if (f->kind == EQ_HPF || f->kind == EQ_LPF) {
        const bool lp = f->kind == EQ_LPF;
        write_if_changed(s, field_id(s, OPTIONS[size_t(lp)].fields[0]),
                         display_to_raw_clamped(lp ? UNIT_LPF_FREQ : UNIT_HPF_FREQ, f->freq));
        select_tile_item(s, lp, 0);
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

void reset_eq(EfxState* s) {
    for (int f = FIELD_FX_EQ_ON; f <= FIELD_EQ_LAST; ++f) {
        const ParamId id = field_id(s, f);
        s->binder.write(id, dc_default(id));
    }
}

void open_info(EfxState* s) {
    s->kit->clear();
    floating_host_open(s->host, PAGE_CHINFO, STRIP_FX, s->index);
}

// The program chooser: a factory program pre-selects the button of the type it runs, when the unit
// offers that type (type 0 or a damaged value pre-selects nothing).
void open_programs(EfxState* s) {
    const uint16_t program = dc_get(program_id(s));
    const int pre = program >= 1 && program <= FX_CHOICES ? fx_type_button(s->index, current_type(s)) : -1;
    s->programs->open(pre);
}

// The type chooser: only a user program's type can be changed.
void open_types(EfxState* s) {
    if (!fx_program_is_user(dc_get(program_id(s)))) return;
    s->types->open(fx_type_button(s->index, current_type(s)));
}

void choose_type(EfxState* s, int button) {
    const int type = fx_button_type(s->index, button);
    uint16_t p1 = 0, p2 = 0;
    if (!fx_type_defaults(type, p1, p2)) return;
    s->own_type = type;
    s->binder.write(field_id(s, FIELD_FX_TYPE), uint16_t(type));
    s->binder.write(field_id(s, FIELD_FX_PARAM1), p1);
    s->binder.write(field_id(s, FIELD_FX_PARAM2), p2);
}

// The label and image are children of the effect tile: a tap on them is theirs, not the tile's.
class TapFilter : public QObject {
public:
    TapFilter(QWidget* w, std::function<void()> fn) : QObject(w), fn_(std::move(fn)) {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) return true;
        if (e->type() == QEvent::MouseButtonRelease) {
            fn_();
            return true;
        }
        return false;
    }

private:
    std::function<void()> fn_;
};

void connect_gestures(EfxState* s) {
    QObject::connect(s->back, &ImageButton::clicked, s->page, [s] { return_ctx_go_back(s->ret); });
    QObject::connect(s->reset, &Button::clicked, s->page, [s] { reset_eq(s); });
    QObject::connect(s->bypass, &Button::clicked, s->page, [s] {
        const ParamId id = field_id(s, FIELD_FX_EQ_ON);
        s->binder.write(id, dc_get(id) == 0 ? 1 : 0);
    });
    QObject::connect(s->info, &Button::clicked, s->page, [s] { open_info(s); });
    new TapFilter(s->select, [s] { open_programs(s); });
    QObject::connect(s->edit, &ImageButton::clicked, s->page, [s] { open_types(s); });
    edit_long_press(s->effect, [s] { open_types(s); });
    QObject::connect(s->programs, &ChoicePopup::chosen, s->page,
                     [s](int i) { s->binder.write(program_id(s), uint16_t(i + 1)); });
    QObject::connect(s->types, &ChoicePopup::chosen, s->page, [s](int i) { choose_type(s, i); });
    s->graph->setCallback([s](EqGraph*, int event, EqFilter* f) {
        if (event == EQ_EVENT_DRAGGED && f) on_graph(s, f);
    });
    QObject::connect(s->steps, &StepColumn::step, s->page, [s](int dir) { s->kit->step(dir); });
    s->steps->setDragSource([s] { return s->kit->drag_px(); });
    s->kit->on_select = [s](QWidget*, const EditTarget&) { draw_edit_image(s); };
}

void fill_popups(EfxState* s) {
    for (int n = 0; n < FX_CHOICES; ++n) {
        const QString name = QString::fromUtf8(fx_type_name(fx_button_type(s->index, n)));
        s->programs->setText(n, QStringLiteral("%1. %2").arg(n + 1).arg(name));
        s->types->setText(n, name);
    }
    s->programs->retranslate();
    s->types->retranslate();
}

void efx_create(PageObj* page, uint16_t) {
    auto owned = std::make_unique<EfxState>();
    EfxState* s = owned.get();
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
    s->programs = new ChoicePopup(page);
    s->types = new ChoicePopup(page);

    s->kit = std::make_unique<EditKit>(page, [s](QWidget* w) { return resolve(s, w); });
    for (OptionTile* t : s->options) s->kit->add(t);
    for (ParamTile* t : {s->effect, s->param1, s->param2}) s->kit->add(t);
    for (ParamTile* t : s->sends) s->kit->add(t);
    connect_gestures(s);
    return_ctx_set_handler(RETURN_FX_INFO, [](int unit) {
        EfxState* st = state();
        if (!st || !strip_index_valid(STRIP_FX, unit)) return;
        st->returning = true;
        open_strip_page(STRIP_FX, unit);
        st->returning = false;
        open_info(st);
    });
}

void show_texts(EfxState* s) {
    ChannelStrip* cs = s->strip;
    cs->setName(QString::fromUtf8(strip_default_name(STRIP_FX, s->index)));
    cs->setNumber(QString::fromUtf8(strip_display_name(STRIP_FX, s->index)));
    cs->tagMute()->setText(qtr("静音"));
    cs->tagSolo()->setText(qtr("监听"));
    s->reset->setText(qtr("复位"));
    s->bypass->setText(qtr("直通"));
    s->info->setText(qtr("输入"));
    s->select->setText(qtr("选择效果"));
    for (int i = 0; i < OPTION_COUNT; ++i) s->options[size_t(i)]->setTitle(qtr(OPTIONS[size_t(i)].title));
    for (int i = 0; i < SEND_COUNT; ++i) s->sends[size_t(i)]->setTitle(send_title(i));
}

void efx_open(PageObj* page, int kind, int index) {
    EfxState* s = page_state<EfxState>(page);
    if (!s) return;
    if (kind != STRIP_FX || !strip_index_valid(kind, index)) {
        log_printf("efx page: no effect unit %d\n", index);
        return;
    }
    if (!s->returning) s->ret = return_ctx_current();
    s->kit->clear();
    text_entry_cancel_for(s);
    s->programs->close();
    s->types->close();
    floating_host_close(s->host);
    s->index = index;
    s->own_type = 0;
    page->set_channel(strip_number(STRIP_FX, index));
    show_texts(s);
    fill_popups(s);
    bind_unit(s);
    for (int f = FIELD_FIRST; f <= FIELD_LAST; ++f) dc_request(field_id(s, f));
    s->binder.refresh();
    refresh_icon(s);
    s->meters.clear();
    bind_strip_meters(s->meters, s->strip, STRIP_FX, index, false);
    s->meters.start();
}

void efx_show(PageObj* page) {
    EfxState* s = page_state<EfxState>(page);
    if (!s) return;
    if (!s->returning) s->ret = return_ctx_current();
    s->kit->clear();
    draw_edit_image(s);
    s->meters.start();
}

void efx_hide(PageObj* page) {
    EfxState* s = page_state<EfxState>(page);
    if (!s) return;
    s->meters.stop();
    s->kit->clear();
    text_entry_cancel_for(s);
    s->programs->close();
    s->types->close();
}

void efx_encoder(PageObj* page, uint16_t control, int step) {
    EfxState* s = page_state<EfxState>(page);
    if (s && control == 2) s->kit->step(step);
}

void efx_param(PageObj* page, uint16_t id, uint16_t value, bool) {
    if (EfxState* s = page_state<EfxState>(page)) s->binder.on_param(id, value);
}

void efx_name(PageObj* page, uint8_t strip, const char*) {
    EfxState* s = page_state<EfxState>(page);
    if (!s || strip != strip_number(STRIP_FX, s->index)) return;
    s->strip->setNumber(QString::fromUtf8(strip_display_name(STRIP_FX, s->index)));
}

int efx_host_count(PageObj*) {
    return 1;
}

PageHost* efx_host_at(PageObj* page, int i) {
    EfxState* s = page_state<EfxState>(page);
    return s && i == 0 ? s->host : nullptr;
}

const PageInfo efx_page_info = {
    .id = PAGE_EFX,
    .name = "efx",
    .create = efx_create,
    .on_hide = efx_hide,
    .on_show = efx_show,
    .on_open = efx_open,
    .on_encoder = efx_encoder,
    .on_param = efx_param,
    .on_name = efx_name,
    .host_count = efx_host_count,
    .host_at = efx_host_at,
};
PAGE_REGISTER(efx_page_info);

const OpenName efx_open_name = {"fx", 0, FX_COUNT - 1, [](int index) {
                                    open_strip_page(STRIP_FX, index);
                                    panel_refresh();
                                }};
OPEN_NAME_REGISTER(efx_open_name);

} // namespace

int efx_page_unit() {
    EfxState* s = state();
    return s ? s->index : 0;
}

OptionTile* efx_page_option(int i) {
    EfxState* s = state();
    return s && i >= 0 && i < OPTION_COUNT ? s->options[size_t(i)] : nullptr;
}

ParamTile* efx_page_effect_tile() {
    EfxState* s = state();
    return s ? s->effect : nullptr;
}

ParamTile* efx_page_param_tile(int which) {
    EfxState* s = state();
    if (!s) return nullptr;
    return which == 1 ? s->param1 : which == 2 ? s->param2 : nullptr;
}

ParamTile* efx_page_send(int i) {
    EfxState* s = state();
    return s && i >= 0 && i < SEND_COUNT ? s->sends[size_t(i)] : nullptr;
}

ChoicePopup* efx_page_popup(bool type) {
    EfxState* s = state();
    return s ? (type ? s->types : s->programs) : nullptr;
}

QWidget* efx_page_select_label() {
    EfxState* s = state();
    return s ? s->select : nullptr;
}

QWidget* efx_page_edit_image() {
    EfxState* s = state();
    return s ? s->edit : nullptr;
}

ChannelStrip* efx_page_strip() {
    EfxState* s = state();
    return s ? s->strip : nullptr;
}

EqGraph* efx_page_graph() {
    EfxState* s = state();
    return s ? s->graph : nullptr;
}

StepColumn* efx_page_steps() {
    EfxState* s = state();
    return s ? s->steps : nullptr;
}

QWidget* efx_page_button(const char* which) {
    EfxState* s = state();
    if (!s || !which) return nullptr;
    const std::string w = which;
    if (w == "back") return s->back;
    if (w == "reset") return s->reset;
    if (w == "bypass") return s->bypass;
    if (w == "info") return s->info;
    return nullptr;
}

QWidget* efx_page_selected() {
    EfxState* s = state();
    return s ? s->kit->selected() : nullptr;
}

uint16_t efx_page_selected_id() {
    EfxState* s = state();
    return s ? s->kit->id() : PARAM_UNDEF;
}

PageHost* efx_page_floating_host() {
    EfxState* s = state();
    return s ? s->host : nullptr;
}
