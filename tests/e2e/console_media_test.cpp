// The console's media client against the simulated media unit: status, player commands and the
// folder walk of the simulated USB stick.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/protocol/media_client.h"
#include "tests/e2e/console_sim_rig.h"

namespace {

// Climbs from the folder to the root, putting each name in front of what is already there. The
// node without a parent adds nothing, so a null or root folder gives an empty string and a folder
// "Disc 2" inside "Album" gives "/Album/Disc 2".
std::string folder_path(const FolderNode* f) {
    std::string p;
    for (; f && f->parent; f = f->parent) p = "/" + std::string(f->name) + p;
    return p;
}

class ConsoleMedia : public ::testing::Test {
protected:
    explicit ConsoleMedia(SimUsbTree tree = SimUsbTree::built_in())
        : rig(rig_sim_config(), SimMixer({}, tree)) {}

    // Runs after the rig's constructor, whose core_reset comes first, so the hooks set here are in
    // place before the first request goes out. The dispatcher then hands media frames and poll
    // turns to the media client.
    void SetUp() override {
        media_init();
        dispatch_env().media_frame = [](const uint8_t* f, size_t n) { media_on_status_frame(f, n); };
        dispatch_env().media_poll = [] { media_poll(); };
        MediaCallbacks cb;
        cb.on_file_found = [this](FolderNode* folder, const char* name, uint32_t, uint16_t, bool) {
            found.push_back(folder_path(folder) + "/" + name);
        };
        cb.on_scan_finished = [this](int count, int reason) {
            finished = true;
            finish_count = count;
            finish_reason = reason;
        };
        media_set_callbacks(cb);
        // Any read makes the console the simulator's peer; status frames follow.
        dc_request(1);
        // A failed assertion here keeps the test body from running, so each test may assume that a
        // status frame has already reported the stick.
        ASSERT_TRUE(rig.run_until([] { return media_state().stick_present; }, 3000));
    }
    void TearDown() override { media_init(); }

    ConsoleSimRig rig;
    std::vector<std::string> found;
    bool finished = false;
    // Start at -1 so that a scan that never reported cannot pass for one that found 0 files.
    int finish_count = -1, finish_reason = -1;
};

TEST_F(ConsoleMedia, ScanOfTheSimulatedStickListsEveryFileOnce) {
    media_scan_start();
    ASSERT_TRUE(rig.run_until([&] { return finished; }, 60000)) << found.size() << " files so far";
    EXPECT_EQ(finish_reason, MEDIA_SCAN_DONE);
    // The simulator runs on its own thread, so the paths are copied out inside with_mixer and
    // compared afterwards.
    std::vector<std::string> expected = rig.sim.with_mixer([](SimMixer& m) {
        std::vector<std::string> v;
        const SimUsbTree& t = m.media().tree();
        for (int i : t.files_in_order()) v.push_back(t.path(i));
        return v;
    });
    EXPECT_EQ(finish_count, static_cast<int>(expected.size()));
    std::map<std::string, int> count;
    for (const std::string& f : found) ++count[f];
    // A missing file reads as 0 here and a repeated one as 2 or more; the size check below catches
    // files the stick does not have.
    for (const std::string& f : expected) EXPECT_EQ(count[f], 1) << f;
    EXPECT_EQ(found.size(), expected.size());
    EXPECT_EQ(media_state().node_count, 0) << "every folder node freed";
}

TEST_F(ConsoleMedia, PlayerCommandsReachTheUnitAndItsStatusComesBack) {
    media_play();
    ASSERT_TRUE(rig.run_until([] { return media_state().play_state == 2; }, 3000));
    EXPECT_EQ(rig.sim.with_mixer([](SimMixer& m) { return m.media().state().play_state; }), 2);
    media_next();
    EXPECT_TRUE(rig.run_until(
        [&] { return rig.sim.with_mixer([](SimMixer& m) { return m.media().state().song; }) == 1; }, 3000));
    media_source_bluetooth();
    EXPECT_TRUE(rig.run_until([] { return media_state().source == 6 && media_state().bt_connected; }, 3000));
    // Changes only the simulator's side; the console can learn of it only through a later status.
    rig.sim.with_mixer([](SimMixer& m) { m.usb_plug(false); });
    EXPECT_TRUE(rig.run_until([] { return !media_state().stick_present; }, 3000));
}

SimUsbTree small_stick() {
    SimUsbTree t;
    int a = t.add(0, "Album", true);
    int b = t.add(a, "Disc 2", true);
    t.add(0, "empty", true);
    // Each round adds one file at each depth, so 6 rounds give 18 files; the folder "empty" adds
    // none.
    for (int i = 0; i < 6; ++i) {
        t.add(0, "root " + std::to_string(i) + ".mp3", false, 60);
        t.add(a, "歌 " + std::to_string(i) + ".flac", false, 60, true);
        t.add(b, "track " + std::to_string(i) + ".wav", false, 60, i % 2 == 0);
    }
    return t;
}

class ConsoleMediaLossy : public ConsoleMedia {
protected:
    ConsoleMediaLossy() : ConsoleMedia(small_stick()) {}
};

// Lost requests and lost record chunks cost a retry 2 s later; the walk must still meet every
// file exactly once (a repeated answer must not list a file twice).
TEST_F(ConsoleMediaLossy, ScanSurvivesLossEachWay) {
    // Set after SetUp, so finding the stick is free of loss and only the scan has to cope with it.
    SimFaults f;
    f.loss_in = f.loss_out = 0.05;
    rig.sim.set_faults(f);
    media_scan_start();
    ASSERT_TRUE(rig.run_until([&] { return finished; }, 90000)) << found.size() << " files so far";
    EXPECT_EQ(finish_reason, MEDIA_SCAN_DONE);
    std::map<std::string, int> count;
    for (const std::string& name : found) ++count[name];
    EXPECT_EQ(found.size(), 18u);
    for (auto& [name, n] : count) EXPECT_EQ(n, 1) << name;
    // Looked up after the loop above, since indexing an absent name would add an entry with count
    // 0.
    EXPECT_EQ(count["/Album/Disc 2/track 5.wav"], 1);
    EXPECT_EQ(count["/Album/歌 0.flac"], 1);
}

} // namespace
