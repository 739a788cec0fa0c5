/*
 * Feeds finished frames to the dispatcher and checks what they change: stored parameters, link
 * state, scene transfers and names, along with the hooks called and the frames sent in reply.
 * Outgoing frames are caught by a send tap, so no connection is needed. Work that is delayed or
 * throttled runs in link_poll, and those tests move a fake clock between polls. Since this state
 * is global, the fixture resets it around each test.
 */
#include "app/protocol/dispatch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/base/config.h"
#include "app/base/log.h"
#include "app/cmdline.h"
#include "app/model/lang.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/defaults.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/transport.h"
#include "app/protocol/ui_hooks.h"
#include "platform/posix/host_services.h"
#include "tests/support/frame_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Packs ids and values as they travel, high byte first: {100, 777} becomes 00 64 03 09.
Bytes pairs(std::initializer_list<std::pair<uint16_t, uint16_t>> list) {
    Bytes out;
    for (auto [id, v] : list)
        out.insert(out.end(), {uint8_t(id >> 8), uint8_t(id), uint8_t(v >> 8), uint8_t(v)});
    return out;
}

class Dispatch : public ::testing::Test {
protected:
    void SetUp() override {
        // The core is reset first, and the link type, tap, sink and hooks are then set on top of
        // that clean state.
        core_reset();
        link_type = LINK_NONE;
        link_open();
        link_set_send_tap([this](const uint8_t* b, size_t n) { sent.emplace_back(b, b + n); });
        log_set_sink([this](std::string_view s) { log += s; });
        // Both parameter hooks write to one list, so their relative order is kept; the flag tells
        // a report from a read answer.
        ui_hooks().notify_param = [this](uint16_t id, uint16_t v) { notified.push_back({id, v, false}); };
        ui_hooks().notify_param_report = [this](uint16_t id, uint16_t v) {
            notified.push_back({id, v, true});
        };
    }
    // The tap, the sink and the hooks capture this fixture, so they must be gone before it is
    // destroyed.
    void TearDown() override {
        link_close();
        link_reset();
        log_set_sink(nullptr);
        ui_hooks_reset();
        dispatch_reset();
    }
    void feed(const Bytes& f) { dispatch_frame(f.data(), f.size()); }
    // Frames of one command sent since the last clear.
    std::vector<Bytes> sent_cmd(uint8_t cmd) const {
        std::vector<Bytes> out;
        for (const Bytes& f : sent)
            if (f.size() > 2 && f[2] == cmd) out.push_back(f);
        return out;
    }
    struct Note {
        uint16_t id, value;
        bool report;
    };
    FakeTick clock{5000};
    std::vector<Bytes> sent;
    std::vector<Note> notified;
    std::string log;
};

TEST_F(Dispatch, SerialPingIsAnsweredOnlyOnSerial) {
    const Bytes ping = {0x80, 0x05, 0x06, 0x00, 0x00, 0x13, 0xC5};
    link_type = LINK_SERIAL;
    feed(ping);
    // The length byte counts command, data and checksum: 7 for one command byte, four data bytes
    // and two checksum bytes, in a frame of nine bytes.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (Bytes{0x80, 0x07, 0x06, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x13}));
    EXPECT_TRUE(link_alive);

    sent.clear();
    link_type = LINK_NONE;
    feed(ping);
    EXPECT_TRUE(sent.empty());
}

TEST_F(Dispatch, ReadAnswerStoresAcknowledgesAndAnnounces) {
    // Marks the id as being read, so the check below can show that the answer clears the mark.
    dc_request(100);
    feed(frame_bytes(CMD_PARAM_READ, pairs({{100, 777}, {2, 0x1234}, {6000, 5}})));
    EXPECT_EQ(dc_get(100), 777);
    EXPECT_FALSE(dc_read_pending(100));
    EXPECT_EQ(dc_get(2), 0x1234) << "meter words are stored";
    ASSERT_EQ(notified.size(), 1u) << "meters and ids above 5940 are not announced";
    EXPECT_EQ(notified[0].id, 100);
    EXPECT_FALSE(notified[0].report);
    EXPECT_EQ(last_rx_tick, clock.now());
}

TEST_F(Dispatch, ReportIsEchoedStoredAndAnnouncedAsReport) {
    Bytes report = frame_bytes(CMD_PARAM_REPORT, pairs({{200, 42}}));
    feed(report);
    ASSERT_EQ(sent.size(), 1u);
    // The mixer gets the identical frame back as its acknowledgement, checksum included.
    EXPECT_EQ(sent[0], report);
    EXPECT_EQ(dc_get(200), 42);
    ASSERT_EQ(notified.size(), 1u);
    EXPECT_TRUE(notified[0].report);
}

TEST_F(Dispatch, AnswerForAnIdBeingWrittenShowsTheLocalValue) {
    // Leaves a local value waiting to be written when the older one arrives in the answer.
    dc_set(300, 9);
    notified.clear();
    feed(frame_bytes(CMD_PARAM_READ, pairs({{300, 4}, {301, 6}})));
    EXPECT_EQ(dc_get(300), 9);
    EXPECT_EQ(dc_get(301), 6);
    // Both ids are announced, but 300 with the local 9 instead of the 4 in the frame; 301 has no
    // pending write and takes the mixer's 6.
    ASSERT_EQ(notified.size(), 2u);
    EXPECT_EQ(notified[0].id, 300);
    EXPECT_EQ(notified[0].value, 9) << "the page must not show the value the write replaces";
    EXPECT_EQ(notified[1].value, 6);
}

// Another console changed an id this one is writing: the mixer's report wins and the pending
// write is dropped; when the write was already on its way and lands after, its echo carries what
// the mixer then holds, and the console follows it. Screen and motor faders follow both.
TEST_F(Dispatch, TheMixersWordWinsOverAPendingWriteAndALateEchoIsFollowed) {
    std::vector<std::pair<ParamId, uint16_t>> motor;
    panel_takeover = true;
    dispatch_env().panel_fader_report = [&](ParamId id, uint16_t v) { motor.emplace_back(id, v); };
    dc_set(300, 9);
    notified.clear();
    feed(frame_bytes(CMD_PARAM_REPORT, pairs({{300, 4}})));
    EXPECT_EQ(dc_get(300), 4);
    EXPECT_FALSE(dc_send_pending(300)) << "the value the mixer reported is not written over";
    // A write frame coming from the mixer is the echo of a write. After the report of 4 its 9 is a
    // change, so it is stored and announced as a report.
    feed(frame_bytes(CMD_PARAM_WRITE, pairs({{300, 9}})));
    EXPECT_EQ(dc_get(300), 9) << "the write landed after the report: the mixer holds it";
    feed(frame_bytes(CMD_PARAM_WRITE, pairs({{300, 9}}))); // a second echo is no news
    ASSERT_EQ(notified.size(), 2u);
    EXPECT_TRUE(notified[0].report && notified[1].report);
    EXPECT_EQ(notified[0].value, 4);
    EXPECT_EQ(notified[1].value, 9);
    EXPECT_EQ(motor, (std::vector<std::pair<ParamId, uint16_t>>{{300, 4}, {300, 9}}));
    sent.clear();
    // Runs the sender directly: following the mixer's values must not mark them for sending, or
    // the two sides could go on writing to each other.
    dc_write_pass();
    EXPECT_TRUE(sent_cmd(CMD_PARAM_WRITE).empty()) << "nothing received is written back";
}

TEST_F(Dispatch, SceneChangedAtMixerRereadsEverything) {
    // A report for id 4979 counts as a scene change: reading starts over from id 0 to the last id,
    // 5940, and the data no longer counts as complete.
    feed(frame_bytes(CMD_PARAM_REPORT, pairs({{4979, 3}})));
    EXPECT_TRUE(dc_read_pending(0));
    EXPECT_TRUE(dc_read_pending(5940));
    EXPECT_FALSE(dc_complete_get());
}

TEST_F(Dispatch, NothingIsAnnouncedBeforeTheHomePageExists) {
    // Without a home page nothing is listening. The frame carries the last id, which would
    // otherwise complete the read, yet completion has to wait as well.
    ui_hooks().home_page_exists = [] { return false; };
    feed(frame_bytes(CMD_PARAM_READ, pairs({{5940, 1}, {100, 5}})));
    EXPECT_TRUE(notified.empty());
    EXPECT_FALSE(dc_complete_get());
    EXPECT_EQ(dc_get(100), 5) << "values are stored all the same";
}

TEST_F(Dispatch, FullReadCompletesOnceAndQueriesTheDevice) {
    dc_request(5940);
    // An answer for the last id, 5940, is what marks the full read as finished.
    feed(frame_bytes(CMD_PARAM_READ, pairs({{5940, 0}})));
    EXPECT_TRUE(dc_complete_get());
    link_poll();
    link_poll();
    // The first and the last occurrence are the same, so the line was logged once despite two
    // polls; the next check rules out that both searches found nothing.
    EXPECT_EQ(log.find("read finished!"), log.rfind("read finished!"));
    EXPECT_NE(log.find("read finished!"), std::string::npos);
    std::vector<Bytes> queries = sent_cmd(CMD_TEXT_GET);
    ASSERT_EQ(queries.size(), 2u);
    // Skips the three bytes before the text (start, length, command) and the two checksum bytes
    // after it.
    EXPECT_EQ(std::string(queries[0].begin() + 3, queries[0].end() - 2), "DEVNAME=");
    EXPECT_EQ(std::string(queries[1].begin() + 3, queries[1].end() - 2), "CMD=SCENEKEYLOCK\nSCENEKEYLOCK=\n");
}

TEST_F(Dispatch, IncompatibleMixerShutsTheLinkDown) {
    struct Row {
        const char* name;
        uint16_t type;
        uint8_t model;
        bool compatible;
    };
    const Row rows[] = {{"ours", 0xE002, 0x31, true},
                        {"other model", 0xE002, 0x32, false},
                        {"other type", 0xE003, 0x31, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Set anew for each row, because an incompatible answer disables the link and clears the
        // address, which would carry over into the next row.
        link_type = LINK_UDP;
        device_ip = 0x0100007F;
        heartbeat_enabled = true;
        no_reconnect = false;
        int notices = 0;
        ui_hooks().incompatible_device = [&] { ++notices; };
        feed(frame_bytes(CMD_HELLO, {0, uint8_t(r.type >> 8), uint8_t(r.type), r.model, 0, 'M'}));
        // Compares two truth values: the link must be disabled exactly when the row is
        // incompatible. The checks below follow the same pattern.
        EXPECT_EQ(link_type == LINK_DISABLED, !r.compatible);
        EXPECT_EQ(device_ip == 0u, !r.compatible);
        EXPECT_EQ(heartbeat_enabled, r.compatible);
        EXPECT_EQ(no_reconnect, !r.compatible);
        EXPECT_EQ(notices, r.compatible ? 0 : 1);
    }
}

TEST_F(Dispatch, SceneCallAnswerMustMatchThePendingCall) {
    // Makes scene 3 the pending call. An answer counts if its scene number matches, and 0
    // afterwards means that no call is pending.
    scene_call(3);
    feed(frame_bytes(CMD_SCENE_CALL, {4}));
    EXPECT_EQ(scene_call_pending_get(), 3) << "another scene's answer is ignored";
    EXPECT_FALSE(scene_call_done());
    feed(frame_bytes(CMD_SCENE_CALL, {3}));
    EXPECT_EQ(scene_call_pending_get(), 0);
    EXPECT_TRUE(scene_call_done());
    EXPECT_NE(log.find("call scene 3 success!"), std::string::npos);
    EXPECT_TRUE(dc_read_pending(1000)) << "every parameter is read again";
}

TEST_F(Dispatch, ModeNameAnswerStoresCutsAndRestoresTheDefault) {
    std::vector<std::pair<int, std::string>> names;
    ui_hooks().notify_mode_name = [&](int n, const std::string& s) { names.emplace_back(n, s); };
    // One element with the value 2, the mode number, and not the two values 1 and 2. The 40
    // characters that follow are cut to 31 when stored.
    Bytes long_name(1, 2);
    long_name.insert(long_name.end(), 40, 'x');
    feed(frame_bytes(CMD_MODE_NAME_GET, long_name));
    EXPECT_EQ(std::string(mode_name_get(2)), std::string(31, 'x'));
    // A frame with a mode number and no text brings back the default name, which is built from the
    // translated pattern and so depends on the language.
    feed(frame_bytes(CMD_MODE_NAME_GET, {5}));
    char expected[32];
    std::snprintf(expected, sizeof expected, tr("模式%d"), 5);
    EXPECT_STREQ(mode_name_get(5), expected);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1].first, 5);
    EXPECT_FALSE(names[1].second.empty()) << "an empty name becomes the default";
    feed(frame_bytes(CMD_MODE_NAME_GET, {17, 'a'}));
    EXPECT_EQ(names.size(), 2u) << "mode 17 does not exist";
}

TEST_F(Dispatch, StripNamesAreAnnouncedOnceAfterTheRefreshDelay) {
    std::vector<int> strips;
    ui_hooks().notify_name = [&](int n, const std::string&) { strips.push_back(n); };
    feed(frame_bytes(CMD_STRIP_NAME_GET, {7, 'K', 'i', 'c', 'k'}));
    feed(frame_bytes(CMD_STRIP_NAME_GET, {9, 'S', 'n'}));
    // Renames strip 7 while its first announcement is still waiting. The newer name is stored, and
    // the strip must still appear just once.
    feed(frame_bytes(CMD_STRIP_NAME_GET, {7, 'B', 'D'}));
    EXPECT_STREQ(strip_name_get(7), "BD");
    link_poll();
    EXPECT_TRUE(strips.empty());
    // The poll before this came too early. After 100 ms the collected strips are announced in one
    // go, and the later poll finds nothing left to announce.
    clock.advance(100);
    link_poll();
    EXPECT_EQ(strips, (std::vector<int>{7, 9}));
    clock.advance(200);
    link_poll();
    EXPECT_EQ(strips.size(), 2u);
}

TEST_F(Dispatch, SceneTransferAnswersMatchTheRequestInFlight) {
    // A reference to the shared transfer state, so the flags read below change as frames are fed.
    SceneXfer& x = scene_xfer();
    scene_read_values(4, 5938, 5);
    // The request carries the scene, the count and the first id, high byte first: 5938 is 0x17
    // 0x32. An answer has to repeat these to be accepted.
    ASSERT_EQ(sent_cmd(CMD_SCENE_VALUES_GET).back(), frame_bytes(CMD_SCENE_VALUES_GET, {4, 5, 0x17, 0x32}));
    feed(frame_bytes(CMD_SCENE_VALUES_GET, {5, 5, 0x17, 0x32, 0, 1}));
    EXPECT_FALSE(x.values_ready) << "another scene";
    // The count claims five values, the frame carries three and the last lies beyond id 5940.
    feed(frame_bytes(CMD_SCENE_VALUES_GET, {4, 5, 0x17, 0x32, 0, 1, 0, 2, 0, 3}));
    EXPECT_TRUE(x.values_ready);
    // Values are stored from the first id onwards, so the three in the frame go to 5938, 5939 and
    // 5940. The other two of the claimed five would be 5941 and 5942, past the last id, and have
    // no bytes in the frame.
    EXPECT_EQ(x.values[5938], 1);
    EXPECT_EQ(x.values[5939], 2);
    EXPECT_EQ(x.values[5940], 3);

    scene_read_text(4, 9);
    // The scene fits but the text number is 8 instead of 9; both have to match.
    feed(frame_bytes(CMD_SCENE_TEXT_GET, {4, 8, 'n', 'o'}));
    EXPECT_FALSE(x.text_ready) << "another text number";
    Bytes text = {4, 9};
    text.insert(text.end(), 50, 'T');
    feed(frame_bytes(CMD_SCENE_TEXT_GET, text));
    EXPECT_TRUE(x.text_ready);
    EXPECT_EQ(std::string(x.texts[9]), std::string(31, 'T'));

    scene_write_values(4, 10, 2);
    // Scene and count are right but the first id is 11, so this acknowledges some other block and
    // not the one just sent.
    feed(frame_bytes(CMD_SCENE_VALUES_SET, {4, 2, 0, 11}));
    EXPECT_FALSE(x.values_acked);
    feed(frame_bytes(CMD_SCENE_VALUES_SET, {4, 2, 0, 10}));
    EXPECT_TRUE(x.values_acked);

    scene_write_finish(4);
    feed(frame_bytes(CMD_SCENE_FINISH, {4}));
    EXPECT_TRUE(x.finish_acked);
}

TEST_F(Dispatch, ShortFramesAreIgnored) {
    // Leaves a call pending, so an empty scene answer that was wrongly handled would show up as a
    // cleared call.
    scene_call(2);
    const uint8_t cmds[] = {CMD_HELLO,          CMD_SCENE_CALL,     CMD_PARAM_WRITE,    CMD_MODE_NAME_GET,
                            CMD_PARAM_READ,     CMD_STRIP_NAME_GET, CMD_WIFI_LIST,      CMD_SCENE_VALUES_GET,
                            CMD_SCENE_TEXT_GET, CMD_PANEL_LEDS,     CMD_SCENE_NAME_GET, CMD_TEXT_GET};
    int wifi = 0;
    ui_hooks().wifi_list = [&](const uint8_t*, size_t, int) { ++wifi; };
    // The frames are well formed but carry no data, so each handler has to check the length before
    // it reads its first byte.
    for (uint8_t cmd : cmds) feed(frame_bytes(cmd, {}));
    EXPECT_EQ(link_type, LINK_NONE);
    EXPECT_EQ(scene_call_pending_get(), 2);
    EXPECT_EQ(wifi, 0);
    EXPECT_TRUE(notified.empty());
}

TEST_F(Dispatch, PanelEventsAreEchoedAndRouted) {
    std::vector<std::string> calls;
    DispatchEnv& env = dispatch_env();
    env.panel_key = [&](uint16_t k) { calls.push_back("key " + std::to_string(k)); };
    env.panel_control = [&](uint16_t p, uint16_t v) {
        calls.push_back("fader " + std::to_string(p) + "=" + std::to_string(v));
    };
    env.panel_encoder = [&](uint16_t e, int16_t d) {
        calls.push_back("enc " + std::to_string(e) + " " + std::to_string(d));
    };
    Bytes ev = frame_bytes(CMD_PANEL_EVENT,
                           pairs({{1, 0x8039}, {2, 500}, {52, 1}, {53, 1}, {103, 0xFFFF}, {104, 9}}));
    feed(ev);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], ev);
    // The id selects the kind of control: 1 is a key, 2 to 52 become faders 0 to 50 and 53 to 103
    // encoders 0 to 50, as the first and last ids show. Id 104 is echoed but calls nothing.
    // Encoder values are signed, so 0xFFFF is one step back, -1.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"key 32825", "fader 0=500", "fader 50=1", "enc 0 1", "enc 50 -1"}));
}

TEST_F(Dispatch, LockEdgesShowAndCloseTheLockScreen) {
    int shown = 0, closed = 0, refreshed = 0;
    ui_hooks().lock_screen_show = [&] { ++shown; };
    ui_hooks().lock_screen_close = [&] { ++closed; };
    dispatch_env().panel_refresh = [&] { ++refreshed; };
    feed(frame_bytes(CMD_PARAM_READ, pairs({{5291, 1}})));
    feed(frame_bytes(CMD_PARAM_READ, pairs({{5291, 1}})));
    feed(frame_bytes(CMD_PARAM_READ, pairs({{5291, 0}})));
    // The second 1 is no change, so the screen is shown once for three frames; the step back to 0
    // closes it.
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(refreshed, 1);
}

TEST_F(Dispatch, SendersAreThrottledButTheReadPassRunsEveryPoll) {
    dc_set(300, 9);
    // Asks for 121 ids, more than one batch, so a second read remains to be sent after the first
    // is answered.
    dc_request_range(400, 520);
    link_poll();
    EXPECT_EQ(sent_cmd(CMD_PARAM_WRITE).size(), 1u);
    EXPECT_EQ(sent_cmd(CMD_PARAM_READ).size(), 1u);
    Bytes answer;
    // Answers 60 ids, 400 to 459, which completes the first batch.
    for (uint16_t id = 400; id < 460; ++id)
        answer.insert(answer.end(), {uint8_t(id >> 8), uint8_t(id), 0, 0});
    feed(frame_bytes(CMD_PARAM_READ, answer));
    // 5 ms are too short for the write pass, so a second read frame at this point shows that the
    // reader is not tied to the same interval.
    clock.advance(5);
    link_poll();
    EXPECT_EQ(sent_cmd(CMD_PARAM_WRITE).size(), 1u) << "the write pass waits 20 ms";
    EXPECT_EQ(sent_cmd(CMD_PARAM_READ).size(), 2u) << "an answered batch is followed at once by the next";
}

TEST_F(Dispatch, HelloFrameIsExact) {
    hello_send();
    ASSERT_EQ(sent.size(), 1u);
    // Length 4 covers the command, one data byte and the checksum; these are the six bytes a mixer
    // sees when it is searched for.
    EXPECT_EQ(sent[0], (Bytes{0x80, 0x04, 0x00, 0x00, 0x25, 0x68}));
}

} // namespace
