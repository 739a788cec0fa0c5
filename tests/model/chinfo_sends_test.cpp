// The send levels a channel-info card shows for each kind of source and destination.
#include <gtest/gtest.h>

#include "app/model/chinfo_sends.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"

namespace {

// strips_reset() and strips_init() work on state held outside the fixture, so every test here
// starts from freshly built strips and leaves none behind.
class ChinfoSendsTest : public ::testing::Test {
protected:
    void SetUp() override {
        strips_reset();
        strips_init();
    }
    void TearDown() override { strips_reset(); }
};

// Inputs take 72 ids each from id 63, so in(4, 16) is 63 + 4 * 72 + 16 = 367.
ParamId in(int ch, int field) {
    return param_id(OWNER_INPUT, ch, field);
}
// From field 181 on, effects take 22 ids each from id 4873, so fx(1, 183) is 4873 + 22 + 2 = 4897.
ParamId fx(int unit, int field) {
    return param_id(OWNER_FX, unit, field);
}

TEST_F(ChinfoSendsTest, SendsPerSourceAndDestination) {
    // count says how many of id0 and id1 are real; the rest must be PARAM_NONE.
    struct Row {
        const char* name;
        int dest_kind, dest_index, src_kind, src_index;
        int count;
        ParamId id0, id1;
    };
    // An input's bus sends start at field 13, so bus 3 is field 16, and main left and right (buses
    // 16 and 17) are 29 and 30. Its effect sends start at field 33; an effect's bus sends start at
    // 183.
    const Row rows[] = {
        {"mono input to aux 3", STRIP_BUS, 3, STRIP_INPUT, 4, 1, in(4, 16), PARAM_NONE},
        {"stereo input to aux 3: both channels", STRIP_BUS, 3, STRIP_INPUT, 26, 2, in(26, 16), in(27, 16)},
        {"mono input to main: left and right sends", STRIP_BUS, 16, STRIP_INPUT, 4, 2, in(4, 29), in(4, 30)},
        {"stereo input to main: left to L, right to R", STRIP_BUS, 16, STRIP_INPUT, 28, 2, in(28, 29),
         in(29, 30)},
        {"mono input to main right: one send", STRIP_BUS, 17, STRIP_INPUT, 4, 1, in(4, 30), PARAM_NONE},
        {"effect to aux 0", STRIP_BUS, 0, STRIP_FX, 1, 1, fx(1, 183), PARAM_NONE},
        {"effect to main", STRIP_BUS, 16, STRIP_FX, 0, 2, fx(0, 199), fx(0, 200)},
        {"mono input to effect 2", STRIP_FX, 2, STRIP_INPUT, 7, 1, in(7, 35), PARAM_NONE},
        {"stereo input to effect 0", STRIP_FX, 0, STRIP_INPUT, 32, 2, in(32, 33), in(33, 33)},
        {"effect to effect: hidden", STRIP_FX, 0, STRIP_FX, 1, 0, PARAM_NONE, PARAM_NONE},
        {"bus source: nothing", STRIP_BUS, 3, STRIP_BUS, 2, 0, PARAM_NONE, PARAM_NONE},
        {"bus 18: nothing", STRIP_BUS, 18, STRIP_INPUT, 0, 0, PARAM_NONE, PARAM_NONE},
        {"input 34: nothing", STRIP_BUS, 0, STRIP_INPUT, 34, 0, PARAM_NONE, PARAM_NONE},
    };
    // The unused id slots are compared too, so a stale second id fails.
    for (const Row& r : rows) {
        const ChinfoSends s = chinfo_sends(r.dest_kind, r.dest_index, r.src_kind, r.src_index);
        EXPECT_EQ(s.count, r.count) << r.name;
        EXPECT_EQ(s.id[0], r.id0) << r.name;
        EXPECT_EQ(s.id[1], r.id1) << r.name;
    }
}

} // namespace
