// Lengths of operator and mixer texts: limits shown to the operator count characters, the mixer's
// stores count bytes, so a text is measured in UTF-8 code points and cut on a character boundary.
#pragma once

#include <cstddef>
#include <string>

// Code points (bytes that do not continue a sequence).
size_t utf8_chars(const std::string& s);
// s cut to at most max_bytes without splitting a sequence (a sequence cut short in s itself is
// kept as it is when it fits).
std::string utf8_cut(const std::string& s, size_t max_bytes);
