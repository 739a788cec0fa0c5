// Group membership with stereo-link mirroring, and the cue (solo) rules, on the real datacenter.
#include <gtest/gtest.h>

#include <vector>

#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/groups.h"
#include "app/protocol/strip_state.h"
#include "app/protocol/ui_hooks.h"

namespace {

// Each test runs against process-wide state, the hooks and the datacenter, which SetUp brings back
// to a known start. Tests put values in place with given, call the membership or cue functions,
// then look at the stored words and at the ids collected in notified.
class GroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_hooks_reset();
        dc_env_reset();
        strips_init();
        dc_init();
        // Installed last, so nothing raised while the tables are being set up lands in notified.
        ui_hooks().notify_param = [this](uint16_t id, uint16_t) { notified.push_back(id); };
    }
    // The notify hook captures this, so it has to go before the fixture is destroyed.
    void TearDown() override { ui_hooks_reset(); }

    // Puts a value in place as if the mixer had reported it (no propagation, no announcement).
    // A write still on its way would keep the report out: the mixer has echoed it by now.
    static void given(ParamId id, uint16_t v) {
        dc_ack_write(id, dc_get(id));
        dc_receive_value(id, v);
    }
    // A strip's cue takes two neighbouring fields; second is 0 for the first and 1 for the one
    // after it.
    static ParamId cue(int kind, int index, int second = 0) {
        return static_cast<ParamId>(param_id(kind, index, FIELD_CUE) + second);
    }
    // Tells whether an id was announced at least once since notified was last empty; order and
    // repeats do not matter.
    bool announced(ParamId id) const {
        for (auto n : notified)
            if (n == id) return true;
        return false;
    }

    std::vector<uint16_t> notified;
};

// Strip s is bit s % 16 of the word at first_field + s / 16. Strip 63 is therefore bit 15 of word
// 3, and strip 20 is bit 4 of word 1.
TEST_F(GroupsTest, MemberBitsLiveInTheGroupsWords) {
    struct Case {
        const char* name;
        int owner, group, first_field, strip;
    };
    const Case cases[] = {
        {"dca strip 0", OWNER_DCA, 0, FIELD_DCA_MEMBERS, 0},
        {"dca strip 63", OWNER_DCA, 2, FIELD_DCA_MEMBERS, 63},
        {"mute group strip 20", OWNER_MUTE_GROUP, 7, FIELD_MUTE_GROUP_MEMBERS, 20},
        {"channel group strip 31", OWNER_CHANNEL_GROUP, 3, FIELD_CHGROUP_MEMBERS, 31},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParamId word = param_id(c.owner, c.group, c.first_field + c.strip / 16);
        given(word, static_cast<uint16_t>(1u << (c.strip % 16)));
        // The three queries share one signature, so the row's owner picks the function and the
        // checks below stay the same for each kind of group.
        bool (*const has)(int, int) = c.owner == OWNER_DCA          ? dca_member
                                      : c.owner == OWNER_MUTE_GROUP ? mute_group_has
                                                                    : channel_group_has;
        EXPECT_TRUE(has(c.group, c.strip));
        // Flipping the lowest bit gives a neighbour in the same word, 63 to 62 or 20 to 21, so a
        // query that merely tested the word for non-zero would fail here. The next check does the
        // same for the neighbouring group.
        EXPECT_FALSE(has(c.group, c.strip ^ 1));
        EXPECT_FALSE(has(c.group + 1, c.strip));
        given(word, 0);
        EXPECT_FALSE(has(c.group, c.strip));
    }
    // Strip 64 would need a fifth word, 64 / 16 = 4, where strips 0 to 63 fill four; such a query
    // has to answer false instead of reading whatever field comes next.
    EXPECT_FALSE(dca_member(8, 0));
    EXPECT_FALSE(mute_group_has(0, 64));
    EXPECT_FALSE(channel_group_has(0, 32)); // channel groups hold strips 0..31 only
}

// The word starts with bits 15 and 0, strips 47 and 32. Strip 40 is bit 8, so adding it gives
// 0x8001 | 0x0100 = 0x8101, and taking strip 47 out clears 0x8000 and leaves 0x0101.
TEST_F(GroupsTest, SettingAMemberKeepsTheOtherBits) {
    const ParamId word = param_id(OWNER_DCA, 1, FIELD_DCA_MEMBERS + 2); // strips 32..47
    given(word, 0x8001);
    dca_member_set(1, 40, true); // FX strip 40 is bus 2: not linked
    EXPECT_EQ(dc_get(word), 0x8101);
    dca_member_set(1, 47, false);
    EXPECT_EQ(dc_get(word), 0x0101);
    // A change made through dca_member_set is announced, unlike a value placed by given.
    EXPECT_TRUE(announced(word));
}

// A change to one strip of a linked pair has to reach its partner, from either side of the pair
// and for both DCA and mute groups; without a link the partner stays as it was.
TEST_F(GroupsTest, MembershipFollowsALiveStereoLink) {
    struct Case {
        const char* name;
        int kind, index;
        bool linked;
    };
    const Case cases[] = {
        {"linked inputs", STRIP_INPUT, 4, true},
        {"linked inputs from the right strip", STRIP_INPUT, 7, true},
        {"unlinked inputs", STRIP_INPUT, 10, false},
        {"linked buses", STRIP_BUS, 2, true},
        {"unlinked buses", STRIP_BUS, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from a fresh store, so links and members of the row before cannot
        // influence it.
        dc_init();
        if (c.linked) pair_link_set(c.kind, c.index, true);
        const int strip = strip_number(c.kind, c.index);
        // Partners differ in the lowest index bit: 4 and 5, 7 and 6, 2 and 3. The index is flipped
        // before strip_number turns it into a strip, so the pairing holds within one kind.
        const int partner = strip_number(c.kind, c.index ^ 1);
        dca_member_set(3, strip, true);
        mute_group_member_set(5, strip, true);
        EXPECT_TRUE(dca_member(3, strip));
        EXPECT_TRUE(mute_group_has(5, strip));
        // Comparing with c.linked covers both outcomes: the partner joins when linked and stays
        // out when not.
        EXPECT_EQ(dca_member(3, partner), c.linked);
        EXPECT_EQ(mute_group_has(5, partner), c.linked);
        dca_member_set(3, strip, false);
        mute_group_member_set(5, strip, false);
        // The partner is out in either case, because the removal was mirrored to it or because it
        // had never joined.
        EXPECT_FALSE(dca_member(3, partner));
        EXPECT_FALSE(mute_group_has(5, partner));
    }
}

// A cue counts as active when its own field holds a level and the off flag 0x4000 is clear. The
// level used is 1200, 0x04B0, which shares no bits with the flags 0x4000 and 0x8000.
TEST_F(GroupsTest, CueActiveReadsTheStripsOwnCueField) {
    struct Case {
        const char* name;
        int kind, index;
        ParamId field; // the one field that makes the cue active
    };
    // An odd index alone does not select the second field: input 5 reads its first one, input 27
    // its second. The main buses differ as well, bus 16 reading field 84 and bus 17 field 85.
    const Case cases[] = {
        {"plain input", STRIP_INPUT, 5, cue(STRIP_INPUT, 5)},
        {"left strip of a pair", STRIP_INPUT, 26, cue(STRIP_INPUT, 26)},
        {"right strip of a pair reads its second field", STRIP_INPUT, 27, cue(STRIP_INPUT, 27, 1)},
        {"effect", STRIP_FX, 1, cue(STRIP_FX, 1)},
        {"aux bus", STRIP_BUS, 3, cue(STRIP_BUS, 3)},
        {"main left", STRIP_BUS, 16, param_id(OWNER_BUS, 16, 84)},
        {"main right", STRIP_BUS, 17, param_id(OWNER_BUS, 17, 85)},
        {"dca", STRIP_DCA, 2, param_id(OWNER_DCA, 2, FIELD_DCA_CUE)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dc_init();
        given(c.field, 1200);
        EXPECT_TRUE(cue_active(c.kind, c.index));
        given(c.field, 0x4000 | 1200); // the off flag wins
        EXPECT_FALSE(cue_active(c.kind, c.index));
        given(c.field, 0x8000); // a P mark alone is no level
        EXPECT_FALSE(cue_active(c.kind, c.index));
    }
    // The level goes into the first field while the second one, which strip 27 reads, has none.
    given(cue(STRIP_INPUT, 27), 1200); // the right strip's first field is not its cue
    EXPECT_FALSE(cue_active(STRIP_INPUT, 27));
    EXPECT_FALSE(cue_active(STRIP_NONE, 0));
    EXPECT_FALSE(cue_active(STRIP_INPUT, 34));
}

// Switching on replaces the level, here 7 by 1200, and keeps the 0x8000 mark. The mark is given to
// the first field alone, yet both fields are expected to end up with it.
TEST_F(GroupsTest, CueSetWritesBothFieldsKeepingFlags) {
    given(cue(STRIP_INPUT, 5), 0x8000 | 7);
    cue_set(STRIP_INPUT, 5, true);
    EXPECT_EQ(dc_get(cue(STRIP_INPUT, 5)), 0x8000 | 1200);
    EXPECT_EQ(dc_get(cue(STRIP_INPUT, 5, 1)), 0x8000 | 1200);
    EXPECT_TRUE(cue_active(STRIP_INPUT, 5));
    // Off means level 0 with the mark left standing, so the stored word is 0x8000 and not 0.
    cue_set(STRIP_INPUT, 5, false);
    EXPECT_EQ(dc_get(cue(STRIP_INPUT, 5)), 0x8000);
    EXPECT_EQ(dc_get(cue(STRIP_INPUT, 5, 1)), 0x8000);

    // Strip 27 reads its second field, so this holds because cue_set writes both.
    cue_set(STRIP_INPUT, 27, true);
    EXPECT_TRUE(cue_active(STRIP_INPUT, 27));
    cue_set(STRIP_FX, 3, true);
    EXPECT_EQ(dc_get(cue(STRIP_FX, 3)), 1200);
    EXPECT_EQ(dc_get(cue(STRIP_FX, 3, 1)), 1200);
}

// On the main buses the two fields are not twins: bus 16 keeps its cue in 84, bus 17 in 85.
// Switching on writes the owned field with an announcement and zeroes the other in the store
// without one.
TEST_F(GroupsTest, MainBusCueOwnsOneFieldAndClearsTheOtherSilently) {
    const ParamId l84 = param_id(OWNER_BUS, 16, 84), l85 = param_id(OWNER_BUS, 16, 85);
    const ParamId r84 = param_id(OWNER_BUS, 17, 84), r85 = param_id(OWNER_BUS, 17, 85);
    given(l85, 1200);
    cue_set(STRIP_BUS, 16, true);
    EXPECT_EQ(dc_get(l84), 1200);
    EXPECT_EQ(dc_get(l85), 0);
    EXPECT_TRUE(cue_active(STRIP_BUS, 16));
    EXPECT_TRUE(announced(l84));
    EXPECT_FALSE(announced(l85));

    dc_init();
    // The list belongs to the fixture, so dc_init does not empty it.
    notified.clear();
    given(r84, 1200);
    cue_set(STRIP_BUS, 17, true);
    EXPECT_EQ(dc_get(r85), 1200);
    EXPECT_EQ(dc_get(r84), 0);
    EXPECT_TRUE(cue_active(STRIP_BUS, 17));
    EXPECT_FALSE(announced(r84));
}

// The word 0x0005 holds strips 0 and 2. The cue has a field of its own, and switching it on must
// not disturb the membership.
TEST_F(GroupsTest, DcaCueLeavesTheMemberWordAlone) {
    const ParamId members = param_id(OWNER_DCA, 4, FIELD_DCA_MEMBERS);
    given(members, 0x0005);
    cue_set(STRIP_DCA, 4, true);
    EXPECT_EQ(dc_get(param_id(OWNER_DCA, 4, FIELD_DCA_CUE)), 1200);
    EXPECT_EQ(dc_get(members), 0x0005);
    EXPECT_TRUE(dca_cue_active(4));
}

// Switching a DCA cue on is exclusive across inputs, effects, buses and the other DCA groups, so
// one cue of each sort is lit first.
TEST_F(GroupsTest, DcaCueOnSwitchesEveryOtherCueOff) {
    given(cue(STRIP_INPUT, 3), 0x8000 | 1200);
    given(cue(STRIP_INPUT, 3, 1), 0x8000 | 1200);
    // The level sits in the second field, the one strip 29 reads, so clearing first fields alone
    // would leave this cue active.
    given(cue(STRIP_INPUT, 29, 1), 1200); // right strip of pair 28/29
    given(cue(STRIP_FX, 0), 1200);
    given(cue(STRIP_BUS, 4), 1200);
    given(param_id(OWNER_BUS, 17, 85), 1200);
    given(param_id(OWNER_DCA, 6, FIELD_DCA_CUE), 1200);
    dca_cue_set(1, true);
    EXPECT_EQ(dc_get(cue(STRIP_INPUT, 3)), 0x8000); // flags kept
    for (int i = 0; i < INPUT_COUNT; ++i) EXPECT_FALSE(cue_active(STRIP_INPUT, i)) << "input " << i;
    for (int i = 0; i < FX_COUNT; ++i) EXPECT_FALSE(cue_active(STRIP_FX, i)) << "fx " << i;
    for (int i = 0; i < BUS_COUNT; ++i) EXPECT_FALSE(cue_active(STRIP_BUS, i)) << "bus " << i;
    EXPECT_FALSE(dca_cue_active(6));
    // The group being switched on has to survive its own sweep.
    EXPECT_EQ(dc_get(param_id(OWNER_DCA, 1, FIELD_DCA_CUE)), 1200);

    given(cue(STRIP_INPUT, 8), 1200);
    dca_cue_set(1, false); // switching off touches nothing else
    EXPECT_EQ(dc_get(param_id(OWNER_DCA, 1, FIELD_DCA_CUE)), 0);
    EXPECT_TRUE(cue_active(STRIP_INPUT, 8));
}

// The toggle returns the new state. Switching a strip's solo on turns DCA cues off, the reverse of
// the rule for dca_cue_set; switching it off does not.
TEST_F(GroupsTest, SoloButtonSwitchesActiveDcaCuesOff) {
    given(param_id(OWNER_DCA, 0, FIELD_DCA_CUE), 1200);
    given(param_id(OWNER_DCA, 5, FIELD_DCA_CUE), 1200);
    EXPECT_TRUE(strip_solo_toggle(STRIP_INPUT, 12));
    EXPECT_TRUE(cue_active(STRIP_INPUT, 12));
    EXPECT_FALSE(dca_cue_active(0));
    EXPECT_FALSE(dca_cue_active(5));

    // Lit again so that the switch-off below has a group cue it could wrongly clear.
    given(param_id(OWNER_DCA, 5, FIELD_DCA_CUE), 1200);
    EXPECT_FALSE(strip_solo_toggle(STRIP_INPUT, 12)); // switching off leaves the groups
    EXPECT_TRUE(dca_cue_active(5));

    // A DCA strip's solo is its group cue.
    given(cue(STRIP_INPUT, 2), 1200);
    EXPECT_TRUE(strip_solo_toggle(STRIP_DCA, 3));
    EXPECT_TRUE(dca_cue_active(3));
    // Group 5 was still lit from the step above, so this press has to clear both another group and
    // an input.
    EXPECT_FALSE(dca_cue_active(5));
    EXPECT_FALSE(cue_active(STRIP_INPUT, 2));
    EXPECT_FALSE(strip_solo_toggle(STRIP_DCA, 3));
}

} // namespace
