/*
 * Checks which strips channel_copy writes, how stereo links change that choice, and how long a
 * copy stays busy. The tests number the source strip's fields with fill, start a copy and compare
 * the stored values, the send queue and the returned CopyStart. Starting a copy only queues its
 * writes, so it remains busy until the datacenter reports its send queue drained. The last test
 * reaches that point both ways, with unanswered write passes and with settle.
 */
#include "app/protocol/channel_copy.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/strip_state.h"
#include "tests/support/dc_test_env.h"

namespace {

class ChannelCopy : public ::testing::Test {
protected:
    DcTestEnv env;
    // The copy's state is global: the first test ends with a copy still busy, and the next
    // channel_copy would be refused without this reset.
    void SetUp() override { channel_copy_reset(); }

    // Distinct values in every field of the channel, so a copied value can only come from it.
    static void fill(int kind, int index, int first, int count, uint16_t base) {
        // Field first + k gets base + k, so a fill from 500 at field 72 puts 502 in field 74.
        // dc_set_silent also queues the values and carries them over stereo links, which the tests
        // below have to allow for.
        for (int k = 0; k < count; ++k) dc_set_silent(param_id(kind, index, first + k), base + k);
    }
    static bool copied(int kind, int from, int to, int first, int count) {
        for (int k = 0; k < count; ++k)
            if (dc_get(param_id(kind, to, first + k)) != dc_get(param_id(kind, from, first + k)))
                return false;
        return true;
    }
    static void settle() {
        // Every write answered: the queue drains like the mixer's echoes would empty it.
        dc_check_completion();
        // Completion is checked before and after the clearing, so the datacenter sees the queue
        // first filled and then empty; the second check is the one that reports the drain.
        dc_clear_pending();
        dc_check_completion();
    }
};

TEST_F(ChannelCopy, InputOntoChosenTargetsOnly) {
    fill(STRIP_INPUT, 3, 0, COPY_INPUT_FIELDS, 100);
    // Input 4 lies between the source and the real target, where a copy onto a whole range instead
    // of the listed strips would show.
    const std::vector<uint16_t> before4 = [] {
        std::vector<uint16_t> v;
        for (int k = 0; k < COPY_INPUT_FIELDS; ++k) v.push_back(dc_get(param_id(STRIP_INPUT, 4, k)));
        return v;
    }();
    // The source may be among its own targets; it is dropped, which leaves 5 as the one strip
    // written.
    const CopyStart r = channel_copy(STRIP_INPUT, 3, {3, 5});
    EXPECT_EQ(r.written, (std::vector<int>{5}));
    EXPECT_TRUE(copied(STRIP_INPUT, 3, 5, 0, COPY_INPUT_FIELDS));
    for (int k = 0; k < COPY_INPUT_FIELDS; ++k)
        EXPECT_EQ(dc_get(param_id(STRIP_INPUT, 4, k)), before4[k]) << "input 4 field " << k;
    EXPECT_TRUE(channel_copy_busy());
    EXPECT_TRUE(dc_send_pending(param_id(STRIP_INPUT, 5, 0)));
}

TEST_F(ChannelCopy, NothingToDo) {
    // Inputs 24 and 25 can be copied from but not onto, and 26 is not accepted as a source either.
    struct Row {
        const char* name;
        int kind, source;
        std::vector<int> targets;
    } rows[] = {
        {"no targets", STRIP_INPUT, 3, {}},
        {"only the source", STRIP_INPUT, 3, {3}},
        {"inputs 24 and 25 are no targets", STRIP_INPUT, 0, {24, 25}},
        {"source outside the page", STRIP_INPUT, 26, {1}},
        {"bus 6 is no target", STRIP_BUS, 0, {6}},
        {"effects are not copied", STRIP_FX, 0, {1}},
    };
    for (const Row& r : rows) {
        EXPECT_TRUE(channel_copy(r.kind, r.source, r.targets).written.empty()) << r.name;
        // With nothing queued no drain would follow to end the busy state, so an empty copy must
        // not enter it.
        EXPECT_FALSE(channel_copy_busy()) << r.name;
        EXPECT_FALSE(dc_send_any()) << r.name;
    }
    // This comes last because it starts a real copy; ahead of the table it would leave the copy
    // busy, and the rows would come back empty for that reason alone.
    EXPECT_FALSE(channel_copy(STRIP_INPUT, 25, {0}).written.empty()) << "input 25 is a source";
}

// A bus's own fields are 72..180 of its block; nothing else may change, least of all the effect
// parameters and meter words that follow the first buses' ids.
TEST_F(ChannelCopy, BusCopiesItsOwnFields) {
    fill(STRIP_BUS, 1, COPY_BUS_FIRST_FIELD, COPY_BUS_FIELDS, 500);
    // Taken after the fill, so that the source's new values count as unchanged in the comparison
    // with the whole store.
    std::vector<uint16_t> before(DC_COUNT);
    for (ParamId id = 0; id < DC_COUNT; ++id) before[id] = dc_get(id);
    const CopyStart r = channel_copy(STRIP_BUS, 1, {4});
    EXPECT_EQ(r.written, (std::vector<int>{4}));
    EXPECT_TRUE(copied(STRIP_BUS, 1, 4, COPY_BUS_FIRST_FIELD, COPY_BUS_FIELDS));
    const ParamId first = param_id(STRIP_BUS, 4, COPY_BUS_FIRST_FIELD);
    // Both ends are inclusive: 109 fields starting at 72 end at 72 + 109 - 1 = 180.
    const ParamId last = param_id(STRIP_BUS, 4, COPY_BUS_FIRST_FIELD + COPY_BUS_FIELDS - 1);
    for (ParamId id = 0; id < DC_COUNT; ++id)
        if (id < first || id > last) {
            EXPECT_EQ(dc_get(id), before[id]) << "id " << id;
        }
    EXPECT_EQ(param_id(STRIP_BUS, 4, FIELD_BUS_FADER), first);
}

TEST_F(ChannelCopy, StereoLinks) {
    // partner_skipped is the target left out because it is linked to the source, or -1.
    // also_changed lists strips that were not chosen but follow a written target through its link:
    // with inputs 4 and 5 linked and only 5 chosen, 5 is written and 4 changes too. Once both are
    // chosen, both count as written and the list is empty.
    struct Row {
        const char* name;
        int kind;
        std::vector<int> linked; // left halves of linked pairs
        int source;
        std::vector<int> targets;
        std::vector<int> written;
        int partner_skipped;
        std::vector<int> also_changed;
    } rows[] = {
        {"the source's linked partner is left alone", STRIP_INPUT, {0}, 0, {1}, {}, 1, {}},
        {"and the other targets still get the copy", STRIP_INPUT, {0}, 1, {0, 2}, {2}, 0, {}},
        {"an unlinked neighbour is an ordinary target", STRIP_INPUT, {}, 0, {1}, {1}, -1, {}},
        {"a linked target takes its partner along", STRIP_INPUT, {4}, 0, {5}, {5}, -1, {4}},
        {"both halves chosen: no side effect", STRIP_INPUT, {4}, 0, {4, 5}, {4, 5}, -1, {}},
        {"linked buses", STRIP_BUS, {2}, 0, {1, 2}, {1, 2}, -1, {3}},
        {"a bus's linked partner", STRIP_BUS, {0}, 1, {0}, {}, 0, {}},
    };
    for (const Row& r : rows) {
        // Links and a busy copy would otherwise carry over from the row before.
        dc_init();
        channel_copy_reset();
        for (int left : r.linked) pair_link_set(r.kind, left, true);
        const int first = r.kind == STRIP_BUS ? COPY_BUS_FIRST_FIELD : 0;
        const int count = r.kind == STRIP_BUS ? COPY_BUS_FIELDS : COPY_INPUT_FIELDS;
        fill(r.kind, r.source, first, count, 1000);
        dc_clear_pending(); // the fill itself reached a linked partner
        const CopyStart c = channel_copy(r.kind, r.source, r.targets);
        EXPECT_EQ(c.written, r.written) << r.name;
        EXPECT_EQ(c.partner_skipped, r.partner_skipped) << r.name;
        EXPECT_EQ(c.also_changed, r.also_changed) << r.name;
        EXPECT_EQ(channel_copy_busy(), !r.written.empty()) << r.name;
        // The fill already gave the partner the source's values through the link, so comparing
        // values would prove little. An entry that is not queued shows the copy itself did not
        // write it.
        if (r.partner_skipped >= 0) {
            EXPECT_FALSE(dc_send_pending(param_id(r.kind, r.partner_skipped, first + 1))) << r.name;
        }
    }
}

TEST_F(ChannelCopy, BusyUntilTheQueueDrainsThenCountsWhatWasGivenUp) {
    // The copy learns through this hook that the queue is empty, which ends its busy state.
    dc_env().send_drained = channel_copy_send_drained;
    fill(STRIP_INPUT, 0, 0, COPY_INPUT_FIELDS, 300);
    dc_clear_pending();
    ASSERT_FALSE(channel_copy(STRIP_INPUT, 0, {1}).written.empty());
    EXPECT_TRUE(channel_copy(STRIP_INPUT, 2, {3}).written.empty()) << "a second press while sending";
    // The refused copy must not have stored anything either, so input 3 still holds its default.
    EXPECT_EQ(dc_get(param_id(STRIP_INPUT, 3, 0)), dc_default(param_id(STRIP_INPUT, 3, 0)));
    EXPECT_EQ(channel_copy_given_up(), 0) << "still busy";

    // No mixer: every write goes out four times and is given up.
    for (int pass = 0; pass < 200 && dc_send_any(); ++pass) {
        // An entry first sent on pass 1 goes out again on passes 7, 13 and 19 before it is given
        // up. The limit of 200 only stops the loop if the queue never drains.
        dc_write_pass();
        dc_check_completion();
    }
    ASSERT_FALSE(channel_copy_busy());
    EXPECT_EQ(channel_copy_given_up(), COPY_INPUT_FIELDS);

    // A late echo of one write confirms it after all.
    const ParamId id = param_id(STRIP_INPUT, 1, 0);
    // The echo has to carry the value that was sent, since an echo of another value does not
    // confirm a write.
    dc_ack_write(id, dc_get(id));
    EXPECT_EQ(channel_copy_given_up(), COPY_INPUT_FIELDS - 1);

    // The next copy counts only its own writes, and a drained queue of answered writes none.
    ASSERT_FALSE(channel_copy(STRIP_INPUT, 0, {2}).written.empty());
    settle();
    EXPECT_FALSE(channel_copy_busy());
    EXPECT_EQ(channel_copy_given_up(), 0);
}

} // namespace
