/*
 * Checks the on-disk playlist cache and its helpers for parsing ids, cutting UTF-8 text and
 * choosing the cache path. The fixture points the cache at a fresh temporary directory and
 * collects log output in a string, so a test can judge a write or read by its result, the files
 * left behind and the messages logged. The cache directory and log sink are process-wide settings,
 * which is why they are put back after each test. Read tests plant raw text at the cache path
 * first, then load it through the real reader.
 */
#include "app/protocol/playlist_cache.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/base/log.h"
#include "platform/posix/host_services.h"
#include "tests/support/file_size_limit.h"

namespace {

// Returns an empty string when the file can't be opened, so comparing against expected text also
// catches a missing file.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The unnamed stream is destroyed at the end of the statement, so the text is flushed and the file
// closed before the caller reads it.
void put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Takes the length of each character from its lead byte, then requires the remaining bytes to be
// continuation bytes. For example, 歌 starts with 0xE6, and 0xE6 >> 4 is 14, so three bytes are
// expected. A stray continuation byte matches no lead pattern and gives 0.
bool valid_utf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        // Must come before the inner loop: it rejects a character cut off by the end of the
        // string, which keeps s[i + k] within bounds.
        if (n == 0 || i + n > s.size()) return false;
        for (size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += n;
    }
    return true;
}

class PlaylistCache : public ::testing::Test {
protected:
    // mkdtemp replaces the X characters in place, so the template has to be a writable array
    // rather than a string literal.
    void SetUp() override {
        char tmpl[] = "/tmp/playlist_test_XXXXXX";
        dir = mkdtemp(tmpl);
        playlist_cache_set_dir(dir);
        log_set_sink([this](std::string_view s) { log += s; });
    }
    void TearDown() override {
        playlist_cache_set_dir("");
        // The sink captures this fixture, so it has to be removed before the fixture is destroyed.
        log_set_sink(nullptr);
        std::filesystem::remove_all(dir);
    }
    std::string path() const { return dir + "/playlist.json"; }
    std::vector<std::string> files_in_dir() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
        // Directory iteration has no defined order; sorting lets tests compare against an exact
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
    // Drops the reader's result and starts from an empty library, so a rejected file shows up as
    // no folders.
    MediaLibrary read() {
        MediaLibrary lib;
        playlist_cache_read(lib);
        return lib;
    }
    std::string dir, log;
};

// The digit limit holds apart from the value: "0000000007" is accepted as 7, while "00000000001"
// is refused for its eleventh digit although its value would be 1.
TEST(PlaylistId, AcceptsOnlyOneToTenDigitsOfANonZero32BitValue) {
    struct Row {
        const char* name;
        const char* text;
        bool ok;
        uint32_t id;
    } rows[] = {
        {"one", "1", true, 1},
        {"largest", "4294967295", true, 0xFFFFFFFFu},
        {"ten digits with zeros", "0000000007", true, 7},
        {"past 32 bits", "4294967296", false, 0},
        {"eleven digits", "00000000001", false, 0},
        {"zero", "0", false, 0},
        {"empty", "", false, 0},
        {"minus one", "-1", false, 0},
        {"plus sign", "+1", false, 0},
        {"leading space", " 1", false, 0},
        {"trailing letter", "12a", false, 0},
        {"hex", "0x10", false, 0},
    };
    for (const Row& r : rows) {
        uint32_t id = 0;
        EXPECT_EQ(playlist_id_parse(r.text, &id), r.ok) << r.name;
        if (r.ok) {
            EXPECT_EQ(id, r.id) << r.name;
        }
    }
}

// The limit counts bytes, not characters. "ab歌" is five bytes, so a limit of 4 would keep two of
// the last character's three bytes; the cut moves back to "ab".
TEST(Utf8Cut, NeverEndsInsideACharacter) {
    struct Row {
        const char* name;
        std::string text;
        size_t max;
        std::string expected;
    } rows[] = {
        {"short stays", "abc", 5, "abc"},
        {"ascii cut", "abcdef", 4, "abcd"},
        {"cut before a three-byte character", "ab歌", 4, "ab"},
        {"whole three-byte character fits", "ab歌x", 5, "ab歌"},
        {"cut inside a four-byte character", "a\xF0\x9F\x8E\xB5", 3, "a"},
    };
    for (const Row& r : rows) EXPECT_EQ(utf8_cut(r.text.c_str(), r.max), r.expected) << r.name;
}

// An explicitly set directory wins; an empty one falls back to the directory of the settings path,
// or to "." when that is empty too.
TEST(PlaylistPath, DefaultsToTheSettingsFileDirectory) {
    playlist_cache_set_dir("");
    nativecfg_set_path("/srv/console/nativecfg.ini");
    EXPECT_EQ(playlist_cache_path(), "/srv/console/playlist.json");
    nativecfg_set_path("");
    EXPECT_EQ(playlist_cache_path(), "./playlist.json");
    playlist_cache_set_dir("/tmp/elsewhere");
    EXPECT_EQ(playlist_cache_path(), "/tmp/elsewhere/playlist.json");
    playlist_cache_set_dir("");
}

TEST_F(PlaylistCache, WritesCompactJsonAndReadsItBack) {
    MediaLibrary lib = {{"/", {{7, "intro.mp3"}, {0xFFFFFFFFu, "歌曲.flac"}}},
                        {"Live", {{12, "a \"quoted\".wav"}}}};
    ASSERT_TRUE(playlist_cache_write(lib));
    // Ids are stored as JSON strings, and the lack of spaces is part of what is compared.
    std::string head = R"({"folders":[{"c":"0","n":"/","files":[{"c":"7")";
    EXPECT_EQ(slurp(path()).substr(0, head.size()), head);
    MediaLibrary back = read();
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[0].name, "/");
    ASSERT_EQ(back[0].files.size(), 2u);
    EXPECT_EQ(back[0].files[1].id, 0xFFFFFFFFu);
    EXPECT_EQ(back[0].files[1].name, "歌曲.flac");
    EXPECT_EQ(back[1].files[0].name, "a \"quoted\".wav");
    EXPECT_NE(log.find("save play list finish!"), std::string::npos);
    EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"playlist.json"})) << "no temporary file left";
}

TEST_F(PlaylistCache, AFailedWriteKeepsTheOldFileAndSaysSo) {
    put(path(), "old");
    {
        // The opening {"folders":[{"c" already fills 16 bytes, so the write is bound to hit the
        // limit. The old file is put in place before the limit applies.
        FileSizeLimit disk_full(16); // the disk fills up halfway through the new cache
        ASSERT_TRUE(disk_full.ok());
        EXPECT_FALSE(playlist_cache_write({{"/", {{1, "a.mp3"}}}}));
    }
    EXPECT_EQ(slurp(path()), "old");
    EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"playlist.json"})) << "no temporary file left";
    EXPECT_NE(log.find("save play list failed"), std::string::npos);
    EXPECT_EQ(log.find("save play list finish!"), std::string::npos);
}

// The write must succeed without using, overwriting or removing playlist.json.tmp, so its own
// temporary file can't have that name.
TEST_F(PlaylistCache, AnotherConsolesWriteInTheSameFolderIsLeftAlone) {
    // Another console in this folder is halfway through its own cache.
    put(dir + "/playlist.json.tmp", "theirs");
    ASSERT_TRUE(playlist_cache_write({{"/", {{1, "a.mp3"}}}}));
    EXPECT_EQ(slurp(dir + "/playlist.json.tmp"), "theirs");
    EXPECT_EQ(read().size(), 1u);
    EXPECT_EQ(files_in_dir(), (std::vector<std::string>{"playlist.json", "playlist.json.tmp"}));
}

// Each row gives the folders and files that should survive. In "folder without files" the first
// folder has no files array and is dropped, while the second has an empty one and is kept. In "bad
// ids skipped" only id "8" remains: the others have an invalid id, a bare number instead of a
// string, or no name.
TEST_F(PlaylistCache, DamagedFilesSkipBadEntriesAndNeverCrash) {
    std::string huge(1000, 'x');
    std::string huge_wide;
    for (int i = 0; i < 200; ++i) huge_wide += "歌";
    struct Row {
        const char* name;
        std::string text;
        size_t folders;
        size_t files;
    } rows[] = {
        {"truncated", R"({"folders":[{"c":"0","n":"/","files":[{"c":"1","n":"a")", 0, 0},
        {"not an object", "[1,2,3]", 0, 0},
        {"folders not an array", R"({"folders":{"c":"0"}})", 0, 0},
        {"folder without files", R"({"folders":[{"c":"0","n":"/"},{"c":"0","n":"B","files":[]}]})", 1, 0},
        {"folder name a number", R"({"folders":[{"c":"0","n":5,"files":[]}]})", 0, 0},
        {"files a string", R"({"folders":[{"c":"0","n":"/","files":"x"}]})", 0, 0},
        {"bad ids skipped",
         R"({"folders":[{"c":"0","n":"/","files":[{"c":"-1","n":"a"},{"c":"","n":"b"},{"c":"0","n":"c"},)"
         R"({"c":"99999999999","n":"d"},{"c":7,"n":"e"},{"c":"8","n":"ok"},{"c":"9"}]}]})",
         1, 1},
        {"not json", "\x01\x02garbage", 0, 0},
        {"huge names",
         R"({"folders":[{"c":"0","n":")" + huge + R"(","files":[{"c":"1","n":")" + huge_wide + R"("}]}]})", 1,
         1},
    };
    for (const Row& r : rows) {
        put(path(), r.text);
        MediaLibrary lib = read();
        EXPECT_EQ(lib.size(), r.folders) << r.name;
        EXPECT_EQ(media_library_count(lib), r.files) << r.name;
        for (const MediaFolder& f : lib) {
            EXPECT_LE(f.name.size(), PLAYLIST_NAME_MAX) << r.name;
            for (const MediaFile& file : f.files) {
                EXPECT_NE(file.id, 0u) << r.name;
                EXPECT_LE(file.name.size(), PLAYLIST_NAME_MAX) << r.name;
                // Shortening a long name must not leave part of a character at its end.
                EXPECT_TRUE(valid_utf8(file.name)) << r.name;
            }
        }
    }
}

// The file begins with a valid playlist and is then extended with zero bytes. Those could also
// make parsing fail, so the log check confirms that size was the reason.
TEST_F(PlaylistCache, OversizedFileIsNotRead) {
    put(path(), R"({"folders":[{"c":"0","n":"/","files":[{"c":"1","n":"a"}]}]})");
    ASSERT_EQ(truncate(path().c_str(), 100l * 1024 * 1024), 0); // 100 MB, mostly a hole
    EXPECT_TRUE(read().empty());
    EXPECT_NE(log.find("too large"), std::string::npos);
}

TEST_F(PlaylistCache, FileCountIsCapped) {
    std::string text = R"({"folders":[{"c":"0","n":"/","files":[)";
    // Ids start at 1 because 0 is refused and would upset the count. Ten entries beyond the cap
    // show that the surplus is dropped while the rest of the list is kept.
    for (size_t i = 1; i <= PLAYLIST_FILES_MAX + 10; ++i)
        text += (i > 1 ? "," : "") + std::string(R"({"c":")") + std::to_string(i) + R"(","n":"f"})";
    text += "]}]}";
    put(path(), text);
    EXPECT_EQ(media_library_count(read()), PLAYLIST_FILES_MAX);
}

} // namespace
