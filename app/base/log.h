// The console log: plain printf-style text on standard output. No levels, except the media
// client's own level (media_log_level).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

void log_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text followed by a line feed.
void log_line(const char* text);
// prefix, every byte as "%02X" without separators, then " ts: %u\n" with tick_ms().
void hex_trace(const char* prefix, const uint8_t* bytes, size_t n);

// Media client log level (-log6951): at 2 or more "[WARNING]" lines print, at 3 or more also
// "[INFO]" lines. Default 2.
extern int media_log_level;

// Tests capture the log; an empty function restores standard output.
void log_set_sink(std::function<void(std::string_view)> sink);
