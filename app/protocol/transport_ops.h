// What every transport provides, and the pieces they share. Private to the transport sources.
#pragma once

#include <cstddef>
#include <cstdint>

class ByteRing;
class ThreadQueue;

struct LinkOps {
    void (*open)();
    void (*close)();
    void (*send)(const uint8_t* bytes, size_t n);
    int (*receive)(ByteRing& ring);
};

const LinkOps& link_ops_serial();
const LinkOps& link_ops_udp();
const LinkOps& link_ops_tcp();

// Bytes a poll moves from a thread queue at most.
inline constexpr size_t LINK_MOVE_MAX = 320;

// The move step: pops what fits in the ring (at most LINK_MOVE_MAX bytes), appends it in one
// write and prints the "R: " trace. Returns the count moved.
int link_move_step(ThreadQueue& queue, ByteRing& ring);
// The "R: " trace of received bytes (secrets masked) when trace_receive is on.
void link_trace_received(const uint8_t* bytes, size_t n);

// Hides the values of secret lines (PWD, NEWPWD, STA_KEY, AP_KEY) of text frames in a byte
// stream before it is printed. Follows frame boundaries across calls, so a text frame split over
// two received chunks is still masked.
class TraceMasker {
public:
    // Replaces every secret value byte in bytes[0..n) with '*'.
    void mask(uint8_t* bytes, size_t n);
    void reset() { *this = TraceMasker{}; }

private:
    void text_byte(uint8_t& b);
    enum class St { Seek, Len, Cmd, Payload, Crc };
    St st_ = St::Seek;
    uint8_t len_ = 0;
    bool text_ = false;
    size_t left_ = 0;
    // Line state inside a text payload.
    enum class Line { Key, Value, Secret };
    Line line_ = Line::Key;
    char key_[16] = {};
    size_t key_len_ = 0;
    bool key_long_ = false;
};
