// The frame the channel editing pages (input, effects, output) are built on: the page's row with
// the editing area, the stepping column and the channel strip; the tool column (Back, "复位",
// "直通") beside the EQ graph; the filter and band option tiles bound to the graph; the send tiles;
// the strip's rename by its label and its icon; the floating host with the buttons that open its
// sub-pages; the editing kit; and the page callbacks they share. Each page adds its own tiles and
// the rules of its channel kind.
#pragma once

#include "app/model/param_ids.h"
#include "ui/framework/edit_kit.h"
#include "ui/framework/meter_service.h"
#include "ui/framework/page.h"
#include "ui/framework/param_binder.h"
#include "ui/framework/return_ctx.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

class Button;
class ChannelStrip;
class EqGraph;
class ImageButton;
class OptionTile;
class PageHost;
class ParamTile;
class QColor;
class QWidget;
class StepColumn;

// Where a kind's EQ sits among its channel's fields.
struct ChannelEq {
    uint8_t hpf_code, hpf_freq, lpf_code, lpf_freq;
    uint8_t band0; // band 1's frequency, gain and Q; every next band 4 fields on
    int bands;
    uint8_t eq_on;      // 0 = bypassed
    uint8_t reset_last; // "复位" restores eq_on..reset_last
};

// The field option tile `tile` (0 high-pass, 1 low-pass, 2.. the bands) edits with item 0..2: a
// filter's frequency, then its type and slope, which share the filter code; a band's frequency,
// gain and Q.
uint8_t channel_eq_field(const ChannelEq& eq, int tile, int item);

// One send tile: its field, whether a long press toggles the pre/post mark ("P"), whether it shows
// a level bar, and the bus (STRIP_BUS index) or effect unit (STRIP_FX index) it feeds.
struct ChannelSend {
    uint8_t field;
    int target_kind, target;
    bool pre_post, bar;
};
// "辅助输出%d" for a fixed stereo aux pair's left bus, the default name of any other aux bus or of
// an effect unit, "主输出(左)" / "主输出(右)" for the main buses.
QString channel_send_title(const ChannelSend& send);

struct ChannelFrame : PageState {
    ChannelFrame(int kind, const ChannelEq& eq) : kind(kind), eq(eq) {}

    const int kind; // STRIP_INPUT, STRIP_FX or STRIP_BUS
    const ChannelEq& eq;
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
    Button *reset = nullptr, *bypass = nullptr;
    EqGraph* graph = nullptr;
    std::vector<OptionTile*> options; // 0 high-pass, 1 low-pass, then the bands
    std::span<const ChannelSend> send_defs;
    std::vector<ParamTile*> sends;
    StepColumn* steps = nullptr;
    ChannelStrip* strip = nullptr;
    PageHost* host = nullptr;
    // A graph drag selects its handle's tile at item 0 on every move (false: only when that tile
    // is not the selected one, so an item chosen on it stays).
    bool drag_reselects = true;
    // Buttons that open a sub-page in the floating host: checked while their sub-page is shown.
    std::vector<std::pair<Button*, uint16_t>> doors;

    // The id of one of the channel's fields (a stereo input sends to the main bus as one).
    virtual ParamId field_id(int field) const;
    // The field a tapped control edits when it is no option tile (its field tag by default).
    virtual int control_field(QWidget* control) const;
    // Whether a field's value can be typed (the pencil is offered).
    virtual bool typed(int field) const;
    // The page's own part of show, hide and of an option tile chosen by a graph drag.
    virtual void shown() {}
    virtual void hidden() {}
    virtual void tile_chosen(OptionTile*) {}
};

// --- building ---
// The page as a row: background, then what the page builds, the stepping column and the strip
// (channel_frame_finish). The page's editing area goes into the returned column.
QWidget* channel_frame_create(PageObj* page, std::unique_ptr<ChannelFrame> state);
// The row of the tool column and the EQ graph (bands drawn flat at band_hz), height_pct of the area.
void channel_frame_build_top(ChannelFrame* s, QWidget* area, int height_pct, std::span<const double> band_hz);
// A row of the filter and band option tiles, growing to share the width.
QWidget* channel_frame_build_options(ChannelFrame* s, QWidget* parent);
// One option tile for tile i (titles "高通", "低通", then the band number).
OptionTile* channel_frame_make_option(ChannelFrame* s, QWidget* parent, int i);
// The send tiles in rows of `columns`, growing to fill their box.
QWidget* channel_frame_build_sends(ChannelFrame* s, QWidget* parent, std::span<const ChannelSend> sends,
                                   int columns);
// A tile of `field` with a title and a starting value, added to its parent's flex layout.
ParamTile* channel_frame_make_tile(QWidget* parent, const QString& title, const QString& value, int field);
// A box of the page's button style; active: its pressed (and checked) colour.
Button* channel_frame_make_button(QWidget* parent, const char* text, QColor active);
// A 1-px vertical separator.
void channel_frame_separator(QWidget* parent, int height_pct);
// A button that opens sub-page `id` of the floating host (closing the selection first).
void channel_frame_add_door(ChannelFrame* s, Button* b, uint16_t id);
// The stepping column, the strip, the floating host and the editing kit over every option and
// send tile; the shared gestures are connected. The page adds its own tiles to the kit afterwards.
void channel_frame_finish(ChannelFrame* s);

// --- opening ---
// The checks and clean-up every open starts with: false (logged, nothing done) for an index the
// kind does not have; otherwise the return context, selection, entry and floating host are reset
// and the index taken.
bool channel_frame_open_begin(ChannelFrame* s, int kind, int index, const char* page_name);
// The strip's names and tags, the shared bindings (strip, bypass, icon, filters, bands, sends),
// then the page binds its own (other: strip codes the binding does not handle).
void channel_frame_bind(ChannelFrame* s);
// Draws every bound value and the icon, and starts the meters (bound by the page beforehand).
void channel_frame_open_end(ChannelFrame* s);
// The rename panel over the channel shown, with the page's selection cleared.
void channel_frame_rename(ChannelFrame* s);
// Shows sub-page id in the floating host for the channel shown.
void channel_frame_show_panel(ChannelFrame* s, uint16_t id);

// --- page callbacks ---
// A channel page's registration record: its own create and open, the frame's other callbacks.
PageInfo channel_frame_page_info(uint16_t id, const char* name, void (*create)(PageObj*, uint16_t),
                                 void (*open)(PageObj*, int, int));

// --- the pages' test accessors ---
OptionTile* channel_frame_option(const ChannelFrame* s, int i);
ParamTile* channel_frame_send(const ChannelFrame* s, int i);
QWidget* channel_frame_selected(const ChannelFrame* s);
uint16_t channel_frame_selected_id(const ChannelFrame* s);
// "back", "reset", "bypass"; nullptr for any other name.
QWidget* channel_frame_button(const ChannelFrame* s, const char* which);
