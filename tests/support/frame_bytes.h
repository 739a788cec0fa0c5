// Link frames as byte vectors, for tests that play the console or the mixer by hand.
#pragma once

#include <cstdint>
#include <vector>

#include "app/protocol/link_frame.h"

// A whole frame: start byte, length, command, payload and checksum.
inline std::vector<uint8_t> frame_bytes(uint8_t cmd, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> f(payload.size() + FRAME_OVERHEAD);
    f.resize(frame_build(f.data(), f.size(), cmd, payload.data(), payload.size()));
    return f;
}

// The payload of a whole frame.
inline std::vector<uint8_t> frame_payload(const std::vector<uint8_t>& f) {
    return f.size() < FRAME_OVERHEAD ? std::vector<uint8_t>{}
                                     : std::vector<uint8_t>(f.begin() + 3, f.end() - 2);
}
