/*
 * Shows and edits one effects unit: its program and type, two parameters, return EQ, sends and
 * strip. efx_create builds the widgets once inside the shared channel frame; efx_open then points
 * them at a unit, binds that unit's fields and requests their values. Gestures write through
 * s->binder, and the bound draw functions redraw the tiles from what dc_get returns. The type is
 * the hub, because it decides the names, formats and defaults of both parameters. The accessors at
 * the end reach the state through g_page, which turns null when the page is destroyed.
 */
#include "ui/pages/efx.h"

#include "app/model/fx_types.h"
#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/panel.h"
#include "ui/framework/colors.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/channel_frame.h"
#include "ui/pages/chinfo.h"
#include "ui/pages/home.h"
#include "ui/widgets/button.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/choice_popup.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/option_tile.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/param_widgets.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>

#include <array>
#include <memory>
#include <string>

namespace {

// Both ends are included: efx_open asks for 234 - 181 + 1 = 54 fields each time a unit is opened.
constexpr uint8_t FIELD_FIRST = 181, FIELD_LAST = 234;
constexpr uint8_t FIELD_EQ_LAST = 228; // "复位" resets EQ in, both filters and the four bands

constexpr ChannelEq FX_EQ = {
    FIELD_FX_HPF_CODE, FIELD_FX_HPF_FREQ, FIELD_FX_LPF_CODE, FIELD_FX_LPF_FREQ, 210, 4,
    FIELD_FX_EQ_ON,    FIELD_EQ_LAST};
// Send tiles in screen order: aux 1..6 (a long press toggles their pre/post mark, as on the input
// page), main left and right (their level as text only).
constexpr std::array<ChannelSend, 8> SENDS = {{
    {183, STRIP_BUS, 0, true, true},
    {184, STRIP_BUS, 1, true, true},
    {185, STRIP_BUS, 2, true, true},
    {186, STRIP_BUS, 3, true, true},
    {187, STRIP_BUS, 4, true, true},
    {188, STRIP_BUS, 5, true, true},
    {199, STRIP_BUS, BUS_MAIN_L, false, false},
    {200, STRIP_BUS, BUS_MAIN_R, false, false},
}};
// Each frequency is the one before times the square root of 20 (about 4.472): 50, 223.6, 1000,
// 4472.1. That spaces the four bands evenly on a logarithmic frequency axis.
constexpr std::array<double, 4> BAND_START_HZ = {50, 223.6, 1000, 4472.1};

// The frame receives this object in efx_create, while the code here keeps using a raw pointer to
// it. The widget pointers are null until the build functions have run; the widgets themselves
// belong to their Qt parents, so nothing here deletes them.
struct EfxState : ChannelFrame {
    EfxState() : ChannelFrame(STRIP_FX, FX_EQ) {}
    // Set only while the page writes a type with its defaults: that write's own redraw asks for no
    // parameters again (it has just written them); any later report of a type does.
    bool suppress_param_reads = false;
    Button* info = nullptr;
    ParamTile *effect = nullptr, *param1 = nullptr, *param2 = nullptr;
    QLabel* select = nullptr;
    ImageButton* edit = nullptr;
    ChoicePopup *programs = nullptr, *types = nullptr;

    // The effect tile steps the program; it and the parameter tiles take the encoder only.
    int control_field(QWidget* control) const override {
        // The effect tile is created with field 0, so without this case it would have no program
        // field to step. Other controls keep the lookup of the frame.
        return control == effect ? FIELD_FX_PROGRAM : ChannelFrame::control_field(control);
    }
    bool typed(int field) const override {
        return field != FIELD_FX_PROGRAM && field != FIELD_FX_PARAM1 && field != FIELD_FX_PARAM2;
    }
    void shown() override;
    // Closes both choosers with the page. It uses them without a null check, so efx_create must
    // have made them before the page can be hidden.
    void hidden() override {
        programs->close();
        types->close();
    }
};

// A QPointer, so that it becomes null by itself when the page is deleted and state() then returns
// nullptr.
QPointer<PageObj> g_page;

EfxState* state() {
    return g_page ? page_state<EfxState>(g_page) : nullptr;
}

// Each unit's own program word: a fixed id per unit would let units 2 and 3 overwrite the
// programs of units 0 and 1.
ParamId program_id(const EfxState* s) {
    return s->field_id(FIELD_FX_PROGRAM);
}

// Read afresh at each use instead of being cached, so a drawing always matches the type held at
// that moment.
int current_type(const EfxState* s) {
    return dc_get(s->field_id(FIELD_FX_TYPE));
}

QString qtr(const char* text) {
    return QString::fromUtf8(tr(text));
}

// Keeps the "选择效果" label and the edit image on the effect tile as it is resized.
class TilePin : public QObject {
public:
    // The filter is a child of the tile and is deleted with it, which is why build_effect_column
    // keeps no pointer to it.
    TilePin(QWidget* tile, QWidget* label, QWidget* image) : QObject(tile), label_(label), image_(image) {
        tile->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show) {
            auto* tile = static_cast<QWidget*>(o);
            // The size comes first, since the right-aligned position is computed from the label's
            // width, which depends on the translated text. In a tile 200 wide, a label 60 wide
            // lands at x = 200 - 60 - 8 = 132.
            label_->adjustSize();
            label_->move(tile->width() - label_->width() - 8, 6);
            image_->move(tile->width() - image_->width() - 8, tile->height() - image_->height() - 6);
            label_->raise();
            image_->raise();
        }
        // Not consumed: the tile still has to handle its own resize and show events.
        return false;
    }

private:
    QWidget* label_;
    QWidget* image_;
};

// --- drawing from values ---

void draw_edit_image(EfxState* s) {
    // Both conditions can change separately, so this runs after a change of selection, after a
    // change of program and when the page is shown.
    s->edit->setVisible(s->kit->selected() == s->effect && fx_program_is_user(dc_get(program_id(s))));
}

void EfxState::shown() {
    draw_edit_image(this);
}

// Values up to FX_CHOICES are factory programs and keep their number; those above are user
// programs counted from 1 again, so FX_CHOICES + 1 is shown as user 1. The edit image is updated
// too, because it depends on whether the program is a user one.
void draw_program(EfxState* s, uint16_t v) {
    if (v <= FX_CHOICES)
        s->effect->setTitle(
            QString::fromUtf8(tr("效果%d")).replace(QStringLiteral("%d"), QString::number(v)));
    else
        s->effect->setTitle(QString::fromUtf8(tr("效果(用户%d)"))
                                .replace(QStringLiteral("%d"), QString::number(v - FX_CHOICES)));
    draw_edit_image(s);
}

// Draws one parameter tile (which is 1 or 2) from the stored type and raw value, since the same
// raw value reads differently under another type. The percentage drives the tile's level only when
// it is not negative.
void draw_param(EfxState* s, int which) {
    const int type = current_type(s);
    ParamTile* t = which == 1 ? s->param1 : s->param2;
    const uint16_t raw = dc_get(s->field_id(which == 1 ? FIELD_FX_PARAM1 : FIELD_FX_PARAM2));
    t->setTitle(QString::fromUtf8(which == 1 ? fx_param1_name(type) : fx_param2_name(type)));
    t->setValue(
        QString::fromStdString(which == 1 ? format_fx_param1(type, raw) : format_fx_param2(type, raw)));
    const int pct = fx_param_percent(which, type, raw);
    if (pct >= 0) t->setLevel(pct);
}

// Both parameters are redrawn at once because their names and formats follow the type. The request
// below covers four fields in a row starting at parameter 1; when the replies change parameters 1
// and 2, the bindings made in bind_unit redraw the tiles.
void draw_type(EfxState* s, uint16_t type) {
    s->effect->setValue(QString::fromUtf8(fx_type_name(type)));
    draw_param(s, 1);
    draw_param(s, 2);
    // A type reported (a program recalled at the mixer, another console, even the same type
    // again) brings the parameters the mixer now holds.
    if (!s->suppress_param_reads)
        for (int f = FIELD_FX_PARAM1; f <= FIELD_FX_PARAM1 + 3; ++f) dc_request(s->field_id(f));
}

// The ids are worked out for the current unit at the time of binding, so another unit needs a new
// call, which efx_open makes after the frame has taken the index.
void bind_unit(EfxState* s) {
    channel_frame_bind(s);
    ParamBinder& b = s->binder;
    b.bind(program_id(s), [s](uint16_t v) { draw_program(s, v); });
    b.bind(s->field_id(FIELD_FX_TYPE), [s](uint16_t v) { draw_type(s, v); });
    // The reported value is ignored here: draw_param reads it back together with the type, as it
    // needs both.
    b.bind(s->field_id(FIELD_FX_PARAM1), [s](uint16_t) { draw_param(s, 1); });
    b.bind(s->field_id(FIELD_FX_PARAM2), [s](uint16_t) { draw_param(s, 2); });
}

// --- building ---

void build_effect_column(EfxState* s, QWidget* row) {
    UiBox* col = ui_obj_create(row);
    ui_box_style(col, UI_PCT(26), UI_PCT(100), 0, 0, 0, 0, 0);
    ui_flex(col, UiFlow::Column, UiAlign::SpaceEvenly, UiAlign::Center, UiAlign::Start, 8);
    // The title is only a placeholder until draw_program puts the number in. Field 0 is
    // deliberate: EfxState::control_field names the program field for this tile.
    s->effect = channel_frame_make_tile(col, qtr("效果%d"), QString(), 0);
    ui_set_size(s->effect, UI_PCT(100), -1);
    ui_set_grow(s->effect, 1);
    s->select = new QLabel(qtr("选择效果"), s->effect);
    s->select->setTextFormat(Qt::PlainText);
    s->select->setStyleSheet(
        QStringLiteral("QLabel { color: %1; }").arg(palette_main(PALETTE_LIGHT_BLUE).name()));
    s->select->setCursor(Qt::PointingHandCursor);
    s->edit = new ImageButton("res/common/img_edit.png", 0x051F, s->effect);
    // Starts hidden; draw_edit_image shows it once the effect tile is selected and holds a user
    // program.
    s->edit->hide();
    new TilePin(s->effect, s->select, s->edit);
    UiBox* pair = ui_obj_create(col);
    ui_box_style(pair, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_set_grow(pair, 1);
    ui_flex(pair, UiFlow::Row, UiAlign::SpaceBetween, UiAlign::Center, UiAlign::Start, 8);
    s->param1 = channel_frame_make_tile(pair, qtr("参数1"), QStringLiteral("-"), FIELD_FX_PARAM1);
    s->param2 = channel_frame_make_tile(pair, qtr("参数2"), QStringLiteral("-"), FIELD_FX_PARAM2);
    for (ParamTile* t : {s->param1, s->param2}) {
        ui_set_size(t, -1, UI_PCT(100));
        ui_set_grow(t, 1);
    }
}

// From left to right: the effect column (26 % wide), the sends, which grow into the width left
// over, and a 9 % column with the input info button, with separators between them.
void build_middle(EfxState* s, QWidget* lower) {
    UiBox* row = ui_obj_create(lower);
    ui_box_style(row, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_set_grow(row, 1);
    ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    build_effect_column(s, row);
    channel_frame_separator(row, 100);
    QWidget* sends = channel_frame_build_sends(s, row, SENDS, 4);
    ui_set_grow(sends, 1);
    channel_frame_separator(row, 100);
    UiBox* col = ui_obj_create(row);
    ui_box_style(col, UI_PCT(9), UI_PCT(100), 0, 0, 0, 0, 0);
    ui_flex(col, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 0);
    s->info = channel_frame_make_button(col, "输入", palette_main(PALETTE_BLUE));
    s->info->setColors(palette_main(PALETTE_BLUE), palette_main(PALETTE_BLUE).darker(130));
    ui_set_size(s->info, UI_PCT(100), UI_PCT(50));
    ui_flex_add(s->info);
}

// The frame's top part is built first and the lower box grows into the height left below it.
// Inside that box the options and the middle row both have grow 1.
void build_editing(EfxState* s, QWidget* area) {
    channel_frame_build_top(s, area, 40, BAND_START_HZ);
    UiBox* lower = ui_obj_create(area);
    ui_box_style(lower, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_set_grow(lower, 1);
    ui_flex(lower, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
    ui_set_grow(channel_frame_build_options(s, lower), 1);
    build_middle(s, lower);
}

// Adapts the common strip to an effects return. It uses s->strip directly, so it must run after
// the frame has created the strip.
void customise_strip(EfxState* s) {
    s->strip->hidePhantom();
    s->strip->hidePan();
    s->strip->fader()->setKnobImage(res_path("res/assets/slider/normal/img_slider_gold.png"));
}

// --- gestures ---

void open_info(EfxState* s) {
    channel_frame_show_panel(s, PAGE_CHINFO);
}

// The program chooser: a factory program pre-selects the button of the type it runs, when the unit
// offers that type (type 0 or a damaged value pre-selects nothing).
void open_programs(EfxState* s) {
    const uint16_t program = dc_get(program_id(s));
    // User programs lie above FX_CHOICES and have no button in this chooser, so they also give -1,
    // which pre-selects nothing.
    const int pre = program >= 1 && program <= FX_CHOICES ? fx_type_button(s->index, current_type(s)) : -1;
    s->programs->open(pre);
}

// The type chooser: only a user program's type can be changed.
void open_types(EfxState* s) {
    // The check belongs here and not only in the edit image's visibility, because a long press on
    // the effect tile also leads here while the image is hidden.
    if (!fx_program_is_user(dc_get(program_id(s)))) return;
    s->types->open(fx_type_button(s->index, current_type(s)));
}

// Turns the button into a type of this unit and writes it with its two default parameters. A type
// without defaults writes nothing at all. The type goes first so that the parameters are drawn
// with the new type's names and formats; the flag covers only redraws that run within these three
// writes.
void choose_type(EfxState* s, int button) {
    const int type = fx_button_type(s->index, button);
    uint16_t p1 = 0, p2 = 0;
    if (!fx_type_defaults(type, p1, p2)) return;
    s->suppress_param_reads = true;
    s->binder.write(s->field_id(FIELD_FX_TYPE), uint16_t(type));
    s->binder.write(s->field_id(FIELD_FX_PARAM1), p1);
    s->binder.write(s->field_id(FIELD_FX_PARAM2), p2);
    s->suppress_param_reads = false;
}

// The label and image are children of the effect tile: a tap on them is theirs, not the tile's.
class TapFilter : public QObject {
public:
    TapFilter(QWidget* w, std::function<void()> fn) : QObject(w), fn_(std::move(fn)) {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // The press is swallowed as well as the release. Otherwise a label passes it on to its
        // parent, and the effect tile would take the tap as its own.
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

// The page is the context object of the signal connections, so they end with it and their lambdas
// cannot run with a stale state afterwards.
void connect_gestures(EfxState* s) {
    new TapFilter(s->select, [s] { open_programs(s); });
    QObject::connect(s->edit, &ImageButton::clicked, s->page, [s] { open_types(s); });
    edit_long_press(s->effect, [s] { open_types(s); });
    // Buttons count from 0 and programs from 1: button 0 writes program 1.
    QObject::connect(s->programs, &ChoicePopup::chosen, s->page,
                     [s](int i) { s->binder.write(program_id(s), uint16_t(i + 1)); });
    QObject::connect(s->types, &ChoicePopup::chosen, s->page, [s](int i) { choose_type(s, i); });
    s->kit->on_select = [s](QWidget*, const EditTarget&) { draw_edit_image(s); };
}

// Which type a button stands for depends on the unit, so the texts are filled on each open, after
// the index is set. The program chooser puts the program number in front: button 2 reads "3." and
// then the type name.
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
    g_page = page;
    // The raw pointer s was taken before the state is moved into the frame, and stays the way to
    // reach it during the rest of the build.
    build_editing(s, channel_frame_create(page, std::move(owned)));
    channel_frame_add_door(s, s->info, PAGE_CHINFO);
    channel_frame_finish(s);
    customise_strip(s);
    s->programs = new ChoicePopup(page);
    s->types = new ChoicePopup(page);
    for (ParamTile* t : {s->effect, s->param1, s->param2}) s->kit->add(t);
    connect_gestures(s);
    // Runs when the user comes back to a unit's input info. It captures nothing and looks the
    // state up when called, so a deleted page is noticed. An invalid unit is ignored, and the
    // returning flag is set only around open_strip_page, before the info panel is opened.
    return_ctx_set_handler(RETURN_FX_INFO, [](int unit) {
        EfxState* st = state();
        if (!st || !strip_index_valid(STRIP_FX, unit)) return;
        st->returning = true;
        open_strip_page(STRIP_FX, unit);
        st->returning = false;
        open_info(st);
    });
}

// Called on each open to set the texts again in the current language. Options 0 and 1 are the
// filters and keep their titles; the bands start at option 2, so options 2 to 5 are titled 1 to 4.
void show_texts(EfxState* s) {
    s->info->setText(qtr("输入"));
    s->select->setText(qtr("选择效果"));
    for (size_t i = 2; i < s->options.size(); ++i) s->options[i]->setTitle(QString::number(i - 1));
}

// The order matters: the frame must accept the unit before ids are worked out, the choosers are
// closed before their texts change, and the bindings exist before the values are requested, so
// that a reply finds its tile. The meters are cleared so that none of the former unit's remain
// bound.
void efx_open(PageObj* page, int kind, int index) {
    EfxState* s = page_state<EfxState>(page);
    if (!s || !channel_frame_open_begin(s, kind, index, "efx")) return;
    s->programs->close();
    s->types->close();
    show_texts(s);
    fill_popups(s);
    bind_unit(s);
    for (int f = FIELD_FIRST; f <= FIELD_LAST; ++f) dc_request(s->field_id(f));
    s->meters.clear();
    bind_strip_meters(s->meters, s->strip, STRIP_FX, index, false);
    channel_frame_open_end(s);
}

const PageInfo efx_page_info = channel_frame_page_info(PAGE_EFX, "efx", efx_create, efx_open);
PAGE_REGISTER(efx_page_info);

// Lets a unit be opened by the name "fx" with an index from 0 to FX_COUNT - 1, then refreshes the
// panel.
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
    return channel_frame_option(state(), i);
}

ParamTile* efx_page_effect_tile() {
    EfxState* s = state();
    return s ? s->effect : nullptr;
}

// Numbers other than 1 and 2 give nullptr, like a page that does not exist.
ParamTile* efx_page_param_tile(int which) {
    EfxState* s = state();
    if (!s) return nullptr;
    return which == 1 ? s->param1 : which == 2 ? s->param2 : nullptr;
}

ParamTile* efx_page_send(int i) {
    return channel_frame_send(state(), i);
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

// The info button belongs to this page and is matched here; other names are left to the frame. A
// null name must not reach the std::string constructor, hence the test before it.
QWidget* efx_page_button(const char* which) {
    EfxState* s = state();
    if (s && which && std::string(which) == "info") return s->info;
    return channel_frame_button(s, which);
}

QWidget* efx_page_selected() {
    return channel_frame_selected(state());
}

uint16_t efx_page_selected_id() {
    return channel_frame_selected_id(state());
}

PageHost* efx_page_floating_host() {
    EfxState* s = state();
    return s ? s->host : nullptr;
}
