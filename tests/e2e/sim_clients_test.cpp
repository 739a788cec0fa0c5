// Several consoles on one simulator: what one console changes reaches the others as reports
// (retried to each until it echoes), the writer gets only its acknowledgement, a silent console
// is dropped, and a console over the limit is refused. Time for retries and silence is the
// server's injected clock, moved by hand.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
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

// Puts real loopback sockets in the role of consoles and one SimServer in the middle, then checks
// which socket receives which frame. A test calls start to bring up the server and open the
// sockets, and join to turn a socket into a known console; from there it uses send to act and next
// to listen. settle empties the sockets between steps. Two kinds of time are at work: retries and
// silence follow the hand-moved clock, while waiting for a frame or a condition takes real
// milliseconds.
Bytes text(uint8_t first, const std::string& s) {
    Bytes b{first};
    b.insert(b.end(), s.begin(), s.end());
    return b;
}

// The id travels high byte first: 0x12 is 18, and 18 x 256 + 26 gives 4634.
const Bytes kRead = frame_bytes(CMD_PARAM_READ, {0x12, 0x1A}); // id 4634: makes its sender a console

class SimClientsTest : public ::testing::Test {
protected:
    // Moved by the test while the server reads it through its config, hence atomic.
    std::atomic<uint32_t> clock{1000};
    std::mutex log_mu;
    std::string log;
    // Declared after the clock, the mutex and the log, and so destroyed before them: the server's
    // callbacks use all three through this.
    std::unique_ptr<SimServer> sim;
    std::vector<std::unique_ptr<UdpPeer>> consoles;
    uint16_t tcp_port = 0;

    void start(size_t consoles_count, size_t max_clients = SIM_MAX_CLIENTS_DEFAULT, bool tcp = false) {
        SimServerConfig c;
        c.bind_addrs = {"127.0.0.1"};
        // Port 0 lets the system pick a free one; send asks the server for the real number.
        c.port = 0;
        c.max_clients = max_clients;
        c.clock = [this] { return clock.load(); };
        if (tcp) {
            c.tcp = true;
            // The number is stored in the fixture too, because the test needs it to connect.
            c.tcp_port = tcp_port = loopback_free_port(true);
        }
        sim = std::make_unique<SimServer>(c, SimMixer());
        // Set before start, so that what the server logs while starting is kept as well.
        sim->set_log([this](const std::string& s) {
            std::lock_guard<std::mutex> g(log_mu);
            log += s + "\n";
        });
        std::string err;
        ASSERT_TRUE(sim->start(&err)) << err;
        // The consoles share one address and differ by port, and the port is what the log and the
        // client list show.
        for (size_t k = 0; k < consoles_count; ++k)
            consoles.push_back(std::make_unique<UdpPeer>("127.0.0.1", 0));
    }
    void send(size_t k, const Bytes& f) { consoles[k]->send_to("127.0.0.1", sim->udp_port(), f); }
    // The first frame of cmd console k receives within ms.
    Bytes next(size_t k, uint8_t cmd, int ms) { return answer_of(*consoles[k], cmd, ms); }
    // Console k speaks (a read) and is answered.
    void join(size_t k) {
        send(k, kRead);
        ASSERT_FALSE(next(k, CMD_PARAM_READ, 1000).empty()) << "console " << k << " answered";
    }
    // Everything still on its way is read, reports echoed, so no earlier step leaks into the next.
    void settle() {
        // A socket counts as empty after 30 ms without a frame. Byte 2 is the command; a report is
        // sent back unchanged, since one left without its echo would be retried as soon as a test
        // moves the clock.
        for (size_t k = 0; k < consoles.size(); ++k)
            for (Bytes b = consoles[k]->receive(30); !b.empty(); b = consoles[k]->receive(30))
                if (b[2] == CMD_PARAM_REPORT) send(k, b);
    }
    bool wait_for(const std::function<bool()>& pred) {
        // At most 600 x 5 ms, about 3 s of real time. The condition is tested once more at the
        // end, so a change during the last sleep still counts.
        for (int i = 0; i < 600 && !pred(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return pred();
    }
    std::string log_text() {
        std::lock_guard<std::mutex> g(log_mu);
        return log;
    }
};

// What one console does, what it gets back and what each other console is told.
struct ChangeRow {
    const char* name;
    Bytes frame;
    uint8_t answer_cmd;
    Bytes answer_payload;
    uint8_t told_cmd;
    Bytes told_payload;
    bool writer_told; // a change every console hears of, the one that made it included
};

TEST_F(SimClientsTest, AChangeFromOneConsoleReachesTheOthersAndIsAcknowledgedToItAlone) {
    start(3);
    for (size_t k = 0; k < 3; ++k) join(k);
    // Saving a scene announces its name without changing it, so the expected text is read up
    // front.
    const std::string scene5 = sim->with_mixer([](SimMixer& m) { return m.mode_name(5); });
    for (size_t writer = 0; writer < 3; ++writer) {
        SCOPED_TRACE("from console " + std::to_string(writer));
        // Each console changes to its own value: a value the mixer already holds is no news.
        const uint16_t v = static_cast<uint16_t>(900 + writer);
        const std::string name = "Kick " + std::to_string(writer);
        // Every row has to be news again for each writer. The values 900 to 902 and the names Kick
        // 0 to Kick 2 see to that in the first three rows; the save and the call are expected to
        // be announced even when repeated.
        const ChangeRow rows[] = {
            {"parameter write", frame_bytes(CMD_PARAM_WRITE, param_pair(4634, v)), CMD_PARAM_WRITE,
             param_pair(4634, v), CMD_PARAM_REPORT, param_pair(4634, v), false},
            {"strip name",
             frame_bytes(CMD_STRIP_NAME_SET, text(3, name)),
             CMD_STRIP_NAME_SET,
             {3},
             CMD_STRIP_NAME_GET,
             text(3, name),
             false},
            {"mode name",
             frame_bytes(CMD_MODE_NAME_SET, text(2, name)),
             CMD_MODE_NAME_SET,
             {2},
             CMD_MODE_NAME_GET,
             text(2, name),
             false},
            {"scene save",
             frame_bytes(CMD_SCENE_SAVE, {5}),
             CMD_SCENE_SAVE,
             {5},
             CMD_MODE_NAME_GET,
             text(5, scene5),
             false},
            {"scene call",
             frame_bytes(CMD_SCENE_CALL, {4}),
             CMD_SCENE_CALL,
             {4},
             CMD_PARAM_REPORT,
             param_pair(4979, 4),
             true},
        };
        for (const ChangeRow& r : rows) {
            SCOPED_TRACE(r.name);
            // The row before may have left frames for consoles that were not read to the end, and
            // these could pass for this row's answer.
            settle();
            send(writer, r.frame);
            Bytes answer = next(writer, r.answer_cmd, 1000);
            ASSERT_FALSE(answer.empty());
            // Name, save and call are acknowledged with the index alone; the parameter write gets
            // its id and value back.
            EXPECT_EQ(frame_payload(answer), r.answer_payload);
            for (size_t k = 0; k < 3; ++k) {
                if (k == writer && !r.writer_told) continue;
                Bytes told = next(k, r.told_cmd, 1000);
                ASSERT_FALSE(told.empty()) << "console " << k << " is told";
                EXPECT_EQ(frame_payload(told), r.told_payload) << "console " << k;
            }
            if (!r.writer_told) {
                // Absence can be shown only by waiting. The other consoles have been told by now,
                // so a frame meant for the writer would be due as well.
                EXPECT_TRUE(next(writer, r.told_cmd, 150).empty()) << "the writer is not told";
            }
        }
    }
    // A change typed at the simulator reaches every console.
    settle();
    ASSERT_TRUE(sim_command(*sim, "set 100 7").ok);
    // This change has no writing console, so none is left out.
    for (size_t k = 0; k < 3; ++k)
        EXPECT_EQ(frame_payload(next(k, CMD_PARAM_REPORT, 1000)), param_pair(100, 7));
    // A write of the value the mixer already holds is news to nobody.
    settle();
    send(0, frame_bytes(CMD_PARAM_WRITE, param_pair(100, 7)));
    // The repeated value is still acknowledged to its sender, although console 1 hears nothing of
    // it.
    EXPECT_FALSE(next(0, CMD_PARAM_WRITE, 1000).empty());
    EXPECT_TRUE(next(1, CMD_PARAM_REPORT, 150).empty());

    std::string listing = sim_command(*sim, "clients").reply;
    EXPECT_NE(listing.find("3 consoles"), std::string::npos) << listing;
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NE(listing.find("udp 127.0.0.1:" + std::to_string(consoles[k]->port()) + ": frames in "),
                  std::string::npos)
            << listing;
}

TEST_F(SimClientsTest, AnUnansweredReportIsRetriedToThatConsoleAlone) {
    start(3);
    for (size_t k = 0; k < 3; ++k) join(k);
    settle();
    send(0, frame_bytes(CMD_PARAM_WRITE, param_pair(4634, 800)));
    ASSERT_FALSE(next(0, CMD_PARAM_WRITE, 1000).empty());
    Bytes to_b = next(1, CMD_PARAM_REPORT, 1000);
    Bytes to_c = next(2, CMD_PARAM_REPORT, 1000);
    ASSERT_FALSE(to_b.empty());
    ASSERT_FALSE(to_c.empty());
    send(1, to_b); // b echoes, c does not
    // The echo has to be counted before the clock moves, or the retry would go to console 1 too.
    // Joining caused no reports, so the count is exactly 1.
    ASSERT_TRUE(
        wait_for([&] { return sim->with_mixer([](SimMixer& m) { return m.stats().reports_acked; }) == 1; }));
    for (int retry = 1; retry <= 2; ++retry) {
        SCOPED_TRACE("retry " + std::to_string(retry));
        clock += SIM_REPORT_RETRY_MS;
        // The retry must be the same frame byte for byte, not a newly built one.
        EXPECT_EQ(next(2, CMD_PARAM_REPORT, 1000), to_c);
        EXPECT_TRUE(next(1, CMD_PARAM_REPORT, 100).empty());
        EXPECT_TRUE(next(0, CMD_PARAM_REPORT, 100).empty());
    }
    send(2, to_c);
    ASSERT_TRUE(
        wait_for([&] { return sim->with_mixer([](SimMixer& m) { return m.pending_reports(); }) == 0; }));
    // One more interval passes with nothing pending, which shows that the echo and not the number
    // of tries ended the retries.
    clock += SIM_REPORT_RETRY_MS;
    EXPECT_TRUE(next(2, CMD_PARAM_REPORT, 150).empty()) << "echoed: no more retries";
}

TEST_F(SimClientsTest, ASilentConsoleIsDroppedAndComesBackWhenItSpeaksAgain) {
    start(3);
    for (size_t k = 0; k < 3; ++k) join(k);
    // Taking the limit as the 10 s named in the log line: console 2 last spoke at 1000, so it is
    // 9000 ms silent here, 9999 after the next step and 10000 after the last. Consoles 0 and 1
    // speak again now and are just 1000 ms silent at that point.
    clock += SIM_CLIENT_SILENCE_MS - 1000;
    join(0); // a and b keep talking, c falls silent
    join(1);
    clock += 999;
    EXPECT_TRUE(wait_for([&] { return sim->clients().size() == 3; })) << "not silent for 10 s yet";
    clock += 1;
    ASSERT_TRUE(wait_for([&] { return sim->clients().size() == 2; }));
    EXPECT_NE(log_text().find("(udp 127.0.0.1:" + std::to_string(consoles[2]->port()) +
                              ") dropped: silent for 10 s"),
              std::string::npos)
        << log_text();
    settle();
    send(0, frame_bytes(CMD_PARAM_WRITE, param_pair(4634, 700)));
    EXPECT_FALSE(next(1, CMD_PARAM_REPORT, 1000).empty());
    EXPECT_TRUE(next(2, CMD_PARAM_REPORT, 150).empty()) << "a dropped console is told nothing";
    // A read is enough to become a console again; no separate sign-in is needed.
    join(2);
    EXPECT_EQ(sim->clients().size(), 3u);
    send(0, frame_bytes(CMD_PARAM_WRITE, param_pair(4634, 710)));
    EXPECT_EQ(frame_payload(next(2, CMD_PARAM_REPORT, 1000)), param_pair(4634, 710));
}

TEST_F(SimClientsTest, MaxClientsRefusesTheNextConsoleWithALogLine) {
    start(3, 2);
    join(0);
    join(1);
    send(2, kRead);
    EXPECT_TRUE(next(2, CMD_PARAM_READ, 200).empty()) << "refused: not served";
    const std::string line = "client udp 127.0.0.1:" + std::to_string(consoles[2]->port()) +
                             " refused: 2 consoles already (--max-clients)";
    EXPECT_NE(log_text().find(line), std::string::npos) << log_text();
    send(2, kHello);
    EXPECT_FALSE(next(2, CMD_HELLO, 1000).empty()) << "discovery is answered all the same";
    // A place comes free when a console falls silent.
    clock += SIM_CLIENT_SILENCE_MS - 1;
    // Renews console 1 one millisecond before the limit. The next step then drops console 0 alone,
    // which leaves one of the two places free for console 2.
    join(1);
    clock += 1;
    ASSERT_TRUE(wait_for([&] { return sim->clients().size() == 1; }));
    join(2);
}

// The first frame of cmd on a stream within ms; the frames before it are read and dropped.
Bytes next_on_stream(int fd, ByteRing& ring, uint8_t cmd, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        // A read from a stream may end inside a frame or hold several, so the ring is searched
        // before more is read. Bytes left over stay in the caller's ring for the next call.
        if (Bytes f = frame_next(ring, cmd); !f.empty()) return f;
        auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        // poll gets only what is left of the time, so unrelated frames cannot stretch the wait. A
        // timeout and an error both come back as an empty frame.
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return {};
        uint8_t buf[1024];
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r <= 0) return {};
        ring.write(buf, static_cast<size_t>(r));
    }
}

TEST_F(SimClientsTest, TcpAndUdpConsolesHearOfEachOthersChanges) {
    start(1, SIM_MAX_CLIENTS_DEFAULT, true);
    join(0);
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(tcp_port);
    a.sin_addr.s_addr = loopback_addr("127.0.0.1");
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ByteRing ring(8192, false);
    // Over TCP, too, the first read makes the sender a console; without it no reports would be due
    // here.
    ASSERT_EQ(::write(fd, kRead.data(), kRead.size()), static_cast<ssize_t>(kRead.size()));
    ASSERT_FALSE(next_on_stream(fd, ring, CMD_PARAM_READ, 1000).empty());

    send(0, frame_bytes(CMD_PARAM_WRITE, param_pair(4634, 650)));
    EXPECT_EQ(frame_payload(next_on_stream(fd, ring, CMD_PARAM_REPORT, 1000)), param_pair(4634, 650));
    Bytes w = frame_bytes(CMD_PARAM_WRITE, param_pair(4634, 640));
    ASSERT_EQ(::write(fd, w.data(), w.size()), static_cast<ssize_t>(w.size()));
    EXPECT_EQ(frame_payload(next_on_stream(fd, ring, CMD_PARAM_WRITE, 1000)), param_pair(4634, 640));
    EXPECT_EQ(frame_payload(next(0, CMD_PARAM_REPORT, 1000)), param_pair(4634, 640));
    ::close(fd);
    // The clock has not moved since the start, so it is the closing and not silence that removes
    // the console.
    EXPECT_TRUE(wait_for([&] { return sim->clients().size() == 1; })) << "a closed connection is no console";
}

} // namespace
