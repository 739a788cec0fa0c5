/*
 * Reads the command line in two passes that return an exit code or -1, with thin wrappers that
 * turn a code into a process exit. The early pass ignores what it does not know, while the main
 * pass rejects unknown options, so options handled elsewhere must be taken out of argv before it
 * runs.
 */
#include "app/cmdline.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/base/log.h"
#include "app/protocol/defaults.h"
#include "app/protocol/transport.h"

namespace {

// Leading decimal digits; 0 when there are none. Saturates instead of overflowing.
int leading_number(const char* text) {
    // Stops at the first other character: "12ab" gives 12, "-5" gives 0. The limit is checked
    // after each digit, so v never comes near the range of long long.
    long long v = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(v);
}

bool is(const char* arg, const char* option) {
    return std::strcmp(arg, option) == 0;
}

} // namespace

int cmdline_early_run(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (!argv[i]) continue;
        if (is(argv[i], "-mkdef")) {
            preset_file_sync("preset.bin");
            return 0;
        }
        // A failed wait is only logged; the loop goes on, so a later -mkdef still takes effect.
        if (is(argv[i], "-wdc")) {
            log_line("waiting datacenter...");
            log_line(wait_datacenter() ? "ok!" : "error!");
        }
    }
    return -1;
}

int cmdline_main_run(int argc, char** argv) {
    log_line("parsing cmdline...");
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (!arg || arg[0] != '-') continue;
        if (is(arg, "-wdc")) continue;
        const bool takes_value = is(arg, "-ps") || is(arg, "-pr") || is(arg, "-log6951");
        if (!takes_value) {
            log_printf("unknow parameter '%s'!\n", arg);
            return 1;
        }
        if (i + 1 >= argc || !argv[i + 1]) {
            // Nothing follows: keep the setting rather than read past the argument list.
            log_printf("missing value for '%s'!\n", arg);
            continue;
        }
        // Advancing i here keeps the loop from looking at the value as an argument of its own.
        const int value = leading_number(argv[++i]);
        if (is(arg, "-ps")) {
            trace_send = value != 0;
        } else if (is(arg, "-pr")) {
            trace_receive = value != 0;
        } else {
            media_log_level = value;
        }
    }
    log_line("parse cmdline finished!");
    return -1;
}

void app_early_cmdline(int argc, char** argv) {
    const int code = cmdline_early_run(argc, argv);
    // 0 is an exit code too, so only negative results let start-up continue.
    if (code >= 0) std::exit(code);
}

void app_cmdline(int argc, char** argv) {
    const int code = cmdline_main_run(argc, argv);
    if (code >= 0) std::exit(code);
}
