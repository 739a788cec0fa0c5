// The datacenter's queues: which frames the sender passes build, when entries are retried and
// given up, what acknowledgements clear, name and scene one-shots, and full-read completion.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dc_confirm.h"
#include "app/protocol/dispatch.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/transport.h"
#include "platform/posix/host_services.h"
#include "tests/support/dc_test_env.h"
#include "tests/support/sent_frames.h"

namespace {

ParamId in(int ch, int field) {
    return param_id(OWNER_INPUT, ch, field);
}

class DcQueueTest : public ::testing::Test {
protected:
    DcTestEnv env;
    SentFrames sent;

    // Runs n write passes; returns the numbers (from 1) of the passes whose frame carried id.
    std::vector<int> write_passes_carrying(ParamId id, int n) {
        std::vector<int> out;
        for (int pass = 1; pass <= n; ++pass) {
            sent.clear();
            dc_write_pass();
            for (const auto& f : sent.with_cmd(CMD_PARAM_WRITE))
                for (auto [pid, v] : frame_pairs(f))
                    if (pid == id) out.push_back(pass);
        }
        return out;
    }
    std::vector<ParamId> read_pass_ids() {
        sent.clear();
        dc_read_pass();
        auto frames = sent.with_cmd(CMD_PARAM_READ);
        return frames.empty() ? std::vector<ParamId>{} : frame_ids(frames.front());
    }
};

TEST(RetryStateTest, ArmStepAckKeepTheOwnerBits) {
    RetryState s = 0xC7;
    retry_arm(s);
    EXPECT_EQ(s, 0xE0);
    EXPECT_EQ(retry_step(s), RetryStep::Send);
    EXPECT_EQ(s, 0xC0 | (3 << 3) | 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(retry_step(s), RetryStep::Waiting);
    EXPECT_EQ(retry_wait(s), 0);
    retry_ack(s);
    EXPECT_EQ(s, 0xC0);
    EXPECT_EQ(retry_step(s), RetryStep::Idle);
}

TEST_F(DcQueueTest, UnansweredWriteGoesOutFourTimesThenIsReadBack) {
    ParamId id = in(3, 12);
    dc_set(id, 900);
    EXPECT_EQ(write_passes_carrying(id, 24), (std::vector<int>{1, 7, 13, 19}));
    EXPECT_FALSE(dc_send_pending(id));
    EXPECT_FALSE(dc_send_any()); // drained on the first pass that found nothing
    // One more retry gap for a late acknowledgement, then the console asks what the mixer holds.
    EXPECT_FALSE(dc_read_pending(id));
    dc_write_pass(); // pass 25
    EXPECT_TRUE(dc_read_pending(id));
    EXPECT_EQ(read_pass_ids(), std::vector<ParamId>{id});
    // The mixer still holds its old value: the screen follows it.
    dc_receive_value(id, 700);
    EXPECT_EQ(dc_get(id), 700);
    EXPECT_EQ(write_passes_carrying(id, 30), std::vector<int>{});
}

// The same in milliseconds, with the link's poll driving the passes every 10 ms of a frozen clock:
// the write passes are throttled to one per 20 ms, so the tries are 120 ms apart.
TEST_F(DcQueueTest, ThroughTheLinkPollTriesAre120MillisecondsApart) {
    FakeTick clock(5000);
    dispatch_reset();
    link_type = LINK_NONE;
    ParamId id = in(3, 12);
    dc_set(id, 900);
    std::vector<uint32_t> writes, reads;
    for (int step = 0; step < 80; ++step) {
        sent.clear();
        link_poll();
        for (const auto& f : sent.with_cmd(CMD_PARAM_WRITE))
            for (auto [pid, v] : frame_pairs(f))
                if (pid == id) writes.push_back(clock.now() - 5000);
        for (const auto& f : sent.with_cmd(CMD_PARAM_READ))
            for (ParamId pid : frame_ids(f))
                if (pid == id) reads.push_back(clock.now() - 5000);
        clock.advance(10);
    }
    EXPECT_EQ(writes, (std::vector<uint32_t>{0, 120, 240, 360}));
    ASSERT_FALSE(reads.empty());
    EXPECT_EQ(reads.front(), 490u); // read back right after the pass that gave up waiting (480 ms)
    dispatch_reset();
}

TEST_F(DcQueueTest, WriteAcknowledgements) {
    struct Row {
        const char* name;
        int ack_after_pass; // the mixer's answer arrives after this pass
        uint16_t ack_value;
        bool as_report; // the mixer reports the value instead of echoing the write
        std::vector<int> sends;
        bool read_back;
        uint16_t held; // what the console holds at the end
    };
    const Row rows[] = {
        {"echo of the value clears the entry", 1, 900, false, {1}, false, 900},
        {"echo of another value leaves it pending", 1, 901, false, {1, 7, 13, 19}, true, 900},
        {"late echo of the last try still counts", 21, 900, false, {1, 7, 13, 19}, false, 900},
        {"echo after the read-back started changes nothing", 26, 900, false, {1, 7, 13, 19}, true, 900},
        // A try already sent may land after the report, its echo lost: the mixer is asked.
        {"a report after the last try is read back at once", 21, 905, true, {1, 7, 13, 19}, true, 905},
        {"a report while the write waits for its echo ends it", 1, 905, true, {1}, true, 905},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DcTestEnv fresh;
        SentFrames cap;
        ParamId id = in(3, 12);
        dc_set(id, 900);
        std::vector<int> sends;
        for (int pass = 1; pass <= 30; ++pass) {
            cap.clear();
            dc_write_pass();
            for (const auto& f : cap.with_cmd(CMD_PARAM_WRITE))
                for (auto [pid, v] : frame_pairs(f))
                    if (pid == id) sends.push_back(pass);
            if (pass == r.ack_after_pass) {
                if (r.as_report)
                    dc_report_value(id, r.ack_value);
                else
                    dc_ack_write(id, r.ack_value);
            }
        }
        EXPECT_EQ(sends, r.sends);
        EXPECT_EQ(dc_read_pending(id), r.read_back);
        EXPECT_EQ(dc_get(id), r.held);
    }
}

// A name arriving while a rename of the same strip or mode waits for its acknowledgement: the
// answer to a read of ours predates the rename and is not taken; a name nobody asked for is
// another console's rename, which the mixer now holds, and ends ours. When ours already went out
// it may land after theirs, and its acknowledgement carries no name: the name is asked again.
TEST_F(DcQueueTest, NameArrivingDuringARename) {
    struct Row {
        const char* name;
        bool asked;
        bool sent_first; // our rename went out before the name arrived
        const char* held;
        bool rename_goes_out;
        bool asked_again;
    };
    const Row rows[] = {
        {"answer to our read", true, false, "Mine", true, false},
        {"told unasked", false, false, "Theirs", false, false},
        {"told unasked after ours went out", false, true, "Theirs", false, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DcTestEnv fresh;
        SentFrames cap;
        strip_name_set(4, "Mine");
        mode_name_set(2, "Mine");
        if (r.sent_first) {
            dc_strip_name_set_pass();
            dc_mode_name_set_pass();
            cap.clear();
        }
        if (r.asked) dc_request_all();
        dc_strip_name_received(4, "Theirs", 6);
        dc_mode_name_received(2, "Theirs", 6);
        EXPECT_STREQ(strip_name_get(4), r.held);
        EXPECT_STREQ(mode_name_get(2), r.held);
        EXPECT_TRUE(dc_strip_name_confirmed(4));
        dc_strip_name_set_pass();
        dc_mode_name_set_pass();
        EXPECT_EQ(cap.with_cmd(CMD_STRIP_NAME_SET).size(), r.rename_goes_out ? 1u : 0u);
        EXPECT_EQ(cap.with_cmd(CMD_MODE_NAME_SET).size(), r.rename_goes_out ? 1u : 0u);
        // Every name asked for goes out within a pass per name.
        cap.clear();
        for (int pass = 0; pass < 100; ++pass) {
            dc_strip_name_get_pass();
            dc_mode_name_get_pass();
        }
        bool strip_asked = false, mode_asked = false;
        for (const auto& f : cap.with_cmd(CMD_STRIP_NAME_GET)) strip_asked |= f[3] == 4;
        for (const auto& f : cap.with_cmd(CMD_MODE_NAME_GET)) mode_asked |= f[3] == 2;
        EXPECT_EQ(strip_asked, r.asked_again);
        EXPECT_EQ(mode_asked, r.asked_again);
    }
}

TEST_F(DcQueueTest, ANewWriteRestartsTheTriesAndCancelsTheReadBack) {
    ParamId id = in(0, 11);
    dc_set(id, 90);
    write_passes_carrying(id, 20); // four tries, none answered
    dc_set(id, 95);
    EXPECT_EQ(write_passes_carrying(id, 30), (std::vector<int>{1, 7, 13, 19}));
    EXPECT_TRUE(dc_read_pending(id)); // only the second write's read-back
}

TEST_F(DcQueueTest, WriteFrameCarriesCurrentValuesSixtyAtATime) {
    for (ParamId id = 100; id < 200; ++id) dc_store(id, static_cast<uint16_t>(id * 3));
    dc_store(150, 1); // the value at send time counts
    dc_write_pass();
    ASSERT_EQ(sent.size(), 1u);
    auto pairs = frame_pairs(sent[0]);
    ASSERT_EQ(pairs.size(), 60u);
    EXPECT_EQ(sent[0].size(), 60u * 4 + 5);
    for (size_t k = 0; k < pairs.size(); ++k) {
        EXPECT_EQ(pairs[k].first, 100 + k);
        EXPECT_EQ(pairs[k].second, pairs[k].first == 150 ? 1 : pairs[k].first * 3);
    }
    // Entries still waiting for their answer count as visited: until they are answered, the
    // next pass stops at them and sends nothing.
    sent.clear();
    dc_write_pass();
    EXPECT_EQ(sent.size(), 0u);
    for (auto [id, v] : pairs) dc_ack_write(id, v);
    dc_write_pass();
    ASSERT_EQ(sent.size(), 1u);
    pairs = frame_pairs(sent[0]);
    ASSERT_EQ(pairs.size(), 40u);
    EXPECT_EQ(pairs.front().first, 160);
    EXPECT_EQ(pairs.back().first, 199);
}

TEST_F(DcQueueTest, WriteTracePrintsEveryPair) {
    trace_writes = true;
    dc_store(5, 0x00AB);
    dc_store(7, 2);
    dc_write_pass();
    EXPECT_EQ(env.log, "##  ID_UNDEF(5) --> hex: 00AB    dec: 171\n"
                       "  ID_UNDEF(7) --> hex: 0002    dec: 2\n");
}

TEST_F(DcQueueTest, ReadPassPutsTheLockFirst) {
    dc_request_range(5285, 5300);
    auto ids = read_pass_ids();
    ASSERT_EQ(ids.size(), 16u);
    EXPECT_EQ(ids[0], DC_LOCK_ID);
    std::vector<ParamId> rest(ids.begin() + 1, ids.end());
    std::vector<ParamId> want;
    for (ParamId id = 5285; id <= 5300; ++id)
        if (id != DC_LOCK_ID) want.push_back(id);
    EXPECT_EQ(rest, want);
    // The lock keeps the same rhythm as every other entry: four requests, six passes apart.
    std::vector<int> lock_passes = {1};
    for (int pass = 2; pass <= 30; ++pass) {
        auto again = read_pass_ids();
        if (!again.empty() && again[0] == DC_LOCK_ID) lock_passes.push_back(pass);
    }
    EXPECT_EQ(lock_passes, (std::vector<int>{1, 7, 13, 19}));
    EXPECT_FALSE(dc_read_any());
}

TEST_F(DcQueueTest, RequestForms) {
    dc_request_range(10, 9); // empty
    EXPECT_FALSE(dc_read_any());
    dc_request_count(5938, 10); // clipped at the last id
    for (ParamId id = 5938; id <= 5940; ++id) EXPECT_TRUE(dc_read_pending(id));
    EXPECT_EQ(read_pass_ids(), (std::vector<ParamId>{5938, 5939, 5940}));
    dc_receive_value(5939, 4);
    EXPECT_FALSE(dc_read_pending(5939));
    EXPECT_EQ(dc_get(5939), 4);
}

TEST_F(DcQueueTest, MeterWordsAreLeftOutWhileExcluded) {
    struct Row {
        const char* name;
        bool no_spectrum;
        bool locked;
        int scene_call_n;
        bool meters_read;
    };
    const Row rows[] = {
        {"normal", false, false, 0, true},
        {"spectrum sync off", true, false, 0, false},
        {"screen locked", false, true, 0, false},
        {"scene call pending", false, false, 4, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DcTestEnv fresh;
        no_spectrum_sync = r.no_spectrum;
        if (r.locked) dc_receive_value(DC_LOCK_ID, 1);
        if (r.scene_call_n != 0) scene_call(r.scene_call_n);
        dc_request_all();
        for (ParamId id : {2, 30, 52, 2854, 2879}) {
            EXPECT_EQ(dc_read_pending(id), r.meters_read) << id;
            EXPECT_EQ(dc_read_state(id), 0x20) << id;
        }
        for (ParamId id : {0, 1, 53, 2853, 2880, 5940}) EXPECT_TRUE(dc_read_pending(id)) << id;
    }
    // The lock parameter itself is still read while locked: the unlock arrives through it.
    DcTestEnv fresh;
    dc_receive_value(DC_LOCK_ID, 1);
    dc_request_all();
    EXPECT_FALSE(dc_read_pending(2));
    EXPECT_TRUE(dc_read_pending(DC_LOCK_ID));
}

// A whole synchronisation against a mixer that answers every request at once.
TEST_F(DcQueueTest, FullReadCompletesOnceAndAsksForTheDeviceTexts) {
    int finished_hook = 0;
    dc_env().read_finished = [&] { ++finished_hook; };
    dc_request_params();
    dc_check_completion();
    int frames = 0;
    std::set<ParamId> asked;
    while (dc_read_any()) {
        auto ids = read_pass_ids();
        if (!ids.empty()) ++frames;
        ASSERT_LE(ids.size(), 60u);
        for (ParamId id : ids) {
            asked.insert(id);
            dc_receive_value(id, 0);
            if (id == DC_LAST_ID) dc_complete_set(true);
        }
        dc_check_completion();
        ASSERT_LT(frames, 200);
    }
    EXPECT_EQ(asked.size(), size_t{DC_COUNT});
    EXPECT_EQ(frames, 100); // 5941 ids, 60 per frame
    EXPECT_TRUE(dc_read_finished());
    EXPECT_EQ(finished_hook, 1);
    EXPECT_NE(env.log.find("read finished!"), std::string::npos);
    auto texts = sent.with_cmd(CMD_TEXT_GET);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(SentFrames::text_of(texts[0]), "DEVNAME=");
    EXPECT_EQ(SentFrames::text_of(texts[1]), "CMD=SCENEKEYLOCK\nSCENEKEYLOCK=\n");
    sent.clear();
    dc_strip_name_get_pass();
    EXPECT_EQ(sent.with_cmd(CMD_STRIP_NAME_GET).size(), 1u); // strip names asked for next

    // A later partial read does not run the completion again.
    dc_request(7);
    dc_check_completion();
    read_pass_ids();
    dc_receive_value(7, 0);
    read_pass_ids();
    dc_check_completion();
    EXPECT_EQ(finished_hook, 1);
}

TEST_F(DcQueueTest, ReadDrainingWithoutTheLastIdIsNoCompletion) {
    int finished_hook = 0;
    dc_env().read_finished = [&] { ++finished_hook; };
    dc_request(9);
    dc_check_completion();
    for (int pass = 0; pass < 25; ++pass) {
        dc_read_pass();
        dc_check_completion();
    }
    EXPECT_FALSE(dc_read_any());
    EXPECT_FALSE(dc_read_finished());
    EXPECT_EQ(finished_hook, 0);
}

TEST_F(DcQueueTest, SendQueueDrainingIsReported) {
    int drained = 0;
    dc_env().send_drained = [&] { ++drained; };
    dc_set(in(1, 12), 5);
    dc_check_completion();
    dc_write_pass();
    dc_ack_write(in(1, 12), 5);
    dc_check_completion();
    EXPECT_EQ(drained, 0); // the any flag clears on the next pass that finds nothing
    dc_write_pass();
    dc_check_completion();
    EXPECT_EQ(drained, 1);
}

TEST_F(DcQueueTest, ReReadNeverRevertsAWriteStillBeingSent) {
    // A page opening re-reads its channel while the operator's change waits for its echo.
    ParamId id = in(2, 12);
    dc_set(id, 100);
    dc_request(id);
    dc_receive_value(id, 300);
    EXPECT_EQ(dc_get(id), 100);
    EXPECT_FALSE(dc_read_pending(id)) << "the read is answered all the same";
    dc_write_pass();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(frame_pairs(sent[0]), (std::vector<std::pair<ParamId, uint16_t>>{{id, 100}}));
    // Once the echo clears the write, the mixer's answers count again.
    dc_ack_write(id, 100);
    dc_receive_value(id, 300);
    EXPECT_EQ(dc_get(id), 300);
}

TEST_F(DcQueueTest, ClearPendingForgetsEveryQueue) {
    dc_set(in(0, 12), 5);
    dc_request_all();
    mode_name_set(2, "x");
    strip_name_set(3, "y");
    dc_clear_pending();
    EXPECT_FALSE(dc_send_any());
    EXPECT_FALSE(dc_read_any());
    dc_throttled_passes();
    dc_read_pass();
    EXPECT_EQ(sent.size(), 0u);
}

TEST_F(DcQueueTest, ModeNames) {
    char want[32];
    std::snprintf(want, sizeof want, tr("模式%d"), 7);
    EXPECT_STREQ(mode_name_get(7), want);
    EXPECT_STREQ(mode_name_get(0), "");
    EXPECT_STREQ(mode_name_get(17), "");

    mode_name_set(17, "nope");
    mode_name_set(0, "nope");
    dc_mode_name_set_pass();
    EXPECT_EQ(sent.size(), 0u);

    mode_name_set(3, "Sunday service with choir and band");
    EXPECT_STREQ(mode_name_get(3), "Sunday service with choir and b"); // 31 bytes
    dc_mode_name_set_pass();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][2], CMD_MODE_NAME_SET);
    EXPECT_EQ(SentFrames::text_of(sent[0]), std::string("\x03") + "Sunday service with choir and b");
    dc_mode_name_set_acked(3);
    sent.clear();
    for (int pass = 0; pass < 10; ++pass) dc_mode_name_set_pass();
    EXPECT_EQ(sent.size(), 0u);

    // Answers: an empty name brings the default back.
    EXPECT_TRUE(dc_mode_name_received(7, "Wedding", 7));
    EXPECT_STREQ(mode_name_get(7), "Wedding");
    EXPECT_TRUE(dc_mode_name_received(7, "", 0));
    EXPECT_STREQ(mode_name_get(7), want);
    EXPECT_FALSE(dc_mode_name_received(17, "x", 1));
}

// Against a mixer that answers every mode-name request except the one for mode 9.
TEST_F(DcQueueTest, NameGetsGoOutOneFramePerPass) {
    EXPECT_FALSE(dc_name_reads_any());
    dc_request_mode_names();
    EXPECT_TRUE(dc_name_reads_any());
    std::vector<int> modes;
    for (int pass = 1; pass <= 40; ++pass) {
        sent.clear();
        dc_mode_name_get_pass();
        ASSERT_LE(sent.size(), 1u);
        if (sent.size() == 0) continue;
        int n = sent[0][3];
        modes.push_back(n);
        if (n != 9) dc_mode_name_received(n, "m", 1);
    }
    // Mode 9 keeps the rhythm of every queue (passes 9, 15, 21, 27); a resend takes the pass
    // and the modes behind it wait one pass.
    std::vector<int> want = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 9, 15, 16, 9, 9};
    EXPECT_EQ(modes, want);
    dc_mode_name_received(9, "m", 1);
    dc_mode_name_get_pass();
    EXPECT_FALSE(dc_name_reads_any()) << "every name answered";
}

TEST_F(DcQueueTest, StripNames) {
    strip_name_set(64, "nope");
    strip_name_set_notify(-1, "nope");
    EXPECT_TRUE(env.names.empty());
    strip_name_set_notify(63, "Lead vocal");
    EXPECT_STREQ(strip_name_get(63), "Lead vocal");
    ASSERT_EQ(env.names.size(), 1u);
    EXPECT_EQ(env.names[0], (std::pair<int, std::string>{63, "Lead vocal"}));
    dc_strip_name_set_pass();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][2], CMD_STRIP_NAME_SET);
    EXPECT_EQ(SentFrames::text_of(sent[0]), std::string("\x3F") + "Lead vocal");

    dc_request_strip_names();
    sent.clear();
    dc_strip_name_get_pass();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(SentFrames::text_of(sent[0]), std::string(1, '\0'));
    const char raw[] = "Kick drum inside the bass drum shell";
    EXPECT_TRUE(dc_strip_name_received(0, raw, sizeof raw - 1));
    EXPECT_EQ(std::strlen(strip_name_get(0)), 31u);
    EXPECT_FALSE(dc_strip_name_received(64, "x", 1));
}

// Eleven three-byte characters do not fit in 31 bytes: the name keeps ten whole ones, both in
// the store the label shows and in the frame the mixer gets.
TEST_F(DcQueueTest, LongNamesAreCutOnAWholeCharacter) {
    const std::string eleven = "主持人主持人主持人主持";
    const std::string ten = "主持人主持人主持人主";
    strip_name_set_notify(2, eleven.c_str());
    EXPECT_EQ(std::string(strip_name_get(2)), ten);
    ASSERT_EQ(env.names.size(), 1u);
    EXPECT_EQ(env.names[0].second, ten);
    dc_strip_name_set_pass();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(SentFrames::text_of(sent[0]), std::string("\x02") + ten);

    EXPECT_TRUE(dc_strip_name_received(3, eleven.data(), eleven.size()));
    EXPECT_EQ(std::string(strip_name_get(3)), ten);
    mode_name_set(4, eleven.c_str());
    EXPECT_EQ(std::string(mode_name_get(4)), ten);
}

TEST_F(DcQueueTest, SceneCallTriesThreeTimesAHundredPassesApart) {
    scene_call(5);
    EXPECT_EQ(scene_call_pending_get(), 5);
    std::vector<int> passes;
    for (int pass = 1; pass <= 400; ++pass) {
        sent.clear();
        dc_scene_call_pass();
        for (const auto& f : sent.with_cmd(CMD_SCENE_CALL)) {
            EXPECT_EQ(f[3], 5);
            passes.push_back(pass);
        }
    }
    EXPECT_EQ(passes, (std::vector<int>{1, 102, 203}));
    EXPECT_EQ(scene_call_pending_get(), 0);
    EXPECT_FALSE(dc_scene_call_answered(5)); // too late
    EXPECT_FALSE(scene_call_done());
}

TEST_F(DcQueueTest, SceneCallAnswerEndsTheCallAndRereadsEverything) {
    no_spectrum_sync = false;
    scene_call(5);
    dc_complete_set(true);
    dc_scene_call_pass();
    EXPECT_FALSE(dc_scene_call_answered(6));
    EXPECT_EQ(scene_call_pending_get(), 5);
    EXPECT_TRUE(dc_scene_call_answered(5));
    EXPECT_TRUE(scene_call_done());
    EXPECT_EQ(scene_call_pending_get(), 0);
    EXPECT_FALSE(dc_complete_get());
    EXPECT_TRUE(dc_read_pending(0));
    EXPECT_TRUE(dc_read_pending(2)); // the call is over: meters are read again
    EXPECT_TRUE(dc_read_pending(5940));
}

TEST_F(DcQueueTest, SceneSaveWaitsForTheOneInFlight) {
    scene_save(2);
    scene_save(3); // ignored: a save is pending
    dc_scene_save_pass();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0][2], CMD_SCENE_SAVE);
    EXPECT_EQ(sent[0][3], 2);
    EXPECT_FALSE(scene_save_done());
    dc_scene_save_answered();
    EXPECT_TRUE(scene_save_done());
    EXPECT_EQ(scene_save_pending_get(), 0);
    scene_save(3);
    EXPECT_EQ(scene_save_pending_get(), 3);
    EXPECT_FALSE(scene_save_done());
}

TEST_F(DcQueueTest, InitLoadsDefaultsAndEmptiesEverything) {
    dc_set(in(0, 12), 1);
    strip_name_set(4, "x");
    scene_call(3);
    dc_init();
    for (ParamId id = 0; id < DC_COUNT; ++id) ASSERT_EQ(dc_get(id), dc_default(id)) << id;
    EXPECT_FALSE(dc_send_any());
    EXPECT_STREQ(strip_name_get(4), "");
    EXPECT_EQ(scene_call_pending_get(), 0);
}

} // namespace
