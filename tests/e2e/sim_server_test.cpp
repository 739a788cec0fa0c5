// The simulator's sockets: discovery and probe answers, fault injection, stream framing on TCP,
// the serial pty, restarts, and the command language that drives it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/protocol/link_frame.h"
#include "sim/sim_commands.h"
#include "sim/sim_server.h"
#include "tests/support/frame_bytes.h"
#include "tests/support/loopback_socket.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A read of id 0 as raw bytes: 0x80 opens the frame, 0x05 counts the bytes after it, 0x06 is the
// command, then come the two id bytes and the two CRC bytes. Spelling it out lets the serial test
// compare the simulator's own ping with something frame_bytes did not build.
const Bytes kProbe = {0x80, 0x05, 0x06, 0x00, 0x00, 0x13, 0xC5};

SimServerConfig udp_config(std::vector<std::string> addrs = {"127.0.0.1"}) {
    SimServerConfig c;
    c.bind_addrs = std::move(addrs);
    // Port 0 lets the kernel pick a free port, so tests read the real one from udp_port() after
    // start() and cannot collide with a port already in use.
    c.port = 0;
    return c;
}

TEST(SimServer, AnswersHelloAndProbeOnEveryBoundAddress) {
    SimServer sim(udp_config({"127.0.0.1", "127.0.0.2"}), SimMixer());
    std::string err;
    ASSERT_TRUE(sim.start(&err)) << err;
    uint16_t port = sim.udp_port();
    for (const char* addr : {"127.0.0.1", "127.0.0.2"}) {
        SCOPED_TRACE(addr);
        UdpPeer console("127.0.0.1", 0);
        console.send_to(addr, port, kHello);
        Bytes hello = answer_of(console, CMD_HELLO, 1000);
        // Fatal on purpose: the lines below index into the answer, which is empty when nothing
        // arrived in time.
        ASSERT_TRUE(frame_check(hello.data(), hello.size()));
        EXPECT_EQ(hello[4], 0xE0);
        EXPECT_EQ(hello[5], 0x02);
        EXPECT_EQ(hello[6], 0x31);
        console.send_to(addr, port, kProbe);
        Bytes probe = answer_of(console, CMD_PARAM_READ, 1000);
        EXPECT_TRUE(frame_check(probe.data(), probe.size()));
    }
    // A hello or the probe does not make its sender the console: no status frames follow.
    UdpPeer bystander("127.0.0.1", 0);
    bystander.send_to("127.0.0.1", port, kHello);
    answer_of(bystander, CMD_HELLO, 500);
    // The silent wait and the later successful one both last 1200 ms; with a shorter wait here, a
    // report that was merely late would look like none at all.
    EXPECT_TRUE(answer_of(bystander, CMD_MEDIA_REPORT, 1200).empty());
    // Anything else does: the media unit starts reporting to it.
    bystander.send_to("127.0.0.1", port, frame_bytes(CMD_PARAM_READ, {0, 1}));
    EXPECT_FALSE(answer_of(bystander, CMD_MEDIA_REPORT, 1200).empty());
}

struct FaultCase {
    const char* name;
    SimFaults faults;
    bool answered;
    bool valid; // the answer passes the CRC check
    // Lower bound on the time to the answer, checked when one arrives. The delayed case asks for
    // 280 ms against a 300 ms delay, which leaves 20 ms for timer rounding.
    int min_ms;
};

TEST(SimServer, FaultsApplyToEveryDatagram) {
    // Loss and corruption are fractions from 0 to 1, so 0 and 1 make the outcome certain and the
    // test needs no statistics. Jitter keeps its default.
    auto faults = [](double in, double out, double corrupt, uint32_t delay, bool silent) {
        SimFaults f;
        f.loss_in = in;
        f.loss_out = out;
        f.corrupt = corrupt;
        f.delay_ms = delay;
        f.silent = silent;
        return f;
    };
    const FaultCase cases[] = {
        {"none", faults(0, 0, 0, 0, false), true, true, 0},
        {"all received lost", faults(1, 0, 0, 0, false), false, false, 0},
        {"all sent lost", faults(0, 1, 0, 0, false), false, false, 0},
        {"silent", faults(0, 0, 0, 0, true), false, false, 0},
        {"delayed", faults(0, 0, 0, 300, false), true, true, 280},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh simulator for each case, so neither faults nor known consoles carry over from
        // the row before.
        SimServer sim(udp_config(), SimMixer());
        std::string err;
        ASSERT_TRUE(sim.start(&err)) << err;
        sim.set_faults(c.faults);
        UdpPeer console("127.0.0.1", 0);
        auto t0 = std::chrono::steady_clock::now();
        console.send_to("127.0.0.1", sim.udp_port(), kHello);
        // When no answer is expected this waits the full 800 ms, which has to stay well above the
        // 300 ms of the delayed case for silence to mean lost and not late.
        Bytes a = answer_of(console, CMD_HELLO, 800);
        auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
                      .count();
        EXPECT_EQ(!a.empty(), c.answered);
        if (!a.empty()) {
            EXPECT_EQ(frame_check(a.data(), a.size()), c.valid);
            EXPECT_GE(ms, c.min_ms);
        }
    }
    // Corruption: no answer passes the check, whichever side the flipped byte hit.
    SimServer sim(udp_config(), SimMixer());
    std::string err;
    ASSERT_TRUE(sim.start(&err)) << err;
    sim.set_faults(faults(0, 0, 1, 0, false));
    UdpPeer console("127.0.0.1", 0);
    int valid = 0;
    for (int i = 0; i < 20; ++i) {
        console.send_to("127.0.0.1", sim.udp_port(), frame_bytes(CMD_PARAM_READ, {0x12, 0x1A}));
        // Drains until 30 ms pass without a datagram. Whatever arrives is counted, not just read
        // answers, so an intact frame of another kind fails the test too.
        for (Bytes b = console.receive(30); !b.empty(); b = console.receive(30))
            valid += frame_check(b.data(), b.size());
    }
    EXPECT_EQ(valid, 0);
    // Zero valid frames would also result from plain silence; the counter shows that the fault
    // really struck, at least once per request sent.
    EXPECT_GE(sim.stats().corrupted, 20u);
}

TEST(SimServer, JitterLetsAnswersOvertakeEachOther) {
    SimServer sim(udp_config(), SimMixer());
    std::string err;
    ASSERT_TRUE(sim.start(&err)) << err;
    SimFaults f;
    f.jitter_ms = 60;
    sim.set_faults(f);
    UdpPeer console("127.0.0.1", 0);
    // The low id byte doubles as a sequence number: the ids run from 0x1000 to 0x101D, and sending
    // them back to back keeps the gaps far below the 60 ms of jitter.
    for (uint8_t i = 0; i < 30; ++i)
        console.send_to("127.0.0.1", sim.udp_port(), frame_bytes(CMD_PARAM_READ, {0x10, i}));
    std::vector<int> order;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1000);
    while (order.size() < 30 && std::chrono::steady_clock::now() < end) {
        Bytes b = console.receive(50);
        // An answer is the 7-byte read plus a 2-byte value, hence 9. The filter drops the other
        // frames the simulator sends to a console, and b[4] is the low id byte.
        if (b.size() == 9 && b[2] == CMD_PARAM_READ) order.push_back(b[4]);
    }
    ASSERT_EQ(order.size(), 30u) << "jitter delays, it does not lose";
    EXPECT_FALSE(std::is_sorted(order.begin(), order.end()));
}

// Returns a connected descriptor that the caller must close, or -1 with the socket already closed.
int tcp_connect(uint16_t port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Bytes from a stream for `ms` (the simulator never falls quiet: status frames, pings), or until
// the peer closes it.
Bytes read_stream(int fd, int ms) {
    Bytes out;
    uint8_t buf[1024];
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // Recomputed on each turn against a fixed end, so steady traffic cannot stretch the read
        // beyond `ms`.
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now())
                .count());
        if (left <= 0) break;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, left) <= 0) break;
        ssize_t n = ::read(fd, buf, sizeof buf);
        // A closed peer also wakes poll, and read then returns 0; without this exit the loop would
        // spin until the deadline.
        if (n <= 0) break;
        out.insert(out.end(), buf, buf + n);
    }
    return out;
}

TEST(SimServer, TcpServiceCutsFramesOutOfTheStreamAndSurvivesRestart) {
    // A known port instead of 0, because the test must reach the same number again after the
    // restart.
    uint16_t port = loopback_free_port(true);
    SimServerConfig cfg = udp_config();
    cfg.tcp = true;
    cfg.tcp_port = port;
    SimServer sim(cfg, SimMixer());
    std::string err;
    ASSERT_TRUE(sim.start(&err)) << err;
    int fd = tcp_connect(port);
    ASSERT_GE(fd, 0);
    // Garbage, a frame split over two writes, then two frames in one write.
    Bytes read = frame_bytes(CMD_PARAM_READ, {0x12, 0x1A}); // id 4634
    // 0x13 0x37 cannot start a frame, but 0x80 0x02 can: taken at its word it claims the four
    // bytes 80 02 80 05 and swallows the start of the real frame. The reader has to reject it and
    // search again from inside those bytes.
    Bytes first = {0x13, 0x37, 0x80, 0x02};
    first.insert(first.end(), read.begin(), read.begin() + 4);
    ASSERT_EQ(::write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    // The pause makes it likely that the server reads the first half on its own; back-to-back
    // writes could be merged by TCP and the split would go untested.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    Bytes rest(read.begin() + 4, read.end());
    rest.insert(rest.end(), read.begin(), read.end());
    rest.insert(rest.end(), read.begin(), read.end());
    ASSERT_EQ(::write(fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
    std::vector<Bytes> answers = frames_of(read_stream(fd, 200), CMD_PARAM_READ);
    ASSERT_EQ(answers.size(), 3u);
    // 0x04B0 is 1200, the value before the test changes it.
    EXPECT_EQ(answers[0], frame_bytes(CMD_PARAM_READ, {0x12, 0x1A, 0x04, 0xB0}));

    // 55 differs from the 1200 just read, so the answer after the restart tells kept state from a
    // mixer built anew.
    sim.with_mixer([](SimMixer& m) { m.set_param_quiet(4634, 55); });
    sim.restart(100);
    EXPECT_TRUE(frames_of(read_stream(fd, 500), CMD_MEDIA_REPORT).empty()); // the old connection was closed
    ::close(fd);
    fd = tcp_connect(port);
    ASSERT_GE(fd, 0) << "listening again on the same port";
    ASSERT_EQ(::write(fd, read.data(), read.size()), static_cast<ssize_t>(read.size()));
    answers = frames_of(read_stream(fd, 200), CMD_PARAM_READ);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0], frame_bytes(CMD_PARAM_READ, {0x12, 0x1A, 0x00, 55}))
        << "the state survives a restart";
    EXPECT_EQ(sim.stats().restarts, 1u);
    ::close(fd);
}

TEST(SimServer, SerialPtyPingsOnceASecondAndCountsAnswers) {
    namespace fs = std::filesystem;
    fs::path link = fs::temp_directory_path() / ("sim_serial_" + std::to_string(::getpid()));
    // Clears a link left by an earlier run with the same process id. remove() takes away the link
    // itself, not its target, and a missing path is no error.
    fs::remove(link);
    SimServerConfig cfg = udp_config();
    cfg.serial_path = link.string();
    {
        SimServer sim(cfg, SimMixer());
        std::string err;
        ASSERT_TRUE(sim.start(&err)) << err;
        ASSERT_TRUE(fs::is_symlink(link));
        int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        termios tio{};
        tcgetattr(fd, &tio);
        // Raw mode is essential: by default the terminal layer echoes, holds input back until a
        // newline and acts on control bytes. The frames here contain 0x13, which is XOFF, and
        // 0x7F, the usual erase character.
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
        // 1300 ms spans one full ping period with some margin, wherever in the second the port was
        // opened.
        Bytes got = read_stream(fd, 1300);
        auto pings = frames_of(got, CMD_PARAM_READ);
        ASSERT_GE(pings.size(), 1u);
        EXPECT_EQ(pings[0], kProbe);
        // The answer to the ping: id 0 with value 0, length byte 0x07 for the two more value
        // bytes, and its own CRC.
        const Bytes answer = {0x80, 0x07, 0x06, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x13};
        ASSERT_EQ(::write(fd, answer.data(), answer.size()), 9);
        // A console read over the serial line is answered there.
        Bytes hello = kHello;
        ASSERT_EQ(::write(fd, hello.data(), hello.size()), 6);
        EXPECT_EQ(frames_of(read_stream(fd, 300), CMD_HELLO).size(), 1u);
        EXPECT_EQ(sim.with_mixer([](SimMixer& m) { return m.serial_ping_answers(); }), 1u);
        ::close(fd);
        sim.stop();
        // symlink_status looks at the link itself. A plain exists() follows it and would report a
        // dangling link as gone.
        EXPECT_FALSE(fs::exists(fs::symlink_status(link))) << "the link goes with the simulator";
    }
}

struct CommandCase {
    const char* line;
    bool ok;
};

TEST(SimCommands, ParseAndApply) {
    SimServer sim(udp_config(), SimMixer());
    // One simulator runs all rows in order, so state builds up and the checks below see the sum: a
    // rejected row must leave earlier settings alone, as "lock maybe" does after "lock on". 70000
    // fails because it does not fit in 16 bits; blank lines and comments succeed as no-ops.
    const CommandCase cases[] = {
        {"set 4634 0x3E8", true}, {"set 5941 1", false},    {"set 1 70000", false},   {"set 1", false},
        {"key 51 long", true},    {"key 51 short", false},  {"encoder 0 -3", true},   {"encoder 51 1", false},
        {"fader 3 800", true},    {"fader 3", false},       {"restart 0x", false},    {"keylock on", true},
        {"keylock", false},       {"lock on", true},        {"lock maybe", false},    {"scene 16", true},
        {"scene 17", false},      {"phones 850", true},     {"usb pull", true},       {"loss in 5", true},
        {"loss out 0.5", true},   {"loss up 1", false},     {"corrupt 0.1", true},    {"delay 20", true},
        {"jitter x", false},      {"silent on", true},      {"frobnicate", false},    {"", true},
        {"# comment", true},      {"meter 2 0x0A0C", true}, {"meter 2854 off", true}, {"meter 100 1", false},
        {"meter 3", false},       {"meter 3 70000", false},
    };
    for (const CommandCase& c : cases) {
        SimCommandResult r = sim_command(sim, c.line);
        EXPECT_EQ(r.ok, c.ok) << c.line << ": " << r.reply;
        EXPECT_FALSE(r.quit);
    }
    sim.with_mixer([](SimMixer& m) {
        EXPECT_EQ(m.param(4634), m.scene(16).values[4634]) << "the scene recall came after the set";
        EXPECT_EQ(m.param(4853), 850);
        EXPECT_TRUE(m.locked());
        EXPECT_EQ(m.media().state().usb_state, 0);
        EXPECT_EQ(m.text("SCENEKEYLOCK"), cfg::SCENEKEYLOCK_ON);
        EXPECT_EQ(m.meter_word(2, 0), 0x0A0C);
        EXPECT_EQ(m.meter_word(2, 12345), 0x0A0C) << "a pinned meter stands still";
    });
    sim_command(sim, "meter 2 off");
    sim.with_mixer([](SimMixer& m) {
        std::set<uint16_t> seen;
        // Samples 40 moments, 0 to 1950 ms in steps of 50; the set keeps distinct words, so a
        // meter still pinned would leave just one.
        for (uint32_t t = 0; t < 2000; t += 50) seen.insert(m.meter_word(2, t));
        EXPECT_GT(seen.size(), 5u) << "unpinned, it moves again";
    });
    SimFaults f = sim.faults();
    // Commands take percent while the faults hold fractions: "loss in 5" becomes 0.05 and "loss
    // out 0.5" would be 0.005 on that scale, so the unit of each direction matters when changing
    // the parser.
    EXPECT_DOUBLE_EQ(f.loss_in, 0.05);
    EXPECT_DOUBLE_EQ(f.loss_out, 0.5);
    EXPECT_EQ(f.delay_ms, 20u);
    EXPECT_TRUE(f.silent);
    EXPECT_NE(sim_command(sim, "get 4853").reply.find("850"), std::string::npos);
    EXPECT_TRUE(sim_command(sim, "quit").quit);
}

TEST(SimCommands, ScriptParsing) {
    std::vector<SimScriptEvent> ev;
    std::string err;
    ASSERT_TRUE(sim_script_parse("# ride\n100 set 4634 1000\n\n100 lock on\r\n2500 scene 2\n", ev, &err))
        << err;
    // The comment and the blank line yield no event, and two events may share the time 100.
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[1].at_ms, 100u);
    // The script ends this line with \r\n; the carriage return must not become part of the
    // command.
    EXPECT_EQ(ev[1].command, "lock on");
    EXPECT_EQ(ev[2].line, 5);
    // Equal times pass but a decrease does not: 50 after 100 is refused, and the error names the
    // later line.
    EXPECT_FALSE(sim_script_parse("100 set 1 1\n50 set 1 2\n", ev, &err));
    EXPECT_EQ(err, "line 2: time goes backwards");
    EXPECT_FALSE(sim_script_parse("set 1 2\n", ev, &err));
    EXPECT_EQ(err, "line 1: expected '<ms> <command>'");
}

} // namespace
