// The dynamics panel of an input against the simulator: switches, the ratio's inverted steps,
// typed thresholds and ratios, graph drags that stay inside their units, and a panel that never
// steps a channel the operator no longer sees.
#include "tests/pages/page_rig.h"

#include "app/model/param_format.h"
#include "platform/qt/edit_box.h"
#include "ui/framework/floating_host.h"
#include "ui/framework/text_entry.h"
#include "ui/pages/in_charts.h"
#include "ui/pages/input.h"
#include "ui/widgets/dyn_graph.h"
#include "ui/widgets/gate_graph.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/toggle_switch.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t WAIT_MS = 3000;
constexpr int GATE_THRESH = 0, COMP_THRESH = 1, RATIO = 2;

ParamId in(int index, int field) {
    return param_id(STRIP_INPUT, index, field);
}

class DynamicsPanel : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<PageRig>();
        ASSERT_TRUE(rig->started);
    }
    void TearDown() override { text_entry_cancel(); }
    void at_mixer(ParamId id, uint16_t v) {
        rig->sim.with_mixer([id, v](SimMixer& m) { m.set_param_quiet(id, v); });
    }
    // Input `index` shown and its dynamics panel opened by the page's button.
    void open_panel(int index) {
        ASSERT_TRUE(rig->sync());
        open_strip_page(STRIP_INPUT, index);
        rig->pump();
        tap(input_page_button("dynamics"));
        rig->pump();
        ASSERT_TRUE(floating_host_is_open(input_page_floating_host()));
        ASSERT_EQ(in_charts_channel(), index);
    }
    void tap(QWidget* w) { click(w, w->rect().center()); }
    void encoder(int step) {
        rig->sim.with_mixer([step](SimMixer& m) { m.panel_encoder(2, int16_t(step)); });
    }
    void type(QWidget* tile, const char* text) {
        tap(tile);
        ASSERT_TRUE(text_entry_icon() && text_entry_icon()->isVisible());
        tap(text_entry_icon());
        ASSERT_TRUE(text_entry_active());
        host_edit()->setText(QString::fromUtf8(text));
        text_entry_commit();
    }
    std::unique_ptr<PageRig> rig;
};

TEST_F(DynamicsPanel, SwitchesToggleGateAndCompressor) {
    at_mixer(in(3, FIELD_IN_GATE_ON), 0);
    at_mixer(in(3, FIELD_IN_COMP_ON), 1);
    open_panel(3);
    EXPECT_FALSE(in_charts_switch(false)->isChecked());
    EXPECT_TRUE(in_charts_switch(true)->isChecked());
    tap(in_charts_switch(false));
    tap(in_charts_switch(true));
    EXPECT_TRUE(rig->sim_holds(in(3, FIELD_IN_GATE_ON), 1));
    EXPECT_TRUE(rig->sim_holds(in(3, FIELD_IN_COMP_ON), 0));
    rig->pump(100);
    EXPECT_TRUE(in_charts_switch(false)->isChecked());
    EXPECT_FALSE(in_charts_switch(true)->isChecked());
}

// Up on the ratio is the gentler ratio (1:4.0 to 1:3.5); typed values go through the units.
TEST_F(DynamicsPanel, RatioStepsInvertedAndTypedValuesFollowTheirUnits) {
    at_mixer(in(5, FIELD_IN_COMP_RATIO), 40);
    open_panel(5);
    tap(in_charts_tile(RATIO));
    encoder(1);
    EXPECT_TRUE(rig->sim_holds(in(5, FIELD_IN_COMP_RATIO), 35));
    EXPECT_EQ(in_charts_tile(RATIO)->value().toStdString(),
              format_param_raw(in(5, FIELD_IN_COMP_RATIO), 35, 0));

    struct Row {
        int tile;
        const char* text;
        uint8_t field;
        uint16_t raw;
    } rows[] = {
        {RATIO, "4", FIELD_IN_COMP_RATIO, 40},
        {GATE_THRESH, "-30", FIELD_IN_GATE_THRESH, 30}, // the gate unit keeps the magnitude
        {COMP_THRESH, "-12.5 dB", FIELD_IN_COMP_THRESH, 0x8000 | 125},
        {COMP_THRESH, "+20", FIELD_IN_COMP_THRESH, 0}, // clamped to the unit's 0 dB
    };
    for (const Row& r : rows) {
        type(in_charts_tile(r.tile), r.text);
        EXPECT_TRUE(rig->sim_holds(in(5, r.field), r.raw)) << r.text;
    }
}

// A drag past the graphs' ends writes the units' limits: no threshold above 0 dB, and no gate
// level that would become a negative raw word.
TEST_F(DynamicsPanel, GraphDragsStayInsideTheUnits) {
    at_mixer(in(6, FIELD_IN_GATE_ON), 1);
    at_mixer(in(6, FIELD_IN_COMP_ON), 1);
    at_mixer(in(6, FIELD_IN_COMP_THRESH), 0x8000 | 200);
    at_mixer(in(6, FIELD_IN_GATE_THRESH), 40);
    open_panel(6);
    DynGraph* dyn = in_charts_dyn_graph();
    press(dyn, dyn->pt());
    move_to(dyn, QPoint(dyn->width() + 200, dyn->pt().y()));
    release(dyn, QPoint(dyn->width() + 200, dyn->pt().y()));
    EXPECT_TRUE(rig->sim_holds(in(6, FIELD_IN_COMP_THRESH), 0)) << "threshold stops at 0 dB";
    GateGraph* gate = in_charts_gate_graph();
    const QPoint top = gate->point(2);
    press(gate, top);
    move_to(gate, QPoint(top.x(), -200));
    release(gate, QPoint(top.x(), -200));
    EXPECT_TRUE(rig->sim_holds(in(6, FIELD_IN_GATE_THRESH), 0)) << "gate level stops at 0 dB";
    EXPECT_DOUBLE_EQ(gate->rise(), 80) << "the envelope's shape is fixed";
}

// Closing the panel or switching channels (a panel key) leaves nothing selected: the encoder then
// steps neither the old channel nor the new one behind a hidden panel.
TEST_F(DynamicsPanel, AHiddenPanelTakesNoEncoderSteps) {
    at_mixer(in(3, FIELD_IN_COMP_RATIO), 40);
    at_mixer(in(4, FIELD_IN_COMP_RATIO), 40);
    open_panel(3);
    tap(in_charts_tile(RATIO));
    ASSERT_NE(in_charts_selected(), nullptr);

    rig->sim.with_mixer([](SimMixer& m) { m.panel_key(4, false); }); // selects input 5 (index 4)
    ASSERT_TRUE(rig->pump_until([] { return input_page_channel() == 4; }, WAIT_MS));
    EXPECT_FALSE(floating_host_is_open(input_page_floating_host()));
    encoder(1);
    encoder(1);
    rig->pump(300);
    EXPECT_EQ(rig->sim_param(in(3, FIELD_IN_COMP_RATIO)), 40);
    EXPECT_EQ(rig->sim_param(in(4, FIELD_IN_COMP_RATIO)), 40);

    tap(input_page_button("dynamics"));
    rig->pump();
    EXPECT_EQ(in_charts_channel(), 4);
    EXPECT_EQ(in_charts_selected(), nullptr) << "reopened with nothing selected";
    tap(in_charts_tile(RATIO));
    tap(in_charts_close_button());
    rig->pump();
    EXPECT_FALSE(floating_host_is_open(input_page_floating_host()));
    encoder(1);
    rig->pump(300);
    EXPECT_EQ(rig->sim_param(in(4, FIELD_IN_COMP_RATIO)), 40);
}

} // namespace
