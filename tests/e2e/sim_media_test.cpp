// The simulated media unit: status frames, player commands, the stick's record stream.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "sim/sim_media.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds the simulated media unit with control bytes through on_control and collects its 12-byte
// payloads through poll, at times the tests make up, so nothing here waits in real time. The first
// byte tells payloads apart: below 0x80 is status, 0x80 progress, 0x82 a piece of the record
// stream. RecordReader joins those pieces into records, MediaRig turns them into a request with
// its answer, and walk uses that to explore a whole stick. The player tests skip these helpers and
// look at the payloads or the state directly.
struct Record {
    uint8_t type = 0, flags = 0;
    uint16_t next_item = 0;
    uint32_t id = 0;
    std::string name; // UTF-8
};

// Units up to 0xFFFF to UTF-8, as the console does it.
std::string utf16_to_utf8(const Bytes& b) {
    std::string s;
    // Units come low byte first; a single byte left at the end is ignored.
    for (size_t i = 0; i + 1 < b.size(); i += 2) {
        unsigned u = b[i] | (b[i + 1] << 8);
        // A zero unit ends the name, whatever follows it.
        if (u == 0) break;
        if (u < 0x80) {
            s += static_cast<char>(u);
        } else if (u < 0x800) {
            s += static_cast<char>(0xC0 | (u >> 6));
            s += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            // Three bytes carry 4, 6 and 6 bits: U+4E8C becomes E4 BA 8C.
            s += static_cast<char>(0xE0 | (u >> 12));
            s += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            s += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return s;
}

// Collects the record stream from the kind-0x82 payloads and decodes whole records.
class RecordReader {
public:
    void feed(const std::vector<Bytes>& payloads) {
        for (const Bytes& p : payloads) {
            ASSERT_EQ(p.size(), 12u);
            // Other kinds are passed over, so a caller can hand in everything a poll returned.
            if (p[0] != 0x82) continue;
            ASSERT_LE(p[1], 10);
            // Byte 1 says how many of the ten data bytes count; the rest must not get into the
            // stream.
            buf_.insert(buf_.end(), p.begin() + 2, p.begin() + 2 + p[1]);
        }
    }
    bool next(Record& r) {
        // Three bytes are needed to know the length. Until the whole record is there the buffer
        // stays untouched, and the next call tries again.
        if (buf_.size() < 3) return false;
        EXPECT_EQ(buf_[0], 0xAA);
        // The length field leaves out the marker and itself, hence the 3. For the name "empty" the
        // record has 12 bytes before the name, 5 of name and 1 checksum, 18 in all, and the field
        // holds 15.
        size_t total = ((buf_[1] << 8) | buf_[2]) + 3u;
        if (buf_.size() < total) return false;
        uint8_t sum = 0;
        // The checksum is the sum of all bytes before it, modulo 256.
        for (size_t i = 0; i + 1 < total; ++i) sum = static_cast<uint8_t>(sum + buf_[i]);
        EXPECT_EQ(sum, buf_[total - 1]) << "record checksum";
        r.type = buf_[3];
        r.next_item = static_cast<uint16_t>((buf_[4] << 8) | buf_[5]);
        r.flags = buf_[6];
        // The id, like the length and the next item, is sent high byte first, unlike the units of
        // a UTF-16 name.
        r.id = (uint32_t{buf_[8]} << 24) | (uint32_t{buf_[9]} << 16) | (uint32_t{buf_[10]} << 8) | buf_[11];
        Bytes name(buf_.begin() + 12, buf_.begin() + static_cast<long>(total) - 1);
        r.name = (r.flags & 0x80) ? utf16_to_utf8(name) : std::string(name.begin(), name.end());
        // Removes this record alone; bytes of a following one stay in the buffer.
        buf_.erase(buf_.begin(), buf_.begin() + static_cast<long>(total));
        return true;
    }

private:
    Bytes buf_;
};

// The console's requests.
Bytes list_folder(uint32_t id) {
    // The id goes out in swapped pairs: 0x01020304 is sent as 02 01 D1 04 03 D2, and the 02 00 D0
    // after it asks for a listing.
    uint8_t b0 = id >> 24, b1 = (id >> 16) & 0xFF, b2 = (id >> 8) & 0xFF, b3 = id & 0xFF;
    return {b1, b0, 0xD1, b3, b2, 0xD2, 0x02, 0x00, 0xD0};
}
Bytes query_item(uint16_t n) {
    return {static_cast<uint8_t>(n & 0xFF), static_cast<uint8_t>(n >> 8), 0xD1, 0x08, 0x00, 0xD0};
}

struct MediaRig {
    SimMedia media;
    // Runs on from request to request, so the unit never sees time go backwards.
    uint32_t now = 1000;
    RecordReader reader;

    explicit MediaRig(SimUsbTree t) : media(std::move(t)) {}
    // One request, then polls until a whole record arrived (false: no answer).
    bool ask(const Bytes& req, Record& r) {
        media.on_control(req.data(), req.size(), now);
        // 100 polls of 5 ms allow half a second of simulated time before the request counts as
        // unanswered.
        for (int i = 0; i < 100; ++i) {
            std::vector<Bytes> out;
            media.poll(now += 5, out);
            reader.feed(out);
            if (reader.next(r)) return true;
        }
        return false;
    }
};

// Depth first, one request at a time, like the console's walk: every file path it meets.
std::vector<std::string> walk(MediaRig& rig) {
    std::vector<std::string> files;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(uint32_t, const std::string&)> folder = [&](uint32_t id, const std::string& path) {
        Record r;
        if (!rig.ask(list_folder(id), r)) {
            ADD_FAILURE() << "no answer listing " << path;
            return;
        }
        if (r.type == 2) return; // empty
        // Subfolders are kept back until the listing is done. query_item carries an item number
        // but no folder, so going down halfway would make the remaining numbers refer to another
        // folder.
        std::vector<std::pair<uint32_t, std::string>> sub;
        for (;;) {
            EXPECT_EQ(r.type, 1);
            // Bit 0 of the flags marks a file, and 0x40 the last entry of the folder.
            if (r.flags & 1)
                files.push_back(path + "/" + r.name);
            else
                sub.emplace_back(r.id, path + "/" + r.name);
            if (r.flags & 0x40) break;
            if (!rig.ask(query_item(r.next_item), r)) {
                ADD_FAILURE() << "no answer for item " << r.next_item << " of " << path;
                return;
            }
        }
        for (auto& [sid, spath] : sub) folder(sid, spath);
    };
    folder(0, "");
    return files;
}

TEST(SimMediaTest, FolderWalkOfTheBuiltInStickMeetsEveryFileOnce) {
    SimUsbTree tree = SimUsbTree::built_in();
    ASSERT_GE(tree.file_count(), 200u);
    MediaRig rig(tree);
    std::vector<std::string> seen = walk(rig);
    std::map<std::string, int> count;
    for (auto& f : seen) ++count[f];
    std::vector<std::string> expected;
    for (int i : tree.files_in_order()) expected.push_back(tree.path(i));
    // Equal totals together with a count of 1 for each expected path leave no room for extra or
    // repeated files.
    EXPECT_EQ(seen.size(), expected.size());
    for (auto& f : expected) EXPECT_EQ(count[f], 1) << f;
    // The tree really holds what the walk must cope with.
    int utf16 = 0, chinese = 0, deepest = 0;
    for (size_t i = 0; i < tree.node_count(); ++i) {
        const SimUsbNode& n = tree.node(static_cast<int>(i));
        utf16 += n.utf16;
        // A byte from 0xE0 up starts a UTF-8 character of three or more bytes. The cast is needed
        // because char may be signed, and the comparison would then fail for such bytes.
        chinese += std::any_of(n.name.begin(), n.name.end(),
                               [](char c) { return static_cast<unsigned char>(c) >= 0xE0; });
        int d = 0;
        // Counts the steps up to the root, whose parent is negative; a file directly in the root
        // has depth 1.
        for (int p = n.parent; p >= 0; p = tree.node(p).parent) ++d;
        deepest = std::max(deepest, d);
    }
    EXPECT_GT(utf16, 10);
    EXPECT_GT(chinese, 10);
    EXPECT_GE(deepest, 4);
}

TEST(SimMediaTest, EmptyFolderAndUnknownIdsAnswerEmpty) {
    SimUsbTree t;
    int empty = t.add(0, "empty", true);
    t.add(0, "only.mp3", false, 60);
    MediaRig rig(t);
    Record r;
    ASSERT_TRUE(rig.ask(list_folder(t.node(empty).id), r));
    EXPECT_EQ(r.type, 2);
    // An id that belongs to no folder is answered like an empty one instead of with silence.
    ASSERT_TRUE(rig.ask(list_folder(0x12345678), r));
    EXPECT_EQ(r.type, 2);
    ASSERT_TRUE(rig.ask(list_folder(0), r));
    EXPECT_EQ(r.type, 1);
    EXPECT_EQ(r.name, "empty");
    // Items count from 0: this record is item 0 and points to "only.mp3" as item 1.
    EXPECT_EQ(r.next_item, 1);
    EXPECT_FALSE(rig.ask(query_item(5), r)); // past the end: no answer, the console retries
    ASSERT_TRUE(rig.ask(query_item(1), r));
    EXPECT_EQ(r.flags & 0x41, 0x41); // the last entry, a file
}

TEST(SimMediaTest, LongNamesAreCutToOneRecord) {
    Bytes rec = sim_usb_record(1, 1, 0x01, 0x01020304, std::string(400, 'a'), false);
    // 13 of the 256 bytes are not name, which leaves 243. In UTF-16 that is room for at most 121
    // whole units, or 255 bytes in all.
    EXPECT_EQ(rec.size(), 256u);
    Bytes rec16 = sim_usb_record(1, 1, 0x01, 1, std::string(300, 'b'), true);
    EXPECT_LE(rec16.size(), 256u);
    EXPECT_EQ((rec16.size() - 13) % 2, 0u); // whole UTF-16 units
    EXPECT_EQ(rec16[6] & 0x80, 0x80);
}

TEST(SimMediaTest, StatusEveryHalfSecondWithTheStickState) {
    SimUsbTree t;
    // 300 files need both bytes of the count: 300 is 0x012C, sent as 2C 01.
    for (int i = 0; i < 300; ++i) t.add(0, "t" + std::to_string(i) + ".mp3", false, 100);
    SimMedia m(t);
    int statuses = 0;
    Bytes last;
    for (uint32_t now = 0; now < 2000; now += 10) {
        std::vector<Bytes> out;
        m.poll(now, out);
        for (auto& p : out)
            if (p[0] < 0x80) {
                ++statuses;
                last = p;
            }
    }
    // The polls run from 0 to 1990 ms, so a status is due at 0, 500, 1000 and 1500.
    EXPECT_EQ(statuses, 4);
    EXPECT_EQ(last[0], 2); // stick present
    EXPECT_EQ(last[1], 2); // source: stick
    EXPECT_EQ(last[5] | (last[6] << 8), 300);
    // The payload counts songs from 1, while state().song starts at 0.
    EXPECT_EQ(last[7] | (last[8] << 8), 1);
    m.plug(false);
    EXPECT_EQ(m.status_payload()[0], 0);
    EXPECT_EQ(m.status_payload()[5], 0);
}

// Commands given in order to a new unit with three songs, and the state expected after the last
// one. In the rows play_state 2 is playing, 1 not playing and 5 recording; source 2 is the stick.
struct CommandCase {
    const char* name;
    std::vector<Bytes> commands;
    uint8_t source, play_state;
    bool repeat_one;
    int song;
};

TEST(SimMediaTest, PlayerCommandsChangeTheState) {
    // Untouched, the unit is at source 2, play state 1, song 0, which is why the rows with a
    // refused or too short command expect just that. The rows that leave the stick and return to
    // it tell by the play state whether the music went on.
    const CommandCase cases[] = {
        {"play", {{0, 0, 0xA0}}, 2, 2, false, 0},
        {"play, pause", {{0, 0, 0xA0}, {0, 0, 0xA1}}, 2, 1, false, 0},
        {"next, next, prev", {{0, 0, 0xA6}, {0, 0, 0xA6}, {0, 0, 0xA4}}, 2, 1, false, 1},
        {"prev wraps to the last song", {{0, 0, 0xA4}}, 2, 1, false, 2},
        {"repeat toggles", {{0, 0, 0xAA}}, 2, 1, true, 0},
        {"bluetooth", {{0, 0, 0xC7}}, 6, 1, false, 0},
        {"usb audio", {{0, 0, 0xB5}}, 9, 1, false, 0},
        {"recorder, record", {{0, 0, 0xC8}, {0, 0, 0xE0}}, 5, 5, false, 0},
        {"record needs the recorder", {{0, 0, 0xE0}}, 2, 1, false, 0},
        {"spdif 2", {{3, 0, 0xC3}}, 10, 1, false, 0},
        {"the stick again keeps playing", {{0, 0, 0xA0}, {0, 0, 0xA8}}, 2, 2, false, 0},
        {"another source stops the stick", {{0, 0, 0xA0}, {0, 0, 0xC7}, {0, 0, 0xA8}}, 2, 1, false, 0},
        {"spdif stops the stick", {{0, 0, 0xA0}, {1, 0, 0xC3}, {0, 0, 0xA8}}, 2, 1, false, 0},
        {"no switch while recording", {{0, 0, 0xC8}, {0, 0, 0xE0}, {0, 0, 0xA8}}, 5, 5, false, 0},
        {"spdif 4 does not exist", {{5, 0, 0xC3}}, 2, 1, false, 0},
        {"short garbage", {{0xA0}, {0, 0xA0}}, 2, 1, false, 0},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimUsbTree t;
        // With three songs, two steps forward and one back end on song 1, and a step back from
        // song 0 wraps to 2.
        for (int i = 0; i < 3; ++i) t.add(0, "s" + std::to_string(i) + ".mp3", false, 100);
        SimMedia m(t);
        for (const Bytes& cmd : c.commands) m.on_control(cmd.data(), cmd.size(), 0);
        EXPECT_EQ(m.state().source, c.source);
        EXPECT_EQ(m.state().play_state, c.play_state);
        EXPECT_EQ(m.state().repeat_one, c.repeat_one);
        EXPECT_EQ(m.state().song, c.song);
    }
}

TEST(SimMediaTest, PlayingSendsProgressAndMovesOnAtTheEndOfASong) {
    SimUsbTree t;
    int a = t.add(0, "a.mp3", false, 2);
    t.add(0, "b.flac", false, 100);
    SimMedia m(t);
    Bytes play = {0, 0, 0xA0};
    m.on_control(play.data(), play.size(), 0);
    std::vector<Bytes> out;
    m.poll(0, out);
    // The first poll brings the status and, as a song is playing, the progress after it.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[1][0], 0x80);
    EXPECT_EQ((uint32_t{out[1][4]} << 24) | (uint32_t{out[1][5]} << 16) | (out[1][6] << 8) | out[1][7],
              t.node(a).id);
    EXPECT_EQ(out[1][3], 2); // total seconds
    // Runs past the 2 seconds of the first song. out keeps growing here, but just the state is
    // looked at afterwards.
    for (uint32_t now = 10; now <= 2500; now += 10) m.poll(now, out);
    EXPECT_EQ(m.state().song, 1);
    EXPECT_EQ(m.status_payload()[11] >> 4, 5); // FLAC
    // Play a file by id: the bytes travel as b1 b0 D1 b3 b2 D2 01 00 D0.
    uint32_t id = t.node(a).id;
    Bytes pf = {static_cast<uint8_t>(id >> 16),
                static_cast<uint8_t>(id >> 24),
                0xD1,
                static_cast<uint8_t>(id),
                static_cast<uint8_t>(id >> 8),
                0xD2,
                0x01,
                0x00,
                0xD0};
    // The unit has moved on to song 1 by now, so the return to song 0 comes from this command.
    m.on_control(pf.data(), pf.size(), 2500);
    EXPECT_EQ(m.state().song, 0);
    EXPECT_EQ(m.state().play_state, 2);
}

TEST(SimMediaTest, ZeroProgressSendsIdZeroOnceAfterASongStartsAndAfterAQuery) {
    SimUsbTree t;
    int a = t.add(0, "a.mp3", false, 100);
    t.add(0, "b.mp3", false, 100);
    SimMedia m(t);
    m.set_zero_progress(true);
    // The end is left out, so ranges that follow each other poll no moment twice.
    auto progress_ids = [&m](uint32_t from, uint32_t to) {
        std::vector<uint32_t> ids;
        for (uint32_t now = from; now < to; now += 10) {
            std::vector<Bytes> out;
            m.poll(now, out);
            for (const Bytes& p : out)
                if (p[0] == 0x80)
                    ids.push_back((uint32_t{p[4]} << 24) | (uint32_t{p[5]} << 16) | (p[6] << 8) | p[7]);
        }
        return ids;
    };
    const Bytes play = {0, 0, 0xA0}, next = {0, 0, 0xA6}, query = {5, 0, 0xD0};
    m.on_control(play.data(), play.size(), 0);
    const uint32_t first = t.node(a).id;
    // Progress is due at 0, 500 and 1000 ms. Starting the song already selected is no change of
    // song, so no zero id comes first.
    EXPECT_EQ(progress_ids(0, 1100), (std::vector<uint32_t>{first, first, first}))
        << "playing on: no new song";
    m.on_control(next.data(), next.size(), 1100);
    std::vector<uint32_t> after_next = progress_ids(1100, 2100);
    ASSERT_EQ(after_next.size(), 2u);
    // The change of song gives one zero id, and the frame half a second later has the real one
    // again.
    EXPECT_EQ(after_next[0], 0u);
    EXPECT_NE(after_next[1], 0u);
    m.on_control(query.data(), query.size(), 2100);
    std::vector<uint32_t> after_query = progress_ids(2100, 3100);
    ASSERT_EQ(after_query.size(), 2u);
    EXPECT_EQ(after_query[0], 0u);
    EXPECT_EQ(after_query[1], after_next[1]);
}

TEST(SimMediaTest, RecordingBecomesAFileOnTheStick) {
    // The braces matter: with parentheses after SimUsbTree this line would declare a function.
    SimMedia m(SimUsbTree{});
    // The first command selects the recorder and the second starts recording; the same second
    // command stops it further down.
    for (uint8_t op : {0xC8, 0xE0}) {
        Bytes c{0, 0, op};
        m.on_control(c.data(), c.size(), 0);
    }
    std::vector<Bytes> out;
    m.poll(0, out);
    // The recording's length comes from the time passed in: 5000 ms become the 5 seconds checked
    // below.
    m.poll(5000, out);
    Bytes stop{0, 0, 0xE0};
    m.on_control(stop.data(), stop.size(), 5000);
    ASSERT_EQ(m.tree().file_count(), 1u);
    int f = m.tree().files_in_order()[0];
    EXPECT_EQ(m.tree().path(f), "/RECORD/REC001.WAV");
    EXPECT_EQ(m.tree().node(f).seconds, 5);
}

TEST(SimMediaTest, StickFromADirectory) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("sim_usb_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "B 乐队" / "live");
    fs::create_directories(dir / "a");
    // Two of the five must not get onto the stick: the text file and the hidden one. The
    // upper-case extension has to be accepted and kept as written.
    for (const char* f : {"a/one.MP3", "a/notes.txt", "B 乐队/二.flac", "B 乐队/live/x.wav", ".hidden.mp3"})
        std::ofstream(dir / f) << std::string(50000, 'x');
    SimUsbTree t;
    std::string err;
    ASSERT_TRUE(SimUsbTree::from_directory(dir.string(), t, &err)) << err;
    std::vector<std::string> paths;
    for (int i : t.files_in_order()) paths.push_back(t.path(i));
    // A capital B comes before a small a in byte order, and within that folder the subfolder's
    // file precedes the folder's own.
    EXPECT_EQ(paths, (std::vector<std::string>{"/B 乐队/live/x.wav", "/B 乐队/二.flac", "/a/one.MP3"}));
    // A name outside ASCII is marked for UTF-16, while a plain one stays in single bytes.
    EXPECT_TRUE(t.node(t.files_in_order()[1]).utf16);
    EXPECT_FALSE(t.node(t.files_in_order()[2]).utf16);
    EXPECT_FALSE(SimUsbTree::from_directory((dir / "nope").string(), t, &err));
    fs::remove_all(dir);
}

} // namespace
