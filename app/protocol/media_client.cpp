/*
 * Drives the mixer's media player: sends commands, turns status reports into callbacks, and scans
 * a storage tree folder by folder. The state lives in g_media, where a non-null current means a
 * scan is running. media_on_status_frame collects stream chunks in rx; media_poll, which has to be
 * called regularly, cuts at most one record per call from it, decodes it into the rec_ fields and
 * lets advance_walk send the next request. Unanswered requests are retried from media_poll too,
 * and scan_end closes a scan and frees what is left of the tree.
 */
#include "app/protocol/media_client.h"

#include <cstring>
#include <new>
#include <string>

#include "app/base/call_if_set.h"
#include "app/base/log.h"
#include "platform/posix/host_services.h"

namespace {

constexpr uint32_t STATUS_TIMEOUT_MS = 4000;
constexpr uint32_t COMMAND_GUARD_MS = 2000;
constexpr uint32_t RETRY_AFTER_MS = 2001;
constexpr int MAX_RETRIES = 10;
constexpr uint32_t EMPTY_FOLDER_PAUSE_MS = 100;
constexpr size_t STATUS_FRAME_SIZE = 17;
constexpr size_t STREAM_CHUNK_MAX = 10; // data bytes a kind-0x82 status can carry
constexpr uint8_t RECORD_SYNC = 0xAA;

MediaState* g_media = new MediaState;

void info(const char* fmt, const char* arg = nullptr) {
    if (media_log_level <= 2) return;
    std::string line = "[INFO] ";
    char buf[300];
    std::snprintf(buf, sizeof buf, fmt, arg ? arg : "");
    log_printf("%s%s", line.c_str(), buf);
}

// Besides sending, this opens the guard that makes media_poll hold back retries and record
// handling for 2 s. Scan requests go through send_request instead and leave the guard alone.
void send_command(const uint8_t* payload, size_t n) {
    uint32_t now = tick_ms();
    g_media->command_guard = true;
    g_media->command_guard_ms = now;
    g_media->last_command_ms = now;
    media_send(payload, n);
}

void send_op(uint8_t op) {
    const uint8_t p[] = {0x00, 0x00, op};
    send_command(p, sizeof p);
}

// The 9-byte id requests carry the id bytes (b0..b3 as received) as b1 b0 D1 b3 b2 D2 sub 00 D0.
void id_payload(uint8_t* p, const uint8_t id[4], uint8_t sub) {
    // With id 12 34 56 78 and sub 02 the payload is 34 12 D1 78 56 D2 02 00 D0.
    const uint8_t bytes[] = {id[1], id[0], 0xD1, id[3], id[2], 0xD2, sub, 0x00, 0xD0};
    std::memcpy(p, bytes, sizeof bytes);
}

void send_request(const uint8_t* payload, size_t n) {
    g_media->last_request_ms = tick_ms();
    media_send(payload, n);
}

void list_folder(const uint8_t id[4]) {
    uint8_t p[9];
    id_payload(p, id, 0x02);
    send_request(p, sizeof p);
}

void query_item(uint16_t n) {
    // The item number goes out low byte first, 0x0102 as 02 01, although records carry it high
    // byte first.
    const uint8_t p[] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0xD1, 0x08, 0x00, 0xD0};
    send_request(p, sizeof p);
}

uint32_t id_value(const uint8_t id[4]) {
    return static_cast<uint32_t>(id[0]) << 24 | static_cast<uint32_t>(id[1]) << 16 | id[2] << 8 | id[3];
}

// Allocates node and name as one block, the text right behind the struct, so one delete frees both
// and the name outlives the next change of rec_name. Returns null, with the count unchanged, when
// memory runs out.
FolderNode* node_new(FolderNode* parent, const uint8_t id[4], uint16_t item, const char* name) {
    size_t len = std::strlen(name);
    void* block = ::operator new(sizeof(FolderNode) + len + 1, std::nothrow);
    if (!block) return nullptr;
    FolderNode* node = new (block) FolderNode;
    char* text = reinterpret_cast<char*>(node + 1);
    std::memcpy(text, name, len + 1);
    node->name = text;
    node->parent = parent;
    std::memcpy(node->id, id, 4);
    node->item = item;
    ++g_media->node_count;
    return node;
}

void node_free(FolderNode* node) {
    node->~FolderNode();
    ::operator delete(node);
    --g_media->node_count;
}

// Frees a node, its children and its later siblings.
void tree_free(FolderNode* node) {
    while (node) {
        // Read before the node is freed. Only children recurse while siblings loop, so stack use
        // follows the depth of the tree and not the size of a folder.
        FolderNode* next = node->next_sibling;
        tree_free(node->first_child);
        node_free(node);
        node = next;
    }
}

void scan_end(int reason) {
    // Taken before current is cleared, so the callback runs only if a scan was under way. It comes
    // last, when the tree is gone and the handler already sees an idle scanner.
    bool running = g_media->current != nullptr;
    tree_free(g_media->root);
    g_media->root = g_media->current = g_media->last_added = nullptr;
    g_media->rx.clear();
    info("finished!\n");
    if (media_log_level > 2) {
        log_printf("[INFO] memory leak count: %d\n", g_media->node_count);
        log_printf("[INFO] song count: %d\n", g_media->file_count);
    }
    if (running) call_if_set(g_media->callbacks.on_scan_finished, g_media->file_count, reason);
}

void enter_folder(FolderNode* f) {
    g_media->walk_state = 0;
    g_media->current = f;
    info("enter folder: %s\n", f->name);
    g_media->last_added = nullptr;
    list_folder(f->id);
}

// Leaves and frees the current folder, then enters its next sibling or that of the nearest
// ancestor having one. current is its parent's first_child throughout, so unlinking touches one
// pointer. With ROOT holding A and B, and A holding A1, leaving A1 frees A1 and A and enters B;
// leaving B reaches ROOT, which has no parent, and the scan is done.
void climb() {
    FolderNode* node = g_media->current;
    while (!node->next_sibling) {
        FolderNode* parent = node->parent;
        if (!parent) {
            scan_end(MEDIA_SCAN_DONE);
            return;
        }
        info("exit folder: %s\n", node->name);
        node_free(node);
        // Without this, scan_end would walk into the freed node when it frees the tree.
        parent->first_child = nullptr;
        node = parent;
        g_media->current = node;
    }
    FolderNode* sibling = node->next_sibling;
    info("exit folder: %s\n", node->name);
    if (node->parent) node->parent->first_child = sibling;
    node_free(node);
    enter_folder(sibling);
}

// Appends a sub-folder of `current` from the last record; false when memory ran out (scan ended).
bool add_folder(bool as_first) {
    MediaState& m = *g_media;
    FolderNode* node = node_new(m.current, m.rec_id, m.rec_next_item, m.rec_name);
    if (!node) {
        if (media_log_level > 0) log_printf("[ERROR] alloc node fail!\n");
        scan_end(MEDIA_SCAN_NO_MEMORY);
        return false;
    }
    // Files may come before the first sub-folder; last_added is then still null and the node
    // becomes first_child although as_first is false.
    if (as_first || !m.last_added)
        m.current->first_child = node;
    else
        m.last_added->next_sibling = node;
    m.last_added = node;
    return true;
}

// Reports a file; false when the handler cancelled the scan.
bool report_file() {
    MediaState& m = *g_media;
    ++m.file_count;
    call_if_set(m.callbacks.on_file_found, m.current, m.rec_name, id_value(m.rec_id), m.rec_next_item,
                m.first_in_folder);
    // The handler may have called media_scan_cancel, which frees the tree and clears current, so
    // the walk must stop here.
    if (!m.current) return false;
    m.first_in_folder = false;
    return true;
}

void next_item() {
    g_media->walk_state = 1;
    query_item(g_media->rec_next_item);
}

// Takes one step for the record just decoded. walk_state 0 expects the first record of a folder, 1
// a further one, and 2 sits out the pause after an empty folder. Sub-folders are only noted while
// files are reported at once; after the record flagged last, the walk goes down into the first
// sub-folder, or climbs when there is none.
void advance_walk() {
    MediaState& m = *g_media;
    if (m.walk_state == 2) {
        climb();
        return;
    }
    bool is_last = m.rec_is_last != 0;
    if (m.walk_state == 0) {
        if (m.rec_type == 2) { // the folder is empty: pause, then go on from media_poll
            m.pause_ms = tick_ms();
            // With no further records, media_poll climbs only after more than 100 ms and at least
            // one poll that uses up this tick.
            m.pause_ticks = 1;
            m.walk_state = 2;
            return;
        }
        m.first_in_folder = true;
        if (!m.rec_is_file) {
            if (!add_folder(true)) return;
            info("got first folder: %s\n", m.rec_name);
            if (is_last)
                enter_folder(m.current->first_child);
            else
                next_item();
            return;
        }
        info("got first file: %s\n", m.rec_name);
    } else if (!m.rec_is_file) {
        if (!add_folder(false)) return;
        info("got next folder: %s\n", m.rec_name);
        if (is_last)
            enter_folder(m.current->first_child);
        else
            next_item();
        return;
    } else {
        info("got next file: %s\n", m.rec_name);
    }
    if (!report_file()) return;
    if (!is_last)
        next_item();
    else if (m.current->first_child)
        enter_folder(m.current->first_child);
    else
        climb();
}

// Fills the rec_ fields from m.record. next_record has made sure of at least 13 bytes: 12 fixed
// ones and the checksum, so a 20-byte record leaves 7 for the name. A flag byte of 0xC1 means a
// file, last in its folder, with a UTF-16 name.
void decode_record(size_t size) {
    MediaState& m = *g_media;
    const uint8_t* r = m.record;
    m.rec_type = r[3];
    m.rec_next_item = static_cast<uint16_t>(r[4] << 8 | r[5]);
    m.rec_is_file = r[6] & 0x01;
    m.rec_is_last = (r[6] >> 6) & 1;
    m.rec_utf16 = (r[6] >> 7) & 1;
    std::memcpy(m.rec_id, r + 8, 4);
    size_t name_bytes = size > 13 ? size - 13 : 0;
    if (m.rec_utf16) {
        media_utf16_to_utf8(r + 12, name_bytes, m.rec_name, sizeof m.rec_name);
    } else {
        size_t n = std::min(name_bytes, MEDIA_NAME_MAX);
        std::memcpy(m.rec_name, r + 12, n);
        m.rec_name[n] = '\0';
    }
}

// Finds the next record with a valid checksum in rx; its size, or 0 to wait for more bytes.
size_t next_record() {
    ByteRing& rx = g_media->rx;
    while (rx.count() > 0) {
        if (rx.peek(0) != RECORD_SYNC) {
            rx.drop(1);
            continue;
        }
        if (rx.count() < 4) return 0;
        // The length field leaves out the sync byte and itself: 00 11 gives 17 + 3 = 20 bytes.
        size_t size = (static_cast<size_t>(rx.peek(1)) << 8 | static_cast<size_t>(rx.peek(2))) + 3;
        if (size > MEDIA_RECORD_MAX) {
            // Too long to be one of ours. When it cannot even fit the ring, waiting for it would
            // stall the stream for good: treat the sync byte as noise instead.
            if (size > MEDIA_RX_SIZE) {
                rx.drop(1);
                continue;
            }
            if (rx.count() < size) return 0;
            rx.drop(size);
            return 0;
        }
        if (size < 13) { // shorter than the fixed fields: cannot be a record
            rx.drop(1);
            continue;
        }
        if (rx.count() < size) return 0;
        // Copied without consuming, since the sync value can also occur inside data. On a checksum
        // mismatch just one byte is dropped, so a record starting within these bytes is still
        // found.
        rx.copy(0, g_media->record, size);
        uint8_t sum = 0;
        for (size_t i = 0; i + 1 < size; ++i) sum = static_cast<uint8_t>(sum + g_media->record[i]);
        if (sum == g_media->record[size - 1]) {
            rx.drop(size);
            return size;
        }
        rx.drop(1);
    }
    return 0;
}

// Compares the report with the stored state and announces changes; on_track_status and on_status
// are called without a change too. Each value is stored before its callback, so a handler reading
// media_state sees the new one.
void device_status(const uint8_t* p) {
    MediaState& m = *g_media;
    const MediaCallbacks& cb = m.callbacks;
    // A switch straight from 2 to 4 gives stick pulled, then USB audio plugged.
    if (p[0] != m.usb_state) {
        m.usb_state = p[0];
        if (!m.stick_present && p[0] == 2) {
            info("u-disk plugged!\n");
            m.stick_present = true;
            call_if_set(cb.on_stick_plugged);
        } else if (m.stick_present && p[0] != 2) {
            info("u-disk pulled!\n");
            m.stick_present = false;
            call_if_set(cb.on_stick_pulled);
        }
        if (!m.usb_audio_present && p[0] == 4) {
            info("usb audio plugged!\n");
            m.usb_audio_present = true;
            call_if_set(cb.on_usb_audio_plugged);
        } else if (m.usb_audio_present && p[0] != 4) {
            info("usb audio pulled!\n");
            m.usb_audio_present = false;
            call_if_set(cb.on_usb_audio_pulled);
        }
    }
    if (p[1] != m.source) {
        m.source = p[1];
        call_if_set(cb.on_source_changed, m.source);
    }
    // Bytes 10 and 11 are read as Bluetooth state only while the source is 6; for sources 2 and 5
    // they go out as track data. playing cannot be true without connected.
    bool connected = p[1] == 6 && p[10] == 0;
    bool playing = connected && p[11] == 0;
    if (connected != m.bt_connected || playing != m.bt_playing) {
        m.bt_connected = connected;
        m.bt_playing = playing;
        call_if_set(cb.on_bt_changed, connected, playing);
    }
    if (p[2] != m.play_state) {
        m.play_state = p[2];
        call_if_set(cb.on_play_state_changed, m.play_state);
    }
    m.repeat_one = (p[11] & 0x0F) == 8;
    // Both 16-bit numbers are little-endian: 2C 01 gives 300. Byte 11 is split, so 0x38 gives 3
    // and repeat_one true.
    if (m.source == 5 || m.source == 2)
        call_if_set(cb.on_track_status, static_cast<uint16_t>(p[5] | p[6] << 8),
                    static_cast<uint16_t>(p[7] | p[8] << 8), p[9], p[10], static_cast<uint8_t>(p[11] >> 4),
                    m.repeat_one);
    call_if_set(cb.on_status, p);
}

uint32_t be32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | p[2] << 8 | p[3];
}

// Clears the state after more than 4 s without a status frame. Each part is reported only if it
// differs, so repeated polls during the silence stay quiet.
void status_timeout() {
    MediaState& m = *g_media;
    const MediaCallbacks& cb = m.callbacks;
    if (m.play_state != 1) {
        m.play_state = 1;
        call_if_set(cb.on_play_state_changed, 1);
    }
    if (m.source != 0) {
        m.source = 0;
        call_if_set(cb.on_source_changed, 0);
    }
    if (m.bt_connected || m.bt_playing) {
        m.bt_connected = m.bt_playing = false;
        call_if_set(cb.on_bt_changed, false, false);
    }
    if (m.stick_present && m.usb_state != 0) {
        m.stick_present = false;
        // With 0 stored, a later report of 2 counts as a change and announces the stick again.
        m.usb_state = 0;
        call_if_set(cb.on_stick_pulled);
    }
    if (m.usb_audio_present && m.usb_state != 0) {
        m.usb_audio_present = false;
        m.usb_state = 0;
        call_if_set(cb.on_usb_audio_pulled);
    }
}

} // namespace

void media_init() {
    tree_free(g_media->root);
    // Carried over so that nodes lost earlier still show in the leak count scan_end logs. The
    // callbacks are reset as well, so media_set_callbacks has to come after media_init.
    int leaked = g_media->node_count;
    *g_media = MediaState{};
    g_media->node_count = leaked;
}

void media_set_callbacks(const MediaCallbacks& callbacks) {
    g_media->callbacks = callbacks;
}

const MediaState& media_state() {
    return *g_media;
}

const char* media_source_name(int code) {
    static const char* const names[] = {"none",
                                        "sd card",
                                        "u-disk",
                                        "fm",
                                        "linein",
                                        "unknown",
                                        "bluetooth",
                                        "linein to u-disk",
                                        "linein to sd card",
                                        "usb audio",
                                        "spdif"};
    return code >= 0 && code <= 10 ? names[code] : "unknown";
}

void media_on_status_frame(const uint8_t* frame, size_t size) {
    // Other sizes are dropped before last_report_ms is touched, so they do not hold off
    // status_timeout. A 17-byte frame does, even with a kind not handled below, such as 0x81.
    if (!frame || size != STATUS_FRAME_SIZE) return;
    const uint8_t* p = frame + 3;
    g_media->last_report_ms = tick_ms();
    if (p[0] == 0x82) {
        // A chunk claims at most what the frame can carry; a larger count is cut to it.
        size_t n = std::min<size_t>(p[1], STREAM_CHUNK_MAX);
        g_media->rx.write(p + 2, n);
    } else if (p[0] == 0x80) {
        call_if_set(g_media->callbacks.on_progress, p[1], p[2], p[3], be32(p + 4), be32(p + 8));
    } else if (p[0] < 0x80) {
        device_status(p);
    }
}

void media_poll() {
    MediaState& m = *g_media;
    uint32_t now = tick_ms();
    if (now - m.last_report_ms > STATUS_TIMEOUT_MS) status_timeout();
    bool skip_retries = false;
    if (m.command_guard) {
        if (now - m.command_guard_ms < COMMAND_GUARD_MS) return;
        m.command_guard = false;
        // Records may have waited in rx during the guard; reading one in this poll clears retries
        // before the next poll judges a timeout.
        skip_retries = true;
    }
    if (!skip_retries && m.current) {
        if (m.retries >= MAX_RETRIES) {
            scan_end(MEDIA_SCAN_NO_ANSWER);
            return;
        }
        if (now - m.last_request_ms >= RETRY_AFTER_MS) {
            if (m.walk_state == 1) {
                ++m.retries;
                info("#### retry read item ####\n");
                query_item(m.rec_next_item);
            } else if (m.walk_state == 0) {
                ++m.retries;
                info("#### retry enter folder ####\n");
                list_folder(m.current->id);
            }
        }
    }
    if (m.rx.count() == 0) {
        if (m.current && m.walk_state == 2 && now - m.pause_ms > EMPTY_FOLDER_PAUSE_MS && m.pause_ticks == 0)
            advance_walk();
        if (m.pause_ticks > 0) --m.pause_ticks;
        return;
    }
    size_t size = next_record();
    if (size == 0) return;
    decode_record(size);
    // Type 0 names the playing file and is passed on with or without a scan; it neither advances
    // the walk nor clears retries.
    if (m.rec_type == 0) {
        info("got playing file: %s\n", m.rec_name);
        call_if_set(m.callbacks.on_now_playing, m.rec_name, id_value(m.rec_id), m.rec_next_item);
        return;
    }
    if (!m.current) return;
    m.retries = 0;
    if (m.walk_state == 2 && now - m.pause_ms <= EMPTY_FOLDER_PAUSE_MS && m.pause_ticks > 0) {
        --m.pause_ticks;
        return;
    }
    advance_walk();
}

void media_scan_start() {
    MediaState& m = *g_media;
    if (m.current) {
        if (media_log_level > 1) log_printf("[WARNING] scanner is working!\n");
        return;
    }
    static const uint8_t root_id[4] = {0, 0, 0, 0};
    FolderNode* root = node_new(nullptr, root_id, 0, "ROOT");
    if (!root) {
        if (media_log_level > 0) log_printf("[ERROR] alloc node fail!\n");
        return;
    }
    m.root = m.current = root;
    m.last_added = nullptr;
    m.walk_state = 0;
    m.first_in_folder = true;
    m.file_count = 0;
    m.retries = 0;
    // A command sent just before would otherwise hold back the first answers for up to 2 s.
    m.command_guard = false;
    m.pause_ticks = 0;
    m.last_report_ms = tick_ms();
    info("enter folder: %s\n", "ROOT");
    list_folder(root_id);
}

void media_scan_cancel() {
    if (g_media->current) scan_end(MEDIA_SCAN_CANCELLED);
}

bool media_scan_running() {
    return g_media->current != nullptr;
}

void media_play() {
    send_op(0xA0);
}
void media_pause() {
    send_op(0xA1);
}
void media_bt_play_pause() {
    send_op(0xA2);
}
void media_prev() {
    send_op(0xA4);
}
void media_next() {
    send_op(0xA6);
}
void media_source_stick() {
    send_op(0xA8);
}
void media_repeat() {
    send_op(0xAA);
}
void media_source_usb_audio() {
    send_op(0xB5);
}
void media_source_bluetooth() {
    send_op(0xC7);
}
void media_source_recorder() {
    send_op(0xC8);
}
void media_record() {
    send_op(0xE0);
}

void media_source_spdif(int n) {
    if (n < 0 || n > 2) return;
    const uint8_t p[] = {static_cast<uint8_t>(n + 1), 0x00, 0xC3};
    send_command(p, sizeof p);
}

void media_query_now_playing() {
    const uint8_t p[] = {0x05, 0x00, 0xD0};
    send_command(p, sizeof p);
}

// Takes an id as on_file_found and on_now_playing deliver it and undoes id_value: 0x12345678
// becomes 12 34 56 78 again, which id_payload then reorders.
void media_play_file(uint32_t id) {
    const uint8_t bytes[4] = {static_cast<uint8_t>(id >> 24), static_cast<uint8_t>(id >> 16),
                              static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id)};
    uint8_t p[9];
    id_payload(p, bytes, 0x01);
    send_command(p, sizeof p);
}

// units is little-endian; a zero unit or the end of the input stops the conversion, and an odd
// last byte is ignored. E9 00 becomes C3 A9, and AC 20 becomes E2 82 AC. The limit of out_size - 1
// keeps room for the terminator.
void media_utf16_to_utf8(const uint8_t* units, size_t bytes, char* out, size_t out_size) {
    if (!out || out_size == 0) return;
    size_t o = 0;
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        uint16_t u = static_cast<uint16_t>(units[i] | units[i + 1] << 8);
        if (u == 0) break;
        uint8_t enc[3];
        size_t n;
        if (u < 0x80) {
            enc[0] = static_cast<uint8_t>(u);
            n = 1;
        } else if (u < 0x800) {
            enc[0] = static_cast<uint8_t>(0xC0 | u >> 6);
            enc[1] = static_cast<uint8_t>(0x80 | (u & 0x3F));
            n = 2;
        } else {
            enc[0] = static_cast<uint8_t>(0xE0 | u >> 12);
            enc[1] = static_cast<uint8_t>(0x80 | ((u >> 6) & 0x3F));
            enc[2] = static_cast<uint8_t>(0x80 | (u & 0x3F));
            n = 3;
        }
        // A name longer than the field ends at the last whole character.
        if (o + n > out_size - 1) break;
        std::memcpy(out + o, enc, n);
        o += n;
    }
    out[o] = '\0';
}
