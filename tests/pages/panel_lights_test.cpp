// The surface's channel lights with the real pages against the simulator: whatever page a key or an
// -open name brings up, the surface lights the channel that page shows, as the mixer holds it.
#include "tests/pages/page_rig.h"

#include "app/model/strips.h"
#include "ui/framework/open_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr uint32_t WAIT_MS = 3000;
constexpr int POSITIONS = 13;
constexpr int LED_MAIN_PAGE = 13, LED_FX_PAGE = 14;

class PanelLights : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<PageRig>();
        ASSERT_TRUE(rig->started);
        panel_takeover = true;
        ASSERT_TRUE(rig->sync());
    }
    bool light(int n) {
        return rig->sim.with_mixer([n](SimMixer& m) { return (m.panel_light_word(n / 16) >> (n % 16)) & 1; });
    }
    void key(uint16_t k) {
        rig->sim.with_mixer([k](SimMixer& m) { m.panel_key(k, false); });
    }
    // The lights 0..15 the mixer shows, as a string of 0 and 1 (light 0 first).
    std::string channel_lights() {
        std::string out;
        for (int n = 0; n <= LED_FX_PAGE + 1; ++n) out += light(n) ? '1' : '0';
        return out;
    }
    static std::string only(int n) {
        std::string out(LED_FX_PAGE + 2, '0');
        out[size_t(n)] = '1';
        return out;
    }
    bool shows(const std::string& want) {
        return rig->pump_until([&] { return channel_lights() == want; }, WAIT_MS);
    }
    std::unique_ptr<PageRig> rig;
};

// The first (layer, position) of a strip of `kind` (other than the main bus), as the layers hold it.
// The effect units have no position: keys 14 and 15 are theirs.
bool find_position(int kind, int* layer, int* pos) {
    for (int e = 0; e < layer_count(); ++e)
        for (int i = 0; i < POSITIONS; ++i) {
            uint8_t k = 0, x = 0;
            if (!layer_find_pos(e, i, &k, &x) || k != kind) continue;
            if (kind == STRIP_BUS && (x == BUS_MAIN_L || x == BUS_MAIN_R)) continue;
            *layer = e, *pos = i;
            return true;
        }
    return false;
}

// The page keys and the position keys of every kind light the channel shown, and only it.
TEST_F(PanelLights, KeysLightTheChannelTheirPageShows) {
    struct Row {
        const char* name;
        uint16_t key;
        uint16_t page;
        int light;
    } pages[] = {
        {"output page on the main bus", 13, PAGE_OUTPUT, LED_MAIN_PAGE},
        {"effects page on FX 1", 14, PAGE_EFX, LED_FX_PAGE},
        {"effects page on FX 2", 15, PAGE_EFX, LED_FX_PAGE + 1},
    };
    for (const Row& r : pages) {
        SCOPED_TRACE(r.name);
        key(r.key);
        ASSERT_TRUE(rig->pump_until([&] { return rig->shown_working_page()->id() == r.page; }, WAIT_MS));
        EXPECT_TRUE(shows(only(r.light))) << channel_lights();
    }

    struct Kind {
        const char* name;
        int kind;
        uint16_t page;
    } kinds[] = {
        {"input", STRIP_INPUT, PAGE_INPUT},
        {"aux bus", STRIP_BUS, PAGE_OUTPUT},
        {"DCA", STRIP_DCA, PAGE_DCA},
    };
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.name);
        int layer = 0, pos = 0;
        ASSERT_TRUE(find_position(k.kind, &layer, &pos));
        key(uint16_t(59 + layer));
        ASSERT_TRUE(rig->pump_until([&] { return panel_layer_get() == layer; }, WAIT_MS));
        key(uint16_t(pos));
        ASSERT_TRUE(rig->pump_until([&] { return rig->shown_working_page()->id() == k.page; }, WAIT_MS));
        EXPECT_TRUE(shows(only(pos))) << channel_lights();
    }
}

// A page opened by name (the command line's -open) lights its channel as a key would.
TEST_F(PanelLights, PagesOpenedByNameLightTheirChannel) {
    struct Row {
        const char* target;
        int light;
    } rows[] = {
        {"input:3", 3},
        {"fx:0", LED_FX_PAGE},
        {"fx:1", LED_FX_PAGE + 1},
        {"output:16", LED_MAIN_PAGE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.target);
        OpenTarget t;
        std::string error;
        ASSERT_TRUE(open_target_parse(r.target, &t, &error)) << error;
        open_target_run(t);
        EXPECT_TRUE(shows(only(r.light))) << channel_lights();
    }
}

} // namespace
