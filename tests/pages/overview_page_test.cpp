// The overview page against the simulator, and how the console is started on a page: the
// console comes up on the overview, mini faders write and follow the mixer, a tap opens the
// strip's page and a drag never does; -open names pages by name and index.
#include "tests/pages/page_rig.h"

#include "tests/support/frame_bytes.h"
#include "tests/support/loopback_socket.h"

#include "ui/framework/open_names.h"
#include "ui/pages/brief.h"
#include "ui/pages/layer.h"
#include "ui/widgets/fader.h"
#include "ui/widgets/mini_strip.h"
#include "ui/widgets/strip_label.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t WAIT_MS = 3000;

class OverviewPage : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<PageRig>();
        ASSERT_TRUE(rig->started);
    }
    MiniStrip* mini(int kind, int index) { return overview_strip(strip_number(kind, index)); }
    void drag_up(MiniStrip* m, int px) {
        Fader* f = m->fader();
        const QPoint knob = f->knobRect().center();
        press(f, knob);
        move_to(f, knob - QPoint(0, px));
        release(f, knob - QPoint(0, px));
    }
    std::unique_ptr<PageRig> rig;
};

TEST_F(OverviewPage, TheConsoleStartsOnItAndItFollowsTheMixer) {
    EXPECT_EQ(rig->shown_working_page()->id(), PAGE_BRIEF);
    // Nothing but the overview is built for the first frame; the layer page comes when opened.
    for (const PageHost::Item& item : home_host()->items)
        if (item.id != PAGE_BRIEF) {
            EXPECT_EQ(item.page, nullptr) << "page " << item.id;
        }
    select_layer(1);
    EXPECT_EQ(rig->shown_working_page()->id(), PAGE_LAYER);
    open_overview(-1);
    EXPECT_EQ(rig->shown_working_page()->id(), PAGE_BRIEF);
    ASSERT_NE(mini(STRIP_BUS, BUS_MAIN_L), nullptr);
    EXPECT_EQ(mini(STRIP_INPUT, 26)->meterCount(), 2);
    EXPECT_EQ(mini(STRIP_DCA, 0)->meterCount(), 0);
    EXPECT_EQ(mini(STRIP_DCA, 4), nullptr) << "only DCA 1..4 are in the overview";

    rig->sim.with_mixer([](SimMixer& m) { m.set_param_quiet(param_id(STRIP_BUS, 3, FIELD_FADER), 1200); });
    ASSERT_TRUE(rig->sync());
    rig->pump();
    EXPECT_EQ(mini(STRIP_BUS, 3)->levelText(), "0.0\ndB") << "shown from the synchronised values";
    rig->sim_set(param_id(STRIP_FX, 1, FIELD_FADER), 0);
    rig->sim_set(PARAM_INPUT_LINKS, 0x0002); // inputs 3 and 4
    ASSERT_TRUE(rig->pump_until([] { return overview_link_marks_shown() == 1; }, WAIT_MS));
    EXPECT_TRUE(mini(STRIP_FX, 1)->levelText().startsWith("-"));
    EXPECT_FLOAT_EQ(mini(STRIP_FX, 1)->fader()->db(), float(raw_to_display(UNIT_LEVEL, 0)));
}

TEST_F(OverviewPage, MiniFadersWriteTheirStripsLevel) {
    const ParamId main = param_id(STRIP_BUS, BUS_MAIN_L, FIELD_FADER);
    const ParamId dca = param_id(STRIP_DCA, 2, FIELD_FADER);
    rig->sim.with_mixer([&](SimMixer& m) {
        m.set_param_quiet(main, 0x4000 | 500);
        m.set_param_quiet(dca, 300);
    });
    ASSERT_TRUE(rig->sync());
    rig->pump();
    drag_up(mini(STRIP_BUS, BUS_MAIN_L), 30);
    drag_up(mini(STRIP_DCA, 2), 30);
    EXPECT_EQ(rig->shown_working_page()->id(), PAGE_BRIEF) << "a drag never opens the strip";
    const uint16_t m = dc_get(main), d = dc_get(dca);
    EXPECT_EQ(m & 0xC000, 0x4000) << "the off flag stays";
    EXPECT_GT(m & 0x3FFF, 500);
    EXPECT_GT(d, 300);
    EXPECT_EQ(param_attr_field(dca), FIELD_DCA_FADER);
    EXPECT_TRUE(
        rig->pump_until([&] { return rig->sim_param(main) == m && rig->sim_param(dca) == d; }, WAIT_MS));
}

// A second console on the same mixer moves a fader: the report redraws this console's strip in the
// very loop step that handles it, and nothing of it is written back.
TEST_F(OverviewPage, AnotherConsolesFaderShowsInTheStepItsReportArrives) {
    ASSERT_TRUE(rig->sync());
    rig->pump();
    const ParamId fader = param_id(STRIP_INPUT, 2, FIELD_FADER);
    const uint16_t v = 900;
    ASSERT_NE(dc_get(fader), v);
    UdpPeer other("127.0.0.1", 0);
    other.send_to("127.0.0.1", rig->sim.udp_port(), frame_bytes(CMD_PARAM_READ, {0x12, 0x1A})); // joins
    rig->pump(100);
    rig->sent.clear();
    other.send_to("127.0.0.1", rig->sim.udp_port(), frame_bytes(CMD_PARAM_WRITE, param_pair(fader, v)));
    // Checked right after the link poll that took the report, before any further event.
    ASSERT_TRUE(rig->pump_until([&] { return dc_get(fader) == v; }, WAIT_MS));
    EXPECT_FLOAT_EQ(mini(STRIP_INPUT, 2)->fader()->db(), float(raw_to_display(UNIT_LEVEL, v)));
    rig->pump(100);
    rig->picture("overview-other-console", nullptr, 0);
    EXPECT_TRUE(rig->sent_cmd(CMD_PARAM_WRITE).empty()) << "a value received is never written back";
    EXPECT_FALSE(rig->sent_cmd(CMD_PARAM_REPORT).empty()) << "the report is echoed";
}

TEST_F(OverviewPage, TapOpensTheStripsPageAndBadgesShowDcaMembers) {
    ASSERT_TRUE(rig->sync());
    // Input 2 (strip 1) in DCA 1 and DCA 3.
    rig->sim.with_mixer([](SimMixer& m) {
        m.mixer_set(param_id(STRIP_DCA, 0, FIELD_DCA_MEMBERS), 0x0002);
        m.mixer_set(param_id(STRIP_DCA, 2, FIELD_DCA_MEMBERS), 0x0002);
    });
    MiniStrip* s = mini(STRIP_INPUT, 1);
    ASSERT_TRUE(rig->pump_until([&] { return s->badge(0) && s->badge(2); }, WAIT_MS));
    EXPECT_FALSE(s->badge(1));
    EXPECT_FALSE(mini(STRIP_INPUT, 0)->badge(0));

    StripLabel* name = mini(STRIP_BUS, BUS_MAIN_L)->nameBox();
    click(name, name->rect().center());
    rig->pump();
    EXPECT_EQ(rig->shown_working_page()->id(), PAGE_OUTPUT);
}

TEST(OpenNames, NamesAndIndexes) {
    struct Row {
        const char* text;
        bool ok;
        const char* name;
        int index;
    };
    const Row rows[] = {
        {"overview", true, "overview", -1},
        {"layer:0", true, "layer", 0},
        {"layer:2", true, "layer", 2},
        {"layer", true, "layer", 0},
        {"layer:3", false, "", 0},
        {"layer:-1", false, "", 0},
        {"layer:x", false, "", 0},
        {"layer:", false, "", 0},
        {"overview:1", false, "", 0},
        {"mixer", false, "", 0},
        {"", false, "", 0},
    };
    for (const Row& r : rows) {
        OpenTarget t;
        std::string error;
        EXPECT_EQ(open_target_parse(r.text, &t, &error), r.ok) << r.text;
        if (r.ok) {
            EXPECT_STREQ(t.name.name, r.name) << r.text;
            EXPECT_EQ(t.index, r.index) << r.text;
        } else {
            EXPECT_NE(error.find("-open"), std::string::npos) << r.text;
            EXPECT_EQ(error.find('\n'), std::string::npos) << "one line";
        }
    }
}

// The console refuses an unknown page before it opens a window.
TEST(OpenNames, UnknownPageEndsWithTwo) {
    PageRig rig; // a private directory for the preset file
    std::string log;
    log_set_sink([&](std::string_view s) { log += s; });
    std::vector<std::string> args = {"torvika", "-open", "layer:7"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    EXPECT_EQ(app_main(int(args.size()), argv.data()), 2);
    EXPECT_NE(log.find("'7'"), std::string::npos) << log;
    log_set_sink(nullptr);
}

} // namespace
