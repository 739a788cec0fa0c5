// The mute groups page against the simulator: membership bits of mono and stereo strips, the
// group mute at the mixer, and the page following changes made at the mixer.
#include "tests/pages/page_rig.h"

#include "app/protocol/mute_group_edit.h"
#include "app/protocol/strip_state.h"
#include "ui/pages/set_mute_group.h"
#include "ui/pages/setting.h"
#include "ui/widgets/button.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t WAIT_MS = 3000;

// Membership is a bitmap, sixteen strips to a word, in consecutive fields. Strip 26 falls in the
// second word (26 / 16 = 1), strip 4 in the first.
ParamId member_word(int group, int strip) {
    return param_id(OWNER_MUTE_GROUP, group, FIELD_MUTE_GROUP_MEMBERS + strip / 16);
}
ParamId mute_id(int group) {
    return param_id(OWNER_MUTE_GROUP, group, FIELD_MUTE_GROUP_ON);
}

class MuteGroupPage : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<PageRig>();
        ASSERT_TRUE(rig->started);
        ASSERT_TRUE(rig->sync());
        setting_page_open(PAGE_SET_MUTE_GROUP - PAGE_SET_SCENE); // the menu lists ids 15..20 in order
        rig->pump();
        ASSERT_NE(page_find_shown(page_root(), PAGE_SET_MUTE_GROUP), nullptr);
    }
    void tap(QWidget* w) { click(w, w->rect().center()); }
    // Reads the simulator's own parameter, so a set bit proves that the edit arrived there and not
    // just that the console shows it. Strip 26 is bit 26 % 16 = 10 of its word.
    bool sim_bit(int group, int strip) {
        return (rig->sim_param(member_word(group, strip)) >> (strip % 16)) & 1;
    }
    // Call this between a tap and any look at the simulator: until nothing is left to send, the
    // mixer may still hold the old value.
    bool settled() {
        return rig->pump_until([] { return !dc_send_any(); }, WAIT_MS);
    }
    std::unique_ptr<PageRig> rig;
};

TEST_F(MuteGroupPage, MembershipOfMonoAndStereoStrips) {
    // Groups count from 0 here, so index 1 is the group 2 named further down.
    tap(mute_page_group_button(1));
    EXPECT_EQ(mute_page_current_group(), 1);
    tap(mute_page_strip_button(STRIP_INPUT, 4));
    tap(mute_page_strip_button(STRIP_INPUT, 26)); // the stereo input: strips 26 and 27
    tap(mute_page_strip_button(STRIP_BUS, BUS_MAIN_L));
    ASSERT_TRUE(settled());
    EXPECT_TRUE(sim_bit(1, 4));
    EXPECT_TRUE(sim_bit(1, 26));
    EXPECT_TRUE(sim_bit(1, 27));
    // Strip 28 starts the next stereo input; its clear bit shows that the pair written for 26 ends
    // at 27.
    EXPECT_FALSE(sim_bit(1, 28));
    EXPECT_FALSE(sim_bit(0, 4)) << "only the group shown";
    EXPECT_EQ(mute_page_strip_button(STRIP_INPUT, 27), nullptr) << "one button for a stereo input";

    // Another group shows its own members; back on group 2 they are checked again.
    tap(mute_page_group_button(0));
    EXPECT_FALSE(mute_page_strip_button(STRIP_INPUT, 4)->isChecked());
    tap(mute_page_group_button(1));
    EXPECT_TRUE(mute_page_strip_button(STRIP_INPUT, 26)->isChecked());

    // A second tap on the checked button takes both halves out again.
    tap(mute_page_strip_button(STRIP_INPUT, 26));
    ASSERT_TRUE(settled());
    EXPECT_FALSE(sim_bit(1, 26));
    EXPECT_FALSE(sim_bit(1, 27));

    tap(mute_page_select_all());
    ASSERT_TRUE(settled());
    EXPECT_TRUE(sim_bit(1, 0));
    EXPECT_TRUE(sim_bit(1, 29)) << "the second half of stereo input 28";
    EXPECT_TRUE(sim_bit(1, strip_number(STRIP_FX, 1)));
    EXPECT_TRUE(sim_bit(1, strip_number(STRIP_BUS, BUS_MAIN_R)));
    EXPECT_FALSE(sim_bit(1, strip_number(STRIP_BUS, 6))) << "aux 7 has no button";
    tap(mute_page_clear_all());
    ASSERT_TRUE(settled());
    // Comparing whole words covers all 64 bits, including those of strips that have no button.
    for (int w = 0; w < 4; ++w)
        EXPECT_EQ(rig->sim_param(param_id(OWNER_MUTE_GROUP, 1, FIELD_MUTE_GROUP_MEMBERS + w)), 0) << w;
}

TEST_F(MuteGroupPage, MuteSwitchesTheGroupAtTheMixer) {
    // No group is tapped first: the test relies on the page opening on group 0, whose mute is
    // switched next.
    tap(mute_page_strip_button(STRIP_INPUT, 2));
    tap(mute_page_mute_button(0));
    ASSERT_TRUE(settled());
    EXPECT_EQ(rig->sim_param(mute_id(0)), 1);
    // The two switches have opposite senses: the group's 1 means muting, the strip's 0 means off.
    EXPECT_EQ(rig->sim_param(param_id(STRIP_INPUT, 2, FIELD_ON)), 0) << "the member is muted";
    tap(mute_page_mute_button(0));
    ASSERT_TRUE(settled());
    EXPECT_EQ(rig->sim_param(mute_id(0)), 0);
    EXPECT_EQ(rig->sim_param(param_id(STRIP_INPUT, 2, FIELD_ON)), 1);
}

TEST_F(MuteGroupPage, FollowsTheMixerLiveOncePerBurst) {
    Button* mute = mute_page_mute_button(2);
    ASSERT_FALSE(mute->isChecked());
    rig->sim_set(mute_id(2), 1);
    EXPECT_TRUE(rig->pump_until([&] { return mute->isChecked(); }, WAIT_MS));

    // Four member words in one report: one redraw.
    rig->pump(100);
    const int before = mute_page_refreshes();
    rig->sim.with_mixer([](SimMixer& m) {
        // The strip arguments only pick words 0 to 3. 0x0001 is strip 0, and 0x0400 is bit 10 of
        // the second word, 16 + 10 = strip 26. Strip 27 stays clear, yet the stereo button must
        // show as checked.
        m.mixer_set_many({{member_word(0, 0), 0x0001},
                          {member_word(0, 16), 0x0400},
                          {member_word(0, 32), 0},
                          {member_word(0, 48), 0}});
    });
    ASSERT_TRUE(
        rig->pump_until([] { return mute_page_strip_button(STRIP_INPUT, 26)->isChecked(); }, WAIT_MS));
    EXPECT_TRUE(mute_page_strip_button(STRIP_INPUT, 0)->isChecked());
    // The pause before the count was taken keeps a late redraw for the group mute out of this
    // difference.
    EXPECT_EQ(mute_page_refreshes(), before + 1);
}

TEST_F(MuteGroupPage, RenamedStripsAreRelabelled) {
    strip_name_set_notify(strip_number(STRIP_INPUT, 5), "Kick In");
    EXPECT_TRUE(
        rig->pump_until([] { return mute_page_strip_button(STRIP_INPUT, 5)->text() == "Kick In"; }, 1500));
}

} // namespace
