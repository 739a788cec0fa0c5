/*
 * Records a copy of each frame that reaches the link's send tap and selects frames by the command
 * in their third byte.
 */
#include "tests/support/sent_frames.h"

#include "app/protocol/transport.h"

SentFrames::SentFrames() {
    link_set_send_tap([this](const uint8_t* bytes, size_t n) { frames_.emplace_back(bytes, bytes + n); });
}

SentFrames::~SentFrames() {
    // The tap's lambda holds this object's address, so it must be gone before frames_ is.
    link_set_send_tap(nullptr);
}

std::vector<std::vector<uint8_t>> SentFrames::with_cmd(uint8_t cmd) const {
    std::vector<std::vector<uint8_t>> out;
    for (const auto& f : frames_)
        if (f.size() >= 3 && f[2] == cmd) out.push_back(f);
    return out;
}

std::string SentFrames::text_of(const std::vector<uint8_t>& frame) {
    if (frame.size() < 5) return {};
    return std::string(frame.begin() + 3, frame.end() - 2);
}
