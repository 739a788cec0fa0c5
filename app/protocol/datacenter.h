// The datacenter: the console's mirror of every mixer parameter (5941 u16 values addressed by
// ParamId), the send and read queues that carry changes to and from the mixer with acknowledgement
// and retry, the mode-name and strip-name stores with their queues, and the scene call/save
// one-shots. Main thread only; every function here is cheap and never blocks.
//
// Frames leave through link_send (app/protocol/transport.h). Page announcements go through
// ui_hooks().notify_param / notify_name. Ids above 5940 are ignored by every operation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/model/param_ids.h"
#include "app/protocol/defaults.h" // dc_default
#include "app/protocol/retry_state.h"

inline constexpr ParamId DC_COUNT = PARAM_COUNT; // ids 0..5940
inline constexpr ParamId DC_LAST_ID = 5940;      // a value for it marks a full read complete
inline constexpr ParamId DC_LOCK_ID = 5291;      // device lock; stepped first by every read pass
inline constexpr int DC_PASS_MAX = 60;           // ids visited / carried per read or write pass
inline constexpr int DC_NAME_LEN = 32;           // bytes per stored name, NUL included
inline constexpr int DC_MODE_COUNT = 16;         // modes 1..16
inline constexpr int DC_STRIP_NAME_COUNT = 64;   // strips 0..63
inline constexpr int DC_SCENE_TRIES = 3;
inline constexpr int DC_SCENE_GAP = 100; // passes between two scene call/save attempts

// What the datacenter needs from the rest of the console. Start-up (and tests) fill this in;
// every entry is optional. The debug options no_spectrum_sync and trace_writes are read from
// link_state.h at the moment they matter.
struct DcEnv {
    // Panel hook: called for every value stored (dc_store and values received from the mixer).
    // The panel decides whether the id concerns it.
    std::function<void(ParamId id)> panel_param;
    // Called by dc_store only (a local change): the panel mirrors level words on its faders.
    std::function<void(ParamId id, uint16_t value)> panel_fader_store;
    // Completion of a full read, right after the log line and read_finished and before the
    // "DEVNAME=" and scene-key-lock queries and the strip-name request: refresh the panel and set
    // the panel mode from parameter 5140 (both only start timers; no frame leaves at once).
    std::function<void()> read_finished;
    // The send queue drained (every write acknowledged or given up): the copy page's busy flag.
    std::function<void()> send_drained;
};
DcEnv& dc_env();

// --- start-up and values ---
// Values = defaults (defaults_fill), mode names "模式%d" (translated), strip names empty, queues,
// one-shots and flags cleared. dc_env() is left as it is (start-up sets it first).
void dc_init();
// Empties dc_env() (tests).
void dc_env_reset();
uint16_t dc_get(ParamId id); // 0 above 5940
// UI write: store, propagate to linked channels and groups, arm every stored id for sending and
// announce the stored ids to the pages. A write goes out on the first write pass and every sixth
// pass after it, four times at most; when the fourth try stays unanswered for one more retry gap,
// the id is read back (dc_request) so the screen ends up showing what the mixer really holds.
void dc_set(ParamId id, uint16_t value);
// The same without any announcement (the caller redraws itself).
void dc_set_silent(ParamId id, uint16_t value);
// Store one value and arm it for sending; no propagation, no announcement.
void dc_store(ParamId id, uint16_t value);
// Announce the current value to the pages (nothing while a silent set runs).
void dc_notify(ParamId id);

// --- reads ---
void dc_request(ParamId id);
void dc_request_range(ParamId first, ParamId last); // inclusive; nothing when last < first
void dc_request_count(ParamId first, int count);
void dc_request_params(); // starts a full read: dc_complete = read_finished = false, arm 0..5940
void dc_request_mode_names();
void dc_request_strip_names();
void dc_request_all();
// Forget everything queued (send, read, and the four name queues).
void dc_clear_pending();

// --- full-read state ---
bool dc_complete_get();
void dc_complete_set(bool complete); // the dispatcher sets it when id 5940 arrives
bool dc_read_finished();

// --- entry points for the dispatcher (received frames) ---
// A value from a read answer: stored as is (not sent back), panel hook run, the read entry
// acknowledged. While a local write of the id is still being sent the value is not taken: the
// mixer answered before the write reached it, and will hold the write once it arrives.
void dc_receive_value(ParamId id, uint16_t value);
// A value the mixer holds now and tells unasked (a report: a change at the mixer or from another
// console): stored as is and never sent back, panel hook run. A local write of the id still
// pending is dropped, so two consoles changing one id at once both end on the mixer's last word
// instead of writing over each other; a write already on its way lands later and its
// acknowledgement then brings that value (dc_ack_write).
void dc_report_value(ParamId id, uint16_t value);
// A pair from the mixer's write acknowledgement. The value the console holds: the send entry is
// cleared. Another value while a write of the id is pending: an older try's echo; the entry stays
// and goes out again. Another value with nothing pending: a write of ours reached the mixer after
// another console's change had reached us, so the mixer now holds ours again; it is taken as a
// report would be and true is returned (the caller announces it).
bool dc_ack_write(ParamId id, uint16_t value);
// Mode name answer for mode n (1..16): clears the get entry and stores the name (cut to 31 bytes;
// an empty name restores the default "模式%d"). Returns false for n outside 1..16. While a rename
// of n is pending, the answer to a read is not taken (the rename is newer), and a name nobody asked
// for (another console renamed it) is taken and ends the rename.
bool dc_mode_name_received(int n, const char* name, size_t len);
// Strip name answer for strip n (0..63): clears the get entry and stores the name (cut to 31
// bytes); a pending rename as for mode names.
bool dc_strip_name_received(int n, const char* name, size_t len);
// Set acknowledgements: clear the set entry (mode n 1..16, strip n 0..63; others ignored).
void dc_mode_name_set_acked(int n);
void dc_strip_name_set_acked(int n);
// Scene call answered with scene n. When n is the pending call: the call ends, scene_call_done is
// set, every parameter is read again (dc_complete and read_finished cleared) and true is returned.
// (The dispatcher writes the log lines of both answers.)
bool dc_scene_call_answered(int n);
// Scene saved: the pending save ends and scene_save_done is set.
void dc_scene_save_answered();

// --- sender passes (link_poll) ---
void dc_read_pass();  // every poll
void dc_write_pass(); // the rest at most once every 20 ms, in this order after the write pass
void dc_scene_call_pass();
void dc_scene_save_pass();
void dc_mode_name_get_pass();
void dc_mode_name_set_pass();
void dc_strip_name_get_pass();
void dc_strip_name_set_pass();
// Runs every throttled pass above in order except the panel's (which sits between the write pass
// and the scene call pass): for callers that have no panel.
void dc_throttled_passes();
// Completion detection, once per poll after dispatch: on the read queue draining runs the
// full-read completion (log "read finished!", read_finished, strip-name request, env.read_finished);
// on the send queue draining calls env.send_drained.
void dc_check_completion();

// --- queue state (dispatcher decisions, tests) ---
bool dc_send_any();
bool dc_read_any();
bool dc_name_reads_any(); // a mode or strip name asked for and not yet answered
bool dc_send_pending(ParamId id);
bool dc_read_pending(ParamId id);
// The id's last write went out on every try without an acknowledgement (until it is written
// again or a late acknowledgement arrives).
bool dc_write_given_up(ParamId id);
RetryState dc_send_state(ParamId id);
RetryState dc_read_state(ParamId id);
bool dc_meters_excluded(); // no_spectrum_sync, screen lock or a pending scene call

// --- name stores ---
// Names are stored cut to 31 bytes on a whole UTF-8 character, so a stored name is always a terminated text.
// The set forms arm the name for sending; out-of-range numbers are ignored.
const char* mode_name_get(int n); // n 1..16; "" otherwise
void mode_name_set(int n, const char* text);
const char* strip_name_get(int n); // n 0..63; "" otherwise
void strip_name_set(int n, const char* text);
// strip_name_set, then the name is announced to the pages (notify_name).
void strip_name_set_notify(int n, const char* text);

// --- scene one-shots ---
void scene_call(int n);
void scene_save(int n); // ignored while a save is pending
int scene_call_pending_get();
int scene_save_pending_get();
bool scene_call_done();
bool scene_save_done();
