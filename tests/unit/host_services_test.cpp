/*
 * Runs the settings file, the semaphore, thread start and join, and the millisecond tick for real,
 * with a fake clock where wrap-around matters. The settings tests work on one temporary file: raw
 * text is written, the nativecfg functions are called, and the result is read back through the
 * getters or byte for byte. The path is set before each of them and emptied afterwards, because it
 * is held outside the fixture.
 */
#include "platform/posix/host_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/file_size_limit.h"

namespace {

class NativeCfg : public ::testing::Test {
protected:
    void SetUp() override {
        path_ = ::testing::TempDir() + "nativecfg_test.ini";
        // A file left by an interrupted run would spoil the test for a missing file.
        std::remove(path_.c_str());
        nativecfg_set_path(path_);
    }
    void TearDown() override {
        nativecfg_set_path("");
        std::remove(path_.c_str());
    }
    // Binary mode keeps \r\n as written, and the temporary stream closes at the end of the
    // statement, so the text is in the file before the next call reads it.
    void write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string read_all() {
        std::ifstream in(path_, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::string path_;
};

TEST_F(NativeCfg, MissingFileGivesChineseAndNoDebug) {
    char buf[32];
    nativecfg_get_lang(buf, sizeof buf);
    EXPECT_STREQ(buf, "zh-cn");
    // The buffer still holds "zh-cn" here, so a failed lookup has to empty it as well as return
    // false.
    EXPECT_FALSE(nativecfg_get("DEBUG", buf, sizeof buf));
    EXPECT_STREQ(buf, "");
}

TEST_F(NativeCfg, GarbledFileGivesDefaults) {
    // No line gives a usable LANG: the [app header is not closed, LANG and =en stand on separate
    // lines, and the complete LANG=en belongs to another section.
    write("\x01\x02 garbage [app\nLANG\n=en\n[other]\nLANG=en\n");
    char buf[32];
    nativecfg_get_lang(buf, sizeof buf);
    EXPECT_STREQ(buf, "zh-cn");
}

TEST_F(NativeCfg, ReadsKeysOfSectionAppOnly) {
    // The section name matches regardless of case, spaces around key and value are dropped, and
    // the carriage return is not part of the value. DEBUG=no comes first but lies outside the
    // section.
    write("[other]\r\nDEBUG=no\r\n[App]\r\n lang = en \r\nDEBUG=yes\r\n");
    char buf[32];
    nativecfg_get_lang(buf, sizeof buf);
    EXPECT_STREQ(buf, "en");
    ASSERT_TRUE(nativecfg_get("DEBUG", buf, sizeof buf));
    EXPECT_STREQ(buf, "yes");
}

TEST_F(NativeCfg, SetLangReplacesOrAddsAndKeepsOtherKeys) {
    write("[app]\nDEBUG=yes\n[x]\ny=1\n");
    EXPECT_TRUE(nativecfg_set_lang("en"));
    EXPECT_TRUE(nativecfg_set_lang("zh-cn"));
    char buf[32];
    nativecfg_get_lang(buf, sizeof buf);
    EXPECT_STREQ(buf, "zh-cn");
    ASSERT_TRUE(nativecfg_get("DEBUG", buf, sizeof buf));
    EXPECT_STREQ(buf, "yes");
    std::ifstream in(path_);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // First and last position agree when there is a single LANG, so the second call replaced the
    // line the first one had added.
    EXPECT_EQ(all.find("LANG"), all.rfind("LANG")) << "LANG written once: " << all;
}

// A disk that fills up halfway through the write (a file size limit stands in for it) and a folder
// that is gone: the caller hears of it, and the file keeps every line it had.
TEST_F(NativeCfg, AFailedWriteKeepsTheOldFileAndSaysSo) {
    const std::string old_text = "[app]\r\nDEBUG=yes\r\nLANG=zh-cn\r\n[x]\r\ny=1\r\n";
    write(old_text);
    bool saved = true;
    {
        // The old text is 40 bytes, so the limit is 48. Replacing the 5-character zh-cn by this
        // 45-character value needs 80 bytes, and the write fails partway.
        FileSizeLimit disk_full(old_text.size() + 8);
        ASSERT_TRUE(disk_full.ok());
        saved = nativecfg_set_lang("a-language-code-long-enough-to-pass-the-limit");
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(read_all(), old_text);
    // The trailing dot in the prefix matches files named after the settings file, but not the
    // settings file itself.
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path_).parent_path()))
        EXPECT_EQ(e.path().filename().string().rfind("nativecfg_test.ini.", 0), std::string::npos)
            << "temporary file left: " << e.path();

    nativecfg_set_path(::testing::TempDir() + "no-such-folder/nativecfg.ini");
    EXPECT_FALSE(nativecfg_set_lang("en"));
}

TEST_F(NativeCfg, AnyKeyIsStoredBesideTheOthers) {
    write("[app]\r\nLANG=en\r\n");
    EXPECT_TRUE(nativecfg_set("WINDOW", "10,20,1229,768"));
    EXPECT_TRUE(nativecfg_set("WINDOW", "0,0,1280,800"));
    char buf[32];
    ASSERT_TRUE(nativecfg_get("WINDOW", buf, sizeof buf));
    EXPECT_STREQ(buf, "0,0,1280,800");
    nativecfg_get_lang(buf, sizeof buf);
    EXPECT_STREQ(buf, "en");
    // A new key goes at the end of the section with the same line ending, and setting it again
    // replaces its value in place.
    EXPECT_EQ(read_all(), "[app]\r\nLANG=en\r\nWINDOW=0,0,1280,800\r\n");
    EXPECT_FALSE(nativecfg_set("", "x"));
}

// Posts are counted, so three of them satisfy three waits even with a zero timeout, and a fourth
// wait runs out after 20 ms. A null semaphore makes a wait fail and a post do nothing.
TEST(Semaphore, CountsPostsAndTimesOut) {
    Semaphore* s = sem_create();
    for (int i = 0; i < 3; ++i) sem_post(s);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(sem_wait(s, 0));
    EXPECT_FALSE(sem_wait(s, 20));
    sem_destroy(s);
    Semaphore* none = nullptr;
    EXPECT_FALSE(sem_wait(none, 1));
    sem_post(none);
}

TEST(Threads, StartRunsFunctionAndJoinWaits) {
    int value = 0;
    ThreadHandle h = 0;
    ASSERT_EQ(thread_start(
                  &h, [](void* p) { *static_cast<int*>(p) = 42; }, &value),
              0);
    EXPECT_NE(h, 0u);
    // The thread writes to a local of this test, so the join must come before the read below and
    // before the function returns.
    thread_join(h);
    EXPECT_EQ(value, 42);
    EXPECT_EQ(thread_start(&h, nullptr, nullptr), -1);
    // A failed start also clears the handle, which still held the joined thread.
    EXPECT_EQ(h, 0u);
}

TEST(Tick, FakeClockReplacesAndRestoresTheRealOne) {
    {
        // 0xFFFFFFF0 + 0x20 passes 2^32 and leaves 0x10. The block ends the fake clock's life, so
        // the readings after it come from the real one.
        FakeTick clock(0xFFFFFFF0u);
        EXPECT_EQ(tick_ms(), 0xFFFFFFF0u);
        clock.advance(0x20);
        EXPECT_EQ(tick_ms(), 0x10u) << "the tick wraps at 2^32";
    }
    uint32_t a = tick_ms();
    sleep_ms(5);
    // The unsigned difference stays right even if the tick wraps between the two readings.
    EXPECT_GE(tick_ms() - a, 5u);
}

} // namespace
