// Byte limits on UTF-8 text that never split a character: names travel to the mixer in fixed
// 31-byte fields, and half a character there shows as garbage on every other console.
#pragma once

#include <cstddef>
#include <string>

// Length of the longest prefix of text[0..len) that is at most max_bytes long and does not end
// inside a multi-byte character. Bytes that are not valid UTF-8 are counted one by one, so a
// broken text is still cut at max_bytes (never backed up further than one character).
size_t utf8_fit(const char* text, size_t len, size_t max_bytes);

// Characters (code points) of a text: the limits shown to the operator count these.
size_t utf8_length(const std::string& s);
// s cut to at most max_bytes with utf8_fit.
std::string utf8_fit_copy(const std::string& s, size_t max_bytes);
