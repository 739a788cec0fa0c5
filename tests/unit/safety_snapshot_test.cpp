/*
 * Exercises the whole-mixer snapshot against a mirror filled by hand: it must be a readable scene
 * file, only the newest ones may stay on disk, and a restore must write back just the values that
 * differ. Each test starts after a finished full read, because no snapshot is taken while a read
 * is running. Later changes are fed in as values received from the mixer. A restore then queues
 * writes, and its progress moves only when those writes are acknowledged and the restore is
 * polled.
 */
#include "app/protocol/safety_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/base/config.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/scene_codec.h"
#include "app/protocol/scene_disk.h"
#include "app/protocol/undo_journal.h"
#include "platform/posix/host_services.h"
#include "tests/support/dc_test_env.h"

namespace fs = std::filesystem;

namespace {

const ParamId FADER3 = param_id(STRIP_INPUT, 3, FIELD_FADER);
const ParamId MUTE7 = param_id(STRIP_INPUT, 7, FIELD_ON);
const ParamId BUS_FADER = param_id(STRIP_BUS, 2, FIELD_FADER);

class SafetySnapshot : public ::testing::Test {
protected:
    DcTestEnv env;
    FakeTick clock{1000};
    fs::path dir;

    void SetUp() override {
        // mkdtemp overwrites the XXXXXX in place, so it needs a writable buffer. The directory is
        // new for each test, so tests running side by side do not see each other's snapshots.
        std::string tmpl = (fs::temp_directory_path() / "torvika-snap-XXXXXX").string();
        dir = mkdtemp(tmpl.data());
        // The config path also decides where snapshots go: the tests find them in "snapshots"
        // beside this file.
        nativecfg_set_path((dir / "nativecfg.ini").string());
        read_whole_mixer();
    }
    void TearDown() override {
        nativecfg_set_path("");
        fs::remove_all(dir);
    }
    // A full read that completed: the mirror holds the mixer.
    static void read_whole_mixer() {
        // The order matters. The first clear empties the pending requests so that the second check
        // can finish the read, and only then are the strip names asked for. A failed ASSERT
        // returns from this helper alone, but inside SetUp it also makes gtest skip the test body.
        dc_request_params();
        dc_check_completion();
        dc_complete_set(true);
        dc_clear_pending();
        dc_check_completion();
        ASSERT_TRUE(dc_read_finished());
        ASSERT_TRUE(dc_name_reads_any()) << "the strip names are asked for last";
        dc_clear_pending(); // and answered
    }
    // The mixer took every write.
    static void ack_all(const std::vector<ParamId>& ids) {
        // Acknowledging with the mirror's current value says that the mixer took exactly what was
        // written.
        for (ParamId id : ids) dc_ack_write(id, dc_get(id));
    }
    // Uses EXPECT because ASSERT needs a void function. After a failure the caller still gets a
    // SceneContent, which may be just the default one.
    static SceneContent read_back(const std::string& path) {
        SceneContent c;
        const SceneDiskRead file = scene_disk_read(path);
        EXPECT_EQ(file.status, SceneDiskStatus::Ok) << path;
        EXPECT_EQ(scene_file_parse(file.text, cfg::DEVICE_TYPE, cfg::DEVICE_MODEL, &c).error,
                  SceneFileError::None)
            << path;
        return c;
    }
};

TEST_F(SafetySnapshot, IsASceneFileOfTheMirrorNamedByTimeAndAction) {
    dc_receive_value(FADER3, 4321);
    dc_strip_name_received(5, "Bass DI", 7);
    const std::string path = snapshot_take(SnapshotAction::Copy);
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(fs::path(path).parent_path(), dir / "snapshots");
    EXPECT_TRUE(path.ends_with("-copy.scn")) << path;
    EXPECT_EQ(snapshot_list(), std::vector<std::string>{path});

    const SceneContent c = read_back(path);
    // ASSERT stops at the first wrong id instead of reporting a failure for each id after it.
    for (ParamId id = 0; id < PARAM_COUNT; ++id) ASSERT_EQ(c.values[id], dc_get(id)) << "id " << id;
    EXPECT_EQ(c.texts[5], "Bass DI");
    EXPECT_TRUE(snapshot_recall_path().empty()) << "only a recall can be undone from its toast";
}

TEST_F(SafetySnapshot, NoneWhileTheMirrorIsIncomplete) {
    // A new read makes the mirror incomplete again, even though SetUp finished one before.
    dc_request_params(); // a full read running (after a recall, after connecting)
    EXPECT_EQ(snapshot_take(SnapshotAction::Recall, 3), "");
    EXPECT_TRUE(snapshot_list().empty());
    EXPECT_TRUE(snapshot_recall_path().empty());
}

TEST_F(SafetySnapshot, TheNewestTwentyAreKept) {
    std::vector<std::string> taken;
    // Five more than the limit are taken back to back, so the oldest five, indexes 0 to 4, must
    // go. The list runs from newest to oldest, which puts taken[5] at its end.
    for (int k = 0; k < SNAPSHOT_KEEP + 5; ++k) {
        taken.push_back(snapshot_take(k % 2 ? SnapshotAction::Reset : SnapshotAction::Import, 2));
        ASSERT_FALSE(taken.back().empty());
    }
    const std::vector<std::string> kept = snapshot_list();
    ASSERT_EQ(kept.size(), size_t(SNAPSHOT_KEEP));
    EXPECT_EQ(kept.front(), taken.back());
    EXPECT_EQ(kept.back(), taken[5]);
    for (int k = 0; k < 5; ++k) EXPECT_FALSE(fs::exists(taken[size_t(k)])) << taken[size_t(k)];
    // Files that are not ours stay.
    std::ofstream(dir / "snapshots" / "notes.txt") << "x";
    // One more snapshot makes the clean-up run again, now with a foreign file in the folder.
    snapshot_take(SnapshotAction::Send);
    EXPECT_TRUE(fs::exists(dir / "snapshots" / "notes.txt"));
}

// Restoring writes exactly what differs, leaves what is not a setting (meters, the scene number,
// status words) alone, is one undo step, and counts the mixer's acknowledgements.
TEST_F(SafetySnapshot, RestoreWritesOnlyTheDifferencesWithProgress) {
    const uint16_t fader = dc_get(FADER3), mute = dc_get(MUTE7), bus = dc_get(BUS_FADER);
    const std::string path = snapshot_take(SnapshotAction::Recall, 4);
    ASSERT_EQ(snapshot_recall_path(), path);
    // The recall changed these at the mixer.
    dc_receive_value(FADER3, uint16_t(fader + 100));
    // Flipped rather than set, so it differs from the snapshot whatever the value was.
    dc_receive_value(MUTE7, mute == 0 ? 1 : 0);
    dc_receive_value(BUS_FADER, uint16_t(bus + 7));
    dc_receive_value(4979, 4);    // the current scene
    dc_receive_value(20, 0x1234); // a meter word
    // Status words the mixer reports (the online lock, the player's holder): not the mix's.
    dc_receive_value(1, uint16_t(dc_get(1) + 1));
    dc_receive_value(5284, uint16_t(dc_get(5284) + 1));
    dc_strip_name_received(9, "Vox", 3);
    env.announced.clear();

    ASSERT_EQ(snapshot_undo_recall(), RestoreStart::Started);
    const std::vector<ParamId> expected = {FADER3, MUTE7, BUS_FADER};
    std::vector<ParamId> pending;
    // Scans the full id range, so an unwanted write to a meter, status word or scene number would
    // show up too. The ids come out ascending, which is why the expected list is sorted before
    // comparing.
    for (ParamId id = 0; id < PARAM_COUNT; ++id)
        if (dc_send_pending(id)) pending.push_back(id);
    std::vector<ParamId> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(pending, sorted);
    EXPECT_EQ(dc_get(FADER3), fader);
    EXPECT_EQ(dc_get(MUTE7), mute);
    EXPECT_EQ(dc_get(4979), 4);
    EXPECT_STREQ(strip_name_get(9), "");

    RestoreProgress p = snapshot_restore_poll();
    EXPECT_TRUE(p.active);
    // Three parameters and one strip name make four. The name is not among the pending parameters,
    // so it already counts as done.
    EXPECT_EQ(p.total, 4);
    EXPECT_EQ(p.done, 1) << "the name goes by its own queue";
    ack_all({FADER3, MUTE7});
    p = snapshot_restore_poll();
    // The name plus two acknowledged parameters make three of four.
    EXPECT_EQ(p.done, 3);
    EXPECT_FALSE(p.finished);
    ack_all({BUS_FADER});
    p = snapshot_restore_poll();
    EXPECT_TRUE(p.finished);
    EXPECT_FALSE(p.active);
    EXPECT_EQ(p.given_up, 0);

    EXPECT_EQ(undo_step_count(), 1u);
    // One undo takes back all four writes, the name included, and returns to the state the recall
    // had left.
    const UndoResult r = undo_undo();
    EXPECT_EQ(r.written, 4);
    EXPECT_EQ(dc_get(FADER3), fader + 100);
    EXPECT_STREQ(strip_name_get(9), "Vox");
}

TEST_F(SafetySnapshot, RestoreWaitsForTheReadAfterARecall) {
    const uint16_t fader = dc_get(FADER3);
    const std::string path = snapshot_take(SnapshotAction::Recall, 1);
    // While this read runs the mirror cannot be compared with the file, so the restore is accepted
    // but queues nothing yet.
    dc_request_params(); // the console reads the recalled scene
    dc_receive_value(FADER3, uint16_t(fader + 1));
    ASSERT_EQ(snapshot_restore_start(path), RestoreStart::Waiting);
    EXPECT_FALSE(dc_send_pending(FADER3));
    EXPECT_TRUE(snapshot_restore_poll().waiting);
    EXPECT_EQ(snapshot_restore_start(path), RestoreStart::Busy);
    read_whole_mixer();
    // The first poll after the read does the comparison. Only the fader differs, so the total is
    // 1.
    const RestoreProgress p = snapshot_restore_poll();
    EXPECT_FALSE(p.waiting);
    EXPECT_EQ(p.total, 1);
    EXPECT_EQ(dc_get(FADER3), fader);

    // The write is still unacknowledged. An empty path also gets Busy, so a running restore is
    // checked before the path.
    EXPECT_EQ(snapshot_restore_start(""), RestoreStart::Busy) << "one restore at a time";
    ack_all({FADER3});
    // The poll after the last acknowledgement ends the restore. Without it the next start would
    // still be Busy instead of reaching the file.
    snapshot_restore_poll();
    EXPECT_EQ(snapshot_restore_start((dir / "missing.scn").string()), RestoreStart::NoSnapshot);
    std::ofstream(dir / "bad.scn") << "not a scene";
    EXPECT_EQ(snapshot_restore_start((dir / "bad.scn").string()), RestoreStart::NoSnapshot);
}

// A mixer with another name or address clears the journal and the snapshots; the same one (also
// after a restart, which forgets everything in memory) keeps them.
TEST_F(SafetySnapshot, AnotherMixerClearsJournalAndSnapshots) {
    struct Row {
        const char* name;
        const char* mixer;
        uint32_t address;
        bool cleared;
    } rows[] = {
        {"the same mixer", "FOH", 0x0100007F, false},
        {"another name", "MON", 0x0100007F, true},
        {"another address", "FOH", 0x0200007F, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row starts without files, so a snapshot from the row before cannot affect the
        // result.
        fs::remove_all(dir / "snapshots");
        snapshot_mixer_seen("FOH", 0x0100007F);
        const std::string path = snapshot_take(SnapshotAction::Recall, 2);
        // A local change gives the journal a step, so the row can tell a kept journal from a
        // cleared one.
        dc_set(FADER3, uint16_t(dc_get(FADER3) + 1));
        snapshot_reset(); // a restart keeps only the files
        snapshot_mixer_seen(r.mixer, r.address);
        EXPECT_EQ(fs::exists(path), !r.cleared) << r.name;
        EXPECT_EQ(undo_can_undo(), !r.cleared) << r.name;
        // The "same mixer" row keeps its step, which must not leak into the next row.
        undo_clear();
    }
    // Renamed by the operator from this console: still the same mixer, now under its new name.
    snapshot_mixer_seen("FOH", 0x0100007F);
    const std::string kept = snapshot_take(SnapshotAction::Copy);
    // The announcement covers one name change and is used up by "Stage". Going back to "FOH" is
    // then an unannounced change and clears the files.
    snapshot_mixer_rename_expected();
    snapshot_mixer_seen("Stage", 0x0100007F);
    EXPECT_TRUE(fs::exists(kept));
    snapshot_mixer_seen("FOH", 0x0100007F);
    EXPECT_FALSE(fs::exists(kept)) << "only the one expected rename is taken as the same mixer";
}

} // namespace
