/*
 * Builds the input page on the shared channel frame, adding gain, phase, the link button and the
 * door to the dynamics panel. input_create makes the widgets once; input_open then points them at
 * a channel, where a fixed stereo pair is shown through its left strip. The stereo flag has to be
 * set before the bindings and meters are made, because field_id and bind_meters depend on it.
 * Values reach the widgets through the frame's binder, and the input_page_ functions find the
 * state through g_page.
 */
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
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/channel_frame.h"
#include "ui/pages/home.h"
#include "ui/widgets/button.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/param_widgets.h"

#include <QPointer>

#include <array>
#include <memory>
#include <string>

namespace {

constexpr int FIELD_COUNT = 72;
constexpr uint8_t FIELD_MAIN_R = 30;
constexpr uint8_t FIELD_MAIN_L = 29;

constexpr ChannelEq INPUT_EQ = {
    FIELD_IN_HPF_CODE, FIELD_IN_HPF_FREQ, FIELD_IN_LPF_CODE, FIELD_IN_LPF_FREQ, 53, 4,
    FIELD_IN_EQ_ON,    FIELD_COUNT - 1};
// Send tiles in screen order: aux 1..6 (a long press toggles their pre/post mark), FX 1 and 2,
// main left and right.
constexpr std::array<ChannelSend, 10> SENDS = {{
    {13, STRIP_BUS, 0, true, true},
    {14, STRIP_BUS, 1, true, true},
    {15, STRIP_BUS, 2, true, true},
    {16, STRIP_BUS, 3, true, true},
    {17, STRIP_BUS, 4, true, true},
    {18, STRIP_BUS, 5, true, true},
    {FIELD_IN_SEND_FX0, STRIP_FX, 0, false, true},
    {FIELD_IN_SEND_FX0 + 1, STRIP_FX, 1, false, true},
    {FIELD_MAIN_L, STRIP_BUS, BUS_MAIN_L, false, true},
    {FIELD_MAIN_R, STRIP_BUS, BUS_MAIN_R, false, true},
}};
// Where the bands sit before the channel's values are drawn (Hz).
constexpr std::array<double, 4> BAND_START_HZ = {50, 223.6, 1000, 4472.1};

struct InputState : ChannelFrame {
    InputState() : ChannelFrame(STRIP_INPUT, INPUT_EQ) {}
    // Set by input_open when the channel is the first of a fixed pair; index + 1 is then its right
    // strip.
    bool stereo = false;
    Button *link = nullptr, *dynamics = nullptr, *rename = nullptr;
    ParamTile *gain = nullptr, *phase = nullptr;

    // With stereo set and index 20, field 30 gives the parameter of index 21, while field 29 and
    // the rest stay on index 20. Callers that go through field_id need no stereo case of their
    // own.
    ParamId field_id(int field) const override {
        // A fixed stereo pair sends to the main bus as one: the left strip's main-right tile is the
        // right channel's own main-right send.
        if (field == FIELD_MAIN_R && stereo) return param_id(STRIP_INPUT, index + 1, FIELD_MAIN_R);
        return ChannelFrame::field_id(field);
    }
    bool typed(int field) const override { return field != FIELD_IN_POLARITY && field != FIELD_IN_PAN; }
};

// Turns null when the page is deleted, so state() then gives nullptr instead of a dangling
// pointer.
QPointer<PageObj> g_page;

InputState* state() {
    return g_page ? page_state<InputState>(g_page) : nullptr;
}

QString qtr(const char* text) {
    return QString::fromUtf8(tr(text));
}

// --- drawing from values ---

void bind_channel(InputState* s) {
    // The ids are worked out when the bindings are made, so this has to run again for each channel
    // opened, and after stereo is set.
    channel_frame_bind(s);
    ParamBinder& b = s->binder;
    b.bind(s->field_id(FIELD_IN_GAIN), [s](uint16_t) {
        const ParamId id = s->field_id(FIELD_IN_GAIN);
        s->gain->setValue(QString::fromStdString(format_param(id)));
        s->gain->setLevel(param_percent_of(id));
    });
    b.bind(s->field_id(FIELD_IN_POLARITY), [s](uint16_t v) {
        s->phase->setImage(
            res_path(v == 0 ? "res/common/img_phase_reverse.png" : "res/common/img_phase_normal.png"));
    });
    // One parameter carries the links of the inputs, so a change to another pair also runs this;
    // pair_linked picks out the pair of the channel shown.
    b.bind(PARAM_INPUT_LINKS, [s](uint16_t) { s->link->setChecked(pair_linked(STRIP_INPUT, s->index)); });
}

// --- building ---

// The link and dynamics buttons, gain, rename and phase, then the sends.
void build_controls(InputState* s, QWidget* lower) {
    UiBox* row = ui_obj_create(lower);
    ui_box_style(row, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_flex(row, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);

    UiBox* col1 = ui_obj_create(row);
    ui_box_style(col1, 150, UI_PCT(100), 0, 0, 0, 0, 0);
    ui_flex(col1, UiFlow::Column, UiAlign::SpaceEvenly, UiAlign::Center, UiAlign::Start, 8);
    s->link = channel_frame_make_button(col1, "链接", palette_main(PALETTE_GREEN));
    s->dynamics = channel_frame_make_button(col1, "噪声门／限幅", palette_main(PALETTE_BLUE));
    for (Button* b : {s->link, s->dynamics}) {
        b->setRadius(6);
        b->setBorder(2, color565(0x52CB));
        ui_set_size(b, UI_PCT(100), 64);
        ui_flex_add(b);
    }

    // Gain and phase share what the rename button leaves of the column's height.
    UiBox* col2 = ui_obj_create(row);
    ui_box_style(col2, 130, UI_PCT(100), 0, 0, 0, 0, 0);
    ui_flex(col2, UiFlow::Column, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    s->gain = channel_frame_make_tile(col2, qtr("前置增益"), QStringLiteral("0dB"), FIELD_IN_GAIN);
    s->rename = channel_frame_make_button(col2, "重命名/图标", palette_main(PALETTE_BLUE));
    s->rename->setColors(palette_main(PALETTE_BLUE), palette_main(PALETTE_BLUE).darker(130));
    ui_set_size(s->rename, UI_PCT(100), 48);
    ui_flex_add(s->rename);
    s->phase = channel_frame_make_tile(col2, qtr("相位"), QString(), FIELD_IN_POLARITY);
    for (ParamTile* t : {s->gain, s->phase}) {
        ui_set_size(t, UI_PCT(100), -1);
        ui_set_grow(t, 1);
    }

    channel_frame_separator(row, 100);
    UiBox* sends = static_cast<UiBox*>(channel_frame_build_sends(s, row, SENDS, 5));
    ui_set_grow(sends, 1);
}

void build_editing(InputState* s, QWidget* area) {
    channel_frame_build_top(s, area, 40, BAND_START_HZ);
    UiBox* lower = ui_obj_create(area);
    ui_box_style(lower, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_flex(lower, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
    channel_frame_build_options(s, lower);
    build_controls(s, lower);
}

// --- gestures ---

void open_dynamics(InputState* s) {
    channel_frame_show_panel(s, PAGE_IN_CHARTS);
}

// Linking copies this channel onto its partner, phantom power included (as the mixer's own panel
// does); switching a partner's +48 V unasked can harm what is plugged in there, so the operator
// confirms that case, told which channel it is.
void link_pressed(InputState* s) {
    const int index = s->index;
    // Three ways out: a linked pair is unlinked at once, a link that leaves the partner's phantom
    // power alone is made at once, and only the third case asks.
    if (pair_linked(STRIP_INPUT, index)) {
        input_pair_unlink(index);
        return;
    }
    if (!input_pair_link_changes_phantom(index)) {
        input_pair_link(index);
        return;
    }
    // %s is filled by replace, not by a printf call; a translation must keep it for the partner's
    // name to appear.
    const QString text =
        QString::fromUtf8(tr("链接会把本通道的设置复制到%s,\n包括+48V幻象电源. 确认链接?"))
            .replace(QStringLiteral("%s"),
                     QString::fromUtf8(strip_display_name(STRIP_INPUT, input_pair_partner(index))));
    const QByteArray utf8 = text.toUtf8();
    const char* const buttons[] = {tr("确认"), tr("取消"), nullptr};
    // index is captured by value, so confirming links the channel the question was about even if
    // the page shows another by then. Only the first button links; either button closes the box.
    msgbox_create(
        nullptr, utf8.constData(), buttons,
        [index](QWidget* box, QWidget* button, int) {
            if (button == msgbox_button(box, 0)) input_pair_link(index);
            msgbox_close(box);
        },
        0);
}

// The state is moved into the frame, and s remains a plain pointer to it. The kit is used only
// after channel_frame_finish, and the pan slider gets its field tag before it is added.
// link_pressed reads s->index when clicked, so its connection serves whichever channel is open.
void input_create(PageObj* page, uint16_t) {
    auto owned = std::make_unique<InputState>();
    InputState* s = owned.get();
    g_page = page;
    build_editing(s, channel_frame_create(page, std::move(owned)));
    channel_frame_add_door(s, s->dynamics, PAGE_IN_CHARTS);
    channel_frame_finish(s);
    s->kit->add(s->gain);
    s->kit->add(s->phase);
    field_tag_set(s->strip->panSlider(), FIELD_IN_PAN);
    s->kit->add(s->strip->panSlider());
    QObject::connect(s->link, &Button::clicked, s->page, [s] { link_pressed(s); });
    QObject::connect(s->rename, &Button::clicked, s->page, [s] { channel_frame_rename(s); });
}

// The same widgets serve mono channels and stereo pairs in turn, so each property that differs is
// set for both cases; setting one only for stereo would leave it on the next mono channel. A pair
// shows neither phantom, gain nor link.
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
    // Setting the lowest bit gives the 1-based number of the pair's first channel from either
    // side: index 4 and index 5 both give 5, so the button reads 5&6. A translation of the text
    // must keep both %d.
    const int first = (s->index | 1);
    s->link->setText(QString::asprintf(tr("链接%d&%d"), first, first + 1));
}

// Input 13 (index 12) shows the louder of itself and input 15 (index 14), as the mixer's own
// panel does.
constexpr int METER_MERGED_INPUT = 12, METER_MERGED_WITH = 14;

// The old meter bindings go first, or the former channel would go on moving this strip.
void bind_meters(InputState* s) {
    s->meters.clear();
    if (s->index != METER_MERGED_INPUT) {
        bind_strip_meters(s->meters, s->strip, STRIP_INPUT, s->index, s->stereo);
        return;
    }
    // add_merged gets both meter words and the odd flag of index 12; other_odd is there because
    // meter_param_of writes to it.
    uint8_t odd = 0, other_odd = 0;
    const ParamId word = meter_param_of(STRIP_INPUT, METER_MERGED_INPUT, &odd);
    const ParamId other = meter_param_of(STRIP_INPUT, METER_MERGED_WITH, &other_odd);
    ChannelStrip* cs = s->strip;
    s->meters.add_merged(word, other, odd != 0, [cs](int v) { cs->setMeter(0, v); });
}

// channel_frame_open_begin comes first and can refuse the channel, which ends the call. After that
// stereo is decided before anything else, because the look, the main-right binding and the meters
// follow from it.
void input_open(PageObj* page, int kind, int index) {
    InputState* s = page_state<InputState>(page);
    if (!s || !channel_frame_open_begin(s, kind, index, "input")) return;
    s->stereo = strip_is_link_first(STRIP_INPUT, index);
    show_channel_kind(s);
    bind_channel(s);
    // The mixer is asked again for the whole channel: a page opened long after the sync shows
    // what the mixer holds now. The binder draws what the datacenter holds meanwhile.
    dc_request_count(param_id(STRIP_INPUT, index, 0), FIELD_COUNT);
    // The block just requested covers this index only; the right channel's send belongs to index +
    // 1 and needs its own request.
    if (s->stereo) dc_request(s->field_id(FIELD_MAIN_R));
    bind_meters(s);
    channel_frame_open_end(s);
}

const PageInfo input_page_info = channel_frame_page_info(PAGE_INPUT, "input", input_create, input_open);
PAGE_REGISTER(input_page_info);

const OpenName input_open_name = {"input", 0, INPUT_COUNT - 1, [](int index) {
                                      open_strip_page(STRIP_INPUT, index);
                                      panel_refresh();
                                  }};
OPEN_NAME_REGISTER(input_open_name);

} // namespace

// Gives 0 before the page exists, which reads the same as the first input; in_charts_channel gives
// -1 in that case.
int input_page_channel() {
    InputState* s = state();
    return s ? s->index : 0;
}

OptionTile* input_page_option(int i) {
    return channel_frame_option(state(), i);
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
    return channel_frame_send(state(), i);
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

// Compares text, not pointers. The three buttons kept in InputState are tried first, and other
// names go on to the frame.
QWidget* input_page_button(const char* which) {
    InputState* s = state();
    if (!s || !which) return nullptr;
    const std::string w = which;
    if (w == "link") return s->link;
    if (w == "dynamics") return s->dynamics;
    if (w == "rename") return s->rename;
    return channel_frame_button(s, which);
}

QWidget* input_page_selected() {
    return channel_frame_selected(state());
}

uint16_t input_page_selected_id() {
    return channel_frame_selected_id(state());
}

// Does nothing before the page exists. The "dynamics" open name calls it straight after opening
// the channel, so the panel comes up on that one.
void input_page_show_dynamics() {
    if (InputState* s = state()) open_dynamics(s);
}

PageHost* input_page_floating_host() {
    InputState* s = state();
    return s ? s->host : nullptr;
}
