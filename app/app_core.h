// The application's spine without a screen: its state, the debug options, the once-a-second
// housekeeping (link watchdog, heartbeats, re-open, deferred full sync), the main-loop
// semaphore and the version text. Qt-free, so tests drive it with a fake clock.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

// The link's flags and the debug options live with the link; the application sets them.
#include "app/protocol/link_state.h"

// --- application state (main thread only) ---
extern bool link_alive_prev;    // link_alive at the previous housekeeping tick
extern int reconnect_countdown; // housekeeping ticks before the transport is re-opened
extern bool synced_once;        // a full synchronisation was started at least once
extern bool link_processing;    // gates link_poll in the main loop
extern bool quit_requested;     // the window was closed

// Link watchdog window and re-open period.
inline constexpr uint32_t LINK_TIMEOUT_MS = 5100;
inline constexpr int RECONNECT_TICKS = 10;
inline constexpr uint32_t HOUSEKEEPING_PERIOD_MS = 1000;
inline constexpr uint32_t FULL_SYNC_DELAY_MS = 1000;

// What housekeeping needs of the link, the datacenter and the screen. Start-up installs the real
// functions; tests install recording fakes. Every entry may be empty (then it is skipped;
// link_type defaults to the built-in type).
struct AppCoreOps {
    std::function<int()> link_type; // 1 serial, 2 UDP, 3 TCP, 4 none, 5 disabled
    std::function<void()> link_open;
    std::function<void()> link_close;
    std::function<void()> send_hello;       // the hello frame
    std::function<void()> send_layer_query; // the text query "LAYER="
    std::function<void(uint16_t id)> dc_request;
    std::function<void(uint16_t first, uint16_t last)> dc_request_range;
    std::function<void()> dc_request_all;
    std::function<bool()> devlist_exists; // the device list page is up
};
AppCoreOps& app_core_ops();

// Back to the initial state (variables, options, ops, pending sync). Tests call it in SetUp.
void app_core_init();

// Every core module back to its start state, in the one order that works: the link, the
// application state and the hooks first, then the tables the datacenter is filled from, then the
// datacenter itself. Start-up, every test fixture and the benchmarks call this and nothing else.
void core_reset();

// One housekeeping pass (every 1000 ms).
void housekeeping_tick();
// Runs what is due by tick_ms: the full synchronisation scheduled 1000 ms after the link came
// up. Called on every main-loop step.
void app_core_poll();
// The deferred full synchronisation (honours no_reconnect once synced).
void full_sync_once();
// A full sync is scheduled and not yet run.
bool full_sync_pending();

// parse_number (identity codes, decimal or hex) lives with the other text-to-number code.
#include "app/model/number_text.h"

// "v1.0.YY.MMDD" from the build date; app_version_from_date takes a date text as __DATE__
// writes it ("Mmm dd yyyy"); an unknown month counts as 1.
std::string app_version_string();
std::string app_version_from_date(const char* build_date);
