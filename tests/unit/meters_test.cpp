#include "app/protocol/meters.h"

#include "app/protocol/link_state.h"
#include "tests/support/dc_test_env.h"

#include <gtest/gtest.h>

namespace {

TEST(Meters, RiseAtOnceFallFiveAStep) {
    struct Case {
        const char* name;
        int shown, target, want;
    };
    const Case cases[] = {
        {"rises at once", 0, 120, 120},       {"falls five", 120, 0, 115},
        {"falls less than five", 70, 68, 68}, {"stays", 40, 40, 40},
        {"never below the target", 7, 5, 5},  {"zero stays zero", 0, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(meter_step(c.shown, c.target), c.want) << c.name;

    // A full meter whose byte drops to silence is empty after 24 steps of 20 ms, not before.
    int shown = METER_MAX, steps = 0;
    while (shown > 0) shown = meter_step(shown, 0), ++steps;
    EXPECT_EQ(steps, 24);
}

TEST(Meters, BytesAndLevels) {
    EXPECT_EQ(meter_byte(0x7F80, false), 0x80);
    EXPECT_EQ(meter_byte(0x7F80, true), 0x7F);
    EXPECT_EQ(meter_value_of(0x80), 0);   // -128 dB: nothing
    EXPECT_EQ(meter_value_of(0x7F), 120); // above +14 dB: all twelve segments
    EXPECT_EQ(meter_value_of(0x00), 70);  // 0 dB: seven segments
}

// A console without a live mixer shows no signal: no link, or a read that has not finished.
TEST(Meters, StreamClosedWithoutALiveFinishedLink) {
    DcTestEnv env;
    link_alive = false;
    EXPECT_FALSE(meter_stream_open());
    link_alive = true;
    EXPECT_FALSE(meter_stream_open()) << "the full read has not finished";
    link_alive = false;
}

} // namespace
