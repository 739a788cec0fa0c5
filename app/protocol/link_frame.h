// Link frames: the byte layout every message to and from the mixer uses, its checksum, the
// receive ring and the parser that cuts frames out of a byte stream.
//
//   offset 0      start byte 0x80
//   offset 1      LEN = payload length + 3 (bytes covered by the CRC)
//   offset 2      CMD (LinkCmd)
//   offset 3      payload, LEN - 3 bytes (0..252)
//   offset LEN    CRC-16 (MODBUS polynomial) over bytes 0..LEN-1, high byte first
//
// Multi-byte payload fields are big-endian.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr uint8_t FRAME_START = 0x80;
inline constexpr size_t FRAME_OVERHEAD = 5;      // start, LEN, CMD and the two CRC bytes
inline constexpr size_t FRAME_MAX_PAYLOAD = 252; // the console never builds more
inline constexpr size_t FRAME_MAX_SIZE = 257;    // what LEN 255 announces on the wire
inline constexpr size_t RX_FRAME_SIZE = 256;     // rx_frame: one extracted frame at a time
inline constexpr size_t RX_RING_SIZE = 1024;     // rx_ring

// Command codes. The same code often serves a request and its answer.
enum LinkCmd : uint8_t {
    CMD_HELLO = 0x00,
    CMD_SCENE_CALL = 0x01,
    CMD_PARAM_WRITE = 0x03,
    CMD_MODE_NAME_GET = 0x04,
    CMD_PARAM_READ = 0x06,
    CMD_MODE_NAME_SET = 0x10,
    CMD_SCENE_SAVE = 0x11,
    CMD_PARAM_REPORT = 0x25,
    CMD_MEDIA_REPORT = 0x2A,
    CMD_MEDIA_CONTROL = 0x2B,
    CMD_STRIP_NAME_GET = 0x2E,
    CMD_STRIP_NAME_SET = 0x2F,
    CMD_WIFI_LIST = 0x38,
    CMD_TEXT_GET = 0x39,
    CMD_TEXT_SET = 0x3A,
    CMD_STATUS_BYTES = 0x46,
    CMD_SCENE_VALUES_GET = 0x5A,
    CMD_SCENE_VALUES_SET = 0x5B,
    CMD_SCENE_FINISH = 0x5C,
    CMD_SCENE_TEXT_GET = 0x5D,
    CMD_SCENE_TEXT_SET = 0x5E,
    CMD_PANEL_EVENT = 0x60,
    CMD_PANEL_LEDS = 0x63,
    CMD_SCENE_NAME_GET = 0x6A,
    CMD_SCENE_NAME_SET = 0x6B,
};

// True for every code of the command table; the dispatcher ignores the others.
bool link_cmd_known(uint8_t cmd);

// A read-only view of one whole frame (as frame_extract or frame_build left it in a buffer).
// `total` is the size on the wire: LEN + 2.
struct LinkFrame {
    const uint8_t* data = nullptr;
    size_t total = 0;

    uint8_t cmd() const { return data[2]; }
    const uint8_t* payload() const { return data + 3; }
    size_t payload_size() const { return total >= FRAME_OVERHEAD ? total - FRAME_OVERHEAD : 0; }
    // Big-endian word at a payload offset; 0 when it lies outside the payload.
    uint16_t u16(size_t offset) const;
    // Number of (id, value) pairs the frame carries: (total - 5) / 4, 0 for frames under 9 bytes.
    size_t pair_count() const { return total >= 9 ? (total - FRAME_OVERHEAD) / 4 : 0; }
};

// CRC-16/MODBUS (reflected 0xA001, initial 0xFFFF, no final XOR).
uint16_t crc16(const uint8_t* bytes, size_t n);

// Writes a whole frame into buf and returns n + 5; 0 when it does not fit in capacity
// (or n is above FRAME_MAX_PAYLOAD). payload may be null when n is 0.
size_t frame_build(uint8_t* buf, size_t capacity, uint8_t cmd, const uint8_t* payload, size_t n);

// True when the first `size` bytes of buf start with a whole valid frame. A LEN and CMD of 0xFF
// both mean a long frame whose CRC covers 262 bytes and sits at offset 262. Never reads beyond
// `size`; a frame announcing more bytes than there are is not valid. LEN below 3 is never valid.
bool frame_check(const uint8_t* buf, size_t size);

// Byte ring buffer with an optional overwrite-when-full mode. Not thread-safe: one owner.
class ByteRing {
public:
    explicit ByteRing(size_t capacity = RX_RING_SIZE, bool overwrite = false);

    void clear();
    size_t count() const;
    size_t capacity() const { return buf_.size(); }
    size_t space() const { return capacity() - count(); }
    // Byte at `offset` from the read position; -1 when there is none.
    int peek(size_t offset) const;
    // Copies up to n bytes starting `offset` bytes after the read position without consuming
    // them; returns how many were copied (clamped to what is buffered).
    size_t copy(size_t offset, uint8_t* dst, size_t n) const;
    // Drops up to n bytes from the front.
    void drop(size_t n);
    // Appends n bytes. Without overwrite the write is refused as a whole (false) when it does
    // not fit; with overwrite the oldest bytes make room (only the last `capacity` bytes of a
    // longer write are kept).
    bool write(const uint8_t* bytes, size_t n);

private:
    std::vector<uint8_t> buf_;
    size_t rd_ = 0;
    size_t wr_ = 0;
    bool full_ = false;
    bool overwrite_ = false;
};

// Cuts the next frame out of the ring into out (capacity bytes) and returns its size; 0 when no
// whole frame is available. Strict mode (scan false) drops leading bytes that do not start a valid
// frame; scan mode steps over them without dropping, so a frame hidden behind a partial one is
// still found (the bytes before it go with it). Frames larger than capacity are discarded.
// With `errors`, damaged input is counted: a whole candidate whose checksum fails (strict mode) is a
// CRC error; bytes thrown away that belonged to no frame (a run at a time, not the remains of a
// frame that failed its checksum), a LEN below 3 and an oversized frame are framing errors.
struct FrameErrors {
    uint32_t crc = 0;
    uint32_t framing = 0;
};
int frame_extract(ByteRing& ring, uint8_t* out, size_t capacity, bool scan, FrameErrors* errors = nullptr);

// Sends a CMD_MEDIA_CONTROL frame with up to 16 payload bytes; longer payloads are not sent.
void media_send(const uint8_t* payload, size_t n);
