// Which values count as confirmed by the mixer, and the re-read passes that chase the rest: their
// growing gap on a silent link, the one-batch probe, parking of silent reads, and when they stop.
// Driven through link_poll with a fake clock, 20 ms per poll as the main loop runs when idle.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dc_confirm.h"
#include "app/protocol/dispatch.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/link_stats.h"
#include "app/protocol/text_cmd.h"
#include "app/protocol/transport.h"
#include "platform/posix/host_services.h"
#include "tests/support/dc_test_env.h"
#include "tests/support/sent_frames.h"

namespace {

constexpr int NON_METER_IDS = PARAM_COUNT - 77;
constexpr uint32_t POLL_MS = 20;

class DcConfirmTest : public ::testing::Test {
protected:
    DcTestEnv env;
    FakeTick clock{100000};
    SentFrames sent;

    void SetUp() override {
        app_core_init();
        dispatch_reset();
        link_type = LINK_NONE;
        link_alive = true;
    }
    void TearDown() override {
        dispatch_reset();
        app_core_init();
    }

    // A full read in which every id but `missing` was answered, the mixer heard while it ran.
    void full_read_missing(const std::set<ParamId>& missing) {
        dc_request_all();
        for (ParamId id = 0; id <= DC_LAST_ID; ++id)
            if (!missing.count(id)) dc_receive_value(id, 1);
        for (int n = 1; n <= DC_MODE_COUNT; ++n) dc_mode_name_received(n, "m", 1);
        for (int n = 0; n < DC_STRIP_NAME_COUNT; ++n) dc_strip_name_received(n, "s", 1);
        dc_heard(clock.now());
    }

    struct ReadFrame {
        uint32_t at;
        std::vector<ParamId> ids;
    };
    struct Polled {
        std::vector<ReadFrame> reads;   // read frames sent, with their times
        std::vector<uint32_t> passes;   // times at which re-read passes started
        std::vector<std::string> texts; // text queries sent
    };
    Polled poll_for(uint32_t ms) {
        Polled out;
        for (uint32_t t = 0; t < ms; t += POLL_MS) {
            sent.clear();
            int before = dc_reread_passes();
            link_poll();
            if (dc_reread_passes() != before) out.passes.push_back(clock.now());
            for (const auto& f : sent.with_cmd(CMD_PARAM_READ))
                out.reads.push_back({clock.now(), frame_ids(f)});
            for (const auto& f : sent.with_cmd(CMD_TEXT_GET)) out.texts.push_back(SentFrames::text_of(f));
            clock.advance(POLL_MS);
        }
        return out;
    }
    static std::set<ParamId> asked(const Polled& p) {
        std::set<ParamId> out;
        for (const auto& f : p.reads) out.insert(f.ids.begin(), f.ids.end());
        return out;
    }
};

std::set<ParamId> id_range(ParamId first, int count) {
    std::set<ParamId> out;
    for (int k = 0; k < count; ++k) out.insert(static_cast<ParamId>(first + k));
    return out;
}

TEST_F(DcConfirmTest, WhatConfirmsAValue) {
    ParamId id = param_id(OWNER_INPUT, 3, 12);
    struct Row {
        const char* name;
        void (*act)(ParamId id);
        bool confirmed;
    };
    const Row rows[] = {
        {"read answer or report", [](ParamId id) { dc_receive_value(id, 321); }, true},
        {"write echoed with the value held",
         [](ParamId id) {
             dc_set(id, 500);
             dc_ack_write(id, 500);
         },
         true},
        {"write echoed with another value",
         [](ParamId id) {
             dc_set(id, 500);
             dc_ack_write(id, 499);
         },
         false},
        {"answer while a write is still being sent",
         [](ParamId id) {
             dc_set(id, 500);
             dc_receive_value(id, 321);
         },
         false},
        {"a write alone", [](ParamId id) { dc_set(id, 500); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        dc_init();
        dc_request_params();
        row.act(id);
        EXPECT_EQ(dc_confirmed(id), row.confirmed);
        EXPECT_EQ(dc_unconfirmed_count(), NON_METER_IDS - (row.confirmed ? 1 : 0));
    }
}

TEST_F(DcConfirmTest, CountsStartFullAndFollowAnswersNamesAndNewReads) {
    EXPECT_EQ(dc_unconfirmed_count(), NON_METER_IDS) << "nothing is the mixer's word at start";
    EXPECT_EQ(dc_unconfirmed_names(), DC_MODE_COUNT + DC_STRIP_NAME_COUNT);
    EXPECT_TRUE(dc_confirmed(20)) << "meter words are never waited for";

    full_read_missing({100, 200});
    EXPECT_EQ(dc_unconfirmed_count(), 2);
    EXPECT_EQ(dc_unconfirmed_names(), 0);
    EXPECT_FALSE(dc_confirmed(100));
    dc_receive_value(100, 7);
    EXPECT_EQ(dc_unconfirmed_count(), 1);
    dc_receive_value(100, 8); // a second value changes nothing
    EXPECT_EQ(dc_unconfirmed_count(), 1);

    dc_request_mode_names(); // a scene recall at the mixer asks for everything again
    dc_request_params();
    EXPECT_EQ(dc_unconfirmed_count(), NON_METER_IDS);
    EXPECT_EQ(dc_unconfirmed_names(), DC_MODE_COUNT);
    EXPECT_FALSE(dc_mode_name_confirmed(4));
    EXPECT_TRUE(dc_strip_name_confirmed(4));
    dc_mode_name_received(4, "", 0);
    EXPECT_TRUE(dc_mode_name_confirmed(4)) << "an empty name is an answer too";
}

TEST_F(DcConfirmTest, MissedIdsAreReadAgainUntilAnswered) {
    full_read_missing({100, 5940});
    poll_for(2000); // the full read's own tries for them, then a re-read pass
    EXPECT_GE(dc_reread_passes(), 1);
    EXPECT_FALSE(dc_complete_get());
    // The mixer answers the next time they are asked for.
    for (int k = 0; k < 100 && !dc_read_pending(5940); ++k) poll_for(POLL_MS);
    ASSERT_TRUE(dc_read_pending(5940));
    dc_heard(clock.now());
    dc_receive_value(100, 1);
    dc_receive_value(5940, 1);
    dc_complete_set(true); // what the dispatcher does for the last id
    EXPECT_TRUE(poll_for(30000).reads.empty()) << "nothing left to ask for";
    EXPECT_EQ(dc_unconfirmed_count(), 0);
    EXPECT_TRUE(dc_read_finished());
}

TEST_F(DcConfirmTest, DeviceTextsAreAskedForAgainUntilAnswered) {
    full_read_missing({});
    dc_complete_set(true);
    EXPECT_EQ(poll_for(200).texts.size(), 2u) << "the read drains: completion asks for the device texts";
    ASSERT_TRUE(dc_read_finished());
    EXPECT_EQ(dc_unconfirmed_names(), DC_STRIP_NAME_COUNT + 2) << "strip names asked again, and both texts";
    for (int n = 0; n < DC_STRIP_NAME_COUNT; ++n) dc_strip_name_received(n, "s", 1);
    dc_heard(clock.now());
    EXPECT_EQ(poll_for(DC_REREAD_GAP_MS + 2 * POLL_MS).texts,
              (std::vector<std::string>{"DEVNAME=", "CMD=SCENEKEYLOCK\nSCENEKEYLOCK=\n"}));
    text_answer("DEVNAME=Stage");
    dc_heard(clock.now());
    EXPECT_EQ(poll_for(DC_REREAD_GAP_MS + 2 * POLL_MS).texts,
              std::vector<std::string>{"CMD=SCENEKEYLOCK\nSCENEKEYLOCK=\n"});
    text_answer("SCENEKEYLOCK=ON");
    EXPECT_EQ(dc_unconfirmed_names(), 0);
    EXPECT_TRUE(poll_for(20000).texts.empty());
}

TEST_F(DcConfirmTest, ReadsOfOtherIdsDoNotHoldThePassesUp) {
    full_read_missing({100});
    // A page reads a status word every 40 ms and the mixer answers it: the queue is never idle.
    std::vector<uint32_t> asked_100;
    for (int step = 0; step < 100; ++step) {
        if (step % 2 == 0) dc_request(4000);
        Polled p = poll_for(POLL_MS);
        for (const auto& f : p.reads) {
            for (ParamId id : f.ids)
                if (id == 100) asked_100.push_back(f.at);
            dc_receive_value(4000, 1);
            dc_heard(clock.now());
        }
    }
    // Its own four tries, then a pass after the short gap, and so on.
    EXPECT_GE(asked_100.size(), 8u);
    EXPECT_GE(dc_reread_passes(), 1);
}

TEST_F(DcConfirmTest, OnASilentLinkTheGapDoublesAndEachPassIsOneBatch) {
    full_read_missing(id_range(1000, 200));
    std::vector<uint32_t> starts = poll_for(60000).passes;
    ASSERT_GE(starts.size(), 7u);
    // Each probe takes its four tries (about 400 ms) before the queue is idle and the gap runs.
    const uint32_t expect[] = {500, 1000, 2000, 4000, 8000, 8000};
    for (size_t k = 0; k < 6; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(double(starts[k + 1] - starts[k]) - 400, double(expect[k]), 60.0);
    }
    EXPECT_LE(starts.size(), 12u);

    // A pass with nothing heard since the one before asks for one read frame's worth only.
    Polled later = poll_for(20000);
    EXPECT_LE(asked(later).size(), size_t(DC_PASS_MAX));
    EXPECT_LE(later.reads.size(), 12u) << "a dead link gets a trickle, not a flood";
}

TEST_F(DcConfirmTest, HearingTheMixerBringsTheNextPassForwardForEverything) {
    full_read_missing(id_range(1000, 150));
    poll_for(30000); // the gap is at its cap now
    uint32_t heard_at = clock.now();
    dc_heard(heard_at);
    Polled p = poll_for(3000);
    ASSERT_FALSE(p.passes.empty());
    // At most a probe still running its tries, then the short gap.
    EXPECT_LE(p.passes.front() - heard_at, 400 + DC_REREAD_GAP_MS + POLL_MS);
    EXPECT_EQ(asked(p), id_range(1000, 150));
}

TEST_F(DcConfirmTest, ReadsWithNothingHeardAreParked) {
    dc_request_all();
    Polled early = poll_for(DC_SILENCE_MS - 100);
    EXPECT_TRUE(dc_read_any());
    EXPECT_GE(early.reads.size(), 8u) << "the full read keeps its rhythm at first";
    poll_for(200);
    EXPECT_FALSE(dc_read_any()) << "after a silent stretch the rest waits for the passes";
    EXPECT_EQ(dc_unconfirmed_count(), NON_METER_IDS);
}

TEST_F(DcConfirmTest, PassesStopWhenTheLinkDropsOrPendingWorkIsCleared) {
    struct Row {
        const char* name;
        void (*stop)();
        bool resumes_with_full_read;
    };
    const Row rows[] = {
        {"link dropped", [] { link_alive = false; }, false},
        {"device list cleared the queues", [] { dc_clear_pending(); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        link_alive = true;
        dc_init();
        full_read_missing({300});
        poll_for(1000);
        row.stop();
        poll_for(500); // tries already under way may end
        EXPECT_TRUE(poll_for(20000).reads.empty());
        if (row.resumes_with_full_read) {
            dc_request_params();
            EXPECT_FALSE(poll_for(200).reads.empty());
        }
    }
}

TEST_F(DcConfirmTest, AnIdTheMixerNeverAnswersBacksOffToTheCapAndIsNamed) {
    param_attrs_init();
    constexpr ParamId DEAF = 4000;
    full_read_missing({DEAF});
    dc_complete_set(true);
    // The mixer answers everything else: it is heard on every poll, as its meters keep coming.
    std::vector<uint32_t> asked_at;
    for (uint32_t t = 0; t < 60000; t += POLL_MS) {
        dc_heard(clock.now());
        for (const auto& f : poll_for(POLL_MS).reads)
            for (ParamId id : f.ids)
                if (id == DEAF) asked_at.push_back(f.at);
    }
    ASSERT_GE(asked_at.size(), 10u);
    EXPECT_LE(asked_at.size(), 24u) << "a few reads a minute, not several a second";
    std::vector<uint32_t> gaps;
    for (size_t k = 1; k < asked_at.size(); ++k) gaps.push_back(asked_at[k] - asked_at[k - 1]);
    for (size_t k = gaps.size() - 3; k < gaps.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_GE(gaps[k], DC_REREAD_ID_GAP_MAX_MS) << "capped, and no shorter";
        EXPECT_LE(gaps[k], DC_REREAD_ID_GAP_MAX_MS + DC_REREAD_GAP_MS + 5 * POLL_MS);
    }
    // After the full read's and the first re-read's four tries each, one try a turn, further apart.
    for (size_t k = 7; k + 1 < gaps.size(); ++k) EXPECT_GE(gaps[k + 1], gaps[k]) << k;

    // Named wherever the link's health shows.
    EXPECT_EQ(dc_unanswered_count(), 1);
    ParamId named[4] = {};
    ASSERT_EQ(dc_unanswered_ids(named, 4), 1);
    EXPECT_EQ(named[0], DEAF);
    EXPECT_EQ(link_health(clock.now()).never_answered, 1);
    char line[1024];
    link_health_line(line, sizeof line, clock.now());
    char label[64];
    param_label(DEAF, label, sizeof label);
    EXPECT_NE(std::string(line).find(std::string("; never answered: ") + label), std::string::npos) << line;

    // An answer at last: nothing is left to name, and the id starts over when read again.
    dc_receive_value(DEAF, 5);
    EXPECT_EQ(dc_unanswered_count(), 0);
    link_health_line(line, sizeof line, clock.now());
    EXPECT_EQ(std::string(line).find("; never answered"), std::string::npos) << line;
}

TEST_F(DcConfirmTest, TheSummaryNamesTheFirstEightNeverAnsweredIdsAndCountsTheRest) {
    param_attrs_init();
    full_read_missing(id_range(3000, 10));
    for (uint32_t t = 0; t < 15000; t += POLL_MS) {
        dc_heard(clock.now());
        poll_for(POLL_MS);
    }
    ASSERT_EQ(dc_unanswered_count(), 10);
    char line[1024];
    link_health_line(line, sizeof line, clock.now());
    std::string text = line;
    EXPECT_NE(text.find("never answered 10,"), std::string::npos) << text;
    for (ParamId id = 3000; id < 3010; ++id) {
        char label[64];
        param_label(id, label, sizeof label);
        EXPECT_EQ(text.find(label) != std::string::npos, id < 3000 + LINK_UNANSWERED_NAMED) << label;
    }
    EXPECT_TRUE(text.ends_with(" and 2 more")) << text;
}

TEST_F(DcConfirmTest, ParkingKeepsTheReadsPagesAskedForOfConfirmedValues) {
    constexpr ParamId STATUS_WORD = 5200, SCENE = 4979;
    full_read_missing({});
    poll_for(200);
    // The mixer falls silent while a page keeps reading a status word: the reads are outstanding
    // from here on, and after DC_SILENCE_MS they are parked.
    for (uint32_t t = 0; t < DC_SILENCE_MS - 3 * POLL_MS; t += 100) {
        dc_request(STATUS_WORD);
        poll_for(100);
    }
    // Just before that a lock change asks for the lock, and the copy page for the scene number.
    dc_request(DC_LOCK_ID);
    dc_request(SCENE);
    Polled after = poll_for(1000);
    for (ParamId id : {DC_LOCK_ID, SCENE}) {
        SCOPED_TRACE(id);
        size_t n = 0;
        for (const auto& f : after.reads) n += size_t(std::count(f.ids.begin(), f.ids.end(), id));
        EXPECT_EQ(n, size_t(RETRY_TRIES)) << "every try goes out, parked or not";
    }
}

TEST_F(DcConfirmTest, AWriteThatRunsOutOfTriesIsUnconfirmedUntilReadBack) {
    full_read_missing({});
    ParamId id = param_id(OWNER_INPUT, 3, 12);
    dc_set(id, 900);
    poll_for(1000); // four tries, a gap for a late echo, then the read-back
    EXPECT_FALSE(dc_confirmed(id));
    EXPECT_EQ(link_health(clock.now()).writes_reread, 1u);
    dc_receive_value(id, 700);
    EXPECT_TRUE(dc_confirmed(id));
    EXPECT_EQ(dc_get(id), 700);
}

} // namespace
