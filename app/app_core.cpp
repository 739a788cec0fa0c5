/*
 * Watches the mixer link and turns changes of its state into calls on the installed ops and the UI
 * hooks. housekeeping_tick compares link_alive with its value at the previous pass, and a link
 * that comes up schedules a full sync, which app_core_poll later runs from the main loop. Both
 * share plain, unlocked state, so they must run on one thread. core_reset empties the ops table,
 * so callbacks have to be installed after it.
 */
#include "app/app_core.h"

#include "app/base/call_if_set.h"
#include "app/base/config.h"
#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/defaults.h"
#include "app/protocol/dispatch.h"
#include "app/protocol/media_client.h"
#include "app/protocol/media_player.h"
#include "app/protocol/panel.h"
#include "app/protocol/safety_snapshot.h"
#include "app/protocol/transport.h"
#include "app/protocol/ui_hooks.h"
#include "app/protocol/undo_journal.h"
#include "app/show_file.h"
#include "platform/posix/host_services.h"

#include <cctype>
#include <cstdio>
#include <cstring>

bool link_alive_prev = false;
int reconnect_countdown = RECONNECT_TICKS;
bool synced_once = false;
bool link_processing = false;
bool quit_requested = false;

namespace {

AppCoreOps g_ops;
bool g_sync_pending = false;
uint32_t g_sync_due = 0;
bool g_touch_blocked = false;

// Status parameters the console polls every second while a mixer page is up.
constexpr uint16_t PARAM_ONLINE_LOCK = 1;
constexpr uint16_t PARAM_STATUS_FIRST = 5279;
constexpr uint16_t PARAM_STATUS_LAST = 5292;
constexpr uint16_t PARAM_STATUS_EXTRA = 5280;

int link_type() {
    return g_ops.link_type ? g_ops.link_type() : cfg::LINK_TYPE_DEFAULT;
}

// TCP to the local service and "none" are the transports that must be re-created to reconnect;
// UDP and serial recover by themselves once the mixer answers again.
bool link_reopens() {
    int t = link_type();
    return t == 3 || t == 4;
}

// Reached both when the watchdog times out and when link_alive was cleared elsewhere. Restarting
// the countdown here gives a closed transport its full wait before it is opened again.
void link_lost_actions() {
    ui_hook_call(ui_hooks().link_state, false);
    if (link_reopens()) {
        call_if_set(g_ops.link_close);
        reconnect_countdown = RECONNECT_TICKS;
    }
}

} // namespace

AppCoreOps& app_core_ops() {
    return g_ops;
}

void app_core_init() {
    link_state_reset();
    link_alive_prev = false;
    reconnect_countdown = RECONNECT_TICKS;
    synced_once = false;
    link_processing = false;
    quit_requested = false;
    g_ops = AppCoreOps{};
    g_sync_pending = false;
    g_sync_due = 0;
    g_touch_blocked = false;
}

void core_reset() {
    link_reset();
    app_core_init();
    ui_hooks_reset();
    dispatch_reset();
    panel_init();
    media_init();
    player_reset();
    strips_init();
    param_attrs_init();
    lang_init();
    defaults_init();
    dc_env_reset();
    dc_init();
    show_reset();
    undo_reset();
    snapshot_reset();
}

void housekeeping_tick() {
    // Touches are swallowed while the panel drives the console in a special mode; mode 1 leaves
    // the player usable.
    const auto& player = ui_hooks().player_is_current;
    bool free_touch = panel_mode == 0 || (panel_mode == 1 && player && player());
    // The two flags are normally opposites, so equal values mean the state has changed; the hook
    // runs once per change, not every second.
    if (free_touch == g_touch_blocked) {
        g_touch_blocked = !free_touch;
        ui_hook_call(ui_hooks().touch_block, g_touch_blocked);
    }

    if (!no_online_lock && !local_device && heartbeat_enabled)
        call_if_set(g_ops.dc_request, PARAM_ONLINE_LOCK);

    bool devlist_up = g_ops.devlist_exists && g_ops.devlist_exists();
    if (!devlist_up && heartbeat_enabled) {
        call_if_set(g_ops.dc_request_range, PARAM_STATUS_FIRST, PARAM_STATUS_LAST);
        call_if_set(g_ops.dc_request, PARAM_STATUS_EXTRA);
    }

    // The unsigned difference survives a wrap of tick_ms: last_rx_tick 0xFFFFFF00 and now
    // 0x00000100 give 512 ms.
    if (link_alive && uint32_t(tick_ms() - last_rx_tick) >= LINK_TIMEOUT_MS) {
        link_alive = false;
        link_lost_actions();
    } else if (link_alive && !link_alive_prev) {
        ui_hook_call(ui_hooks().link_state, true);
        call_if_set(g_ops.send_hello);
        call_if_set(g_ops.send_layer_query);
        // One pending sync at a time: a link that flaps before it runs still syncs once.
        g_sync_pending = true;
        g_sync_due = tick_ms() + FULL_SYNC_DELAY_MS;
    } else if (!link_alive && link_alive_prev) {
        link_lost_actions();
    }
    // Must come after the branches above, which need the old value, and before the early return
    // below, or the same change would be handled again on the next tick.
    link_alive_prev = link_alive;

    if (!link_alive && link_reopens()) {
        if (reconnect_countdown != 0) {
            // The pass that detects the loss already counts: 10 becomes 9 there, and the transport
            // is opened nine passes later, when the count reaches 0.
            --reconnect_countdown;
            if (reconnect_countdown != 0) return;
        }
        reconnect_countdown = RECONNECT_TICKS;
        call_if_set(g_ops.link_close);
        call_if_set(g_ops.link_open);
    }
}

void app_core_poll() {
    // The signed difference keeps the order across a wrap: due at 0x00000010 and now 0xFFFFFFF0
    // give -32, so the sync still waits.
    if (g_sync_pending && int32_t(tick_ms() - g_sync_due) >= 0) {
        g_sync_pending = false;
        full_sync_once();
    }
}

bool full_sync_pending() {
    return g_sync_pending;
}

void full_sync_once() {
    if (no_reconnect && synced_once) return;
    call_if_set(g_ops.dc_request_all);
    synced_once = true;
}

std::string app_version_from_date(const char* build_date) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int month = 1;
    for (int i = 0; i < 12; ++i)
        if (std::strncmp(build_date, months[i], 3) == 0) month = i + 1;
    int day = 0, year = 2000;
    // __DATE__ pads a one-digit day with a space, which %d skips: "Jan  5 2025" gives
    // v1.0.25.0105. A shorter text keeps day 0 and year 2000.
    if (std::strlen(build_date) >= 11) {
        std::sscanf(build_date + 4, "%d %d", &day, &year);
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "v1.0.%02d.%02d%02d", (year - 2000) % 100, month, day % 100);
    return buf;
}

std::string app_version_string() {
    return app_version_from_date(__DATE__);
}
