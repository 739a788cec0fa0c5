#include "app/model/utf8_text.h"

namespace {

bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

} // namespace

size_t utf8_chars(const std::string& s) {
    size_t n = 0;
    for (char c : s)
        if (!continuation(c)) ++n;
    return n;
}

std::string utf8_cut(const std::string& s, size_t max_bytes) {
    if (s.size() <= max_bytes) return s;
    size_t end = max_bytes;
    // Step back to the start of the sequence that would be split.
    while (end > 0 && continuation(s[end])) --end;
    return s.substr(0, end);
}
