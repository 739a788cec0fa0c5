/*
 * Drives the player through the two inputs it has in the program, media status frames and
 * ownership parameters, and checks what it sends, shows and keeps in its cache file. The fixture
 * records the payloads of outgoing media commands in `sent`, while `run()` moves a fake clock and
 * polls the media unit and the player, so delays of seconds cost no real time. A test usually
 * takes ownership first through `own_with_stick()`, clears `sent`, acts, and then runs the clock
 * just short of and just past a deadline. Commands are compared as whole payloads, so a changed
 * length fails as well as a changed byte.
 */
#include "app/protocol/media_player.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/protocol/datacenter.h"
#include "app/protocol/panel.h"
#include "app/protocol/transport.h"
#include "platform/posix/host_services.h"
#include "tests/support/dc_test_env.h"
#include "tests/support/media_stick.h"

namespace {

using namespace media_stick;

// Same layout as `play_file(0)`, with 0x02 in the seventh byte instead of 0x01.
const Bytes LIST_ROOT = {0, 0, 0xD1, 0, 0, 0xD2, 0x02, 0x00, 0xD0};
const Bytes OP_PLAY = {0, 0, 0xA0}, OP_PAUSE = {0, 0, 0xA1}, OP_NEXT = {0, 0, 0xA6}, OP_STICK = {0, 0, 0xA8},
            OP_BT = {0, 0, 0xC7}, OP_QUERY_PLAYING = {5, 0, 0xD0};

// The id is split into halves, high half first, with the low byte first inside each half:
// 0x0A0B0C0D gives 0B 0A D1 0D 0C D2 01 00 D0.
Bytes play_file(uint32_t id) {
    return {
        uint8_t(id >> 16), uint8_t(id >> 24), 0xD1, uint8_t(id), uint8_t(id >> 8), 0xD2, 0x01, 0x00, 0xD0};
}

// A plain function that `stream()` can take as its receiver; the stick's answers enter through the
// same call as the frames of `status()`.
void deliver(const uint8_t* f, size_t n) {
    media_on_status_frame(f, n);
}

class Player : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/player_test_XXXXXX";
        // `mkdtemp` replaces the X's in place, so the template has to be a writable array. A new
        // directory for each test keeps cache files from leaking between tests.
        dir = mkdtemp(tmpl);
        // Must come before `player_attach()`, which loads the cache file from this directory.
        playlist_cache_set_dir(dir);
        link_type = LINK_NONE;
        link_open();
        link_set_send_tap([this](const uint8_t* b, size_t n) {
            // Byte 2 is the command; the payload runs from byte 3 up to the last two bytes. With
            // the minimum of 5 bytes that range is empty, and a shorter frame would turn it
            // around.
            if (n >= 5 && b[2] == CMD_MEDIA_CONTROL) sent.emplace_back(b + 3, b + n - 2);
        });
        media_set_callbacks(player_media_callbacks());
        // Bits are collected and not cleared between steps, so a test that expects a bit to be
        // absent checks the whole time since `SetUp`.
        player_view().changed = [this](unsigned what) { changes |= what; };
        player_attach();
    }
    void TearDown() override {
        playlist_cache_set_dir("");
        // The file goes first because `rmdir` removes only an empty directory. In tests that wrote
        // no cache the removal just fails, which is harmless.
        std::remove(cache_path().c_str());
        rmdir(dir.c_str());
    }
    std::string cache_path() const { return dir + "/playlist.json"; }

    // One device status: USB state, source, play state, song count.
    void status(uint8_t usb, uint8_t source, uint8_t play, uint16_t count = 0, uint8_t type_repeat = 0x10) {
        // The song count travels low byte first in bytes 5 and 6: 5 songs are 05 00.
        Bytes f = status_frame(
            {usb, source, play, 0, 0, uint8_t(count), uint8_t(count >> 8), 1, 0, 0, 0, type_repeat});
        media_on_status_frame(f.data(), f.size());
    }
    // The 0x80 stands where `status()` has the USB state. Here the id goes high byte first, so
    // 0x55 fills only byte 7 of the payload.
    void progress(uint8_t sec, uint8_t total_min, uint8_t total_sec, uint32_t id) {
        Bytes f = status_frame({0x80, sec, total_min, total_sec, uint8_t(id >> 24), uint8_t(id >> 16),
                                uint8_t(id >> 8), uint8_t(id), 0, 0, 0, 0});
        media_on_status_frame(f.data(), f.size());
    }
    // The clock runs in 20 ms passes, as the dispatcher polls; a status every 500 ms keeps the
    // media unit alive, as the mixer sends them.
    void run(uint32_t ms, bool statuses = true) {
        for (uint32_t t = 0; t < ms; t += 20) {
            clock.advance(20);
            // The phase comes from the absolute clock, so `run(500)` followed by `run(900)` still
            // gives a status every 500 ms. These statuses report the stick in with play state 1; a
            // test that has set another state must pass `statuses = false` or it is overwritten.
            if (statuses && (clock.now() / 20) % 25 == 0) status(2, 2, 1, song_count);
            media_poll();
            player_poll();
        }
    }
    // The first full read ends; the mixer answered every ownership word except `unanswered`.
    void finish_read(std::vector<ParamId> unanswered = {}) {
        // Each word is answered with the value already stored, so it becomes confirmed without
        // changing. The words left out keep their defaults and stay unconfirmed.
        for (ParamId id = PARAM_PLAYER_HOLDER; id <= PARAM_PLAYER_CLAIM; ++id)
            if (std::find(unanswered.begin(), unanswered.end(), id) == unanswered.end())
                dc_receive_value(id, dc_get(id));
        dc_complete_set(true);
        // A request is made pending, checked, drained and checked again, which takes the read to
        // its end. Draining also empties the queue of parameters waiting to be sent.
        dc_request(1);
        dc_check_completion();
        dc_clear_pending();
        dc_check_completion();
        // An ASSERT leaves only the function it stands in, so after a failure here the calling
        // test goes on.
        ASSERT_TRUE(dc_read_finished());
    }
    void other_client_holds(bool hold) {
        // The top bit of the first word marks the player as held; releasing writes zeros to all
        // four words and to the claim.
        uint16_t other[4] = {0x8203, 0xC0A8, 0x0117, 0x3B20};
        for (int k = 0; k < 4; ++k) dc_receive_value(ParamId(PARAM_PLAYER_HOLDER + k), hold ? other[k] : 0);
        dc_receive_value(PARAM_PLAYER_CLAIM, hold ? 1 : 0);
        // The player is told after all five words are stored, so it judges the complete holder and
        // not a mix of old and new words.
        player_on_param(PARAM_PLAYER_CLAIM);
    }
    // Stick in, page shown and the player ours.
    void own_with_stick(uint16_t count) {
        song_count = count;
        // The count is 0 here on purpose. The real one arrives with the first status inside
        // `run()`, at most 500 ms later, so the cache check or scan it causes falls within the
        // test's own `run(600)`.
        status(2, 2, 1, 0);
        finish_read();
        player_show();
        ASSERT_TRUE(player_state().owner);
    }
    size_t count_sent(const Bytes& p) const { return size_t(std::count(sent.begin(), sent.end(), p)); }
    void write_cache(const std::string& text) { std::ofstream(cache_path(), std::ios::binary) << text; }

    DcTestEnv env;
    // A multiple of 500, so the first status of `run()` comes after a full 500 ms.
    FakeTick clock{100000};
    std::string dir;
    std::vector<Bytes> sent;
    unsigned changes = 0;
    // The count reported by the statuses of `run()`; it has to fit the test's scenario, or the
    // next status changes the stick's contents.
    uint16_t song_count = 0;
};

// Source and play state must both be 2. An optical source carries its input number in the play
// state field, so 2 there says nothing about playing.
TEST(PlayerRules, PlayingMeansTheStickInPlayStateTwo) {
    struct Row {
        const char* name;
        int source, play_state;
        bool playing;
    } rows[] = {
        {"stick playing", 2, 2, true}, {"stick stopped", 2, 1, false},      {"optical input 2", 10, 2, false},
        {"Bluetooth", 6, 2, false},    {"recorder recording", 5, 5, false}, {"no source", 0, 2, false},
    };
    for (const Row& r : rows) EXPECT_EQ(player_is_playing(r.source, r.play_state), r.playing) << r.name;
}

// Another client holds the player only if the claim is non-zero, the top bit of the first holder
// word is set and the four words differ from ours. The top bit is left out of the comparison:
// 0x8102 matches our 0x0102.
TEST(PlayerRules, OwnershipComparesTheHolderWithOurIdentity) {
    DcTestEnv env;
    const uint16_t self[4] = {0x0102, 0x7F00, 0x0001, 0x2A1F};
    struct Row {
        const char* name;
        uint16_t holder[4];
        uint16_t claim;
        bool mine;
    } rows[] = {
        {"nobody holds it", {0x0203, 1, 2, 3}, 1, true},
        {"claim flag clear", {0x8203, 1, 2, 3}, 0, true},
        {"held by us", {0x8102, 0x7F00, 0x0001, 0x2A1F}, 1, true},
        {"first word differs", {0x8103, 0x7F00, 0x0001, 0x2A1F}, 1, false},
        {"last word differs", {0x8102, 0x7F00, 0x0001, 0x2A20}, 1, false},
    };
    for (const Row& r : rows) {
        // All nine words are written for each row, since the store keeps the values of the row
        // before.
        for (int k = 0; k < 4; ++k) {
            dc_store(ParamId(PARAM_PLAYER_SELF + k), self[k]);
            dc_store(ParamId(PARAM_PLAYER_HOLDER + k), r.holder[k]);
        }
        dc_store(PARAM_PLAYER_CLAIM, r.claim);
        EXPECT_EQ(player_owner_check(), r.mine) << r.name;
    }
}

TEST_F(Player, OpticalInputTwoNeitherSpinsTheDiscNorSendsPause) {
    finish_read();
    status(0, 10, 2); // S/PDIF, input 2
    player_show();
    EXPECT_FALSE(player_state().playing);
    EXPECT_EQ(player_state().shown_code, SOURCE_OPTICAL);
    sent.clear();
    // The command is chosen from `playing`: had input 2 been read as play state 2, this would send
    // `OP_PAUSE`.
    player_play_pause();
    EXPECT_EQ(sent, std::vector<Bytes>{OP_PLAY});
    status(2, 2, 2);
    EXPECT_TRUE(player_state().playing);
    EXPECT_TRUE(changes & PLAYER_CHG_PLAYING);
}

TEST_F(Player, ClaimWaitsForTheMixersWordOnEveryOwnershipWord) {
    // Until the mixer has answered them, 5282..5290 hold defaults, which look like a free player.
    struct Row {
        const char* name;
        bool read_finished;
        std::vector<ParamId> unanswered;
    } rows[] = {
        {"before the first full read", false, {}},
        {"read finished, the holder's last word unanswered", true, {5285}},
        {"read finished, our own identity unanswered", true, {5286}},
        {"read finished, the claim flag unanswered", true, {PARAM_PLAYER_CLAIM}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts with no claim and with no word confirmed; without `dc_init()` the
        // answers of the row before would still count.
        player_reset();
        dc_init();
        player_attach();
        status(2, 2, 1);
        if (r.read_finished) finish_read(r.unanswered);
        player_show();
        // Two seconds leave time for more than one ownership check, so a claim that is merely late
        // would show up too.
        run(2000);
        EXPECT_FALSE(player_state().owner);
        EXPECT_FALSE(player_state().busy);
        EXPECT_FALSE(dc_send_pending(PARAM_PLAYER_CLAIM)) << "no claim on words the mixer has not confirmed";
        EXPECT_FALSE(player_next());
        if (r.read_finished)
            for (ParamId id : r.unanswered) dc_receive_value(id, dc_get(id));
        else
            finish_read();
        run(1000);
        EXPECT_TRUE(player_state().owner) << "claimed once the words are in";
        EXPECT_EQ(dc_get(PARAM_PLAYER_CLAIM), 1);
    }
}

TEST_F(Player, AnotherClientsClaimShowsTheNoticeAndNothingLeaves) {
    status(2, 2, 1, 5);
    finish_read();
    other_client_holds(true);
    player_show();
    EXPECT_TRUE(player_state().busy);
    // Empties both queues, so that whatever is found later comes from the refused calls or from
    // the polling.
    dc_clear_pending();
    sent.clear();
    EXPECT_FALSE(player_play_pause());
    EXPECT_FALSE(player_next());
    EXPECT_FALSE(player_select_row(2));
    EXPECT_FALSE(player_file_tap(7));
    run(3000);
    EXPECT_TRUE(sent.empty()) << "no command, no scan";
    EXPECT_FALSE(dc_send_pending(PARAM_PLAYER_CLAIM)) << "another client's claim is not rewritten";
    other_client_holds(false);
    run(1000);
    EXPECT_TRUE(player_state().owner) << "the notice goes once the other client lets go";
    EXPECT_FALSE(player_state().busy);
}

TEST_F(Player, KeepAliveRechecksBeforeWritingAndReleasesWhenLeft) {
    own_with_stick(0);
    // Drops the first claim from the queue, so a pending claim after the next second can only be a
    // renewal.
    dc_clear_pending();
    run(1000);
    EXPECT_TRUE(dc_send_pending(PARAM_PLAYER_CLAIM)) << "renewed while shown";
    // A tapped file is played about a second later, which leaves a pending play for the takeover
    // to cancel.
    ASSERT_TRUE(player_file_tap(42));
    dc_clear_pending();
    other_client_holds(true); // taken over between two ticks
    EXPECT_FALSE(player_state().owner);
    EXPECT_TRUE(player_state().busy);
    sent.clear();
    // Well past the play delay, so a play that was only postponed would have been sent by now.
    run(2000);
    EXPECT_FALSE(dc_send_pending(PARAM_PLAYER_CLAIM));
    EXPECT_EQ(count_sent(play_file(42)), 0u) << "a pending play dies with the claim";

    other_client_holds(false);
    run(1000);
    ASSERT_TRUE(player_state().owner);
    player_hide();
    run(1000);
    EXPECT_EQ(dc_get(PARAM_PLAYER_CLAIM), 0);
    EXPECT_FALSE(player_state().keepalive);
}

// The second tap at 500 ms replaces the first and restarts the delay. At 1400 ms the first play
// would be overdue and the second is 900 ms old, so nothing may have left; at 1600 ms the second
// goes out.
TEST_F(Player, TwoTapsWithinASecondPlayOnlyTheSecond) {
    own_with_stick(0);
    sent.clear();
    player_file_tap(0x01020304);
    run(500);
    player_file_tap(0x0A0B0C0D);
    run(900);
    EXPECT_TRUE(sent.empty());
    run(200);
    EXPECT_EQ(sent, std::vector<Bytes>{play_file(0x0A0B0C0D)});
}

TEST_F(Player, APullCancelsAPendingPlay) {
    own_with_stick(0);
    player_file_tap(9);
    status(0, 2, 1);
    sent.clear();
    // Without statuses, because those of `run()` would report the stick as plugged in again.
    run(2000, false);
    EXPECT_EQ(count_sent(play_file(9)), 0u);
}

TEST_F(Player, FailedScansBackOffAndWriteNothing) {
    write_cache("old");
    own_with_stick(5);
    run(600);
    EXPECT_EQ(count_sent(LIST_ROOT), 1u);
    // Nobody answers: ten retries 2 s apart end the scan.
    auto run_to_end = [this] {
        // At most 2000 passes, or 40 s of fake time. Ten retries need about 20 s, so a scan that
        // does not end fails the checks below instead of hanging the test.
        for (int i = 0; i < 2000 && media_scan_running(); ++i) run(20);
    };
    run_to_end();
    size_t after_first = count_sent(LIST_ROOT);
    // The first request and its ten retries.
    EXPECT_EQ(after_first, 11u);
    std::ifstream in(cache_path());
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "old") << "a failed scan is not written";
    // The first wait is 10 s from the end of the failed scan, the next 20 s.
    run(9000);
    EXPECT_EQ(count_sent(LIST_ROOT), after_first) << "no immediate restart";
    // 10.5 s after the failed scan, just past the first wait; further down 19 s and then 20.5 s
    // bracket the second wait in the same way.
    run(1500);
    EXPECT_EQ(count_sent(LIST_ROOT), after_first + 1);
    run_to_end();
    size_t after_second = count_sent(LIST_ROOT);
    run(19000);
    EXPECT_EQ(count_sent(LIST_ROOT), after_second);
    run(1500);
    EXPECT_EQ(count_sent(LIST_ROOT), after_second + 1);
}

TEST_F(Player, CancellingInsideTheFileHandlerStopsAtOnce) {
    // The stick holds two files but claims one song: the second find cancels the scan from inside
    // the handler, which frees the folder the handler was given.
    Stick stick;
    stick.folders[0] = {{false, "Live", 1}, {true, "intro.mp3", 0}};
    stick.folders[1] = {{true, "a.mp3", 0}, {true, "b.mp3", 0}};
    // The player is told to expect one song, so the second file reported exceeds the count.
    own_with_stick(1);
    run(600);
    ASSERT_TRUE(media_scan_running());
    for (int i = 0; i < 200 && media_scan_running(); ++i) {
        std::vector<Bytes> requests;
        // Answering a request can make the player send the next one, which the tap appends to
        // `sent`. The list is therefore taken out first; looping over `sent` itself would use
        // iterators that the append invalidates.
        requests.swap(sent);
        for (const Bytes& r : requests) stream(stick.answer(r), deliver);
        run(20, false);
    }
    EXPECT_FALSE(media_scan_running());
    EXPECT_EQ(media_state().node_count, 0);
    EXPECT_EQ(player_state().cached_count, 0);
    EXPECT_NE(access(cache_path().c_str(), F_OK), 0) << "nothing written";
}

TEST_F(Player, ACacheOfAnotherStickIsDroppedAtTheFirstForeignId) {
    // Three files in two folders: ids 1 and 2 in folder 0, id 3 in folder 1. The total of 3 is
    // what the reported song count is compared with.
    write_cache(R"({"folders":[{"c":"0","n":"/","files":[{"c":"1","n":"a"},{"c":"2","n":"b"}]},)"
                R"({"c":"0","n":"Live","files":[{"c":"3","n":"c"}]}]})");
    // Attached again because `SetUp` did so before the cache file existed.
    player_attach();
    ASSERT_EQ(player_state().cached_count, 3);
    own_with_stick(3);
    sent.clear();
    run(600);
    EXPECT_EQ(player_state().library.size(), 2u) << "same count: the cache is shown";
    EXPECT_EQ(count_sent(OP_QUERY_PLAYING), 1u);
    EXPECT_EQ(count_sent(LIST_ROOT), 0u);
    progress(1, 3, 0, 3);
    EXPECT_EQ(player_state().follow_folder, 1);
    EXPECT_EQ(player_state().follow_file, 0);
    EXPECT_EQ(count_sent(LIST_ROOT), 0u) << "an id the cache holds keeps it";

    // Pull, then a stick with the same count whose playing id the cache does not hold.
    status(0, 2, 1);
    // Plugging in again arms the id check anew; the match with id 3 above does not vouch for this
    // stick.
    status(2, 2, 1, 3);
    ASSERT_EQ(player_state().library.size(), 2u);
    progress(1, 3, 0, 0x55);
    EXPECT_TRUE(player_state().library.empty());
    EXPECT_EQ(player_state().cached_count, 0);
    EXPECT_TRUE(media_scan_running());
    EXPECT_EQ(count_sent(LIST_ROOT), 1u);
}

TEST_F(Player, TheCacheIsCheckedAtTheFirstNonZeroIdAfterItIsShown) {
    // The unit may report id 0 before it has opened the file: the check waits for a real id.
    struct Row {
        const char* name;
        std::vector<uint32_t> ids; // progress reports after the cache is shown
        bool kept;
    } rows[] = {
        {"a foreign id at once", {0x55}, false},
        {"id 0, then a foreign id", {0, 0x55}, false},
        {"id 0 twice, then a foreign id", {0, 0, 0x55}, false},
        {"id 0, then an id the cache holds", {0, 3}, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        player_reset();
        media_init();
        media_set_callbacks(player_media_callbacks());
        // Written for each row, since a row with a foreign id drops the cache.
        write_cache(R"({"folders":[{"c":"0","n":"/","files":[{"c":"1","n":"a"},{"c":"2","n":"b"}]},)"
                    R"({"c":"0","n":"Live","files":[{"c":"3","n":"c"}]}]})");
        player_attach();
        own_with_stick(3);
        sent.clear();
        run(600);
        ASSERT_EQ(player_state().library.size(), 2u) << "same count: the cache is shown";
        // Id 0 neither confirms nor rejects the cache; the first other id decides, and a rejection
        // starts exactly one scan.
        for (uint32_t id : r.ids) progress(1, 3, 0, id);
        EXPECT_EQ(player_state().library.empty(), !r.kept);
        EXPECT_EQ(player_state().cached_count, r.kept ? 3 : 0);
        EXPECT_EQ(count_sent(LIST_ROOT), r.kept ? 0u : 1u);
        if (r.kept) {
            EXPECT_EQ(player_state().follow_folder, 1);
        }
    }
}

TEST_F(Player, ProgressBarStaysWithinItsRangeAndMinutesWrap) {
    own_with_stick(0);
    // Built by hand because `status()` sends 0:00 as the track time.
    Bytes track = status_frame({2, 2, 2, 0, 0, 0, 0, 1, 0, /*min*/ 5, /*sec*/ 59, 0x10});
    media_on_status_frame(track.data(), track.size());
    progress(59, 0, 10, 0); // a 10 s song reported at 5:59
    // 359 s of a 10 s song would be far above 100 percent, so the value is clamped.
    EXPECT_EQ(player_state().progress, 100);
    progress(0, 0, 10, 0);
    EXPECT_EQ(player_state().minutes, 6) << "59 -> 0 while the status still says 5";
    EXPECT_EQ(player_state().seconds, 0) << "6:00, not the status's 6:59";
    progress(1, 0, 10, 0);
    EXPECT_EQ(player_state().minutes * 60 + player_state().seconds, 6 * 60 + 1);
    // A total of zero gives nothing to divide by, so the bar keeps its last value.
    progress(30, 0, 0, 0);
    EXPECT_EQ(player_state().progress, 100) << "a 0:00 total leaves the bar";
}

TEST_F(Player, APlayingIdInNoFolderLeavesTheLists) {
    own_with_stick(0);
    progress(1, 3, 0, 0x77);
    EXPECT_EQ(player_state().follow_folder, -1);
    EXPECT_FALSE(changes & PLAYER_CHG_FOLLOW);
}

TEST_F(Player, OpeningFromTheNavigationBarSendsOneSourceCommand) {
    struct Row {
        const char* name;
        uint8_t usb;
        Bytes command;
        int panel; // the panel of the command sent
    } rows[] = {{"stick in", 2, OP_STICK, SOURCE_STICK}, {"no stick", 0, OP_BT, SOURCE_BLUETOOTH}};
    for (const Row& r : rows) {
        player_reset();
        media_init();
        media_set_callbacks(player_media_callbacks());
        player_attach();
        status(r.usb, 0, 1);
        finish_read();
        sent.clear();
        player_show();
        // Showing the page, opening it and the next poll each have a chance to send a source
        // command; the check below allows one in total.
        player_open(0);
        player_poll();
        EXPECT_EQ(sent, std::vector<Bytes>{r.command}) << r.name;
        EXPECT_EQ(player_state().shown_code, r.panel) << r.name;
        // No statuses here: they would report source 2 and end the hold that is being tested.
        run(2000, false);
        status(r.usb, 0, 1); // the unit has not switched yet
        EXPECT_EQ(player_state().shown_code, r.panel) << r.name << ": held while the unit switches";
        sent.clear();
        player_open(SOURCE_RECORDER); // a later open (the panel's player key) sends its own
        EXPECT_EQ(sent.size(), 1u) << r.name;
    }
}

TEST_F(Player, RecordingBlinksThePanelLightAndStoppingRestoresIt) {
    own_with_stick(0);
    status(2, 5, 5);
    ASSERT_TRUE(player_state().recording);
    std::vector<bool> light;
    for (int i = 0; i < 4; ++i) {
        clock.advance(500);
        player_poll();
        light.push_back(panel_led_get(54));
    }
    EXPECT_EQ(light, (std::vector<bool>{true, false, true, false}));
    status(2, 5, 1);
    EXPECT_FALSE(player_state().recording);
    // The light may rest on or off after the refresh, so its value is remembered and compared half
    // a second later, when a blink would have flipped it.
    const bool refreshed = panel_led_get(54);
    clock.advance(500);
    player_poll();
    EXPECT_EQ(panel_led_get(54), refreshed) << "no more blinking";
}

TEST_F(Player, SourceSwitchHoldsTheShownPanelForThreeSeconds) {
    own_with_stick(0);
    ASSERT_TRUE(player_select_row(2));
    EXPECT_EQ(player_state().shown_code, SOURCE_BLUETOOTH);
    status(2, 2, 1);
    // Checked at 2.0 s and at 3.1 s, either side of the hold. After it the reported source wins,
    // even though it is not the one selected.
    run(2000, false);
    status(2, 2, 1);
    EXPECT_EQ(player_state().shown_code, SOURCE_BLUETOOTH) << "the mixer has not switched yet";
    run(1100, false);
    status(2, 2, 1);
    EXPECT_EQ(player_state().shown_code, SOURCE_STICK);
}

} // namespace
