// Captures every frame the console hands to link_send (through the link's send tap), so tests
// can check what would go to the mixer without sockets. Installs the tap for its lifetime; create it
// after link_reset(), which removes any tap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class SentFrames {
public:
    SentFrames();
    ~SentFrames();
    SentFrames(const SentFrames&) = delete;
    SentFrames& operator=(const SentFrames&) = delete;

    const std::vector<std::vector<uint8_t>>& all() const { return frames_; }
    size_t size() const { return frames_.size(); }
    const std::vector<uint8_t>& operator[](size_t i) const { return frames_.at(i); }
    // Frames with this command byte, in order.
    std::vector<std::vector<uint8_t>> with_cmd(uint8_t cmd) const;
    // The payload of a frame as a text (bytes 3 .. total - 2).
    static std::string text_of(const std::vector<uint8_t>& frame);
    void clear() { frames_.clear(); }

private:
    std::vector<std::vector<uint8_t>> frames_;
};
