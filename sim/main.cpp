// torvika-sim: a TORVIKA mixer on the wire, for the console, the end-to-end tests and training.
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>

#include "sim/sim_commands.h"
#include "sim/sim_server.h"

namespace {

// Raised by the signal handler and by quit commands from the script or stdin; the main loop tests
// it once per pass. The handler does nothing but store the flag, since little else is allowed
// inside a signal handler.
std::atomic<bool> g_stop{false};

void on_signal(int) {
    g_stop = true;
}

const char* kUsage =
    "usage: torvika-sim [options]\n"
    "  --bind ADDR        IPv4 address to listen on (repeatable; default all)\n"
    "  --port N           UDP port (default 8086)\n"
    "  --tcp              also be the local mixer service on TCP 127.0.0.1:8087\n"
    "  --tcp-port N       TCP port (default 8087)\n"
    "  --serial PATH      also serve a serial line: a tty, or a path where a pty link is made\n"
    "  --name TEXT        device name (default \"TORVIKA Sim\")\n"
    "  --device-type N    device type code (default 0xE002)\n"
    "  --model N          device model code (default 0x31)\n"
    "  --password TEXT    device password (default 123456)\n"
    "  --usb-dir DIR      serve the audio files below DIR as the USB stick (default: built in)\n"
    "  --script FILE      timed events: lines '<ms> <command>'\n"
    "  --loss-in P        drop received datagrams with probability P (0..1)\n"
    "  --loss-out P       drop sent frames with probability P\n"
    "  --corrupt P        flip a byte in frames with probability P\n"
    "  --delay MS         delay sent frames\n"
    "  --jitter MS        add 0..MS to every sent frame\n"
    "  --seed N           seed of the fault randomness\n"
    "  --never-answer ID  never answer reads of parameter ID (repeatable)\n"
    "  --zero-progress    first progress frame of a song or after a now-playing query has file id 0\n"
    "  --scene-short N    every Nth scene values answer carries half the values asked\n"
    "  --echo-delay MS    send settings echoes MS late\n"
    "  --echo-lines N     settings echoes carry at most N lines\n"
    "  --max-clients N    consoles served at once (default 8); the next one is refused\n"
    "  -v                 log every frame received and sent\n"
    "  --help             this text\n"
    "Commands are read from stdin; type 'help'.\n";

// Returns the exit status, so main can write "return bad(...)". Status 2 means unusable arguments
// or input files; a server that fails to start gives 1.
int bad(const std::string& msg) {
    std::fprintf(stderr, "torvika-sim: %s\n%s", msg.c_str(), kUsage);
    return 2;
}

// Base 0 accepts "0xE002" as hexadecimal and reads a leading zero as octal, so "010" is 8. The *s
// test refuses empty text, where strtol stops at once on the terminator. v is written even when
// the result is false, so callers must test the result before using it.
bool num(const char* s, long lo, long hi, long& v) {
    char* end = nullptr;
    v = std::strtol(s, &end, 0);
    return end && *end == '\0' && *s && v >= lo && v <= hi;
}

bool prob(const char* s, double& p) {
    char* end = nullptr;
    p = std::strtod(s, &end);
    // The two comparisons also refuse "nan", which strtod accepts: a comparison with NaN is false.
    return end && *end == '\0' && *s && p >= 0 && p <= 1;
}

uint32_t clock_ms() {
    using namespace std::chrono;
    // Time zero is the first call, not the start of the process. The 32-bit count wraps after
    // about 49.7 days, so compare times by unsigned subtraction, not by order.
    static const auto start = steady_clock::now();
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

// Shared by print_line and the command replies in main, so that a log line and a reply never mix.
// Code that prints to stdout while the server runs should take it too.
std::mutex g_out;
void print_line(const std::string& s) {
    std::lock_guard<std::mutex> g(g_out);
    std::printf("[%7.3f] %s\n", clock_ms() / 1000.0, s.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    SimServerConfig cfgs;
    SimIdentity id;
    SimFaults faults;
    SimQuirks quirks;
    std::string usb_dir, script_path, password;
    bool verbose = false;
    bool zero_progress = false;
    std::vector<ParamId> never_answer;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. Whatever follows is taken, even text starting with "--"; false means that the
        // option came last.
        auto value = [&](const char** out) {
            if (i + 1 >= argc) return false;
            *out = argv[++i];
            return true;
        };
        const char* v = nullptr;
        long n = 0;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "-v") {
            verbose = true;
        } else if (a == "--tcp") {
            cfgs.tcp = true;
        } else if (a == "--bind") {
            if (!value(&v)) return bad("--bind needs an address");
            cfgs.bind_addrs.push_back(v);
        } else if (a == "--port" || a == "--tcp-port") {
            // The order of the tests matters: value() has to fill v before num() reads it. The
            // same pattern holds for the numeric options below, and the ranges make their
            // narrowing casts lossless.
            if (!value(&v) || !num(v, 1, 65535, n)) return bad(a + " needs a port 1..65535");
            (a == "--port" ? cfgs.port : cfgs.tcp_port) = static_cast<uint16_t>(n);
        } else if (a == "--serial") {
            if (!value(&v) || !*v) return bad("--serial needs a path");
            cfgs.serial_path = v;
        } else if (a == "--name") {
            if (!value(&v)) return bad("--name needs a text");
            id.name = v;
        } else if (a == "--password") {
            if (!value(&v)) return bad("--password needs a text");
            password = v;
        } else if (a == "--device-type") {
            if (!value(&v) || !num(v, 0, 0xFFFF, n)) return bad("--device-type needs a number 0..0xFFFF");
            id.device_type = static_cast<uint16_t>(n);
        } else if (a == "--model") {
            if (!value(&v) || !num(v, 0, 0xFF, n)) return bad("--model needs a number 0..0xFF");
            id.model = static_cast<uint8_t>(n);
        } else if (a == "--usb-dir") {
            if (!value(&v)) return bad("--usb-dir needs a directory");
            usb_dir = v;
        } else if (a == "--script") {
            if (!value(&v)) return bad("--script needs a file");
            script_path = v;
        } else if (a == "--loss-in" || a == "--loss-out" || a == "--corrupt") {
            double p = 0;
            if (!value(&v) || !prob(v, p)) return bad(a + " needs a probability 0..1");
            (a == "--loss-in" ? faults.loss_in : a == "--loss-out" ? faults.loss_out : faults.corrupt) = p;
        } else if (a == "--delay" || a == "--jitter") {
            if (!value(&v) || !num(v, 0, 60000, n)) return bad(a + " needs milliseconds 0..60000");
            (a == "--delay" ? faults.delay_ms : faults.jitter_ms) = static_cast<uint32_t>(n);
        } else if (a == "--never-answer") {
            if (!value(&v) || !num(v, 0, PARAM_COUNT - 1, n))
                return bad("--never-answer needs an id 0..5940");
            never_answer.push_back(static_cast<ParamId>(n));
        } else if (a == "--zero-progress") {
            zero_progress = true;
        } else if (a == "--scene-short" || a == "--echo-lines") {
            if (!value(&v) || !num(v, 0, 1000, n)) return bad(a + " needs a number 0..1000");
            if (a == "--scene-short")
                quirks.scene_short_every = int(n);
            else
                quirks.echo_lines_max = size_t(n);
        } else if (a == "--echo-delay") {
            if (!value(&v) || !num(v, 0, 60000, n)) return bad(a + " needs milliseconds 0..60000");
            quirks.echo_delay_ms = uint32_t(n);
        } else if (a == "--max-clients") {
            if (!value(&v) || !num(v, 1, 64, n)) return bad("--max-clients needs a number 1..64");
            cfgs.max_clients = static_cast<size_t>(n);
        } else if (a == "--seed") {
            if (!value(&v) || !num(v, 0, 0x7FFFFFFF, n)) return bad("--seed needs a number");
            cfgs.seed = static_cast<uint32_t>(n);
        } else {
            return bad("unknown option '" + a + "'");
        }
    }

    // The built-in tree is the default and is replaced only when a directory was given. A
    // directory that cannot be loaded ends the program; it does not fall back to the built-in
    // files.
    SimUsbTree tree = SimUsbTree::built_in();
    if (!usb_dir.empty()) {
        std::string err;
        if (!SimUsbTree::from_directory(usb_dir, tree, &err)) return bad(err);
    }
    // The script is read and parsed in full before the server starts, so a mistake in it ends the
    // run with status 2 before any console can connect.
    std::vector<SimScriptEvent> script;
    if (!script_path.empty()) {
        std::ifstream f(script_path);
        if (!f) return bad("cannot read script '" + script_path + "'");
        std::stringstream ss;
        ss << f.rdbuf();
        std::string err;
        if (!sim_script_parse(ss.str(), script, &err)) return bad(script_path + ": " + err);
    }

    SimMixer mixer(id, std::move(tree));
    // An empty text counts as no option, so --password "" leaves the mixer's default password in
    // force.
    if (!password.empty()) mixer.set_password(password);
    for (ParamId p : never_answer) mixer.set_never_answer(p, true);
    mixer.media().set_zero_progress(zero_progress);
    mixer.set_quirks(quirks);
    // The mixer is moved into the server here. Settings on the local object must be made above
    // this line; after it, changes have to go through the server.
    SimServer server(cfgs, std::move(mixer));
    server.set_faults(faults);
    // Without -v only the server's own lines (listening, connections) are printed.
    server.set_log([verbose](const std::string& s) {
        // Frame lines are recognised by their first two characters, "<-" or "->". Any other line
        // is printed whatever the setting, so a new log text must not begin with either unless it
        // describes a frame.
        if (verbose || (s.rfind("<-", 0) != 0 && s.rfind("->", 0) != 0)) print_line(s);
    });
    std::string err;
    if (!server.start(&err)) {
        std::fprintf(stderr, "torvika-sim: %s\n", err.c_str());
        return 1;
    }
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);

    // Script times count from here, after a successful start, and not from the launch of the
    // program.
    uint32_t t0 = clock_ms();
    size_t next_event = 0;
    bool stdin_open = true;
    std::string pending;
    while (!g_stop) {
        // Runs everything that is due, in list order. With events at 100 and 110 ms, a pass at 115
        // ms runs both. An event listed behind a later one waits for it.
        while (next_event < script.size() && clock_ms() - t0 >= script[next_event].at_ms) {
            const SimScriptEvent& e = script[next_event++];
            SimCommandResult r = sim_command(server, e.command);
            print_line("script line " + std::to_string(e.line) + ": " + e.command +
                       (r.ok ? "" : " -> " + r.reply));
            if (r.quit) g_stop = true;
        }
        pollfd p{STDIN_FILENO, POLLIN, 0};
        // The 20 ms timeout bounds how late a script event or a stop request is noticed while
        // input is idle. Once stdin is closed, poll would return immediately, so a sleep of the
        // same length keeps the loop from spinning. A poll interrupted by a signal also lands here
        // and goes back to the g_stop test.
        if (!stdin_open || ::poll(&p, 1, 20) <= 0) {
            if (!stdin_open) usleep(20000);
            continue;
        }
        char buf[512];
        ssize_t r = ::read(STDIN_FILENO, buf, sizeof buf);
        if (r <= 0) {
            // No more commands (stdin closed or redirected from /dev/null): keep serving.
            stdin_open = false;
            continue;
        }
        pending.append(buf, static_cast<size_t>(r));
        size_t nl;
        // A read can end in the middle of a line or hold several. After "sta" and then
        // "tus\nhelp\n", the first read runs nothing and the second runs "status" and "help". An
        // unfinished tail stays in pending.
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            SimCommandResult res = sim_command(server, line);
            if (!res.reply.empty()) {
                std::lock_guard<std::mutex> g(g_out);
                std::printf("%s%s\n", res.ok ? "" : "error: ", res.reply.c_str());
                std::fflush(stdout);
            }
            // Only the outer loop looks at the flag, so complete lines already received after a
            // quit are still carried out.
            if (res.quit) g_stop = true;
        }
    }
    server.stop();
    return 0;
}
