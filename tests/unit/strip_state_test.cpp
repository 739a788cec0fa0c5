/*
 * Checks what is kept for each strip: names, pair links, colours and icons. The tests write
 * through the strip functions and read the raw words with dc_get, or the other way round, so they
 * fix both the stored layout and the range checks of the getters. That state lives outside the
 * fixture and is therefore rebuilt before each test. Icon reads also depend on a count that a UI
 * hook supplies.
 */
#include "app/protocol/strip_state.h"

#include "app/model/lang.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/ui_hooks.h"

#include <gtest/gtest.h>

namespace {

class StripState : public ::testing::Test {
protected:
    void SetUp() override {
        ui_hooks_reset();
        dc_env_reset();
        tr_reset();
        strips_reset();
        strips_init();
        dc_init();
    }
    void TearDown() override {
        // Hooks set by a test, such as the icon count, would otherwise stay in place for later
        // tests.
        ui_hooks_reset();
        tr_reset();
        strips_reset();
    }
};

TEST_F(StripState, DisplayNamePrefersTheUserName) {
    tr_init(LANGUAGES);
    strip_name_set(strip_number(STRIP_BUS, 2), "Monitor L");
    EXPECT_STREQ(strip_display_name(STRIP_BUS, 2), "Monitor L");
    EXPECT_STREQ(strip_display_name(STRIP_BUS, 3), "AUX4");
    // An empty user name brings the default back; bus indexes count from 0, so index 2 shows AUX3.
    strip_name_set(strip_number(STRIP_BUS, 2), "");
    EXPECT_STREQ(strip_display_name(STRIP_BUS, 2), "AUX3");
}

TEST_F(StripState, LiveLinksReadAndWriteOneBit) {
    dc_set(PARAM_INPUT_LINKS, 0);
    dc_set(PARAM_BUS_LINKS, 0);
    // Two neighbouring strips share the bit index / 2: 27 / 2 = 13, so 26 reads as linked too,
    // while 28 belongs to bit 14.
    pair_link_set(STRIP_INPUT, 27, true); // bit 13
    EXPECT_EQ(dc_get(PARAM_INPUT_LINKS), 1u << 13);
    EXPECT_TRUE(pair_linked(STRIP_INPUT, 26));
    EXPECT_TRUE(input_pair_linked(27));
    EXPECT_FALSE(pair_linked(STRIP_INPUT, 28));
    EXPECT_TRUE(pair_is_left_of_link(STRIP_INPUT, 26));
    EXPECT_FALSE(pair_is_left_of_link(STRIP_INPUT, 27));

    pair_link_set(STRIP_BUS, 16, true); // bit 8
    pair_link_set(STRIP_BUS, 0, true);  // bit 0
    EXPECT_EQ(dc_get(PARAM_BUS_LINKS), (1u << 8) | 1u);
    EXPECT_TRUE(bus_pair_linked(17));
    // Unlinking through the right strip clears the shared bit 8 and leaves bit 0 alone.
    pair_link_set(STRIP_BUS, 17, false);
    EXPECT_EQ(dc_get(PARAM_BUS_LINKS), 1u);
    EXPECT_EQ(dc_get(PARAM_INPUT_LINKS), 1u << 13); // the other word is untouched

    // Effects and DCAs have no link word.
    pair_link_set(STRIP_FX, 0, true);
    pair_link_set(STRIP_DCA, 0, true);
    EXPECT_EQ(dc_get(PARAM_INPUT_LINKS), 1u << 13);
    EXPECT_EQ(dc_get(PARAM_BUS_LINKS), 1u);
    EXPECT_FALSE(pair_linked(STRIP_FX, 0));
}

TEST_F(StripState, ColourAndIconNumbers) {
    const int strip = strip_number(STRIP_BUS, 3);
    dc_set(static_cast<ParamId>(PARAM_STRIP_COLOR_BASE + strip), 8);
    EXPECT_EQ(strip_color_get(STRIP_BUS, 3), 8);
    dc_set(static_cast<ParamId>(PARAM_STRIP_COLOR_BASE + strip), 9);
    EXPECT_EQ(strip_color_get(STRIP_BUS, 3), 0);

    strip_icon_set(STRIP_BUS, 3, 12);
    EXPECT_EQ(dc_get(static_cast<ParamId>(PARAM_STRIP_ICON_BASE + strip)), 12);
    EXPECT_EQ(strip_icon_get(STRIP_BUS, 3), 0); // no screen, no icons
    // The getter applies the limit, not the setter: 12 is valid among 13 icons and reads as 0
    // among 12.
    ui_hooks().channel_icon_count = [] { return 13; };
    EXPECT_EQ(strip_icon_get(STRIP_BUS, 3), 12);
    ui_hooks().channel_icon_count = [] { return 12; };
    EXPECT_EQ(strip_icon_get(STRIP_BUS, 3), 0);

    // A bad strip neither reads nor writes strip 0's words.
    const uint16_t icon0 = dc_get(PARAM_STRIP_ICON_BASE);
    // A nonzero colour in strip 0 would expose a fallback to it: strip type 5 must read 0, not 5.
    dc_set(PARAM_STRIP_COLOR_BASE, 5);
    ui_hooks().channel_icon_count = [] { return 100; };
    strip_icon_set(5, 0, 7);
    EXPECT_EQ(dc_get(PARAM_STRIP_ICON_BASE), icon0);
    EXPECT_EQ(strip_color_get(5, 0), 0);
    EXPECT_EQ(strip_icon_get(0, 0), 0);
    EXPECT_EQ(strip_color_get(STRIP_INPUT, 0), 5);
}

} // namespace
