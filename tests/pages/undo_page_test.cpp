// Undo, redo and the recall snapshot on the real pages against the simulator: the keys and the
// bar's buttons write the journal's values to the mixer, a fader drag is one step, and undoing a
// recall writes back exactly what the recall changed, from a snapshot file the tool accepts.
#include "tests/pages/page_rig.h"

#include "app/console/shortcuts.h"
#include "app/protocol/safety_snapshot.h"
#include "app/protocol/scene_job.h"
#include "app/protocol/undo_journal.h"
#include "app/protocol/undo_label.h"
#include "app/tool_scene.h"
#include "ui/framework/dialogs.h"
#include "ui/framework/undo_ui.h"
#include "ui/pages/input.h"
#include "ui/pages/layer.h"
#include "ui/pages/set_scene.h"
#include "ui/pages/setting.h"
#include "ui/widgets/channel_strip.h"

#include <QKeyEvent>
#include <QLabel>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <set>
#include <sstream>

namespace {

constexpr uint32_t WAIT_MS = 3000;
constexpr int RECALLED = 5;

ParamId in(int index, int field) {
    return param_id(STRIP_INPUT, index, field);
}

class UndoPage : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<PageRig>();
        ASSERT_TRUE(rig->started);
        ASSERT_TRUE(rig->sync());
        select_layer(0);
        rig->pump();
        ASSERT_EQ(rig->shown_working_page()->id(), PAGE_LAYER);
    }
    void TearDown() override { undo_ui_reset(); }
    // The window hands every key that is not typed text to the keyboard map.
    void key(int k, Qt::KeyboardModifiers mods) {
        shortcut_run(k, mods);
        rig->pump();
    }
    std::string toast_text() { return toast_visible() ? toast_label()->text().toStdString() : std::string(); }
    ChannelStrip* strip(int index) { return layer_page_strip(strip_number(STRIP_INPUT, index)); }
    std::unique_ptr<PageRig> rig;
};

TEST_F(UndoPage, MuteUndoneByCtrlZRedoneByCtrlShiftZAndTheBarButtons) {
    const ParamId mute = in(4, FIELD_ON);
    const uint16_t on = dc_get(mute), muted = on == 0 ? 1 : 0;
    QWidget* undo_button = home_undo_button(false);
    QWidget* redo_button = home_undo_button(true);
    home_undo_refresh();
    EXPECT_FALSE(undo_button->isEnabled()) << "greyed with nothing to undo";
    EXPECT_FALSE(redo_button->isEnabled());

    click(strip(4)->tagMute(), strip(4)->tagMute()->rect().center());
    ASSERT_TRUE(rig->sim_holds(mute, muted));
    home_undo_refresh();
    EXPECT_TRUE(undo_button->isEnabled());

    for (Qt::KeyboardModifiers mods :
         {Qt::KeyboardModifiers(Qt::NoModifier), Qt::AltModifier | Qt::ControlModifier}) {
        key(Qt::Key_Z, mods);
        EXPECT_TRUE(undo_can_undo()) << "only Ctrl+Z undoes";
    }
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(rig->sim_holds(mute, on)) << "Ctrl+Z writes the value back to the mixer";
    EXPECT_NE(toast_text().find(undo_strip_label(strip_number(STRIP_INPUT, 4))), std::string::npos)
        << toast_text();
    EXPECT_NE(toast_text().find(tr("静音")), std::string::npos) << toast_text();
    home_undo_refresh();
    EXPECT_FALSE(undo_button->isEnabled());
    EXPECT_TRUE(redo_button->isEnabled());

    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(rig->sim_holds(mute, muted)) << "Ctrl+Shift+Z redoes";
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(toast_text(), tr("没有可重做的操作"));

    home_undo_refresh();
    click(undo_button, undo_button->rect().center());
    EXPECT_TRUE(rig->sim_holds(mute, on)) << "the bar's undo button";
    home_undo_refresh();
    click(redo_button, redo_button->rect().center());
    EXPECT_TRUE(rig->sim_holds(mute, muted)) << "the bar's redo button";
    EXPECT_EQ(strip(4)->mute(), muted == 0) << "the strip shows the redone value";

    // Changed at the mixer since: undo leaves the mixer's value and says so.
    ASSERT_TRUE(rig->pump_until([&] { return !dc_send_pending(mute); }, WAIT_MS));
    rig->sim_set(mute, on);
    ASSERT_TRUE(rig->pump_until([&] { return dc_get(mute) == on; }, WAIT_MS));
    rig->sent.clear();
    key(Qt::Key_Z, Qt::ControlModifier);
    char skipped[128];
    std::snprintf(skipped, sizeof skipped, tr("%d个值已在调音台上改变, 未撤销"), 1);
    EXPECT_NE(toast_text().find(skipped), std::string::npos) << toast_text();
    rig->pump(200);
    EXPECT_FALSE(rig->wrote(mute, muted));
    EXPECT_FALSE(rig->wrote(mute, on));
}

TEST_F(UndoPage, AFaderDragIsOneStep) {
    const ParamId level = in(2, FIELD_FADER);
    const uint16_t start = dc_get(level);
    Fader* f = strip(2)->fader();
    const QPoint knob = f->knobRect().center();
    press(f, knob);
    for (int dy = 10; dy <= 60; dy += 10) {
        move_to(f, knob - QPoint(0, dy));
        rig->pump(30);
    }
    release(f, knob - QPoint(0, 60));
    ASSERT_NE(dc_get(level), start);
    ASSERT_TRUE(rig->sim_holds(level, dc_get(level)));
    EXPECT_EQ(undo_step_count(), 1u);

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(rig->sim_holds(level, start)) << "one undo takes the whole drag back";
    EXPECT_FALSE(undo_can_undo());
}

// The EQ reset writes 26 values; one undo on another page brings every one of them back.
TEST_F(UndoPage, AnEqResetIsOneStepUndoneFromAnyPage) {
    std::vector<std::pair<ParamId, uint16_t>> eq;
    for (int f = FIELD_IN_EQ_ON; f <= 71; ++f) {
        const ParamId id = in(7, f);
        const uint16_t v = uint16_t(dc_default(id) ^ 1);
        rig->sim_set(id, v); // set at the mixer: no step of the operator's
        eq.emplace_back(id, v);
    }
    ASSERT_TRUE(rig->pump_until([&] { return dc_get(eq.back().first) == eq.back().second; }, WAIT_MS));
    open_strip_page(STRIP_INPUT, 7);
    rig->pump();
    ASSERT_EQ(rig->shown_working_page()->id(), PAGE_INPUT);
    click(input_page_button("reset"), input_page_button("reset")->rect().center());
    ASSERT_TRUE(rig->sim_holds(eq.front().first, dc_default(eq.front().first)));
    EXPECT_EQ(undo_step_count(), 1u);

    select_layer(0); // the reset is undone from the layer page
    rig->pump();
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(toast_text().find(tr("复位")), std::string::npos) << toast_text();
    for (const auto& [id, v] : eq) EXPECT_TRUE(rig->sim_holds(id, v)) << "id " << id;
}

// The recall at the simulator changes some values and names; undoing it writes exactly those.
TEST_F(UndoPage, UndoRecallWritesExactlyWhatTheRecallChanged) {
    std::vector<uint16_t> before(PARAM_COUNT);
    std::array<std::string, 64> names_before;
    rig->sim.with_mixer([&](SimMixer& m) {
        SimScene& sc = m.scene_mut(RECALLED);
        for (ParamId id = 0; id < PARAM_COUNT; ++id) before[id] = sc.values[id] = m.param(id);
        for (int i = 0; i < 8; ++i) {
            sc.values[in(i, FIELD_FADER)] = uint16_t(300 + 50 * i);
            sc.values[in(i, FIELD_IN_PAN)] = uint16_t(20 * i);
        }
        sc.values[param_id(STRIP_BUS, 1, FIELD_FADER)] = 999;
        for (int i = 0; i < 64; ++i) names_before[size_t(i)] = sc.texts[size_t(i)] = m.strip_name(i);
        sc.texts[3] = "Recalled";
    });
    ASSERT_TRUE(scene_job_call(RECALLED));
    ASSERT_TRUE(rig->pump_until([] { return !scene_job_busy(); }, WAIT_MS));
    ASSERT_TRUE(rig->pump_until([] { return dc_read_finished() && !dc_read_any(); }, 20000));

    // What the recall changed, as the simulator holds it.
    std::set<ParamId> changed;
    rig->sim.with_mixer([&](SimMixer& m) {
        for (ParamId id = 0; id < PARAM_COUNT; ++id)
            if (m.param(id) != before[id] && param_is_setting(id)) changed.insert(id);
    });
    ASSERT_GE(changed.size(), 16u);

    // The snapshot is a scene file the tool accepts.
    const std::vector<std::string> files = snapshot_list();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("recall"), std::string::npos);
    std::ostringstream out, err;
    EXPECT_EQ(tool_scene_run({"check", files[0]}, false, out, err), 0) << err.str();

    // The result toast offers to undo the recall.
    ASSERT_NE(undo_ui_bar(), nullptr);
    ASSERT_TRUE(undo_ui_bar()->isVisible());
    rig->picture("undo-recall-offer", nullptr, 0);
    rig->sent.clear();
    click(undo_ui_bar_button(), undo_ui_bar_button()->rect().center());
    EXPECT_TRUE(undo_ui_restoring());
    rig->picture("undo-recall-progress", nullptr, 0); // while the writes are still going out
    ASSERT_TRUE(rig->pump_until([] { return !undo_ui_restoring(); }, 10000));

    EXPECT_EQ(toast_text(), tr("已恢复调用前的设置"));
    EXPECT_EQ(rig->written(), changed);
    rig->sim.with_mixer([&](SimMixer& m) {
        for (ParamId id : changed) EXPECT_EQ(m.param(id), before[id]) << "id " << id;
    });
    EXPECT_TRUE(rig->pump_until(
        [&] { return rig->sim.with_mixer([](SimMixer& m) { return m.strip_name(3); }) == names_before[3]; },
        WAIT_MS));

    // The scenes page offers the same; with the mix already back it has nothing left to write.
    setting_page_open(0);
    rig->pump();
    QWidget* again = set_scene_action(5);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->isEnabled());
    rig->sent.clear();
    click(again, again->rect().center());
    ASSERT_TRUE(rig->pump_until([] { return !undo_ui_restoring(); }, WAIT_MS));
    rig->pump(200);
    EXPECT_TRUE(rig->writes().empty());
}

} // namespace
