// The datacenter-reading forms of the parameter functions: current values, the unit's effect
// type, and writes that only happen when a step changes something.
#include <gtest/gtest.h>

#include <vector>

#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/param_step.h"
#include "app/model/strips.h"
#include "app/model/value_parse.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/param_live.h"
#include "app/protocol/ui_hooks.h"

namespace {

class ParamDatacenterTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_hooks_reset();
        dc_env_reset();
        strips_init();
        dc_init();
        ui_hooks().notify_param = [this](uint16_t id, uint16_t) { notified.push_back(id); };
    }
    void TearDown() override { ui_hooks_reset(); }
    // A write still on its way would keep the report out: the mixer has echoed it by now.
    static void given(ParamId id, uint16_t v) {
        dc_ack_write(id, dc_get(id));
        dc_receive_value(id, v);
    }

    std::vector<uint16_t> notified;
};

TEST_F(ParamDatacenterTest, EffectParametersFormatAndStepByTheirUnitsType) {
    const ParamId p1 = param_id(OWNER_FX, 2, 230);
    given(param_id(OWNER_FX, 2, FIELD_FX_TYPE), 6); // vocal echo: delay in 5 ms steps, max 68
    given(param_id(OWNER_FX, 1, FIELD_FX_TYPE), 1); // another unit's type must not count
    given(p1, 68);
    EXPECT_EQ(format_param(p1), "340ms");
    EXPECT_EQ(format_param_bare(p1), "340ms");
    EXPECT_EQ(param_step(p1, 1, 0), 68);
    given(param_id(OWNER_FX, 2, FIELD_FX_TYPE), 8); // long delay, max 135
    EXPECT_EQ(param_step(p1, 1, 0), 69);
}

TEST_F(ParamDatacenterTest, ReadsTheCurrentValue) {
    const ParamId fader = param_id(OWNER_INPUT, 3, FIELD_FADER);
    given(fader, 1100);
    EXPECT_DOUBLE_EQ(param_display_value(fader), -10.0);
    EXPECT_EQ(param_step_index(fader), -100);
    EXPECT_EQ(param_percent_of(fader), 32 * 100 / 60);
    EXPECT_EQ(format_param(fader), "-10.0dB");
    EXPECT_EQ(format_param_bare(fader), "-10.0");
}

TEST_F(ParamDatacenterTest, NudgeWritesOnlyAChange) {
    const ParamId gain = param_id(OWNER_INPUT, 3, 8);
    given(gain, 20);
    param_nudge(gain, 1, 0);
    EXPECT_EQ(dc_get(gain), 21);
    EXPECT_EQ(notified, std::vector<uint16_t>{gain});
    EXPECT_TRUE(dc_send_pending(gain));

    notified.clear();
    given(gain, 60);
    dc_clear_pending();
    param_nudge(gain, 1, 0); // already at the top of its range
    EXPECT_TRUE(notified.empty());
    EXPECT_FALSE(dc_send_pending(gain));
    param_nudge(PARAM_COUNT, 1, 0); // beyond the last id: nothing at all
    EXPECT_TRUE(notified.empty());
}

TEST_F(ParamDatacenterTest, ParsedLevelKeepsTheStoredFlags) {
    const ParamId send = param_id(OWNER_INPUT, 3, 14);
    given(send, 0x8000 | 300);
    EXPECT_EQ(parse_param_text("0 dB", send, 0), 0x8000 | 1200);
    EXPECT_EQ(parse_param_text("loud", send, 0), 0x8000 | 300);
}

} // namespace
