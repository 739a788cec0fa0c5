#include "app/model/utf8_text.h"

#include <cstdint>

namespace {

bool is_continuation(char c) {
    return (static_cast<uint8_t>(c) & 0xC0) == 0x80;
}

// Bytes a sequence with this lead byte should have; 1 for anything that cannot lead.
size_t sequence_length(char c) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0xF0 && b <= 0xF4) return 4;
    if (b >= 0xE0) return b <= 0xEF ? 3 : 1;
    if (b >= 0xC2) return 2;
    return 1;
}

} // namespace

size_t utf8_fit(const char* text, size_t len, size_t max_bytes) {
    if (len <= max_bytes) return len;
    if (max_bytes == 0) return 0;
    // The last byte kept belongs to a character that starts at most three bytes before it.
    size_t lead = max_bytes - 1;
    while (lead > 0 && max_bytes - 1 - lead < 3 && is_continuation(text[lead])) --lead;
    if (is_continuation(text[lead])) return max_bytes; // no lead byte: not UTF-8 here
    return lead + sequence_length(text[lead]) > max_bytes ? lead : max_bytes;
}

size_t utf8_length(const std::string& s) {
    size_t n = 0;
    for (char c : s)
        if (!is_continuation(c)) ++n;
    return n;
}

std::string utf8_fit_copy(const std::string& s, size_t max_bytes) {
    return s.substr(0, utf8_fit(s.data(), s.size(), max_bytes));
}
