/*
 * Drives tool_cli_run in process and compares the exit code and the exact bytes of both output
 * streams. Arguments go through run(), which builds an argv and returns a Result; two tables cover
 * commands that succeed and argument lists that are refused, and separate tests cover the full
 * defaults list, the language setting and the preset file. The tests share the settings path,
 * which lives outside the fixture object: SetUp points it at a temporary file that does not exist,
 * so the default language is fixed unless a test writes that file.
 */
#include "app/tool_cli.h"

#include "app/protocol/defaults.h"
#include "platform/posix/host_services.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Passed to --ids so that ids can be looked up by name and printed with one. The path is joined by
// literal concatenation, so the macro has to expand to a string literal.
const std::string HEADER = TORVIKA_SOURCE_DIR "/app/protocol/id_32ch.h";

struct Result {
    int rc;
    std::string out, err;
};

class ToolCli : public ::testing::Test {
protected:
    void SetUp() override {
        cfg_ = ::testing::TempDir() + "tool_cli_test.ini";
        // A file left behind by an aborted run could carry a LANG entry and change the text every
        // case without --lang expects.
        std::remove(cfg_.c_str());
        nativecfg_set_path(cfg_); // no settings file: the language is "zh-cn"
    }
    void TearDown() override {
        // The path would outlive this fixture and leak into the next test of the same process if
        // it were left in place.
        nativecfg_set_path("");
        std::remove(cfg_.c_str());
    }
    // Supplies argv[0] itself, so a case lists just what a user would type after the program name.
    // The pointers borrow from args, which outlives the call, and argv has no closing null
    // pointer: the tool has to go by the count.
    static Result run(const std::vector<std::string>& args) {
        std::vector<const char*> argv = {"torvika-tool"};
        for (const std::string& a : args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        int rc = tool_cli_run(static_cast<int>(argv.size()), argv.data(), out, err);
        return {rc, out.str(), err.str()};
    }
    std::string cfg_;
};

// Ends every line with a newline, the last one too, because the outputs are compared byte for
// byte.
std::string lines(std::initializer_list<const char*> l) {
    std::string s;
    for (const char* x : l) s += std::string(x) + "\n";
    return s;
}

TEST_F(ToolCli, CommandsPrintStableOutput) {
    // The name serves the failure messages alone; args and out decide the result.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string out;
    };
    // Raw levels near 0 dB count tenths: "-12.5dB" is 1200 - 125 = 1075, while "12" would be 1320
    // and is held at 1300. Mode 2 sets the top bit, 32768 + 1200 = 33968. Formatting drops flag
    // bits: 0x80C5 keeps 0xC5 = 197, shown as 19.7Hz, and one step lower reads OFF. Field 252 is a
    // role that resolves to a real field, 72 for 3/16 and 12 for 1/0; so 1/0/252 is id 75 again,
    // and the last JSON case prints two keys for three arguments.
    const Case cases[] = {
        {"param by number",
         {"param", "75", "--ids", HEADER},
         lines({"id: 75", "owner: 1", "index: 0", "field: 12", "unit: 15", "name: ID_IN01_FADER",
                "default: 0", "default_text: -∞"})},
        {"param by role code of the main bus",
         {"param", "3/16/252", "--ids", HEADER},
         lines({"id: 4634", "owner: 3", "index: 16", "field: 72", "unit: 15", "name: ID_MAIN_L_FADER",
                "default: 1200", "default_text: 0.0dB"})},
        {"param by name, English",
         {"--lang", "en", "param", "ID_FX1_TYPE", "--ids", HEADER},
         lines({"id: 2753", "owner: 2", "index: 0", "field: 229", "unit: 28", "name: ID_FX1_TYPE",
                "default: 1", "default_text: REVERB HALL"})},
        {"param in hex, no names beyond the header",
         {"param", "0x13AD"},
         lines({"id: 5037", "owner: 4", "index: 5", "field: 236", "unit: 15", "name: ID_UNDEF", "default: 0",
                "default_text: -∞"})},
        {"param json",
         {"--json", "param", "2755", "--lang", "en", "--ids", HEADER},
         R"({"id":2755,"owner":2,"index":0,"field":231,"unit":30,"name":"ID_FX1_PARAM2","default":78,)"
         R"("default_text":"7.8s"})"
         "\n"},
        {"format level", {"format", "75", "1200"}, "0.0dB\n"},
        {"format level, only the level bits count", {"format", "75", "0x4000"}, "-∞\n"},
        {"format pan", {"format", "1/0/11", "99"}, "L 1%\n"},
        {"format pan centre", {"format", "1/0/11", "100"}, "L = R\n"},
        {"format high-pass off", {"format", "1/0/49", "0x80C4"}, "OFF\n"},
        {"format high-pass tenths", {"format", "1/0/49", "0x80C5"}, "19.7Hz\n"},
        {"format effect parameter by type", {"format", "2754", "10", "--fx-type", "6"}, "50ms\n"},
        {"format effect parameter, default type", {"format", "2755", "78"}, "7.8s\n"},
        {"format keeps one line", {"--lang", "en", "format", "1/0/48", "8"}, "BUTTER WORTH\n"},
        {"format Chinese by default", {"format", "1/0/48", "8"}, "巴特沃斯\n"},
        {"format json", {"--json", "format", "75", "1200"}, "{\"text\":\"0.0dB\"}\n"},
        {"help",
         {"--help"},
         "usage: torvika-tool [--json] [--lang en|zh-cn] [--ids PATH] (param ID | format ID RAW "
         "[--fx-type N] | parse ID TEXT [--mode N] [--current RAW] | step ID RAW DIRECTION [--mode N] "
         "[--fx-type N] "
         "| defaults [ID...] | preset PATH | scene show FILE | scene diff A B | scene check FILE)\n"},
        {"parse dB", {"parse", "75", "-12.5dB"}, "1075\n"},
        {"parse after --", {"parse", "75", "--", "-12.5 dB"}, "1075\n"},
        {"parse clamps", {"parse", "75", "12", "--current", "777"}, "1300\n"},
        {"parse garbage keeps current", {"parse", "75", "garbage", "--current", "777"}, "777\n"},
        {"parse json", {"--json", "parse", "75", "0"}, "{\"raw\":1200}\n"},
        {"step from -inf", {"step", "75", "0", "up"}, "100\n"},
        {"step down", {"step", "75", "1200", "-1"}, "1194\n"},
        {"step P mark", {"step", "75", "1200", "1", "--mode", "2"}, "33968\n"},
        {"step stops at the type's maximum", {"step", "2754", "135", "up", "--fx-type", "8"}, "135\n"},
        {"step json", {"--json", "step", "2754", "10", "up", "--fx-type", "6"}, "{\"raw\":11}\n"},
        {"defaults listed",
         {"defaults", "0", "75", "4634", "4853"},
         lines({"0: 0", "75: 0", "4634: 1200", "4853: 900"})},
        {"defaults json", {"--json", "defaults", "75", "1/0/252", "4634"}, "{\"75\":0,\"4634\":1200}\n"},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the rows after it. A successful
    // command also has to leave the error stream empty.
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.rc, TOOL_OK) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.name;
        EXPECT_EQ(r.err, "") << c.name;
    }
}

// Refusal is all or nothing: the output stream stays empty even when part of the input was good,
// as in the defaults row where id 1 is valid and 99999 is not.
TEST_F(ToolCli, BadArgumentsGiveOneLineAndExitCode2) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    // Several rows sit just past a limit: ids end at 5940, so 5941 fails, and raw values are 16
    // bits wide, so 65536 fails. Others are valid elsewhere: field 72 exists on 3/16 but not on
    // the input 1/0, --mode belongs to parse and step but not to param, and --fx-type to format
    // and step but not to parse.
    const Case cases[] = {
        {"no command", {}},
        {"unknown command", {"bogus"}},
        {"unknown option", {"--bogus", "param", "1"}},
        {"missing id", {"param"}},
        {"extra argument", {"format", "75", "1200", "9"}},
        {"id past the end", {"param", "5941"}},
        {"id neither decimal nor 0x", {"param", "12a"}},
        {"unknown name", {"param", "ID_NOPE", "--ids", HEADER}},
        {"triple with two parts", {"param", "1/0"}},
        {"owner 7", {"param", "7/0/0"}},
        {"input index 34", {"param", "1/34/0"}},
        {"bus field on an input", {"param", "1/0/72"}},
        {"effect field without parameter", {"param", "2/0/236"}},
        {"role code on a mute group", {"param", "5/0/252"}},
        {"raw too large", {"format", "75", "65536"}},
        {"raw missing", {"format", "75"}},
        {"direction", {"step", "75", "0", "sideways"}},
        {"language", {"--lang", "fr", "param", "1"}},
        {"option without value", {"param", "1", "--lang"}},
        {"mode not a number", {"step", "75", "0", "1", "--mode", "x"}},
        {"option of another command", {"param", "75", "--mode", "1"}},
        {"fx type on parse", {"parse", "75", "0", "--fx-type", "1"}},
        {"current too large", {"parse", "75", "0", "--current", "70000"}},
        {"bad id among defaults", {"defaults", "1", "99999"}},
        {"preset without path", {"preset"}},
        {"unreadable id header", {"param", "1", "--ids", TORVIKA_SOURCE_DIR "/no/such/id_32ch.h"}},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.rc, TOOL_BAD_ARGS) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        // rfind with position 0 matches at the start or not at all. Together with the newline
        // count below it pins one prefixed message line.
        EXPECT_EQ(r.err.rfind("torvika-tool: ", 0), 0u) << c.name << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
    }
}

TEST_F(ToolCli, DefaultsWithoutArgumentsListEveryId) {
    Result r = run({"defaults"});
    ASSERT_EQ(r.rc, TOOL_OK);
    std::istringstream in(r.out);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // n is both the line counter and the id expected next, so a gap, a repeat or a wrong order
        // stops the test at the first bad line. The ": " keeps id 1 from matching a line for id
        // 10.
        ASSERT_EQ(line.rfind(std::to_string(n) + ": ", 0), 0u) << line;
        ++n;
    }
    // Ids 0 to 5940, in step with the refusal of 5941 above.
    EXPECT_EQ(n, 5941);
}

TEST_F(ToolCli, LanguageDefaultsToTheSettingsFile) {
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the tool reads it. SetUp set the path earlier, so the language must be looked up
    // after that point. The second call shows that --lang wins over the file.
    std::ofstream(cfg_) << "[app]\nLANG=en\n";
    EXPECT_EQ(run({"format", "2753", "1"}).out, "REVERB HALL\n");
    EXPECT_EQ(run({"--lang", "zh-cn", "format", "2753", "1"}).out, "大厅混响\n");
}

TEST_F(ToolCli, PresetWritesTwelveBlocks) {
    const std::string path = ::testing::TempDir() + "tool_cli_preset.bin";
    std::remove(path.c_str());
    Result r = run({"preset", path});
    ASSERT_EQ(r.rc, TOOL_OK) << r.err;
    // 196608 bytes over twelve blocks makes 16384 bytes a block.
    EXPECT_EQ(r.out, "path: " + path + "\nsize: 196608\n");
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    // Has to stop the test on a short file: std::equal below gets no end for its second range and
    // would read past the vector.
    ASSERT_EQ(bytes.size(), PRESET_FILE_SIZE);
    std::vector<uint8_t> block(PRESET_BLOCK_SIZE);
    // One reference block is enough, since every block in the file has to be the same.
    preset_block_build(block.data());
    for (int k = 0; k < PRESET_BLOCK_COUNT; ++k)
        EXPECT_TRUE(std::equal(block.begin(), block.end(), bytes.begin() + k * PRESET_BLOCK_SIZE)) << k;
    std::remove(path.c_str());

    // The arguments are well formed and the write is what fails, so the code is TOOL_FAILED and
    // not TOOL_BAD_ARGS.
    Result bad = run({"preset", ::testing::TempDir() + "no/such/dir/preset.bin"});
    EXPECT_EQ(bad.rc, TOOL_FAILED);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err.rfind("torvika-tool: ", 0), 0u);
}

} // namespace
