// Display texts of raw parameter words: levels, pans, frequencies, filter codes, effect values.
// Every function returns its own std::string, so callers need not copy a shared buffer.
#pragma once

#include <cstdint>
#include <string>

#include "app/model/param_ids.h"

// The text of a raw word in a unit, with the unit's suffix ("dB", "Hz", "ms" …).
std::string format_value(int unit, uint16_t raw);
// The same without the suffix. EQ gains ("%.1fdB") keep theirs: it is part of their format.
std::string format_value_bare(int unit, uint16_t raw);

// The text of a given raw word; effect parameters 1 and 2 are formatted by the effect type given.
std::string format_param_raw(ParamId id, uint16_t raw, int fx_type, bool bare = false);

// Frequencies: bit 15 set means tenths of Hz (used below 100 Hz), else whole Hz. Anything outside
// 19.7 Hz..20 kHz reads "OFF" (a high-pass at 19.6 Hz, a low-pass at 20.6 kHz are off).
std::string format_freq(uint16_t raw);
std::string format_freq_bare(uint16_t raw);

// Filter codes encode (type, slope). Types 0..2, slopes 0..6 ("12dB".."48dB"); only slopes 0 and
// 2 can be chosen on screen. A high-pass code is even; its low-pass twin is the code plus 1.
inline constexpr int FILTER_TYPE_COUNT = 3;
inline constexpr int FILTER_SLOPE_COUNT = 7;
// The code of (type, slope), or -1 when either is out of range.
int filter_code(int type, int slope, bool low_pass);
// Decodes a code of either column; false when it is neither a high-pass nor a low-pass code.
bool filter_decode(uint16_t code, int* type, int* slope, bool* low_pass);
bool filter_slope_selectable(int slope);
// Translated type name ("巴特沃斯" …) and slope text ("12dB" …); "" when out of range.
const char* filter_type_name(int type);
const char* filter_slope_text(int slope);

// The two texts of a filter code; both empty for an unknown code.
struct FilterText {
    std::string type;
    std::string slope;
};
FilterText format_filter(uint16_t raw);
