/*
 * Drives the wiring between the link dispatcher, the datacenter, the panel, the media client and
 * the channel copy state. Tests feed built frames to dispatch_frame or store values with dc_set,
 * and link_poll then runs the timed work. Effects are read back from module state or from the
 * frames captured in SentFrames. The modules keep global state, so the fixture resets them before
 * and after each test.
 */
#include "app/protocol/link_env.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/app_core.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/channel_copy.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dispatch.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/media_client.h"
#include "app/protocol/panel.h"
#include "app/protocol/transport.h"
#include "app/protocol/ui_hooks.h"
#include "platform/posix/host_services.h"
#include "tests/support/dc_test_env.h"
#include "tests/support/sent_frames.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Pairs = std::vector<std::pair<ParamId, uint16_t>>;

// frame_build returns the length it wrote, or 0 when it refuses, in which case the result is an
// empty vector.
Bytes frame(uint8_t cmd, const Bytes& payload) {
    Bytes out(payload.size() + FRAME_OVERHEAD);
    out.resize(frame_build(out.data(), out.size(), cmd, payload.data(), payload.size()));
    return out;
}

// Ids and values go out high byte first: {106, 500} becomes 00 6A 01 F4.
Bytes pairs(const Pairs& list) {
    Bytes out;
    for (auto [id, v] : list)
        out.insert(out.end(), {uint8_t(id >> 8), uint8_t(id), uint8_t(v >> 8), uint8_t(v)});
    return out;
}

void dispatch(const Bytes& f) {
    dispatch_frame(f.data(), f.size());
}

ParamId fader_id(int kind, int index) {
    return param_id(kind, index, FIELD_FADER);
}

class LinkEnv : public ::testing::Test {
protected:
    // Constructed before SetUp and destroyed after TearDown, so the fake clock and the frame
    // capture cover both.
    DcTestEnv env;
    FakeTick clock;
    SentFrames sent;

    void SetUp() override {
        app_core_init();
        dispatch_reset();
        media_init();
        panel_init();
        link_env_install();
    }
    void TearDown() override {
        dispatch_reset();
        app_core_init();
        panel_init();
    }
};

TEST_F(LinkEnv, PanelEventsReachThePanel) {
    std::vector<std::string> pages;
    ui_hooks().page_notify_encoder = [&](int id, uint16_t control, int step, bool) {
        pages.push_back("encoder " + std::to_string(id) + " " + std::to_string(control) + " " +
                        std::to_string(step));
    };
    const ParamId on0 = param_id(STRIP_INPUT, 0, FIELD_ON);
    ASSERT_EQ(dc_get(on0), 1);
    // Key 16 (input 0 on), fader position 3 to 700, encoder 7 one step down.
    dispatch(frame(CMD_PANEL_EVENT, pairs({{1, 16}, {2 + 3, 700}, {53 + 7, 0xFFFF}})));
    // The key event toggles the stored value from 1 to 0, and 0xFFFF arrives at the hook as the
    // signed step -1.
    EXPECT_EQ(dc_get(on0), 0);
    EXPECT_EQ(dc_get(fader_id(STRIP_INPUT, 3)), 700);
    EXPECT_EQ(pages, (std::vector<std::string>{"encoder 2 7 -1"}));
}

TEST_F(LinkEnv, MediaStatusReachesTheMediaClient) {
    dispatch(frame(CMD_MEDIA_REPORT, {0, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(media_state().source, 9);
}

TEST_F(LinkEnv, FaderTableFollowsTheDatacenterAndTheMixer) {
    panel_takeover = true;
    // The stored word carries bit 0x4000 beside the position; the fader table must show 500
    // without it.
    dc_set(fader_id(STRIP_INPUT, 2), 0x4000 | 500); // a local store
    EXPECT_EQ(panel_fader_get(2), 500);
    dispatch(frame(CMD_PARAM_REPORT, pairs({{fader_id(STRIP_INPUT, 5), 650}})));
    EXPECT_EQ(panel_fader_get(5), 650);

    // The pass runs inside link_poll; the mixer's acknowledgement clears the slot.
    sent.clear();
    link_poll();
    auto leds = sent.with_cmd(CMD_PANEL_LEDS);
    ASSERT_EQ(leds.size(), 1u);
    // Fader n is sent under id 104 + n, so 2 gives 106 and 5 gives 109.
    EXPECT_EQ(frame_pairs(leds[0]), (Pairs{{106, 500}, {109, 650}}));
    // Only an echo of the same value confirms a slot: 500 matches, while 649 against 650 leaves
    // fader 5 pending.
    dispatch(frame(CMD_PANEL_LEDS, pairs({{106, 500}, {109, 649}})));
    EXPECT_FALSE(panel_fader_pending(2));
    EXPECT_TRUE(panel_fader_pending(5));
}

TEST_F(LinkEnv, LightsGoOutFromThePoll) {
    local_device = true;
    auto poll_for = [&](int ms) {
        for (int t = 0; t < ms; t += 10) {
            clock.advance(10);
            link_poll();
        }
    };
    panel_refresh();
    // Lets the refresh go out first, so that the frames counted below come from the switch alone.
    poll_for(60);
    sent.clear();
    dc_set(param_id(STRIP_INPUT, 0, FIELD_ON), 0); // panel hook: update in 50 ms, sent 50 ms later
    // The two delays add up to 100 ms, which lies between the checks at 90 and 110 ms.
    poll_for(90);
    EXPECT_TRUE(sent.with_cmd(CMD_PANEL_LEDS).empty());
    poll_for(20);
    auto leds = sent.with_cmd(CMD_PANEL_LEDS);
    ASSERT_EQ(leds.size(), 1u);
    EXPECT_EQ(frame_pairs(leds[0]), (Pairs{{158, 0x0001}}));
}

TEST_F(LinkEnv, FullReadCompletionSetsTheModeAndADrainedQueueFreesTheCopyPage) {
    channel_copy_reset();
    ASSERT_FALSE(channel_copy(STRIP_INPUT, 0, {1}).written.empty());
    ASSERT_TRUE(channel_copy_busy());
    dc_set_silent(PANEL_MODE_PARAM, 1);
    dc_request_params();
    // Completion is checked on both sides of dc_complete_set and dc_clear_pending; the
    // expectations below hold after the second check, with nothing pending any more.
    dc_check_completion();
    dc_complete_set(true);
    dc_clear_pending();
    dc_check_completion();
    EXPECT_TRUE(dc_read_finished());
    EXPECT_EQ(panel_mode, 1);
    EXPECT_TRUE(panel_led_get(57));
    EXPECT_FALSE(channel_copy_busy()) << "the send queue emptied";
}

} // namespace
