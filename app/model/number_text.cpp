#include "app/model/number_text.h"

#include <cstdint>

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_space(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

// A sign is not part of the number: identity codes are never negative, and a stray "-" must not
// wrap round to a large code.
uint32_t parse_number(const char* text) {
    if (!text) return 0;
    while (is_space(*text)) ++text;
    if (!*text) return 0;
    bool decimal = true;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') {
            decimal = false;
            break;
        }
    }
    const uint64_t base = decimal ? 10 : 16;
    const char* p = text;
    if (!decimal && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
    if (!*p) return 0;
    uint64_t value = 0;
    for (; *p; ++p) {
        int d = hex_digit(*p);
        if (d < 0 || static_cast<uint64_t>(d) >= base) return 0;
        value = value * base + static_cast<uint64_t>(d);
        if (value > UINT32_MAX) return 0;
    }
    return static_cast<uint32_t>(value);
}
