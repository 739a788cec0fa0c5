// The effects page against the simulator: programs and types end to end (the simulator recalls a
// written program), the two choosers, the parameter tiles, the tool buttons, the per-unit program
// word, and the strip's rename.
#include "tests/pages/channel_page_test.h"

#include "app/model/fx_types.h"
#include "app/model/lang.h"
#include "app/model/param_format.h"
#include "app/model/strips.h"
#include "app/protocol/strip_state.h"
#include "app/protocol/ui_hooks.h"
#include "platform/qt/edit_box.h"
#include "ui/framework/edit_kit.h"
#include "ui/framework/floating_host.h"
#include "ui/framework/return_ctx.h"
#include "ui/framework/text_entry.h"
#include "ui/pages/efx.h"
#include "ui/widgets/button.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/choice_popup.h"
#include "ui/widgets/param_tile.h"

#include <gtest/gtest.h>

#include <set>

namespace {

QString title(const char* format, int n) {
    return QString::fromUtf8(tr(format)).replace(QStringLiteral("%d"), QString::number(n));
}

ParamId fx(int unit, int field) {
    return param_id(STRIP_FX, unit, field);
}

class EffectsPage : public ChannelPageTest {
protected:
    void open_unit(int unit) {
        open_channel(STRIP_FX, unit, PAGE_EFX);
        ASSERT_EQ(efx_page_unit(), unit);
        rig->pump(100);
    }
};

TEST_F(EffectsPage, AReportedTypeRetitlesTheParametersAndReadsThemAgain) {
    at_mixer(fx(1, FIELD_FX_TYPE), 17);
    open_unit(1);
    rig->sent.clear();
    rig->sim_set(fx(1, FIELD_FX_TYPE), 20);
    ASSERT_TRUE(rig->pump_until([] { return dc_get(param_id(STRIP_FX, 1, FIELD_FX_TYPE)) == 20; }, WAIT_MS));
    rig->pump(100);
    EXPECT_EQ(efx_page_effect_tile()->value(), QString::fromUtf8(fx_type_name(20)));
    EXPECT_EQ(efx_page_param_tile(1)->title(), QString::fromUtf8(fx_param1_name(20)));
    EXPECT_EQ(efx_page_param_tile(2)->title(), QString::fromUtf8(fx_param2_name(20)));
    EXPECT_EQ(efx_page_param_tile(1)->value().toStdString(),
              format_fx_param1(20, dc_get(fx(1, FIELD_FX_PARAM1))));
    const std::vector<ParamId> reads = rig->reads();
    const std::set<ParamId> read(reads.begin(), reads.end());
    for (int f = 230; f <= 233; ++f) EXPECT_TRUE(read.count(fx(1, f))) << f;
}

// Unit 1 offers types 17..32: button 1 of its type chooser is type 17, written with its two
// defaults and no read after it.
TEST_F(EffectsPage, ChoosingAUserTypeWritesTheTypeAndItsDefaultsOnly) {
    at_mixer(fx(1, FIELD_FX_PROGRAM), 20);
    at_mixer(fx(1, FIELD_FX_TYPE), 22);
    open_unit(1);
    tap(efx_page_effect_tile());
    rig->pump();
    ASSERT_TRUE(efx_page_edit_image()->isVisible()) << "a user program's type can be changed";
    tap(efx_page_edit_image());
    ChoicePopup* types = efx_page_popup(true);
    ASSERT_TRUE(types->isVisible());
    EXPECT_EQ(types->selected(), fx_type_button(1, 22));
    EXPECT_EQ(types->button(0)->text(), QString::fromUtf8(fx_type_name(17)));
    rig->sent.clear();
    tap(types->button(0));
    tap(types->okButton());
    uint16_t p1 = 0, p2 = 0;
    ASSERT_TRUE(fx_type_defaults(17, p1, p2));
    EXPECT_TRUE(rig->sim_holds(fx(1, FIELD_FX_TYPE), 17));
    EXPECT_TRUE(rig->sim_holds(fx(1, FIELD_FX_PARAM1), p1));
    EXPECT_TRUE(rig->sim_holds(fx(1, FIELD_FX_PARAM2), p2));
    rig->pump(200);
    EXPECT_EQ(rig->written(),
              (std::set<ParamId>{fx(1, FIELD_FX_TYPE), fx(1, FIELD_FX_PARAM1), fx(1, FIELD_FX_PARAM2)}));
    for (ParamId id : rig->reads()) EXPECT_FALSE(id >= fx(1, 230) && id <= fx(1, 233)) << id;

    // Only that write's own redraw skips the reads: the same type reported again (the program
    // recalled at the mixer) reads the parameters the mixer holds, and the next encoder step
    // starts from them.
    const uint16_t theirs = uint16_t(p1 > fx_param1_max(17) / 2 ? p1 / 4 : (p1 + fx_param1_max(17)) / 2);
    ASSERT_NE(theirs, p1);
    at_mixer(fx(1, FIELD_FX_PARAM1), theirs);
    rig->sim_set(fx(1, FIELD_FX_TYPE), 17);
    ASSERT_TRUE(rig->pump_until([&] { return dc_get(fx(1, FIELD_FX_PARAM1)) == theirs; }, WAIT_MS));
    tap(efx_page_param_tile(1));
    // A step away from the page's own value: from a stale value it would not pass the mixer's.
    const int step = theirs > p1 ? 1 : -1;
    encoder(step);
    ASSERT_TRUE(rig->pump_until([&] { return rig->sim_param(fx(1, FIELD_FX_PARAM1)) != theirs; }, WAIT_MS));
    const int now = rig->sim_param(fx(1, FIELD_FX_PARAM1));
    EXPECT_EQ(now > theirs, step > 0) << "stepped to " << now;
}

TEST_F(EffectsPage, AFactoryProgramsLongPressSendsNothing) {
    at_mixer(fx(0, FIELD_FX_PROGRAM), 5);
    open_unit(0);
    rig->sent.clear();
    long_press(efx_page_effect_tile());
    rig->pump(100);
    EXPECT_FALSE(efx_page_popup(true)->isVisible());
    EXPECT_FALSE(efx_page_edit_image()->isVisible());
    EXPECT_TRUE(rig->writes().empty());
}

// Program 16 -> 17 by the encoder: the title becomes the first user program, and the simulator
// recalls it (type and parameters reported back).
TEST_F(EffectsPage, EncoderStepsTheProgramIntoTheUserRange) {
    at_mixer(fx(0, FIELD_FX_PROGRAM), 16);
    open_unit(0);
    EXPECT_EQ(efx_page_effect_tile()->title(), title("效果%d", 16));
    tap(efx_page_effect_tile());
    ASSERT_EQ(efx_page_selected_id(), fx(0, FIELD_FX_PROGRAM));
    encoder(1);
    EXPECT_TRUE(rig->sim_holds(fx(0, FIELD_FX_PROGRAM), 17));
    EXPECT_TRUE(
        rig->pump_until([] { return efx_page_effect_tile()->title() == title("效果(用户%d)", 1); }, WAIT_MS))
        << efx_page_effect_tile()->title().toStdString();
    EXPECT_TRUE(efx_page_edit_image()->isVisible());
}

// Each unit has its own program word: unit 2's program never lands on units 0 or 1.
TEST_F(EffectsPage, ProgramChooserWritesTheUnitsOwnProgramWord) {
    at_mixer(fx(2, FIELD_FX_PROGRAM), 3);
    at_mixer(fx(2, FIELD_FX_TYPE), 0); // a damaged type pre-selects nothing
    open_unit(2);
    tap(efx_page_select_label());
    ChoicePopup* programs = efx_page_popup(false);
    ASSERT_TRUE(programs->isVisible());
    EXPECT_EQ(programs->selected(), -1);
    rig->sent.clear();
    tap(programs->okButton());
    rig->pump(100);
    EXPECT_TRUE(rig->writes().empty()) << "OK with nothing chosen writes nothing";
    tap(efx_page_select_label());
    tap(programs->button(6));
    tap(programs->okButton());
    EXPECT_TRUE(rig->sim_holds(fx(2, FIELD_FX_PROGRAM), 7));
    EXPECT_EQ(rig->written(), (std::set<ParamId>{fx(2, FIELD_FX_PROGRAM)}));
    EXPECT_NE(fx(2, FIELD_FX_PROGRAM), 5126);
    EXPECT_NE(fx(2, FIELD_FX_PROGRAM), 5127);
}

TEST_F(EffectsPage, ParameterBarStopsAtFull) {
    at_mixer(fx(0, FIELD_FX_TYPE), 1);
    at_mixer(fx(0, FIELD_FX_PARAM1), uint16_t(fx_param1_max(1) + 50));
    open_unit(0);
    EXPECT_EQ(efx_page_param_tile(1)->level(), 100);
}

TEST_F(EffectsPage, ResetWritesExactlyTheEqFields) {
    open_unit(0);
    rig->sent.clear();
    tap(efx_page_button("reset"));
    rig->pump(200);
    std::set<ParamId> want;
    for (int f = 203; f <= 228; ++f) want.insert(fx(0, f));
    EXPECT_EQ(rig->written(), want);
}

TEST_F(EffectsPage, RefusesUnitsOutsideTheFour) {
    open_unit(1);
    page_notify_open(page_find(page_root(), PAGE_EFX), STRIP_FX, 4, false);
    rig->pump();
    EXPECT_EQ(efx_page_unit(), 1);
}

// A cleared name gives the default back, and other pages hear of the change.
TEST_F(EffectsPage, RenameFromTheStripIsAnnounced) {
    open_unit(0);
    const int strip = strip_number(STRIP_FX, 0);
    std::vector<std::pair<int, std::string>> announced;
    auto pages = ui_hooks().notify_name;
    ui_hooks().notify_name = [&](int n, const std::string& name) {
        announced.emplace_back(n, name);
        pages(n, name);
    };
    ChannelStrip* cs = efx_page_strip();
    tap(cs->numberLabel());
    ASSERT_TRUE(text_entry_active());
    host_edit()->setText("Verb");
    text_entry_commit();
    rig->pump();
    EXPECT_EQ(cs->numberLabel()->text(), "Verb");
    EXPECT_EQ(announced, (std::vector<std::pair<int, std::string>>{{strip, "Verb"}}))
        << "other pages hear of it";
    tap(cs->numberLabel());
    host_edit()->setText("");
    text_entry_commit();
    rig->pump();
    EXPECT_EQ(cs->numberLabel()->text(), QString::fromUtf8(strip_default_name(STRIP_FX, 0)));
    ui_hooks().notify_name = pages;
}

} // namespace

// Aux sends 1..6 take a long press for their pre/post mark (bit 15, level kept); the main sends
// ignore it.
TEST_F(EffectsPage, AuxSendsLongPressTogglesThePreMarkMainSendsIgnoreIt) {
    at_mixer(fx(0, 184), 0x0123);
    open_unit(0);
    ParamTile* aux2 = efx_page_send(1);
    ASSERT_TRUE(aux2->pShown());
    EXPECT_FALSE(aux2->pOn());
    long_press(aux2);
    ASSERT_TRUE(rig->sim_holds(fx(0, 184), 0x8123));
    rig->pump(50);
    EXPECT_TRUE(aux2->pOn());
    long_press(aux2);
    ASSERT_TRUE(rig->sim_holds(fx(0, 184), 0x0123));

    rig->sent.clear();
    ParamTile* main_l = efx_page_send(6);
    EXPECT_FALSE(main_l->pShown());
    long_press(main_l);
    rig->pump(200);
    EXPECT_EQ(rig->written().count(fx(0, 199)), 0u);
}

// "输入" stays checked while its channel info panel is shown, and only then.
TEST_F(EffectsPage, InfoButtonStaysCheckedWhileItsPanelIsShown) {
    open_unit(0);
    auto* info = static_cast<Button*>(efx_page_button("info"));
    EXPECT_FALSE(info->isChecked());
    tap(info);
    rig->pump(50);
    ASSERT_TRUE(floating_host_is_open(efx_page_floating_host()));
    EXPECT_TRUE(info->isChecked());
    tap(info);
    rig->pump(50);
    EXPECT_TRUE(info->isChecked()) << "a second tap keeps the panel and the mark";
    floating_host_close(efx_page_floating_host());
    rig->pump(50);
    EXPECT_FALSE(info->isChecked());
    tap(info);
    open_strip_page(STRIP_FX, 1);
    rig->pump(50);
    EXPECT_FALSE(info->isChecked()) << "another unit opens with its panel closed";
}
