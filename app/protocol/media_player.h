// The media player's logic without widgets: what the player page shows of the media unit, the
// stick's library (scanned or taken from the cache file), the claim on the player that only one
// client may hold, and the timers of the page (file-tap debounce, browsing hold, keep-alive,
// source-switch hold, record blink, scan back-off), all driven by tick_ms from player_poll.
// The page installs PlayerView and redraws from player_state() when told what changed.
#pragma once

#include <cstdint>
#include <functional>

#include "app/model/param_ids.h"
#include "app/protocol/media_client.h"
#include "app/protocol/playlist_cache.h"

// Who holds the player: 5282..5285 the holder's identity (bit 15 of 5282 = held), 5286..5289
// this console's identity as the mixer sees it, 5290 the claim.
inline constexpr ParamId PARAM_PLAYER_HOLDER = 5282;
inline constexpr ParamId PARAM_PLAYER_SELF = 5286;
inline constexpr ParamId PARAM_PLAYER_CLAIM = 5290;
inline constexpr uint16_t PLAYER_HELD = 0x8000;

inline constexpr uint32_t PLAYER_KEEPALIVE_MS = 1000;
inline constexpr uint32_t PLAYER_TAP_DEBOUNCE_MS = 1000;
inline constexpr uint32_t PLAYER_BROWSING_MS = 10000;
inline constexpr uint32_t PLAYER_SWITCH_HOLD_MS = 3000;
inline constexpr uint32_t PLAYER_BLINK_MS = 500;
inline constexpr uint32_t PLAYER_SCAN_BACKOFF_MS = 10000;      // first wait after a failed scan
inline constexpr uint32_t PLAYER_SCAN_BACKOFF_MAX_MS = 320000; // doubling up to this

// Media source codes the page knows (low byte 10 = S/PDIF, high byte its input).
inline constexpr int SOURCE_STICK = 2, SOURCE_RECORDER = 5, SOURCE_BLUETOOTH = 6, SOURCE_USB_AUDIO = 9,
                     SOURCE_SPDIF = 10, SOURCE_OPTICAL = 0x20A;
// The drop-down's rows: stick, recorder, Bluetooth, optical.
inline constexpr int PLAYER_SOURCE_ROWS = 4;
int player_source_code(int row); // -1 outside 0..3
int player_source_row(int code); // -1 when no row has the code

// What changed, for PlayerView::changed (a bit set).
enum PlayerChange : unsigned {
    PLAYER_CHG_LIBRARY = 1u << 0,    // the folder rows were replaced or emptied: rebuild both lists
    PLAYER_CHG_FILE_ADDED = 1u << 1, // a scan appended a file to the last folder row (maybe a new row)
    PLAYER_CHG_FOLLOW = 1u << 2,     // show follow_folder / follow_file
    PLAYER_CHG_TRACK = 1u << 3,      // song number and count, elapsed time, type badge, repeat
    PLAYER_CHG_PROGRESS = 1u << 4,   // total time and progress bar
    PLAYER_CHG_SCAN = 1u << 5,       // scan counter and the turning refresh icon
    PLAYER_CHG_OWNER = 1u << 6,      // the busy notice
    PLAYER_CHG_RECORD = 1u << 7,     // recorder status, time and button
    PLAYER_CHG_BT = 1u << 8,         // Bluetooth state and play/pause image
    PLAYER_CHG_PLAYING = 1u << 9,    // the stick's play/pause image and the disc
    PLAYER_CHG_SOURCE = 1u << 10,    // show the panel of shown_code (and its drop-down row)
};

struct PlayerView {
    std::function<void(unsigned changes)> changed;
};

struct PlayerState {
    // --- the media unit as shown ---
    bool playing = false; // the stick plays: source 2 and play state 2
    int song_count = 0, song_number = 0;
    int minutes = 0, seconds = 0, total_minutes = 0, total_seconds = 0;
    int progress = 0;  // 0..100
    int file_type = 0; // 1 MP3 .. 5 FLAC, 0 none
    bool repeat_one = false;
    bool bt_connected = false, bt_playing = false;
    bool recording = false;
    int shown_code = SOURCE_STICK; // the panel shown
    // --- the library ---
    MediaLibrary library;    // the folder rows shown
    MediaLibrary cache;      // the cached library, not shown
    int cached_count = 0;    // files of the last trusted library (0: none trusted)
    int page_count = 0;      // files added in this scan
    int scan_found = 0;      // the client's count while scanning
    bool from_cache = false; // the shown library came from the cache and no progress confirmed it yet
    uint32_t playing_id = 0;
    bool follow_pending = false;
    int follow_folder = -1, follow_file = -1;
    bool browsing = false;
    uint32_t browsing_ms = 0;
    // --- timers and flags ---
    bool play_pending = false;
    uint32_t pending_file_id = 0, pending_ms = 0;
    bool attached = false; // the page exists
    bool shown = false;    // the page is the one shown under home
    bool owner = false;    // this console operates the player
    bool busy = false;     // another client holds it: the notice is up
    bool keepalive = false;
    uint32_t keepalive_ms = 0;
    bool stick_plugged = false;
    bool scan_blocked = false; // no automatic scan
    bool scan_retry = false;   // a failed scan is retried at scan_retry_ms
    uint32_t scan_retry_ms = 0, scan_backoff_ms = 0;
    bool switch_pending = false;
    uint32_t switch_ms = 0;
    bool show_sent = false; // opening already asked for a source in this step
    int prev_seconds = 0, prev_minutes = 0;
    bool blink_on = false;
    uint32_t blink_ms = 0;
};

void player_reset();
PlayerView& player_view();
const PlayerState& player_state();
// The handlers start-up installs with media_set_callbacks.
MediaCallbacks player_media_callbacks();

// The playing rule: on S/PDIF the play-state byte carries the input number.
bool player_is_playing(int source, int play_state);
// This console may operate the player (from the datacenter's 5282..5290).
bool player_owner_check();

// --- the page's life ---
void player_attach(); // page created: state from the client, the cache file read
void player_show();   // shown: source fix-up, claim
void player_hide();   // left: the keep-alive releases the claim at its next tick
void player_open(int code);
void player_on_param(ParamId id);
void player_poll(); // every dispatch pass
void player_quit(); // releases a held claim (5290 = 0)

// --- controls; false (and nothing sent) while this console does not hold the player ---
bool player_select_row(int row);
bool player_play_pause();
bool player_prev();
bool player_next();
bool player_repeat();
bool player_record();
bool player_bt_play_pause();
bool player_refresh();
bool player_file_tap(uint32_t id); // played after PLAYER_TAP_DEBOUNCE_MS unless another tap follows
void player_browse();              // a touch or page on the lists: hold following for 10 s
