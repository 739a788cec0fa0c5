#include "app/model/value_parse.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "app/model/param_attr.h"

namespace {

// Texts longer than this are no typed value. The limit also bounds the regular-expression
// engine's recursion, which grows with the text length.
constexpr size_t RE_MAX_TEXT = 256;
// More groups than any value pattern needs means a malformed pattern.
constexpr int RE_MAX_GROUPS = 100;

// Compiled patterns, kept per thread: compiling is far dearer than matching.
const std::regex* compiled(const char* pattern) {
    thread_local std::map<std::string, std::unique_ptr<std::regex>> cache;
    auto it = cache.find(pattern);
    if (it == cache.end()) {
        std::unique_ptr<std::regex> re;
        try {
            re = std::make_unique<std::regex>(pattern, std::regex::ECMAScript);
        } catch (const std::regex_error&) {
            re = nullptr; // remembered as malformed
        }
        it = cache.emplace(pattern, std::move(re)).first;
    }
    return it->second.get();
}

// Matches text against pattern; true fills caps[0..groups) when caps is given.
bool match(const char* pattern, const char* text, ReCapture* caps = nullptr, int ncaps = 0) {
    if (!text) return false;
    return re_match(pattern, text, std::strlen(text), caps, ncaps, 0) >= 0;
}

// The captured group as a number, converted from a copy of the group's text.
double group_double(const ReCapture& c) {
    const std::string copy(c.start, static_cast<size_t>(c.length));
    return std::strtod(copy.c_str(), nullptr);
}

long group_long(const ReCapture& c) {
    const std::string copy(c.start, static_cast<size_t>(c.length));
    return std::strtol(copy.c_str(), nullptr, 10); // saturates at the range of long
}

// Parsers with one number group.
bool parse_with(const char* pattern, const char* text, float* out, double factor = 1.0) {
    ReCapture cap[1];
    if (!match(pattern, text, cap, 1)) return false;
    *out = static_cast<float>(group_double(cap[0]) * factor);
    return true;
}

long clamp_row(long v, const UnitRow& row) {
    return std::clamp<long>(v, row.min, row.max);
}

uint16_t word(long v) {
    return static_cast<uint16_t>(std::clamp<long>(v, 0, 0xFFFF));
}

// The raw word for a unit-aware parse; false when the unit has no parser or the text does not fit.
bool parse_for_unit(const char* text, int unit, int mode, uint16_t current, uint16_t* raw) {
    const UnitRow& row = unit_row(unit);
    float v = 0;
    switch (unit) {
    case 2:
        if (!parse_pan(text, &v)) return false;
        *raw = static_cast<uint16_t>(display_to_raw(2, static_cast<double>(clamp_row(nearest_int(v), row))));
        return true;
    case 3:
        if (!parse_number(text, &v)) return false;
        *raw = word(clamp_row(nearest_int(v), row));
        return true;
    case 5:
    case 10:
        if (!parse_db(text, &v)) return false;
        break;
    case 11:
    case 13:
    case 39:
        if (!parse_ms(text, &v)) return false;
        break;
    case 12:
        if (!parse_ratio(text, &v)) return false;
        break;
    case 14:
    case 15:
    case 16: {
        // While a filter tile's slope is selected the entry is not a level.
        if (mode != 0 || !parse_db(text, &v)) return false;
        const long r = clamp_row(nearest_int(static_cast<double>(v) * row.scale), row);
        const uint16_t level =
            static_cast<uint16_t>(display_to_raw(unit, static_cast<double>(r) / row.scale));
        *raw = static_cast<uint16_t>((level & ~LEVEL_FLAGS) | (current & LEVEL_FLAGS));
        return true;
    }
    case 20:
    case 21:
    case 22:
    case 25:
        if (!parse_freq(text, &v)) return false;
        break;
    case 23:
    case 26:
        if (!parse_db(text, &v)) return false;
        break;
    case 24:
    case 27:
        if (!parse_number(text, &v)) return false;
        break;
    default:
        return false;
    }
    const long r = clamp_row(nearest_int(static_cast<double>(v) * row.scale), row);
    if (unit == 12) {
        // Ratios are typed to hundredths and stored in tenths.
        *raw = word(nearest_int(static_cast<double>(r) / row.scale * 10.0));
        return true;
    }
    *raw = word(display_to_raw(unit, static_cast<double>(r) / row.scale));
    return true;
}

} // namespace

int re_match(const char* pattern, const char* text, size_t text_length, ReCapture* captures,
             int capture_count, int /*flags: none are defined*/) {
    if (!pattern || !text) return RE_BAD_PATTERN;
    if (text_length > RE_MAX_TEXT) return RE_NO_MATCH;
    const std::regex* re = compiled(pattern);
    if (!re) return RE_BAD_PATTERN;
    const int groups = static_cast<int>(re->mark_count());
    if (groups > RE_MAX_GROUPS) return RE_BAD_PATTERN;
    if (groups > 0 && (!captures || capture_count < groups)) return RE_TOO_FEW_CAPTURES;
    std::cmatch m;
    if (!std::regex_search(text, text + text_length, m, *re)) return RE_NO_MATCH;
    for (int g = 0; g < groups; ++g) {
        const auto& sub = m[g + 1];
        captures[g] =
            sub.matched ? ReCapture{sub.first, static_cast<int>(sub.length())} : ReCapture{nullptr, 0};
    }
    return static_cast<int>(m.position(0) + m.length(0));
}

bool parse_int_text(const char* text, long* value) {
    if (!match("^\\s*[+-]?\\d+\\s*$", text)) return false;
    if (value) *value = std::strtol(text, nullptr, 10); // saturates at the range of long
    return true;
}

bool parse_number(const char* text, float* out) {
    return parse_with("^\\s*([-+]?[0-9]+\\.?[0-9]*)\\s*$", text, out);
}

bool parse_pan(const char* text, float* out) {
    long n = 0;
    if (parse_int_text(text, &n)) {
        *out = static_cast<float>(n);
        return true;
    }
    if (match("^\\s*[lL]+\\s*=\\s*[rR]+\\s*$", text)) {
        *out = 0;
        return true;
    }
    ReCapture cap[2];
    if (match("^\\s*([lLrR]+)\\s*(\\d+)\\s*%?\\s*$", text, cap, 2)) {
        n = group_long(cap[1]);
        const bool left = cap[0].start[0] == 'L' || cap[0].start[0] == 'l';
        *out = static_cast<float>(left ? -n : n);
        return true;
    }
    return false;
}

bool parse_db(const char* text, float* out) {
    return parse_number(text, out) || parse_with("^\\s*([-+]?[0-9]+\\.?[0-9]*)\\s*[dD][bB]\\s*$", text, out);
}

bool parse_ms(const char* text, float* out) {
    return parse_number(text, out) || parse_with("^\\s*([-+]?[0-9]+\\.?[0-9]*)\\s*[mM][sS]\\s*$", text, out);
}

bool parse_ratio(const char* text, float* out) {
    return parse_number(text, out) || parse_with("^\\s*1\\s*:\\s*([0-9]+\\.?[0-9]*)\\s*$", text, out);
}

bool parse_freq(const char* text, float* out) {
    if (parse_number(text, out)) return true;
    if (match("^\\s*[oO][fF][fF]\\s*$", text)) {
        *out = 0;
        return true;
    }
    return parse_with("^\\s*([0-9]+\\.?[0-9]*)[hH][zZ]\\s*$", text, out) ||
           parse_with("^\\s*([0-9]+\\.?[0-9]*)k\\s*$", text, out, 1000.0) ||
           parse_with("^\\s*([0-9]+\\.?[0-9]*)k[hH][zZ]\\s*$", text, out, 1000.0);
}

uint16_t parse_param_text_with(const char* text, ParamId id, int mode, uint16_t current) {
    if (!text) return current;
    uint16_t raw = 0;
    if (parse_for_unit(text, param_attr_unit(id), mode, current, &raw)) return raw;
    long n = 0;
    // A plain integer is the raw word itself. Outside 0..65535 it is held at the nearest end
    // rather than wrapped into an unrelated value.
    if (parse_int_text(text, &n)) return word(n);
    return current;
}

bool is_ipv4_text(const char* text) {
    if (!text || !*text) return false;
    // A longer text is not cut to fit: "10.0.0.1000" must not pass as "10.0.0.100".
    const size_t len = std::strlen(text);
    if (len > 15) return false;
    int parts = 0;
    const char* p = text;
    for (;;) {
        // Each part: one to three decimal digits, at most 255; no sign, space or other text.
        int digits = 0, value = 0;
        while (*p >= '0' && *p <= '9') {
            value = value * 10 + (*p - '0');
            if (++digits > 3) return false;
            ++p;
        }
        if (digits == 0 || value > 255) return false;
        ++parts;
        if (*p == '\0') break;
        if (*p != '.') return false;
        ++p;
    }
    return parts == 4;
}
