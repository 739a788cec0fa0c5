/*
 * Sends and receives link frames through whichever transport link_type selects, using a table of
 * four function pointers. link_open picks the table and keeps it in g_open; sending, receiving and
 * closing go through that pointer until link_close clears it. link_type is still checked on each
 * send and receive, because it can turn to LINK_DISABLED while a transport is open. Bytes in both
 * directions pass a TraceMasker on a copy before they are printed, so the trace hides secret
 * values while the real data stays unchanged.
 */
#include "app/protocol/transport.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/base/config.h"
#include "app/base/log.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/link_state.h"
#include "app/protocol/link_stats.h"
#include "app/protocol/thread_queue.h"
#include "app/protocol/transport_ops.h"
#include "platform/posix/host_services.h"

int32_t link_type = cfg::LINK_TYPE_DEFAULT;
std::atomic<uint32_t> device_ip{0};
std::string serial_port_name = cfg::SERIAL_DEFAULT_PORT;
uint32_t serial_baud = 128000;

namespace {

LinkPorts g_ports;
const LinkOps* g_open = nullptr; // the transport link_open opened, if any
std::function<void(const uint8_t*, size_t)> g_send_tap;
// Kept between calls because a received chunk can end in the middle of a frame; the send side uses
// a new masker each time.
TraceMasker g_rx_masker;

const LinkOps* ops_for(int32_t type) {
    switch (type) {
    case LINK_SERIAL:
        return &link_ops_serial();
    case LINK_UDP:
        return &link_ops_udp();
    case LINK_TCP:
        return &link_ops_tcp();
    default:
        return nullptr; // none and disabled: nothing to open
    }
}

// The key is not NUL-terminated, so the length is compared before the bytes. Only a whole,
// case-sensitive match counts: "PWD" with n = 3 matches, "PW" does not.
bool secret_key(const char* key, size_t n) {
    static const char* const SECRETS[] = {"PWD", "NEWPWD", "STA_KEY", "AP_KEY"};
    for (const char* s : SECRETS)
        if (std::strlen(s) == n && std::memcmp(s, key, n) == 0) return true;
    return false;
}

} // namespace

LinkPorts& link_ports() {
    return g_ports;
}

// Does nothing while a transport is open, so a changed link_type takes effect only after
// link_close. The masker starts afresh because the previous connection may have ended inside a
// frame.
void link_open() {
    if (g_open) return;
    g_rx_masker.reset();
    g_open = ops_for(link_type);
    if (g_open) g_open->open();
}

// Goes by g_open rather than link_type, so the transport that was really opened is closed even
// after link_type became LINK_DISABLED.
void link_close() {
    if (!g_open) return;
    g_open->close();
    g_open = nullptr;
}

void link_send(const uint8_t* bytes, size_t n) {
    if (link_type != LINK_DISABLED) {
        if (g_send_tap) g_send_tap(bytes, n);
        if (g_open && link_type != LINK_NONE) {
            g_open->send(bytes, n);
            link_stats_frame_sent(bytes, n, tick_ms());
        }
    }
    if (trace_send) {
        // Masking overwrites bytes in place, and the caller's buffer is const, so the trace works
        // on a copy.
        std::vector<uint8_t> shown(bytes, bytes + n);
        TraceMasker masker; // every send is one whole frame
        masker.mask(shown.data(), shown.size());
        hex_trace("S: ", shown.data(), shown.size());
    }
}

// True means the frame was built and handed to link_send, not that it reached the mixer.
bool frame_send(uint8_t cmd, const uint8_t* payload, size_t n) {
    uint8_t buf[FRAME_MAX_SIZE];
    const size_t size = frame_build(buf, sizeof buf, cmd, payload, n);
    if (size == 0) return false;
    link_send(buf, size);
    return true;
}

int link_receive(ByteRing& ring) {
    if (!g_open || link_type == LINK_NONE || link_type == LINK_DISABLED) return 0;
    return g_open->receive(ring);
}

void link_set_send_tap(std::function<void(const uint8_t*, size_t)> tap) {
    g_send_tap = std::move(tap);
}

void link_reset() {
    // Closing comes first: it ends the transport's use of the settings that are restored below.
    link_close();
    link_type = cfg::LINK_TYPE_DEFAULT;
    device_ip = 0;
    g_ports = LinkPorts{};
    serial_port_name = cfg::SERIAL_DEFAULT_PORT;
    serial_baud = 128000;
    g_send_tap = nullptr;
    g_rx_masker.reset();
}

// --- shared pieces ---

int link_move_step(ThreadQueue& queue, ByteRing& ring) {
    // Take only what the ring can hold: the rest stays queued for the next poll instead of
    // being thrown away.
    uint8_t chunk[LINK_MOVE_MAX];
    // With 1000 bytes queued and room for 50 in the ring, 50 are popped and 950 stay queued. A
    // full ring gives a limit of 0, so nothing is popped.
    const size_t n = queue.pop(chunk, std::min(LINK_MOVE_MAX, ring.space()));
    if (n == 0) return 0;
    ring.write(chunk, n);
    link_trace_received(chunk, n);
    return static_cast<int>(n);
}

void link_trace_received(const uint8_t* bytes, size_t n) {
    // The masker follows the stream even with the trace off, so switching it on mid-frame
    // cannot print the tail of a secret.
    std::vector<uint8_t> shown(bytes, bytes + n);
    g_rx_masker.mask(shown.data(), shown.size());
    if (trace_receive) hex_trace("R: ", shown.data(), shown.size());
}

// Follows one text payload line by line: the key is collected up to '=', which decides whether the
// value is masked, and a newline starts the next key. The newline itself is kept, so "PWD=ab\n" is
// shown as "PWD=**\n".
void TraceMasker::text_byte(uint8_t& b) {
    switch (line_) {
    case Line::Secret:
        if (b == '\n') {
            line_ = Line::Key;
            key_len_ = 0;
            key_long_ = false;
        } else {
            b = '*';
        }
        break;
    case Line::Value:
        if (b == '\n') {
            line_ = Line::Key;
            key_len_ = 0;
            key_long_ = false;
        }
        break;
    case Line::Key:
        if (b == '\n') {
            key_len_ = 0;
            key_long_ = false;
        } else if (b == '=') {
            // Spaces before '=' are not part of the key: for "STA_KEY =x" key_len_ is 8 and n
            // drops to 7, which still matches.
            size_t n = key_len_;
            while (n > 0 && key_[n - 1] == ' ') --n;
            line_ = !key_long_ && secret_key(key_, n) ? Line::Secret : Line::Value;
        } else if (b == ' ' && key_len_ == 0) {
            // leading spaces of a line are not part of the key
        } else if (key_len_ < sizeof key_) {
            key_[key_len_++] = static_cast<char>(b);
        } else {
            key_long_ = true;
        }
        break;
    }
}

void TraceMasker::mask(uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint8_t& b = bytes[i];
        switch (st_) {
        case St::Seek:
            if (b == FRAME_START) st_ = St::Len;
            break;
        case St::Len:
            // The length counts the command, the payload and two CRC bytes, so a value below 3
            // cannot belong to a frame.
            if (b < 3) {
                st_ = b == FRAME_START ? St::Len : St::Seek;
            } else {
                len_ = b;
                st_ = St::Cmd;
            }
            break;
        case St::Cmd:
            text_ = b == CMD_TEXT_GET || b == CMD_TEXT_SET;
            // For the bytes 80 05 06 00 00 13 C5 the length is 5, which leaves 5 - 3 = 2 payload
            // bytes before the CRC.
            left_ = len_ - 3u;
            line_ = Line::Key;
            key_len_ = 0;
            key_long_ = false;
            st_ = left_ ? St::Payload : St::Crc;
            // A frame without payload must skip St::Payload, which decrements left_ before testing
            // it and would wrap around from 0.
            if (!left_) left_ = 2;
            break;
        case St::Payload:
            if (text_) text_byte(b);
            if (--left_ == 0) {
                st_ = St::Crc;
                left_ = 2;
            }
            break;
        case St::Crc:
            if (--left_ == 0) st_ = St::Seek;
            break;
        }
    }
}
