// The player page against the simulator: the stick's library in the lists, file taps, the busy
// notice of another client's claim, the recorder and the source drop-down.
#include "tests/pages/page_rig.h"

#include "ui/pages/player.h"
#include "ui/widgets/drop_down.h"
#include "ui/widgets/file_list.h"
#include "ui/widgets/spin_disc.h"

#include <QLabel>

#include <gtest/gtest.h>

namespace {

// Drives the player page with clicks and checks both ends: what the page's parts show, and what
// the console sent or the simulated mixer reports. The fixture waits for the parameters and the
// stick; open_player then fills parts, which the tap helpers' callers read. Qt events and mixer
// reports are handled only while the rig pumps, so the tests pump after a tap before they look for
// its effect. Checks that something did not happen pump for a fixed time instead of waiting for a
// condition.
constexpr uint32_t WAIT_MS = 3000;

class PlayerPage : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<PageRig>();
        ASSERT_TRUE(rig->started);
        ASSERT_TRUE(rig->sync());
        // The sync covers only parameter values and names, so the stick's presence needs a wait of
        // its own.
        ASSERT_TRUE(rig->pump_until([] { return media_state().stick_present; }, WAIT_MS));
    }
    // Opened as the navigation bar opens it.
    void open_player() {
        QWidget* media = home_nav_button(1);
        click(media, media->rect().center());
        rig->pump(100);
        // Null until the page has been opened, so a test calls open_player before it touches
        // parts.
        parts = player_page_parts();
        ASSERT_NE(parts, nullptr);
        ASSERT_EQ(rig->shown_working_page()->id(), PAGE_PLAYER);
    }
    void tap(QWidget* w) { click(w, w->rect().center()); }
    void tap_row(FileList* l, int i) {
        // Scrolling comes first because the click point below depends on the scroll position it
        // leaves.
        l->show(i);
        // scroll() is added, so it is zero or negative once the list has moved up. With rows 40
        // high and scroll at -80, row 5 is hit at -80 + 200 + 20 = 140.
        const QPoint p(l->width() / 2, l->scroll() + i * l->rowHeight() + l->rowHeight() / 2);
        click(l, p);
    }
    void choose_source(int row) {
        parts->source->open();
        QWidget* list = parts->source->list();
        ASSERT_NE(list, nullptr);
        click(list, parts->source->optionRect(row).center());
        rig->pump();
    }
    // Media control payloads sent since the last call.
    std::vector<std::vector<uint8_t>> media_sent() {
        std::vector<std::vector<uint8_t>> out;
        // The command stands in byte 2 and the payload runs from byte 3 to two bytes before the
        // end. Five bytes is the shortest frame for which that range is valid, and it gives an
        // empty payload.
        for (const auto& f : rig->sent)
            if (f.size() >= 5 && f[2] == CMD_MEDIA_CONTROL) out.emplace_back(f.begin() + 3, f.end() - 2);
        // Drops the whole log, other commands included, so a call whose result is ignored serves
        // as a reset.
        rig->sent.clear();
        return out;
    }
    bool scanned() {
        // "Not running" also holds before a scan has begun; the cached count tells a finished scan
        // from one not yet started.
        return rig->pump_until([] { return !media_scan_running() && player_state().cached_count > 0; },
                               60000);
    }
    int sim_song() {
        return rig->sim.with_mixer([](SimMixer& m) { return m.media().state().song; });
    }

    std::unique_ptr<PageRig> rig;
    // Borrowed from the page; the fixture never frees it.
    const PlayerPageParts* parts = nullptr;
};

// Opened by the panel's player key or -open rather than by its own button, the bar still says
// where the operator is.
TEST_F(PlayerPage, NavigationBarFollowsThePageHoweverItWasOpened) {
    // Goes through the hook so that no navigation button is clicked and the bar has to follow the
    // page by itself.
    ui_hooks().page_open(PAGE_PLAYER);
    rig->pump(100);
    ASSERT_EQ(rig->shown_working_page()->id(), PAGE_PLAYER);
    EXPECT_TRUE(ui_is_checked(home_nav_button(1)));
    EXPECT_FALSE(ui_is_checked(home_nav_button(0)));
    ui_hooks().page_open(PAGE_SETTING);
    rig->pump(100);
    EXPECT_TRUE(ui_is_checked(home_nav_button(2)));
    EXPECT_FALSE(ui_is_checked(home_nav_button(1)));
}

TEST_F(PlayerPage, LibraryListsTheStickAndTwoQuickTapsPlayOnlyTheSecond) {
    open_player();
    ASSERT_TRUE(scanned());
    rig->pump();
    FileList* folders = parts->folders;
    // The root is row 0, so 14 rows are the root and 13 folders, the last at row 13.
    ASSERT_EQ(folders->count(), 14);
    EXPECT_EQ(folders->row(0)->text, "/");
    EXPECT_EQ(folders->row(0)->suffix, "(4)");
    EXPECT_EQ(folders->row(1)->text, QString::fromUtf8("流行音乐"));
    EXPECT_EQ(folders->row(13)->suffix, "(20)");
    EXPECT_EQ(parts->song_count->text(), "298");
    rig->picture("player-library");

    tap_row(folders, 3); // Rock
    rig->pump();
    ASSERT_TRUE(parts->files->isVisible());
    EXPECT_EQ(parts->title->text(), "Rock");
    ASSERT_EQ(parts->files->count(), 35);
    EXPECT_TRUE(parts->files->row(0)->text.startsWith("1."));

    // Empties the log so that the count below sees only the two taps.
    media_sent();
    tap_row(parts->files, 2);
    // Short enough that the second tap still replaces the first before a play command leaves.
    rig->pump(300);
    tap_row(parts->files, 5);
    const uint32_t wanted = parts->files->row(5)->id;
    ASSERT_TRUE(rig->pump_until([&] { return player_state().playing_id == wanted; }, WAIT_MS));
    int plays = 0;
    // A play command is recognised by a 9-byte payload, a 14-byte frame, with 0x01 at offset 6.
    for (const auto& p : media_sent()) plays += p.size() == 9 && p[6] == 0x01;
    EXPECT_EQ(plays, 1) << "the first tap never played";
    rig->pump(600);
    EXPECT_EQ(parts->files->selected(), 5) << "the list follows the playing file";
    EXPECT_TRUE(player_page_play_shows_pause());
    EXPECT_TRUE(parts->disc->playing());

    tap(parts->next);
    ASSERT_TRUE(rig->pump_until([&] { return parts->files->selected() == 6; }, WAIT_MS));
    tap(parts->leave);
    rig->pump();
    EXPECT_TRUE(folders->isVisible());
    EXPECT_EQ(parts->title->text(), "/");

    rig->sim.with_mixer([](SimMixer& m) { m.usb_plug(false); });
    ASSERT_TRUE(rig->pump_until([&] { return folders->count() == 0; }, WAIT_MS));
    EXPECT_EQ(parts->files->count(), 0);
    EXPECT_EQ(parts->elapsed->text(), "00:00");
    rig->sim.with_mixer([](SimMixer& m) { m.usb_plug(true); });
    // The wait is WAIT_MS, far below the 60 s that scanned() allows for reading the stick.
    ASSERT_TRUE(rig->pump_until([&] { return folders->count() == 14; }, WAIT_MS)) << "back from the cache";
}

TEST_F(PlayerPage, AnotherClientsClaimCoversThePageAndTheNoticeLeads) {
    rig->sim.with_mixer([](SimMixer& m) { m.player_other(true); });
    // The claim must have reached the console before the page opens, so the notice is expected at
    // once.
    ASSERT_TRUE(rig->pump_until([] { return (dc_get(PARAM_PLAYER_HOLDER) & PLAYER_HELD) != 0; }, WAIT_MS));
    open_player();
    ASSERT_TRUE(parts->busy->isVisible());
    media_sent();
    tap(parts->play);
    tap(parts->next);
    // Long enough for a delayed command to show up; an empty log right after the taps would prove
    // little.
    rig->pump(1500);
    EXPECT_TRUE(media_sent().empty());
    rig->picture("player-busy");
    tap(parts->busy);
    rig->pump();
    EXPECT_EQ(rig->shown_working_page()->id(), PAGE_LAYER);
}

TEST_F(PlayerPage, RecorderStartsAndSavesAndOpticalDoesNotSpinTheDisc) {
    open_player();
    media_scan_cancel();
    choose_source(1);
    // Checked before the wait for the mixer's report: the page's own code follows the choice
    // first.
    EXPECT_EQ(player_page_panel_code(), SOURCE_RECORDER);
    ASSERT_TRUE(rig->pump_until([] { return media_state().source == SOURCE_RECORDER; }, WAIT_MS));
    rig->pump(2100); // the media unit's command guard
    tap(parts->rec_button);
    ASSERT_TRUE(rig->pump_until([] { return player_state().recording; }, WAIT_MS));
    rig->pump(1200);
    auto* rec_text = parts->rec_button->findChild<QLabel*>();
    ASSERT_NE(rec_text, nullptr);
    EXPECT_EQ(rec_text->text(), QString::fromUtf8(tr("保存")));
    rig->picture("player-recorder");
    // The same button starts and saves; its label is the only sign on it of which comes next.
    tap(parts->rec_button);
    ASSERT_TRUE(rig->pump_until([] { return !player_state().recording; }, WAIT_MS));
    EXPECT_EQ(rec_text->text(), QString::fromUtf8(tr("开始录音")));
    EXPECT_EQ(parts->rec_time->text(), "00:00");

    choose_source(3);
    ASSERT_TRUE(rig->pump_until([] { return media_state().source == SOURCE_SPDIF; }, WAIT_MS));
    rig->pump(3500); // past the switch hold: the page follows the mixer's reports again
    EXPECT_EQ(player_page_panel_code(), SOURCE_OPTICAL);
    // The mixer reports play state 2 here too, so the disc and the play button cannot go by that
    // value alone: the source counts as well.
    EXPECT_EQ(media_state().play_state, 2);
    EXPECT_FALSE(parts->disc->playing());
    EXPECT_FALSE(player_page_play_shows_pause());
}

} // namespace
