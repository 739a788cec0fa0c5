// The player's logic in the console core against the simulated media unit: the library of the
// simulator's stick, the play-list cache, the claim on the player, the transport and the recorder.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/protocol/link_env.h"
#include "app/protocol/media_player.h"
#include "tests/e2e/console_sim_rig.h"

namespace {

// Runs the player logic of the console core against a simulated media unit, with the play-list
// cache in a temporary directory for each test. SetUp joins the parts: media callbacks lead into
// the player, parameter changes go to player_on_param, and a full sync and a present stick are
// required before a test starts. A test opens the page, issues player commands, runs the rig until
// player_state or media_state follows, and may look into the unit with sim_media. Calling
// media_sent also marks where the next traffic count begins.
class PlayerSim : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name into the template, so this has to be a writable array.
        // The result points into it and is copied into dir, which outlives SetUp.
        char tmpl[] = "/tmp/player_sim_XXXXXX";
        dir = mkdtemp(tmpl);
        playlist_cache_set_dir(dir);
        link_env_install();
        media_set_callbacks(player_media_callbacks());
        ui_hooks().notify_param = [](uint16_t id, uint16_t) { player_on_param(id); };
        ASSERT_TRUE(rig.full_sync(20000));
        ASSERT_TRUE(rig.run_until([] { return media_state().stick_present; }, 3000));
    }
    void TearDown() override {
        // The cache directory is unset first, then the file goes, then the directory, as rmdir
        // takes away empty directories only. If a test wrote no cache, the remove fails and that
        // is ignored.
        playlist_cache_set_dir("");
        std::remove(cache_path().c_str());
        rmdir(dir.c_str());
    }
    std::string cache_path() const { return dir + "/playlist.json"; }
    // The page comes up (first time or again after a restart of the console).
    void open_page() {
        // The reset comes first so that a second open has to get its library from the cache or the
        // stick, not from memory.
        player_reset();
        player_attach();
        player_show();
    }
    // No scan running is also true before one has begun, so a filled cache count is required as
    // well.
    bool scanned(uint32_t ms) {
        return rig.run_until([] { return !media_scan_running() && player_state().cached_count > 0; }, ms);
    }
    // Media control payloads the console sent since the last call.
    std::vector<std::vector<uint8_t>> media_sent() {
        // A frame has 3 bytes ahead of the payload, the third being the command, and 2 after it.
        // Five bytes is thus the shortest, with an empty payload; a frame of 14 yields the 9 bytes
        // at index 3 to 11. The clear drops frames of other commands too.
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : rig.sent)
            if (f.size() >= 5 && f[2] == CMD_MEDIA_CONTROL) out.emplace_back(f.begin() + 3, f.end() - 2);
        rig.sent.clear();
        return out;
    }
    // Counts payloads equal to this request byte for byte; one hit stands for one scan begun.
    static size_t lists_of_root(const std::vector<std::vector<uint8_t>>& sent) {
        const std::vector<uint8_t> root = {0, 0, 0xD1, 0, 0, 0xD2, 0x02, 0x00, 0xD0};
        return size_t(std::count(sent.begin(), sent.end(), root));
    }
    template <typename F>
    auto sim_media(F f) {
        return rig.sim.with_mixer([&](SimMixer& m) { return f(m.media()); });
    }

    ConsoleSimRig rig;
    std::string dir;
};

TEST_F(PlayerSim, ColdOpenScansOnceWritesTheCacheAndReopensFromIt) {
    open_page();
    ASSERT_TRUE(player_state().owner);
    ASSERT_TRUE(scanned(90000));
    std::vector<std::pair<std::string, size_t>> rows;
    for (const MediaFolder& f : player_state().library) rows.emplace_back(f.name, f.files.size());
    std::vector<std::pair<std::string, size_t>> expected = {
        {"/", 4},     {"流行音乐", 40}, {"经典老歌", 30}, {"Rock", 35},         {"70s", 25},
        {"80s", 25},  {"Deep Cuts", 8}, {"Rarities", 6},  {"Jazz & Blues", 45}, {"2022", 15},
        {"2023", 15}, {"2024", 15},     {"2025", 15},     {"SFX", 20}};
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(lists_of_root(media_sent()), 1u) << "one scan";
    MediaLibrary cached;
    ASSERT_TRUE(playlist_cache_read(cached));
    // The 14 row sizes above add up to 298.
    EXPECT_EQ(media_library_count(cached), 298u);

    open_page(); // the console restarted: the cache is read, the count matches
    ASSERT_TRUE(rig.run_until([] { return !player_state().library.empty(); }, 3000));
    // The 1.5 s give an unwanted scan the chance to start; an immediate check could pass too
    // early.
    rig.run_for(1500);
    EXPECT_EQ(lists_of_root(media_sent()), 0u) << "no second scan";
    EXPECT_EQ(player_state().library.size(), 14u);

    // Pulled: the page empties; plugged again: the library is back without a list request.
    rig.sim.with_mixer([](SimMixer& m) { m.usb_plug(false); });
    ASSERT_TRUE(rig.run_until([] { return !player_state().stick_plugged; }, 3000));
    EXPECT_TRUE(player_state().library.empty());
    rig.sim.with_mixer([](SimMixer& m) { m.usb_plug(true); });
    ASSERT_TRUE(rig.run_until([] { return !player_state().library.empty(); }, 3000));
    rig.run_for(1000);
    EXPECT_EQ(lists_of_root(media_sent()), 0u);

    // Playing: the lists follow the file, the bar moves.
    player_next();
    player_play_pause();
    ASSERT_TRUE(
        rig.run_until([] { return player_state().playing && player_state().follow_folder >= 0; }, 5000));
    EXPECT_EQ(player_state().follow_folder, 0);
    EXPECT_EQ(player_state().follow_file, 1);
    // The bar and the total time are the unit's: its song length and how far it has played.
    ASSERT_TRUE(rig.run_until([] { return player_state().progress >= 1; }, 5000));
    auto [elapsed_ms, length_s] = sim_media([](SimMedia& m) {
        int node = m.tree().files_in_order()[size_t(m.state().song)];
        return std::make_pair(m.state().elapsed_ms, int(m.tree().node(node).seconds));
    });
    EXPECT_EQ(player_state().total_minutes * 60 + player_state().total_seconds, length_s);
    // Whole percent: elapsed_ms / 1000 / length_s * 100 is elapsed_ms / 10 / length_s. With 6000
    // ms of a 200 s song, 6000 / 10 / 200 = 3. One percent of slack covers the console's value
    // being a little older than the unit's.
    EXPECT_NEAR(player_state().progress, int(elapsed_ms / 10 / length_s), 1);
}

TEST_F(PlayerSim, AForeignCacheIsDroppedWhenTheFirstProgressCarriesNoId) {
    // A library of another stick with as many songs as the simulator's.
    MediaLibrary foreign(1);
    foreign[0].name = "/";
    for (uint32_t k = 0; k < 298; ++k) foreign[0].files.push_back({0x7F000000u + k, "other"});
    ASSERT_TRUE(playlist_cache_write(foreign));
    sim_media([](SimMedia& m) {
        m.set_zero_progress(true);
        return 0;
    });
    open_page();
    ASSERT_TRUE(rig.run_until([] { return player_state().library.size() == 1; }, 3000))
        << "shown from the cache";
    // Empties the record, so the one root list counted at the end belongs to the walk set off by
    // playing.
    media_sent();
    ASSERT_TRUE(player_play_pause());
    ASSERT_TRUE(rig.run_until([] { return media_scan_running(); }, 5000))
        << "the first real id is not in the cache: the stick is walked";
    EXPECT_EQ(player_state().cached_count, 0);
    int folder, file;
    EXPECT_FALSE(media_library_find(player_state().library, 0x7F000000u, &folder, &file));
    EXPECT_EQ(lists_of_root(media_sent()), 1u);
}

TEST_F(PlayerSim, PullMidScanWritesNothingAndTheNextPlugScansAgain) {
    open_page();
    // A page_count above 20 puts the pull in the middle of the scan, with part of the library
    // already collected.
    ASSERT_TRUE(rig.run_until([] { return player_state().page_count > 20; }, 20000));
    rig.sim.with_mixer([](SimMixer& m) { m.usb_plug(false); });
    ASSERT_TRUE(rig.run_until([] { return !media_scan_running(); }, 3000));
    EXPECT_NE(access(cache_path().c_str(), F_OK), 0) << "a cancelled scan is not written";
    EXPECT_TRUE(player_state().library.empty());
    media_sent();
    rig.sim.with_mixer([](SimMixer& m) { m.usb_plug(true); });
    ASSERT_TRUE(rig.run_until([] { return media_scan_running(); }, 3000));
    EXPECT_EQ(lists_of_root(media_sent()), 1u);
}

TEST_F(PlayerSim, TransportCommandsReachTheUnitAndTheStateFollows) {
    open_page();
    media_scan_cancel(); // the transport without the walk's traffic
    ASSERT_TRUE(player_play_pause());
    ASSERT_TRUE(rig.run_until([] { return player_state().playing; }, 3000));
    // Read once playing has begun; next and prev are judged against it, so the test does not
    // depend on which song the unit starts with.
    int song = sim_media([](SimMedia& m) { return m.state().song; });
    player_next();
    ASSERT_TRUE(rig.run_until(
        [&] { return sim_media([](SimMedia& m) { return m.state().song; }) == song + 1; }, 3000));
    player_prev();
    ASSERT_TRUE(
        rig.run_until([&] { return sim_media([](SimMedia& m) { return m.state().song; }) == song; }, 3000));
    player_repeat();
    ASSERT_TRUE(rig.run_until([] { return player_state().repeat_one; }, 3000));
    player_play_pause();
    ASSERT_TRUE(rig.run_until([] { return !player_state().playing; }, 3000));
    EXPECT_EQ(sim_media([](SimMedia& m) { return int(m.state().play_state); }), 1);

    // Choosing the stick again keeps it playing; the optical input does not spin the disc.
    player_play_pause();
    ASSERT_TRUE(rig.run_until([] { return player_state().playing; }, 3000));
    player_select_row(0);
    rig.run_for(1500);
    EXPECT_TRUE(player_state().playing);
    player_select_row(3);
    // On this input the play-state byte reads 2 and yet playing must be false, so the player has
    // to consider the source along with that byte.
    ASSERT_TRUE(rig.run_until([] { return media_state().source == SOURCE_SPDIF; }, 3000));
    EXPECT_EQ(media_state().play_state, 2) << "the input number in the play-state byte";
    EXPECT_FALSE(player_state().playing);
}

TEST_F(PlayerSim, AnotherClientHoldingThePlayerBlocksEveryCommand) {
    rig.sim.with_mixer([](SimMixer& m) { m.player_other(true); });
    ASSERT_TRUE(rig.run_until([] { return (dc_get(PARAM_PLAYER_HOLDER) & PLAYER_HELD) != 0; }, 3000));
    open_page();
    EXPECT_TRUE(player_state().busy);
    media_sent();
    // Each refused command returns false, and the record must still be empty after 2.5 s, which
    // also rules out a command kept for later.
    EXPECT_FALSE(player_play_pause());
    EXPECT_FALSE(player_next());
    EXPECT_FALSE(player_select_row(1));
    rig.run_for(2500);
    EXPECT_TRUE(media_sent().empty()) << "no command and no scan while another client holds the player";
    EXPECT_FALSE(rig.sim.with_mixer([](SimMixer& m) { return m.player_held_by_console(); }));

    rig.sim.with_mixer([](SimMixer& m) { m.player_other(false); });
    // No player call is made here: the open page claims the player by itself once the other client
    // lets go.
    ASSERT_TRUE(rig.run_until([] { return player_state().owner; }, 3000));
    EXPECT_FALSE(player_state().busy);
    rig.run_for(1500);
    EXPECT_TRUE(rig.sim.with_mixer([](SimMixer& m) { return m.player_held_by_console(); }));

    // A takeover while the page is up: the claim is lost at the report, not rewritten.
    rig.sim.with_mixer([](SimMixer& m) { m.player_other(true); });
    ASSERT_TRUE(rig.run_until([] { return player_state().busy; }, 3000));
    rig.run_for(2000);
    EXPECT_FALSE(rig.sim.with_mixer([](SimMixer& m) { return m.player_held_by_console(); }));

    // Leaving the page releases the claim.
    rig.sim.with_mixer([](SimMixer& m) { m.player_other(false); });
    ASSERT_TRUE(rig.run_until([] { return player_state().owner; }, 3000));
    player_hide();
    // Two things must clear: the mixer's view of who holds the player and the claim parameter
    // itself.
    ASSERT_TRUE(rig.run_until(
        [&] {
            return !rig.sim.with_mixer([](SimMixer& m) { return m.player_held_by_console(); }) &&
                   rig.sim.with_mixer([](SimMixer& m) { return m.param(PARAM_PLAYER_CLAIM); }) == 0;
        },
        3000));
}

TEST_F(PlayerSim, RecorderTakeShowsUpInARecordFolderAfterARescan) {
    open_page();
    ASSERT_TRUE(scanned(90000));
    ASSERT_TRUE(player_select_row(1));
    ASSERT_TRUE(rig.run_until([] { return media_state().source == SOURCE_RECORDER; }, 3000));
    rig.run_for(2100); // the command guard
    ASSERT_TRUE(player_record());
    ASSERT_TRUE(rig.run_until([] { return player_state().recording; }, 3000));
    // Over 2 s of recording lets the seconds counter reach at least 1 and gets past the guard
    // again before the second player_record ends the take.
    rig.run_for(2100);
    EXPECT_GE(player_state().seconds, 1);
    ASSERT_TRUE(player_record()); // save
    ASSERT_TRUE(rig.run_until([] { return !player_state().recording; }, 3000));
    player_select_row(0);
    ASSERT_TRUE(rig.run_until([] { return media_state().source == SOURCE_STICK; }, 3000));
    // 299 songs now: the cache no longer matches and the stick is walked again.
    ASSERT_TRUE(rig.run_until([] { return media_scan_running(); }, 5000));
    // The 298 songs plus the new take make 299; asking for that number keeps the count of the
    // first scan from passing.
    ASSERT_TRUE(
        rig.run_until([] { return !media_scan_running() && player_state().cached_count == 299; }, 90000));
    const MediaFolder& last = player_state().library.back();
    EXPECT_EQ(last.name, "RECORD");
    ASSERT_EQ(last.files.size(), 1u);
    EXPECT_EQ(last.files[0].name, "REC001.WAV");
}

} // namespace
