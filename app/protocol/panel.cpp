#include "app/protocol/panel.h"

#include "app/base/log.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/link_state.h"
#include "app/protocol/panel_state.h"
#include "app/protocol/ui_hooks.h"
#include "platform/posix/host_services.h"

namespace {

PanelState g_panel;

// Page ids of the page registry.
constexpr int PAGE_HOME = 2;
constexpr int PAGE_BRIEF = 3;
constexpr int PAGE_LAYER = 4;
constexpr int PAGE_PLAYER = 9;
constexpr int PAGE_SETTING = 10;

void ui_page_open(int id) {
    ui_hook_call(ui_hooks().page_open, id);
}
void ui_notify_open(int id, int a, int b, bool deep) {
    ui_hook_call(ui_hooks().page_notify_open, id, a, b, deep);
}

} // namespace

PanelState& panel_state() {
    return g_panel;
}

void panel_init() {
    g_panel = PanelState{};
}

// --- timers ---

void panel_timer_start(PanelTimer& t, uint32_t period) {
    t.on = true;
    t.period = period;
    t.due = tick_ms() + period;
}

void panel_timer_stop(PanelTimer& t) {
    t.on = false;
}

bool panel_timer_fired(PanelTimer& t, bool repeat) {
    if (!t.on || static_cast<int32_t>(tick_ms() - t.due) < 0) return false;
    if (repeat)
        t.due += t.period;
    else
        t.on = false;
    return true;
}

void panel_poll() {
    PanelState& s = g_panel;
    if (panel_timer_fired(s.refresh, false)) panel_update();
    if (panel_timer_fired(s.mute_blink, true)) panel_mute_blink_tick();
    if (panel_timer_fired(s.mode_blink, true)) panel_mode_blink_tick();
    if (panel_timer_fired(s.scene_blink, true)) panel_scene_blink_tick();
    // Last, so that lights changed by the timers above go out with this send.
    if (panel_timer_fired(s.led_send, false)) panel_led_send_now();
}

// --- shared helpers ---

bool panel_drives_surface() {
    return local_device || panel_takeover;
}

// The mixer's lock, not the lock screen's visibility: the prompt opened to lock freezes nothing.
bool panel_screen_locked() {
    return dc_get(DC_LOCK_ID) != 0;
}

bool panel_position_strip(int pos, uint8_t* kind, uint8_t* index) {
    if (pos < 0 || pos >= panel_main_slot()) return false;
    return layer_find_pos(g_panel.layer, pos, kind, index);
}

// --- datacenter and dispatcher entry points ---

void panel_param(ParamId id) {
    if (id > DC_LAST_ID || !panel_drives_surface()) return;
    const uint8_t owner = param_attr_owner(id);
    if (owner < OWNER_INPUT || owner > OWNER_MUTE_GROUP) return;
    if (!g_panel.refresh.on) panel_timer_start(g_panel.refresh, PANEL_REFRESH_MS);
}

void panel_read_finished() {
    panel_refresh();
    panel_faders_refresh();
    const uint16_t m = dc_get(PANEL_MODE_PARAM);
    panel_set_mode(m == 1 || m == 2 ? m : 0);
}

// --- layer and navigation ---

int panel_layer_get() {
    return g_panel.layer;
}

void panel_layer_set(int n) {
    if (n >= 0 && n < layer_count()) g_panel.layer = n;
}

void select_layer(int n) {
    if (n < 0 || n >= layer_count()) return;
    g_panel.layer = n;
    ui_page_open(PAGE_LAYER);
    ui_notify_open(PAGE_LAYER, 0, -1, false);
    panel_refresh();
    panel_faders_refresh();
}

void open_strip_page(int kind, int index) {
    // An index past the kind's channels would make the page read and write the ids of the next
    // owner (a bus page for bus 18 resets DCA and mute-group fields).
    if (!strip_index_valid(kind, index)) {
        log_printf("open strip page: no channel %d of kind %d\n", index, kind);
        return;
    }
    // Pages 5..8 are "input", "efx", "output" and "dca", in the order of the strip kinds.
    ui_page_open(4 + kind);
    ui_notify_open(PAGE_HOME, kind, index, true);
}

void open_overview(int strip) {
    uint8_t kind = 0, index = 0;
    int a = 0, b = -1;
    if (strip != -1 && strip_lookup(strip, &kind, &index)) {
        a = kind;
        b = index;
    }
    ui_page_open(PAGE_BRIEF);
    ui_notify_open(PAGE_HOME, a, b, false);
}

void open_player(int arg) {
    ui_page_open(PAGE_PLAYER);
    ui_notify_open(PAGE_PLAYER, 0, arg, true);
}

void open_settings() {
    ui_page_open(PAGE_SETTING);
    ui_notify_open(PAGE_SETTING, 0, 0, false);
}
