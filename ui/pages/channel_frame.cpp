/*
 * Builds and runs what the channel editing pages have in common. A page calls
 * channel_frame_create, then the building functions, then channel_frame_finish, which makes the
 * edit kit over the tiles built so far; each opening then runs channel_frame_open_begin,
 * channel_frame_bind and channel_frame_open_end in that order. Incoming values reach the binder
 * through the page callbacks and redraw the tiles and the graph, while gestures write back through
 * the same binder. One ChannelFrame, owned by the page, holds this state, and its virtual methods
 * let a page change field ids and add its own reactions.
 */
#include "ui/pages/channel_frame.h"

#include "app/base/log.h"
#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/param_live.h"
#include "app/protocol/strip_state.h"
#include "app/protocol/undo_journal.h"
#include "ui/framework/colors.h"
#include "ui/framework/floating_host.h"
#include "ui/framework/resources.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/rename_panel.h"
#include "ui/widgets/button.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/eq_graph.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/option_tile.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/param_widgets.h"
#include "ui/widgets/step_column.h"

#include <QEvent>

#include <string>

namespace {

constexpr uint16_t PAGE_BG = 0x2966;
constexpr uint16_t BUTTON_BG = 0x39E8;
// The strip column: wide enough for its tags and scale, narrow enough that the row fits the screen.
constexpr int STRIP_WIDTH = 150;
constexpr int STEPS_WIDTH = 100;

QString qtr(const char* text) {
    return QString::fromUtf8(tr(text));
}

ChannelFrame* frame_of(PageObj* page) {
    return page_state<ChannelFrame>(page);
}

// --- drawing from values ---

void refresh_icon(ChannelFrame* s) {
    const QColor c = ui_channel_color(strip_color_get(s->kind, s->index));
    s->strip->setIcon(res_channel_icon_path(strip_icon_get(s->kind, s->index)), 204, c, 256);
}

void bind_filters(ChannelFrame* s) {
    for (int lp = 0; lp < 2; ++lp) {
        // Items 1 and 2, type and slope, share one code field, so a single binding fills both and
        // also sets the graph's filter type.
        const ParamId code = s->field_id(channel_eq_field(s->eq, lp, 1));
        const ParamId freq = s->field_id(channel_eq_field(s->eq, lp, 0));
        OptionTile* tile = s->options[size_t(lp)];
        EqFilter* f = lp ? s->graph->lpf() : s->graph->hpf();
        s->binder.bind(code, [tile, f](uint16_t v) {
            const FilterText t = format_filter(v);
            tile->setItem(1, QString::fromStdString(t.type));
            tile->setItem(2, QString::fromStdString(t.slope));
            eq_filter_set_type(f, v);
        });
        s->binder.bind(freq, [tile, f, freq](uint16_t) {
            tile->setItem(0, QString::fromStdString(format_param(freq)));
            eq_filter_set_freq(f, param_display_value(freq));
        });
    }
}

void bind_bands(ChannelFrame* s) {
    for (int band = 0; band < s->eq.bands; ++band) {
        EqFilter* f = s->graph->band(band);
        OptionTile* tile = s->options[size_t(band + 2)];
        for (int item = 0; item < 3; ++item) {
            const ParamId id = s->field_id(channel_eq_field(s->eq, band + 2, item));
            s->binder.bind(id, [tile, item, f, id](uint16_t) {
                tile->setItem(item, QString::fromStdString(format_param(id)));
                const double v = param_display_value(id);
                if (item == 0) eq_filter_set_freq(f, v);
                if (item == 1) eq_filter_set_gain(f, v);
                if (item == 2) eq_filter_set_q(f, v);
            });
        }
    }
}

void bind_sends(ChannelFrame* s) {
    for (size_t i = 0; i < s->sends.size(); ++i) {
        ParamTile* t = s->sends[i];
        const ChannelSend& d = s->send_defs[i];
        const ParamId id = s->field_id(d.field);
        // The level and the pre/post mark share one word: the text and the bar are read by id, the
        // mark straight from the flag bit in v.
        s->binder.bind(id, [t, id, d](uint16_t v) {
            t->setValue(QString::fromStdString(format_param(id)));
            if (d.bar) t->setLevel(param_percent_of(id));
            if (d.pre_post) t->setP((v & LEVEL_P_FLAG) != 0);
        });
    }
}

// The bottom label is tapped: the name is typed over it. An empty text gives the default name back.
void rename_from_label(ChannelFrame* s) {
    // Kind and index are copied now because the text arrives later, when the page may show another
    // channel.
    const int kind = s->kind, index = s->index;
    // s is passed along as the entry's owner, which is what lets text_entry_cancel_for(s) close it
    // on a channel change or a hide.
    text_entry_open(
        [s, kind, index](QWidget*, uint16_t, uint8_t, void*, const char* text) {
            if (index != s->index) return;
            strip_name_set_notify(strip_number(kind, index), text);
            // Read back rather than taken from text, so an empty entry shows the default name.
            s->strip->setNumber(QString::fromUtf8(strip_display_name(kind, index)));
        },
        nullptr, s->strip->numberLabel(), 0, TEXT_ENTRY_ALLOW_EMPTY, s,
        strip_name_get(strip_number(kind, index)));
}

void show_strip_texts(ChannelFrame* s) {
    ChannelStrip* cs = s->strip;
    // The names cross over: setName gets the strip's fixed default name, while the number label at
    // the bottom carries the name the user can change.
    cs->setName(QString::fromUtf8(strip_default_name(s->kind, s->index)));
    cs->setNumber(QString::fromUtf8(strip_display_name(s->kind, s->index)));
    cs->tagMute()->setText(qtr("静音"));
    cs->tagSolo()->setText(qtr("监听"));
    s->reset->setText(qtr("复位"));
    s->bypass->setText(qtr("直通"));
    s->options[0]->setTitle(qtr("高通"));
    s->options[1]->setTitle(qtr("低通"));
    for (size_t i = 0; i < s->sends.size(); ++i) s->sends[i]->setTitle(channel_send_title(s->send_defs[i]));
}

// A door stays checked while its own sub-page is the one shown in the floating host.
void draw_doors(ChannelFrame* s) {
    const bool open = floating_host_is_open(s->host) && s->host->current;
    for (auto& [button, id] : s->doors) button->setChecked(open && s->host->current->id() == id);
}

class HostWatch : public QObject {
public:
    // The host is the QObject parent and deletes the watcher, so nobody keeps a pointer to it.
    // s->host must be set before this runs.
    HostWatch(ChannelFrame* s) : QObject(s->host), s_(s) { s->host->installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        // Covers openings and closings that do not go through channel_frame_show_panel.
        if (e->type() == QEvent::Show || e->type() == QEvent::Hide) draw_doors(s_);
        return false;
    }

private:
    ChannelFrame* s_;
};

// --- selection ---

std::optional<EditTarget> resolve(ChannelFrame* s, QWidget* w) {
    // For an option tile the field follows from the tile's place and its chosen item; other
    // controls are asked through control_field. No chosen item or no field means there is nothing
    // to edit.
    EditTarget t;
    int field = 0;
    for (size_t i = 0; i < s->options.size(); ++i) {
        if (w != s->options[i]) continue;
        const int item = s->options[i]->selected();
        if (item < 0) return std::nullopt;
        field = channel_eq_field(s->eq, int(i), item);
        // The type and slope items choose from a list: no typing, and the slope steps in mode 1.
        if (i < 2 && item > 0) {
            t.typed = false;
            t.mode = item == 2 ? 1 : 0;
        }
    }
    if (!field) field = s->control_field(w);
    if (!field) return std::nullopt;
    if (!s->typed(field)) t.typed = false;
    t.id = s->field_id(field);
    return t;
}

// --- gestures ---

void select_tile_item(ChannelFrame* s, int tile, int item) {
    OptionTile* t = s->options[size_t(tile)];
    // The item must be chosen before the kit selects the tile, because resolve() reads it from the
    // tile.
    t->setSelected(item);
    s->kit->select(t);
    s->tile_chosen(t);
}

// A drag reports every pixel; only a change of the stored word is worth sending.
void write_if_changed(ChannelFrame* s, ParamId id, int raw) {
    // The cast comes before the comparison: a raw value of -1 is stored as 65535 and would
    // otherwise look changed on every move.
    if (dc_get(id) != uint16_t(raw)) s->binder.write(id, uint16_t(raw));
}

// A dragged handle writes its frequency (and a band its gain) and selects its tile's first item.
void on_graph(ChannelFrame* s, EqFilter* f) {
    // Stays -1 until the dragged handle is matched to a tile; a handle that matches none writes
    // nothing and selects nothing.
    int tile = -1;
    if (f->kind == EQ_HPF || f->kind == EQ_LPF) {
        tile = f->kind == EQ_LPF ? 1 : 0;
        write_if_changed(s, s->field_id(channel_eq_field(s->eq, tile, 0)),
                         display_to_raw_clamped(tile ? UNIT_LPF_FREQ : UNIT_HPF_FREQ, f->freq));
    }
    // The tile < 0 test skips the bands after a filter match and ends the loop once a band has
    // matched.
    for (int band = 0; band < s->eq.bands && tile < 0; ++band) {
        if (s->graph->band(band) != f) continue;
        tile = band + 2;
        write_if_changed(s, s->field_id(channel_eq_field(s->eq, tile, 0)),
                         display_to_raw_clamped(UNIT_EQ_FREQ, f->freq));
        write_if_changed(s, s->field_id(channel_eq_field(s->eq, tile, 1)),
                         display_to_raw_clamped(UNIT_EQ_GAIN, f->gain));
    }
    if (tile < 0) return;
    if (s->drag_reselects || s->kit->selected() != s->options[size_t(tile)]) select_tile_item(s, tile, 0);
}

void reset_eq(ChannelFrame* s) {
    // The group lives to the end of the function, so all the writes below fall inside one undo
    // step named after the button.
    UndoGroup step("复位", strip_number(s->kind, s->index));
    // Both ends are included: with eq_on 10 and reset_last 30 this makes 21 writes. The int
    // counter cannot wrap as a uint8_t would if reset_last were 255.
    for (int f = s->eq.eq_on; f <= s->eq.reset_last; ++f) {
        const ParamId id = s->field_id(f);
        s->binder.write(id, dc_default(id));
    }
}

void toggle_pre_post(ChannelFrame* s, uint8_t field) {
    const ParamId id = s->field_id(field);
    // XOR flips just the flag and keeps the level bits, so a second long press restores the word.
    s->binder.write(id, uint16_t(dc_get(id) ^ LEVEL_P_FLAG));
}

// Connected once for the page's life. The handlers ask for the channel's ids and the return
// context when they fire, so they follow a change of channel without being connected again, unlike
// the binder's callbacks, which hold fixed ids.
void connect_gestures(ChannelFrame* s) {
    QObject::connect(s->back, &ImageButton::clicked, s->page, [s] { return_ctx_go_back(s->ret); });
    QObject::connect(s->reset, &Button::clicked, s->page, [s] { reset_eq(s); });
    QObject::connect(s->bypass, &Button::clicked, s->page, [s] {
        const ParamId id = s->field_id(s->eq.eq_on);
        UndoGroup step("直通", strip_number(s->kind, s->index));
        // Any non-zero value counts as on and becomes 0; 0 becomes 1. The button's look changes
        // only when the value comes back through the binder.
        s->binder.write(id, dc_get(id) == 0 ? 1 : 0);
    });
    s->graph->setCallback([s](EqGraph*, int event, EqFilter* f) {
        if (event == EQ_EVENT_DRAGGED && f) on_graph(s, f);
    });
    for (size_t i = 0; i < s->sends.size(); ++i) {
        const ChannelSend& d = s->send_defs[i];
        if (d.pre_post) edit_long_press(s->sends[i], [s, field = d.field] { toggle_pre_post(s, field); });
    }
    // Only doors already added are connected, so channel_frame_add_door has to be called before
    // channel_frame_finish.
    for (const auto& door : s->doors) {
        const uint16_t id = door.second;
        QObject::connect(door.first, &Button::clicked, s->page, [s, id] { channel_frame_show_panel(s, id); });
    }
    QObject::connect(s->steps, &StepColumn::step, s->page, [s](int dir) { s->kit->step(dir); });
    s->steps->setDragSource([s] { return s->kit->drag_px(); });
}

} // namespace

// A band takes four fields, of which items 0 to 2 reach the first three. Item 1 of tile 3, the
// second band's gain, is band0 + 4 * (3 - 2) + 1 = band0 + 5.
uint8_t channel_eq_field(const ChannelEq& eq, int tile, int item) {
    if (tile < 2) {
        if (item == 0) return tile ? eq.lpf_freq : eq.hpf_freq;
        return tile ? eq.lpf_code : eq.hpf_code;
    }
    return uint8_t(eq.band0 + 4 * (tile - 2) + item);
}

QString channel_send_title(const ChannelSend& send) {
    // target counts within target_kind, so effect units are sorted out before it is compared with
    // bus numbers.
    if (send.target_kind == STRIP_FX) return QString::fromUtf8(strip_default_name(STRIP_FX, send.target));
    if (send.target == BUS_MAIN_L) return qtr("主输出(左)");
    if (send.target == BUS_MAIN_R) return qtr("主输出(右)");
    // The number goes in by text replacement, so a translation must keep a literal %d. Buses count
    // from 0: target 2 reads as 3.
    if (strip_is_link_first(STRIP_BUS, send.target))
        return qtr("辅助输出%d").replace(QStringLiteral("%d"), QString::number(send.target + 1));
    return QString::fromUtf8(strip_default_name(STRIP_BUS, send.target));
}

// Tiles, gestures, reset and bypass all get their ids here, so an override redirects them
// together.
ParamId ChannelFrame::field_id(int field) const {
    return param_id(kind, index, field);
}

int ChannelFrame::control_field(QWidget* control) const {
    return field_tag_get(control);
}

bool ChannelFrame::typed(int) const {
    return true;
}

// --- building ---

QWidget* channel_frame_create(PageObj* page, std::unique_ptr<ChannelFrame> state) {
    ChannelFrame* s = state.get();
    page->set_state(std::move(state));
    s->page = page;
    // The page paints its own background: a style sheet would cascade onto every label inside
    // (the strip's icon among them) and paint them over what lies behind.
    ui_set_size(page, UI_PCT(100), UI_PCT(100));
    ui_set_pad(page, 0);
    ui_fill_background(page, PAGE_BG);
    ui_flex(page, UiFlow::Row, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
    UiBox* area = ui_obj_create(page);
    ui_box_style(area, -1, UI_PCT(100), 4, 0, 0, 0, 0);
    ui_flex(area, UiFlow::Column, UiAlign::Start, UiAlign::Start, UiAlign::Start, 8);
    return area;
}

Button* channel_frame_make_button(QWidget* parent, const char* text, QColor active) {
    auto* b = new Button(parent);
    b->setText(qtr(text));
    b->setColors(color565(BUTTON_BG), active);
    b->setMinimumHeight(48);
    return b;
}

void channel_frame_build_top(ChannelFrame* s, QWidget* area, int height_pct,
                             std::span<const double> band_hz) {
    UiBox* top = ui_obj_create(area);
    ui_box_style(top, UI_PCT(100), UI_PCT(height_pct), 4, 0, 0, 0, 0);
    ui_flex(top, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    UiBox* tools = ui_obj_create(top);
    ui_box_style(tools, 130, UI_PCT(100), 16, 0, 0, 0, 0);
    ui_flex(tools, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 24);
    s->back = new ImageButton("res/common/img_back.png", 0x051F, tools);
    ui_flex_add(s->back);
    s->reset = channel_frame_make_button(tools, "复位", color565(0xFA08));
    s->bypass = channel_frame_make_button(tools, "直通", color565(0xFA08));
    s->bypass->setCheckable(false); // the value decides, through the binder
    for (Button* b : {s->reset, s->bypass}) {
        b->setBorder(2, color565(0x52CB));
        ui_set_size(b, UI_PCT(100), 48);
        ui_flex_add(b);
    }
    s->graph = eq_graph_create_channel(top, band_hz);
    ui_set_grow(s->graph, 1);
    ui_set_size(s->graph, -1, UI_PCT(100));
    ui_flex_add(s->graph);
}

OptionTile* channel_frame_make_option(ChannelFrame* s, QWidget* parent, int i) {
    auto* t = new OptionTile(parent);
    t->setTitle(i == 0 ? qtr("高通") : i == 1 ? qtr("低通") : QString::number(i - 1));
    t->setMinimumWidth(120);
    // Slots are made on demand, so tiles may be built in any order; a skipped slot holds nullptr
    // and must be filled before channel_frame_finish hands every slot to the kit.
    if (size_t(i) >= s->options.size()) s->options.resize(size_t(i) + 1);
    s->options[size_t(i)] = t;
    return t;
}

QWidget* channel_frame_build_options(ChannelFrame* s, QWidget* parent) {
    UiBox* tiles = ui_obj_create(parent);
    ui_box_style(tiles, UI_PCT(100), -1, 0, 0, 0, 0, 0);
    ui_flex(tiles, UiFlow::Row, UiAlign::Start, UiAlign::Center, UiAlign::Start, 8);
    for (int i = 0; i < 2 + s->eq.bands; ++i) {
        OptionTile* t = channel_frame_make_option(s, tiles, i);
        ui_set_size(t, -1, UI_PCT(100));
        ui_set_grow(t, 1);
        ui_flex_add(t);
    }
    return tiles;
}

ParamTile* channel_frame_make_tile(QWidget* parent, const QString& title, const QString& value, int field) {
    auto* t = new ParamTile(parent);
    t->setTitle(title);
    t->setValue(value);
    t->setMinimumWidth(90);
    // resolve() finds the field through this tag, by way of control_field, when the tile is
    // selected.
    field_tag_set(t, field);
    ui_flex_add(t);
    return t;
}

QWidget* channel_frame_build_sends(ChannelFrame* s, QWidget* parent, std::span<const ChannelSend> sends,
                                   int columns) {
    // Only a view is kept, so the array behind it must live as long as the frame.
    s->send_defs = sends;
    UiBox* box = ui_obj_create(parent);
    ui_box_style(box, -1, UI_PCT(100), 0, 0, 0, 0, 0);
    ui_flex(box, UiFlow::RowWrap, UiAlign::SpaceEvenly, UiAlign::Start, UiAlign::SpaceEvenly, 8);
    // Rounded up: 8 sends in 3 columns need (8 + 3 - 1) / 3 = 3 rows, and a tile then gets (100 -
    // 6) / 3 = 31 % of the width and (100 - 12) / 3 = 29 % of the height. Rows and columns are
    // divisors, so there must be at least one send and one column.
    const int rows = int(sends.size() + size_t(columns) - 1) / columns;
    // Shares that leave room for the gaps between the tiles.
    const int w = (100 - 2 * columns) / columns, h = (100 - 4 * rows) / rows;
    for (const ChannelSend& d : sends) {
        ParamTile* t = channel_frame_make_tile(box, channel_send_title(d), QStringLiteral("0.0dB"), d.field);
        t->setPShown(d.pre_post);
        ui_set_size(t, UI_PCT(w), UI_PCT(h));
        // Kept in the order of send_defs, because bind_sends and connect_gestures pair the two by
        // position.
        s->sends.push_back(t);
    }
    return box;
}

void channel_frame_separator(QWidget* parent, int height_pct) {
    UiBox* sep = ui_obj_create(parent);
    ui_box_style(sep, 1, UI_PCT(height_pct), 0, 255, 0x52CB, 0, 0);
}

void channel_frame_add_door(ChannelFrame* s, Button* b, uint16_t id) {
    s->doors.emplace_back(b, id);
}

void channel_frame_finish(ChannelFrame* s) {
    PageObj* page = s->page;
    s->steps = new StepColumn(page);
    ui_set_size(s->steps, STEPS_WIDTH, UI_PCT(100));
    ui_flex_add(s->steps);
    s->strip = new ChannelStrip(page);
    ui_set_size(s->strip, STRIP_WIDTH, UI_PCT(100));
    ui_flex_add(s->strip);
    s->strip->setBackground(color565(BUTTON_BG));
    s->strip->setTextColor(color565(0xFFFF));
    s->strip->setMeters(0);
    s->strip->setMeterRange(-1, 0, 120);
    // The strip's own page is open already: "进入" would only open it again, losing the selection
    // and the way back.
    s->strip->tagEnter()->hide();
    s->host = floating_host_create(page);
    new HostWatch(s);

    s->kit = std::make_unique<EditKit>(page, [s](QWidget* w) { return resolve(s, w); });
    // The kit gets only the tiles that exist now; ones made later have to be added by the page
    // itself.
    for (OptionTile* t : s->options) s->kit->add(t);
    for (ParamTile* t : s->sends) s->kit->add(t);
    connect_gestures(s);
}

// --- opening ---

bool channel_frame_open_begin(ChannelFrame* s, int kind, int index, const char* page_name) {
    // Checked before anything changes, so a refused open leaves the page on its former channel.
    if (kind != s->kind || !strip_index_valid(kind, index)) {
        log_printf("%s page: no channel %d of kind %d\n", page_name, index, kind);
        return false;
    }
    // The frame only reads returning; the page that sets it also has to clear it, or later opens
    // would keep the old context.
    if (!s->returning) s->ret = return_ctx_current();
    // The selection, the typed entry and the sub-page all belong to the former channel, so they
    // are closed before index changes.
    s->kit->clear();
    text_entry_cancel_for(s);
    // A panel key may switch channels under an open panel: it closes, and opens again for the new
    // channel only when asked.
    floating_host_close(s->host);
    // The rename panel names the channel it was opened for: left open over another channel, its
    // OK would store on a strip the operator no longer sees.
    if (index != s->index) rename_panel_close();
    // From here field_id gives the new channel's ids, while the bindings still hold the old ones
    // until channel_frame_bind runs.
    s->index = index;
    s->page->set_channel(index);
    return true;
}

void channel_frame_bind(ChannelFrame* s) {
    show_strip_texts(s);
    ParamBinder& b = s->binder;
    // Bindings hold ids fixed when they were made, so they are dropped and built anew for each
    // channel. This also drops the page's own, which must therefore be bound after this function.
    b.clear();
    bind_strip(b, s->strip, s->kind, s->index, [s](int code) {
        if (code == STRIP_CODE_NUMBER) rename_from_label(s);
    });
    b.bind(s->field_id(s->eq.eq_on), [s](uint16_t v) { s->bypass->setChecked(v == 0); });
    // The strip's own icon and colour words: ids of other strips (and the word after the 64 icon
    // ids) never reach it.
    const int n = strip_number(s->kind, s->index);
    b.bind(ParamId(PARAM_STRIP_ICON_BASE + n), [s](uint16_t) { refresh_icon(s); });
    b.bind(ParamId(PARAM_STRIP_COLOR_BASE + n), [s](uint16_t) { refresh_icon(s); });
    bind_filters(s);
    bind_bands(s);
    bind_sends(s);
}

void channel_frame_open_end(ChannelFrame* s) {
    s->binder.refresh();
    refresh_icon(s);
    s->meters.start();
}

void channel_frame_rename(ChannelFrame* s) {
    // Behind the modal panel the encoder and the wheel must not step a tile chosen before.
    s->kit->clear();
    text_entry_cancel_for(s);
    rename_panel_open(s->kind, s->index);
}

void channel_frame_show_panel(ChannelFrame* s, uint16_t id) {
    s->kit->clear();
    floating_host_open(s->host, id, s->kind, s->index);
    // Called outright because a host that is already visible gets no Show event when its sub-page
    // changes.
    draw_doors(s);
}

// --- page callbacks ---

namespace {

void channel_frame_on_show(PageObj* page) {
    ChannelFrame* s = frame_of(page);
    if (!s) return;
    if (!s->returning) s->ret = return_ctx_current();
    s->kit->clear();
    s->shown();
    s->meters.start();
}

void channel_frame_on_hide(PageObj* page) {
    ChannelFrame* s = frame_of(page);
    if (!s) return;
    s->meters.stop();
    s->kit->clear();
    text_entry_cancel_for(s);
    s->hidden();
}

void channel_frame_on_encoder(PageObj* page, uint16_t control, int step) {
    ChannelFrame* s = frame_of(page);
    // Only control 2 steps the selected value, by the same call as the stepping column; other
    // controls are ignored.
    if (s && control == 2) s->kit->step(step);
}

void channel_frame_on_param(PageObj* page, uint16_t id, uint16_t value, bool) {
    if (ChannelFrame* s = frame_of(page)) s->binder.on_param(id, value);
}

void channel_frame_on_name(PageObj* page, uint8_t strip, const char*) {
    ChannelFrame* s = frame_of(page);
    // Names of other strips are ignored. The text passed in is not used either: the display name
    // is looked up again, as in show_strip_texts.
    if (!s || strip != strip_number(s->kind, s->index)) return;
    s->strip->setNumber(QString::fromUtf8(strip_display_name(s->kind, s->index)));
}

int channel_frame_host_count(PageObj*) {
    return 1;
}

PageHost* channel_frame_host_at(PageObj* page, int i) {
    ChannelFrame* s = frame_of(page);
    return s && i == 0 ? s->host : nullptr;
}

} // namespace

PageInfo channel_frame_page_info(uint16_t id, const char* name, void (*create)(PageObj*, uint16_t),
                                 void (*open)(PageObj*, int, int)) {
    // The shared callbacks find their data through frame_of, so create must give the page a
    // ChannelFrame as its state.
    return {
        .id = id,
        .name = name,
        .create = create,
        .on_hide = channel_frame_on_hide,
        .on_show = channel_frame_on_show,
        .on_open = open,
        .on_encoder = channel_frame_on_encoder,
        .on_param = channel_frame_on_param,
        .on_name = channel_frame_on_name,
        .host_count = channel_frame_host_count,
        .host_at = channel_frame_host_at,
    };
}

// --- accessors ---

OptionTile* channel_frame_option(const ChannelFrame* s, int i) {
    return s && i >= 0 && size_t(i) < s->options.size() ? s->options[size_t(i)] : nullptr;
}

ParamTile* channel_frame_send(const ChannelFrame* s, int i) {
    return s && i >= 0 && size_t(i) < s->sends.size() ? s->sends[size_t(i)] : nullptr;
}

QWidget* channel_frame_selected(const ChannelFrame* s) {
    // The kit is made in channel_frame_finish, so a frame has to be finished before it is asked
    // for its selection.
    return s ? s->kit->selected() : nullptr;
}

uint16_t channel_frame_selected_id(const ChannelFrame* s) {
    return s ? s->kit->id() : PARAM_UNDEF;
}

QWidget* channel_frame_button(const ChannelFrame* s, const char* which) {
    if (!s || !which) return nullptr;
    const std::string w = which;
    if (w == "back") return s->back;
    if (w == "reset") return s->reset;
    if (w == "bypass") return s->bypass;
    return nullptr;
}
