/*
 * Builds, checks and cuts the link's frames, and buffers the bytes they are cut from. A frame is a
 * start byte, a length, a command, the payload and a CRC word, high byte first; the length
 * normally counts everything before the CRC. frame_extract looks at the bytes inside a ByteRing,
 * copies out a candidate and drops bytes from the ring as it accepts or rejects them. When it
 * returns 0 no whole valid frame is there yet, and it can be called again once more bytes have
 * been written.
 */
#include "app/protocol/link_frame.h"

#include <algorithm>
#include <cstring>

#include "app/protocol/transport.h"

// Neither frame_check nor frame_extract asks this, so a frame with an unknown command still passes
// both.
bool link_cmd_known(uint8_t cmd) {
    switch (cmd) {
    case CMD_HELLO:
    case CMD_SCENE_CALL:
    case CMD_PARAM_WRITE:
    case CMD_MODE_NAME_GET:
    case CMD_PARAM_READ:
    case CMD_MODE_NAME_SET:
    case CMD_SCENE_SAVE:
    case CMD_PARAM_REPORT:
    case CMD_MEDIA_REPORT:
    case CMD_MEDIA_CONTROL:
    case CMD_STRIP_NAME_GET:
    case CMD_STRIP_NAME_SET:
    case CMD_WIFI_LIST:
    case CMD_TEXT_GET:
    case CMD_TEXT_SET:
    case CMD_STATUS_BYTES:
    case CMD_SCENE_VALUES_GET:
    case CMD_SCENE_VALUES_SET:
    case CMD_SCENE_FINISH:
    case CMD_SCENE_TEXT_GET:
    case CMD_SCENE_TEXT_SET:
    case CMD_PANEL_EVENT:
    case CMD_PANEL_LEDS:
    case CMD_SCENE_NAME_GET:
    case CMD_SCENE_NAME_SET:
        return true;
    default:
        return false;
    }
}

// Reads high byte first. A word that doesn't fit in the payload gives 0, which looks the same as a
// stored 0.
uint16_t LinkFrame::u16(size_t offset) const {
    if (offset + 2 > payload_size()) return 0;
    return static_cast<uint16_t>(payload()[offset] << 8 | payload()[offset + 1]);
}

// Same start value and reflected polynomial as the Modbus CRC-16, but frames carry the result high
// byte first, where Modbus sends the low byte first.
uint16_t crc16(const uint8_t* bytes, size_t n) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < n; ++i) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : crc >> 1;
    }
    return crc;
}

size_t frame_build(uint8_t* buf, size_t capacity, uint8_t cmd, const uint8_t* payload, size_t n) {
    if (n > FRAME_MAX_PAYLOAD || n + FRAME_OVERHEAD > capacity) return 0;
    // A one-byte payload gives length 4, with the CRC at offsets 4 and 5 and six bytes in all.
    const size_t len = n + 3;
    buf[0] = FRAME_START;
    buf[1] = static_cast<uint8_t>(len);
    buf[2] = cmd;
    // memmove allows the payload to sit in buf already, from offset 3 on.
    if (n) std::memmove(buf + 3, payload, n);
    const uint16_t crc = crc16(buf, len);
    buf[len] = static_cast<uint8_t>(crc >> 8);
    buf[len + 1] = static_cast<uint8_t>(crc);
    return n + FRAME_OVERHEAD;
}

bool frame_check(const uint8_t* buf, size_t size) {
    if (size < FRAME_OVERHEAD || buf[0] != FRAME_START) return false;
    size_t covered = buf[1];
    // LEN and CMD both 0xFF announce the long form (the CRC word at offset 262).
    if (buf[1] == 0xFF && buf[2] == 0xFF) covered = 262;
    // Below 3 the CRC would overlap the command byte: not a frame.
    if (covered < 3 || covered + 2 > size) return false;
    const uint16_t want = static_cast<uint16_t>(buf[covered] << 8 | buf[covered + 1]);
    return crc16(buf, covered) == want;
}

// --- ByteRing ---

ByteRing::ByteRing(size_t capacity, bool overwrite) : buf_(capacity ? capacity : 1), overwrite_(overwrite) {}

void ByteRing::clear() {
    rd_ = wr_ = 0;
    full_ = false;
}

// Equal positions mean either empty or full, and only full_ tells them apart. Wrapped example:
// capacity 8, rd_ 6, wr_ 2 gives 8 - 6 + 2 = 4.
size_t ByteRing::count() const {
    if (full_) return buf_.size();
    return wr_ >= rd_ ? wr_ - rd_ : buf_.size() - rd_ + wr_;
}

int ByteRing::peek(size_t offset) const {
    if (offset >= count()) return -1;
    return buf_[(rd_ + offset) % buf_.size()];
}

size_t ByteRing::copy(size_t offset, uint8_t* dst, size_t n) const {
    const size_t have = count();
    if (offset >= have) return 0;
    n = std::min(n, have - offset);
    size_t pos = (rd_ + offset) % buf_.size();
    const size_t first = std::min(n, buf_.size() - pos);
    std::memcpy(dst, buf_.data() + pos, first);
    if (n > first) std::memcpy(dst + first, buf_.data(), n - first);
    return n;
}

void ByteRing::drop(size_t n) {
    const size_t have = count();
    if (n >= have) {
        clear();
        return;
    }
    // Without this return, dropping nothing from a full ring would clear full_ and make it count
    // as empty.
    if (n == 0) return;
    rd_ = (rd_ + n) % buf_.size();
    full_ = false;
}

bool ByteRing::write(const uint8_t* bytes, size_t n) {
    if (n == 0) return true;
    const size_t cap = buf_.size();
    if (n > space()) {
        if (!overwrite_) return false;
        if (n >= cap) {
            // Only the newest `cap` bytes survive.
            bytes += n - cap;
            n = cap;
        }
        // Makes just enough room by losing the oldest bytes: capacity 8 holding 6, writing 5,
        // drops 3 and ends up full.
        drop(n - space());
    }
    const size_t first = std::min(n, cap - wr_);
    std::memcpy(buf_.data() + wr_, bytes, first);
    if (n > first) std::memcpy(buf_.data(), bytes + first, n - first);
    wr_ = (wr_ + n) % cap;
    // At least one byte was written, so meeting the read position here means full, not empty.
    if (wr_ == rd_) full_ = true;
    return true;
}

// --- frame_extract ---

int frame_extract(ByteRing& ring, uint8_t* out, size_t capacity, bool scan, FrameErrors* errors) {
    FrameErrors ignored;
    FrameErrors& err = errors ? *errors : ignored;
    bool after_crc = false; // bytes dropped now are the rest of a frame already counted
    size_t i = 0;
    for (;;) {
        // Find a start byte at or after i.
        int b;
        bool dropped = false;
        while ((b = ring.peek(i)) >= 0 && b != FRAME_START) {
            if (scan) {
                ++i;
            } else {
                ring.drop(1);
                dropped = true;
            }
        }
        // A whole run of stray bytes counts as one framing error.
        if (dropped && !after_crc) ++err.framing;
        const size_t have = ring.count();
        if (have < FRAME_OVERHEAD || have <= i) return 0;
        const int len_byte = ring.peek(i + 1);
        if (len_byte < 0) return 0; // only the start byte is there yet
        const size_t len = static_cast<size_t>(len_byte);
        const size_t total = len + 2;
        if (have < i + total) {
            // Without scan the rest of the frame is awaited. With scan this start byte may be a
            // stray one claiming too much, so later ones are tried while the ring keeps
            // everything.
            if (!scan) return 0;
            ++i;
            continue;
        }
        if (total > capacity) {
            ring.drop(i + total);
            ++err.framing;
            i = 0;
            continue;
        }
        ring.copy(i, out, total);
        // A LEN below 3 cannot hold a command; treat it like a bad checksum.
        const bool ok = len >= 3 && crc16(out, len) == static_cast<uint16_t>(out[len] << 8 | out[len + 1]);
        if (ok) {
            if (i > 0) ++err.framing; // scan mode: what stood before the frame goes with it
            ring.drop(i + total);
            return static_cast<int>(total);
        }
        if (scan) {
            ++i;
        } else {
            if (!after_crc) ++(len < 3 ? err.framing : err.crc);
            after_crc = true;
            // Only the bytes up to this start byte go, not the claimed length, because a real
            // frame may begin inside it.
            ring.drop(i + 1);
            i = 0;
        }
    }
}

void media_send(const uint8_t* payload, size_t n) {
    // Media control frames carry at most 16 bytes.
    if (n > 16) return;
    frame_send(CMD_MEDIA_CONTROL, payload, n);
}
