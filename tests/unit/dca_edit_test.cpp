// DCA membership as the DCA page edits it: stereo buttons keep a pair together, clearing empties
// every member word, and the kind lock follows the group's members.
#include <gtest/gtest.h>

#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dca_edit.h"
#include "app/protocol/groups.h"
#include "app/protocol/strip_state.h"
#include "app/protocol/ui_hooks.h"

namespace {

// Clears the UI hooks before and after the test, so a callback set by one test cannot run in the
// next, and starts from freshly initialised strips and data.
class DcaEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_hooks_reset();
        dc_env_reset();
        strips_init();
        dc_init();
    }
    void TearDown() override { ui_hooks_reset(); }

    // A group's members lie in consecutive fields starting at FIELD_DCA_MEMBERS, so w picks the
    // word; the clear test walks w from 0 to 3.
    static ParamId word(int group, int w) { return param_id(OWNER_DCA, group, FIELD_DCA_MEMBERS + w); }
    static bool member(int group, int kind, int index) {
        return dca_member(group, strip_number(kind, index));
    }
};

TEST_F(DcaEditTest, ToggleJoinsAStereoPairUnderOneState) {
    struct Case {
        const char* name;
        int kind, index;
        bool left_before, right_before;
        bool after;
    };
    // The new state is the inverse of the pressed strip's old one, and a stereo partner takes it
    // over. Pair 28 with the left strip in and the right one out ends with both out; with the
    // right one in alone it ends with both in.
    const Case cases[] = {
        {"mono input on", STRIP_INPUT, 3, false, false, true},
        {"stereo pair on", STRIP_INPUT, 26, false, false, true},
        {"stereo pair off", STRIP_INPUT, 26, true, true, false},
        // Split by someone else: the left strip decides, the right one follows.
        {"split pair, left in", STRIP_INPUT, 28, true, false, false},
        {"split pair, right in", STRIP_INPUT, 28, false, true, true},
        {"digital pair", STRIP_INPUT, 32, false, false, true},
        {"effect", STRIP_FX, 1, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row works on group 2, so the data is reset here to keep members of the previous
        // row out of the next.
        dc_init();
        const int strip = strip_number(c.kind, c.index);
        const bool stereo = strip_is_link_first(c.kind, c.index);
        dca_member_set(2, strip, c.left_before);
        if (stereo) dca_member_set(2, strip + 1, c.right_before);
        EXPECT_EQ(dca_member_toggle(2, c.kind, c.index), c.after);
        EXPECT_EQ(member(2, c.kind, c.index), c.after);
        // For a strip that starts no pair the neighbour must stay out, which catches a toggle that
        // takes two strips regardless.
        if (stereo)
            EXPECT_EQ(member(2, c.kind, c.index + 1), c.after);
        else
            EXPECT_FALSE(member(2, c.kind, c.index + 1));
    }
}

TEST_F(DcaEditTest, ToggleFollowsALiveLink) {
    // Inputs 4 and 5 are joined here at run time, so the toggle has to look at the current link
    // state and not just at fixed stereo strips.
    pair_link_set(STRIP_INPUT, 4, true);
    EXPECT_TRUE(dca_member_toggle(0, STRIP_INPUT, 4));
    EXPECT_TRUE(member(0, STRIP_INPUT, 5));
    EXPECT_FALSE(dca_member_toggle(0, STRIP_INPUT, 4));
    EXPECT_FALSE(member(0, STRIP_INPUT, 5));
    // Input 4 is out of group 0 by now, so a valid toggle would return true; false therefore shows
    // the refusal. Index 34 is one past the last input, 33.
    EXPECT_FALSE(dca_member_toggle(8, STRIP_INPUT, 4)); // no such group: nothing written
    EXPECT_FALSE(dca_member_toggle(0, STRIP_INPUT, 34));
}

TEST_F(DcaEditTest, ClearEmptiesEveryWordIncludingStripsWithoutButtons) {
    dca_member_set(5, strip_number(STRIP_BUS, 16), true); // main buses have no button
    dca_member_set(5, strip_number(STRIP_FX, 3), true);
    dca_member_set(5, strip_number(STRIP_INPUT, 0), true);
    // The same input joins a second group, so a clear that spills into the neighbouring group's
    // words is noticed.
    dca_member_set(4, strip_number(STRIP_INPUT, 0), true);
    dca_clear(5);
    // Reading the raw words also finds leftover bits that a check of the three strips set above
    // would miss.
    for (int w = 0; w < 4; ++w) EXPECT_EQ(dc_get(word(5, w)), 0) << "word " << w;
    EXPECT_TRUE(member(4, STRIP_INPUT, 0)); // other groups untouched
}

TEST_F(DcaEditTest, KindLockOpensOnlyTheKindsHeld) {
    // The first argument is a bit mask with one bit per kind held, 1 << kind. Zero stands for a
    // group without members, which accepts the three kinds tried here.
    for (int kind : {STRIP_INPUT, STRIP_FX, STRIP_BUS}) EXPECT_TRUE(dca_kind_open(0, kind)) << kind;
    const uint8_t inputs = 1u << STRIP_INPUT;
    EXPECT_TRUE(dca_kind_open(inputs, STRIP_INPUT));
    EXPECT_FALSE(dca_kind_open(inputs, STRIP_BUS));
    EXPECT_FALSE(dca_kind_open(inputs, STRIP_FX));
    EXPECT_TRUE(dca_kind_open(uint8_t(inputs | 1u << STRIP_FX), STRIP_FX));
}

} // namespace
