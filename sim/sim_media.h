// The simulated media unit: USB-stick player and recorder, Bluetooth, USB audio and S/PDIF
// sources. It sends a status frame about every 500 ms, a progress frame every 500 ms while
// playing, answers the console's player commands and feeds the console's folder walk one record
// per request. Frames are CMD_MEDIA_REPORT payloads of exactly 12 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "sim/sim_usb.h"

inline constexpr uint32_t SIM_MEDIA_STATUS_MS = 500;
inline constexpr size_t SIM_MEDIA_CHUNK = 10; // record bytes per status frame

struct SimMediaState {
    uint8_t usb_state = 2;  // 2 stick present, 0 nothing
    uint8_t source = 2;     // media source code
    uint8_t play_state = 1; // 1 stopped, 2 playing, 5 recording
    uint8_t spdif_input = 0;
    bool repeat_one = false;
    bool bt_connected = true; // a phone is paired while the source is Bluetooth
    bool bt_playing = false;
    int song = 0;            // index into the play order
    uint32_t elapsed_ms = 0; // position in the current song
    int recordings = 0;
};

class SimMedia {
public:
    explicit SimMedia(SimUsbTree tree = SimUsbTree::built_in());

    // A CMD_MEDIA_CONTROL payload from the console.
    void on_control(const uint8_t* p, size_t n, uint32_t now_ms);
    // Appends the 12-byte payloads due at now_ms (status, progress, record chunks).
    void poll(uint32_t now_ms, std::vector<std::vector<uint8_t>>& payloads);
    void plug(bool present);

    const SimMediaState& state() const { return st_; }
    const SimUsbTree& tree() const { return tree_; }
    void set_tree(SimUsbTree tree);
    // The 12-byte status payload for the current state.
    std::vector<uint8_t> status_payload() const;
    uint64_t records_sent() const { return records_sent_; }
    // Forget queued record bytes (restart).
    void drop_queued() { chunks_.clear(); }
    // Fault: the first progress frame after a song starts and after a now-playing query carries
    // file id 0, as a unit does that reports before it has opened the file.
    void set_zero_progress(bool on) { zero_progress_ = on; }

private:
    bool switch_source(uint8_t source); // false while recording
    void queue_record(const std::vector<uint8_t>& rec);
    void answer_item(int folder, int item);
    void start_song(int index);
    void advance(uint32_t now_ms);
    int current_file() const;

    SimUsbTree tree_;
    SimMediaState st_;
    std::vector<int> order_; // play order (file node indexes)
    int listed_folder_ = 0;  // folder of the last listing request
    std::deque<std::vector<uint8_t>> chunks_;
    uint32_t last_status_ = 0;
    uint32_t last_tick_ = 0;
    bool started_ = false;
    uint64_t records_sent_ = 0;
    bool zero_progress_ = false;
    bool zero_next_ = false; // the next progress frame carries id 0
};
