/*
 * Tests the two phases of command line handling. The early run picks out -mkdef and -wdc wherever
 * they stand, and the main run goes through the arguments in order to set the trace and media log
 * options. The tests call the run functions for their return code and compare the captured log
 * text, while the last two check that the app functions really end the process.
 */
#include "app/cmdline.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/base/log.h"
#include "app/protocol/defaults.h"
#include "app/protocol/transport.h"
#include "tests/support/loopback_socket.h"

namespace {

// Builds argc and argv the way main receives them: program name first, writable strings and a
// closing null pointer that argc leaves out, so {"-x"} gives an argc of 2 and three pointers. The
// pointers lead into text, so they are collected after the insert, and text must not change
// afterwards.
struct Args {
    explicit Args(std::vector<std::string> a) : text(std::move(a)) {
        text.insert(text.begin(), "torvika");
        for (std::string& s : text) ptrs.push_back(s.data());
        ptrs.push_back(nullptr);
    }
    int argc() const { return static_cast<int>(text.size()); }
    char** argv() { return ptrs.data(); }
    std::vector<std::string> text;
    std::vector<char*> ptrs;
};

class Cmdline : public ::testing::Test {
protected:
    void SetUp() override {
        app_core_init();
        media_log_level = 2;
        log_set_sink([this](std::string_view t) { log_ += t; });
    }
    void TearDown() override {
        // The sink writes into this fixture's log_, so it is removed before the fixture goes away.
        log_set_sink(nullptr);
        // The options are globals and would otherwise reach the tests that follow.
        app_core_init();
        media_log_level = 2;
    }
    std::string log_;
};

TEST_F(Cmdline, MainPhase) {
    const std::string start = "parsing cmdline...\n", end = "parse cmdline finished!\n";
    // An option takes the next argument as its value whatever it looks like: in "-ps -pr 1" the
    // value of -ps is "-pr", which has no digits and reads as 0, and the 1 is then skipped as a
    // stray argument. An unknown option stops the run at once, so earlier options stay applied,
    // later ones are not read and the closing log line is absent.
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int code;
        bool send, receive;
        int media_level;
        std::string log;
    } rows[] = {
        {"no options", {}, -1, false, false, 2, start + end},
        {"send on, receive off", {"-ps", "1", "-pr", "0"}, -1, true, false, 2, start + end},
        {"any non-zero number counts", {"-pr", "12x"}, -1, false, true, 2, start + end},
        {"a value without digits is 0", {"-ps", "on"}, -1, false, false, 2, start + end},
        {"arguments without a minus are ignored",
         {"scene.scn", "-ps", "3", "extra"},
         -1,
         true,
         false,
         2,
         start + end},
        {"-wdc is skipped here", {"-wdc", "-pr", "1"}, -1, false, true, 2, start + end},
        {"media log level", {"-log6951", "3"}, -1, false, false, 3, start + end},
        {"an option consumes the next argument", {"-ps", "-pr", "1"}, -1, false, false, 2, start + end},
        {"unknown option ends with 1",
         {"-ps", "1", "-x", "-pr", "1"},
         1,
         true,
         false,
         2,
         start + "unknow parameter '-x'!\n"},
        {"missing value keeps the setting",
         {"-pr", "1", "-ps"},
         -1,
         false,
         true,
         2,
         start + "missing value for '-ps'!\n" + end},
    };
    for (const Row& r : rows) {
        app_core_init();
        media_log_level = 2;
        log_.clear();
        Args a(r.args);
        EXPECT_EQ(cmdline_main_run(a.argc(), a.argv()), r.code) << r.name;
        EXPECT_EQ(trace_send, r.send) << r.name;
        EXPECT_EQ(trace_receive, r.receive) << r.name;
        EXPECT_EQ(media_log_level, r.media_level) << r.name;
        EXPECT_EQ(log_, r.log) << r.name;
    }
}

TEST_F(Cmdline, MkdefWritesThePresetFileWhateverStandsAroundIt) {
    const std::string dir = ::testing::TempDir() + "cmdline_mkdef/";
    // A preset.bin left by an earlier run would let the size check pass without anything being
    // written.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    preset_set_temp_dir(dir);
    // The -x would end the main run with 1; here it must not keep -mkdef from being found.
    Args a({"-x", "-ps", "1", "-mkdef", "-y"});
    EXPECT_EQ(cmdline_early_run(a.argc(), a.argv()), 0);
    EXPECT_EQ(std::filesystem::file_size(dir + "preset.bin"), PRESET_FILE_SIZE);
    EXPECT_FALSE(trace_send) << "the early phase looks at nothing else";
    preset_set_temp_dir("");
    std::filesystem::remove_all(dir);
}

TEST_F(Cmdline, WdcReportsAProbeSocketThatCannotBeSetUp) {
    link_reset();
    link_ports().probe_local = loopback_free_port(false);
    // Occupies the port the probe is about to use and must stay alive during the run, so that
    // setting up the probe socket fails.
    UdpPeer squatter("127.0.0.1", link_ports().probe_local);
    ASSERT_TRUE(squatter.ok());
    Args a({"-wdc", "-x"});
    EXPECT_EQ(cmdline_early_run(a.argc(), a.argv()), -1);
    EXPECT_EQ(log_, "waiting datacenter...\nerror!\n");
    link_reset();
}

TEST(CmdlineExit, UnknownOptionEndsTheProcessWith1) {
    Args a({"-x"});
    EXPECT_EXIT(app_cmdline(a.argc(), a.argv()), ::testing::ExitedWithCode(1), "");
}

TEST(CmdlineExit, MkdefEndsTheProcessWith0) {
    const std::string dir = ::testing::TempDir() + "cmdline_exit/";
    std::filesystem::create_directories(dir);
    preset_set_temp_dir(dir);
    Args a({"-mkdef"});
    // The call runs in a child process, so its exit does not end the test program; the folder is
    // made and removed out here.
    EXPECT_EXIT(app_early_cmdline(a.argc(), a.argv()), ::testing::ExitedWithCode(0), "");
    preset_set_temp_dir("");
    std::filesystem::remove_all(dir);
}

} // namespace
