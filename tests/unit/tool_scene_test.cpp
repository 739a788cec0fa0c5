// torvika-tool scene show / diff / check on files written the way the console exports them.
#include <gtest/gtest.h>

#include <cjson/cJSON.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/base/config.h"
#include "app/protocol/defaults.h"
#include "app/protocol/scene_codec.h"
#include "app/protocol/scene_disk.h"
#include "app/tool_cli.h"
#include "platform/posix/host_services.h"
#include "tests/support/scene_files.h"

namespace {

const std::string HEADER = TORVIKA_SOURCE_DIR "/app/protocol/id_32ch.h";
// The id printed as 1/0/12 ID_IN01_FADER in the expected outputs below.
constexpr ParamId IN1_FADER = 75;

struct Result {
    int rc;
    std::string out, err;
};

// Each test starts from base_, edits a copy and writes it through file() or raw_file(). Both note
// the path in made_, which TearDown uses to delete what was written.
class ToolScene : public ::testing::Test {
protected:
    void SetUp() override {
        // Several checkouts may run their tests at once on one machine: names of our own.
        dir_ = ::testing::TempDir() + "tool_scene_test_" + std::to_string(::getpid()) + "_";
        // Never created, so no settings file influences the runs.
        cfg_ = dir_ + "nativecfg.ini";
        nativecfg_set_path(cfg_);
        // With every value at its default, the edits a test makes are the only differences the
        // tool can report.
        defaults_fill(base_.values.data(), base_.values.size());
        base_.name = "Sunday";
    }
    void TearDown() override {
        nativecfg_set_path("");
        for (const std::string& f : made_) std::remove(f.c_str());
    }
    // A file as the console's export writes it (scrambled), or the bytes given as they are.
    std::string file(const std::string& name, const SceneContent& c) {
        const std::string path = dir_ + name;
        // The 3 is the scene number that show and check print back. EXPECT is used because ASSERT
        // cannot return from a function with a result. Using a name twice overwrites the file and
        // lists it twice in made_; the second removal then finds nothing.
        EXPECT_TRUE(scene_disk_write(path, scene_file_build(c, 3, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL)));
        made_.push_back(path);
        return path;
    }
    // For content that must not pass through scene_disk_write, such as a plain unscrambled scene.
    std::string raw_file(const std::string& name, const std::string& bytes) {
        const std::string path = dir_ + name;
        std::ofstream(path, std::ios::binary) << bytes;
        made_.push_back(path);
        return path;
    }
    static Result run(std::vector<std::string> args) {
        // Done before any c_str() is taken, because the insertion moves the strings and would
        // leave earlier pointers dangling. Fixing the language here keeps the expected texts
        // independent of the settings.
        args.insert(args.begin(), {"torvika-tool", "--ids", HEADER, "--lang", "en"});
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        std::ostringstream out, err;
        int rc = tool_cli_run(int(argv.size()), argv.data(), out, err);
        return {rc, out.str(), err.str()};
    }
    std::string dir_, cfg_;
    std::vector<std::string> made_;
    SceneContent base_;
};

TEST_F(ToolScene, ShowListsNamesAndEveryValueAwayFromTheDefaults) {
    SceneContent c = base_;
    c.values[IN1_FADER] = 1000;
    // XOR with a nonzero mask changes the word whatever its default is. Two values therefore
    // differ from the defaults, yet the expected count below stays 1.
    c.values[10] = uint16_t(c.values[10] ^ 0x1234); // a meter word: live, never listed
    c.texts[0] = "Lead Vox";
    const Result r = run({"scene", "show", file("a.scn", c)});
    ASSERT_EQ(r.rc, TOOL_OK) << r.err;
    EXPECT_NE(r.out.find("scene: 3\nname: Sunday\ntext 0: Lead Vox\n"), std::string::npos) << r.out;
    // Pins the count, the id and the name but stops before the value, whose text form is not this
    // test's concern; the JSON run checks the number.
    EXPECT_NE(r.out.find("changed from defaults: 1\n75 1/0/12 ID_IN01_FADER: "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(default "), std::string::npos);

    const Result j = run({"--json", "scene", "show", file("a.scn", c)});
    cJSON* o = cJSON_Parse(j.out.c_str());
    ASSERT_NE(o, nullptr) << j.out;
    const cJSON* changed = cJSON_GetObjectItem(o, "changed");
    // Must end the test on an empty list, because the next line dereferences element 0.
    ASSERT_EQ(cJSON_GetArraySize(changed), 1);
    EXPECT_EQ(cJSON_GetObjectItem(cJSON_GetArrayItem(changed, 0), "value")->valueint, 1000);
    // The JSON form lists all 64 texts, although this test sets just one.
    EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItem(o, "texts")), 64);
    // Frees the whole tree; changed points into it and is invalid from here on.
    cJSON_Delete(o);
}

TEST_F(ToolScene, DiffGroupsTheDifferencesByStrip) {
    SceneContent b = base_;
    b.values[IN1_FADER] = 1000;
    b.texts[40] = "Wedge";
    b.name = "Monday";
    const std::string fa = file("a.scn", base_), fb = file("b.scn", b);
    const Result r = run({"scene", "diff", fa, fb});
    ASSERT_EQ(r.rc, TOOL_OK) << r.err;
    // The closing "[" fixes the order: count, name, texts, then the first group heading. Text 40
    // is empty in the first file, which leaves two spaces before the arrow.
    EXPECT_NE(r.out.find("differing values: 1\nname: Sunday -> Monday\ntext 40:  -> Wedge\n["),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("]\n  75 1/0/12 ID_IN01_FADER: "), std::string::npos) << r.out;
    // A file compared with itself gives the count line alone, with no name, text or group lines.
    EXPECT_EQ(run({"scene", "diff", fa, fa}).out, "differing values: 0\n");

    const Result j = run({"--json", "scene", "diff", fa, fb});
    cJSON* o = cJSON_Parse(j.out.c_str());
    ASSERT_NE(o, nullptr);
    const cJSON* g = cJSON_GetArrayItem(cJSON_GetObjectItem(o, "groups"), 0);
    const cJSON* change = cJSON_GetArrayItem(cJSON_GetObjectItem(g, "changes"), 0);
    EXPECT_EQ(cJSON_GetObjectItem(change, "id")->valueint, IN1_FADER);
    EXPECT_EQ(cJSON_GetObjectItem(change, "b")->valueint, 1000);
    cJSON_Delete(o);
}

TEST_F(ToolScene, CheckRefusesDamagedFilesWithTheirReason) {
    const SceneFileDir damaged("tool-scene");
    for (const DamagedSceneFile& row : damaged_scene_files(damaged, base_)) {
        const Result r = run({"scene", "check", row.path});
        EXPECT_EQ(r.rc, TOOL_FAILED) << row.name;
        EXPECT_TRUE(r.out.empty()) << row.name;
        // In text mode the reason goes to the error stream, led by the path, so a user checking
        // several files can tell which one failed.
        EXPECT_EQ(r.err.rfind("torvika-tool: " + row.path + ": ", 0), 0u) << row.name << ": " << r.err;
        const Result j = run({"--json", "scene", "check", row.path});
        EXPECT_EQ(j.rc, TOOL_FAILED) << row.name;
        // In JSON mode the refusal is an object on the output stream, while the exit code stays
        // TOOL_FAILED.
        EXPECT_NE(j.out.find(std::string("\"ok\":false,\"error\":\"") + row.error + "\""), std::string::npos)
            << row.name << ": " << j.out;
        // Show has to refuse the same files, so a damaged scene is not displayed as if it were
        // whole.
        EXPECT_EQ(run({"scene", "show", row.path}).rc, TOOL_FAILED) << row.name;
    }
    // The counterpart to the loop: a check that refused everything would pass all of the rows
    // above.
    EXPECT_EQ(run({"scene", "check", file("good.scn", base_)}).rc, TOOL_OK);
    const std::string good = scene_file_build(base_, 3, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL);
    EXPECT_EQ(run({"scene", "check", raw_file("plain.scn", good)}).out,
              "ok: scene 3 \"Sunday\", 5941 values, codes and CRCs match\n")
        << "an unscrambled text is read too";
    // An unknown subcommand and a missing second file are argument errors. TOOL_BAD_ARGS sets them
    // apart from a file that was found damaged.
    EXPECT_EQ(run({"scene", "frobnicate", "x"}).rc, TOOL_BAD_ARGS);
    EXPECT_EQ(run({"scene", "diff", "x"}).rc, TOOL_BAD_ARGS);
}

} // namespace
