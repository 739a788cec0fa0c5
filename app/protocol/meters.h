// The rules every page's meters follow, kept apart from the widgets: when meter words may be read
// and shown, and how a shown meter moves towards a level (at once up, at most 5 of 120 down per
// 20 ms step).
#pragma once

#include <cstdint>

inline constexpr uint32_t METER_REQUEST_MS = 50; // meter words of the shown meters are read
inline constexpr uint32_t METER_STEP_MS = 20;    // shown meters move one step
inline constexpr int METER_MAX = 120;            // 12 segments of 10
inline constexpr int METER_FALL = 5;             // at most this much down per step

// Meter words are read and shown only from a live mixer: the link is alive, the full read has
// finished and meters are not excluded (debug option, screen lock, scene call). Otherwise shown
// meters fall to zero: a console never shows signal that is not there (demo, offline, link lost).
bool meter_stream_open();
// Meter value 0..120 of one byte of a meter word.
int meter_value_of(uint8_t byte);
// The byte of a meter word that belongs to a channel: the high byte for the odd one of a pair.
inline uint8_t meter_byte(uint16_t word, bool high) {
    return static_cast<uint8_t>(high ? word >> 8 : word & 0xFF);
}
// One display step from `shown` towards `target`: rises at once, falls by at most METER_FALL.
inline int meter_step(int shown, int target) {
    return target > shown - METER_FALL ? target : shown - METER_FALL;
}
