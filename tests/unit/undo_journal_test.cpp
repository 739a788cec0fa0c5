#include "app/protocol/undo_journal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/media_player.h"
#include "app/protocol/panel.h"
#include "app/protocol/transport.h"
#include "platform/posix/host_services.h"
#include "tests/support/dc_test_env.h"

namespace {

const ParamId FADER3 = param_id(STRIP_INPUT, 3, FIELD_FADER);
const ParamId MUTE3 = param_id(STRIP_INPUT, 3, FIELD_ON);
const ParamId PAN5 = param_id(STRIP_INPUT, 5, FIELD_IN_PAN);

class UndoJournal : public ::testing::Test {
protected:
    DcTestEnv env;
    FakeTick clock{50000};

    // The mixer acknowledged every write: nothing is pending any more.
    static void settle() { dc_clear_pending(); }
    // A value the mixer reports (another console, the mixer's own surface).
    static void mixer_reports(ParamId id, uint16_t v) { dc_receive_value(id, v); }
};

// Writes to one id less than a second apart are one step; a longer pause, another id or an undo
// in between starts a new one. Undo goes back to the value before the first write of the run.
TEST_F(UndoJournal, RunsOfOneIdCoalesceWithinASecond) {
    struct Write {
        ParamId id;
        uint16_t value;
        uint32_t after_ms; // time since the write before
    };
    struct Row {
        const char* name;
        std::vector<Write> writes;
        size_t steps;
    } rows[] = {
        {"a drag of 5 moves",
         {{FADER3, 10, 0}, {FADER3, 20, 300}, {FADER3, 30, 300}, {FADER3, 40, 300}, {FADER3, 50, 300}},
         1},
        {"a slow drag: each gap under a second", {{FADER3, 10, 0}, {FADER3, 20, 999}, {FADER3, 30, 1000}}, 1},
        {"a pause of more than a second", {{FADER3, 10, 0}, {FADER3, 20, 1001}}, 2},
        {"another id in between", {{FADER3, 10, 0}, {PAN5, 20, 10}, {FADER3, 30, 10}}, 3},
        {"two ids", {{FADER3, 10, 0}, {PAN5, 20, 10}}, 2},
    };
    for (const Row& r : rows) {
        core_reset();
        std::vector<uint16_t> start = {dc_get(FADER3), dc_get(PAN5)};
        for (const Write& w : r.writes) {
            clock.advance(w.after_ms);
            dc_set(w.id, w.value);
        }
        EXPECT_EQ(undo_step_count(), r.steps) << r.name;
        while (undo_can_undo()) undo_undo();
        EXPECT_EQ(dc_get(FADER3), start[0]) << r.name;
        EXPECT_EQ(dc_get(PAN5), start[1]) << r.name;
    }
}

TEST_F(UndoJournal, UndoAndRedoWriteThroughTheSendQueueAndAnnounce) {
    const uint16_t before = dc_get(MUTE3);
    dc_set(MUTE3, before == 0 ? 1 : 0);
    const uint16_t after = dc_get(MUTE3);
    settle();
    env.announced.clear();

    UndoResult r = undo_undo();
    EXPECT_TRUE(r.done);
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.skipped, 0);
    EXPECT_EQ(dc_get(MUTE3), before);
    EXPECT_TRUE(dc_send_pending(MUTE3)) << "undo goes to the mixer like any write";
    EXPECT_EQ(env.announced, std::vector<ParamId>{MUTE3});
    EXPECT_FALSE(undo_can_undo());
    EXPECT_TRUE(undo_can_redo());
    // The toast names the strip and the parameter.
    EXPECT_NE(r.what.find(strip_default_name(STRIP_INPUT, 3)), std::string::npos) << r.what;
    EXPECT_NE(r.what.find(tr("静音")), std::string::npos) << r.what;

    settle();
    r = undo_redo();
    EXPECT_TRUE(r.done);
    EXPECT_EQ(dc_get(MUTE3), after);
    EXPECT_TRUE(dc_send_pending(MUTE3));
    EXPECT_TRUE(undo_can_undo());
    EXPECT_FALSE(undo_can_redo());

    EXPECT_FALSE(undo_redo().done) << "nothing left to redo";
    // A strip the operator named is called by its name (the name came from the mixer: no step).
    dc_strip_name_received(strip_number(STRIP_INPUT, 3), "Kick", 4);
    r = undo_undo();
    EXPECT_NE(r.what.find("Kick"), std::string::npos) << r.what;
}

// One dc_set that propagates (a linked pair, a mute group) and an explicit group of writes and a
// name are one step each, and undo restores every value they stored.
TEST_F(UndoJournal, MultiValueStepsUndoWhole) {
    // Input pair 0/1 linked: a fader move stores both.
    dc_set_silent(PARAM_INPUT_LINKS, 1);
    undo_clear();
    const ParamId f0 = param_id(STRIP_INPUT, 0, FIELD_FADER), f1 = param_id(STRIP_INPUT, 1, FIELD_FADER);
    const uint16_t f0_before = dc_get(f0), f1_before = dc_get(f1);
    dc_set(f0, 777);
    ASSERT_EQ(dc_get(f1), 777);
    EXPECT_EQ(undo_step_count(), 1u);
    undo_undo();
    EXPECT_EQ(dc_get(f0), f0_before);
    EXPECT_EQ(dc_get(f1), f1_before);

    // Mute group 0 with inputs 2 and 3: switching it on mutes both members.
    dc_set_silent(param_id(OWNER_MUTE_GROUP, 0, FIELD_MUTE_GROUP_MEMBERS), 0b1100);
    dc_set_silent(param_id(STRIP_INPUT, 2, FIELD_ON), 1);
    dc_set_silent(MUTE3, 1);
    undo_clear();
    clock.advance(2000);
    dc_set(param_id(OWNER_MUTE_GROUP, 0, FIELD_MUTE_GROUP_ON), 1);
    ASSERT_EQ(dc_get(MUTE3), 0);
    EXPECT_EQ(undo_step_count(), 1u);
    undo_undo();
    EXPECT_EQ(dc_get(param_id(OWNER_MUTE_GROUP, 0, FIELD_MUTE_GROUP_ON)), 0);
    EXPECT_EQ(dc_get(param_id(STRIP_INPUT, 2, FIELD_ON)), 1);
    EXPECT_EQ(dc_get(MUTE3), 1);

    // An action of several writes and a name (a rename with its icon, an EQ reset).
    undo_clear();
    const int strip = strip_number(STRIP_INPUT, 3);
    const ParamId icon = ParamId(PARAM_STRIP_ICON_BASE + strip);
    const uint16_t icon_before = dc_get(icon), fader_before = dc_get(FADER3);
    {
        UndoGroup step("重命名", strip);
        dc_set(icon, uint16_t(icon_before + 1));
        dc_set(FADER3, 123);
        dc_set(FADER3, 124);
        strip_name_set(strip, "Snare");
    }
    EXPECT_EQ(undo_step_count(), 1u);
    const UndoResult r = undo_undo();
    EXPECT_EQ(r.written, 3);
    EXPECT_EQ(dc_get(icon), icon_before);
    EXPECT_EQ(dc_get(FADER3), fader_before);
    EXPECT_STREQ(strip_name_get(strip), "");
    EXPECT_NE(r.what.find(tr("重命名")), std::string::npos) << r.what;
    undo_redo();
    EXPECT_EQ(dc_get(FADER3), 124);
    EXPECT_STREQ(strip_name_get(strip), "Snare");
}

// The mixer's own changes are no steps, and an id the mixer changed after the step is left as
// the mixer has it while the rest of the step is undone.
TEST_F(UndoJournal, MixerChangesAreNoStepsAndAreNotOverwritten) {
    const uint16_t mute_before = dc_get(MUTE3), fader_before = dc_get(FADER3);
    {
        UndoGroup step("复位", strip_number(STRIP_INPUT, 3));
        dc_set(MUTE3, mute_before == 0 ? 1 : 0);
        dc_set(FADER3, 500);
    }
    settle();
    mixer_reports(FADER3, 600);
    mixer_reports(PAN5, 42);
    EXPECT_EQ(undo_step_count(), 1u) << "reports are not operator steps";

    const UndoResult r = undo_undo();
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(dc_get(MUTE3), mute_before);
    EXPECT_EQ(dc_get(FADER3), 600) << "the mixer's newer value stays";
    EXPECT_FALSE(dc_send_pending(FADER3));
    EXPECT_NE(fader_before, 600);
}

TEST_F(UndoJournal, ANewChangeClearsRedoAndDoesNotJoinTheUndoneRun) {
    const uint16_t start = dc_get(FADER3);
    dc_set(FADER3, 100);
    clock.advance(100);
    undo_undo();
    ASSERT_TRUE(undo_can_redo());
    dc_set(FADER3, start); // the value it already has: nothing changed, redo stays
    EXPECT_TRUE(undo_can_redo());

    clock.advance(100); // within the coalescing window of the undone run
    dc_set(FADER3, 200);
    EXPECT_FALSE(undo_can_redo());
    EXPECT_EQ(undo_step_count(), 1u);
    undo_undo();
    EXPECT_EQ(dc_get(FADER3), start);
}

TEST_F(UndoJournal, ActionIdsAreNeverJournalled) {
    for (ParamId id : {PARAM_PLAYER_CLAIM, PANEL_MODE_PARAM, ParamId(4979), ParamId(55), ParamId(10)}) {
        dc_set(id, uint16_t(dc_get(id) + 1));
        EXPECT_FALSE(undo_can_undo()) << "id " << id;
    }
}

// The journal keeps UNDO_MAX_STEPS steps and at most UNDO_MAX_ENTRIES values: the oldest go.
TEST_F(UndoJournal, BoundedInStepsAndEntries) {
    ASSERT_GE(UNDO_MAX_STEPS, 200u);
    const size_t extra = 100;
    for (size_t k = 0; k < UNDO_MAX_STEPS + extra; ++k) {
        clock.advance(UNDO_COALESCE_MS + 1);
        dc_set(FADER3, uint16_t(k + 1));
    }
    EXPECT_EQ(undo_step_count(), UNDO_MAX_STEPS);
    while (undo_can_undo()) undo_undo();
    EXPECT_EQ(dc_get(FADER3), extra) << "back to where the oldest kept step started";

    undo_clear();
    const ParamId first = param_id(STRIP_INPUT, 0, 0);
    for (int k = 0; k < 40; ++k) {
        UndoGroup big("复制");
        for (ParamId id = first; id < first + 3000; ++id)
            if (param_is_setting(id)) dc_set_silent(id, uint16_t(dc_get(id) + 1));
    }
    EXPECT_LE(undo_entry_count(), UNDO_MAX_ENTRIES);
    EXPECT_GE(undo_step_count(), 30u) << "only as many old steps go as the bound needs";
}

TEST_F(UndoJournal, AnotherMixerAddressForgetsTheSteps) {
    dc_set(FADER3, 300);
    ASSERT_TRUE(undo_can_undo());
    const uint32_t old = device_ip.load();
    device_ip = old + 1;
    EXPECT_FALSE(undo_can_undo());
    EXPECT_FALSE(undo_undo().done);
    EXPECT_EQ(dc_get(FADER3), 300);
    device_ip = old;
    EXPECT_FALSE(undo_can_undo()) << "forgotten, not hidden";
}

} // namespace
