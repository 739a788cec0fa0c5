// Link frames as byte vectors, for tests that play the console or the mixer by hand.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "app/protocol/link_frame.h"

// A whole frame: start byte, length, command, payload and checksum.
inline std::vector<uint8_t> frame_bytes(uint8_t cmd, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> f(payload.size() + FRAME_OVERHEAD);
    f.resize(frame_build(f.data(), f.size(), cmd, payload.data(), payload.size()));
    return f;
}

// A console's hello, byte for byte as it goes on the wire.
inline const std::vector<uint8_t> kHello = {0x80, 0x04, 0x00, 0x00, 0x25, 0x68};

// One (id, value) pair of a parameter payload, high bytes first.
inline std::vector<uint8_t> param_pair(uint16_t id, uint16_t v) {
    return {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

// The next whole frame of cmd in ring, or empty when there is none. The frames before it are
// taken out and dropped; those after it stay for the next call.
inline std::vector<uint8_t> frame_next(ByteRing& ring, uint8_t cmd) {
    uint8_t f[FRAME_MAX_SIZE + 8];
    int n;
    while ((n = frame_extract(ring, f, sizeof f, false)) > 0)
        if (f[2] == cmd) return std::vector<uint8_t>(f, f + n);
    return {};
}

// The frames of one command in a byte stream, in order.
inline std::vector<std::vector<uint8_t>> frames_of(const std::vector<uint8_t>& stream, uint8_t cmd) {
    ByteRing ring(8192);
    ring.write(stream.data(), stream.size());
    std::vector<std::vector<uint8_t>> out;
    for (std::vector<uint8_t> f = frame_next(ring, cmd); !f.empty(); f = frame_next(ring, cmd))
        out.push_back(std::move(f));
    return out;
}

// The payload of a whole frame.
inline std::vector<uint8_t> frame_payload(const std::vector<uint8_t>& f) {
    return f.size() < FRAME_OVERHEAD ? std::vector<uint8_t>{}
                                     : std::vector<uint8_t>(f.begin() + 3, f.end() - 2);
}
