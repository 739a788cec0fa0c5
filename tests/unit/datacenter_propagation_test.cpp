// dc_set: what a write on screen stores, which linked channels and group members follow, what is
// queued for the mixer and what is announced to the pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <vector>

#include "app/model/param_attr.h"
#include "app/protocol/datacenter.h"
#include "tests/support/dc_test_env.h"

namespace {

// Channels 26 and 27, 28 and 29, and 32 and 33 are stereo strips in the table below: the even
// channel is the left half and the odd one the right.
ParamId in(int ch, int field) {
    return param_id(OWNER_INPUT, ch, field);
}
ParamId bus(int b, int field) {
    return param_id(OWNER_BUS, b, field);
}
ParamId mute(int g, int field) {
    return param_id(OWNER_MUTE_GROUP, g, field);
}
ParamId chgroup(int g, int field) {
    return param_id(OWNER_CHANNEL_GROUP, g, field);
}

// Puts a value in place without queueing or announcing anything (the state the mixer reported).
void given(ParamId id, uint16_t v) {
    // A value received for an id whose own write still waits for its echo is not taken, so the
    // tests use this only on ids that no dc_set has written.
    dc_receive_value(id, v);
}

// Scans in rising id order, so the result can be compared directly with the keys of a std::map.
std::vector<ParamId> armed_for_send() {
    std::vector<ParamId> out;
    for (ParamId id = 0; id < DC_COUNT; ++id)
        if (dc_send_pending(id)) out.push_back(id);
    return out;
}

// One write and everything it may cause. stored is complete: an id that is not in it must keep its
// value and stay out of the send queue. A partner that is set to 0 belongs in it as well, because
// that is a write like any other. announced can be shorter than stored, or empty.
struct SetCase {
    const char* name;
    std::vector<std::pair<ParamId, uint16_t>> before; // mixer state
    ParamId id;
    uint16_t value;
    std::map<ParamId, uint16_t> stored; // every id written, with its new value
    std::vector<ParamId> announced;     // in order
};

// Not 0, so a strip that took the value can be told from one that was cleared.
constexpr uint16_t V = 1111;

// 5120 + pair + k/8 holds the two-bit stereo mode of bus send k of a stereo input pair.
std::vector<SetCase> set_cases() {
    // In the two link words bit p joins strips 2p and 2p + 1: 0x0004 links inputs 4 and 5, 0x0002
    // buses 2 and 3. Field 13 + k is send k, with its mode in bits 2k and 2k + 1: when word 5120
    // is 0x0008, field 14 (send 1) has mode 0x0008 >> 2 = 2, right only. Mode 1 is left only, mode
    // 0 both, and the half left out is written 0. Channels 26 and 27 use word 5120, 28 and 29 word
    // 5122, 32 and 33 word 5124.
    return {
        {"linked input pair: fader goes to both, both announced",
         {{PARAM_INPUT_LINKS, 0x0001}},
         in(0, 12),
         V,
         {{in(0, 12), V}, {in(1, 12), V}},
         {in(0, 12), in(1, 12)}},
        {"linked input pair written from the right strip",
         {{PARAM_INPUT_LINKS, 0x0004}},
         in(5, 39),
         1,
         {{in(4, 39), 1}, {in(5, 39), 1}},
         {in(4, 39), in(5, 39)}},
        {"linked input pair: pan stays per channel",
         {{PARAM_INPUT_LINKS, 0x0001}},
         in(1, 11),
         80,
         {{in(1, 11), 80}},
         {in(1, 11)}},
        {"linked input pair: aux send stays per channel",
         {{PARAM_INPUT_LINKS, 0x0001}},
         in(0, 14),
         V,
         {{in(0, 14), V}},
         {in(0, 14)}},
        {"linked input pair: effect send stays per channel",
         {{PARAM_INPUT_LINKS, 0x0001}},
         in(0, 35),
         V,
         {{in(0, 35), V}},
         {in(0, 35)}},
        {"unlinked input: only itself", {}, in(2, 12), V, {{in(2, 12), V}}, {in(2, 12)}},
        {"stereo left strip, plain field: both stored, left announced",
         {},
         in(26, 12),
         V,
         {{in(26, 12), V}, {in(27, 12), V}},
         {in(26, 12)}},
        {"stereo left strip, send in mode 1: left only",
         {{5120, 0x0001}},
         in(26, 13),
         V,
         {{in(26, 13), V}, {in(27, 13), 0}},
         {in(26, 13)}},
        {"stereo left strip, send in mode 2: right only, right announced",
         {{5120, 0x0002}},
         in(26, 13),
         V,
         {{in(26, 13), 0}, {in(27, 13), V}},
         {in(27, 13)}},
        {"stereo left strip, send in mode 0: both",
         {{5120, 0x0000}},
         in(26, 13),
         V,
         {{in(26, 13), V}, {in(27, 13), V}},
         {in(26, 13)}},
        {"stereo left strip, second pair uses its own word",
         {{5122, 0x0004}},
         in(28, 14),
         V,
         {{in(28, 14), V}, {in(29, 14), 0}},
         {in(28, 14)}},
        {"stereo left strip, main-left send",
         {},
         in(26, 29),
         V,
         {{in(26, 29), V}, {in(27, 29), 0}},
         {in(26, 29)}},
        {"stereo left strip, second cue field goes right",
         {},
         in(26, 32),
         V,
         {{in(26, 32), 0}, {in(27, 32), V}},
         {in(27, 32)}},
        {"stereo right strip, send in mode 2: right only",
         {{5120, 0x0008}},
         in(27, 14),
         V,
         {{in(27, 14), V}, {in(26, 14), 0}},
         {in(27, 14)}},
        {"stereo right strip, send in mode 1: left gets it, right announced",
         {{5120, 0x0004}},
         in(27, 14),
         V,
         {{in(27, 14), 0}, {in(26, 14), V}},
         {in(27, 14)}},
        {"stereo right strip, main-right send clears the left",
         {},
         in(27, 30),
         V,
         {{in(26, 30), 0}, {in(27, 30), V}},
         {in(27, 30)}},
        {"stereo right strip, plain field: both",
         {},
         in(33, 46),
         0,
         {{in(32, 46), 0}, {in(33, 46), 0}},
         {in(33, 46)}},
        {"digital pair reads the fifth word",
         {{5124, 0x0004}},
         in(32, 14),
         V,
         {{in(32, 14), V}, {in(33, 14), 0}},
         {in(32, 14)}},
        {"stereo left strip, send to bus 8 has no mode: both",
         {{5120, 0xFFFF}, {5121, 0xFFFF}},
         in(26, 21),
         V,
         {{in(26, 21), V}, {in(27, 21), V}},
         {in(26, 21)}},
        {"linked bus pair, left cue: both cue halves, both announced",
         {{PARAM_BUS_LINKS, 0x0002}},
         bus(2, 84),
         V,
         {{bus(2, 84), V}, {bus(3, 85), V}},
         {bus(2, 84), bus(3, 85)}},
        {"linked bus pair, right strip's own cue field",
         {{PARAM_BUS_LINKS, 0x0002}},
         bus(3, 85),
         V,
         {{bus(2, 84), V}, {bus(3, 85), V}},
         {bus(2, 84), bus(3, 85)}},
        {"linked bus pair, right strip's field 84: stored silently",
         {{PARAM_BUS_LINKS, 0x0002}},
         bus(3, 84),
         V,
         {{bus(3, 84), V}, {bus(2, 85), V}},
         {}},
        {"linked bus pair, left strip's field 85: stored silently",
         {{PARAM_BUS_LINKS, 0x0002}},
         bus(2, 85),
         V,
         {{bus(2, 85), V}, {bus(3, 84), V}},
         {}},
        {"linked bus pair, fader",
         {{PARAM_BUS_LINKS, 0x0002}},
         bus(3, 72),
         V,
         {{bus(2, 72), V}, {bus(3, 72), V}},
         {bus(2, 72), bus(3, 72)}},
        {"main pair is a fixed stereo strip",
         {},
         bus(17, 74),
         0,
         {{bus(16, 74), 0}, {bus(17, 74), 0}},
         {bus(16, 74), bus(17, 74)}},
        {"unlinked bus: only itself", {}, bus(4, 72), V, {{bus(4, 72), V}}, {bus(4, 72)}},
        {"DCA fader: only itself",
         {},
         param_id(OWNER_DCA, 1, FIELD_FADER),
         V,
         {{param_id(OWNER_DCA, 1, FIELD_FADER), V}},
         {param_id(OWNER_DCA, 1, FIELD_FADER)}},
        {"effect return: only itself",
         {},
         param_id(OWNER_FX, 2, FIELD_FADER),
         V,
         {{param_id(OWNER_FX, 2, FIELD_FADER), V}},
         {param_id(OWNER_FX, 2, FIELD_FADER)}},
        {"global id: only itself", {}, 5273, 1, {{5273, 1}}, {5273}},
    };
}

class DcSetTest : public ::testing::Test {
protected:
    DcTestEnv env;
};

// Linked pairs announce both halves, stereo input strips only one. Written from the left, that is
// the half that took the value, or the left if both did; written from the right it is the right
// half, even when only the left took the value. Fields 84 and 85 of a linked bus pair cross over:
// the left strip's 84 goes with the right strip's 85, and just those two are announced. The
// opposite pairing is stored and queued without an announcement.
TEST_F(DcSetTest, PropagationTable) {
    for (const SetCase& c : set_cases()) {
        SCOPED_TRACE(c.name);
        // Each row starts from a new environment, so values, queue entries and announcements of
        // the row before cannot count. The announcements are read from this one and not from the
        // fixture's env.
        DcTestEnv fresh;
        for (auto [id, v] : c.before) given(id, v);
        // Taken after the mixer state is in place, so only what dc_set itself changes shows up as
        // a difference.
        std::vector<uint16_t> before(DC_COUNT);
        for (ParamId id = 0; id < DC_COUNT; ++id) before[id] = dc_get(id);

        dc_set(c.id, c.value);

        for (ParamId id = 0; id < DC_COUNT; ++id) {
            auto it = c.stored.find(id);
            uint16_t want = it != c.stored.end() ? it->second : before[id];
            // An assertion that ends the test, because one wrong rule could otherwise print a
            // message for thousands of ids.
            ASSERT_EQ(dc_get(id), want) << "id " << id;
        }
        std::vector<ParamId> want_armed;
        for (auto [id, v] : c.stored) want_armed.push_back(id);
        EXPECT_EQ(armed_for_send(), want_armed);
        EXPECT_EQ(fresh.announced, c.announced);
    }
}

TEST_F(DcSetTest, SilentFormStoresAndQueuesButAnnouncesNothing) {
    given(PARAM_INPUT_LINKS, 0x0001);
    dc_set_silent(in(0, 12), V);
    // The link is still followed in the silent form: the partner input is stored and queued as
    // well.
    EXPECT_EQ(dc_get(in(1, 12)), V);
    EXPECT_TRUE(dc_send_pending(in(1, 12)));
    EXPECT_TRUE(env.announced.empty());
    // The silence ends with the call.
    dc_set(in(3, 12), V);
    EXPECT_EQ(env.announced, std::vector<ParamId>{in(3, 12)});
}

TEST_F(DcSetTest, StoreAndNotifyAreSeparateSteps) {
    dc_store(in(0, 12), V);
    EXPECT_TRUE(dc_send_pending(in(0, 12)));
    EXPECT_TRUE(env.announced.empty());
    dc_notify(in(0, 12));
    EXPECT_EQ(env.announced, std::vector<ParamId>{in(0, 12)});
}

TEST_F(DcSetTest, IdsBeyondTheLastAreIgnored) {
    // Valid ids end at DC_COUNT - 1, so DC_COUNT is the nearest one that must be refused. Reading
    // it gives 0, and writes and requests for it leave both queues empty.
    dc_set(DC_COUNT, 7);
    dc_store(0xFFFF, 7);
    dc_request(DC_COUNT);
    EXPECT_EQ(dc_get(DC_COUNT), 0);
    EXPECT_EQ(dc_default(DC_COUNT), 0);
    EXPECT_FALSE(dc_send_any());
    EXPECT_FALSE(dc_read_any());
    EXPECT_TRUE(env.announced.empty());
}

// Mute groups switch the on switches of their member strips (inputs, effects, buses).
class DcMuteGroupTest : public DcSetTest {
protected:
    // Field 244 of a mute group is its switch, and 245 to 248 are its member words with 16 strips
    // each: strip s is bit s % 16 of field 245 + s / 16. Strip 35 is therefore bit 3 of field 247,
    // and strip 57 bit 9 of field 248. Strip numbers run on across the kinds, with effect 1 at 35,
    // bus 2 at 40 and DCA 1 at 57.
    void SetUp() override {
        // Group 0: input 5, effect 1 (strip 35), bus 2 (strip 40), DCA 1 (strip 57, not switchable).
        given(mute(0, 245), 1u << 5);
        given(mute(0, 247), (1u << (35 - 32)) | (1u << (40 - 32)));
        given(mute(0, 248), 1u << (57 - 48));
        // Input 5 is also in groups 2 and 6; input 6 only in group 0 (added below).
        given(mute(2, 245), 1u << 5);
        given(mute(6, 245), 1u << 5);
        // This replaces the whole word, so input 5 has to be given again along with 6.
        given(mute(0, 245), (1u << 5) | (1u << 6));
    }
    ParamId on_of(int kind, int index) { return param_id(kind, index, FIELD_ON); }
};

TEST_F(DcMuteGroupTest, SwitchingOnMutesEveryStripMember) {
    ParamId dca_on = on_of(OWNER_DCA, 1);
    // DCA 1 has its bit set in the group, yet its on switch must come through unchanged.
    uint16_t dca_before = dc_get(dca_on);
    dc_set(mute(0, 244), 1);
    // The group's members as kind and index: inputs 5 and 6, effect 1 and bus 2. An on switch at 0
    // means the strip is muted.
    for (ParamId id : {on_of(1, 5), on_of(1, 6), on_of(2, 1), on_of(3, 2)}) {
        EXPECT_EQ(dc_get(id), 0) << id;
        EXPECT_NE(std::find(env.announced.begin(), env.announced.end(), id), env.announced.end()) << id;
    }
    EXPECT_EQ(dc_get(dca_on), dca_before);
    // The group's own switch is announced ahead of its members; the order among the members is
    // left open here.
    EXPECT_EQ(env.announced.front(), mute(0, 244));
}

TEST_F(DcMuteGroupTest, SwitchingOffKeepsStripsAnotherActiveGroupMutes) {
    struct Row {
        const char* name;
        int other_group; // switched on besides group 0; -1 none
        uint16_t input5_after;
    };
    const Row rows[] = {
        {"no other group on", -1, 1},
        {"group 2 on and holds input 5", 2, 0},
        {"group 6 (not on the page) on and holds input 5", 6, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The rows share one environment, so both other groups are switched off before a row picks
        // its own.
        given(mute(2, 244), 0);
        given(mute(6, 244), 0);
        // Given as mixer state, so this group does not mute input 5 itself. It only counts when
        // group 0 is released and looks for other active groups holding its members.
        if (r.other_group >= 0) given(mute(r.other_group, 244), 1);
        // Group 0 mutes its members first, so that a 1 after the release was really put back. With
        // group 2 on, input 5 stays at 0, while input 6 and bus 2 belong to group 0 alone and
        // return to 1 in each row.
        dc_set(mute(0, 244), 1);
        dc_set(mute(0, 244), 0);
        EXPECT_EQ(dc_get(on_of(1, 5)), r.input5_after);
        EXPECT_EQ(dc_get(on_of(1, 6)), 1);
        EXPECT_EQ(dc_get(on_of(3, 2)), 1);
    }
}

// Channel groups drive field 1 of their member inputs.
TEST_F(DcSetTest, ChannelGroupsDriveTheirInputs) {
    // Field 249 is the group's switch, and 250 and 251 hold its members, 16 inputs to a word:
    // input 20 is bit 20 - 16 = 4 of field 251.
    given(chgroup(1, 250), (1u << 3) | (1u << 12));
    given(chgroup(1, 251), (1u << (20 - 16)) | (1u << (30 - 16))); // input 20; strip 30 is an empty slot
    given(chgroup(2, 250), 1u << 3);

    dc_set(chgroup(1, 249), 1);
    for (int ch : {3, 12, 20}) EXPECT_EQ(dc_get(in(ch, 1)), 1) << ch;
    // The member bit of an empty slot is passed over, so its field 1 is not driven.
    EXPECT_EQ(dc_get(in(30, 1)), 0);

    // Group 2 is on and holds input 3: releasing group 1 leaves input 3 as it is.
    given(chgroup(2, 249), 1);
    // Drops the announcements of switching group 1 on, so that the list below holds those of the
    // release alone.
    env.announced.clear();
    dc_set(chgroup(1, 249), 0);
    EXPECT_EQ(dc_get(in(3, 1)), 1);
    EXPECT_EQ(dc_get(in(12, 1)), 0);
    EXPECT_EQ(dc_get(in(20, 1)), 0);
    // Input 3 is missing because it was not written: a member kept by another group is not
    // announced again. The switch comes first, then the released inputs in rising order.
    EXPECT_EQ(env.announced, (std::vector<ParamId>{chgroup(1, 249), in(12, 1), in(20, 1)}));
}

TEST_F(DcSetTest, MemberWordChangeDoesNotSwitchAnything) {
    given(mute(0, 244), 1);
    // Input 7 joins a group that is already on, and its field 10 still stays at 1. Members are
    // switched by a write to the group's field 244, not by a change to who belongs to it.
    dc_set(mute(0, 245), 1u << 7);
    EXPECT_EQ(dc_get(in(7, 10)), 1);
    EXPECT_EQ(env.announced, std::vector<ParamId>{mute(0, 245)});
}

} // namespace
