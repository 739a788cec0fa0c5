// Id mapping, attribute records, unit rows and the raw <-> display conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/model/param_attr.h"

namespace {

// field holds either a field number or one of the FIELD_ roles, which stand for a different number
// in each owner: FIELD_CUE is 31 for an input and 238 for a DCA.
struct IdCase {
    const char* name;
    int owner, index, field;
    int id;
};

// An id is the owner's base plus index times block size plus the offset of the field. Inputs start
// at 63 with 72 ids each, buses at 2890 with 109, DCAs at 4991 with 9, mute groups at 5064 with 5
// and channel groups at 5105 with 3. Input 5 on is 63 + 5 * 72 + 10 = 433; bus 4 on is 2890 + 4 *
// 109 + 2 = 3328.
TEST(ParamId, MapsOwnerIndexAndFieldToTheIdLayout) {
    // Effect fields are split over three areas: 181 to 202 from id 4873 with 22 ids per unit, 203
    // to 233 from 2727 with 31 per unit, and 234 as one id per unit from 5126. So fx 2 type is
    // 2727 + 2 * 31 + 26 = 2815. A field that belongs to another owner gives PARAM_UNDEF.
    const IdCase cases[] = {
        {"input 0 cue by role", OWNER_INPUT, 0, FIELD_CUE, 94},
        {"input 0 cue by own field", OWNER_INPUT, 0, 31, 94},
        {"input 5 on", OWNER_INPUT, 5, FIELD_ON, 433},
        {"input 33 fader", OWNER_INPUT, 33, FIELD_FADER, 2451},
        {"input 33 last field", OWNER_INPUT, 33, 71, 2510},
        {"fx 0 fader", OWNER_FX, 0, FIELD_FADER, 4873},
        {"fx 3 on", OWNER_FX, 3, FIELD_ON, 4940},
        {"fx 2 cue", OWNER_FX, 2, FIELD_CUE, 4937},
        {"fx 3 send to bus 17", OWNER_FX, 3, 200, 4958},
        {"fx 0 eq on", OWNER_FX, 0, 203, 2727},
        {"fx 2 type", OWNER_FX, 2, 229, 2815},
        {"fx 3 last eq-block field", OWNER_FX, 3, 233, 2850},
        {"fx 3 program", OWNER_FX, 3, 234, 5129},
        {"fx field of a bus", OWNER_FX, 0, 180, PARAM_UNDEF},
        {"fx field of a dca", OWNER_FX, 0, 236, PARAM_UNDEF},
        {"bus 0 fader", OWNER_BUS, 0, FIELD_FADER, 2890},
        {"bus 4 on", OWNER_BUS, 4, FIELD_ON, 3328},
        {"bus 17 cue", OWNER_BUS, 17, FIELD_CUE, 4755},
        {"bus 17 last field", OWNER_BUS, 17, 180, 4851},
        {"dca 0 fader", OWNER_DCA, 0, FIELD_FADER, 4992},
        {"dca 3 on", OWNER_DCA, 3, FIELD_ON, 5020},
        {"dca 7 cue", OWNER_DCA, 7, FIELD_CUE, 5057},
        {"dca 7 last member word", OWNER_DCA, 7, 243, 5062},
        {"mute group 0 on", OWNER_MUTE_GROUP, 0, 244, 5064},
        {"mute group 7 last word", OWNER_MUTE_GROUP, 7, 248, 5103},
        {"channel group 0 on", OWNER_CHANNEL_GROUP, 0, 249, 5105},
        {"channel group 3 last word", OWNER_CHANNEL_GROUP, 3, 251, 5116},
        {"global owner", OWNER_GLOBAL, 0, 12, PARAM_UNDEF},
        {"global owner by role", OWNER_GLOBAL, 0, FIELD_CUE, PARAM_UNDEF},
        {"unknown owner", 7, 0, FIELD_FADER, PARAM_UNDEF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(param_id(c.owner, c.index, c.field), c.id);
    }
}

// Every valid (owner, index, field) lands on a record naming that owner, index and field.
TEST(ParamAttr, RecordsNameTheOwnerIndexAndFieldOfEveryMappedId) {
    struct Owner {
        int owner, count, first, last;
    };
    // first and last are inclusive. Effects stop at 233 because field 234 is recorded under the
    // global owner, so the owner check below would not hold for it.
    const Owner owners[] = {
        {OWNER_INPUT, 34, 0, 71}, {OWNER_FX, 4, 181, 233},         {OWNER_BUS, 18, 72, 180},
        {OWNER_DCA, 8, 235, 243}, {OWNER_MUTE_GROUP, 8, 244, 248}, {OWNER_CHANNEL_GROUP, 4, 249, 251},
    };
    param_attrs_init();
    // One counter per id, to show that no two combinations share an id.
    std::vector<int> seen(PARAM_COUNT, 0);
    for (const auto& o : owners)
        for (int i = 0; i < o.count; ++i)
            for (int f = o.first; f <= o.last; ++f) {
                SCOPED_TRACE("owner " + std::to_string(o.owner) + " index " + std::to_string(i) + " field " +
                             std::to_string(f));
                const ParamId id = param_id(o.owner, i, f);
                // Must stay an ASSERT: the id indexes seen on the next line.
                ASSERT_LT(id, PARAM_COUNT);
                EXPECT_EQ(seen[id]++, 0) << "two fields share id " << id;
                const ParamAttr a = param_attr(id);
                // These two input fields have valid, distinct ids but an all-zero record, so they
                // are counted in seen and then skipped.
                if (o.owner == OWNER_INPUT && (f == 4 || f == 44)) {
                    // The OR is zero only if all four members are zero.
                    EXPECT_EQ(a.owner | a.index | a.field | a.unit, 0); // no record
                    continue;
                }
                EXPECT_EQ(a.owner, o.owner);
                EXPECT_EQ(a.index, i);
                EXPECT_EQ(a.field, f);
            }
}

// The owner is written as its plain number here: 1 input, 2 effect, 3 bus, 4 DCA, 5 mute group, 6
// channel group, 0 global.
struct AttrCase {
    const char* name;
    int id;
    int owner, index, field, unit;
};

// The ids are written out rather than taken from param_id(), so a mistake in that mapping can't
// hide a mistake in the records.
TEST(ParamAttr, FieldsCarryTheirUnits) {
    // In 63 + 144 + n, 63 is the first input id and 144 skips two inputs of 72 ids, leaving n as
    // the field. Global ids have zero index and field, except the effect program, which keeps its
    // unit and field 234. An id past the last one reads as all zeros.
    const AttrCase cases[] = {
        {"input 0 raw field 0", 63, 1, 0, 0, 0},
        {"input 2 gate on", 63 + 144 + 2, 1, 2, 2, 1},
        {"input 2 gate threshold", 63 + 144 + 3, 1, 2, 3, 5},
        {"input 2 field 5", 63 + 144 + 5, 1, 2, 5, 6},
        {"input 2 field 6", 63 + 144 + 6, 1, 2, 6, 8},
        {"input 2 field 7", 63 + 144 + 7, 1, 2, 7, 7},
        {"input 2 preamp gain", 63 + 144 + 8, 1, 2, 8, 3},
        {"input 2 polarity", 63 + 144 + 9, 1, 2, 9, 40},
        {"input 2 on", 63 + 144 + 10, 1, 2, 10, 0},
        {"input 2 pan", 63 + 144 + 11, 1, 2, 11, 2},
        {"input 2 fader", 63 + 144 + 12, 1, 2, 12, 15},
        {"input 2 send bus 0", 63 + 144 + 13, 1, 2, 13, 16},
        {"input 2 send bus 17", 63 + 144 + 30, 1, 2, 30, 16},
        {"input 2 cue second", 63 + 144 + 32, 1, 2, 32, 17},
        {"input 2 send fx 3", 63 + 144 + 36, 1, 2, 36, 16},
        {"input 2 field 37", 63 + 144 + 37, 1, 2, 37, 1},
        {"input 2 field 38", 63 + 144 + 38, 1, 2, 38, 4},
        {"input 2 comp ratio", 63 + 144 + 40, 1, 2, 40, 12},
        {"input 2 comp attack", 63 + 144 + 41, 1, 2, 41, 11},
        {"input 2 comp release", 63 + 144 + 42, 1, 2, 42, 13},
        {"input 2 comp threshold", 63 + 144 + 43, 1, 2, 43, 10},
        {"input 2 field 45", 63 + 144 + 45, 1, 2, 45, 14},
        {"input 2 hpf code", 63 + 144 + 48, 1, 2, 48, 18},
        {"input 2 hpf freq", 63 + 144 + 49, 1, 2, 49, 20},
        {"input 2 lpf code", 63 + 144 + 50, 1, 2, 50, 19},
        {"input 2 lpf freq", 63 + 144 + 51, 1, 2, 51, 21},
        {"input 2 band 0 raw", 63 + 144 + 52, 1, 2, 52, 0},
        {"input 2 band 4 freq", 63 + 144 + 69, 1, 2, 69, 22},
        {"input 2 band 4 gain", 63 + 144 + 70, 1, 2, 70, 23},
        {"input 2 band 4 q", 63 + 144 + 71, 1, 2, 71, 24},
        {"bus 1 fader", 2999, 3, 1, 72, 15},
        {"bus 1 field 73", 3000, 3, 1, 73, 40},
        {"bus 1 field 75", 3002, 3, 1, 75, 41},
        {"bus 1 field 77", 3004, 3, 1, 77, 39},
        {"bus 1 field 79", 3006, 3, 1, 79, 12},
        {"bus 1 field 82", 3009, 3, 1, 82, 10},
        {"bus 1 field 83", 3010, 3, 1, 83, 14},
        {"bus 1 cue second", 3012, 3, 1, 85, 17},
        {"bus 1 field 88", 3015, 3, 1, 88, 1},
        {"bus 1 hpf code", 3016, 3, 1, 89, 18},
        {"bus 1 lpf freq", 3019, 3, 1, 92, 21},
        {"bus 1 peq band 0 freq", 3021, 3, 1, 94, 22},
        {"bus 1 peq band 6 q", 3047, 3, 1, 120, 24},
        {"bus 1 geq band 0 raw", 3048, 3, 1, 121, 0},
        {"bus 1 geq band 0 freq", 3049, 3, 1, 122, 25},
        {"bus 1 geq band 14 q", 3107, 3, 1, 180, 27},
        {"fx 0 return level", 4873, 2, 0, 181, 15},
        {"fx 0 on", 4874, 2, 0, 182, 0},
        {"fx 0 send bus 0", 4875, 2, 0, 183, 16},
        {"fx 0 cue second", 4894, 2, 0, 202, 17},
        {"fx 1 eq on", 2758, 2, 1, 203, 1},
        {"fx 1 hpf code", 2760, 2, 1, 205, 18},
        {"fx 1 lpf freq", 2763, 2, 1, 208, 21},
        {"fx 1 band 0 gain", 2766, 2, 1, 211, 23},
        {"fx 1 type", 2784, 2, 1, 229, 28},
        {"fx 1 parameter 1", 2785, 2, 1, 230, 29},
        {"fx 1 parameter 2", 2786, 2, 1, 231, 30},
        {"fx 1 field 233", 2788, 2, 1, 233, 32},
        {"fx 2 program (kept with globals)", 5128, 0, 2, 234, 33},
        {"dca 0 field 235", 4991, 4, 0, 235, 1},
        {"dca 0 fader", 4992, 4, 0, 236, 15},
        {"dca 0 on", 4993, 4, 0, 237, 1},
        {"dca 0 cue", 4994, 4, 0, 238, 16},
        {"dca 0 member word", 4995, 4, 0, 239, 0},
        {"mute group 1 on", 5069, 5, 1, 244, 1},
        {"mute group 1 member word", 5070, 5, 1, 245, 0},
        {"channel group 1 on", 5108, 6, 1, 249, 1},
        {"global 2511", 2511, 0, 0, 0, 1},
        {"global 2513", 2513, 0, 0, 0, 22},
        {"global 2514", 2514, 0, 0, 0, 15},
        {"global 2520", 2520, 0, 0, 0, 16},
        {"global 2521", 2521, 0, 0, 0, 0},
        {"global 2532", 2532, 0, 0, 0, 16},
        {"global 2597", 2597, 0, 0, 0, 44},
        {"global 2660", 2660, 0, 0, 0, 44},
        {"global 2692", 2692, 0, 0, 0, 1},
        {"global 4853", 4853, 0, 0, 0, 16},
        {"global 5273", 5273, 0, 0, 0, 1},
        {"global 5274", 5274, 0, 0, 0, 45},
        {"meter word", 2, 0, 0, 0, 0},
        {"last id", 5940, 0, 0, 0, 0},
        {"beyond the last id", 6000, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ParamId id = static_cast<ParamId>(c.id);
        EXPECT_EQ(param_attr_owner(id), c.owner);
        EXPECT_EQ(param_attr_index(id), c.index);
        EXPECT_EQ(param_attr_field(id), c.field);
        EXPECT_EQ(param_attr_unit(id), c.unit);
    }
}

// Each band takes four fields, starting at 52 for inputs, 93 for buses and 209 for effects. Field
// 71 is (71 - 52) / 4 = 4, and 120 is (120 - 93) / 4 = 6. Fields just outside these runs give -1,
// and so does 124, which lies in a bus's graphic EQ.
TEST(ParamAttr, EqBandOfField) {
    const std::pair<int, int> cases[] = {{52, 0},  {56, 1},  {71, 4},  {93, 0},   {120, 6},  {209, 0},
                                         {228, 4}, {51, -1}, {92, -1}, {124, -1}, {208, -1}, {232, -1}};
    for (const auto& [field, band] : cases) EXPECT_EQ(eq_band_of_field(field), band) << "field " << field;
}

struct RowCase {
    int n;
    UnitRow row;
};

// min and max are display values multiplied by scale, not raw words. The ratio row's 100 to 4100
// at scale 100 means 1 to 41, while its raw words run from 10 to 410; the level rows' -1200 means
// -120 dB, which is raw 0.
TEST(UnitRow, TableRows) {
    const RowCase cases[] = {
        {0, {1, 1, 0, 65535, 0, nullptr, 0}},
        {1, {1, 1, 0, 1, 0, nullptr, 100}},
        {2, {1, 1, -100, 100, 0, nullptr, 0}},
        {3, {1, 1, 0, 60, 0, nullptr, 5}},
        {4, {10, 1, 0, 100, 1, "ms", 1}},
        {5, {1, 1, -80, 0, 0, "dB", 5}},
        {6, {1, 1, 3, 200, 0, "mS", 0}},
        {7, {1, 50, 0, 2000, 0, "mS", 0}},
        {8, {1, 1, 0, 5, 0, "", 0}},
        {9, {10, 1, -800, 0, 0, nullptr, 0}},
        {10, {10, 5, -800, 0, 1, "dB", 5}},
        {11, {10, 100, 30, 10000, 1, "mS", 1}},
        {12, {100, 1, 100, 4100, 2, nullptr, 5}},
        {13, {10, 500, 100, 50000, 0, "mS", 1}},
        {14, {10, 1, 0, 200, 1, "dB", 0}},
        {15, {10, 1, -1200, 100, 1, "dB", 1}},
        {16, {10, 1, -1200, 100, 1, "dB", 1}},
        {18, {1, 1, 0, 65535, 0, nullptr, 100}},
        {19, {1, 1, 0, 65535, 0, nullptr, 100}},
        {20, {10, 1, 196, 200000, 0, "Hz", 0}},
        {21, {10, 1, 197, 206000, 0, "Hz", 0}},
        {22, {10, 1, 197, 200000, 0, "Hz", 0}},
        {23, {10, 1, -120, 120, 1, "dB", 0}},
        {24, {100, 1, 60, 2808, 2, nullptr, 0}},
        {25, {10, 1, 197, 200000, 0, "Hz", 0}},
        {26, {10, 1, -120, 120, 1, "dB", 0}},
        {27, {100, 1, 60, 2808, 2, nullptr, 0}},
        {28, {1, 1, 1, 32, 0, nullptr, 0}},
        {33, {1, 1, 1, 32, 0, nullptr, 0}},
        {39, {10, 1, 0, 400, 1, "mS", 1}},
        {40, {1, 1, 0, 1, 0, nullptr, 50}},
        {41, {1, 1, 0, 3, 0, nullptr, 20}},
        {44, {1, 1, 0, 100, 0, nullptr, 5}},
        {45, {1, 1, 0, 15, 0, "", 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("row " + std::to_string(c.n));
        const UnitRow& r = unit_row(c.n);
        EXPECT_EQ(r.scale, c.row.scale);
        EXPECT_EQ(r.step, c.row.step);
        EXPECT_EQ(r.min, c.row.min);
        EXPECT_EQ(r.max, c.row.max);
        EXPECT_EQ(r.decimals, c.row.decimals);
        EXPECT_EQ(r.drag_px, c.row.drag_px);
        EXPECT_STREQ(r.suffix, c.row.suffix); // null and "" differ
    }
}

// Compares addresses, so the lookup must return row 0 itself. Units 17, 29, 30 and 32 are carried
// by real parameters in the records above, so callers do reach this fallback.
TEST(UnitRow, EmptyAndOutOfRangeRowsGiveRowZero) {
    for (int n : {17, 29, 30, 31, 32, 34, 35, 36, 37, 38, 42, 43, 46, 200, -1})
        EXPECT_EQ(&unit_row(n), &unit_row(0)) << "row " << n;
}

// A drag distance of 0 in a unit's row means that it has none of its own, and param_drag_px() then
// answers 5. Id 63 is field 0 of input 0, which has unit 0.
TEST(UnitRow, DragDistanceDefaultsToFivePixels) {
    EXPECT_EQ(param_drag_px(63), 5);                            // unit 0 holds 0
    EXPECT_EQ(param_drag_px(param_id(OWNER_INPUT, 0, 2)), 100); // switch
    EXPECT_EQ(param_drag_px(param_id(OWNER_INPUT, 0, 43)), 5);  // threshold
    EXPECT_EQ(param_drag_px(param_id(OWNER_BUS, 0, 75)), 20);   // unit 41
}

struct ToDisplayCase {
    const char* name;
    int unit;
    uint16_t raw;
    double display;
};

// Raw words follow a different scheme per unit. Unit 9 is two's complement, so 0xFFF6 is -10
// tenths; unit 10 has a sign bit, so 0x8000 | 125 is -12.5. Levels count tenths up from -120 dB:
// (1300 - 1200) / 10 = 10 dB. EQ gain has its zero at 500: (380 - 500) / 10 = -12 dB. For
// frequencies, bit 0x8000 marks tenths of a hertz, so 0x80C4 is 196 / 10 = 19.6 Hz.
TEST(RawToDisplay, ConvertsEachUnit) {
    const ToDisplayCase cases[] = {
        {"pan centre", 2, 100, 0.0},
        {"pan right 30 nudged up", 2, 130, 30.001},
        {"pan left 30 nudged down", 2, 70, -30.001},
        {"0.1 ms steps", 4, 35, 3.5},
        {"gate threshold is minus raw", 5, 12, -12.0},
        {"signed tenths", 9, 0xFFF6, -1.0},
        {"threshold positive", 10, 5, 0.5},
        {"threshold sign and magnitude", 10, 0x8000 | 125, -12.5},
        {"ratio 1:4", 12, 40, 4.0},
        {"attack", 11, 30, 3.0},
        {"release", 13, 50000, 5000.0},
        {"gain 20 dB", 14, 1400, 20.0},
        {"level 0 dB", 15, 1200, 0.0},
        {"level +10 dB", 15, 1300, 10.0},
        {"level bottom", 15, 0, -120.0},
        {"level ignores the off flag", 16, 0x4000 | 1200, 0.0},
        {"level ignores the P mark", 16, 0x8000 | 1100, -10.0},
        {"frequency in tenths", 20, 0x80C4, 19.6},
        {"frequency in whole Hz", 22, 1000, 1000.0},
        {"eq gain flat", 23, 500, 0.0},
        {"eq gain +12", 26, 620, 12.0},
        {"eq gain -12", 23, 380, -12.0},
        {"q", 24, 141, 1.41},
        {"delay 40 ms", 39, 400, 40.0},
        {"raw word", 0, 65535, 65535.0},
        {"effect type", 28, 7, 7.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The tolerance must stay well below 0.001, or the small nudge that pan values get away
        // from the centre would go unchecked.
        EXPECT_NEAR(raw_to_display(c.unit, c.raw), c.display, 1e-5);
    }
}

// raw is an int because display_to_raw() can return values that don't fit a 16-bit word, such as
// -799 for unit 9.
struct ToRawCase {
    const char* name;
    int unit;
    double display;
    int raw;
};

// The result is rounded to the nearest step, except for unit 3, which truncates. Halves round away
// from zero: -0.05 dB is -0.5 tenths, becomes -1, and gives 1200 - 1 = 1199. The frequency form is
// picked from the display value: 99.95 Hz is below 100, so it is stored in tenths and rounds to
// 0x8000 | 1000. Only some limits apply here: a negative EQ word stops at 0 and a frequency at
// 0xFFFF, but the unit's own range is not enforced.
TEST(DisplayToRaw, ConvertsEachUnit) {
    const ToRawCase cases[] = {
        {"pan right", 2, 30.0, 130},
        {"pan left", 2, -30.0, 70},
        {"pan centre", 2, 0.0, 100},
        {"0.1 ms nearest", 4, 3.46, 35},
        {"gate threshold", 5, -12.0, 12},
        {"threshold negative", 10, -12.5, 0x8000 | 125},
        {"threshold positive", 10, 0.5, 5},
        {"threshold rounding to zero has no sign", 10, -0.04, 0},
        {"ratio", 12, 4.0, 40},
        {"level 0 dB", 15, 0.0, 1200},
        {"level bottom", 15, -120.0, 0},
        {"level top", 16, 10.0, 1300},
        {"level half tenth rounds away from zero", 16, -0.05, 1199},
        {"frequency below 100 Hz in tenths", 20, 99.95, 0x8000 | 1000},
        {"frequency at 100 Hz in whole Hz", 20, 100.0, 100},
        {"negative frequency", 21, -1.0, 0},
        {"frequency limited to 16 bits", 21, 70000.0, 0xFFFF},
        {"19.6 Hz", 20, 19.6, 0x80C4},
        {"eq gain", 23, 12.0, 620},
        {"eq gain limited at 0", 26, -100.0, 0},
        {"q", 24, 1.414, 141},
        {"gain truncates", 3, 59.9, 59},
        {"signed tenths keep their tenths", 9, -79.9, -799},
        {"delay", 39, 40.0, 400},
        {"huge value stays defined", 15, 1e300, 0x7FFFFFFF},
        {"not a number", 12, std::nan(""), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(display_to_raw(c.unit, c.display), c.raw);
    }
}

// The display value is first limited to min / scale and max / scale of the unit's row and then
// converted. A ratio of 60 becomes 4100 / 100 = 41 and so raw 410. Unit 8 is exempt because its
// row's 0 to 5 counts choices, not values; limiting 16 to 5 would select a different choice.
TEST(DisplayToRaw, ClampedFormStaysInsideTheUnitsRange) {
    const ToRawCase cases[] = {
        // What a graph drag past the end of its axis would otherwise write.
        {"gate level above 0 dB", 5, 12.0, 0},
        {"gate level below -80 dB", 5, -95.0, 80},
        {"threshold above 0 dB", 10, 20.0, 0},
        {"threshold below -80 dB", 10, -90.0, 0x8000 | 800},
        {"threshold inside", 10, -12.5, 0x8000 | 125},
        {"ratio below 1", 12, 0.5, 10},
        {"ratio above 41", 12, 60.0, 410},
        {"high-pass below 19.6 Hz", 20, 5.0, 0x80C4},
        {"low-pass above 20.6 kHz", 21, 30000.0, 20600},
        {"eq gain above 12 dB", 23, 15.0, 620},
        {"q below 0.6", 24, 0.1, 60},
        {"level above +10 dB", 15, 14.0, 1300},
        {"pan past hard right", 2, 150.0, 200},
        {"choice unit converts its values as they are", 8, 16.0, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(display_to_raw_clamped(c.unit, c.display), c.raw);
    }
}

// raw -> display -> raw gives the same word over every unit's range.
TEST(Conversion, RoundTripsEveryRawWordInRange) {
    struct Range {
        int unit;
        int first, last;
    };
    // The ranges leave out words with a second spelling. For unit 10, 0x8000 is minus zero and
    // would come back as 0. Tenths of a hertz stop at 0x83E7, 99.9 Hz, because 100 Hz is stored as
    // the whole number 100. Unit 9 starts at 0xFCE0, which is -800 as a signed word.
    const Range ranges[] = {
        {0, 0, 65535},        {2, 0, 200},          {3, 0, 60},           {4, 0, 100},
        {5, 0, 80},           {6, 3, 200},          {7, 0, 2000},         {9, 0xFCE0, 0xFFFF},
        {10, 0, 800},         {10, 0x8001, 0x8320}, {11, 30, 10000},      {12, 10, 410},
        {13, 100, 50000},     {14, 1200, 1400},     {15, 0, 1300},        {16, 0, 1300},
        {20, 0x80C4, 0x83E7}, {20, 100, 20000},     {21, 0x80C5, 0x83E7}, {21, 100, 20600},
        {22, 0x80C5, 0x83E7}, {25, 100, 20000},     {23, 380, 620},       {26, 380, 620},
        {24, 60, 2808},       {27, 60, 2808},       {28, 1, 32},          {39, 0, 400},
        {41, 0, 3},           {44, 0, 100},         {45, 0, 15},
    };
    // raw is an int so that the loop can pass 65535 and end; a uint16_t would wrap to 0 and run
    // forever.
    for (const auto& r : ranges)
        for (int raw = r.first; raw <= r.last; ++raw) {
            const double x = raw_to_display(r.unit, static_cast<uint16_t>(raw));
            const int back = display_to_raw(r.unit, x);
            // The cast folds negative results back into the word: for 0xFFF6 unit 9 returns -10,
            // which is 0xFFF6 again in 16 bits.
            if (static_cast<uint16_t>(back) != raw) {
                // Reports the first bad word and leaves this range only; the remaining ranges are
                // still checked.
                ADD_FAILURE() << "unit " << r.unit << " raw " << raw << " -> " << x << " -> " << back;
                break;
            }
        }
}

// display -> raw -> display on the grid a user can type.
TEST(Conversion, RoundTripsTheDisplayGrid) {
    struct Grid {
        int unit;
        double first, last, step;
    };
    const Grid grids[] = {
        {2, -100, 100, 1},  {10, -80, 0, 0.1},      {12, 1, 41, 0.1},      {15, -119.9, 10, 0.1},
        {23, -12, 12, 0.1}, {24, 0.6, 28.08, 0.01}, {20, 19.6, 99.9, 0.1}, {22, 100, 20000, 1},
    };
    // Each point is computed from its index instead of by adding step repeatedly, which would pile
    // up rounding error. The 1e-9 keeps the last point when rounding lands it just above last.
    for (const auto& g : grids)
        for (int i = 0; g.first + i * g.step <= g.last + 1e-9; ++i) {
            const double x = g.first + i * g.step;
            const double back = raw_to_display(g.unit, static_cast<uint16_t>(display_to_raw(g.unit, x)));
            // The limit must stay above the pan nudge and below the finest grid step, 0.01, so
            // that landing on a neighbouring point still fails.
            if (std::fabs(back - x) > 0.0011) { // pan carries a 0.001 nudge
                ADD_FAILURE() << "unit " << g.unit << " display " << x << " came back as " << back;
                break;
            }
        }
}

// The choices are 2, 4, 6, 8, 16 and 32. A word between two choices takes the lower one, so 15
// gives the index of 8, and words above 32 stay at the last index.
TEST(StepIndex, UnitEightMapsItsChoicesToIndexes) {
    const std::pair<uint16_t, int> cases[] = {{2, 0}, {3, 0},  {4, 1},  {5, 1},  {6, 2},
                                              {8, 3}, {15, 3}, {16, 4}, {32, 5}, {100, 5}};
    for (const auto& [raw, index] : cases) EXPECT_EQ(step_index_of(8, raw), index) << "raw " << raw;
    // Other units give the display value times the row's scale: -12.5 * 10 = -125 here and 4.0 *
    // 100 = 400 below.
    EXPECT_EQ(step_index_of(10, 0x8000 | 125), -125);
    EXPECT_EQ(step_index_of(12, 40), 400);
}

struct PercentCase {
    const char* name;
    int unit;
    uint16_t raw;
    int percent;
};

// Some units are placed by their entry in a table rather than by value, so equal steps in dB need
// not be equal steps on the bar. The result is cut to a whole percent: ratio 1:4 is 17 / 27 =
// 62.96, shown as 62.
TEST(ParamPercent, PositionOnABar) {
    // Units without such a table are linear over their range: gain 30 of 60 is 50, and EQ gain 500
    // is (500 - 380) / 240 = 50. Unit 8 uses its choice index, so raw 6 is index 2 of 5, or 40.
    // Results stop at 100 for words past the end.
    const PercentCase cases[] = {
        {"threshold bottom", 10, 0x8000 | 800, 0},
        {"threshold -40 dB is the middle entry", 10, 0x8000 | 400, 50},
        {"threshold top", 10, 0, 100},
        {"fader -inf", 15, 0, 0},
        {"fader 0 dB is entry 48 of 60", 15, 1200, 80},
        {"fader +10 dB", 16, 1300, 100},
        {"ratio 1:1", 12, 10, 0},
        {"ratio 1:4 is entry 17 of 27", 12, 40, 62},
        {"ratio beyond the table", 12, 410, 100},
        {"high-pass off", 20, 0x80C4, 0},
        {"high-pass top", 20, 20000, 100},
        {"low-pass top", 21, 20600, 100},
        {"eq gain flat", 23, 500, 50},
        {"q bottom", 24, 60, 0},
        {"q top", 27, 2808, 100},
        {"pan left", 2, 0, 0},
        {"pan centre", 2, 100, 50},
        {"pan right", 2, 200, 100},
        {"pan beyond its range stays on the bar", 2, 250, 100},
        {"gain linear", 3, 30, 50},
        {"unit 8 by index", 8, 6, 40},
        {"switch on", 1, 1, 100},
        {"raw word", 0, 65535, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(param_percent(c.unit, c.raw), c.percent);
    }
}

// A level word holds the level in its low bits, the off flag in 0x4000 and the P mark in 0x8000.
TEST(LevelWord, FlagsAndActivity) {
    struct Case {
        const char* name;
        uint16_t w;
        bool active;
    };
    const Case cases[] = {
        {"-inf", 0, false},
        {"0 dB", 1200, true},
        {"off flag", 0x4000 | 1200, false},
        {"P mark only", 0x8000, false},
        {"P mark with level", 0x8000 | 1, true},
        {"off flag alone", 0x4000, false},
    };
    // Active needs a non-zero level and a clear off flag; the P mark has no say either way.
    for (const auto& c : cases) EXPECT_EQ(level_is_active(c.w), c.active) << c.name;
    // Only the level bits change; both flags survive.
    EXPECT_EQ(level_set_0db(0xC000 | 5), 0xC000 | 1200);
    EXPECT_EQ(level_set_p(1200), 0x8000 | 1200);
    // Clears the P mark alone, so a send that is switched off stays off.
    EXPECT_EQ(level_clear_p(0xC000 | 1200), 0x4000 | 1200);
    // The flags come from the first word and the level from the second: 77 is dropped and 0x8000
    // is kept.
    EXPECT_EQ(level_with_bits(0x8000 | 77, 1200), 0x8000 | 1200);
}

TEST(MeterLevel, SegmentBoundaries) {
    // The pairs are mostly the first and last dB of each segment, so a threshold moved by one
    // fails. Segment 3, for example, covers -10 to -8. Segments get narrower towards the top, then
    // 14 dB and above all give 12.
    const std::pair<int, int> cases[] = {
        {-128, 0}, {-31, 0}, {-30, 1}, {-21, 1}, {-20, 2}, {-11, 2}, {-10, 3}, {-8, 3},   {-7, 4},
        {-5, 4},   {-4, 5},  {-3, 5},  {-2, 6},  {-1, 6},  {0, 7},   {1, 7},   {2, 8},    {3, 8},
        {4, 9},    {6, 9},   {7, 10},  {9, 10},  {10, 11}, {13, 11}, {14, 12}, {127, 12},
    };
    // The meter value arrives as an unsigned byte holding a signed dB figure, so -30 is passed as
    // 226.
    for (const auto& [db, level] : cases)
        EXPECT_EQ(meter_level(static_cast<uint8_t>(static_cast<int8_t>(db))), level) << db << " dB";
}

} // namespace
