/*
 * Builds each log message completely in memory and hands it to emit in one piece, which sends it
 * to the installed sink or else to standard output. One mutex guards both the sink and the
 * writing, so messages from different threads do not mix.
 */
#include "app/base/log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

#include "platform/posix/host_services.h"

int media_log_level = 2;

namespace {

std::mutex g_sink_mutex;
std::function<void(std::string_view)> g_sink;

// The sink runs with the mutex held, so it must not log or call log_set_sink itself.
void emit(std::string_view text) {
    std::lock_guard<std::mutex> lock(g_sink_mutex);
    if (g_sink) {
        g_sink(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace

void log_printf(const char* format, ...) {
    char small[512];
    va_list args;
    va_start(args, format);
    va_list again;
    // The first vsnprintf uses up args; a second pass for long text needs its own copy.
    va_copy(again, args);
    const int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    if (n < 0) {
        va_end(again);
        return;
    }
    if (static_cast<size_t>(n) < sizeof small) {
        va_end(again);
        emit(std::string_view(small, static_cast<size_t>(n)));
        return;
    }
    // From 512 characters on, the text no longer fits in small with its terminator. The extra byte
    // holds that terminator and is cut off again below.
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::vsnprintf(big.data(), big.size(), format, again);
    va_end(again);
    big.resize(static_cast<size_t>(n));
    emit(big);
}

void log_line(const char* text) {
    std::string line(text ? text : "");
    line += '\n';
    emit(line);
}

void hex_trace(const char* prefix, const uint8_t* bytes, size_t n) {
    static const char DIGITS[] = "0123456789ABCDEF";
    std::string line(prefix ? prefix : "");
    line.reserve(line.size() + n * 2 + 24);
    for (size_t i = 0; i < n; ++i) {
        line += DIGITS[bytes[i] >> 4];
        line += DIGITS[bytes[i] & 0x0F];
    }
    char tail[32];
    std::snprintf(tail, sizeof tail, " ts: %u\n", tick_ms());
    line += tail;
    emit(line);
}

void log_set_sink(std::function<void(std::string_view)> sink) {
    std::lock_guard<std::mutex> lock(g_sink_mutex);
    g_sink = std::move(sink);
}
