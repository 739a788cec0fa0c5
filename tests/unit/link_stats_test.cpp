// Link health counters with a fake clock: round trips matched by first id, the minute window,
// frame rates, damaged input as frame_extract counts it, and the periodic summary line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/base/log.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/link_stats.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Asks for two ids. The first one is what an answer is matched by, and the second is a fixed 7.
Bytes read_request(uint16_t first) {
    const uint8_t ids[] = {uint8_t(first >> 8), uint8_t(first), 0x00, 0x07};
    Bytes out(sizeof ids + FRAME_OVERHEAD);
    frame_build(out.data(), out.size(), CMD_PARAM_READ, ids, sizeof ids);
    return out;
}

// Carries one id with its value, under the same command as the request. The id stands in the same
// two bytes as the request's first id, which lets the two be paired.
Bytes read_answer(uint16_t first) {
    const uint8_t pairs[] = {uint8_t(first >> 8), uint8_t(first), 0x12, 0x34};
    Bytes out(sizeof pairs + FRAME_OVERHEAD);
    frame_build(out.data(), out.size(), CMD_PARAM_READ, pairs, sizeof pairs);
    return out;
}

// The counters are global and take the time as an argument, so the tests move `now` by hand and
// never sleep. The members are public because the row functions in one test reach them through a
// plain LinkStatsTest reference.
class LinkStatsTest : public ::testing::Test {
public:
    uint32_t now = 500000;
    void SetUp() override { link_stats_reset(now); }
    void TearDown() override { link_stats_verbose = false; }
    void sent(const Bytes& f) { link_stats_frame_sent(f.data(), f.size(), now); }
    void received(const Bytes& f) { link_stats_frame_received(f.data(), f.size(), now); }
    // A read of `first` answered `rtt` ms later.
    void round_trip(uint16_t first, uint32_t rtt) {
        sent(read_request(first));
        now += rtt;
        received(read_answer(first));
    }
};

TEST_F(LinkStatsTest, RoundTripsGiveMedianAndWorstOfTheLastMinute) {
    EXPECT_FALSE(link_health(now).rtt_known);
    // Sorted, these are 4, 5, 6, 9 and 120: the middle one is 6, and the single spike shows only
    // in the worst value.
    for (uint32_t rtt : {4u, 9u, 5u, 120u, 6u}) round_trip(100, rtt);
    LinkHealth h = link_health(now);
    ASSERT_TRUE(h.rtt_known);
    EXPECT_EQ(h.rtt_median_ms, 6u);
    EXPECT_EQ(h.rtt_worst_ms, 120u);

    // 61 seconds is just over the minute, so the old samples no longer count and the next one
    // stands alone as median and worst.
    now += 61000; // the spike and the rest leave the window
    round_trip(200, 7);
    h = link_health(now);
    EXPECT_EQ(h.rtt_median_ms, 7u);
    EXPECT_EQ(h.rtt_worst_ms, 7u);
}

// A round trip counts only if one request can be tied to its answer. After a resend the answer
// could belong to either request, giving 103 ms or 3 ms, so no sample is taken.
TEST_F(LinkStatsTest, OnlyCleanRoundTripsCount) {
    struct Row {
        const char* name;
        void (*run)(LinkStatsTest& t);
    };
    const Row rows[] = {
        {"request sent again before its answer",
         [](LinkStatsTest& t) {
             t.sent(read_request(300));
             t.now += 100;
             t.sent(read_request(300));
             t.now += 3;
             t.received(read_answer(300));
         }},
        {"answer to another request",
         [](LinkStatsTest& t) {
             t.sent(read_request(300));
             t.now += 3;
             t.received(read_answer(301));
         }},
        {"answer nobody asked for", [](LinkStatsTest& t) { t.received(read_answer(302)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A sample left by an earlier row would make rtt_known true, so each row starts from empty
        // counters.
        link_stats_reset(now);
        row.run(*this);
        EXPECT_FALSE(link_health(now).rtt_known);
    }
    // A request lost long ago does not spoil the next one with the same first id.
    link_stats_reset(now);
    sent(read_request(400));
    // After ten seconds the lost request no longer makes the next one look like a resend, so the 8
    // ms sample is accepted.
    now += 10000;
    round_trip(400, 8);
    EXPECT_EQ(link_health(now).rtt_median_ms, 8u);
}

TEST_F(LinkStatsTest, FrameRatesAverageTheLastTenSeconds) {
    // Starting on a full second keeps each batch of the loop inside one second of the window.
    now = 1000000; // on a second boundary
    link_stats_reset(now);
    Bytes hello = {0x80, 0x04, 0x00, 0x00, 0x25, 0x68};
    // Runs two seconds longer than the window, so the oldest batches must have dropped out: 400
    // frames over 10 seconds give 40.
    for (int sec = 0; sec < 12; ++sec) {
        for (int k = 0; k < 40; ++k) sent(hello);
        for (int k = 0; k < 20; ++k) received(hello);
        now += 1000;
    }
    LinkHealth h = link_health(now);
    EXPECT_DOUBLE_EQ(h.sent_per_s, 40.0);
    EXPECT_DOUBLE_EQ(h.received_per_s, 20.0);
    // Quiet for five seconds: half the window is empty.
    now += 5000;
    // Five seconds of 40 frames remain, and 200 / 10 gives 20.
    EXPECT_DOUBLE_EQ(link_health(now).sent_per_s, 20.0);
    // The last batch came one second before the loop ended, and the five quiet seconds add to
    // that.
    EXPECT_EQ(link_health(now).since_last_frame_ms, 6000u);
}

// Before the window has filled, the divisor is the time since the reset. Dividing by the full ten
// seconds would report a fresh link as far too slow.
TEST_F(LinkStatsTest, RatesOfAFreshStartCountOnlyTheSecondsSinceThen) {
    now = 1000000;
    link_stats_reset(now);
    Bytes hello = {0x80, 0x04, 0x00, 0x00, 0x25, 0x68};
    for (int k = 0; k < 30; ++k) sent(hello);
    now += 100;
    EXPECT_DOUBLE_EQ(link_health(now).sent_per_s, 0.0) << "too soon to tell";
    now += 1900;
    // 30 frames over 2 seconds.
    EXPECT_DOUBLE_EQ(link_health(now).sent_per_s, 15.0);
    now += 500; // part of a second counts as such
    for (int k = 0; k < 20; ++k) sent(hello);
    // 50 frames over 2.5 seconds; rounding to 2 or 3 whole seconds would give 25 or about 16.7.
    EXPECT_DOUBLE_EQ(link_health(now).sent_per_s, 20.0);
    // Sending alone does not count as hearing the other side.
    EXPECT_FALSE(link_health(now).heard);
}

TEST(FrameErrors, DamagedInputIsCountedOnce) {
    auto frame = [](uint8_t cmd, Bytes payload) {
        Bytes out(payload.size() + FRAME_OVERHEAD);
        frame_build(out.data(), out.size(), cmd, payload.data(), payload.size());
        return out;
    };
    Bytes good = frame(CMD_PARAM_READ, {0x00, 0x64, 0x01, 0x02});
    Bytes bad_crc = good;
    // Changes a payload byte and leaves the CRC as it was, so start byte and LEN still look right.
    bad_crc[4] ^= 0x40;
    Bytes bad_with_start = good; // a start byte inside the damaged frame
    // The byte behind it is 0x02, so a search that restarts here meets a LEN below 3. That must
    // not add a framing error to the checksum error already counted.
    bad_with_start[5] = FRAME_START;
    struct Row {
        const char* name;
        std::vector<Bytes> parts;
        int frames;
        uint32_t crc, framing;
    };
    // A run of bytes that belongs to no frame counts as one framing error whatever its length:
    // three bytes of noise give 1, as do the five of the short header.
    const Row rows[] = {
        {"clean stream", {good, good}, 2, 0, 0},
        {"checksum broken", {bad_crc, good}, 1, 1, 0},
        {"start byte inside a broken frame", {bad_with_start, good}, 1, 1, 0},
        {"noise before a frame", {{0x11, 0x22, 0x33}, good}, 1, 0, 1},
        {"LEN below 3", {{0x80, 0x02, 0x00, 0x00, 0x00}, good}, 1, 0, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ByteRing ring;
        for (const Bytes& p : row.parts) ring.write(p.data(), p.size());
        FrameErrors errors;
        uint8_t out[RX_FRAME_SIZE];
        int frames = 0;
        // The strict pass is followed by a scanning pass over the same ring and the same counters,
        // so damage seen by the first must not be counted again by the second.
        for (bool scan : {false, true})
            while (frame_extract(ring, out, sizeof out, scan, &errors) > 0) ++frames;
        EXPECT_EQ(frames, row.frames);
        EXPECT_EQ(errors.crc, row.crc);
        EXPECT_EQ(errors.framing, row.framing);
    }
}

TEST_F(LinkStatsTest, VerboseLogsTheSummaryEveryTenSeconds) {
    std::string log;
    log_set_sink([&](std::string_view s) { log += s; });
    round_trip(100, 12);
    link_stats_frame_errors(2, 1);
    link_stats_retry();
    link_stats_write_reread();
    link_stats_poll(now + 20000);
    EXPECT_TRUE(log.empty()) << "silent without -v";

    link_stats_verbose = true;
    // Clears what the silent part recorded; without this the counts below would be doubled.
    link_stats_reset(now);
    round_trip(100, 12);
    link_stats_frame_errors(2, 1);
    link_stats_retry();
    link_stats_write_reread();
    uint32_t start = now;
    int lines = 0;
    // Steps of 20 ms up to and including 30000 cover three periods of ten seconds, hence the three
    // lines.
    for (uint32_t t = 0; t <= 30000; t += 20) {
        log.clear();
        link_stats_poll(start + t);
        if (!log.empty()) {
            ++lines;
            // The same figures are expected in all three lines, so the counts run on from the
            // reset and do not start again after each line. The 12 ms sample is still inside the
            // minute window at 30 seconds.
            EXPECT_EQ(log.rfind("link: rtt 12/12 ms, frames ", 0), 0u) << log;
            EXPECT_NE(log.find("crc 2, framing 1, retries 1, writes re-read 1, unconfirmed "),
                      std::string::npos)
                << log;
            EXPECT_EQ(log.back(), '\n');
        }
    }
    EXPECT_EQ(lines, 3);
    // The sink refers to the local string, so it has to go before the test returns.
    log_set_sink(nullptr);
}

} // namespace
