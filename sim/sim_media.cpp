/*
 * Keeps the state of a simulated media unit and turns it into 12-byte payloads. on_control changes
 * the state on the console's commands and answers folder and now-playing requests by queueing a
 * record cut into chunks. poll moves the playing time on, adds status and progress when they are
 * due and then hands out some of the queued chunks. A song number is an index into order_, the
 * file nodes in play order, so order_ has to be rebuilt whenever the tree gains or loses files.
 * Playing time advances only inside poll, which therefore has to be called steadily.
 */
#include "sim/sim_media.h"

#include <algorithm>
#include <cstdio>

namespace {

// Player operation codes (last byte of a 3-byte command).
constexpr uint8_t OP_PLAY = 0xA0, OP_PAUSE = 0xA1, OP_BT_TOGGLE = 0xA2, OP_PREV = 0xA4, OP_NEXT = 0xA6,
                  OP_STICK = 0xA8, OP_REPEAT = 0xAA, OP_USB_AUDIO = 0xB5, OP_SPDIF = 0xC3, OP_BT = 0xC7,
                  OP_RECORDER = 0xC8, OP_RECORD = 0xE0, OP_QUERY = 0xD0;

// Source codes as they travel in byte 1 of the status payload.
constexpr uint8_t SRC_STICK = 2, SRC_RECORDER = 5, SRC_BT = 6, SRC_USB_AUDIO = 9, SRC_SPDIF = 10;
constexpr uint8_t PLAY_STOPPED = 1, PLAY_PLAYING = 2, PLAY_RECORDING = 5;

} // namespace

SimMedia::SimMedia(SimUsbTree tree) {
    set_tree(std::move(tree));
}

// Everything that holds a node index or a play position of the old tree is reset along with it,
// because the same numbers would point at other files in the new one. Source and play state are
// kept.
void SimMedia::set_tree(SimUsbTree tree) {
    tree_ = std::move(tree);
    order_ = tree_.files_in_order();
    st_.song = 0;
    st_.elapsed_ms = 0;
    listed_folder_ = 0;
    chunks_.clear();
}

// Gives the node index of the current song, or -1 when there are no files. The empty test must
// stay ahead of the clamp, whose upper bound would otherwise be -1, below its lower one.
int SimMedia::current_file() const {
    if (order_.empty()) return -1;
    return order_[static_cast<size_t>(std::clamp(st_.song, 0, static_cast<int>(order_.size()) - 1))];
}

void SimMedia::plug(bool present) {
    st_.usb_state = present ? 2 : 0;
    // Only playing or recording on the stick ends with it; the other sources go on. A take that
    // was running is not saved, since only a second OP_RECORD makes the file.
    if (!present && (st_.source == SRC_STICK || st_.source == SRC_RECORDER)) st_.play_state = PLAY_STOPPED;
    if (!present) chunks_.clear();
}

// Selects a song and rewinds it without touching the play state. The double modulo wraps both
// ways: with 5 files, index -1 gives 4 and index 5 gives 0.
void SimMedia::start_song(int index) {
    if (order_.empty()) return;
    int n = static_cast<int>(order_.size());
    st_.song = ((index % n) + n) % n;
    st_.elapsed_ms = 0;
    zero_next_ = zero_progress_;
}

// Cuts a record into payloads of 0x82, the number of bytes used, and up to 10 record bytes padded
// with zeros. A record of 25 bytes makes three chunks of 10, 10 and 5. The counter counts records,
// not chunks.
void SimMedia::queue_record(const std::vector<uint8_t>& rec) {
    ++records_sent_;
    for (size_t i = 0; i < rec.size(); i += SIM_MEDIA_CHUNK) {
        size_t n = std::min(SIM_MEDIA_CHUNK, rec.size() - i);
        std::vector<uint8_t> p(12, 0);
        p[0] = 0x82;
        p[1] = static_cast<uint8_t>(n);
        std::copy(rec.begin() + static_cast<long>(i), rec.begin() + static_cast<long>(i + n), p.begin() + 2);
        chunks_.push_back(std::move(p));
    }
}

// One entry of the listed folder. The record's item field is the index the console asks for
// next; an index past the end gets no answer (the console's retries give up on it).
void SimMedia::answer_item(int folder, int item) {
    const SimUsbNode& f = tree_.node(folder);
    if (item < 0 || item >= static_cast<int>(f.children.size())) return;
    const SimUsbNode& e = tree_.node(f.children[static_cast<size_t>(item)]);
    uint8_t flags = e.folder ? 0 : SIM_REC_FILE;
    // In a folder with three entries item 2 gets the mark, and its record carries 3 as the next
    // index; asking for that one stays unanswered.
    if (item + 1 == static_cast<int>(f.children.size())) flags |= SIM_REC_LAST;
    queue_record(
        sim_usb_record(SIM_REC_ENTRY, static_cast<uint16_t>(item + 1), flags, e.id, e.name, e.utf16));
}

// Choosing the source that is already on changes nothing (the stick keeps playing); another
// source stops the stick's playback. A recording must be saved first.
bool SimMedia::switch_source(uint8_t source) {
    if (st_.play_state == PLAY_RECORDING) return false;
    if (st_.source == source) return true;
    st_.source = source;
    st_.play_state = PLAY_STOPPED;
    return true;
}

// Tells requests apart by length and marker bytes: 9 bytes list a folder or play a file, 6 bytes
// ask for the next entry, 3 bytes carry an operation in the last byte. Anything else is dropped.
// The length is tested before any byte is read.
void SimMedia::on_control(const uint8_t* p, size_t n, uint32_t now_ms) {
    (void)now_ms;
    bool stick = st_.usb_state == 2;
    if (n == 9 && p[2] == 0xD1 && p[5] == 0xD2 && p[8] == 0xD0) {
        // The id bytes travel as b1 b0 D1 b3 b2 D2 (b0 most significant).
        uint32_t id = (uint32_t{p[1]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[4]} << 8) | p[3];
        // Id 0 means the root folder, which is node 0.
        int node = id == 0 ? 0 : tree_.find(id);
        if (p[6] == 0x02) { // list a folder: answer with its first entry, or "empty"
            if (!stick) return;
            if (node < 0 || !tree_.node(node).folder) {
                queue_record(sim_usb_record(SIM_REC_EMPTY, 0, 0, id, "", false));
                return;
            }
            // Remembered because the 6-byte request for the next entry carries only an index, not
            // the folder.
            listed_folder_ = node;
            if (tree_.node(node).children.empty())
                queue_record(sim_usb_record(SIM_REC_EMPTY, 0, 0, tree_.node(node).id, "", false));
            else
                answer_item(node, 0);
        } else if (p[6] == 0x01) { // play a file
            if (!stick || node <= 0 || tree_.node(node).folder) return;
            // The song number is the file's place in the play order, so the node index has to be
            // looked up there.
            auto it = std::find(order_.begin(), order_.end(), node);
            if (it == order_.end()) return;
            st_.source = SRC_STICK;
            start_song(static_cast<int>(it - order_.begin()));
            st_.play_state = PLAY_PLAYING;
        }
        return;
    }
    if (n == 6 && p[2] == 0xD1 && p[3] == 0x08 && p[5] == 0xD0) {
        // The index comes low byte first: 0x2C 0x01 asks for entry 300.
        if (stick) answer_item(listed_folder_, p[0] | (p[1] << 8));
        return;
    }
    if (n != 3) return;
    switch (p[2]) {
    case OP_PLAY:
        if (st_.source == SRC_BT)
            st_.bt_playing = true;
        else if (st_.source == SRC_STICK && stick && !order_.empty())
            st_.play_state = PLAY_PLAYING;
        break;
    // Pausing keeps elapsed_ms, so OP_PLAY resumes at the same place. A recording is not stopped
    // by it.
    case OP_PAUSE:
        if (st_.source == SRC_BT)
            st_.bt_playing = false;
        else if (st_.play_state == PLAY_PLAYING)
            st_.play_state = PLAY_STOPPED;
        break;
    case OP_BT_TOGGLE:
        if (st_.source == SRC_BT) st_.bt_playing = !st_.bt_playing;
        break;
    case OP_PREV:
        if (st_.source == SRC_STICK) start_song(st_.song - 1);
        break;
    case OP_NEXT:
        if (st_.source == SRC_STICK) start_song(st_.song + 1);
        break;
    case OP_STICK:
        switch_source(SRC_STICK);
        break;
    case OP_REPEAT:
        st_.repeat_one = !st_.repeat_one;
        break;
    case OP_USB_AUDIO:
    case OP_BT:
    case OP_RECORDER:
        switch_source(p[2] == OP_USB_AUDIO ? SRC_USB_AUDIO : p[2] == OP_BT ? SRC_BT : SRC_RECORDER);
        break;
    case OP_SPDIF:
        // The console counts the inputs from 1, the state from 0. switch_source also succeeds when
        // S/PDIF is already on, so the input can be changed alone; during a recording neither
        // changes.
        if (p[0] < 1 || p[0] > 3) break;
        if (switch_source(SRC_SPDIF)) st_.spdif_input = static_cast<uint8_t>(p[0] - 1);
        break;
    case OP_RECORD:
        // The same command starts a take and, sent again, saves it.
        if (st_.source != SRC_RECORDER || !stick) break;
        if (st_.play_state != PLAY_RECORDING) {
            st_.play_state = PLAY_RECORDING;
            st_.elapsed_ms = 0;
        } else {
            // The take becomes a file in RECORD/, which the next scan lists.
            int folder = -1;
            for (int c : tree_.node(0).children)
                if (tree_.node(c).folder && tree_.node(c).name == "RECORD") folder = c;
            if (folder < 0) folder = tree_.add(0, "RECORD", true);
            char name[32];
            // The counter is raised before use, so the first take is REC001.WAV. Its length is in
            // whole seconds but at least 1: 400 ms gives 1, 12700 ms gives 12.
            std::snprintf(name, sizeof name, "REC%03d.WAV", ++st_.recordings);
            tree_.add(folder, name, false,
                      static_cast<uint16_t>(std::max<uint32_t>(1, st_.elapsed_ms / 1000)));
            order_ = tree_.files_in_order();
            st_.play_state = PLAY_STOPPED;
        }
        break;
    case OP_QUERY:
        if (p[0] == 0x05) {
            zero_next_ = zero_progress_;
            int f = current_file();
            if (f < 0) break;
            const SimUsbNode& file = tree_.node(f);
            const SimUsbNode& parent = tree_.node(file.parent);
            // The place within the parent folder, counted from 1 like the next index that
            // answer_item sends.
            auto pos = std::find(parent.children.begin(), parent.children.end(), f) - parent.children.begin();
            queue_record(sim_usb_record(SIM_REC_NOW_PLAYING, static_cast<uint16_t>(pos + 1), SIM_REC_FILE,
                                        file.id, file.name, file.utf16));
        }
        break;
    default:
        break;
    }
}

// File count and song number go out low byte first, and both are 0 without a stick. With S/PDIF as
// source byte 2 holds the input instead of the play state.
std::vector<uint8_t> SimMedia::status_payload() const {
    std::vector<uint8_t> p(12, 0);
    p[0] = st_.usb_state;
    p[1] = st_.source;
    p[2] = st_.source == SRC_SPDIF ? st_.spdif_input : st_.play_state;
    bool stick = st_.usb_state == 2;
    uint16_t count = stick ? static_cast<uint16_t>(order_.size()) : 0;
    uint16_t number = stick && !order_.empty() ? static_cast<uint16_t>(st_.song + 1) : 0;
    p[5] = static_cast<uint8_t>(count & 0xFF);
    p[6] = static_cast<uint8_t>(count >> 8);
    p[7] = static_cast<uint8_t>(number & 0xFF);
    p[8] = static_cast<uint8_t>(number >> 8);
    uint32_t secs = st_.elapsed_ms / 1000;
    p[9] = static_cast<uint8_t>(std::min<uint32_t>(secs / 60, 255));
    p[10] = static_cast<uint8_t>(secs % 60);
    int f = current_file();
    uint8_t type = f >= 0 ? tree_.node(f).file_type : 0;
    // The file type fills the high four bits and repeat-one is bit 3: type 2 with repeat gives
    // 0x28.
    p[11] = static_cast<uint8_t>((type << 4) | (st_.repeat_one ? 8 : 0));
    // Bluetooth reuses the last two bytes, with 0 for yes: byte 10 for connected, byte 11 for
    // playing.
    if (st_.source == SRC_BT) {
        p[10] = st_.bt_connected ? 0 : 1;
        p[11] = st_.bt_connected && st_.bt_playing ? 0 : 1;
    }
    return p;
}

void SimMedia::advance(uint32_t now_ms) {
    // The unsigned difference stays right when the millisecond counter wraps past zero.
    uint32_t dt = now_ms - last_tick_;
    last_tick_ = now_ms;
    if (st_.play_state == PLAY_RECORDING) {
        st_.elapsed_ms += dt;
        return;
    }
    if (st_.play_state != PLAY_PLAYING || st_.source != SRC_STICK) return;
    int f = current_file();
    if (f < 0) return;
    st_.elapsed_ms += dt;
    uint32_t len = uint32_t{tree_.node(f).seconds} * 1000;
    // The next song starts at 0 whatever the overshoot, and one call moves on by one song at most.
    if (st_.elapsed_ms >= len) start_song(st_.repeat_one ? st_.song : st_.song + 1);
}

void SimMedia::poll(uint32_t now_ms, std::vector<std::vector<uint8_t>>& payloads) {
    if (!started_) {
        started_ = true;
        last_tick_ = now_ms;
        // Sets the last status one period back, so the first poll sends a status at once.
        last_status_ = now_ms - SIM_MEDIA_STATUS_MS;
    }
    advance(now_ms);
    if (now_ms - last_status_ >= SIM_MEDIA_STATUS_MS) {
        last_status_ = now_ms;
        payloads.push_back(status_payload());
        int f = current_file();
        if (st_.play_state == PLAY_PLAYING && st_.source == SRC_STICK && f >= 0) {
            const SimUsbNode& file = tree_.node(f);
            std::vector<uint8_t> p(12, 0);
            p[0] = 0x80;
            p[1] = static_cast<uint8_t>((st_.elapsed_ms / 1000) % 60);
            p[2] = static_cast<uint8_t>(std::min(file.seconds / 60, 255));
            p[3] = static_cast<uint8_t>(file.seconds % 60);
            // The zero id is used for one progress frame, then the flag is cleared and the real id
            // follows.
            uint32_t id = zero_next_ ? 0 : file.id;
            zero_next_ = false;
            for (int i = 0; i < 4; ++i) p[4 + i] = static_cast<uint8_t>(id >> (24 - 8 * i));
            payloads.push_back(p);
        }
    }
    // Records go out paced: a few chunks per poll keep the console's small queues from
    // overflowing while it parses.
    for (int i = 0; i < 8 && !chunks_.empty(); ++i) {
        payloads.push_back(std::move(chunks_.front()));
        chunks_.pop_front();
    }
}
