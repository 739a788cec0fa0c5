// The show file in the core: opened into the datacenter without a mixer or held beside one,
// edits counted against the file, saved through the codec so that an unedited show comes back
// value for value and name for name, and refused files leaving everything as it was.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/scene_disk.h"
#include "app/protocol/scene_load.h"
#include "app/protocol/show_send.h"
#include "app/protocol/transport.h"
#include "app/protocol/undo_journal.h"
#include "app/show_file.h"
#include "tests/support/dc_test_env.h"
#include "tests/support/scene_files.h"

namespace {

const ParamId IN1_FADER = param_id(STRIP_INPUT, 0, FIELD_FADER);
constexpr ParamId METER = 10, PLAYER_CLAIM = 5290;

class ShowFile : public ::testing::Test {
protected:
    void SetUp() override {
        device_ip = 0; // no mixer chosen
        show_ = default_scene("Sunday service");
        show_.values[IN1_FADER] = 1234;
        show_.values[METER] = 0x3131;
        show_.texts[0] = "Lead Vox";
        show_.texts[63] = "主扩";
        path_ = dir_.write("sunday.scn", show_, 5);
    }
    void TearDown() override { device_ip = 0; }
    static SceneContent load(const std::string& path) {
        SceneContent c;
        EXPECT_EQ(scene_file_load(path, &c).error, SceneFileError::None) << path;
        return c;
    }
    DcTestEnv env_;
    SceneFileDir dir_{"show-file"};
    SceneContent show_;
    std::string path_;
};

TEST_F(ShowFile, OpensIntoTheDatacenterAndAnUneditedSaveIsTheSameFile) {
    ASSERT_EQ(show_open(path_).error, SceneFileError::None);
    EXPECT_EQ(show_where(), ShowWhere::Datacenter);
    EXPECT_EQ(show_file_name(), "sunday.scn");
    EXPECT_EQ(dc_get(IN1_FADER), 1234);
    EXPECT_STREQ(strip_name_get(63), "主扩");
    EXPECT_FALSE(dc_send_any()) << "a file is not a change to send";
    EXPECT_FALSE(show_modified());

    std::string error;
    ASSERT_TRUE(show_save_as(dir_.path("copy.scn"), &error)) << error;
    EXPECT_EQ(scene_disk_read(dir_.path("copy.scn")).text, scene_disk_read(path_).text)
        << "number, name, every value and name as the file had them";
    EXPECT_EQ(show_path(), dir_.path("copy.scn"));
}

TEST_F(ShowFile, EditsOfSettingsMarkTheShowAndSaveClearsTheMark) {
    ASSERT_EQ(show_open(path_).error, SceneFileError::None);
    // The console's own live words are not the show's: they neither mark it nor reach the file.
    dc_store(METER, 0x0707);
    dc_store(PLAYER_CLAIM, 1);
    EXPECT_FALSE(show_modified());

    dc_set(IN1_FADER, 800);
    EXPECT_TRUE(show_modified());
    dc_set(IN1_FADER, 1234);
    EXPECT_FALSE(show_modified()) << "back to the file's value";
    strip_name_set(5, "Kick");
    EXPECT_TRUE(show_modified());

    std::string error;
    ASSERT_TRUE(show_save(&error)) << error;
    EXPECT_FALSE(show_modified());
    const SceneContent back = load(path_);
    EXPECT_EQ(back.texts[5], "Kick");
    EXPECT_EQ(back.values[METER], 0x3131);
    EXPECT_EQ(back.values[PLAYER_CLAIM], show_.values[PLAYER_CLAIM]);
    EXPECT_EQ(back.name, "Sunday service");
}

TEST_F(ShowFile, AFailedSaveKeepsTheEditsAndThePath) {
    ASSERT_EQ(show_open(path_).error, SceneFileError::None);
    dc_set(IN1_FADER, 800);
    std::string error;
    EXPECT_FALSE(show_save_as(dir_.path("no/such/folder/x.scn"), &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(show_modified());
    EXPECT_EQ(show_path(), path_);
}

TEST_F(ShowFile, RefusedFilesChangeNothing) {
    ASSERT_EQ(show_open(path_).error, SceneFileError::None);
    dc_set(IN1_FADER, 800);
    for (const DamagedSceneFile& row : damaged_scene_files(dir_, show_)) {
        const SceneFileInfo info = show_open(row.path);
        EXPECT_STREQ(scene_file_error_name(info.error), row.error) << row.name;
        EXPECT_FALSE(info.detail.empty()) << row.name;
        EXPECT_EQ(show_path(), path_) << row.name;
        EXPECT_EQ(dc_get(IN1_FADER), 800) << row.name;
        EXPECT_TRUE(show_modified()) << row.name;
    }
}

TEST_F(ShowFile, NewShowStartsFromTheDefaultsWithoutAPath) {
    dc_set(IN1_FADER, 800);
    show_new();
    EXPECT_EQ(show_where(), ShowWhere::Datacenter);
    EXPECT_EQ(dc_get(IN1_FADER), dc_default(IN1_FADER));
    EXPECT_FALSE(show_modified());
    std::string error;
    EXPECT_FALSE(show_save(&error)) << "nowhere to save yet";
    ASSERT_TRUE(show_save_as(dir_.path("new.scn"), &error)) << error;
    EXPECT_EQ(load(dir_.path("new.scn")).values[IN1_FADER], dc_default(IN1_FADER));
}

// Opening, starting or taking back a show starts a new document: no undo step reaches across it
// (the names it stores are not renames), so Ctrl+Z can never put the last show's values into it.
TEST_F(ShowFile, LoadingAShowLeavesNothingToUndo) {
    const std::vector<std::function<void()>> loads = {
        [&] { ASSERT_EQ(show_open(path_).error, SceneFileError::None); },
        [] { show_new(); },
        [] {
            device_ip = 0x0100007F;
            show_detach();
            device_ip = 0;
            show_attach();
        },
    };
    for (size_t k = 0; k < loads.size(); ++k) {
        dc_set(IN1_FADER, uint16_t(100 + k));
        strip_name_set(5, "Keys");
        ASSERT_TRUE(undo_can_undo());
        loads[k]();
        EXPECT_FALSE(undo_can_undo()) << "load " << k;
    }
}

// Beside a mixer the datacenter is the mixer's: a show opened then is held apart, and a show
// running in the datacenter is taken out, edits and all, before a mixer is connected.
TEST_F(ShowFile, BesideAMixerTheShowIsHeldApart) {
    ASSERT_EQ(show_open(path_).error, SceneFileError::None);
    dc_set(IN1_FADER, 800);
    device_ip = 0x0100007F;
    show_detach();
    EXPECT_EQ(show_where(), ShowWhere::Held);
    dc_set(IN1_FADER, 5);
    strip_name_set(0, "mixer's");
    EXPECT_EQ(show_content().values[IN1_FADER], 800);
    EXPECT_EQ(show_content().texts[0], "Lead Vox");
    EXPECT_TRUE(show_modified()) << "the edit made before connecting is still unsaved";

    // Back without a mixer, the pages edit the show again, not the mixer's old values.
    device_ip = 0;
    show_attach();
    EXPECT_EQ(show_where(), ShowWhere::Datacenter);
    EXPECT_EQ(dc_get(IN1_FADER), 800);
    EXPECT_STREQ(strip_name_get(0), "Lead Vox");
    EXPECT_TRUE(show_modified());

    device_ip = 0x0100007F;
    ASSERT_EQ(show_open(dir_.write("other.scn", default_scene("Other"))).error, SceneFileError::None);
    EXPECT_EQ(show_where(), ShowWhere::Held);
    EXPECT_EQ(dc_get(IN1_FADER), 800) << "the datacenter is left as it was";
    EXPECT_EQ(show_content().name, "Other");
}

} // namespace
