/*
 * Tests the mixer's control surface in both directions: keys, encoders and faders coming in, light
 * words and motor fader positions going out. The fixture replaces the screen with hooks that log
 * each request as a string in `calls`, and collects outgoing frames in `sent`. Lights are worked
 * out from the parameter store and the shown pages, then leave after a short delay, so tests move
 * the fake clock with `run()` before they look at frames. `PanelFaders` repeats the setup as a
 * remote console that has taken over the panel.
 */
#include "app/protocol/panel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/app_core.h"
#include "app/base/log.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/groups.h"
#include "app/protocol/link_env.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/media_client.h"
#include "app/protocol/strip_state.h"
#include "app/protocol/text_cmd.h"
#include "app/protocol/transport.h"
#include "app/protocol/ui_hooks.h"
#include "platform/posix/host_services.h"
#include "tests/support/dc_test_env.h"
#include "tests/support/sent_frames.h"

namespace {

using ::testing::ElementsAre;
using Pairs = std::vector<std::pair<ParamId, uint16_t>>;
using Calls = std::vector<std::string>;

// Number of the current scene. Scene n has light and key 49 + n, for scenes 1 to 4.
constexpr ParamId SCENE = 4979;
// Non-zero while the screen is locked.
constexpr ParamId LOCK = 5291;

ParamId on_id(int kind, int index) {
    return param_id(kind, index, FIELD_ON);
}
ParamId fader_id(int kind, int index) {
    return param_id(kind, index, FIELD_FADER);
}
ParamId mute_group_id(int g) {
    return param_id(OWNER_MUTE_GROUP, g, FIELD_MUTE_GROUP_ON);
}

// Adds the hooks' last flag to the log string, so one string comparison covers all arguments.
std::string deep(bool d) {
    return d ? " deep" : "";
}

class Panel : public ::testing::Test {
public:            // the rows of the light table set the fake screen up through the fixture
    DcTestEnv env; // first: resets the hooks and the link
    FakeTick clock;
    SentFrames sent;
    Calls calls;                 // what the panel asked of the screen, in order
    std::set<int> current_pages; // pages the fake screen shows
    // The index within its kind that a shown channel page reports (never a strip number); the
    // real pages are held to the same contract by the pages' panel light tests.
    std::map<int, int> page_channels;
    // Values passed to the touch blocker, in order; repeated calls are recorded as well.
    std::vector<bool> touch_blocks;
    bool player_current = false;
    bool home_exists = true;
    // Filled by `scene_confirm` with the panel's callback. Nothing is confirmed until the test
    // calls it, which stands for the operator's yes.
    std::function<void()> confirm; // the pending scene confirmation

    void SetUp() override {
        app_core_init();
        // Makes this the console on the mixer itself, one of the two kinds that may drive the
        // lights.
        local_device = true;
        text_cmd_reset();
        media_init();
        panel_init();
        // Connects the parameter store to the panel, so a `dc_set` in a test can schedule a light
        // update.
        link_env_install();

        UiHooks& h = ui_hooks();
        h.page_is_current = [this](int id) { return current_pages.count(id) > 0; };
        h.page_channel = [this](int id) {
            auto it = page_channels.find(id);
            // Answers -1 both for a hidden page and for a shown page without a channel.
            return current_pages.count(id) && it != page_channels.end() ? it->second : -1;
        };
        h.page_open = [this](int id) { calls.push_back("open " + std::to_string(id)); };
        h.page_notify_open = [this](int id, int a, int b, bool d) {
            calls.push_back("notify_open " + std::to_string(id) + " " + std::to_string(a) + " " +
                            std::to_string(b) + deep(d));
        };
        h.page_notify_key = [this](int id, uint16_t key, bool d) {
            calls.push_back("key " + std::to_string(id) + " " + std::to_string(key) + deep(d));
        };
        h.page_notify_encoder = [this](int id, uint16_t control, int step, bool d) {
            calls.push_back("encoder " + std::to_string(id) + " " + std::to_string(control) + " " +
                            std::to_string(step) + deep(d));
        };
        h.scene_confirm = [this](bool call, int scene, std::function<void()> done) {
            calls.push_back(std::string(call ? "call " : "save ") + std::to_string(scene));
            confirm = std::move(done);
        };
        h.layer_page_next_bank = [this] { calls.push_back("next_bank"); };
        h.home_page_exists = [this] { return home_exists; };
        ui_hooks().touch_block = [this](bool on) { touch_blocks.push_back(on); };
        ui_hooks().player_is_current = [this] { return player_current; };
    }
    void TearDown() override {
        // Mode, layer and lights live outside the fixture, so they are put back before the next
        // test.
        app_core_init();
        panel_init();
    }

    // Lets `ms` pass in 10 ms steps, running the panel's timers as link_poll does.
    void run(uint32_t ms) {
        for (uint32_t t = 0; t < ms; t += 10) {
            clock.advance(10);
            panel_poll();
        }
    }

    // The pairs of every CMD_PANEL_LEDS frame sent so far, light words and fader slots apart.
    Pairs led_pairs() const { return pairs_in(PANEL_LED_PAIR_BASE, 0xFFFF); }
    Pairs fader_pairs() const { return pairs_in(PANEL_FADER_PAIR_BASE, PANEL_LED_PAIR_BASE - 1); }
    // Lights and faders share one kind of frame and differ in the pair's first value: fader slot 3
    // is 107, light word 1 is 158.
    Pairs pairs_in(uint16_t first, uint16_t last) const {
        Pairs out;
        for (const auto& f : sent.with_cmd(CMD_PANEL_LEDS))
            for (auto p : frame_pairs(f))
                if (p.first >= first && p.first <= last) out.push_back(p);
        return out;
    }
    // Full read done and every light sent, so a test sees only what follows.
    void settle() {
        dc_complete_set(true);
        // The refresh queues all light words, and 100 ms is longer than the send delay, so the
        // queue is empty afterwards.
        panel_refresh();
        run(100);
        sent.clear();
        calls.clear();
    }
    // Adds a page without hiding the others, which lets a test have two pages shown at once.
    void show(int page, int channel) {
        current_pages.insert(page);
        page_channels[page] = channel;
    }
    // Runs fader passes as link_poll does (one per 20 ms).
    void fader_passes(int n) {
        // Passes are counted rather than timed, so the clock stays where it is.
        for (int i = 0; i < n; ++i) panel_fader_pass();
    }
};

// --- light words on the wire ---

TEST_F(Panel, LightWordsGoOutAsPairsAfterTheSendDelayOnlyFromAConsoleThatDrivesTheSurface) {
    struct Row {
        const char* name;
        bool local, takeover, sent;
    } rows[] = {
        {"on the mixer", true, false, true},
        {"panel taken over", false, true, true},
        {"remote console", false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        sent.clear();
        local_device = r.local;
        panel_takeover = r.takeover;
        panel_led_set(17, true);  // word 1 bit 1
        panel_led_set(40, true);  // word 2 bit 8
        // Lights end at 104; this call must leave no trace in the words checked below.
        panel_led_set(105, true); // no such light
        // 40 ms is inside the delay and 60 ms in total is past it. Both lights set meanwhile
        // travel in one frame.
        run(40);
        EXPECT_TRUE(led_pairs().empty()) << "sent before the 50 ms delay";
        run(20);
        if (r.sent) {
            ASSERT_EQ(sent.with_cmd(CMD_PANEL_LEDS).size(), 1u);
            EXPECT_EQ(led_pairs(), (Pairs{{158, 0x0002}, {159, 0x0100}}));
        } else {
            EXPECT_TRUE(sent.all().empty());
        }
        // Turned off and sent, so that setting them in the next row is a change again.
        panel_led_set(17, false);
        panel_led_set(40, false);
        run(60);
        sent.clear();
    }
}

TEST_F(Panel, RefreshSendsEveryWordUpdateOnlyTheChangedOnes) {
    panel_refresh();
    run(60);
    ASSERT_EQ(sent.with_cmd(CMD_PANEL_LEDS).size(), 1u);
    Pairs all = led_pairs();
    // 105 lights at 16 to a word need seven words, the last one partly used.
    ASSERT_EQ(all.size(), 7u); // lights 0..104
    for (size_t k = 0; k < all.size(); ++k) EXPECT_EQ(all[k].first, PANEL_LED_PAIR_BASE + k);
    // Light 58 is word 3, bit 10.
    EXPECT_EQ(all[3].second & (1u << (58 % 16)), 1u << (58 % 16)) << "layer 0 light";

    sent.clear();
    panel_update();
    run(60);
    EXPECT_TRUE(sent.all().empty()) << "nothing changed";

    // A stored value of a strip schedules an update; only word 1 (light 16) changed.
    dc_set(on_id(STRIP_INPUT, 0), 0);
    // A stored value first schedules an update and the changed word then waits for the send delay,
    // so nothing has left after 40 ms and the word is out by 120 ms.
    run(40);
    EXPECT_TRUE(sent.all().empty());
    run(80);
    EXPECT_EQ(led_pairs(), (Pairs{{158, 0x0001}}));
}

TEST_F(Panel, OnlyStripAndGroupParametersScheduleAnUpdate) {
    settle();
    // Change a light's reason behind the hook's back, then see which ids bring it out.
    dc_env().panel_param = nullptr;
    dc_set_silent(on_id(STRIP_INPUT, 0), 0);
    link_env_install();

    // Neither id may schedule an update; if one did, the light of input 0 changed above would be
    // sent.
    panel_param(param_id(OWNER_CHANNEL_GROUP, 0, FIELD_CHGROUP_ON));
    panel_param(SCENE); // a global parameter
    run(200);
    EXPECT_TRUE(sent.all().empty());

    // Group 3 is not on and has no change of its own. Its id starts an update that works out all
    // lights, and this brings out the one for input 0.
    panel_param(mute_group_id(3));
    run(120);
    EXPECT_EQ(led_pairs(), (Pairs{{158, 0x0001}}));
}

// --- what each light shows ---

TEST_F(Panel, LightsShowTheConsoleState) {
    // Lights come in rows of 16: select from 0, on switch from 16, cue from 32. Within a row the
    // main bus has place 13 and FX 1 place 15, giving 13, 29, 45 and 15, 31, 47. The layer decides
    // which strip a lower place shows: place 7 is input 7 on layer 0 and input 20 on layer 1.
    struct Row {
        const char* name;
        // Takes the fixture as a parameter, so a row can show pages as well as change parameters.
        std::function<void(Panel&)> setup;
        int light;
        bool on;
    } rows[] = {
        {"input 0 switched off", [](Panel&) { dc_set_silent(on_id(STRIP_INPUT, 0), 0); }, 16, true},
        {"input 0 switched on", [](Panel&) {}, 16, false},
        {"DCA 0 reads inverted (position 3 of layer 2)",
         [](Panel&) {
             panel_layer_set(2);
             dc_set_silent(on_id(STRIP_DCA, 0), 1);
         },
         19, true},
        {"DCA 0 switched off", [](Panel&) { panel_layer_set(2); }, 19, false},
        {"cue of input 1", [](Panel&) { cue_set(STRIP_INPUT, 1, true); }, 33, true},
        {"a P mark alone is no cue", [](Panel&) { dc_set_silent(param_id(1, 0, FIELD_CUE), 0x8000); }, 32,
         false},
        {"cue with the off flag", [](Panel&) { dc_set_silent(param_id(1, 0, FIELD_CUE), 0x4000 | 1200); }, 32,
         false},
        {"main bus off", [](Panel&) { dc_set_silent(on_id(STRIP_BUS, 16), 0); }, 29, true},
        {"FX 1 off", [](Panel&) { dc_set_silent(on_id(STRIP_FX, 1), 0); }, 31, true},
        {"FX 1 cue", [](Panel&) { cue_set(STRIP_FX, 1, true); }, 47, true},
        {"main cue", [](Panel&) { cue_set(STRIP_BUS, 16, true); }, 45, true},
        {"scene 3", [](Panel&) { dc_set_silent(SCENE, 3); }, 52, true},
        {"scene 5 has no light", [](Panel&) { dc_set_silent(SCENE, 5); }, 54, false},
        {"layer 1 light", [](Panel&) { panel_layer_set(1); }, 59, true},
        {"layer 1 bank lights", [](Panel&) { panel_layer_set(1); }, 78, true},
        {"layer 1 leaves layer 0's bank dark", [](Panel&) { panel_layer_set(1); }, 65, false},
        {"input page on input 2", [](Panel& t) { t.show(5, 2); }, 2, true},
        {"input page on input 20 (layer 1)",
         [](Panel& t) {
             panel_layer_set(1);
             t.show(5, 20);
         },
         7, true},
        {"input 20 is not on layer 0", [](Panel& t) { t.show(5, 20); }, 7, false},
        {"output page on main", [](Panel& t) { t.show(7, 16); }, 13, true},
        {"effects page on FX 1", [](Panel& t) { t.show(6, 1); }, 15, true},
        {"DCA page on DCA 0 (layer 2)",
         [](Panel& t) {
             panel_layer_set(2);
             t.show(8, 0);
         },
         3, true},
        {"input page wins over the output page",
         [](Panel& t) {
             t.show(5, 0);
             t.show(7, 16);
         },
         13, false},
        {"overview wins over settings",
         [](Panel& t) {
             t.current_pages = {3, 10};
         },
         55, true},
        {"settings light stays off then",
         [](Panel& t) {
             t.current_pages = {3, 10};
         },
         56, false},
        {"player page", [](Panel& t) { t.current_pages = {9}; }, 54, true},
        {"mode 1", [](Panel&) { panel_mode = 1; }, 57, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Store, panel and pages all start afresh, or the reason for one row's light would still
        // hold in the next.
        dc_init();
        panel_init();
        panel_mode = 0;
        current_pages.clear();
        page_channels.clear();
        r.setup(*this);
        panel_refresh();
        EXPECT_EQ(panel_led_get(r.light), r.on);
    }
}

TEST_F(Panel, UpdateClearsALightWhoseReasonWentAway) {
    show(5, 2);
    panel_refresh();
    ASSERT_TRUE(panel_led_get(2));
    current_pages = {3}; // the operator went to the overview by touch
    panel_update();
    EXPECT_FALSE(panel_led_get(2));
    EXPECT_TRUE(panel_led_get(55));
}

TEST_F(Panel, MuteGroupLightsBlinkWhileAGroupIsOn) {
    settle();
    // Mute group keys are one above their lights: group g has key 62 + g and light 61 + g.
    panel_key(63); // mute group 1
    EXPECT_EQ(dc_get(mute_group_id(1)), 1);
    run(60);
    EXPECT_TRUE(panel_led_get(62));
    std::vector<bool> seen;
    for (int i = 0; i < 4; ++i) {
        // Each step is one blink half, so the light is seen once in each state.
        run(500);
        seen.push_back(panel_led_get(62));
    }
    EXPECT_THAT(seen, ElementsAre(false, true, false, true));
    EXPECT_FALSE(panel_led_get(61)) << "group 0 is off";

    panel_key(63);
    run(60);
    EXPECT_FALSE(panel_led_get(62));
    // Long enough for three more blink halves; a timer left running would light it again.
    run(1500);
    for (int n = 61; n <= 64; ++n) EXPECT_FALSE(panel_led_get(n)) << n;
}

// --- keys ---

TEST_F(Panel, NavigationKeys) {
    struct Row {
        const char* name;
        uint16_t key;
        Calls calls;
    } rows[] = {
        {"position 2 selects input 2", 2, {"open 5", "notify_open 2 1 2 deep"}},
        {"main", 13, {"open 7", "notify_open 2 3 16 deep", "key 2 13 deep"}},
        {"FX 1", 15, {"open 6", "notify_open 2 2 1 deep", "key 2 15 deep"}},
        {"player", 54, {"open 9", "notify_open 9 0 2 deep"}},
        {"overview", 55, {"open 3", "notify_open 2 0 -1"}},
        {"settings", 56, {"open 10", "notify_open 10 0 0"}},
        {"next bank", 58, {"next_bank"}},
        {"layer 2", 61, {"open 4", "notify_open 4 0 -1"}},
        {"key 48 is the pages'", 48, {"key 2 48 deep"}},
        {"key 70 is the pages'", 70, {"key 2 70 deep"}},
        {"a long press without a long action is the pages' too", 0x8000 | 70, {"key 2 32838 deep"}},
        {"a long press of a position key does nothing", 0x8000 | 2, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        calls.clear();
        panel_key(r.key);
        EXPECT_EQ(calls, r.calls);
    }
    EXPECT_EQ(panel_layer_get(), 2);
    panel_key(1); // position 1 of layer 2: input pair 28/29
    EXPECT_EQ(calls.back(), "notify_open 2 1 28 deep");
}

TEST_F(Panel, StripPagesOpenOnlyForRealChannels) {
    std::string log;
    // The sink refers to the local string, so it has to be removed before the test returns.
    log_set_sink([&](std::string_view t) { log += t; });
    struct Row {
        const char* name;
        int kind, index;
        Calls calls;
    } rows[] = {
        {"bus 17", STRIP_BUS, 17, {"open 7", "notify_open 2 3 17 deep"}},
        {"DCA 7", STRIP_DCA, 7, {"open 8", "notify_open 2 4 7 deep"}},
        {"bus 18", STRIP_BUS, 18, {}},
        {"input 34", STRIP_INPUT, 34, {}},
        {"effect 4", STRIP_FX, 4, {}},
        {"DCA 8", STRIP_DCA, 8, {}},
        {"negative", STRIP_INPUT, -1, {}},
        {"kind 5", 5, 0, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        calls.clear();
        log.clear();
        open_strip_page(r.kind, r.index);
        EXPECT_EQ(calls, r.calls);
        // A refused page is logged and an opened one is not.
        EXPECT_EQ(log.empty(), !r.calls.empty()) << log;
    }
    log_set_sink(nullptr);
}

TEST_F(Panel, PlayerKeyOpensThePlayerOnTheMediaSource) {
    // 12 bytes of payload plus 5 of framing.
    uint8_t frame[17];
    // The second byte is the source; the rest is zero.
    const uint8_t payload[12] = {0, 5};
    frame_build(frame, sizeof frame, CMD_MEDIA_REPORT, payload, sizeof payload);
    media_on_status_frame(frame, sizeof frame);
    ASSERT_EQ(media_state().source, 5);
    // The source is passed on as the last number. In `NavigationKeys`, where no report has come
    // in, the same key passes 2.
    panel_key(54);
    EXPECT_THAT(calls, ElementsAre("open 9", "notify_open 9 0 5 deep"));
}

TEST_F(Panel, SwitchKeysToggleTheirParameter) {
    struct Row {
        const char* name;
        uint16_t key;
        ParamId id;
    } rows[] = {
        {"input 0 on", 16, on_id(STRIP_INPUT, 0)}, {"input 12 on", 28, on_id(STRIP_INPUT, 12)},
        {"main on", 29, on_id(STRIP_BUS, 16)},     {"FX 0 on", 30, on_id(STRIP_FX, 0)},
        {"FX 1 on", 31, on_id(STRIP_FX, 1)},       {"mute group 0", 62, mute_group_id(0)},
        {"mute group 3", 65, mute_group_id(3)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const uint16_t before = dc_get(r.id);
        panel_key(r.key);
        // Written in terms of the value before, because the starting values differ: strips start
        // switched on and mute groups off.
        EXPECT_EQ(dc_get(r.id), before == 0 ? 1 : 0);
        EXPECT_TRUE(dc_send_pending(r.id));
        panel_key(static_cast<uint16_t>(0x8000 | r.key)); // the long event of the same hold
        EXPECT_EQ(dc_get(r.id), before == 0 ? 1 : 0) << "a long press undid the toggle";
        panel_key(r.key);
        EXPECT_EQ(dc_get(r.id), before);
    }
}

// Strip cues and DCA cues exclude each other: setting one on either side clears the other side,
// and pressing the same key again takes it off.
TEST_F(Panel, CueKeysTakeTheMonitorFromTheOtherSide) {
    dca_cue_set(0, true);
    panel_key(32); // input 0
    EXPECT_TRUE(cue_active(STRIP_INPUT, 0));
    EXPECT_FALSE(dca_cue_active(0));

    panel_layer_set(2);
    panel_key(35); // DCA 0 at position 3
    EXPECT_TRUE(dca_cue_active(0));
    EXPECT_FALSE(cue_active(STRIP_INPUT, 0));

    panel_key(35);
    EXPECT_FALSE(dca_cue_active(0));
    panel_key(45); // main
    EXPECT_TRUE(cue_active(STRIP_BUS, 16));
    panel_key(46); // FX 0
    EXPECT_TRUE(cue_active(STRIP_FX, 0));
}

TEST_F(Panel, ModeFilter) {
    struct Row {
        const char* name;
        int mode;
        uint16_t key;
        bool acts;
    } rows[] = {
        {"mode 1: select ignored", 1, 0, false},
        {"mode 1: on switch ignored", 1, 16, false},
        {"mode 1: cue acts", 1, 32, true},
        {"mode 1: FX 1 cue acts", 1, 47, true},
        {"mode 1: player acts", 1, 54, true},
        {"mode 1: settings ignored", 1, 56, false},
        {"mode 1: layer acts", 1, 60, true},
        {"mode 1: mute group ignored", 1, 62, false},
        {"mode 1: unknown key ignored", 1, 70, false},
        {"mode 1: short 57 acts", 1, 57, true},
        {"mode 2: cue ignored", 2, 32, false},
        {"mode 2: short 57 ignored", 2, 57, false},
        {"mode 2: long 57 acts", 2, 0x8000 | 57, true},
        {"mode 0: select acts", 0, 0, true},
        {"mode 0: long 57 acts", 0, 0x8000 | 57, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        dc_init();
        panel_init();
        // Set directly and not through `panel_set_mode()`, so the setup itself writes no parameter
        // and calls no touch blocker.
        panel_mode = r.mode;
        calls.clear();
        panel_key(r.key);
        // A key can leave its mark in three places: a request to the screen, a parameter waiting
        // to be sent, or a new mode. The mode has to be looked at itself, because its parameter is
        // written silently.
        const bool acted = !calls.empty() || dc_send_any() || panel_mode != r.mode;
        EXPECT_EQ(acted, r.acts);
    }
}

TEST_F(Panel, ModeKeyCyclesAndMirrorsTheMode) {
    struct Step {
        uint16_t key;
        int mode;
    } steps[] = {
        {57, 1}, {57, 0}, {0x8000 | 57, 2}, {57, 2}, {0x8000 | 57, 0}, {0x8000 | 57, 2}, {0x8000 | 57, 0},
    };
    for (const Step& s : steps) {
        panel_key(s.key);
        EXPECT_EQ(panel_mode, s.mode);
        EXPECT_EQ(dc_get(PANEL_MODE_PARAM), s.mode);
    }
    EXPECT_TRUE(env.announced.empty()) << "the mode parameter is written silently";
    // Six calls for seven steps: the short press in mode 2 changes nothing and makes no call.
    EXPECT_THAT(touch_blocks, ElementsAre(true, false, true, false, true, false));
}

TEST_F(Panel, ModeLightAndTouchBlocker) {
    panel_set_mode(1);
    EXPECT_TRUE(panel_led_get(57));
    player_current = true;
    // The same mode again, now with the player page shown. Mode 1 leaves touch free on that page,
    // so this call unblocks; mode 2 blocks it there too.
    panel_set_mode(1);
    panel_set_mode(2);
    std::vector<bool> light;
    for (int i = 0; i < 4; ++i) {
        light.push_back(panel_led_get(57));
        // In mode 2 the light flips every 200 ms, while in mode 1 it stays on.
        run(200);
    }
    EXPECT_THAT(light, ElementsAre(true, false, true, false));
    panel_set_mode(0);
    EXPECT_FALSE(panel_led_get(57));
    run(600);
    EXPECT_FALSE(panel_led_get(57)) << "the blink stopped";
    EXPECT_THAT(touch_blocks, ElementsAre(true, false, true, false));
}

TEST_F(Panel, ModeIsRestoredAfterAFullRead) {
    struct Row {
        // What the mixer had stored; 7 is not a mode and falls back to 0.
        uint16_t stored;
        int mode;
    } rows[] = {{1, 1}, {2, 2}, {0, 0}, {7, 0}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.stored);
        dc_set_silent(PANEL_MODE_PARAM, r.stored);
        panel_read_finished();
        EXPECT_EQ(panel_mode, r.mode);
    }
}

TEST_F(Panel, SceneKeysAskFirstThenBlink) {
    dc_set_silent(SCENE, 1);
    settle();
    // A long press saves and a short press calls. Key 51 is scene 2.
    panel_key(0x8000 | 51);
    EXPECT_THAT(calls, ElementsAre("save 2"));
    EXPECT_NE(env.log.find("save scene 2\n"), std::string::npos);
    ASSERT_TRUE(confirm);
    confirm();

    // The on switch of input 0 must stay at 1 here; the same key works again once the blink is
    // over.
    panel_key(16); // keys wait for the blink
    EXPECT_EQ(dc_get(on_id(STRIP_INPUT, 0)), 1);
    std::vector<bool> blink;
    // Ten steps of 200 ms: the light goes on and off five times, 2 s in all.
    for (int i = 0; i < 10; ++i) {
        run(200);
        blink.push_back(panel_led_get(51));
    }
    EXPECT_THAT(blink, ElementsAre(true, false, true, false, true, false, true, false, true, false));
    // The fake confirmation leaves the current scene at 1, so light 50 has to come back and the
    // other three stay dark.
    EXPECT_TRUE(panel_led_get(50)) << "current scene light restored";
    for (int n = 51; n <= 53; ++n) EXPECT_FALSE(panel_led_get(n)) << n;
    panel_key(16);
    EXPECT_EQ(dc_get(on_id(STRIP_INPUT, 0)), 0);

    calls.clear();
    panel_key(53);
    EXPECT_THAT(calls, ElementsAre("call 4"));
}

TEST_F(Panel, LockedSceneKeysOpenNoDialog) {
    scene_keys_set_locked(true);
    panel_key(0x8000 | 51);
    panel_key(50);
    EXPECT_TRUE(calls.empty());
    // The refusal is logged, and the missing "save scene" line shows that the key stopped before
    // the dialog.
    EXPECT_NE(env.log.find("scene key is locked!"), std::string::npos);
    EXPECT_EQ(env.log.find("save scene"), std::string::npos);
}

TEST_F(Panel, LockedScreenIgnoresTheSurface) {
    // A value other than the default, so a fader event that slipped through would be noticed.
    dc_set_silent(fader_id(STRIP_INPUT, 0), 100);
    dc_set_silent(LOCK, 1);
    panel_key(16);
    panel_key(0);
    panel_control(0, 900);
    panel_encoder(0, 1);
    // Encoder 0 changes a parameter and encoder 5 goes to the page, so both ways are shown to be
    // shut.
    panel_encoder(5, 1);
    EXPECT_EQ(dc_get(on_id(STRIP_INPUT, 0)), 1);
    EXPECT_EQ(dc_get(fader_id(STRIP_INPUT, 0)), 100);
    EXPECT_EQ(dc_get(fader_id(STRIP_FX, 0)), 0);
    EXPECT_TRUE(calls.empty());

    dc_set_silent(LOCK, 0); // the mixer reports itself unlocked
    panel_key(16);
    EXPECT_EQ(dc_get(on_id(STRIP_INPUT, 0)), 0);
}

TEST_F(Panel, Encoders) {
    // Encoders 0 and 1 move the faders of FX 0 and FX 1. Only the direction counts: a delta of 3
    // and then one of -7 are one step up and one step down, ending at 0.
    panel_encoder(0, 3);
    const uint16_t up = dc_get(fader_id(STRIP_FX, 0));
    EXPECT_GT(up, 0);
    panel_encoder(0, -7);
    EXPECT_EQ(dc_get(fader_id(STRIP_FX, 0)), 0) << "one step back, whatever the delta";
    panel_encoder(1, 1);
    EXPECT_GT(dc_get(fader_id(STRIP_FX, 1)), 0);
    panel_encoder(5, -2);
    // A delta of 0 is not positive and counts as a step down.
    panel_encoder(2, 0);
    EXPECT_THAT(calls, ElementsAre("encoder 2 5 -1 deep", "encoder 2 2 -1 deep"));

    calls.clear();
    for (int mode : {1, 2}) {
        panel_mode = mode;
        panel_encoder(5, 1);
    }
    panel_mode = 0;
    // In mode 0 the step would go through, so the missing home page alone stops it here.
    home_exists = false;
    panel_encoder(5, 1);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Panel, SelectLayer) {
    select_layer(1);
    EXPECT_EQ(panel_layer_get(), 1);
    EXPECT_THAT(calls, ElementsAre("open 4", "notify_open 4 0 -1"));
    EXPECT_TRUE(panel_led_get(59));
    EXPECT_FALSE(panel_led_get(58));
    calls.clear();
    // Layers are 0 to 2; other numbers change nothing and open no page.
    select_layer(3);
    select_layer(-1);
    EXPECT_EQ(panel_layer_get(), 1);
    EXPECT_TRUE(calls.empty());
}

// --- faders ---

class PanelFaders : public Panel {
protected:
    void SetUp() override {
        Panel::SetUp();
        local_device = false;
        panel_takeover = true;
        dc_complete_set(true);
    }
};

TEST_F(PanelFaders, RefreshLoadsTheLayerAndTheMainFader) {
    panel_fader_set(40, 7); // a slot above the main fader is left alone
    panel_layer_set(2);
    dc_set_silent(fader_id(STRIP_INPUT, 26), 900);
    // The value sent to the motor is the one without the flag bits, here 800.
    dc_set_silent(fader_id(STRIP_DCA, 0), 0x4000 | 800); // flags never reach the motor
    dc_set_silent(PANEL_MAIN_FADER, 1100);
    panel_faders_refresh();
    EXPECT_EQ(panel_main_slot(), 13);
    EXPECT_EQ(panel_fader_get(0), 900);
    EXPECT_EQ(panel_fader_get(3), 800);
    EXPECT_EQ(panel_fader_get(13), 1100);
    EXPECT_EQ(panel_fader_get(40), 7);
    for (int s : {0, 3, 12, 13}) EXPECT_TRUE(panel_fader_pending(s)) << s;
    EXPECT_FALSE(panel_fader_pending(14));
}

TEST_F(PanelFaders, NothingBeforeAFullReadOrWithoutTakeover) {
    dc_complete_set(false);
    panel_faders_refresh();
    EXPECT_FALSE(panel_fader_pending(0));
    dc_complete_set(true);
    // The read is done again, so now the missing takeover is the only thing that holds the motors
    // still.
    panel_takeover = false;
    panel_faders_refresh();
    dc_set(fader_id(STRIP_INPUT, 0), 500);
    EXPECT_FALSE(panel_fader_pending(0));
}

TEST_F(PanelFaders, PassSendsArmedSlotsWithRetriesUntilAcknowledged) {
    // Both top bits are flags and are dropped: the slot carries 500. Slot s is sent as pair 104 +
    // s, hence 107 and 117.
    panel_fader_set(3, 0xC000 | 500);
    panel_fader_set(13, 1200);
    std::vector<int> sends;
    for (int pass = 0; pass < 30; ++pass) {
        sent.clear();
        panel_fader_pass();
        if (!sent.all().empty()) sends.push_back(pass);
        if (pass == 0) {
            EXPECT_EQ(fader_pairs(), (Pairs{{107, 500}, {117, 1200}}));
        }
    }
    // One send and three retries, six passes apart. With no acknowledgement the slot is then given
    // up, so a motor that does not answer cannot keep the link busy.
    EXPECT_THAT(sends, ElementsAre(0, 6, 12, 18));
    EXPECT_FALSE(panel_fader_pending(3));

    panel_fader_set(3, 600);
    fader_passes(1);
    // An acknowledgement counts only if it carries the value that was sent.
    panel_fader_ack(3, 599); // another value: still moving
    EXPECT_TRUE(panel_fader_pending(3));
    panel_fader_ack(3, 600);
    EXPECT_FALSE(panel_fader_pending(3));
    sent.clear();
    // Two retry gaps, so a slot still armed would have been sent again.
    fader_passes(12);
    EXPECT_TRUE(sent.all().empty());
}

TEST_F(PanelFaders, ScreenAndMixerChangesMoveTheMotor) {
    dc_set(fader_id(STRIP_INPUT, 4), 700); // from the screen
    EXPECT_EQ(panel_fader_get(4), 700);
    EXPECT_TRUE(panel_fader_pending(4));
    // Bit 15 is a flag in the report and not part of the position.
    panel_fader_report(fader_id(STRIP_INPUT, 5), 0x8000 | 300); // from the mixer
    EXPECT_EQ(panel_fader_get(5), 300);
    panel_fader_report(fader_id(STRIP_INPUT, 20), 300);            // layer 1: not on the surface now
    panel_fader_report(param_id(STRIP_INPUT, 4, FIELD_CUE), 1200); // not a fader
    // Slots 4 and 5 are armed by the lines above, so the check starts at 6. Input 20 has place 7
    // on layer 1; with layer 0 shown that motor must not move.
    for (int s = 6; s < PANEL_FADER_SLOTS; ++s) EXPECT_FALSE(panel_fader_pending(s)) << s;
    EXPECT_EQ(panel_fader_slot_of(PANEL_MAIN_FADER), 13);
    EXPECT_EQ(panel_fader_slot_of(fader_id(STRIP_FX, 0)), -1) << "effect strips have no position";
}

TEST_F(PanelFaders, FaderMovedOnThePanelIsStoredAndNotDrivenBack) {
    // The operator already has this fader in place. Arming its slot would drive the motor against
    // the hand, so the value is stored and sent to the mixer, but not back to the panel.
    panel_control(2, 900);
    EXPECT_EQ(dc_get(fader_id(STRIP_INPUT, 2)), 900);
    EXPECT_TRUE(dc_send_pending(fader_id(STRIP_INPUT, 2)));
    EXPECT_FALSE(panel_fader_pending(2));
    panel_fader_pass();
    EXPECT_TRUE(fader_pairs().empty());

    panel_control(13, 1000);
    EXPECT_EQ(dc_get(PANEL_MAIN_FADER), 1000);
    EXPECT_FALSE(panel_fader_pending(13));

    // A linked partner follows the moved fader, so its motor is driven.
    pair_link_set(STRIP_INPUT, 0, true);
    panel_control(0, 800);
    EXPECT_EQ(dc_get(fader_id(STRIP_INPUT, 1)), 800);
    EXPECT_FALSE(panel_fader_pending(0));
    EXPECT_TRUE(panel_fader_pending(1));
}

TEST_F(PanelFaders, FaderEventsThatAreIgnored) {
    // Slot 14 lies just past the main fader at 13.
    panel_control(14, 300); // no fader there
    panel_control(30, 300); // no strip there
    panel_mode = 2;
    panel_control(13, 300);
    panel_control(0, 300);
    // Both still have their defaults, 1200 for the main fader and 0 for input 0.
    EXPECT_EQ(dc_get(PANEL_MAIN_FADER), 1200);
    EXPECT_EQ(dc_get(fader_id(STRIP_INPUT, 0)), 0);
    EXPECT_FALSE(dc_send_any());
    panel_mode = 1; // mode 1 still takes faders
    panel_control(0, 300);
    EXPECT_EQ(dc_get(fader_id(STRIP_INPUT, 0)), 300);
}

} // namespace
