// The rename and icon panel against the simulator: OK stores the icon and the typed name at the
// mixer, Back and a page change store nothing, and a long Chinese name arrives whole characters.
#include "tests/pages/page_rig.h"

#include "app/model/utf8_text.h"
#include "app/protocol/strip_state.h"
#include "platform/qt/edit_box.h"
#include "ui/framework/open_names.h"
#include "ui/framework/text_entry.h"
#include "ui/pages/input.h"
#include "ui/pages/rename_panel.h"
#include "ui/widgets/channel_strip.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/title_tile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint32_t WAIT_MS = 3000;

class RenamePanel : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<PageRig>();
        ASSERT_TRUE(rig->started);
        ASSERT_GT(res_channel_icon_count(), 6);
    }
    void TearDown() override {
        text_entry_cancel();
        rename_panel_close();
    }
    // Input `index` shown, its panel opened by the page's button.
    void open_panel(int index) {
        ASSERT_TRUE(rig->sync());
        open_strip_page(STRIP_INPUT, index);
        rig->pump();
        tap(input_page_button("rename"));
        rig->pump();
        ASSERT_NE(rename_panel_widget(), nullptr);
        ASSERT_TRUE(rename_panel_widget()->isVisible());
    }
    void tap(QWidget* w) { click(w, w->rect().center()); }
    void type_name(const std::string& name) {
        tap(rename_panel_title());
        ASSERT_TRUE(text_entry_active());
        host_edit()->setText(QString::fromStdString(name));
        text_entry_commit();
    }
    std::string sim_name(int strip) {
        return rig->sim.with_mixer([strip](SimMixer& m) { return m.strip_name(strip); });
    }
    std::unique_ptr<PageRig> rig;
};

TEST_F(RenamePanel, OkStoresIconAndNameAtTheMixer) {
    open_panel(2);
    const int strip = strip_number(STRIP_INPUT, 2);
    EXPECT_EQ(rename_panel_selected_icon(), strip_icon_get(STRIP_INPUT, 2));
    EXPECT_EQ(rename_panel_cell(1), nullptr) << "the first icon is offered once, as cell 0";
    tap(rename_panel_cell(5));
    EXPECT_EQ(rename_panel_selected_icon(), 5);
    type_name("Kick In");
    EXPECT_EQ(rename_panel_pending_name(), "Kick In");
    tap(rename_panel_button(true));
    rig->pump();
    EXPECT_EQ(rename_panel_widget(), nullptr);
    EXPECT_TRUE(rig->pump_until([&] { return sim_name(strip) == "Kick In"; }, WAIT_MS));
    EXPECT_TRUE(rig->pump_until([&] { return rig->sim_param(PARAM_STRIP_ICON_BASE + strip) == 5; }, WAIT_MS));
    EXPECT_EQ(input_page_strip()->numberLabel()->text(), "Kick In");
}

// Back after typing and picking, and a change of page, store nothing.
TEST_F(RenamePanel, BackAndPageChangesStoreNothing) {
    open_panel(3);
    const int strip = strip_number(STRIP_INPUT, 3);
    const std::string name = sim_name(strip);
    const uint16_t icon = rig->sim_param(PARAM_STRIP_ICON_BASE + strip);
    tap(rename_panel_cell(icon == 6 ? 7 : 6));
    type_name("Snare");
    tap(rename_panel_button(false));
    rig->pump();
    EXPECT_EQ(rename_panel_widget(), nullptr);

    tap(input_page_button("rename"));
    ASSERT_NE(rename_panel_widget(), nullptr);
    EXPECT_EQ(rename_panel_pending_name(), "") << "a new panel starts with no name typed";
    type_name("Tom");
    open_overview(-1); // the overview key
    rig->pump();
    EXPECT_EQ(rename_panel_widget(), nullptr) << "a page change closes the panel";
    rig->pump(500);
    EXPECT_EQ(sim_name(strip), name);
    EXPECT_EQ(rig->sim_param(PARAM_STRIP_ICON_BASE + strip), icon);
}

// Twelve Chinese characters are 36 bytes; the mixer's field holds 31, so ten whole characters
// arrive and never a broken one.
TEST_F(RenamePanel, LongChineseNameArrivesAsWholeCharacters) {
    open_panel(4);
    const int strip = strip_number(STRIP_INPUT, 4);
    const std::string twelve = "一二三四五六七八九十壹贰";
    const std::string before = sim_name(strip);
    type_name(twelve);
    tap(rename_panel_button(true));
    ASSERT_TRUE(rig->pump_until([&] { return sim_name(strip) != before; }, WAIT_MS));
    const std::string got = sim_name(strip);
    EXPECT_EQ(got, twelve.substr(0, 30));
    EXPECT_EQ(utf8_fit(got.data(), got.size(), got.size()), got.size()) << "valid to the last byte";
}

// A panel key that switches channel closes the panel, so OK never names a strip the operator no
// longer sees; the encoder behind the open panel steps nothing the page had selected.
TEST_F(RenamePanel, ChannelSwitchClosesThePanelAndTheEncoderStepsNothingBehindIt) {
    panel_takeover = true;
    ASSERT_TRUE(rig->sync());
    open_strip_page(STRIP_INPUT, 2);
    rig->pump();
    const ParamId gain = param_id(STRIP_INPUT, 2, FIELD_IN_GAIN);
    tap(input_page_gain());
    ASSERT_EQ(input_page_selected(), input_page_gain());
    tap(input_page_button("rename"));
    ASSERT_NE(rename_panel_widget(), nullptr);
    EXPECT_EQ(input_page_selected(), nullptr) << "the panel takes the page's selection away";
    const uint16_t before = rig->sim_param(gain);
    const int16_t step = before >= 60 ? -1 : 1;
    rig->sim.with_mixer([step](SimMixer& m) { m.panel_encoder(2, step); });
    rig->pump(300);
    EXPECT_EQ(rig->sim_param(gain), before);

    const int strip2 = strip_number(STRIP_INPUT, 2), strip3 = strip_number(STRIP_INPUT, 3);
    const std::string name2 = sim_name(strip2), name3 = sim_name(strip3);
    type_name("Lead Vox");
    rig->sim.with_mixer([](SimMixer& m) { m.panel_key(3, false); }); // position 3 of layer 1: input 4
    ASSERT_TRUE(rig->pump_until([] { return input_page_channel() == 3; }, WAIT_MS));
    EXPECT_EQ(rename_panel_widget(), nullptr);
    EXPECT_EQ(rename_panel_button(true), nullptr) << "no OK left to press";
    rig->pump(300);
    EXPECT_EQ(sim_name(strip2), name2);
    EXPECT_EQ(sim_name(strip3), name3);
}

} // namespace

// -open rename:STRIP shows the panel over the strip's own page, whatever its kind.
TEST_F(RenamePanel, OpenNameShowsThePanelOverTheStripsOwnPage) {
    ASSERT_TRUE(rig->sync());
    struct Row {
        const char* name;
        int kind, index;
        uint16_t page;
    };
    const Row rows[] = {
        {"input 5", STRIP_INPUT, 4, PAGE_INPUT},
        {"effect 2", STRIP_FX, 1, PAGE_EFX},
        {"aux bus 4", STRIP_BUS, 3, PAGE_OUTPUT},
    };
    for (const Row& r : rows) {
        OpenTarget target;
        std::string error;
        ASSERT_TRUE(
            open_target_parse("rename:" + std::to_string(strip_number(r.kind, r.index)), &target, &error))
            << r.name << ": " << error;
        open_target_run(target);
        rig->pump(50);
        EXPECT_EQ(rig->shown_working_page()->id(), r.page) << r.name;
        ASSERT_NE(rename_panel_widget(), nullptr) << r.name;
        EXPECT_TRUE(rename_panel_widget()->isVisible()) << r.name;
        EXPECT_EQ(static_cast<TitleTile*>(rename_panel_title())->value(),
                  QString::fromUtf8(strip_display_name(r.kind, r.index)))
            << r.name;
        rename_panel_close();
    }
}
