/*
 * Plays the player's side of the media protocol against the media client, with a simulated stick
 * and a fake clock. Outgoing requests are caught by a send tap, the stick's answers are cut into
 * status frames and fed back, and media_poll moves the folder walk on. The client reports through
 * callbacks, which the fixture turns into lists that the tests compare. Later tests cover the
 * player commands and the conversion of names, which need no fixture.
 */
#include "app/protocol/media_client.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/base/log.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/transport.h"
#include "platform/posix/host_services.h"
#include "tests/support/media_stick.h"

namespace {

using namespace media_stick;

class Media : public ::testing::Test {
protected:
    void SetUp() override {
        link_reset();
        link_type = LINK_NONE;
        link_open();
        // One test searches the log for an [INFO] line; TearDown sets the level to 2 for what
        // follows.
        media_log_level = 3;
        log_set_sink([this](std::string_view s) { log += s; });
        link_set_send_tap([this](const uint8_t* b, size_t n) {
            // Keeps only the payload, without the three header bytes and the two of CRC. The size
            // check comes first so that b[2] exists and the range cannot run backwards.
            if (n >= 5 && b[2] == CMD_MEDIA_CONTROL) requests.emplace_back(b + 3, b + n - 2);
        });
        media_init();
        MediaCallbacks cb;
        cb.on_file_found = [this](FolderNode* f, const char* name, uint32_t, uint16_t, bool first) {
            std::string path;
            // Climbs from the file's folder to the root and puts each name in front, which gives
            // paths such as ROOT/Live/Deep/.
            for (FolderNode* n = f; n; n = n->parent) path = std::string(n->name) + "/" + path;
            files.push_back(path + name + (first ? " (first)" : ""));
            // Cancels from inside the client's own callback, so the walk has to cope with being
            // stopped while it reports a file. The default of -1 never matches a list size.
            if (cancel_at == static_cast<int>(files.size())) media_scan_cancel();
        };
        cb.on_scan_finished = [this](int count, int reason) { endings.push_back({count, reason}); };
        cb.on_stick_plugged = [this] { events.push_back("plugged"); };
        cb.on_stick_pulled = [this] { events.push_back("pulled"); };
        cb.on_source_changed = [this](int s) { events.push_back("source " + std::to_string(s)); };
        cb.on_play_state_changed = [this](int s) { events.push_back("play " + std::to_string(s)); };
        cb.on_bt_changed = [this](bool c, bool p) {
            events.push_back("bt " + std::to_string(c) + std::to_string(p));
        };
        media_set_callbacks(cb);
    }
    void TearDown() override {
        media_init();
        link_close();
        link_reset();
        log_set_sink(nullptr);
        media_log_level = 2;
    }
    // Cuts a byte stream into status frames as the player would send it. The payload is always 12
    // bytes: a marker, the number of bytes used, then up to ten bytes padded with zeros. 23 bytes
    // travel as 10, 10 and 3.
    void stream(const Bytes& bytes) {
        for (size_t i = 0; i < bytes.size(); i += 10) {
            Bytes p(12, 0);
            p[0] = 0x82;
            size_t n = std::min<size_t>(10, bytes.size() - i);
            p[1] = uint8_t(n);
            std::copy(bytes.begin() + long(i), bytes.begin() + long(i + n), p.begin() + 2);
            Bytes f = status_frame(p);
            media_on_status_frame(f.data(), f.size());
        }
    }
    // Runs the walk against the stick until it ends or `polls` run out; the clock moves 20 ms a poll.
    void run(Stick& stick, int polls = 5000) {
        // Counts from zero on each call, so a second call during the same walk would answer the
        // earlier requests again.
        size_t answered = 0;
        for (int i = 0; i < polls && media_scan_running(); ++i) {
            while (answered < requests.size()) stream(stick.answer(requests[answered++]));
            media_poll();
            clock.advance(20);
            // A steady status report keeps the client from taking the silence for a pulled stick,
            // which it does after about four seconds. A walk can then end only for its own
            // reasons.
            Bytes keepalive = status_frame(Bytes{2, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
            media_on_status_frame(keepalive.data(), keepalive.size());
        }
    }
    FakeTick clock{10000};
    std::string log;
    std::vector<Bytes> requests;
    std::vector<std::string> files;
    std::vector<std::string> events;
    std::vector<std::pair<int, int>> endings;
    int cancel_at = -1;
};

// The number in a folder entry is the key of its contents in `folders`. "(first)" marks the first
// file of a folder, not the first one after a subfolder: b.wav comes behind Deep and is not
// marked.
TEST_F(Media, WalkListsEveryFileOnceAndFreesEveryNode) {
    Stick stick;
    stick.folders[0] = {{false, "Live", 1}, {true, "intro.mp3", 0}, {false, "Empty", 2}, {false, "Show", 3}};
    stick.folders[1] = {{true, "a.wav", 0}, {false, "Deep", 4}, {true, "b.wav", 0}};
    stick.folders[2] = {};
    stick.folders[3] = {{true, "歌曲.mp3", 0, false}, {true, "wide.flac", 0, true}};
    stick.folders[4] = {{true, "last.mp3", 0}};
    media_scan_start();
    run(stick);
    std::vector<std::string> expected = {
        "ROOT/intro.mp3 (first)",          "ROOT/Live/a.wav (first)",    "ROOT/Live/b.wav",
        "ROOT/Live/Deep/last.mp3 (first)", "ROOT/Show/歌曲.mp3 (first)", "ROOT/Show/wide.flac",
    };
    // Multisets ignore the order of the walk but still show a file that was reported twice.
    EXPECT_EQ(std::multiset<std::string>(files.begin(), files.end()),
              std::multiset<std::string>(expected.begin(), expected.end()));
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_EQ(endings[0], (std::pair<int, int>{6, MEDIA_SCAN_DONE}));
    // The walk allocates a node for each folder it has to visit, so zero means that none was left
    // behind.
    EXPECT_EQ(media_state().node_count, 0);
    EXPECT_FALSE(media_scan_running());
}

TEST_F(Media, EmptyStickEndsAtOnce) {
    Stick stick;
    stick.folders[0] = {};
    media_scan_start();
    // The request for the root goes out from media_scan_start itself, before any poll.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0], (Bytes{0, 0, 0xD1, 0, 0, 0xD2, 0x02, 0x00, 0xD0}));
    run(stick);
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_EQ(endings[0], (std::pair<int, int>{0, MEDIA_SCAN_DONE}));
    EXPECT_EQ(media_state().node_count, 0);
}

TEST_F(Media, EmptyFolderPausesAtLeast101MsAndOnePoll) {
    Stick stick;
    stick.folders[0] = {};
    media_scan_start();
    stream(stick.answer(requests[0]));
    media_poll(); // decodes "empty": pause starts
    EXPECT_TRUE(media_scan_running());
    clock.advance(101);
    media_poll(); // the pause's one poll
    EXPECT_TRUE(media_scan_running());
    // The elapsed time alone does not end the pause. The poll after it is used up first, and only
    // the next one finishes the walk.
    media_poll();
    EXPECT_FALSE(media_scan_running());
}

// The stick stays plugged as far as the status reports tell, so it is the missing answers that end
// the scan. 2000 polls of 20 ms allow 40 seconds for the first request and ten repeats.
TEST_F(Media, UnansweredRequestsAreRetriedTenTimesThenTheScanEnds) {
    Stick stick;
    stick.silent = true;
    media_scan_start();
    run(stick, 2000);
    EXPECT_EQ(requests.size(), 11u) << "the listing and ten resends";
    // A resend repeats the same bytes, so the stick cannot tell it from the first request.
    for (const Bytes& r : requests) EXPECT_EQ(r, requests[0]);
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_EQ(endings[0].second, MEDIA_SCAN_NO_ANSWER);
    EXPECT_EQ(media_state().node_count, 0);
    EXPECT_NE(log.find("[INFO] #### retry enter folder ####"), std::string::npos);
}

TEST_F(Media, FileHandlerCanCancelTheWalk) {
    Stick stick;
    stick.folders[0] = {{true, "1.mp3", 0}, {true, "2.mp3", 0}, {true, "3.mp3", 0}};
    cancel_at = 2;
    media_scan_start();
    run(stick);
    EXPECT_EQ(files.size(), 2u);
    ASSERT_EQ(endings.size(), 1u);
    // A cancelled walk still reports its end exactly once, with a reason of its own, and frees its
    // nodes like a finished one.
    EXPECT_EQ(endings[0].second, MEDIA_SCAN_CANCELLED);
    size_t sent = requests.size();
    run(stick, 10);
    EXPECT_EQ(requests.size(), sent) << "nothing is asked after a cancel";
    EXPECT_EQ(media_state().node_count, 0);
}

TEST_F(Media, CorruptBytesAreSkippedUntilAValidRecord) {
    MediaCallbacks cb;
    std::vector<std::string> playing;
    cb.on_now_playing = [&](const char* name, uint32_t id, uint16_t) {
        playing.push_back(std::string(name) + "#" + std::to_string(id));
    };
    // Replaces the whole set of fixture callbacks, so only the now-playing report is observed
    // here.
    media_set_callbacks(cb);
    Bytes bad = record(0, 0, 0, 7, text("bad"));
    // Changes the last byte of a finished record, so it no longer agrees with the rest.
    bad.back() = uint8_t(bad.back() + 1);
    Bytes good = record(0, 0, 0, 0x01020304, text("good"));
    Bytes huge = {0xAA, 0xFF, 0xFF, 0x00};
    Bytes all = {0x00, 0x13};
    // The stray bytes, a header with nothing valid behind it and the damaged record all come
    // before the good one. The reader must resynchronise and not wait for bytes that the bad
    // header announces.
    for (const Bytes* b : {&huge, &bad, &good}) all.insert(all.end(), b->begin(), b->end());
    stream(all);
    // Leaves plenty of polls for working through the buffered bytes, as one poll need not consume
    // them all.
    for (int i = 0; i < 100; ++i) media_poll();
    // 16909060 is 0x01020304 in decimal, so the four bytes of the id arrive in the right order.
    EXPECT_EQ(playing, (std::vector<std::string>{"good#16909060"}));
}

TEST_F(Media, StatusFramesOfAnotherSizeAreIgnored) {
    Bytes p = {0x82, 3, 1, 2, 3, 0, 0, 0, 0, 0, 0, 0};
    uint32_t before = media_state().last_report_ms;
    clock.advance(50);
    // A status frame is 12 + 5 = 17 bytes. One byte less and one byte more are tried, both
    // properly built by frame_build, so the size is the only reason to refuse them.
    for (size_t size : {16u, 18u}) {
        Bytes f(size, 0);
        Bytes longer = p;
        longer.resize(13, 0);
        frame_build(f.data(), f.size(), CMD_MEDIA_REPORT, longer.data(), size - 5);
        media_on_status_frame(f.data(), f.size());
    }
    // A refused frame must not pass as a sign of life either, so the time of the last report stays
    // as it was.
    EXPECT_EQ(media_state().last_report_ms, before);
    EXPECT_EQ(media_state().rx.count(), 0u);
    Bytes f = status_frame(p);
    media_on_status_frame(f.data(), f.size());
    // Only the three bytes announced by the second payload byte enter the buffer, not the padding.
    EXPECT_EQ(media_state().rx.count(), 3u);
    EXPECT_EQ(media_state().last_report_ms, clock.now());
}

TEST_F(Media, PlugEventsOnceAndSilenceMeansStopped) {
    auto status = [&](Bytes p) {
        Bytes f = status_frame(p);
        media_on_status_frame(f.data(), f.size());
    };
    status({0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // The first report sets a known starting state; its own events are of no interest here.
    events.clear();
    status({2, 2, 2, 0, 0, 9, 0, 1, 0, 0, 5, 0x18});
    // Events follow changes and not reports, so repeating the same status adds nothing.
    status({2, 2, 2, 0, 0, 9, 0, 1, 0, 0, 5, 0x18});
    EXPECT_EQ(events, (std::vector<std::string>{"plugged", "source 2", "play 2"}));
    EXPECT_TRUE(media_state().repeat_one);
    events.clear();
    // Just over four seconds without a report counts as a stopped player and a pulled stick. The
    // second poll shows that this is announced once and not on each poll.
    clock.advance(4001);
    media_poll();
    media_poll();
    EXPECT_EQ(events, (std::vector<std::string>{"play 1", "source 0", "pulled"}));
}

TEST_F(Media, BluetoothFlags) {
    Bytes f = status_frame({0, 6, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    media_on_status_frame(f.data(), f.size());
    EXPECT_TRUE(media_state().bt_connected);
    EXPECT_TRUE(media_state().bt_playing);
    // Only the last byte differs: with 1 the connection stays up but nothing is playing.
    f = status_frame({0, 6, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1});
    media_on_status_frame(f.data(), f.size());
    EXPECT_TRUE(media_state().bt_connected);
    EXPECT_FALSE(media_state().bt_playing);
}

// The listing is answered before media_play is called, so the data is already waiting. It must
// stay unread at 1999 ms and be taken up from 2000 ms on, within two polls.
TEST_F(Media, PlayerCommandSuspendsTheWalkFor2000Ms) {
    Stick stick;
    stick.folders[0] = {{true, "1.mp3", 0}};
    media_scan_start();
    stream(stick.answer(requests[0]));
    media_play();
    clock.advance(1999);
    media_poll();
    EXPECT_TRUE(files.empty());
    clock.advance(1);
    media_poll();
    media_poll();
    EXPECT_EQ(files.size(), 1u);
}

TEST(MediaCommands, Payloads) {
    struct Row {
        const char* name;
        void (*send)();
        Bytes payload;
    };
    // The file id is sent as two halves, the high one first, each with its low byte in front:
    // 0x11223344 gives 22 11 and then 44 33.
    const Row rows[] = {
        {"play", media_play, {0, 0, 0xA0}},
        {"pause", media_pause, {0, 0, 0xA1}},
        {"bt", media_bt_play_pause, {0, 0, 0xA2}},
        {"prev", media_prev, {0, 0, 0xA4}},
        {"next", media_next, {0, 0, 0xA6}},
        {"stick", media_source_stick, {0, 0, 0xA8}},
        {"repeat", media_repeat, {0, 0, 0xAA}},
        {"usb audio", media_source_usb_audio, {0, 0, 0xB5}},
        {"spdif 2", [] { media_source_spdif(2); }, {3, 0, 0xC3}},
        {"spdif 3 sends nothing", [] { media_source_spdif(3); }, {}},
        {"bluetooth", media_source_bluetooth, {0, 0, 0xC7}},
        {"recorder", media_source_recorder, {0, 0, 0xC8}},
        {"record", media_record, {0, 0, 0xE0}},
        {"now playing", media_query_now_playing, {5, 0, 0xD0}},
        {"play file",
         [] { media_play_file(0x11223344); },
         {0x22, 0x11, 0xD1, 0x44, 0x33, 0xD2, 0x01, 0x00, 0xD0}},
    };
    link_reset();
    link_type = LINK_NONE;
    link_open();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Starts empty for each row, so a command that sends nothing leaves it equal to the empty
        // payload expected.
        Bytes got;
        link_set_send_tap([&](const uint8_t* b, size_t n) { got.assign(b + 3, b + n - 2); });
        r.send();
        EXPECT_EQ(got, r.payload);
    }
    link_close();
    link_reset();
}

TEST(MediaNames, Utf16ToUtf8) {
    struct Row {
        const char* name;
        Bytes units;
        size_t out_size;
        std::string expected;
    };
    // Units are read low byte first. The explicit length of 5 keeps the text behind the zero unit
    // in the input, so it is the conversion that stops there. In the last row "a" and one
    // character take 4 bytes; a second would need 7 of the 6, so it is left out whole and not
    // split.
    const Row rows[] = {
        {"ascii", utf16(u"Song"), 127, "Song"},
        {"two-byte", utf16(u"é"), 127, "\xC3\xA9"},
        {"three-byte", utf16(u"歌"), 127, "\xE6\xAD\x8C"},
        {"stops at a zero unit", utf16(std::u16string(u"ab\0cd", 5)), 127, "ab"},
        {"odd byte ignored", Bytes{'a', 0, 'b'}, 127, "a"},
        {"cut at a whole character", utf16(u"a歌歌"), 6, "a\xE6\xAD\x8C"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        char out[127];
        media_utf16_to_utf8(r.units.data(), r.units.size(), out, r.out_size);
        // Building the string from a plain char array relies on the conversion writing a closing
        // zero, also when the text was cut.
        EXPECT_EQ(std::string(out), r.expected);
    }
}

} // namespace
