// The layer page against the simulator: strip writes reach the mixer and changes at the mixer
// reach the strips, pickers follow reports, meters read only what is shown and only from a live
// mixer, and the panel's keys, faders and encoder act on the layer the screen shows.
#include "tests/pages/page_rig.h"

#include "app/protocol/groups.h"
#include "app/protocol/link_state.h"
#include "app/protocol/strip_state.h"
#include "ui/pages/layer.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/scroll_row.h"
#include "ui/widgets/source_map.h"

#include <gtest/gtest.h>

#include <set>

namespace {

constexpr uint32_t WAIT_MS = 3000;

ParamId in(int index, int field) {
    return param_id(STRIP_INPUT, index, field);
}

class LayerPage : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<PageRig>();
        ASSERT_TRUE(rig->started);
    }
    // Synchronised with the simulator, layer `layer` shown as its button shows it.
    void synced_on_layer(int layer) {
        ASSERT_TRUE(rig->sync());
        select_layer(layer);
        rig->pump();
        ASSERT_EQ(rig->shown_working_page()->id(), PAGE_LAYER);
        ASSERT_EQ(layer_page_current_view(), layer);
    }
    ChannelStrip* strip(int kind, int index) { return layer_page_strip(strip_number(kind, index)); }
    std::unique_ptr<PageRig> rig;
};

TEST_F(LayerPage, FaderDragWritesTheLevelAndKeepsTheFlagBits) {
    const ParamId level = in(2, FIELD_FADER);
    rig->sim.with_mixer([&](SimMixer& m) { m.set_param_quiet(level, 0x8000 | 600); });
    synced_on_layer(0);
    ChannelStrip* s = strip(STRIP_INPUT, 2);
    ASSERT_NE(s, nullptr);
    Fader* f = s->fader();
    const QPoint knob = f->knobRect().center();
    press(f, knob);
    move_to(f, knob - QPoint(0, 40));
    release(f, knob - QPoint(0, 40));
    const uint16_t written = dc_get(level);
    EXPECT_EQ(written & 0xC000, 0x8000) << "the P flag stays";
    EXPECT_GT(written & 0x3FFF, 600) << "up is louder";
    EXPECT_TRUE(rig->sim_holds(level, written));
}

TEST_F(LayerPage, ChangesAtTheMixerShowOnTheStrips) {
    synced_on_layer(2);
    rig->sim_set(in(0, FIELD_FADER), 1200);
    rig->sim_set(param_id(STRIP_DCA, 1, FIELD_ON), 1);
    rig->sim_set(param_id(STRIP_FX, 0, FIELD_ON), 0);
    rig->sim_set(in(26, 11), 0); // pan hard left
    ASSERT_TRUE(rig->pump_until([] { return dc_get(in(26, 11)) == 0; }, WAIT_MS));
    rig->pump();
    EXPECT_FLOAT_EQ(strip(STRIP_INPUT, 0)->level(), 0.0f) << "a hidden view's strip follows too";
    EXPECT_TRUE(strip(STRIP_DCA, 1)->mute()) << "a DCA is muted when its word is 1";
    EXPECT_TRUE(strip(STRIP_FX, 0)->mute()) << "an effect is muted when its on switch is 0";
    EXPECT_EQ(strip(STRIP_INPUT, 26)->pan(), -100);
}

// Every strip control writes what the mixer then holds.
TEST_F(LayerPage, StripControlsWriteTheirParameters) {
    synced_on_layer(0);
    ChannelStrip* s = strip(STRIP_INPUT, 4);
    const uint16_t on = dc_get(in(4, FIELD_ON));
    const uint16_t phantom = dc_get(in(4, 1));
    const bool cue = cue_active(STRIP_INPUT, 4);

    click(s->tagMute(), s->tagMute()->rect().center());
    EXPECT_TRUE(rig->sim_holds(in(4, FIELD_ON), on == 0 ? 1 : 0));
    click(s->tagPhantom(), s->tagPhantom()->rect().center());
    EXPECT_TRUE(rig->sim_holds(in(4, 1), phantom ? 0 : 1));
    click(s->tagSolo(), s->tagSolo()->rect().center());
    ASSERT_TRUE(
        rig->pump_until([&] { return level_is_active(rig->sim_param(in(4, FIELD_CUE))) != cue; }, WAIT_MS));
    EXPECT_EQ(s->solo(), !cue);

    PanSlider* pan = s->panSlider();
    press(pan, QPoint(2, pan->height() / 2));
    release(pan, QPoint(2, pan->height() / 2));
    EXPECT_TRUE(rig->pump_until([&] { return rig->sim_param(in(4, 11)) < 20; }, WAIT_MS)) << "panned left";
}

// Linked inputs 1 and 2 (pair 0): a mute on one reaches both at the mixer, and one link mark
// stands between their strips.
TEST_F(LayerPage, StereoLinkPropagatesAndIsMarked) {
    rig->sim.with_mixer([](SimMixer& m) { m.set_param_quiet(PARAM_INPUT_LINKS, 0x0001); });
    synced_on_layer(0);
    ASSERT_TRUE(rig->pump_until([] { return layer_page_link_marks_shown() == 1; }, WAIT_MS));
    const uint16_t on = dc_get(in(0, FIELD_ON));
    ChannelStrip* s = strip(STRIP_INPUT, 0);
    click(s->tagMute(), s->tagMute()->rect().center());
    EXPECT_TRUE(rig->sim_holds(in(1, FIELD_ON), on == 0 ? 1 : 0));
    EXPECT_EQ(rig->sim_param(in(0, FIELD_ON)), on == 0 ? 1 : 0);
    EXPECT_EQ(strip(STRIP_INPUT, 1)->mute(), on != 0);

    rig->sim_set(PARAM_INPUT_LINKS, 0);
    EXPECT_TRUE(rig->pump_until([] { return layer_page_link_marks_shown() == 0; }, WAIT_MS));
}

TEST_F(LayerPage, PickersFollowReportsOncePerBurst) {
    synced_on_layer(2);
    const int before = layer_page_member_refreshes();
    // DCA 2 gets inputs 1 and 3 (strips 0, 2) and buses 2 and 11 (strips 39, 48) in one report.
    rig->sim.with_mixer([](SimMixer& m) {
        m.mixer_set_many({{param_id(STRIP_DCA, 2, FIELD_DCA_MEMBERS), 0x0005},
                          {param_id(STRIP_DCA, 2, FIELD_DCA_MEMBERS + 1), 0x0000},
                          {param_id(STRIP_DCA, 2, FIELD_DCA_MEMBERS + 2), 0x0080},
                          {param_id(STRIP_DCA, 2, FIELD_DCA_MEMBERS + 3), 0x0001},
                          {5277, 0x0003}}); // buses 1 and 2 follow the main fader
    });
    SourceMap* dca = strip(STRIP_DCA, 2)->sourceMap();
    SourceMap* main = strip(STRIP_BUS, BUS_MAIN_L)->sourceMap();
    ASSERT_TRUE(
        rig->pump_until([&] { return dca->maskLo() == 0x5 && main->maskHi() == 0x3u << 6; }, WAIT_MS));
    rig->pump(100);
    EXPECT_EQ(dca->maskHi(), 1u << (39 - 32) | 1u << (48 - 32));
    EXPECT_EQ(layer_page_member_refreshes() - before, 1) << "one redraw per report, not per word";
}

TEST_F(LayerPage, MetersReadOnlyTheShownViewAndNothingOffline) {
    // Not connected: no meter word is asked for, and no meter shows anything.
    select_layer(0);
    rig->sent.clear();
    rig->pump(300);
    for (ParamId id : rig->reads()) EXPECT_FALSE(is_meter_param(id)) << id;
    EXPECT_EQ(strip(STRIP_INPUT, 0)->meter(0), 0);

    synced_on_layer(1);
    rig->sent.clear();
    rig->pump(300);
    std::set<ParamId> meters;
    for (ParamId id : rig->reads())
        if (is_meter_param(id)) meters.insert(id);
    // Inputs 14..26 sit in words 8..14; nothing of layers 0 and 2.
    EXPECT_EQ(meters, (std::set<ParamId>{8, 9, 10, 11, 12, 13, 14}));
}

// A full meter whose signal stops falls at 5 of 120 per 20 ms; when the link is lost it falls
// to nothing as well.
TEST_F(LayerPage, APinnedMeterRisesAtOnceAndFallsSlowly) {
    rig->sim.with_mixer([](SimMixer& m) { m.pin_meter(2, 0x7F7F); });
    synced_on_layer(0);
    ChannelStrip* s = strip(STRIP_INPUT, 0);
    ASSERT_TRUE(rig->pump_until([&] { return s->meter(0) == 120; }, WAIT_MS));
    rig->sim.with_mixer([](SimMixer& m) { m.pin_meter(2, 0x8080); });
    std::vector<int> seen;
    rig->pump_until(
        [&] {
            if (seen.empty() || seen.back() != s->meter(0)) seen.push_back(s->meter(0));
            return s->meter(0) == 0;
        },
        WAIT_MS);
    ASSERT_EQ(seen.back(), 0);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_LE(seen[i - 1] - seen[i], 5 * 3) << "falls in small steps";
    EXPECT_GT(seen.size(), 6u);

    rig->sim.with_mixer([](SimMixer& m) { m.pin_meter(2, 0x7F7F); });
    ASSERT_TRUE(rig->pump_until([&] { return s->meter(0) == 120; }, WAIT_MS));
    link_alive = false; // what the housekeeping decides after 5.1 s of silence
    EXPECT_TRUE(rig->pump_until([&] { return s->meter(0) == 0; }, WAIT_MS));
}

// The encoder steps the pan of the input whose number label is selected.
TEST_F(LayerPage, EncoderStepsThePanOfTheSelectedInput) {
    synced_on_layer(0);
    const uint16_t pan = dc_get(in(5, 11));
    rig->sim.with_mixer([](SimMixer& m) { m.panel_encoder(2, 1); });
    rig->pump(300);
    EXPECT_EQ(dc_get(in(5, 11)), pan) << "nothing selected: nothing stepped";
    StripLabel* number = strip(STRIP_INPUT, 5)->numberLabel();
    click(number, number->rect().center());
    ASSERT_EQ(layer_page_number_selected(), number);
    const int16_t step = pan >= 200 ? -1 : 1;
    rig->sim.with_mixer([step](SimMixer& m) { m.panel_encoder(2, step); });
    ASSERT_TRUE(rig->pump_until([&] { return dc_get(in(5, 11)) != pan; }, WAIT_MS));
    EXPECT_EQ(step > 0, dc_get(in(5, 11)) > pan);
    EXPECT_TRUE(rig->sim_holds(in(5, 11), dc_get(in(5, 11))));
}

// With the panel taken over, the layer keys, the next-bank key, the motor faders and the lights
// all stay on the layer the screen shows.
TEST_F(LayerPage, PanelKeysFadersAndLightsFollowTheShownLayer) {
    panel_takeover = true;
    ASSERT_TRUE(rig->sync());
    auto light = [&](int n) {
        return rig->sim.with_mixer([n](SimMixer& m) { return (m.panel_light_word(n / 16) >> (n % 16)) & 1; });
    };
    auto slot = [&](int s) {
        return rig->sim.with_mixer([s](SimMixer& m) { return m.panel_fader_position(s); });
    };
    auto key = [&](uint16_t k) { rig->sim.with_mixer([k](SimMixer& m) { m.panel_key(k, false); }); };

    key(60); // layer 2 (0-based 1)
    ASSERT_TRUE(rig->pump_until([] { return layer_page_current_view() == 1; }, WAIT_MS));
    EXPECT_EQ(rig->shown_working_page()->id(), PAGE_LAYER);
    EXPECT_TRUE(rig->pump_until(
        [&] { return light(59) && slot(0) == (dc_get(in(13, FIELD_FADER)) & 0x3FFF); }, WAIT_MS));

    key(58); // next bank: the screen, the lights and the motor faders move together
    ASSERT_TRUE(rig->pump_until([] { return layer_page_current_view() == 2; }, WAIT_MS));
    EXPECT_EQ(panel_layer_get(), 2);
    EXPECT_TRUE(rig->pump_until(
        [&] { return light(60) && !light(59) && slot(0) == (dc_get(in(26, FIELD_FADER)) & 0x3FFF); },
        WAIT_MS));

    // The motor fader at position 0 now moves input 27/28's strip, the one the screen shows there.
    rig->sim.with_mixer([](SimMixer& m) { m.panel_fader(0, 900); });
    ASSERT_TRUE(rig->pump_until([] { return dc_get(in(26, FIELD_FADER)) == 900; }, WAIT_MS));
    rig->pump(100);
    EXPECT_NEAR(strip(STRIP_INPUT, 26)->level(), raw_to_display(UNIT_LEVEL, 900), 0.05);

    // From another page the key only goes back to the layer page, on the same layer.
    key(55);
    ASSERT_TRUE(rig->pump_until([&] { return rig->shown_working_page()->id() == PAGE_BRIEF; }, WAIT_MS));
    key(58);
    ASSERT_TRUE(rig->pump_until([&] { return rig->shown_working_page()->id() == PAGE_LAYER; }, WAIT_MS));
    EXPECT_EQ(layer_page_current_view(), 2);
    EXPECT_EQ(panel_layer_get(), 2);
}

} // namespace

// The layer redraws its icons for the 64 strip icon words 5206..5269, not for the word after them.
TEST_F(LayerPage, IconWordsEndAtTheSixtyFourthStrip) {
    synced_on_layer(0);
    ChannelStrip* first = strip(STRIP_INPUT, 0);
    const QString before = first->iconPath();
    const uint16_t icon = strip_icon_get(STRIP_INPUT, 0) == 5 ? 6 : 5;
    dc_store(PARAM_STRIP_ICON_BASE, icon); // held, not yet announced
    dc_notify(ParamId(PARAM_STRIP_ICON_BASE + 64));
    rig->pump(100);
    EXPECT_EQ(first->iconPath(), before);
    dc_notify(ParamId(PARAM_STRIP_ICON_BASE + 63)); // the last strip's word redraws every icon
    rig->pump(100);
    EXPECT_EQ(first->iconPath(), res_channel_icon_path(icon));
}
