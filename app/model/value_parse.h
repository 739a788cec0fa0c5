// Turning typed text ("-12.5 dB", "1:4", "2.5k", "L 30%", "off") into the raw word of a
// parameter, clamped to its range. Text that fits no form is taken as a plain integer raw word,
// or leaves the value unchanged.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/model/param_ids.h"

// The raw word to store for id. mode is the page's edit mode: 0 normally, 1 while a filter
// tile's slope is selected (levels then accept only a plain integer raw word).
// The same with the current value given instead of read from the datacenter.
uint16_t parse_param_text_with(const char* text, ParamId id, int mode, uint16_t current);

// Unit parsers: true when the text fits, *out then holds the number. A null text never fits.
// Not to be confused with parse_number (text) of number_text.h, which reads identity codes.
bool parse_number(const char* text, float* out);
bool parse_pan(const char* text, float* out);   // "-30", "L=R", "L 30%", "r30"
bool parse_db(const char* text, float* out);    // "-12.5", "-12.5 dB"
bool parse_ms(const char* text, float* out);    // "20", "20 ms"
bool parse_ratio(const char* text, float* out); // "4", "1:4"
bool parse_freq(const char* text, float* out);  // "100", "off", "100Hz", "2.5k", "2.5kHz"
// A signed decimal integer with optional surrounding white space; *value (when given) receives
// it, limited to the range of long.
bool parse_int_text(const char* text, long* value = nullptr);

// A dotted IPv4 address: exactly four parts of one to three decimal digits, each at most 255,
// nothing else (no sign, space or trailing text; 15 characters at most).
bool is_ipv4_text(const char* text);

// Pattern matching for the parsers (ECMAScript regular expressions, searched from the start of
// the text). Returns the number of characters from the start of the text to the end of the
// match, or a negative code: RE_NO_MATCH (also for a text longer than 256 characters, which is
// no typed value), RE_BAD_PATTERN, RE_TOO_FEW_CAPTURES. Unmatched optional groups get a null
// start. flags: none are defined; pass 0.
struct ReCapture {
    const char* start;
    int length;
};
inline constexpr int RE_NO_MATCH = -1;
inline constexpr int RE_BAD_PATTERN = -2;
inline constexpr int RE_TOO_FEW_CAPTURES = -3;
int re_match(const char* pattern, const char* text, size_t text_length, ReCapture* captures,
             int capture_count, int flags);
