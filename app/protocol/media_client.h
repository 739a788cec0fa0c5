// The client of the mixer's media unit (USB-stick player, recorder, Bluetooth, USB audio,
// S/PDIF): the media state learnt from status frames, the media commands, and the depth-first
// walk of the stick's folders over the link, one record per request. It draws nothing; it reports
// through MediaCallbacks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/protocol/link_frame.h"

// One folder met during a scan. The tree holds only the path from the root to the folder being
// listed and the sub-folders still to visit.
struct FolderNode {
    FolderNode* parent = nullptr;
    FolderNode* first_child = nullptr;
    FolderNode* next_sibling = nullptr;
    uint8_t id[4] = {}; // as received
    uint16_t item = 0;
    const char* name = nullptr; // NUL-terminated UTF-8, stored in the same block right after the node
};

// Scan endings.
enum MediaScanReason { MEDIA_SCAN_DONE = 0, MEDIA_SCAN_CANCELLED = 1, MEDIA_SCAN_NO_ANSWER = 2, MEDIA_SCAN_NO_MEMORY = 3 };

struct MediaCallbacks {
    std::function<void()> on_stick_plugged;
    std::function<void()> on_stick_pulled;
    std::function<void()> on_usb_audio_plugged;
    std::function<void()> on_usb_audio_pulled;
    std::function<void(int source)> on_source_changed;
    std::function<void(int state)> on_play_state_changed;
    std::function<void(bool connected, bool playing)> on_bt_changed;
    std::function<void(uint16_t song_count, uint16_t song_number, uint8_t minutes, uint8_t seconds,
                       uint8_t file_type, bool repeat_one)>
        on_track_status;
    std::function<void(uint8_t seconds, uint8_t total_minutes, uint8_t total_seconds, uint32_t file_id,
                       uint32_t extra)>
        on_progress;
    std::function<void(const uint8_t* payload)> on_status; // the 12 status bytes
    std::function<void(FolderNode* folder, const char* name, uint32_t file_id, uint16_t item,
                       bool first_in_folder)>
        on_file_found;
    std::function<void(int file_count, int reason)> on_scan_finished;
    std::function<void(const char* name, uint32_t file_id, uint16_t item)> on_now_playing;
};

inline constexpr size_t MEDIA_RX_SIZE = 512;
inline constexpr size_t MEDIA_RECORD_MAX = 256;
inline constexpr size_t MEDIA_NAME_MAX = 126;

struct MediaState {
    int usb_state = 0;  // 2 stick, 4 USB audio
    int source = 0;     // media_source_name codes
    int play_state = 0; // 1 stopped, 2 playing, 5 recording (S/PDIF input number with source 10)
    bool bt_connected = false;
    bool bt_playing = false;
    bool repeat_one = false;
    bool stick_present = false;
    bool usb_audio_present = false;
    uint32_t last_report_ms = 0;
    uint32_t pause_ms = 0;
    int pause_ticks = 0;
    int walk_state = 0; // 0 awaiting a folder's first item, 1 the next item, 2 paused after an empty folder
    bool first_in_folder = false;
    ByteRing rx{MEDIA_RX_SIZE, false};
    uint8_t record[MEDIA_RECORD_MAX] = {};
    FolderNode* root = nullptr;
    FolderNode* current = nullptr; // non-null exactly while a scan runs
    FolderNode* last_added = nullptr;
    uint8_t rec_type = 0, rec_is_file = 0, rec_is_last = 0, rec_utf16 = 0;
    uint16_t rec_next_item = 0;
    uint8_t rec_id[4] = {};
    char rec_name[MEDIA_NAME_MAX + 1] = {};
    int file_count = 0;
    int retries = 0;
    uint32_t last_request_ms = 0;
    uint32_t last_command_ms = 0;
    bool command_guard = false;
    uint32_t command_guard_ms = 0;
    int node_count = 0;
    MediaCallbacks callbacks;
};

void media_init(); // also ends (frees) a scan left from before, without callbacks
void media_set_callbacks(const MediaCallbacks& callbacks);
const MediaState& media_state();
const char* media_source_name(int code);

// A CMD_MEDIA_REPORT frame (whole frame); only 17-byte frames are status frames.
void media_on_status_frame(const uint8_t* frame, size_t size);
void media_poll();

void media_scan_start();
void media_scan_cancel();
bool media_scan_running();

// Player commands: each sets the command guard, which pauses the scan's record parsing and
// retries for 2000 ms.
void media_play();
void media_pause();
void media_bt_play_pause();
void media_prev();
void media_next();
void media_source_stick();
void media_repeat();
void media_source_usb_audio();
void media_source_spdif(int n); // n = 0..2; others send nothing
void media_source_bluetooth();
void media_source_recorder();
void media_record();
void media_query_now_playing();
void media_play_file(uint32_t id);

// Converts UTF-16 (units low byte first, up to a 0 unit) to UTF-8 without splitting a character:
// at most out_size - 1 bytes, always terminated. Unpaired surrogates are encoded as they come.
void media_utf16_to_utf8(const uint8_t* units, size_t bytes, char* out, size_t out_size);
