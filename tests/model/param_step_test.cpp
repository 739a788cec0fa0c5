// Step tables and one step of every kind of parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/model/param_attr.h"
#include "app/model/param_step.h"

namespace {

// Each row gives a unit number, the entry count and the two end values of its table. The strict
// rise is checked as well, so a repeated entry or one out of order fails even when size and ends
// are right. Units 22 and 25, 23 and 26, and 24 and 27 expect the same figures in pairs.
TEST(StepTables, SizesAndEnds) {
    struct Case {
        int unit;
        size_t size;
        double first, last;
    };
    const Case cases[] = {
        {3, 61, 0, 60},         {10, 161, -80, 0},      {12, 28, 1.0, 20.0},    {15, 61, -120, 10},
        {16, 61, -120, 10},     {20, 237, 19.6, 20000}, {21, 237, 19.7, 20600}, {22, 236, 19.7, 20000},
        {25, 236, 19.7, 20000}, {23, 241, -12, 12},     {26, 241, -12, 12},     {24, 67, 0.6, 28.076},
        {27, 67, 0.6, 28.076},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("unit " + std::to_string(c.unit));
        const auto t = step_table(c.unit);
        // This check is fatal because front() and back() below are undefined on an empty table. It
        // also ends the whole test, so units after the failing one are not looked at.
        ASSERT_EQ(t.size(), c.size);
        EXPECT_NEAR(t.front(), c.first, 1e-9);
        EXPECT_NEAR(t.back(), c.last, 1e-9);
        for (size_t i = 1; i < t.size(); ++i) ASSERT_LT(t[i - 1], t[i]) << "entry " << i;
    }
    // A unit without a table gives an empty one, which callers have to check before reading an end
    // or an index.
    EXPECT_TRUE(step_table(0).empty());
    EXPECT_TRUE(step_table(2).empty());
}

// The law is piecewise, and these points pin the places where its slope changes. The average step
// is 10 dB from entry 0 to 7 (-120 to -50), about 1.4 dB from 13 to 20, about 0.7 dB from 32 to
// 39, and 1 dB from 56 to 60.
TEST(StepTables, FaderLawPoints) {
    const auto t = fader_table_db();
    // Fatal, since the points below index straight into the table, up to entry 60.
    ASSERT_EQ(t.size(), static_cast<size_t>(FADER_TABLE_SIZE));
    const std::pair<int, double> points[] = {{0, -120}, {7, -50},  {8, -48.3}, {13, -40},  {20, -30},
                                             {26, -20}, {32, -10}, {39, -5},   {47, -0.6}, {48, 0},
                                             {49, 0.7}, {55, 5},   {56, 6},    {60, 10}};
    for (const auto& [i, db] : points) EXPECT_DOUBLE_EQ(t[i], db) << "entry " << i;
}

// From entry 2 on, entry i is 20 × 1.03^(i-2), rounded. The entries 19.6 and 19.7 stand in front
// of the law. The next power, 1.03^234, would give about 20181, so the table closes with 20000 at
// entry 236 instead.
TEST(StepTables, FrequencyLaw) {
    const auto t = step_table(20);
    EXPECT_DOUBLE_EQ(t[1], 19.7);
    EXPECT_DOUBLE_EQ(t[2], 20.0);
    EXPECT_DOUBLE_EQ(t[3], 20.6);    // 20 × 1.03
    EXPECT_DOUBLE_EQ(t[235], 19593); // 20 × 1.03^233, the last point of the law
    for (double f : t) {
        // tenths below 100 Hz, whole Hz above
        const double grain = f < 100 ? 10.0 : 1.0;
        EXPECT_NEAR(f * grain, std::round(f * grain), 1e-6) << f;
    }
}

// Entry k is 0.6 × 1.06^k rounded to three decimals, except entry 9. There the law gives 1.014 and
// the table holds exactly 1.000, so that stepping can land on a Q of one.
TEST(StepTables, QLaw) {
    const auto t = step_table(24);
    const double head[] = {0.600, 0.636, 0.674, 0.714, 0.757, 0.802, 0.851, 0.902, 0.956, 1.000, 1.074};
    for (size_t i = 0; i < std::size(head); ++i) EXPECT_DOUBLE_EQ(t[i], head[i]) << "entry " << i;
    EXPECT_DOUBLE_EQ(t[64], 24.988);
    EXPECT_DOUBLE_EQ(t[65], 26.487);
    EXPECT_DOUBLE_EQ(t[66], 28.076);
    // Entry 9 is left out because its distance from the law, about 0.014, is far beyond the
    // tolerance. The tolerance of 0.001 leaves room for the rounding to three decimals.
    for (size_t k = 0; k < t.size(); ++k)
        if (k != 9) {
            EXPECT_NEAR(t[k], 0.6 * std::pow(1.06, k), 0.001) << "entry " << k;
        }
}

// A tie goes to the upper entry: 1.5 lies midway between 1 and 2 and gives index 1, and 3 lies
// midway between 2 and 4 and gives index 2. Values outside the table go to the nearer end.
TEST(StepTables, NearestIndex) {
    const double table[] = {1, 2, 4};
    const std::pair<double, int> cases[] = {{0.5, 0}, {1, 0},   {1.4, 0}, {1.5, 1}, {2.9, 1},
                                            {3, 2},   {3.1, 2}, {4, 2},   {9, 2}};
    for (const auto& [v, i] : cases) EXPECT_EQ(step_table_nearest(table, v), i) << v;
    // With no entries there is no index to give, so the result is -1 and must not be used as an
    // index unchecked.
    EXPECT_EQ(step_table_nearest({}, 1.0), -1);
}

// One call of param_step_from and the word it must return. The rows are filled by position, so a
// change in the order of the fields changes the meaning of every row below.
struct StepCase {
    const char* name;
    ParamId id;
    uint16_t raw;
    // For table units the rows use it as a sign, while filter types and the first effect parameter
    // move by its amount.
    int direction;
    // Picks the part of a packed word that moves. On a level, 0 walks the dB value, 1 the off flag
    // and 2 the P mark; on a filter code, 0 changes the type and 1 the slope.
    int mode;
    // Matters for the effect parameters, whose limit depends on it; the other rows pass 0.
    int fx_type;
    uint16_t expected;
};

// The ids use index 0 of their owner, and the field number is what tells these input parameters
// apart. Changing a number here moves its rows to another stepping rule.
const ParamId GATE_ON = param_id(OWNER_INPUT, 0, 2);
const ParamId GATE_THRESH = param_id(OWNER_INPUT, 0, 3);
const ParamId FIELD6 = param_id(OWNER_INPUT, 0, 6);
const ParamId FIELD7 = param_id(OWNER_INPUT, 0, 7);
const ParamId GAIN = param_id(OWNER_INPUT, 0, 8);
const ParamId ON = param_id(OWNER_INPUT, 0, FIELD_ON);
const ParamId PAN = param_id(OWNER_INPUT, 0, 11);
const ParamId FADER = param_id(OWNER_INPUT, 0, FIELD_FADER);
const ParamId SEND = param_id(OWNER_INPUT, 0, 13);
const ParamId RATIO = param_id(OWNER_INPUT, 0, 40);
const ParamId ATTACK = param_id(OWNER_INPUT, 0, 41);
const ParamId RELEASE = param_id(OWNER_INPUT, 0, 42);
const ParamId THRESH = param_id(OWNER_INPUT, 0, 43);
const ParamId MAKEUP = param_id(OWNER_INPUT, 0, 45);
const ParamId HPF_CODE = param_id(OWNER_INPUT, 0, 48);
const ParamId HPF = param_id(OWNER_INPUT, 0, 49);
const ParamId LPF_CODE = param_id(OWNER_INPUT, 0, 50);
const ParamId LPF = param_id(OWNER_INPUT, 0, 51);
const ParamId EQ_FREQ = param_id(OWNER_INPUT, 0, 53);
const ParamId EQ_GAIN = param_id(OWNER_INPUT, 0, 54);
const ParamId EQ_Q = param_id(OWNER_INPUT, 0, 55);
const ParamId GEQ_FREQ = param_id(OWNER_BUS, 0, 122);
const ParamId BUS_DELAY = param_id(OWNER_BUS, 0, 77);
const ParamId BUS_MODE = param_id(OWNER_BUS, 0, 75);
const ParamId FX_P1 = param_id(OWNER_FX, 0, 230);
const ParamId FX_P2 = param_id(OWNER_FX, 0, 231);
constexpr uint16_t NEG = 0x8000; // sign bit of a threshold, tenths flag of a frequency

// Rows are compared with a non-fatal check, so one wrong row does not hide the rest, and the trace
// adds the row's name to the failure.
void run(const StepCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const StepCase& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(param_step_from(c.id, c.raw, c.direction, c.mode, c.fx_type), c.expected);
    }
}

// The word is decoded, snapped to the nearest table entry, moved by one entry and encoded again.
// For example NEG | 123 is -12.3 dB, which snaps to -12.5 and steps up to -12.0, or NEG | 120. At
// either end the word stays where it is.
TEST(ParamStep, TableUnits) {
    // The encodings differ by unit. EQ gain is 500 plus tenths of a dB, so 380 to 620 is -12 to
    // +12. Q is in hundredths, so the entry 0.636 comes out as 64. A frequency below 100 Hz is in
    // tenths with the top bit set, which is why NEG | 987 (98.7 Hz) steps to a plain 102.
    const StepCase cases[] = {
        {"switch up", GATE_ON, 0, 1, 0, 0, 1},
        {"switch direction 0 counts as up", GATE_ON, 0, 0, 0, 0, 1},
        {"switch down", GATE_ON, 1, -1, 0, 0, 0},
        {"gain up", GAIN, 30, 1, 0, 0, 31},
        {"gain stops at the preamp's 60", GAIN, 60, 1, 0, 0, 60},
        {"gain one below the top", GAIN, 59, 1, 0, 0, 60},
        {"gain above the range comes back inside", GAIN, 63, -1, 0, 0, 59},
        {"gain at the bottom", GAIN, 0, -1, 0, 0, 0},
        {"threshold from the bottom", THRESH, NEG | 800, 1, 0, 0, NEG | 795},
        {"threshold snaps to the nearest half dB first", THRESH, NEG | 123, 1, 0, 0, NEG | 120},
        {"threshold down from 0 dB", THRESH, 0, -1, 0, 0, NEG | 5},
        {"threshold at the top", THRESH, 0, 1, 0, 0, 0},
        {"ratio tie goes to the upper entry", RATIO, 21, 1, 0, 0, 24},
        {"ratio 1:4 up", RATIO, 40, 1, 0, 0, 45},
        {"ratio at 1:1 down", RATIO, 10, -1, 0, 0, 10},
        {"ratio beyond the table comes down to 1:16", RATIO, 410, -1, 0, 0, 160},
        {"high-pass off up", HPF, NEG | 196, 1, 0, 0, NEG | 197},
        {"high-pass off down", HPF, NEG | 196, -1, 0, 0, NEG | 196},
        {"high-pass stays below 20 kHz", HPF, 20000, 1, 0, 0, 20000},
        {"high-pass leaves the tenths form above 100 Hz", HPF, NEG | 987, 1, 0, 0, 102},
        {"high-pass comes back to tenths below 100 Hz", HPF, 102, -1, 0, 0, NEG | 987},
        {"low-pass reaches off at the top", LPF, 20000, 1, 0, 0, 20600},
        {"low-pass down from off", LPF, 20600, -1, 0, 0, 20000},
        {"eq frequency bottom", EQ_FREQ, NEG | 197, -1, 0, 0, NEG | 197},
        {"graphic eq frequency top", GEQ_FREQ, 20000, 1, 0, 0, 20000},
        {"eq gain up", EQ_GAIN, 500, 1, 0, 0, 501},
        {"eq gain top", EQ_GAIN, 620, 1, 0, 0, 620},
        {"eq gain bottom", EQ_GAIN, 380, -1, 0, 0, 380},
        {"q up from the bottom", EQ_Q, 60, 1, 0, 0, 64},
        {"q up from 1.00", EQ_Q, 100, 1, 0, 0, 107},
        {"q down from 1.00", EQ_Q, 100, -1, 0, 0, 96},
        {"q top", EQ_Q, 2808, 1, 0, 0, 2808},
    };
    run(cases, std::size(cases));
}

// A level is 1200 plus tenths of a dB in the low bits, with the off flag in 0x4000 and the P mark
// in 0x8000. The word 1197 is -0.3 dB, midway between -0.6 and 0: it snaps up to 0 and then steps
// down to -0.6, which is 1194. Direction 0 clears the P mark here, though the same 0 turns a
// switch on.
TEST(ParamStep, LevelWords) {
    const StepCase cases[] = {
        {"-inf up is -110 dB", FADER, 0, 1, 0, 0, 100},
        {"-110 dB down is -inf", FADER, 100, -1, 0, 0, 0},
        {"0 dB up", FADER, 1200, 1, 0, 0, 1207},
        {"+10 dB at the top", FADER, 1300, 1, 0, 0, 1300},
        {"between -0.6 and 0 a tie goes up before stepping", FADER, 1197, -1, 0, 0, 1194},
        {"flags stay while the level walks", SEND, 0xC000 | 1200, 1, 0, 0, 0xC000 | 1207},
        {"mode 1 sets the off flag", FADER, 1200, 1, 1, 0, 0x4000 | 1200},
        {"mode 1 clears the off flag", FADER, 0x4000 | 1200, -1, 1, 0, 1200},
        {"mode 2 sets the P mark", SEND, 1200, 1, 2, 0, 0x8000 | 1200},
        {"mode 2 clears the P mark", SEND, 0x8000 | 1200, 0, 2, 0, 1200},
        {"other modes leave the word", SEND, 0x8000 | 1200, 1, 3, 0, 0x8000 | 1200},
    };
    run(cases, std::size(cases));
}

// High-pass codes are even and low-pass codes are one higher. Types lie 2 apart and wrap within
// their slope (8, 10, 12, then 8 again), and the 24 dB codes lie 12 above the 12 dB ones. The 18
// and 48 dB slopes can be left but are not stepped to. A code that cannot be decoded becomes the
// first of its column, 8 or 9, without a further step.
TEST(ParamStep, FilterCodes) {
    const StepCase cases[] = {
        {"type up", HPF_CODE, 8, 1, 0, 0, 10},
        {"type wraps above the last", HPF_CODE, 12, 1, 0, 0, 8},
        {"type wraps below the first", HPF_CODE, 8, -1, 0, 0, 12},
        {"type keeps the slope", HPF_CODE, 20, 1, 0, 0, 22},
        {"type steps by the direction", HPF_CODE, 8, 2, 0, 0, 12},
        {"low-pass column", LPF_CODE, 9, 1, 0, 0, 11},
        {"a low-pass code on a high-pass field comes back high-pass", HPF_CODE, 9, 1, 0, 0, 10},
        {"slope 12 dB up is 24 dB", HPF_CODE, 8, 1, 1, 0, 20},
        {"slope 24 dB up wraps to 12 dB", HPF_CODE, 20, 1, 1, 0, 8},
        {"slope 12 dB down wraps to 24 dB", HPF_CODE, 8, -1, 1, 0, 20},
        {"slope 18 dB up", HPF_CODE, 14, 1, 1, 0, 20},
        {"slope 18 dB down", HPF_CODE, 14, -1, 1, 0, 8},
        {"slope 48 dB up wraps to the lowest", HPF_CODE, 26, 1, 1, 0, 8},
        {"slope 48 dB down", HPF_CODE, 26, -1, 1, 0, 20},
        {"low-pass slope keeps its type", LPF_CODE, 11, 1, 1, 0, 23},
        {"undecodable high-pass", HPF_CODE, 0, 1, 0, 0, 8},
        {"undecodable low-pass", LPF_CODE, 7, 1, 1, 0, 9},
    };
    run(cases, std::size(cases));
}

// The direction is added as an amount, so 10 with 5 gives 15. A sum below zero is held at 0 and
// does not wrap round in 16 bits. The top of parameter 1 depends on the type: type 1 stops at 30,
// while type 8 goes on past 100. A type without the parameter gives 0, not the old value.
TEST(ParamStep, EffectParameters) {
    const StepCase cases[] = {
        {"parameter 1 by the direction", FX_P1, 10, 5, 0, 1, 15},
        {"parameter 1 limited by the type", FX_P1, 30, 1, 0, 1, 30},
        {"parameter 1 of a long delay", FX_P1, 100, 1, 0, 8, 101},
        {"parameter 1 not below 0", FX_P1, 0, -1, 0, 1, 0},
        {"parameter 1 without a type", FX_P1, 10, 1, 0, 0, 0},
        {"parameter 2 top", FX_P2, 100, 1, 0, 3, 100},
        {"parameter 2 up", FX_P2, 50, 1, 0, 3, 51},
        {"parameter 2 negative sum", FX_P2, 0, -3, 0, 3, 0},
        {"parameter 2 without a type", FX_P2, 50, 1, 0, 33, 0},
    };
    run(cases, std::size(cases));
}

// These units add a fixed amount and hold at their ends. The gate threshold stores the dB below
// zero as a positive number, so up lowers the word from 12 to 11. Attack and release are in tenths
// of a millisecond, so 10 ms adds 100 and 50 ms adds 500. The choice row 5 ends on 6, so its tie
// is not taken upward first as in the step tables.
TEST(ParamStep, LinearUnits) {
    const StepCase cases[] = {
        {"pan right", PAN, 100, 1, 0, 0, 101},
        {"pan at the right", PAN, 200, 1, 0, 0, 200},
        {"pan at the left", PAN, 0, -1, 0, 0, 0},
        {"gate threshold up toward 0 dB", GATE_THRESH, 12, 1, 0, 0, 11},
        {"gate threshold at 0 dB", GATE_THRESH, 0, 1, 0, 0, 0},
        {"gate threshold at -80 dB", GATE_THRESH, 80, -1, 0, 0, 80},
        {"50 ms steps", FIELD7, 100, 1, 0, 0, 150},
        {"50 ms top", FIELD7, 2000, 1, 0, 0, 2000},
        {"3..200 range bottom", param_id(OWNER_INPUT, 0, 5), 3, -1, 0, 0, 3},
        {"choice 2 up is 4", FIELD6, 2, 1, 0, 0, 4},
        {"choice 16 up is 32", FIELD6, 16, 1, 0, 0, 32},
        {"choice 32 at the top", FIELD6, 32, 1, 0, 0, 32},
        {"an in-between value snaps to its choice first", FIELD6, 5, 1, 0, 0, 6},
        {"attack steps 10 ms", ATTACK, 30, 1, 0, 0, 130},
        {"attack top", ATTACK, 10000, 1, 0, 0, 10000},
        {"release steps 50 ms", RELEASE, 100, 1, 0, 0, 600},
        {"gain dB steps a tenth", MAKEUP, 1200, 1, 0, 0, 1201},
        {"delay tenths", BUS_DELAY, 0, 1, 0, 0, 1},
        {"off/1..3 top", BUS_MODE, 3, 1, 0, 0, 3},
        {"on switch as a raw word", ON, 0, 1, 0, 0, 1},
        {"raw word top", ON, 65535, 1, 0, 0, 65535},
    };
    run(cases, std::size(cases));
}

} // namespace
