/*
 * Keeps one shared PlayerState in step with the media unit and turns page actions into media
 * commands. Reports arrive through the handlers in player_media_callbacks, update the state and
 * then tell the view through changed which parts to redraw. A track status carries the song count,
 * and that count decides in auto_library whether the cached library is shown or the stick is
 * scanned. Control calls are gated by the owner flag, which claim, keepalive_tick and
 * player_on_param keep in line with the datacenter. Debounce, holds, blinking and scan retries
 * advance in player_poll, and the view hears nothing until player_attach has run.
 */
#include "app/protocol/media_player.h"

#include <algorithm>
#include <utility>

#include "app/base/log.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dc_confirm.h"
#include "app/protocol/panel.h"
#include "platform/posix/host_services.h"

namespace {

constexpr int PLAY_STOPPED = 1, PLAY_PLAYING = 2, PLAY_RECORDING = 5;
constexpr int LED_RECORD = 54;
// Indexed by drop-down row, so the order here is what player_source_code and player_source_row
// both answer from. SOURCE_USB_AUDIO has no row; on_status shows the stick panel for it.
constexpr int SOURCE_CODES[PLAYER_SOURCE_ROWS] = {SOURCE_STICK, SOURCE_RECORDER, SOURCE_BLUETOOTH,
                                                  SOURCE_OPTICAL};

// Allocated once and not replaced: player_reset assigns into the same object, so a reference from
// player_state() stays valid across a reset.
PlayerState* g = new PlayerState;
PlayerView g_view;

// Calls the view at once, inside the handler, so the fields a bit stands for must be set before
// this is called. Before the page is attached the state still updates, and player_attach raises
// the bits for the first draw.
void changed(unsigned what) {
    if (g->attached && g_view.changed) g_view.changed(what);
}

// The unsigned difference stays right when a 32-bit tick wraps: since 0xFFFFFFF0 and now 0x10 give
// 32 ms.
bool elapsed(uint32_t since, uint32_t ms) {
    return tick_ms() - since >= ms;
}

void cancel_pending_play() {
    g->play_pending = false;
}

void update_playing() {
    const MediaState& m = media_state();
    bool playing = player_is_playing(m.source, m.play_state);
    // Runs on every status frame, so an unchanged value must not cause a redraw.
    if (playing == g->playing) return;
    g->playing = playing;
    changed(PLAYER_CHG_PLAYING);
}

// Empty lists, "/" title, times zero. The song count stays: the scan checks against it.
void reset_display() {
    g->library.clear();
    // Both are indexes into library, so they must not outlive its rows; -1 means no row.
    g->follow_folder = g->follow_file = -1;
    g->from_cache = false;
    g->minutes = g->seconds = g->total_minutes = g->total_seconds = 0;
    g->progress = 0;
    g->scan_found = 0;
    cancel_pending_play(); // the row it came from is gone
    changed(PLAYER_CHG_LIBRARY | PLAYER_CHG_TRACK | PLAYER_CHG_PROGRESS | PLAYER_CHG_SCAN);
}

void follow_playing() {
    int folder, file;
    // A playing id in no folder (a stick not yet listed) leaves the lists as they are.
    if (g->playing_id == 0 || !media_library_find(g->library, g->playing_id, &folder, &file)) return;
    g->follow_folder = folder;
    g->follow_file = file;
    changed(PLAYER_CHG_FOLLOW);
}

void start_scan() {
    // Track statuses keep coming during and after the scan; this stops auto_library from starting
    // another. A whole scan lifts the block in on_scan_finished, a failed one when its retry time
    // comes in player_poll.
    g->scan_blocked = true;
    // Compared with song_count when the scan ends, so it has to count this walk alone.
    g->page_count = 0;
    reset_display();
    g->cache.clear();
    g->cached_count = 0;
    media_scan_start();
    // Raised again because reset_display raised it before the scan was started.
    changed(PLAYER_CHG_SCAN);
}

// The mixer's word on every ownership word. Before that the datacenter holds defaults, which look
// like a free player; a full read can also finish with some of them unanswered.
bool ownership_known() {
    for (ParamId id = PARAM_PLAYER_HOLDER; id <= PARAM_PLAYER_CLAIM; ++id)
        if (!dc_confirmed(id)) return false;
    return true;
}

void claim() {
    // Leaves owner and busy as they were; while the page is shown, keepalive_tick calls again each
    // second until the words are confirmed.
    if (!ownership_known()) return;
    bool was_owner = g->owner, was_busy = g->busy;
    g->owner = player_owner_check();
    g->busy = !g->owner;
    // Written only after the check passed; writing first would put our claim over another
    // client's.
    if (g->owner) dc_set_silent(PARAM_PLAYER_CLAIM, 1);
    if (was_owner != g->owner || was_busy != g->busy) changed(PLAYER_CHG_OWNER);
}

void lose_claim() {
    g->owner = false;
    // The notice belongs to the visible page; a claim lost while hidden, during a scan or
    // recording, does not raise it.
    g->busy = g->shown;
    cancel_pending_play();
    changed(PLAYER_CHG_OWNER);
}

void keepalive_tick() {
    // A running scan or recording holds the claim even after the page is left, so hiding the page
    // does not release it by itself.
    bool needed = g->shown || media_scan_running() || g->recording;
    if (!needed) {
        g->keepalive = false;
        // Release only what we hold: another client's claim is not ours to clear.
        if (g->owner && player_owner_check()) dc_set_silent(PARAM_PLAYER_CLAIM, 0);
        g->owner = false;
        return;
    }
    if (!g->owner) {
        // Not claimed yet (read unfinished) or held by another client: try again, so the notice
        // goes away once the other client lets go.
        if (g->shown) claim();
        return;
    }
    // The check comes before the renewal below, so a player taken over by another client is given
    // up instead of claimed back.
    if (!player_owner_check()) {
        lose_claim();
        return;
    }
    dc_set_silent(PARAM_PLAYER_CLAIM, 1);
}

void keepalive_start() {
    // A running timer keeps its phase; restarting it would delay the next claim renewal.
    if (g->keepalive) return;
    g->keepalive = true;
    g->keepalive_ms = tick_ms();
}

void send_source(int code) {
    // The low byte picks the source and the rest is the S/PDIF input: 0x20A gives SOURCE_SPDIF and
    // input 2. An unknown code sends nothing and starts no hold.
    switch (code & 0xFF) {
    case SOURCE_STICK:
        media_source_stick();
        break;
    case SOURCE_RECORDER:
        media_source_recorder();
        break;
    case SOURCE_BLUETOOTH:
        media_source_bluetooth();
        break;
    case SOURCE_USB_AUDIO:
        media_source_usb_audio();
        break;
    case SOURCE_SPDIF:
        media_source_spdif(code >> 8);
        break;
    default:
        return;
    }
    // Until the hold runs out on_status leaves the panel alone; otherwise a status still naming
    // the old source would flip it back.
    g->switch_pending = true;
    g->switch_ms = tick_ms();
}

void show_code(int code) {
    if (g->shown_code == code) return;
    g->shown_code = code;
    changed(PLAYER_CHG_SOURCE);
}

// --- media notifications ---

void on_stick_plugged() {
    log_line("==== usb disk plug in ====");
    g->scan_blocked = false;
    g->scan_retry = false;
    // A newly plugged stick starts again from the shortest wait. The scan itself waits for the
    // next track status.
    g->scan_backoff_ms = 0;
    g->stick_plugged = true;
}

void on_stick_pulled() {
    log_line("==== usb disk pull out ====");
    g->scan_blocked = true;
    g->scan_retry = false;
    // Cleared before the cancel, so that an ending reported through on_scan_finished arms no retry
    // for a stick that is gone.
    g->stick_plugged = false;
    cancel_pending_play();
    media_scan_cancel();
    // The library survives the pull when it was trusted.
    if (g->cached_count > 0 && !g->library.empty()) g->cache = std::move(g->library);
    // With a zero count auto_library does nothing until the unit reports songs again.
    g->song_count = g->song_number = 0;
    reset_display();
}

void on_source_changed(int source) {
    if (source != SOURCE_STICK && media_scan_running()) media_scan_cancel();
    log_printf("play device: %s\n", media_source_name(source));
    update_playing();
}

void on_play_state_changed(int state) {
    update_playing();
    if (state == PLAY_RECORDING && !g->recording) {
        g->recording = true;
        g->blink_on = false;
        // Backdated by one blink period, so the next player_poll switches the LED on without
        // waiting.
        g->blink_ms = tick_ms() - PLAYER_BLINK_MS;
        changed(PLAYER_CHG_RECORD);
    } else if (state == PLAY_STOPPED && g->recording) {
        g->recording = false;
        g->minutes = g->seconds = 0;
        panel_refresh();
        changed(PLAYER_CHG_RECORD);
    }
}

void on_bt_changed(bool connected, bool playing) {
    g->bt_connected = connected;
    g->bt_playing = playing;
    changed(PLAYER_CHG_BT);
}

void auto_library() {
    // Called for each track status outside the recorder source, so it must do nothing when the
    // library is already settled.
    if (!g->owner || g->scan_blocked || g->song_count == 0 || media_scan_running()) return;
    // The song count is the first test of the cache: with 120 cached files, a report of 120 shows
    // them without a scan, while 121 scans. Equal counts with an empty cache mean the library is
    // already out of the cache, and nothing is done.
    if (g->song_count != g->cached_count) {
        start_scan();
    } else if (!g->cache.empty()) {
        std::swap(g->library, g->cache);
        // After the swap this holds the rows shown before, which must not come back as a cached
        // library.
        g->cache.clear();
        g->follow_folder = g->follow_file = -1;
        g->browsing = true;
        g->browsing_ms = tick_ms();
        // With the id forgotten and follow_pending set, the next progress report looks the file up
        // even if the song has not changed.
        g->playing_id = 0;
        g->follow_pending = true;
        g->from_cache = true;
        changed(PLAYER_CHG_LIBRARY);
        media_query_now_playing();
    }
}

void on_track_status(uint16_t count, uint16_t number, uint8_t minutes, uint8_t seconds, uint8_t type,
                     bool repeat_one) {
    const MediaState& m = media_state();
    // Recorder reports must not touch the song count, or they could start a stick scan; just the
    // running time is taken, and only while recording.
    if (m.source == SOURCE_RECORDER) {
        if (g->recording) {
            g->minutes = minutes;
            g->seconds = seconds;
            changed(PLAYER_CHG_RECORD);
        }
        return;
    }
    g->song_count = count;
    if (m.play_state == 2 || m.play_state == 3) {
        if (number != g->song_number) log_printf("song change: %d\n", number);
        g->song_number = number;
    }
    g->minutes = minutes;
    g->seconds = seconds;
    // Types outside 1..5 become 0, which stands for no badge.
    g->file_type = type >= 1 && type <= 5 ? type : 0;
    g->repeat_one = repeat_one;
    changed(PLAYER_CHG_TRACK);
    // Comes last because it decides on the song_count stored above.
    auto_library();
}

// A cache that names none of the playing ids belongs to another stick with the same song count.
void drop_foreign_cache() {
    log_line("play list does not match the stick, scanning again");
    g->cache.clear();
    // Zero differs from the stick's non-zero song count, which makes auto_library below scan
    // instead of reusing a cache.
    g->cached_count = 0;
    g->scan_blocked = false;
    reset_display();
    auto_library();
}

void on_progress(uint8_t seconds, uint8_t total_minutes, uint8_t total_seconds, uint32_t file_id, uint32_t) {
    // follow_pending forces one lookup after the cache is shown, even when the reported id equals
    // the stored one.
    if (g->follow_pending || file_id != g->playing_id) {
        // The unit reports id 0 before it has opened a file: the cache is checked on the first
        // real id, however many progress reports came before it.
        bool check = g->from_cache && file_id != 0;
        g->follow_pending = false;
        g->playing_id = file_id;
        int folder, file;
        if (check && !media_library_find(g->library, file_id, &folder, &file)) {
            drop_foreign_cache();
            return;
        }
        if (check) g->from_cache = false;
        follow_playing();
    }
    // Progress carries no elapsed minutes, so the step from 59 to 0 advances them: 5:59 becomes
    // 6:00. If a track status has already set 6, prev_minutes is still 5 and the minute is not
    // counted twice.
    if (seconds == 0 && g->prev_seconds == 59 && g->prev_minutes == g->minutes) ++g->minutes;
    // The elapsed time shows these seconds too: with the minute advanced here, the track status's
    // older seconds would put the clock most of a minute ahead ("06:59" for 6:00).
    g->seconds = seconds;
    g->prev_minutes = g->minutes;
    g->prev_seconds = seconds;
    g->total_minutes = total_minutes;
    g->total_seconds = total_seconds;
    int total = total_seconds + total_minutes * 60;
    // For example 1:30 of 3:00 is 90 * 100 / 180 = 50. A zero total keeps the last value and
    // avoids dividing by zero; the clamp covers an elapsed time beyond the total.
    if (total != 0) g->progress = std::clamp((seconds + g->minutes * 60) * 100 / total, 0, 100);
    changed(PLAYER_CHG_PROGRESS | PLAYER_CHG_TRACK);
}

void on_status(const uint8_t*) {
    // Done before the hold is tested, so the play state stays current while the panel is held.
    update_playing();
    if (g->switch_pending) {
        if (!elapsed(g->switch_ms, PLAYER_SWITCH_HOLD_MS)) return;
        g->switch_pending = false;
    }
    const MediaState& m = media_state();
    // S/PDIF shows the panel of its input (coaxial or optical), which the play-state byte carries.
    if (m.source == SOURCE_SPDIF)
        show_code(m.play_state * 256 + SOURCE_SPDIF);
    else
        show_code(player_source_row(m.source) >= 0 ? m.source : SOURCE_STICK);
}

void on_file_found(FolderNode* folder, const char* name, uint32_t id, uint16_t, bool first) {
    // Copy first: cancelling the scan frees the folder node.
    std::string folder_name = !folder || !folder->parent ? "/" : utf8_cut(folder->name, PLAYLIST_NAME_MAX);
    int found = media_state().file_count;
    // More files than the unit says it has means the walk cannot be right, so it is stopped. A
    // count of 0 is unknown and is not checked.
    if (g->song_count != 0 && g->song_count < found && media_scan_running()) {
        log_line("scanning exception!");
        media_scan_cancel();
        return;
    }
    // The first file of a folder opens its row, so folders without files get none. The empty test
    // guards back() below when no row exists yet.
    if (first || g->library.empty()) g->library.push_back(MediaFolder{folder_name, {}});
    MediaFolder& row = g->library.back();
    row.files.push_back(MediaFile{id, utf8_cut(name, PLAYLIST_NAME_MAX)});
    g->scan_found = found;
    ++g->page_count;
    changed(PLAYER_CHG_FILE_ADDED | PLAYER_CHG_SCAN);
    if (id != 0 && id == g->playing_id && !g->browsing) {
        // Kept as indexes, since later push_backs may move the rows in memory. While the operator
        // browses, this is skipped and player_poll follows once the hold ends.
        g->follow_folder = static_cast<int>(g->library.size()) - 1;
        g->follow_file = static_cast<int>(row.files.size()) - 1;
        changed(PLAYER_CHG_FOLLOW);
    }
}

void on_scan_finished(int count, int reason) {
    log_printf("scan finished! count: %d    err: %d\n", count, reason);
    // Only a walk that ended normally and met every song is kept: a partial library trusted by
    // its count would hide the rest of the stick for good.
    bool whole = reason == MEDIA_SCAN_DONE && g->page_count == g->song_count && g->page_count > 0;
    if (whole) {
        g->cached_count = g->page_count;
        log_printf("cache count: %d\n", g->cached_count);
        playlist_cache_write(g->library);
        g->scan_retry = false;
        g->scan_backoff_ms = 0;
        // Unblocking does not scan again: the counts now match and the cache is empty, so
        // auto_library rests until the song count changes.
        if (g->stick_plugged) g->scan_blocked = false;
    } else {
        g->cached_count = 0;
        log_line("scan incomplete, play list not saved");
        if (g->stick_plugged) {
            // Waits run 10 s, 20 s, 40 s and so on up to 320 s. scan_blocked stays set meanwhile,
            // which keeps track statuses from scanning early.
            g->scan_backoff_ms = g->scan_backoff_ms == 0
                                     ? PLAYER_SCAN_BACKOFF_MS
                                     : std::min(g->scan_backoff_ms * 2, PLAYER_SCAN_BACKOFF_MAX_MS);
            g->scan_retry = true;
            g->scan_retry_ms = tick_ms() + g->scan_backoff_ms;
        }
    }
    changed(PLAYER_CHG_SCAN);
}

bool owner_only() {
    // Reads the stored flag, not the datacenter; player_on_param clears it as soon as an ownership
    // word shows another holder.
    return g->owner;
}

} // namespace

int player_source_code(int row) {
    return row >= 0 && row < PLAYER_SOURCE_ROWS ? SOURCE_CODES[row] : -1;
}

int player_source_row(int code) {
    for (int r = 0; r < PLAYER_SOURCE_ROWS; ++r)
        if (SOURCE_CODES[r] == code) return r;
    return -1;
}

void player_reset() {
    *g = PlayerState{};
    // Drops the page's callback too, so it has to be installed again after a reset.
    g_view = PlayerView{};
}

PlayerView& player_view() {
    return g_view;
}

const PlayerState& player_state() {
    return *g;
}

// The USB audio and now-playing callbacks stay empty; the playing file is learnt from on_progress.
MediaCallbacks player_media_callbacks() {
    MediaCallbacks cb;
    cb.on_stick_plugged = on_stick_plugged;
    cb.on_stick_pulled = on_stick_pulled;
    cb.on_source_changed = on_source_changed;
    cb.on_play_state_changed = on_play_state_changed;
    cb.on_bt_changed = on_bt_changed;
    cb.on_track_status = on_track_status;
    cb.on_progress = on_progress;
    cb.on_status = on_status;
    cb.on_file_found = on_file_found;
    cb.on_scan_finished = on_scan_finished;
    return cb;
}

bool player_is_playing(int source, int play_state) {
    return source == SOURCE_STICK && play_state == PLAY_PLAYING;
}

// True means this console may operate the player, which includes a free one, not that it already
// holds it.
bool player_owner_check() {
    uint16_t holder = dc_get(PARAM_PLAYER_HOLDER);
    if (!(holder & PLAYER_HELD) || dc_get(PARAM_PLAYER_CLAIM) == 0) return true;
    // Bit 15 is the held flag and not part of the identity: 0x9234 matches 0x1234. The other three
    // words are compared whole.
    if ((holder & 0x7FFF) != (dc_get(PARAM_PLAYER_SELF) & 0x7FFF)) return false;
    for (ParamId k = 1; k < 4; ++k)
        if (dc_get(ParamId(PARAM_PLAYER_HOLDER + k)) != dc_get(ParamId(PARAM_PLAYER_SELF + k))) return false;
    return true;
}

void player_attach() {
    const MediaState& m = media_state();
    // Set before changed at the end, which would otherwise be silent. The fields below catch up on
    // what the client learnt before the page existed.
    g->attached = true;
    g->stick_plugged = m.stick_present;
    g->playing = player_is_playing(m.source, m.play_state);
    g->bt_connected = m.bt_connected;
    g->bt_playing = m.bt_playing;
    g->recording = m.play_state == PLAY_RECORDING;
    MediaLibrary lib;
    playlist_cache_read(lib);
    // Loaded but not shown: auto_library moves it to the page once the unit reports the same song
    // count.
    g->cache = std::move(lib);
    g->cached_count = static_cast<int>(media_library_count(g->cache));
    changed(PLAYER_CHG_LIBRARY | PLAYER_CHG_PLAYING | PLAYER_CHG_BT | PLAYER_CHG_RECORD | PLAYER_CHG_TRACK |
            PLAYER_CHG_PROGRESS | PLAYER_CHG_SCAN | PLAYER_CHG_SOURCE);
}

void player_show() {
    g->shown = true;
    // Has to precede the source choice below, which needs the owner flag.
    claim();
    keepalive_start();
    const MediaState& m = media_state();
    if (m.source == SOURCE_SPDIF) {
        show_code(m.play_state * 256 + SOURCE_SPDIF);
    } else if (m.source == 0 && g->owner) {
        // Reached when the unit has no source: a plugged stick is preferred, otherwise Bluetooth.
        int code = m.usb_state == 2 ? SOURCE_STICK : SOURCE_BLUETOOTH;
        send_source(code);
        show_code(code); // the switch hold keeps it up while the unit changes over
        g->show_sent = true;
    }
}

void player_hide() {
    g->shown = false;
}

void player_open(int code) {
    // Opening from the navigation bar is a show followed by an open: the show has sent the one
    // source command and shown that command's panel, which the open must not replace.
    if (g->show_sent) return;
    // Also replaces -1, so with no active source an open without a request still selects the
    // stick.
    if (media_state().source == 0) code = SOURCE_STICK;
    if (code == -1 || !g->owner) return;
    bool spdif = (code & 0xFF) == SOURCE_SPDIF;
    // Of the S/PDIF inputs only 0 and 2 are accepted here; 0x10A sends nothing.
    if (spdif && (code >> 8) != 0 && (code >> 8) != 2) return;
    if (!spdif && player_source_row(code) >= 0) show_code(code);
    if (spdif) show_code(code);
    // The recorder panel is shown, but no source command goes out during a running recording.
    if (code == SOURCE_RECORDER && media_state().play_state == PLAY_RECORDING) return;
    send_source(code);
}

void player_on_param(ParamId id) {
    if (id < PARAM_PLAYER_HOLDER || id > PARAM_PLAYER_CLAIM) return;
    // Our own claim write passes this check, so only a real change of holder gets through, without
    // waiting for the next keep-alive tick.
    if (!g->owner || player_owner_check()) return;
    lose_claim();
}

void player_poll() {
    // The flag lasts from a show to the next poll, long enough to cover the open that follows it
    // in the same pass.
    g->show_sent = false;
    if (g->play_pending && elapsed(g->pending_ms, PLAYER_TAP_DEBOUNCE_MS)) {
        g->play_pending = false;
        // Ownership and the stick are checked again because either may have gone during the
        // debounce second.
        if (g->owner && player_owner_check() && g->stick_plugged) media_play_file(g->pending_file_id);
    }
    if (g->keepalive && elapsed(g->keepalive_ms, PLAYER_KEEPALIVE_MS)) {
        g->keepalive_ms = tick_ms();
        keepalive_tick();
    }
    if (g->browsing && elapsed(g->browsing_ms, PLAYER_BROWSING_MS)) {
        g->browsing = false;
        follow_playing();
    }
    if (g->recording && elapsed(g->blink_ms, PLAYER_BLINK_MS)) {
        g->blink_ms = tick_ms();
        g->blink_on = !g->blink_on;
        panel_led_set(LED_RECORD, g->blink_on);
    }
    // scan_retry_ms is a deadline ahead of now, so the difference is taken as signed: before the
    // deadline it is negative. elapsed() would see a huge unsigned value and fire at once.
    if (g->scan_retry && g->stick_plugged && int32_t(tick_ms() - g->scan_retry_ms) >= 0) {
        g->scan_retry = false;
        g->scan_blocked = false; // the next track status scans again
    }
}

void player_quit() {
    // Cleared only if the holder check still passes, so another client's claim survives our exit.
    if (g->owner && player_owner_check()) dc_set_silent(PARAM_PLAYER_CLAIM, 0);
    g->owner = false;
    // Stops the tick, which would otherwise claim the player again while the page is shown.
    g->keepalive = false;
}

bool player_select_row(int row) {
    int code = player_source_code(row);
    // A row outside the table gives -1 and is refused like a missing claim.
    if (code < 0 || !owner_only()) return false;
    send_source(code);
    show_code(code);
    return true;
}

bool player_play_pause() {
    if (!owner_only()) return false;
    // playing is true for the stick alone, so any other state sends play.
    g->playing ? media_pause() : media_play();
    return true;
}

bool player_prev() {
    if (!owner_only()) return false;
    media_prev();
    return true;
}

bool player_next() {
    if (!owner_only()) return false;
    media_next();
    return true;
}

bool player_repeat() {
    if (!owner_only()) return false;
    media_repeat();
    return true;
}

bool player_record() {
    if (!owner_only()) return false;
    media_record();
    return true;
}

bool player_bt_play_pause() {
    if (!owner_only()) return false;
    media_bt_play_pause();
    return true;
}

bool player_refresh() {
    if (!owner_only() || media_scan_running()) return false;
    reset_display();
    g->cache.clear();
    // No scan starts here: the zero count makes the next track status with songs start one.
    g->cached_count = 0;
    // Asked for by the operator: no back-off wait.
    if (g->stick_plugged) {
        // Without a stick the block stays, and on_stick_plugged lifts it.
        g->scan_blocked = false;
        g->scan_retry = false;
    }
    return true;
}

bool player_file_tap(uint32_t id) {
    if (!owner_only() || id == 0) return false;
    g->pending_file_id = id;
    // Each tap replaces the id and restarts the wait, so of several quick taps the last one is
    // played.
    g->pending_ms = tick_ms();
    g->play_pending = true;
    player_browse();
    return true;
}

void player_browse() {
    g->browsing = true;
    // Repeated touches extend the hold; when it runs out, player_poll returns the lists to the
    // playing file.
    g->browsing_ms = tick_ms();
}
