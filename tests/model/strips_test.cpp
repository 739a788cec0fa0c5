/*
 * Checks how a kind and an index map to one of 64 strips, and what is then read from that strip:
 * its layer and position, its pairing, its names, its meter word and its icon id. The slot table
 * behind the lookups is shared state that strips_init builds and strips_reset clears. Each test
 * therefore starts from a reset followed by an init, and two of them reset again to look at the
 * cleared state. Pairing comes from the table, so the names of paired strips change with it, while
 * the language is separate shared state that the name test loads itself.
 */
#include "app/model/strips.h"

#include "app/model/lang.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class Strips : public ::testing::Test {
protected:
    // The reset has to come before the init, because an init on a table that is already built does
    // nothing.
    void SetUp() override {
        tr_reset();
        strips_reset();
        strips_init();
    }
    // Leaves neither a language nor a built table behind for other tests in the same program.
    void TearDown() override {
        tr_reset();
        strips_reset();
    }
};

// The kinds follow one another: inputs from 0, effects from 34, buses from 38, DCAs from 56, so
// bus 17 is 38 + 17 = 55. An unknown kind gives 0, which is also the number of the first input, so
// the result alone does not reveal a bad kind.
TEST_F(Strips, StripNumbers) {
    struct Case {
        int kind, index, strip;
    };
    const Case cases[] = {
        {STRIP_INPUT, 0, 0}, {STRIP_INPUT, 33, 33},
        {STRIP_FX, 0, 34},   {STRIP_FX, 3, 37},
        {STRIP_BUS, 0, 38},  {STRIP_BUS, 16, 54},
        {STRIP_BUS, 17, 55}, {STRIP_DCA, 0, 56},
        {STRIP_DCA, 7, 63},  {5, 0, 0},
        {0, 3, 0},           {-1, 3, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(strip_number(c.kind, c.index), c.strip) << c.kind << ":" << c.index;
}

// The counts are 34 inputs, 4 effects, 18 buses and 8 DCAs, 64 together. Each kind is tested at
// its last index and one past it.
TEST_F(Strips, ChannelIndexRanges) {
    struct Case {
        const char* name;
        int kind, index;
        bool valid;
    };
    const Case cases[] = {
        {"input 0", STRIP_INPUT, 0, true},    {"input 33", STRIP_INPUT, 33, true},
        {"input 34", STRIP_INPUT, 34, false}, {"fx 3", STRIP_FX, 3, true},
        {"fx 4", STRIP_FX, 4, false},         {"bus 17", STRIP_BUS, 17, true},
        {"bus 18", STRIP_BUS, 18, false},     {"dca 7", STRIP_DCA, 7, true},
        {"dca 8", STRIP_DCA, 8, false},       {"negative", STRIP_BUS, -1, false},
        {"no kind", STRIP_NONE, 0, false},    {"kind 5", 5, 0, false},
    };
    for (const Case& c : cases) EXPECT_EQ(strip_index_valid(c.kind, c.index), c.valid) << c.name;
}

// The whole slot table, written out independently of the layer lists.
TEST_F(Strips, SlotTableFromTheLayers) {
    StripSlot expected[STRIP_COUNT];
    // Strips that no line below fills must keep this empty form, with kind 0 and no layer or
    // position: 30, 31, 36, 37, 44 to 53 and 60 to 63.
    for (StripSlot& s : expected) s = {0, 0, 0, -1, -1, -1, 0};
    // Thirteen inputs fill a layer, so input 18 is on layer 18 / 13 = 1 at position 18 % 13 = 5.
    for (int i = 0; i < 26; ++i) {
        int8_t pos = static_cast<int8_t>(i % 13);
        expected[i] = {STRIP_INPUT, static_cast<uint8_t>(i), 0, static_cast<int8_t>(i / 13), pos, pos, 0};
    }
    // Both halves of a stereo pair share one layer position, and the link tells them apart: 1 for
    // the first, 2 for the second.
    expected[26] = {STRIP_INPUT, 26, 1, 2, 0, 0, 0};
    expected[27] = {STRIP_INPUT, 27, 2, 2, 0, 0, 0};
    expected[28] = {STRIP_INPUT, 28, 1, 2, 1, 1, 0};
    expected[29] = {STRIP_INPUT, 29, 2, 2, 1, 1, 0};
    expected[32] = {STRIP_INPUT, 32, 1, 2, 2, 2, 0};
    expected[33] = {STRIP_INPUT, 33, 2, 2, 2, 2, 0};
    for (int d = 0; d < 4; ++d)
        expected[56 + d] = {STRIP_DCA, static_cast<uint8_t>(d),    0,
                            2,         static_cast<int8_t>(3 + d), static_cast<int8_t>(3 + d),
                            0};
    for (int b = 0; b < 6; ++b)
        expected[38 + b] = {STRIP_BUS, static_cast<uint8_t>(b),    0,
                            2,         static_cast<int8_t>(7 + b), static_cast<int8_t>(7 + b),
                            0};
    // The effects have a place in the layer but no fader, hence a position of 13 or 14 with a
    // fader position of -1.
    expected[34] = {STRIP_FX, 0, 0, 2, 13, -1, 0};
    expected[35] = {STRIP_FX, 1, 0, 2, 14, -1, 0};
    // The two main buses are linked as a pair though they are on no layer.
    expected[54] = {STRIP_BUS, 16, 1, -1, -1, -1, 0};
    expected[55] = {STRIP_BUS, 17, 2, -1, -1, -1, 0};

    for (int strip = 0; strip < STRIP_COUNT; ++strip) {
        const StripSlot* s = strip_slot(strip);
        ASSERT_NE(s, nullptr);
        const StripSlot& e = expected[strip];
        EXPECT_EQ(s->kind, e.kind) << strip;
        EXPECT_EQ(s->index, e.index) << strip;
        EXPECT_EQ(s->link, e.link) << strip;
        EXPECT_EQ(s->layer, e.layer) << strip;
        EXPECT_EQ(s->pos, e.pos) << strip;
        EXPECT_EQ(s->fader_pos, e.fader_pos) << strip;
        EXPECT_EQ(s->no_number, e.no_number) << strip;
        // The preset 99 shows that the kind is written even when the lookup fails; the index is
        // compared just for strips that have a kind.
        uint8_t kind = 99, index = 99;
        EXPECT_EQ(strip_lookup(strip, &kind, &index), e.kind != 0) << strip;
        EXPECT_EQ(kind, e.kind) << strip;
        if (e.kind) {
            EXPECT_EQ(index, e.index) << strip;
        }
        int fader_pos = 99;
        EXPECT_EQ(strip_layer(strip, &fader_pos), e.layer) << strip;
        EXPECT_EQ(fader_pos, e.fader_pos) << strip;
    }
    // Strip 64 is the first number past the table. The lookup still clears the kind, and both
    // calls accept a null output pointer.
    uint8_t kind = 99;
    EXPECT_FALSE(strip_lookup(64, &kind, nullptr));
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(strip_layer(64, nullptr), -1);
    EXPECT_EQ(strip_slot(64), nullptr);
    // The 26 matches the single inputs of the first two layers, not the 32 inputs that have a
    // slot.
    EXPECT_EQ(visible_input_count(), 26);
    EXPECT_FALSE(strip_is_hidden(STRIP_INPUT, 0));
}

TEST_F(Strips, InitRunsOnce) {
    // A second call must not rebuild (and so must not undo anything built on the first).
    strips_init();
    EXPECT_EQ(strip_slot(54)->link, 1);
    // After a reset the slot can still be read but its link is gone, and the next init builds it
    // again.
    strips_reset();
    EXPECT_EQ(strip_slot(54)->link, 0);
    strips_init();
    EXPECT_EQ(strip_slot(54)->link, 1);
}

TEST_F(Strips, LayerEntriesAndPositions) {
    EXPECT_EQ(layer_count(), 3);
    EXPECT_STREQ(layer_def(0)->name, "CH1-13");
    EXPECT_STREQ(layer_def(1)->name, "CH14-26");
    EXPECT_STREQ(layer_def(2)->name, "ST-FX-AUX");
    EXPECT_EQ(layer_def(3), nullptr);

    struct Case {
        const char* what;
        bool entry; // layer_entry, else layer_find_pos
        int layer, pos;
        bool found;
        uint8_t kind, index;
    };
    // Layer 2 has 15 entries: 3 stereo pairs, 4 DCAs, 6 buses and 2 effects. A pair counts as one
    // entry and gives its first half, so position 2 is input 32. A search by position uses the
    // fader position, so it misses the effects, and -1 must not match theirs.
    const Case cases[] = {
        {"first of layer 0", true, 0, 0, true, STRIP_INPUT, 0},
        {"last of layer 0", true, 0, 12, true, STRIP_INPUT, 12},
        {"past layer 0", true, 0, 13, false, 0, 0},
        {"stereo entry", true, 2, 2, true, STRIP_INPUT, 32},
        {"last of layer 2", true, 2, 14, true, STRIP_FX, 1},
        {"past layer 2", true, 2, 15, false, 0, 0},
        {"no layer 3", true, 3, 0, false, 0, 0},
        {"negative pos", true, 0, -1, false, 0, 0},
        {"find input", false, 1, 5, true, STRIP_INPUT, 18},
        {"find DCA", false, 2, 3, true, STRIP_DCA, 0},
        {"find bus", false, 2, 12, true, STRIP_BUS, 5},
        {"FX never found by position", false, 2, 13, false, 0, 0},
        {"-1 never matches", false, 2, -1, false, 0, 0},
        {"no layer 3", false, 3, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        uint8_t kind = 0, index = 0;
        bool found = c.entry ? layer_entry(c.layer, c.pos, &kind, &index)
                             : layer_find_pos(c.layer, c.pos, &kind, &index);
        EXPECT_EQ(found, c.found) << c.what;
        if (c.found) {
            EXPECT_EQ(kind, c.kind) << c.what;
            EXPECT_EQ(index, c.index) << c.what;
        }
    }
}

// A strip is the first half, the second half or neither. strip_link_side reports both facts in one
// call, and its output is compared just for paired strips.
TEST_F(Strips, FixedPairing) {
    struct Case {
        int kind, index;
        bool first, second;
    };
    const Case cases[] = {
        {STRIP_INPUT, 0, false, false},
        {STRIP_INPUT, 26, true, false},
        {STRIP_INPUT, 27, false, true},
        {STRIP_INPUT, 30, false, false},
        {STRIP_INPUT, 32, true, false},
        {STRIP_INPUT, 33, false, true},
        {STRIP_BUS, 16, true, false},
        {STRIP_BUS, 17, false, true},
        {STRIP_BUS, 0, false, false},
        {STRIP_FX, 0, false, false},
        {5, 0, false, false},
        // Out of range for its kind: must not read the slot another kind owns (input 54 → bus 16).
        {STRIP_INPUT, 54, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(strip_is_link_first(c.kind, c.index), c.first) << c.kind << ":" << c.index;
        EXPECT_EQ(strip_is_link_second(c.kind, c.index), c.second) << c.kind << ":" << c.index;
        uint8_t is_first = 99;
        EXPECT_EQ(strip_link_side(c.kind, c.index, &is_first), c.first || c.second)
            << c.kind << ":" << c.index;
        if (c.first || c.second) {
            EXPECT_EQ(is_first, c.first ? 1 : 0);
        }
    }
}

// The number shown is the index plus one. The first half of a pair shows both numbers, as in
// 27/28, while the second shows its own. Index 64 still gets a name, so naming does not check the
// range. Short names are expected to be the same in both languages.
TEST_F(Strips, DefaultAndShortNames) {
    struct Case {
        int kind, index;
        const char* zh;
        const char* en;
        const char* short_name;
    };
    const Case cases[] = {
        {STRIP_INPUT, 0, "通道1", "CH1", "1"},
        {STRIP_INPUT, 25, "通道26", "CH26", "26"},
        {STRIP_INPUT, 26, "通道27/28", "CH27/28", "27/28"},
        {STRIP_INPUT, 27, "通道28", "CH28", "28"},
        {STRIP_INPUT, 30, "通道31", "CH31", "31"},
        {STRIP_INPUT, 32, "DIGI", "DIGI", "DIGI"},
        {STRIP_INPUT, 33, "通道34", "CH34", "34"},
        {STRIP_INPUT, 64, "通道65", "CH65", "65"},
        {STRIP_FX, 0, "效果器1", "FX1", "FX1"},
        {STRIP_FX, 3, "效果器4", "FX4", "FX4"},
        {STRIP_BUS, 0, "辅助输出1", "AUX1", "A1"},
        {STRIP_BUS, 15, "辅助输出16", "AUX16", "A16"},
        {STRIP_BUS, 16, "主输出", "MAIN", "L"},
        {STRIP_BUS, 17, "主输出", "MAIN", "R"},
        {STRIP_DCA, 7, "群组8", "DCA8", "D8"},
        {5, 0, "", "", ""},
    };
    // The language table has to be loaded before a language can be chosen.
    tr_init(LANGUAGES);
    for (const char* lang : {"zh-cn", "en"}) {
        ASSERT_EQ(tr_set_language(lang), 0);
        bool en = std::string(lang) == "en";
        for (const Case& c : cases) {
            EXPECT_STREQ(strip_default_name(c.kind, c.index), en ? c.en : c.zh)
                << lang << " " << c.kind << ":" << c.index;
            EXPECT_STREQ(strip_short_name(c.kind, c.index), c.short_name) << c.kind << ":" << c.index;
        }
    }
    // The two functions keep separate buffers.
    const char* d = strip_default_name(STRIP_FX, 1);
    // Both calls are made before either result is read; with one shared buffer the first text
    // would have become D2.
    const char* s = strip_short_name(STRIP_DCA, 1);
    EXPECT_STREQ(d, "FX2");
    EXPECT_STREQ(s, "D2");
}

// With the links cleared the two main buses no longer count as a pair, so each is named by its own
// side. No language is loaded here, and the names come back in Chinese.
TEST_F(Strips, MainBusNamesBeforeTheTableIsBuilt) {
    strips_reset();
    EXPECT_STREQ(strip_default_name(STRIP_BUS, 16), "左声道");
    EXPECT_STREQ(strip_default_name(STRIP_BUS, 17), "右声道");
}

// Two inputs or two buses share a meter word: the id is the first id plus half the index, and odd
// tells which half. Input 5 gives 2 + 2 = 4 with odd 1, and bus 17 gives 2854 + 8 = 2862 with odd
// 1. Effect 3 gives odd 0, so effects are not packed this way. DCAs have no meter word.
TEST_F(Strips, MeterWords) {
    struct Case {
        int kind, index;
        ParamId id;
        uint8_t odd;
    };
    const Case cases[] = {
        {STRIP_INPUT, 0, 2, 0},   {STRIP_INPUT, 5, 4, 1}, {STRIP_INPUT, 33, 18, 1},  {STRIP_BUS, 0, 2854, 0},
        {STRIP_BUS, 17, 2862, 1}, {STRIP_FX, 3, 2867, 0}, {STRIP_DCA, 0, 0xFFFF, 0}, {0, 0, 0xFFFF, 0},
    };
    for (const Case& c : cases) {
        uint8_t odd = 99;
        EXPECT_EQ(meter_param_of(c.kind, c.index, &odd), c.id) << c.kind << ":" << c.index;
        EXPECT_EQ(odd, c.odd) << c.kind << ":" << c.index;
    }
    struct Range {
        ParamId id;
        bool meter;
    };
    // Each range is tested on both sides of its ends: 2 to 52 and 2854 to 2879.
    const Range ranges[] = {{1, false},   {2, true},    {52, true},    {53, false},  {2853, false},
                            {2854, true}, {2879, true}, {2880, false}, {5940, false}};
    for (const Range& r : ranges) EXPECT_EQ(is_meter_param(r.id), r.meter) << r.id;
}

// The strip is the id minus 5206, so bus 3, which is strip 38 + 3 = 41, comes back as 41. Ids on
// either side of the 64 give -1.
TEST_F(Strips, IconIdsBelongToTheSixtyFourStrips) {
    EXPECT_EQ(strip_of_icon_param(5205), -1);
    EXPECT_EQ(strip_of_icon_param(5206), 0);
    EXPECT_EQ(strip_of_icon_param(static_cast<ParamId>(5206 + strip_number(STRIP_BUS, 3))), 41);
    EXPECT_EQ(strip_of_icon_param(5269), 63);
    EXPECT_EQ(strip_of_icon_param(5270), -1); // no 65th strip
    EXPECT_EQ(strip_of_icon_param(PARAM_NONE), -1);
}

} // namespace
