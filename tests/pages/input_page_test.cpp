// The input channel page against the simulator: what opening a channel reads and shows, every way
// a value is edited (encoder, boxes, typed, long press, graph drags), the tool buttons, the stereo
// link and Back.
#include "tests/pages/channel_page_test.h"

#include "app/model/param_format.h"
#include "app/model/param_step.h"
#include "app/model/strips.h"
#include "app/protocol/groups.h"
#include "app/protocol/input_pair.h"
#include "app/protocol/meters.h"
#include "app/protocol/strip_state.h"
#include "platform/qt/edit_box.h"
#include "ui/framework/dialogs.h"
#include "ui/framework/edit_kit.h"
#include "ui/framework/return_ctx.h"
#include "ui/framework/text_entry.h"
#include "ui/pages/brief.h"
#include "ui/pages/input.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/eq_graph.h"
#include "ui/widgets/mini_strip.h"
#include "ui/widgets/option_tile.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/param_widgets.h"
#include "ui/widgets/step_box.h"
#include "ui/widgets/step_column.h"
#include "ui/widgets/strip_label.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>

namespace {

constexpr int SEND_AUX1 = 0, SEND_MAIN_R = 9;

ParamId in(int index, int field) {
    return param_id(STRIP_INPUT, index, field);
}

class InputPage : public ChannelPageTest {
protected:
    void open_input(int index) {
        open_channel(STRIP_INPUT, index, PAGE_INPUT);
        ASSERT_EQ(input_page_channel(), index);
    }
    static bool pencil_shown() { return text_entry_icon() && text_entry_icon()->isVisible(); }
    void tap_item(OptionTile* t, int item) { click(t, t->itemArea(item).center()); }
};

// One request for the whole channel (every id once, nothing else), and what the tiles show is what
// the mixer holds.
TEST_F(InputPage, OpeningReadsTheChannelOnceAndShowsTheMixersValues) {
    at_mixer(in(3, FIELD_IN_GAIN), 23);
    at_mixer(in(3, 13), LEVEL_P_FLAG | 1000);
    at_mixer(in(3, 34), 700);
    at_mixer(in(3, FIELD_IN_HPF_FREQ), 120);
    at_mixer(in(3, 58), 620); // band 2 gain
    at_mixer(in(3, FIELD_IN_EQ_ON), 0);
    at_mixer(in(3, FIELD_IN_POLARITY), 0);
    ASSERT_TRUE(rig->sync());
    rig->pump(200);
    rig->sent.clear();
    open_strip_page(STRIP_INPUT, 3);
    ASSERT_TRUE(rig->pump_until([] { return !dc_read_any(); }, WAIT_MS));
    std::map<ParamId, int> read;
    for (ParamId id : rig->reads())
        if (!is_meter_param(id)) ++read[id];
    ASSERT_EQ(read.size(), 72u);
    for (int f = 0; f < 72; ++f) EXPECT_EQ(read[in(3, f)], 1) << "field " << f;

    // What the mixer holds, formatted: never the console's own copy.
    auto text = [&](ParamId id) {
        return QString::fromStdString(format_param_raw(id, rig->sim_param(id), 0));
    };
    EXPECT_EQ(input_page_gain()->value(), text(in(3, FIELD_IN_GAIN)));
    EXPECT_EQ(input_page_send(SEND_AUX1)->value(), text(in(3, 13)));
    EXPECT_TRUE(input_page_send(SEND_AUX1)->pOn());
    EXPECT_EQ(input_page_send(7)->value(), text(in(3, 34)));
    EXPECT_EQ(input_page_option(0)->item(0), text(in(3, FIELD_IN_HPF_FREQ)));
    EXPECT_EQ(input_page_option(3)->item(1), text(in(3, 58)));
    EXPECT_NEAR(input_page_graph()->band(1)->gain, raw_to_display(UNIT_EQ_GAIN, 620), 0.01);
    EXPECT_TRUE(input_page_button("bypass")->property("checked").toBool()) << "EQ off shows bypass";
    EXPECT_EQ(input_page_phase()->imagePath(), res_path("res/common/img_phase_reverse.png"));
    EXPECT_EQ(input_page_strip()->numberLabel()->text(),
              QString::fromUtf8(strip_display_name(STRIP_INPUT, 3)));
    EXPECT_EQ(input_page_selected(), nullptr) << "nothing is selected on open";
}

// Gain steps by the encoder up to the preamp's 60 and no further; the boxes step the same way.
TEST_F(InputPage, GainStepsByEncoderAndBoxesAndStopsAt60) {
    at_mixer(in(4, FIELD_IN_GAIN), 58);
    open_input(4);
    encoder(1);
    rig->pump(200);
    EXPECT_EQ(dc_get(in(4, FIELD_IN_GAIN)), 58) << "nothing selected: the encoder does nothing";
    tap(input_page_gain());
    ASSERT_EQ(input_page_selected_id(), in(4, FIELD_IN_GAIN));
    encoder(1);
    EXPECT_TRUE(rig->sim_holds(in(4, FIELD_IN_GAIN), 59));
    tap(input_page_steps()->plus());
    EXPECT_TRUE(rig->sim_holds(in(4, FIELD_IN_GAIN), 60));
    for (int i = 0; i < 3; ++i) encoder(1);
    rig->pump(300);
    EXPECT_EQ(rig->sim_param(in(4, FIELD_IN_GAIN)), 60) << "the preamp ends at 60";
    EXPECT_EQ(input_page_gain()->value().toStdString(), format_param_raw(in(4, FIELD_IN_GAIN), 60, 0));
    tap(input_page_steps()->minus());
    EXPECT_TRUE(rig->sim_holds(in(4, FIELD_IN_GAIN), 59));
}

// Typed "-10" on a send keeps its flag bits; a long press on an aux send flips its P bit and
// leaves the level alone; FX and main sends take no long press.
TEST_F(InputPage, TypedSendKeepsFlagsAndLongPressFlipsPreBit) {
    at_mixer(in(2, 14), LEVEL_P_FLAG | 1200);
    at_mixer(in(2, 33), 1200);
    open_input(2);
    ParamTile* aux2 = input_page_send(1);
    tap(aux2);
    ASSERT_EQ(input_page_selected_id(), in(2, 14));
    ASSERT_TRUE(pencil_shown()) << "a send can be typed";
    tap(text_entry_icon());
    ASSERT_TRUE(text_entry_active());
    EXPECT_EQ(host_edit()->text(), "0.0");
    host_edit()->setText("-10");
    text_entry_commit();
    EXPECT_TRUE(rig->sim_holds(in(2, 14), LEVEL_P_FLAG | 1100));

    long_press(aux2);
    EXPECT_TRUE(rig->sim_holds(in(2, 14), 1100)) << "P bit cleared, level kept";
    EXPECT_FALSE(aux2->pOn());

    ParamTile* fx1 = input_page_send(6);
    long_press(fx1);
    rig->pump(200);
    EXPECT_EQ(rig->sim_param(in(2, 33)), 1200);
}

// The slope item steps the filter code in slope mode; the type item steps the type. Neither can
// be typed.
TEST_F(InputPage, FilterSlopeAndTypeStepTheCode) {
    at_mixer(in(6, FIELD_IN_HPF_CODE), uint16_t(filter_code(0, 0, false)));
    open_input(6);
    OptionTile* hp = input_page_option(0);
    tap_item(hp, 2);
    ASSERT_EQ(input_page_selected_id(), in(6, FIELD_IN_HPF_CODE));
    EXPECT_FALSE(pencil_shown());
    encoder(1);
    const uint16_t slope_up =
        param_step_from(in(6, FIELD_IN_HPF_CODE), uint16_t(filter_code(0, 0, false)), 1, 1, 0);
    ASSERT_NE(slope_up, filter_code(0, 0, false));
    EXPECT_TRUE(rig->sim_holds(in(6, FIELD_IN_HPF_CODE), slope_up));
    int type = -1, slope = -1;
    bool lp = true;
    ASSERT_TRUE(filter_decode(slope_up, &type, &slope, &lp));
    EXPECT_EQ(type, 0) << "the slope item keeps the type";
    EXPECT_FALSE(lp);
    EXPECT_EQ(hp->item(2).toStdString(), format_filter(slope_up).slope);

    tap_item(hp, 1);
    encoder(1);
    const uint16_t type_up = param_step_from(in(6, FIELD_IN_HPF_CODE), slope_up, 1, 0, 0);
    EXPECT_TRUE(rig->sim_holds(in(6, FIELD_IN_HPF_CODE), type_up));

    tap_item(hp, 0);
    EXPECT_EQ(input_page_selected_id(), in(6, FIELD_IN_HPF_FREQ));
    EXPECT_TRUE(pencil_shown());
}

// Reset writes the defaults of the EQ and filter fields 46..71 and nothing else; bypass toggles
// the EQ switch.
TEST_F(InputPage, ResetWritesExactlyTheEqFieldsAndBypassToggles) {
    open_input(7);
    rig->pump(200);
    rig->sent.clear();
    tap(input_page_button("reset"));
    rig->pump(300);
    std::set<ParamId> written;
    for (const auto& [id, v] : rig->writes()) {
        written.insert(id);
        EXPECT_EQ(v, dc_default(id)) << id;
    }
    std::set<ParamId> expected;
    for (int f = 46; f <= 71; ++f) expected.insert(in(7, f));
    EXPECT_EQ(written, expected);

    const uint16_t eq_on = dc_get(in(7, FIELD_IN_EQ_ON));
    tap(input_page_button("bypass"));
    EXPECT_TRUE(rig->sim_holds(in(7, FIELD_IN_EQ_ON), eq_on == 0 ? 1 : 0));
    EXPECT_EQ(input_page_button("bypass")->property("checked").toBool(), eq_on != 0);
}

// Linking from input 5 copies it onto input 4 (pans apart), unlinking centres both. A partner
// whose phantom power would change is named in a confirmation first, and nothing is copied
// unless the operator agrees.
TEST_F(InputPage, LinkCopiesToThePartnerAndUnlinkCentres) {
    at_mixer(in(5, FIELD_IN_GAIN), 31);
    at_mixer(in(5, 15), 900);
    at_mixer(in(5, FIELD_IN_PHANTOM), 0);
    at_mixer(in(4, FIELD_IN_PHANTOM), 0);
    at_mixer(PARAM_INPUT_LINKS, 0);
    open_input(5);
    tap(input_page_button("link"));
    EXPECT_TRUE(rig->sim_holds(PARAM_INPUT_LINKS, 1 << 2));
    EXPECT_TRUE(rig->sim_holds(in(4, FIELD_IN_GAIN), 31));
    EXPECT_EQ(rig->sim_param(in(4, 15)), 900);
    EXPECT_EQ(rig->sim_param(in(4, FIELD_IN_PAN)), 0);
    EXPECT_EQ(rig->sim_param(in(5, FIELD_IN_PAN)), 200);
    EXPECT_TRUE(input_page_button("link")->property("checked").toBool());

    tap(input_page_button("link"));
    EXPECT_TRUE(rig->sim_holds(PARAM_INPUT_LINKS, 0));
    EXPECT_TRUE(rig->sim_holds(in(4, FIELD_IN_PAN), 100));
    EXPECT_TRUE(rig->sim_holds(in(5, FIELD_IN_PAN), 100));

    // +48 V on 5 only: asked first, naming input 4; cancel copies nothing, OK links.
    rig->sim_set(in(5, FIELD_IN_PHANTOM), 1);
    rig->sim_set(in(4, 16), 300);
    ASSERT_TRUE(rig->pump_until([] { return dc_get(in(5, FIELD_IN_PHANTOM)) == 1; }, WAIT_MS));
    tap(input_page_button("link"));
    QLabel* text = nullptr;
    for (QLabel* l : rig->screen->findChildren<QLabel*>())
        if (l->isVisible() && l->text().contains(QString::fromUtf8(strip_display_name(STRIP_INPUT, 4))))
            text = l;
    ASSERT_NE(text, nullptr) << "the confirmation names the partner";
    QWidget* box = text->parentWidget();
    tap(msgbox_button(box, 1));
    rig->pump(300);
    EXPECT_EQ(rig->sim_param(in(4, FIELD_IN_PHANTOM)), 0);
    EXPECT_EQ(rig->sim_param(in(4, 16)), 300);
    EXPECT_EQ(rig->sim_param(PARAM_INPUT_LINKS), 0);

    tap(input_page_button("link"));
    for (QLabel* l : rig->screen->findChildren<QLabel*>())
        if (l->isVisible() && l->text().contains(QString::fromUtf8(strip_display_name(STRIP_INPUT, 4))))
            text = l;
    tap(msgbox_button(text->parentWidget(), 0));
    EXPECT_TRUE(rig->sim_holds(in(4, FIELD_IN_PHANTOM), 1));
    EXPECT_TRUE(rig->sim_holds(PARAM_INPUT_LINKS, 1 << 2));
}

// Dragging band 2's handle writes its frequency and gain and selects its tile on the frequency.
TEST_F(InputPage, BandDragWritesFrequencyAndGainAndSelectsItsTile) {
    open_input(8);
    rig->pump(200);
    EqGraph* g = input_page_graph();
    EqFilter* band = g->band(1);
    const uint16_t freq = dc_get(in(8, 57)), gain = dc_get(in(8, 58));
    const QPoint from = g->handleCentre(band);
    press(g, from);
    move_to(g, from + QPoint(30, -25));
    release(g, from + QPoint(30, -25));
    ASSERT_TRUE(rig->pump_until([&] { return rig->sim_param(in(8, 57)) != freq; }, WAIT_MS));
    EXPECT_TRUE(rig->pump_until([&] { return rig->sim_param(in(8, 58)) > gain; }, WAIT_MS))
        << "up is a boost";
    EXPECT_EQ(rig->sim_param(in(8, 57)), dc_get(in(8, 57)));
    EXPECT_GT(dc_get(in(8, 57)), freq) << "right is higher";
    EXPECT_EQ(input_page_selected(), input_page_option(3));
    EXPECT_EQ(input_page_option(3)->selected(), 0);
    EXPECT_EQ(input_page_selected_id(), in(8, 57));
}

// Input 26 is the left strip of a fixed stereo pair: no gain, no link, two meters, and the
// main-right tile is input 27's own send, which the encoder steps.
TEST_F(InputPage, StereoInputShowsThePairsMainRight) {
    at_mixer(in(27, 30), 800);
    open_input(26);
    EXPECT_FALSE(input_page_gain()->isVisible());
    EXPECT_FALSE(input_page_button("link")->isVisible());
    EXPECT_EQ(input_page_strip()->meterCount(), 2);
    ParamTile* main_r = input_page_send(SEND_MAIN_R);
    EXPECT_EQ(main_r->value().toStdString(), format_param_raw(in(27, 30), 800, 0));
    tap(main_r);
    EXPECT_EQ(input_page_selected_id(), in(27, 30));
    encoder(1);
    EXPECT_TRUE(rig->pump_until([&] { return rig->sim_param(in(27, 30)) > 800; }, WAIT_MS));

    open_strip_page(STRIP_INPUT, 4);
    rig->pump();
    EXPECT_TRUE(input_page_gain()->isVisible());
    EXPECT_EQ(input_page_strip()->meterCount(), 1);
}

// An operator's change still on its way to the mixer is not reverted by the re-read that opening
// the page asks for (the read goes out before the write in the same pass).
TEST_F(InputPage, ReopeningNeverRevertsAWriteStillPending) {
    at_mixer(in(9, FIELD_IN_GAIN), 10);
    open_input(9);
    dc_set(in(9, FIELD_IN_GAIN), 40);
    open_strip_page(STRIP_INPUT, 9);
    EXPECT_TRUE(rig->sim_holds(in(9, FIELD_IN_GAIN), 40));
    rig->pump(500);
    EXPECT_EQ(dc_get(in(9, FIELD_IN_GAIN)), 40);
    EXPECT_EQ(rig->sim_param(in(9, FIELD_IN_GAIN)), 40);
    EXPECT_EQ(input_page_gain()->value().toStdString(), format_param_raw(in(9, FIELD_IN_GAIN), 40, 0));
}

// Input 13's meter shows the louder of itself and input 15; the bytes are signed dB, so a silent
// channel (-128) never hides the other's signal.
TEST_F(InputPage, Input13MeterShowsTheLouderOfItselfAndInput15) {
    uint8_t odd = 0;
    const ParamId own = meter_param_of(STRIP_INPUT, 12, &odd);
    const ParamId other = meter_param_of(STRIP_INPUT, 14, &odd);
    rig->sim.with_mixer([&](SimMixer& m) {
        m.pin_meter(own, 0x8080);
        m.pin_meter(other, 0x8005); // input 15 at +5 dB
    });
    open_input(12);
    ChannelStrip* s = input_page_strip();
    EXPECT_TRUE(rig->pump_until([&] { return s->meter(0) == meter_value_of(0x05); }, WAIT_MS));
    rig->sim.with_mixer([&](SimMixer& m) { m.pin_meter(own, 0x807F); });
    EXPECT_TRUE(rig->pump_until([&] { return s->meter(0) == 120; }, WAIT_MS));
}

// The faders' unconfirmed look keeps one watch per fader however often the channel pages open.
TEST_F(InputPage, ReopeningKeepsOneUnconfirmedLookWatchPerFader) {
    ASSERT_TRUE(rig->sync());
    auto tour = [&] {
        for (auto [kind, index] :
             {std::pair{STRIP_INPUT, 0}, {STRIP_FX, 0}, {STRIP_BUS, 2}, {STRIP_INPUT, 5}}) {
            open_strip_page(kind, index);
            rig->pump();
        }
        open_overview(-1);
        rig->pump();
    };
    tour(); // every page built once
    const size_t watches = confirm_watch_count();
    for (int i = 0; i < 3; ++i) tour();
    EXPECT_EQ(confirm_watch_count(), watches);
}

// Back goes where the page was opened from: the overview, or else the layer page. The page's own
// strip offers no "进入": opening the page again over itself would lose the way back.
TEST_F(InputPage, BackFollowsTheReturnContext) {
    ASSERT_TRUE(rig->sync());
    StripLabel* name = overview_strip(strip_number(STRIP_INPUT, 1))->nameBox();
    tap(name);
    rig->pump();
    ASSERT_EQ(rig->shown_working_page()->id(), PAGE_INPUT);
    ASSERT_EQ(input_page_channel(), 1);
    EXPECT_FALSE(input_page_strip()->tagEnter()->isVisible());
    EXPECT_TRUE(input_page_strip()->tagMute()->isVisible());
    tap(input_page_button("back"));
    rig->pump();
    EXPECT_EQ(rig->shown_working_page()->id(), PAGE_BRIEF);

    open_strip_page(STRIP_INPUT, 1);
    rig->pump();
    tap(input_page_button("back"));
    rig->pump();
    EXPECT_EQ(rig->shown_working_page()->id(), PAGE_LAYER);
}

} // namespace
