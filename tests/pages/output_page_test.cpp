// The output bus page and its two bus panels against the simulator: what opening a bus shows,
// every way a value is edited, the tool buttons, solo on the main bus, the bus compressor, the
// aux volume link and where Back goes.
#include "tests/pages/channel_page_test.h"

#include "app/model/param_format.h"
#include "app/model/strips.h"
#include "app/protocol/groups.h"
#include "app/protocol/meters.h"
#include "app/protocol/strip_state.h"
#include "platform/qt/edit_box.h"
#include "ui/framework/floating_host.h"
#include "ui/framework/return_ctx.h"
#include "ui/framework/text_entry.h"
#include "ui/pages/chinfo.h"
#include "ui/pages/input.h"
#include "ui/pages/outcomp.h"
#include "ui/pages/outlink.h"
#include "ui/pages/output.h"
#include "ui/widgets/button.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/chinfo_card.h"
#include "ui/widgets/comp_section.h"
#include "ui/widgets/dyn_graph.h"
#include "ui/widgets/eq_graph.h"
#include "ui/widgets/level_meter.h"
#include "ui/widgets/option_tile.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/scroll_row.h"
#include "ui/widgets/source_map.h"
#include "ui/widgets/step_box.h"
#include "ui/widgets/step_column.h"
#include "ui/widgets/toggle_switch.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// A word of bits in which bits 0 to 5 stand for aux buses 0 to 5. Buses 1 and 3 linked give 2 + 8
// = 10.
constexpr ParamId PARAM_AUX_LINKS = 5277;

// Shortens the ids below. The index counts buses from 0, and 16 is a main bus.
ParamId bus(int index, int field) {
    return param_id(STRIP_BUS, index, field);
}

// Tests set values with at_mixer, open a bus and compare the page with the values the console
// holds. Most expected texts come from the parameter formatter, so the tests check which value a
// widget shows and not how it is spelled.
class OutputPage : public ChannelPageTest {
protected:
    void open_bus(int index) {
        open_channel(STRIP_BUS, index, PAGE_OUTPUT);
        ASSERT_EQ(output_page_bus(), index);
    }
    // Takes two taps, unlike a plain entry field: the first selects the tile and brings up the
    // entry icon, the second, on that icon, opens the entry.
    void type(QWidget* tile, const char* text) {
        tap(tile);
        ASSERT_TRUE(text_entry_icon() && text_entry_icon()->isVisible()) << text;
        tap(text_entry_icon());
        ASSERT_TRUE(text_entry_active());
        host_edit()->setText(QString::fromUtf8(text));
        text_entry_commit();
    }
    // Formats the console's held value, so it gives the mixer's value only once that has been
    // read.
    static QString text(ParamId id) { return QString::fromStdString(format_param_raw(id, dc_get(id), 0)); }
};

TEST_F(OutputPage, Bus3ShowsTheMixersValues) {
    at_mixer(bus(3, 77), 125);
    at_mixer(bus(3, 73), 0);
    at_mixer(bus(3, 75), 1);
    at_mixer(bus(3, FIELD_BUS_HPF_FREQ), 140);
    at_mixer(bus(3, FIELD_BUS_LPF_FREQ), 600);
    at_mixer(bus(3, 87), 0);
    // Each band takes four fields, with its gain at 95 + 4 * band: 95 for the first and 119 for
    // the seventh. The gains run from 420 to 540 in steps of 20, so a tile showing another band's
    // value is noticed.
    for (int band = 0; band < 7; ++band) at_mixer(bus(3, 95 + 4 * band), uint16_t(420 + 20 * band));
    open_bus(3);
    EXPECT_EQ(output_page_tile("delay")->value(), text(bus(3, 77)));
    EXPECT_EQ(output_page_tile("fbc")->value(), text(bus(3, 75)));
    EXPECT_EQ(output_page_tile("phase")->imagePath(), res_path("res/common/img_phase_reverse.png"));
    EXPECT_EQ(output_page_option(0)->item(0), text(bus(3, FIELD_BUS_HPF_FREQ)));
    EXPECT_EQ(output_page_option(1)->item(0), text(bus(3, FIELD_BUS_LPF_FREQ)));
    // The button is the inverse of the field: 87 is the EQ switch, and 0 there means bypass is
    // checked.
    EXPECT_TRUE(output_page_button("bypass")->property("checked").toBool()) << "EQ off shows bypass";
    for (int band = 0; band < 7; ++band) {
        const ParamId gain = bus(3, 95 + 4 * band);
        // Tiles 0 and 1 are the high-pass and low-pass filters, so band 0 sits on tile 2 and
        // carries the title "1".
        EXPECT_EQ(output_page_option(band + 2)->item(1), text(gain)) << "band " << band + 1;
        EXPECT_EQ(output_page_option(band + 2)->title(), QString::number(band + 1));
        EXPECT_NEAR(output_page_graph()->band(band)->gain, raw_to_display(UNIT_EQ_GAIN, 420 + 20 * band),
                    0.01);
    }
    EXPECT_EQ(output_page_selected(), nullptr);
    EXPECT_FALSE(output_page_button("link")->isVisible()) << "the aux volume link is the main buses'";
}

// The bus strip shows the bus's own level beside its picker, on every bus.
TEST_F(OutputPage, StripMeterFollowsTheBusLevel) {
    for (const int index : {3, BUS_MAIN_L}) {
        uint8_t odd = 0;
        const ParamId word = meter_param_of(STRIP_BUS, index, &odd);
        // One meter word carries two levels, the even one in the low byte and the odd one in the
        // high byte. Only this bus's byte is 0x7F; the other is 0x80, which reads as 0, so a strip
        // using the wrong byte would never reach 120.
        const uint16_t full = odd ? 0x7F80 : 0x807F;
        rig->sim.with_mixer([&](SimMixer& m) { m.pin_meter(word, full); });
        open_bus(index);
        ChannelStrip* s = output_page_strip();
        ASSERT_NE(s->meterWidget(0), nullptr);
        EXPECT_TRUE(s->meterWidget(0)->isVisible()) << "bus " << index;
        EXPECT_TRUE(rig->pump_until([&] { return s->meter(0) == 120; }, WAIT_MS)) << "bus " << index;
        // Puts the level back down, which shows that the meter follows the mixer in both
        // directions.
        rig->sim.with_mixer([&](SimMixer& m) { m.pin_meter(word, 0x8080); });
        EXPECT_TRUE(rig->pump_until([&] { return s->meter(0) == 0; }, WAIT_MS)) << "bus " << index;
    }
}

// The main buses: the red knob, the link box and the picker marking the linked aux buses, which
// follows a report of the link word; bus 3 ignores the same report.
TEST_F(OutputPage, MainBusPickerFollowsTheAuxLink) {
    at_mixer(PARAM_AUX_LINKS, 0b101);
    open_bus(16);
    EXPECT_TRUE(output_page_button("link")->isVisible());
    SourceMap* map = output_page_strip()->sourceMap();
    ASSERT_NE(map, nullptr);
    // In the picker's upper mask the aux buses start at bit 6. Links 0b101, for buses 0 and 2,
    // therefore become bits 6 and 8.
    EXPECT_EQ(map->maskHi(), uint32_t(0b101) << 6);
    rig->sim_set(PARAM_AUX_LINKS, 0b10);
    ASSERT_TRUE(rig->pump_until([&] { return map->maskHi() == uint32_t(0b10) << 6; }, WAIT_MS));
    // The page changes bus without building a new picker, so map still points at the one on
    // screen.
    open_strip_page(STRIP_BUS, 3);
    rig->pump();
    EXPECT_EQ(map->maskHi(), 0u);
    rig->sim_set(PARAM_AUX_LINKS, 0b111);
    // The report needs time to arrive before an unchanged mask means anything.
    rig->pump(300);
    EXPECT_EQ(map->maskHi(), 0u) << "only the main buses show the link";
}

TEST_F(OutputPage, ResetWritesExactlyTheEqFields) {
    open_bus(3);
    // Lets the traffic from opening the bus run out before the log is cleared, so that it is not
    // counted as part of the reset.
    rig->pump(200);
    rig->sent.clear();
    tap(output_page_button("reset"));
    rig->pump(200);
    std::set<ParamId> written;
    for (const auto& [id, v] : rig->writes()) written.insert(id);
    std::set<ParamId> want;
    // 34 fields, from the EQ switch at 87 to the last field of the seventh band at 120. Comparing
    // whole sets catches a field left out as well as one written by mistake.
    for (int f = 87; f <= 120; ++f) want.insert(bus(3, f));
    EXPECT_EQ(written, want);
}

TEST_F(OutputPage, Band7DragWritesItsFieldsAndScrollsToItsTile) {
    open_bus(5);
    rig->pump(200);
    ScrollRow* row = output_page_band_row();
    // Starts the row at its left end, so that the last tile being in view later is the work of the
    // drag.
    row->ensureVisible(0);
    rig->pump();
    EqGraph* g = output_page_graph();
    EqFilter* band = g->band(6);
    // The seventh band has index 6: frequency at 94 + 4 * 6 = 118 and gain at 95 + 4 * 6 = 119.
    const uint16_t freq = dc_get(bus(5, 118)), gain = dc_get(bus(5, 119));
    rig->sent.clear();
    const QPoint from = g->handleCentre(band);
    press(g, from);
    // Left and up, so both values change. Screen y grows downwards, which makes -25 a rise in
    // gain.
    move_to(g, from + QPoint(-30, -25));
    release(g, from + QPoint(-30, -25));
    ASSERT_TRUE(rig->pump_until([&] { return rig->sim_param(bus(5, 119)) > gain; }, WAIT_MS));
    EXPECT_NE(rig->sim_param(bus(5, 118)), freq);
    std::set<ParamId> written;
    for (const auto& [id, v] : rig->writes()) written.insert(id);
    // A set, because a drag may write each field several times. Only the two that the handle
    // stands for may appear.
    EXPECT_EQ(written, (std::set<ParamId>{bus(5, 118), bus(5, 119)}));
    OptionTile* t7 = output_page_option(8);
    EXPECT_EQ(output_page_selected(), t7);
    EXPECT_EQ(output_page_selected_id(), bus(5, 118));
    rig->pump(100);
    const QRect shown = row->viewport()->rect();
    // The tile's position is relative to its own parent, so it is mapped into the viewport before
    // the rectangles are compared.
    const QRect tile(t7->mapTo(row->viewport(), QPoint(0, 0)), t7->size());
    EXPECT_TRUE(shown.contains(tile)) << "the chosen band's tile is scrolled into view";
    EXPECT_FALSE(row->canScrollRight());
}

// Delay: encoder and boxes step 0.1 ms, holding "+" repeats, typed "12.5" is stored as such.
TEST_F(OutputPage, DelayStepsTypesAndRepeats) {
    at_mixer(bus(4, 77), 100);
    open_bus(4);
    tap(output_page_tile("delay"));
    // The encoder acts on the selected parameter, so the tile has to be selected before it is
    // turned.
    ASSERT_EQ(output_page_selected_id(), bus(4, 77));
    encoder(1);
    ASSERT_TRUE(rig->sim_holds(bus(4, 77), 101));
    EXPECT_EQ(output_page_tile("delay")->value().toStdString(), format_param_raw(bus(4, 77), 101, 0));
    const double one =
        raw_to_display(param_attr_unit(bus(4, 77)), 101) - raw_to_display(param_attr_unit(bus(4, 77)), 100);
    EXPECT_NEAR(one, 0.1, 1e-6) << "one step is 0.1 ms";
    StepBox* plus = output_page_steps()->plus();
    press(plus, plus->rect().center());
    // Holds past the first delay and then for four repeat periods. Starting at 101, only 104 or
    // more is required below, which leaves room for timers that run late.
    wait_ms(STEP_BOX_HOLD_MS + 4 * STEP_BOX_REPEAT_MS);
    release(plus, plus->rect().center());
    EXPECT_TRUE(rig->pump_until([&] { return rig->sim_param(bus(4, 77)) >= 104; }, WAIT_MS))
        << "held + repeats";
    type(output_page_tile("delay"), "12.5");
    EXPECT_TRUE(
        rig->sim_holds(bus(4, 77), uint16_t(display_to_raw_clamped(param_attr_unit(bus(4, 77)), 12.5))));
    EXPECT_NEAR(raw_to_display(param_attr_unit(bus(4, 77)), rig->sim_param(bus(4, 77))), 12.5, 1e-6);
}

TEST_F(OutputPage, MainBusSoloWritesTheMainCueAndClearsDcaCues) {
    // A DCA cue is on and both cue words of the main bus are off, so the tap has something to set
    // and something to clear.
    at_mixer(param_id(STRIP_DCA, 2, FIELD_DCA_CUE), LEVEL_0DB);
    at_mixer(bus(16, 84), 0);
    at_mixer(bus(16, 85), 0);
    open_bus(16);
    ASSERT_FALSE(output_page_strip()->tagSolo()->isChecked());
    rig->sent.clear();
    tap(output_page_strip()->tagSolo());
    // Only asks whether the level counts as active, so the exact level that solo writes is left
    // open.
    EXPECT_TRUE(rig->pump_until([&] { return level_is_active(rig->sim_param(bus(16, 84))); }, WAIT_MS));
    EXPECT_TRUE(rig->sim_holds(param_id(STRIP_DCA, 2, FIELD_DCA_CUE), 0));
    EXPECT_TRUE(output_page_strip()->tagSolo()->isChecked());
}

// Out-of-range indexes open nothing: a bus page for bus 18 would reset DCA fields.
TEST_F(OutputPage, RefusesIndexesOutsideTheBuses) {
    // A valid bus is opened first, so the refused calls have something to leave in place.
    open_bus(2);
    rig->sent.clear();
    // Tells the page directly, so it is the page's own check of the index that is tested.
    page_notify_open(page_find(page_root(), PAGE_OUTPUT), STRIP_BUS, 18, false);
    page_notify_open(page_find(page_root(), PAGE_OUTPUT), STRIP_BUS, -1, false);
    rig->pump(100);
    EXPECT_EQ(output_page_bus(), 2);
    // The reset takes its bus from the page, so its writes show which bus is really in use.
    tap(output_page_button("reset"));
    rig->pump(100);
    for (const auto& [id, v] : rig->writes()) EXPECT_EQ(param_attr_index(id), 2) << id;
}

// Overview -> bus 4 -> channel info -> input 3 -> Back -> bus 4 with the panel -> Back: the overview.
TEST_F(OutputPage, BackAfterAChannelInfoRoundTripReturnsWhereTheOperatorCameFrom) {
    ASSERT_TRUE(rig->sync());
    // Records the overview as the place to return to and then opens bus 4. The last Back in this
    // test depends on that record.
    return_ctx_open({RETURN_OVERVIEW, 0}, [] { open_strip_page(STRIP_BUS, 4); });
    rig->pump();
    ASSERT_EQ(output_page_bus(), 4);
    tap(output_page_button("info"));
    rig->pump();
    PageObj* info = page_host_current(output_page_floating_host());
    ASSERT_NE(info, nullptr);
    ASSERT_EQ(info->id(), PAGE_CHINFO);
    // A card's source packs the strip kind above the low eight bits and the index into them.
    ASSERT_EQ(chinfo_card_source(info, 3), STRIP_INPUT << 8 | 3);
    tap(chinfo_card(info, 3));
    rig->pump();
    ASSERT_EQ(rig->shown_working_page()->id(), PAGE_INPUT);
    ASSERT_EQ(input_page_channel(), 3);
    tap(input_page_button("back"));
    rig->pump();
    ASSERT_EQ(rig->shown_working_page()->id(), PAGE_OUTPUT);
    EXPECT_EQ(output_page_bus(), 4);
    // Back restores the panel that was open as well as the bus, so it takes one more step to close
    // the panel before the page's own Back applies.
    EXPECT_TRUE(floating_host_is_open(output_page_floating_host()));
    EXPECT_EQ(page_host_current(output_page_floating_host())->id(), PAGE_CHINFO);
    tap(chinfo_back_button(info));
    rig->pump();
    EXPECT_FALSE(floating_host_is_open(output_page_floating_host()));
    tap(output_page_button("back"));
    rig->pump();
    EXPECT_EQ(rig->shown_working_page()->id(), PAGE_BRIEF) << "where the operator came from";
}

// Adds opening the compressor panel from the bus page. The log is cleared just before the tap, so
// reads and writes found later belong to the panel.
class BusCompressor : public OutputPage {
protected:
    void open_comp(int index) {
        open_bus(index);
        rig->pump(200);
        rig->sent.clear();
        tap(output_page_button("comp"));
        rig->pump();
        ASSERT_EQ(outcomp_bus(), index);
        ASSERT_TRUE(outcomp_section()->graph()->isVisible());
    }
    CompSection* comp() { return outcomp_section(); }
};

TEST_F(BusCompressor, OpeningRequestsItsSixIdsAndShowsThem) {
    // The threshold is sign and magnitude in tenths: the top bit is the minus sign and 200 is
    // 20.0, giving the -20.0 checked on the graph.
    at_mixer(bus(16, 82), 0x8000 | 200);
    at_mixer(bus(16, 79), 40);
    at_mixer(bus(16, 78), 1);
    open_comp(16);
    // Waits until no read is outstanding, so that the list of requested ids is complete.
    ASSERT_TRUE(rig->pump_until([] { return !dc_read_any(); }, WAIT_MS));
    std::set<ParamId> read;
    // Meter words are read all the time for the level display and would make the set differ from
    // run to run.
    for (ParamId id : rig->reads())
        if (!is_meter_param(id)) read.insert(id);
    EXPECT_EQ(read, (std::set<ParamId>{4640, 4641, 4642, 4643, 4644, 4645}));
    EXPECT_EQ(comp()->tile(COMP_THRESHOLD)->value(), text(bus(16, 82)));
    EXPECT_EQ(comp()->tile(COMP_RATIO)->value(), text(bus(16, 79)));
    EXPECT_TRUE(comp()->on_switch()->isChecked());
    EXPECT_NEAR(comp()->graph()->threshold(), -20.0, 1e-6);
}

TEST_F(BusCompressor, RatioStepsInvertedAndThresholdTypesSignAndMagnitude) {
    at_mixer(bus(7, 79), 40);
    open_comp(7);
    tap(comp()->tile(COMP_RATIO));
    encoder(1);
    // The ratio field runs against the knob: one click up takes the raw value from 40 to 35.
    EXPECT_TRUE(rig->sim_holds(bus(7, 79), 35)) << "up is one table step down";
    type(comp()->tile(COMP_THRESHOLD), "-30");
    EXPECT_TRUE(rig->sim_holds(bus(7, 82), 0x8000 | 300));
    // A value from the mixer moves the handle and sends nothing.
    rig->sent.clear();
    // 0x8000 | 150 is -15.0. Adding 15 to the graph's threshold must then give zero, which is what
    // the wait tests.
    rig->sim_set(bus(7, 82), 0x8000 | 150);
    ASSERT_TRUE(
        rig->pump_until([&] { return std::abs(comp()->graph()->threshold() + 15.0) < 1e-6; }, WAIT_MS));
    EXPECT_TRUE(rig->writes().empty());
}

// Diagonal drags of both handles, one after the other: the threshold handle writes the threshold
// alone, the ratio handle then the ratio alone; the mixer ends holding both.
TEST_F(BusCompressor, GraphDragWritesThresholdThenRatio) {
    at_mixer(bus(9, 78), 1);
    at_mixer(bus(9, 82), 0x8000 | 200);
    at_mixer(bus(9, 79), 40);
    open_comp(9);
    DynGraph* g = comp()->graph();
    // Goes by way of a halfway point, so the handle gets more than one move event, as in a real
    // drag.
    auto drag = [&](QPoint from, QPoint by) {
        press(g, from);
        move_to(g, from + by / 2);
        move_to(g, from + by);
        release(g, from + by);
    };
    drag(g->pt(), QPoint(-20, -20));
    ASSERT_TRUE(rig->pump_until([&] { return !rig->writes().empty(); }, WAIT_MS));
    // The wait ends at the first write. The loop runs on so that a later write to the wrong field
    // is caught too.
    rig->pump(200);
    EXPECT_EQ(rig->written(), (std::set<ParamId>{bus(9, 82)}))
        << "the threshold handle moves the threshold only";
    EXPECT_NE(dc_get(bus(9, 82)), 0x8000 | 200);
    // The console and the mixer must agree on the final value, so the last position of the drag
    // has to get through.
    EXPECT_TRUE(rig->sim_holds(bus(9, 82), dc_get(bus(9, 82))));

    rig->sent.clear();
    // The ratio handle's position is asked for only now, after the threshold drag, and not kept
    // from before it.
    drag(g->pr(), QPoint(10, 15));
    ASSERT_TRUE(rig->pump_until([&] { return !rig->writes().empty(); }, WAIT_MS));
    rig->pump(200);
    EXPECT_EQ(rig->written(), (std::set<ParamId>{bus(9, 79)})) << "the ratio handle moves the ratio only";
    EXPECT_NE(dc_get(bus(9, 79)), 40);
    EXPECT_TRUE(rig->sim_holds(bus(9, 79), dc_get(bus(9, 79))));
}

// Opens the link panel from bus 16, since the link button is hidden on the aux buses.
class AuxLink : public OutputPage {
protected:
    void open_link() {
        open_bus(16);
        tap(output_page_button("link"));
        rig->pump();
        ASSERT_TRUE(outlink_button(0)->isVisible());
    }
};

TEST_F(AuxLink, ButtonsWriteTheLowSixBitsAndTheMainPickerFollows) {
    at_mixer(PARAM_AUX_LINKS, 0);
    open_link();
    EXPECT_EQ(static_cast<Button*>(outlink_button(0))->text(),
              QString::fromUtf8(strip_display_name(STRIP_BUS, 0)));
    tap(outlink_button(1));
    tap(outlink_button(3));
    // Each click adds its bit to those already set: button 1 gives 2, and button 3 adds 8.
    EXPECT_TRUE(rig->sim_holds(PARAM_AUX_LINKS, 10));
    EXPECT_EQ(output_page_strip()->sourceMap()->maskHi(), uint32_t(10) << 6);

    // Bit 7 lies outside the six buttons, so none of them may light up for it.
    rig->sim_set(PARAM_AUX_LINKS, 1 << 7);
    // Waits until the console holds the new word; checked earlier, the buttons would still show
    // the old links.
    ASSERT_TRUE(rig->pump_until([] { return dc_get(PARAM_AUX_LINKS) == 1 << 7; }, WAIT_MS));
    rig->pump(50);
    for (int k = 0; k < 6; ++k) EXPECT_FALSE(outlink_button(k)->property("checked").toBool()) << k;
    tap(outlink_button(2));
    // The word written holds the buttons' six bits alone: 128 becomes 4 and not 132.
    EXPECT_TRUE(rig->sim_holds(PARAM_AUX_LINKS, 1 << 2)) << "bit 7 is cleared by the next click";
    tap(outlink_close_button());
    rig->pump();
    EXPECT_FALSE(floating_host_is_open(output_page_floating_host()));
}

} // namespace

// The 64 strip icon words are 5206..5269: the word after them (5270) redraws no icon, the bus's own
// word does.
TEST_F(OutputPage, OnlyTheBussOwnIconWordRedrawsItsIcon) {
    open_bus(3);
    const ParamId own = ParamId(PARAM_STRIP_ICON_BASE + strip_number(STRIP_BUS, 3));
    const QString before = output_page_strip()->iconPath();
    // Picks an icon other than the current one, so a redraw must change the path.
    const uint16_t icon = strip_icon_get(STRIP_BUS, 3) == 5 ? 6 : 5;
    dc_store(own, icon); // held, not yet announced
    // The new icon is already stored, so a page that redrew on this word would pick it up and
    // change the path.
    dc_notify(ParamId(PARAM_STRIP_ICON_BASE + 64));
    rig->pump(50);
    EXPECT_EQ(output_page_strip()->iconPath(), before);
    dc_notify(own);
    rig->pump(50);
    EXPECT_EQ(output_page_strip()->iconPath(), res_channel_icon_path(icon));
}

// "限幅", "输入" and "辅助输出群组" are checked while their own panel is shown.
TEST_F(OutputPage, EachPanelButtonIsCheckedWhileItsPanelIsShown) {
    // A main bus, because the link button is shown only there.
    open_bus(BUS_MAIN_L);
    const char* const buttons[] = {"comp", "info", "link"};
    for (const char* name : buttons) {
        tap(output_page_button(name));
        rig->pump(50);
        ASSERT_TRUE(floating_host_is_open(output_page_floating_host())) << name;
        // Each tap goes on from the panel before it, so the check also proves that the earlier
        // button is released. Comparing the pointers works because both names come from the same
        // array.
        for (const char* other : buttons)
            EXPECT_EQ(static_cast<Button*>(output_page_button(other))->isChecked(), other == name)
                << name << " shown, " << other;
    }
    // Closes the last panel without a button tap; the buttons must follow the panel and not the
    // clicks.
    output_page_close_panel();
    rig->pump(50);
    for (const char* name : buttons)
        EXPECT_FALSE(static_cast<Button*>(output_page_button(name))->isChecked()) << name;
}
