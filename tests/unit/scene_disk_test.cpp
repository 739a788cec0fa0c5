// The disk form of scene files: the scrambled bytes, a replace that never leaves half a file, and
// a size limit that holds before anything is read into memory.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "app/base/config.h"
#include "app/protocol/scene_codec.h"
#include "app/protocol/scene_disk.h"

namespace {

class SceneDisk : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's
        // directory.
        dir_ = std::string(TORVIKA_BINARY_DIR) + "/scene_disk_test." + std::to_string(::getpid());
        ::mkdir(dir_.c_str(), 0755);
    }
    void TearDown() override {
        // rmdir removes only an empty directory, so the files have to go first.
        for (const std::string& f : files()) std::remove((dir_ + "/" + f).c_str());
        ::rmdir(dir_.c_str());
    }
    // Lists what is really on disk, so a temporary file left by a write shows up. Names starting
    // with a dot are skipped, which leaves out "." and "..".
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        if (DIR* d = ::opendir(dir_.c_str())) {
            while (dirent* e = ::readdir(d))
                if (e->d_name[0] != '.') out.push_back(e->d_name);
            ::closedir(d);
        }
        return out;
    }
    // Reads the bytes as stored, without the unscrambling that scene_disk_read does.
    static std::string raw(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }
    std::string dir_;
};

TEST_F(SceneDisk, TheTextIsScrambledWithTheTableAndReadsBack) {
    std::string text = "{\"scene\":1,\"name\":\"Mode 1\"}";
    while (text.size() < 130) text += ' ';
    const std::string path = dir_ + "/a.scn";
    ASSERT_TRUE(scene_disk_write(path, text));
    const std::string disk = raw(path);
    ASSERT_EQ(disk.size(), 130u) << "no header, no NUL";
    // The table has 128 entries and starts over after the last one. Bytes 0 and 127 check its
    // ends, while 128 and 129 must use entries 0 and 1 again.
    for (size_t i : {size_t(0), size_t(127), size_t(128), size_t(129)})
        EXPECT_EQ(uint8_t(disk[i]), uint8_t(text[i]) ^ cfg::SCENE_XOR_TABLE[i % 128]) << i;
    SceneDiskRead back = scene_disk_read(path);
    EXPECT_EQ(back.status, SceneDiskStatus::Ok);
    EXPECT_EQ(back.text, text);
}

TEST_F(SceneDisk, ReplacingAFileLeavesOnlyTheNewOne) {
    const std::string path = dir_ + "/show.scn";
    // The old file is much longer than the new text, so any rest of it would show in the read
    // below.
    ASSERT_TRUE(scene_disk_write(path, std::string(5000, 'o')));
    ::chmod(path.c_str(), 0600);
    ASSERT_TRUE(scene_disk_write(path, "new"));
    EXPECT_EQ(scene_disk_read(path).text, "new");
    EXPECT_EQ(files(), std::vector<std::string>{"show.scn"}) << "no temporary file left behind";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a replaced file keeps its permissions";
}

TEST_F(SceneDisk, AFailedWriteLeavesTheOldFileAlone) {
    // The parent directory does not exist, so there is nowhere to create the file.
    EXPECT_FALSE(scene_disk_write(dir_ + "/missing/x.scn", "text"));
    // A path that is a directory cannot be replaced by a file: the rename fails.
    ::mkdir((dir_ + "/sub.scn").c_str(), 0755);
    EXPECT_FALSE(scene_disk_write(dir_ + "/sub.scn", "text"));
    ::rmdir((dir_ + "/sub.scn").c_str());
    EXPECT_TRUE(files().empty()) << "the temporary file is removed";
}

TEST_F(SceneDisk, FilesOverTheLimitAreRefusedAndMissingOnesReported) {
    struct Row {
        const char* name;
        size_t size;
        SceneDiskStatus status;
    } rows[] = {
        {"exactly 1 MiB", SCENE_FILE_MAX, SceneDiskStatus::Ok},
        {"one byte more", SCENE_FILE_MAX + 1, SceneDiskStatus::TooLarge},
        {"8 MiB", 8 * SCENE_FILE_MAX, SceneDiskStatus::TooLarge},
    };
    const std::string path = dir_ + "/big.scn";
    for (const Row& r : rows) {
        {
            // The inner block closes the stream, so all bytes are on disk before the file is read.
            std::ofstream out(path, std::ios::binary);
            out << std::string(r.size, 'x');
        }
        SceneDiskRead got = scene_disk_read(path);
        EXPECT_EQ(got.status, r.status) << r.name;
        // A refused file gives back no text at all, not the part that would fit.
        EXPECT_EQ(got.text.size(), r.status == SceneDiskStatus::Ok ? r.size : 0u) << r.name;
    }
    std::remove(path.c_str());
    EXPECT_EQ(scene_disk_read(path).status, SceneDiskStatus::CannotOpen);
    // A device reports no size: the limit still holds.
    EXPECT_EQ(scene_disk_read("/dev/zero").status, SceneDiskStatus::TooLarge);
}

} // namespace
