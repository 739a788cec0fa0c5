/*
 * Checks how the mute group page turns its buttons into bits of the four member words of a group,
 * and what switching a group does to its members. The expected words are written out as constants,
 * so a shift in strip numbering shows up as a wrong bit. Tests first empty the groups of the page,
 * since defaults would mix with the expected bits, and then work through the store and the page
 * functions.
 */
#include "app/protocol/mute_group_edit.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/groups.h"
#include "tests/support/dc_test_env.h"

namespace {

class MuteGroupEdit : public ::testing::Test {
protected:
    DcTestEnv env;
    // Member word `k` (0..3) of a group; the four words together hold one bit per strip.
    static uint16_t word(int group, int k) {
        return dc_get(param_id(OWNER_MUTE_GROUP, group, FIELD_MUTE_GROUP_MEMBERS + k));
    }
    // Written silently, so clearing causes no announcements. Only the groups the page edits are
    // touched.
    static void clear_all() {
        for (int g = 0; g < MUTE_GROUP_PAGE_GROUPS; ++g)
            for (int k = 0; k < 4; ++k)
                dc_set_silent(param_id(OWNER_MUTE_GROUP, g, FIELD_MUTE_GROUP_MEMBERS + k), 0);
    }
};

TEST_F(MuteGroupEdit, GridsHoldThePageStrips) {
    // Turns the kind and index of each button into a strip number, so the grids can be compared
    // with the bit positions used below.
    auto strips = [](int grid) {
        std::vector<int> out;
        for (const MuteGroupStrip& s : mute_group_grid(grid)) out.push_back(strip_number(s.kind, s.index));
        return out;
    };
    std::vector<int> inputs;
    for (int i = 0; i < 26; ++i) inputs.push_back(i);
    EXPECT_EQ(strips(MUTE_GRID_INPUTS), inputs);
    EXPECT_EQ(strips(MUTE_GRID_STEREO), (std::vector<int>{26, 28, 32, 34, 35}));
    EXPECT_EQ(strips(MUTE_GRID_BUSES), (std::vector<int>{38, 39, 40, 41, 42, 43}));
    EXPECT_EQ(strips(MUTE_GRID_MAIN), (std::vector<int>{54})) << "the main pair is one button";
    // An index one past the last grid gives an empty list.
    EXPECT_TRUE(mute_group_grid(MUTE_GRID_COUNT).empty());
}

// Bit n of member word n / 16 is strip n; the left button of a stereo pair stands for both strips.
TEST_F(MuteGroupEdit, MembershipBits) {
    struct Row {
        const char* name;
        int group, kind, index;
        std::vector<uint16_t> words; // the group's four member words afterwards
    } rows[] = {
        {"mono input 3", 0, STRIP_INPUT, 3, {0x0008, 0, 0, 0}},
        {"stereo input 26 adds 26 and 27", 1, STRIP_INPUT, 26, {0, 0x0C00, 0, 0}},
        {"digital input 32 adds 32 and 33", 2, STRIP_INPUT, 32, {0, 0, 0x0003, 0}},
        {"effect 1 is strip 35", 0, STRIP_FX, 1, {0, 0, 0x0008, 0}},
        {"bus 5 is strip 43", 1, STRIP_BUS, 5, {0, 0, 0x0800, 0}},
        {"main pair is strips 54 and 55", 2, STRIP_BUS, 16, {0, 0, 0, 0x00C0}},
    };
    // Examples of the arithmetic: strip 26 is word 1 bit 10 and with 27 gives 0x0C00; strip 43 is
    // word 2 bit 11, 0x0800; strips 54 and 55 are word 3 bits 6 and 7, 0x00C0.
    for (const Row& r : rows) {
        clear_all();
        mute_group_strip_set(r.group, r.kind, r.index, true);
        std::vector<uint16_t> got;
        for (int k = 0; k < 4; ++k) got.push_back(word(r.group, k));
        EXPECT_EQ(got, r.words) << r.name;
        EXPECT_TRUE(mute_group_strip_member(r.group, r.kind, r.index)) << r.name;
        for (int g = 0; g < MUTE_GROUP_PAGE_GROUPS; ++g)
            if (g != r.group) {
                for (int k = 0; k < 4; ++k) EXPECT_EQ(word(g, k), 0) << r.name << ": group " << g;
            }
        mute_group_strip_set(r.group, r.kind, r.index, false);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(word(r.group, k), 0) << r.name << ": removed again";
    }
}

TEST_F(MuteGroupEdit, SelectAllAndClearAll) {
    clear_all();
    mute_group_set_all(1, true);
    // Inputs 0..29 and 32..35 (the stereo inputs 30/31 are no button), buses 0..5 and the main pair.
    EXPECT_EQ(word(1, 0), 0xFFFF);
    // Word 1 covers strips 16..31; without 30 and 31 its two top bits stay clear.
    EXPECT_EQ(word(1, 1), 0x3FFF);
    // Strips 32..35 give 0x000F and buses 38..43 give 0x0FC0; 36 and 37 have no button.
    EXPECT_EQ(word(1, 2), 0x0FCF);
    EXPECT_EQ(word(1, 3), 0x00C0);
    EXPECT_EQ(word(0, 0), 0);
    mute_group_set_all(1, false);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(word(1, k), 0);
}

// Releasing a group unmutes its members unless another switched-on group still holds them.
TEST_F(MuteGroupEdit, MuteSwitchMutesAndReleasesMembers) {
    clear_all();
    const ParamId on3 = param_id(STRIP_INPUT, 3, FIELD_ON), on4 = param_id(STRIP_INPUT, 4, FIELD_ON);
    mute_group_strip_set(0, STRIP_INPUT, 3, true);
    mute_group_strip_set(0, STRIP_INPUT, 4, true);
    // Input 4 is in both groups, input 3 in the first only, so releasing the first group has to
    // treat them differently.
    mute_group_strip_set(1, STRIP_INPUT, 4, true);
    mute_group_mute_set(0, true);
    mute_group_mute_set(1, true);
    EXPECT_TRUE(mute_group_muted(0));
    EXPECT_EQ(dc_get(on3), 0);
    EXPECT_EQ(dc_get(on4), 0);
    mute_group_mute_set(0, false);
    EXPECT_FALSE(mute_group_muted(0));
    // FIELD_ON is 1 for a strip that is heard and 0 for a muted one.
    EXPECT_EQ(dc_get(on3), 1);
    EXPECT_EQ(dc_get(on4), 0) << "group 2 still holds input 4";
    EXPECT_EQ(dc_get(param_id(OWNER_MUTE_GROUP, 0, FIELD_MUTE_GROUP_ON)), 0);
    EXPECT_FALSE(mute_group_muted(5)) << "the page edits groups 1..3 only";
}

} // namespace
