// Scene jobs, files and the device's security commands of the console core against the simulator:
// export, file, import; loss and silence; password, lock, factory reset and the device name.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/base/config.h"
#include "app/protocol/device_actions.h"
#include "app/protocol/scene_import.h"
#include "app/protocol/scene_job.h"
#include "app/protocol/text_cmd.h"
#include "app/tool_cli.h"
#include "tests/e2e/console_sim_rig.h"

namespace {

// Runs the console's scene jobs and security commands against a simulated mixer and judges each by
// its traces: the frames sent, the simulator's own state, and the toasts and dialog events. SetUp
// puts recorders in place of the UI hooks and gives scene 3 content that no other scene has. The
// helpers start a job and then drive the rig until the job is no longer busy, so a test reads its
// results only after that wait. Most tests export scene 3 first and use that text as the reference
// for what follows.
struct Toast {
    std::string text;
    uint16_t color;
};

class SceneJobSim : public ::testing::Test {
protected:
    ConsoleSimRig rig;
    std::vector<Toast> toasts;
    std::vector<std::string> events;

    // Every hook set here appends to toasts or events, so a test can wait for a callback by
    // watching a vector grow and can check how often it came.
    void SetUp() override {
        text_cmd_reset();
        UiHooks& h = ui_hooks();
        h.toast = [this](const std::string& t, uint16_t c, uint32_t) { toasts.push_back({t, c}); };
        // Copies the recorder assigned just above, so it has to follow that line; blocking toasts
        // then land in the same vector.
        h.toast_blocking = h.toast;
        h.lock_screen_show = [this] { events.push_back("lock screen"); };
        h.lock_screen_close = [this] { events.push_back("lock closed"); };
        h.system_page_set_device_name = [this](const std::string& n) { events.push_back("name " + n); };
        h.factory_reset_dialog_close = [this] { events.push_back("reset closed"); };
        h.password_dialog_close = [this] { events.push_back("password closed"); };
        // Scene 3 unlike any other: values, texts with UTF-8 at the 31-byte limit, a name.
        rig.sim.with_mixer([](SimMixer& m) {
            SimScene& sc = m.scene_mut(3);
            // The product wraps at 65536: entry 1 is 7932, entry 8 is 63365 and entry 9 is 71284 -
            // 65536 = 5748. As 7919 is odd, no two entries of a scene this size are equal, so a
            // chunk stored in the wrong place shows up in the comparison.
            for (size_t i = 0; i < sc.values.size(); ++i) sc.values[i] = uint16_t(i * 7919u + 13u);
            // Even channels carry quotes, which the JSON text has to escape; odd ones carry a
            // three-byte character.
            for (size_t i = 0; i < 64; ++i)
                sc.texts[i] = "Ch" + std::to_string(i) + (i % 2 ? " 鼓" : " \"gtr\"");
            // 28 single bytes and one three-byte character fill the limit exactly, so a cut one
            // byte too early would split the character.
            sc.texts[63] = std::string(28, 'x') + "主"; // 31 bytes
            sc.name = "Gala 演出";
        });
    }

    // True means that the job has ended, well or badly. Whether it succeeded shows in the exported
    // text or in the toast.
    bool idle(uint32_t ms) {
        return rig.run_until([] { return !scene_job_busy(); }, ms);
    }
    // Exports scene s; the file text, or "" when the export failed.
    std::string export_file(int s) {
        // The callback writes to this local by reference, so the wait below must see the job end
        // before the function returns. A callback that is not called leaves the text empty.
        std::string file;
        EXPECT_TRUE(scene_job_export(s, [&](const std::string& text) { file = text; }));
        EXPECT_TRUE(idle(60000));
        return file;
    }
    // A file that cannot be prepared returns false before a job starts. True says that the import
    // began and ended, not that the mixer took it, so callers also look at the toast.
    bool import_file(int s, const std::string& file) {
        SceneContent c;
        if (scene_import_prepare({SceneDiskStatus::Ok, file}, &c).error != SceneFileError::None) return false;
        return scene_job_import(s, c) && idle(60000);
    }
    // Hands out a copy, so a snapshot taken before a job can be compared with the scene
    // afterwards.
    SimScene sim_scene(int n) {
        return rig.sim.with_mixer([n](SimMixer& m) { return m.scene(n); });
    }
    // Counts the commands an import writes with. Reads are not among them, so an export earlier in
    // the same test leaves the count at zero.
    size_t scene_frames() const {
        size_t n = 0;
        for (uint8_t cmd : {CMD_SCENE_VALUES_SET, CMD_SCENE_TEXT_SET, CMD_SCENE_NAME_SET, CMD_SCENE_FINISH})
            n += rig.sent_cmd(cmd).size();
        return n;
    }
};

TEST_F(SceneJobSim, ExportedSceneImportsIntoAnotherByteForByte) {
    const std::string file = export_file(3);
    ASSERT_FALSE(file.empty());
    // The mixer's chunk sequence on the wire, ending (5940,60), (5941,1).
    const auto reads = rig.sent_cmd(CMD_SCENE_VALUES_GET);
    // Starts 0, 60 and so on up to 5940 make 100 requests; the closing one at 5941 is the 101st.
    ASSERT_EQ(reads.size(), 101u);
    // Without the three leading and two trailing bytes the payload is scene 3, count 1 and the
    // start with its high byte first: 0x1735 is 5941.
    EXPECT_EQ(std::vector<uint8_t>(reads[100].begin() + 3, reads[100].end() - 2),
              (std::vector<uint8_t>{3, 1, 0x17, 0x35}));
    EXPECT_TRUE(toasts.empty()) << "success is reported by whoever writes the file";

    ASSERT_TRUE(import_file(5, file));
    // The export left no toast, so this single one belongs to the import.
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, "导入成功!");
    const SimScene a = sim_scene(3), b = sim_scene(5);
    EXPECT_EQ(b.values, a.values);
    EXPECT_EQ(b.texts, a.texts);
    EXPECT_EQ(b.name, "Gala 演出");
    // The console reads the new mode name back.
    EXPECT_TRUE(rig.run_until([] { return std::string(mode_name_get(5)) == "Gala 演出"; }, 5000));

    // The technician's view of the two exported files: whole, and the same scene.
    const std::string pa = ::testing::TempDir() + "scene_job_sim_3.scn",
                      pb = ::testing::TempDir() + "scene_job_sim_5.scn";
    ASSERT_TRUE(scene_disk_write(pa, file));
    ASSERT_TRUE(scene_disk_write(pb, export_file(5)));
    // Puts a program name in front, as main would receive it, and joins exit code, output and
    // errors into one string. A single comparison then also catches an unexpected error text.
    auto tool = [](std::vector<const char*> argv) {
        argv.insert(argv.begin(), "torvika-tool");
        std::ostringstream out, err;
        const int rc = tool_cli_run(int(argv.size()), argv.data(), out, err);
        return std::to_string(rc) + " " + out.str() + err.str();
    };
    EXPECT_EQ(tool({"scene", "check", pb.c_str()}),
              "0 ok: scene 5 \"Gala 演出\", 5941 values, codes and CRCs match\n");
    EXPECT_EQ(tool({"scene", "diff", pa.c_str(), pb.c_str()}), "0 differing values: 0\n");
    std::remove(pa.c_str());
    std::remove(pb.c_str());
}

TEST_F(SceneJobSim, FivePercentLossGivesTheSameFile) {
    const std::string clean = export_file(3);
    ASSERT_FALSE(clean.empty());
    SimFaults f;
    // With 5 percent lost each way, a request and its answer both get through with 0.95 x 0.95,
    // about 0.90. Roughly ten of the 101 reads therefore have to be repeated.
    f.loss_in = f.loss_out = 0.05;
    rig.sim.set_faults(f);
    EXPECT_EQ(export_file(3), clean);
}

TEST_F(SceneJobSim, ShortAnswersAreAskedAgainAndNeverReachTheFile) {
    const std::string clean = export_file(3);
    ASSERT_FALSE(clean.empty());
    // Starts from fresh quirks on each call, so nothing but the given rate is in force.
    auto short_every = [this](int n) {
        rig.sim.with_mixer([n](SimMixer& m) {
            SimQuirks q;
            q.scene_short_every = n;
            m.set_quirks(q);
        });
    };
    short_every(3);
    EXPECT_EQ(export_file(3), clean);
    short_every(1); // a mixer that never gives a whole chunk: no file rather than one with holes
    // Drops earlier toasts so that the count below covers the failing export alone.
    toasts.clear();
    EXPECT_EQ(export_file(3), "");
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].text, "导出失败!");
}

TEST_F(SceneJobSim, ASilentMixerFailsExportAndImportWithoutChangingTheScene) {
    const std::string file = export_file(3);
    ASSERT_FALSE(file.empty());
    const SimScene before = sim_scene(5);
    SimFaults f;
    f.silent = true;
    rig.sim.set_faults(f);
    toasts.clear();
    EXPECT_EQ(export_file(3), "") << "no file";
    // import_file may return true for a job that merely ended, so the toast text has to decide.
    // The failed export has already left a toast, so back() has something to return.
    EXPECT_FALSE(import_file(5, file) && toasts.back().text == "导入成功!");
    ASSERT_EQ(toasts.size(), 2u);
    EXPECT_EQ(toasts[0].text, "导出失败!");
    EXPECT_EQ(toasts[1].text, "导入失败!");
    EXPECT_TRUE(rig.sent_cmd(CMD_SCENE_FINISH).empty()) << "FINISH only follows a whole transfer";
    rig.sim.set_faults(SimFaults{});
    EXPECT_EQ(sim_scene(5).values, before.values);
    EXPECT_EQ(sim_scene(5).name, before.name);
}

TEST_F(SceneJobSim, RefusedFilesNeverReachTheMixer) {
    const std::string file = export_file(3);
    ASSERT_FALSE(file.empty());
    const SimScene before = sim_scene(5);
    // The searched text is 8 characters long, so this is the position of the first hex digit.
    const size_t data_at = file.find("\"data\":\"") + 8;
    std::string short_data = file, bad_hex = file, other_code = file;
    // Eight hex digits are four whole bytes: the rest is still well-formed hex and just the amount
    // of data is wrong.
    short_data.erase(data_at, 8);
    // Here the length stays right and one character is no hex digit.
    bad_hex[data_at + 20] = 'Z';
    other_code.replace(other_code.find("0xE002"), 6, "0xE003");
    const SceneDiskRead refused[] = {{SceneDiskStatus::Ok, "not json"},
                                     {SceneDiskStatus::Ok, short_data},
                                     {SceneDiskStatus::Ok, bad_hex},
                                     {SceneDiskStatus::Ok, other_code},
                                     {SceneDiskStatus::TooLarge, ""}};
    for (const SceneDiskRead& f : refused) {
        // A refused file leaves nothing held, which is why the confirmation after it returns
        // false. Each of the five refusals also gives one toast, counted below.
        EXPECT_NE(scene_import_hold(5, f).error, SceneFileError::None);
        EXPECT_FALSE(scene_import_confirm()) << "the operator's OK has nothing to import";
    }
    // Gives frames that might be queued time to go out; without it a count of zero would prove
    // little.
    rig.run_for(200);
    EXPECT_EQ(scene_frames(), 0u);
    EXPECT_EQ(toasts.size(), 5u);
    EXPECT_EQ(sim_scene(5).values, before.values);

    // The same path with the whole file does reach the mixer.
    ASSERT_EQ(scene_import_hold(5, {SceneDiskStatus::Ok, file}).error, SceneFileError::None);
    ASSERT_TRUE(scene_import_confirm());
    ASSERT_TRUE(idle(60000));
    EXPECT_EQ(toasts.back().text, "导入成功!");
    EXPECT_EQ(sim_scene(5).values, sim_scene(3).values);
}

TEST_F(SceneJobSim, PasswordChangeIsDecidedByTheMixer) {
    // Starting succeeds even with the wrong old password, because the console does not judge it.
    // The result comes with the mixer's answer, which ends the waiting state.
    ASSERT_TRUE(password_change_start("wrong", "stage01"));
    ASSERT_TRUE(rig.run_until([] { return !password_change_waiting(); }, 3000));
    EXPECT_EQ(toasts.back().text, "CHANGE PASSWORD FAIL!");
    EXPECT_EQ(rig.sim.with_mixer([](SimMixer& m) { return m.password(); }), "123456");
    EXPECT_TRUE(events.empty()) << "the dialog stays open";

    ASSERT_TRUE(password_change_start("123456", "stage01"));
    ASSERT_TRUE(rig.run_until([] { return !password_change_waiting(); }, 3000));
    EXPECT_EQ(toasts.back().text, "CHANGE PASSWORD SUCCESS!");
    EXPECT_EQ(rig.sim.with_mixer([](SimMixer& m) { return m.password(); }), "stage01");
    EXPECT_EQ(events, (std::vector<std::string>{"password closed"}));
}

TEST_F(SceneJobSim, LockAndUnlockWithThePassword) {
    ASSERT_TRUE(text_set_lock("123456", true));
    ASSERT_TRUE(rig.run_until([&] { return !events.empty(); }, 3000));
    EXPECT_EQ(events, (std::vector<std::string>{"lock screen"}));
    ASSERT_TRUE(text_set_lock("nope", false));
    // Locking gave no toast, so the first one to appear is the refusal of the wrong password.
    ASSERT_TRUE(rig.run_until([&] { return !toasts.empty(); }, 3000));
    EXPECT_EQ(toasts.back().text, "FAIL!");
    EXPECT_TRUE(rig.sim.with_mixer([](SimMixer& m) { return m.locked(); }));
    ASSERT_TRUE(text_set_lock("123456", false));
    ASSERT_TRUE(rig.run_until([&] { return events.size() == 2; }, 3000));
    EXPECT_EQ(events.back(), "lock closed");
}

TEST_F(SceneJobSim, FactoryResetRestoresTheMixerAndTheConsoleReadsItBack) {
    ASSERT_TRUE(rig.full_sync(20000));
    rig.sim.with_mixer([](SimMixer& m) { m.set_param_quiet(4634, 77); });
    // The simulator was changed behind the console's back, so the console has to ask for the
    // value. Seeing 77 here proves that the default read later is not simply the old copy.
    dc_request(4634);
    ASSERT_TRUE(rig.run_until([] { return dc_get(4634) == 77; }, 3000));
    events.clear();
    ASSERT_TRUE(factory_reset_start());
    ASSERT_TRUE(rig.run_until([&] { return !factory_reset_waiting(); }, 5000));
    EXPECT_EQ(events, (std::vector<std::string>{"reset closed"}));
    EXPECT_EQ(rig.sim.with_mixer([](SimMixer& m) { return m.param(4634); }), dc_default(4634));
    // The one value could be back before the rest, so the wait also asks for the whole read to be
    // finished.
    EXPECT_TRUE(rig.run_until([] { return dc_get(4634) == dc_default(4634) && dc_read_finished(); }, 20000));
}

TEST_F(SceneJobSim, TheDeviceNameShownIsTheMixers) {
    ASSERT_TRUE(device_name_change(std::string(32, 'F')));
    // Waits for two name events and compares the last, which must be the mixer's 31 characters and
    // not the 32 typed.
    ASSERT_TRUE(rig.run_until([&] { return events.size() >= 2; }, 3000));
    EXPECT_EQ(events.back(), "name " + std::string(31, 'F')) << "cut to what the mixer keeps";
    EXPECT_EQ(rig.sim.with_mixer([](SimMixer& m) { return m.text("DEVNAME"); }), std::string(31, 'F'));

    events.clear();
    ASSERT_TRUE(device_name_change("")); // the mixer refuses an empty name
    ASSERT_TRUE(rig.run_until([&] { return !events.empty(); }, 3000));
    // The refused change still brings one name event, carrying the name the mixer kept.
    EXPECT_EQ(events, (std::vector<std::string>{"name " + std::string(31, 'F')}));
}

} // namespace
