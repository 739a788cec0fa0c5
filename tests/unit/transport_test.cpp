// The link's transport-independent parts: the send tap and traces for every link type, secret
// masking in traces, the reader-thread queue and the move step.
#include "app/protocol/transport.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/app_core.h"
#include "app/base/log.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/thread_queue.h"
#include "app/protocol/transport_ops.h"
#include "platform/posix/host_services.h"
#include "tests/support/sent_frames.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The buffer has room for the payload plus FRAME_OVERHEAD and is then cut to the length
// frame_build returns. The tests below rely on three bytes before the payload and two after it.
Bytes text_frame(uint8_t cmd, const std::string& text) {
    Bytes out(text.size() + FRAME_OVERHEAD);
    out.resize(
        frame_build(out.data(), out.size(), cmd, reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return out;
}

// Uppercase with the high nibble first, as the traces print it: 0x4F gives "4F".
std::string hex_of(const Bytes& b) {
    static const char D[] = "0123456789ABCDEF";
    std::string s;
    for (uint8_t v : b) {
        s += D[v >> 4];
        s += D[v & 15];
    }
    return s;
}

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        link_reset();
        app_core_init();
        // Installed after app_core_init, so anything logged during start-up stays out of log_. The
        // lambda holds this fixture's address, which is why TearDown has to remove the sink.
        log_set_sink([this](std::string_view t) { log_ += t; });
    }
    void TearDown() override {
        link_reset();
        log_set_sink(nullptr);
        app_core_init();
    }
    std::string log_;
    // The tick stands still at 4321, which is why the expected traces end in "ts: 4321".
    FakeTick clock_{4321};
};

// The tap and the trace are independent: LINK_NONE feeds the tap with tracing on or off, while
// LINK_DISABLED bypasses the tap and still prints the trace.
TEST_F(LinkTest, NoneAndDisabledSendNothingButTraceWhenAsked) {
    struct Row {
        const char* name;
        int32_t type;
        bool trace;
        bool tapped;
    } rows[] = {
        {"none, trace on", LINK_NONE, true, true},
        {"none, trace off", LINK_NONE, false, true},
        {"disabled, trace on", LINK_DISABLED, true, false},
    };
    const Bytes hello = {0x80, 0x04, 0x00, 0x00, 0x25, 0x68};
    for (const Row& r : rows) {
        link_reset();
        log_.clear();
        link_type = r.type;
        trace_send = r.trace;
        link_open();
        // Created anew for each row and after link_open, so its count covers just the one
        // link_send below.
        SentFrames sent;
        link_send(hello.data(), hello.size());
        ByteRing ring;
        EXPECT_EQ(link_receive(ring), 0) << r.name;
        EXPECT_EQ(sent.size(), r.tapped ? 1u : 0u) << r.name;
        EXPECT_EQ(log_, r.trace ? "S: 800400002568 ts: 4321\n" : "") << r.name;
        link_close();
    }
}

TEST_F(LinkTest, ReceiveWithoutAnOpenTransportMovesNothing) {
    link_type = LINK_UDP; // never opened
    ByteRing ring;
    EXPECT_EQ(link_receive(ring), 0);
}

// Secrets in text frames never reach the log; everything else is printed as it is.
TEST_F(LinkTest, SendTraceMasksSecretValues) {
    // A value is replaced by one star per byte up to the newline, so the length stays the same.
    // Spaces and CR count as value: " k9 \r" is five bytes and gives five stars. Spaces around the
    // key do not prevent a match, but the key must match whole, so XPWD and PWDX stay readable.
    struct Row {
        const char* name;
        Bytes frame;
        std::string shown_payload; // the payload as the trace shows it
    } rows[] = {
        {"password change", text_frame(CMD_TEXT_SET, "CMD=CHGPWD\nPWD=old1\nNEWPWD=new22"),
         "CMD=CHGPWD\nPWD=****\nNEWPWD=*****"},
        {"station key with spaces and CR",
         text_frame(CMD_TEXT_SET, "WIFI_MODE=sta\nSTA_SSID=net\n STA_KEY = k9 \r\n"),
         "WIFI_MODE=sta\nSTA_SSID=net\n STA_KEY =*****\n"},
        {"access point key in a get answer", text_frame(CMD_TEXT_GET, "AP_SSID=x\nAP_KEY=abc\nAPIP=1.2.3.4"),
         "AP_SSID=x\nAP_KEY=***\nAPIP=1.2.3.4"},
        {"similar key names stay", text_frame(CMD_TEXT_SET, "XPWD=1\nPWDX=2\nLOCK=ON"),
         "XPWD=1\nPWDX=2\nLOCK=ON"},
        {"query lines carry no value", text_frame(CMD_TEXT_GET, "STA_KEY=\nAP_KEY=\n"),
         "STA_KEY=\nAP_KEY=\n"},
        {"not a text frame", text_frame(CMD_MODE_NAME_SET, "\x01PWD=abc"), "\x01PWD=abc"},
    };
    trace_send = true;
    link_type = LINK_NONE;
    for (const Row& r : rows) {
        log_.clear();
        link_send(r.frame.data(), r.frame.size());
        // The expected trace keeps the frame's first three and last two bytes and swaps only the
        // payload. The two closing bytes are therefore still those of the unmasked frame.
        Bytes shown(r.frame.begin(), r.frame.begin() + 3);
        shown.insert(shown.end(), r.shown_payload.begin(), r.shown_payload.end());
        shown.insert(shown.end(), r.frame.end() - 2, r.frame.end());
        EXPECT_EQ(log_, "S: " + hex_of(shown) + " ts: 4321\n") << r.name;
    }
}

TEST(TraceMasker, FollowsFramesAcrossChunks) {
    const Bytes report = {0x80, 0x07, 0x25, 0x00, 0x01, 0x50, 0x57, 0xAA, 0xBB}; // "PW" as data
    const Bytes text = text_frame(CMD_TEXT_SET, "CMD=CHGPWD\nRESULT=OK\nPWD=secret\n");
    Bytes stream = report;
    stream.insert(stream.end(), text.begin(), text.end());
    stream.insert(stream.end(), report.begin(), report.end());
    const std::string payload(text.begin() + 3, text.end() - 2);
    // The report takes 9 bytes, the text frame's header 3, and "secret" starts 25 bytes into the
    // payload, so the stars belong at stream offsets 37 to 42.
    const size_t secret_at = report.size() + 3 + payload.find("secret");

    // Tries each split into two non-empty chunks, including cuts inside the header, the key and
    // the value. The masker works in place and must carry its position in the frame from one mask
    // call to the next.
    for (size_t cut = 1; cut < stream.size(); ++cut) {
        TraceMasker m;
        Bytes a(stream.begin(), stream.begin() + cut), b(stream.begin() + cut, stream.end());
        m.mask(a.data(), a.size());
        m.mask(b.data(), b.size());
        a.insert(a.end(), b.begin(), b.end());
        Bytes want = stream;
        for (size_t i = 0; i < 6; ++i) want[secret_at + i] = '*';
        ASSERT_EQ(a, want) << "cut at " << cut;
    }
}

TEST(ThreadQueueTest, HoldsAtMost1023BytesInOrder) {
    ThreadQueue q;
    Bytes in(1100);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 7);
    // push takes what fits and returns that count, so 77 of the 1100 bytes are refused.
    EXPECT_EQ(q.push(in.data(), in.size()), 1023u);
    EXPECT_FALSE(q.push(uint8_t{1}));
    EXPECT_EQ(q.count(), 1023u);
    Bytes out(2000);
    out.resize(q.pop(out.data(), out.size()));
    EXPECT_EQ(out, Bytes(in.begin(), in.begin() + 1023));
    EXPECT_EQ(q.count(), 0u);
    // push_all is all or nothing. The 1023 bytes accepted next also show that the refused call
    // left nothing in the queue.
    EXPECT_FALSE(q.push_all(in.data(), 1024));
    EXPECT_TRUE(q.push_all(in.data(), 1023));
}

TEST(ThreadQueueTest, OneProducerOneConsumerLoseNothingAndKeepOrder) {
    ThreadQueue q;
    constexpr size_t TOTAL = 300000;
    std::thread producer([&q] {
        for (size_t i = 0; i < TOTAL;) {
            // The index advances only when the byte was accepted, so a full queue makes the
            // producer offer the same byte again. With a period of 251, a lost run shows as a
            // break in the sequence unless its length is a multiple of 251.
            if (q.push(static_cast<uint8_t>(i % 251))) {
                ++i;
            } else {
                std::this_thread::yield();
            }
        }
    });
    size_t got = 0;
    bool in_order = true;
    uint8_t buf[97];
    while (got < TOTAL) {
        const size_t n = q.pop(buf, sizeof buf);
        // The result is collected instead of asserted on the spot: a fatal assertion would return
        // before join, and destroying a thread that is still joinable ends the program.
        for (size_t k = 0; k < n; ++k) in_order = in_order && buf[k] == (got + k) % 251;
        got += n;
        if (n == 0) std::this_thread::yield();
    }
    producer.join();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(got, TOTAL);
}

TEST_F(LinkTest, MoveStepTakesAtMost320BytesAndOnlyWhatFits) {
    ThreadQueue q;
    Bytes in(1000);
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i);
    q.push(in.data(), in.size());

    ByteRing ring(RX_RING_SIZE, false);
    EXPECT_EQ(link_move_step(q, ring), 320);
    // 1000 bytes less the 320 moved leave 680; the small ring then takes 100 more, leaving 580.
    // Those 100 are input bytes 320 to 419, so order holds across both moves.
    EXPECT_EQ(q.count(), 680u);

    ByteRing small(100, false);
    EXPECT_EQ(link_move_step(q, small), 100);
    EXPECT_EQ(link_move_step(q, small), 0); // ring full: the bytes wait in the queue
    EXPECT_EQ(q.count(), 580u);
    Bytes got(100);
    small.copy(0, got.data(), got.size());
    EXPECT_EQ(got, Bytes(in.begin() + 320, in.begin() + 420));
}

TEST_F(LinkTest, ReceiveTracePrintsEachMovedChunk) {
    trace_receive = true;
    ThreadQueue q;
    const Bytes in = {0x80, 0x04, 0x00, 0x00, 0x25, 0x68};
    q.push(in.data(), in.size());
    ByteRing ring;
    // The receive trace is written as bytes move from the queue into the ring, so no open
    // transport is needed to test it.
    ASSERT_EQ(link_move_step(q, ring), 6);
    EXPECT_EQ(log_, "R: 800400002568 ts: 4321\n");
}

} // namespace
