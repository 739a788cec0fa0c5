// Display texts: every unit's format, frequencies, filter codes and the effect programs.
#include <gtest/gtest.h>

#include <string>

#include "app/model/fx_types.h"
#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/param_format.h"

namespace {

// Pins the exact display text for raw parameter words: plain values by unit number, filter codes,
// and the effect programs with their names, ranges and defaults. Most tests walk a table of inputs
// and expected texts and tag each row, so a failure names its case. The fixture clears the
// translation state around each test, because the expected strings are the untranslated source
// texts. One test loads the languages itself to check that the same calls then return translated
// words.
class FormatTest : public ::testing::Test {
protected:
    void SetUp() override { tr_reset(); } // source texts come back untranslated
    // The reset after the test matters as much as the one before: TextsAreTranslated loads a
    // language table, and that state is global to the process.
    void TearDown() override { tr_reset(); }
};

// One raw word under one unit, with the expected full text and the expected bare text, which
// usually drops the suffix.
struct FormatCase {
    const char* name;
    int unit;
    uint16_t raw;
    const char* text;
    const char* bare; // nullptr: same as text
};

TEST_F(FormatTest, FormatValueOfEveryUnitKind) {
    // The top bit 0x8000 means something different per unit. Under 16 it is a mark that leaves the
    // level alone (1100 gives -10.0dB), under 10 it is the minus sign (125 gives -12.5dB), and
    // under 20 and 22 it says the rest counts tenths of a hertz (197 gives 19.7Hz). Levels are
    // tenths of a dB around 1200, so 1300 is (1300 - 1200) / 10 = 10.0dB, while the eq gains
    // centre on 500, so 380 is -12.0dB. Bare eq gains keep their dB and bare OFF stays OFF.
    const FormatCase cases[] = {
        {"level -inf ignores the flags", 15, 0x4000, "-∞", nullptr},
        {"level 0 dB", 15, 1200, "0.0dB", "0.0"},
        {"level +10 dB", 15, 1300, "10.0dB", "10.0"},
        {"send with P mark", 16, 0x8000 | 1100, "-10.0dB", "-10.0"},
        {"gain 0..20 dB", 14, 1400, "20.0dB", "20.0"},
        {"pan centre", 2, 100, "L = R", nullptr},
        {"pan one step left", 2, 99, "L 1%", nullptr},
        {"pan hard left", 2, 0, "L 100%", nullptr},
        {"pan right", 2, 130, "R 30%", nullptr},
        {"ratio whole", 12, 40, "1 : 4", nullptr},
        {"ratio fraction", 12, 15, "1 : 1.5", nullptr},
        {"ratio top", 12, 410, "1 : 41", nullptr},
        {"high-pass off", 20, 0x8000 | 196, "OFF", "OFF"},
        {"19.7 Hz keeps its decimal", 20, 0x8000 | 197, "19.7Hz", "19.7"},
        {"20 Hz in tenths form", 22, 0x8000 | 200, "20Hz", "20"},
        {"20 Hz in whole form", 22, 20, "20Hz", "20"},
        {"99.9 Hz", 22, 0x8000 | 999, "99.9Hz", "99.9"},
        {"150 Hz", 22, 150, "150Hz", "150"},
        {"1 kHz", 22, 1000, "1kHz", "1k"},
        {"1.25 kHz", 25, 1250, "1.25kHz", "1.25k"},
        {"12345 Hz", 22, 12345, "12.3kHz", "12.3k"},
        {"20 kHz", 21, 20000, "20kHz", "20k"},
        {"low-pass off", 21, 20600, "OFF", "OFF"},
        {"eq gain flat", 23, 500, "0.0dB", "0.0dB"},
        {"eq gain cut", 23, 380, "-12.0dB", "-12.0dB"},
        {"eq gain boost", 26, 620, "12.0dB", "12.0dB"},
        {"filter code shows its type", 18, 8, "巴特沃斯", nullptr},
        {"unknown filter code", 19, 0, "", nullptr},
        {"effect type", 28, 1, "大厅混响", nullptr},
        {"effect type out of range", 28, 0, "", nullptr},
        {"polarity reversed", 40, 0, "反相", nullptr},
        {"polarity normal", 40, 1, "正相", nullptr},
        {"off / 1..3 off", 41, 0, "关", nullptr},
        {"off / 1..3 on", 41, 2, "2", nullptr},
        {"gate threshold", 5, 12, "-12dB", "-12"},
        {"0.1 ms", 4, 35, "3.5ms", "3.5"},
        {"attack", 11, 33, "3.3mS", "3.3"},
        {"release", 13, 100, "10mS", "10"},
        {"threshold", 10, 0x8000 | 125, "-12.5dB", "-12.5"},
        {"threshold negative zero", 10, 0x8000, "0.0dB", "0.0"},
        {"q", 24, 141, "1.41", nullptr},
        {"gain", 3, 30, "30", nullptr},
        {"choice with empty suffix", 8, 16, "16", nullptr},
        {"delay", 39, 400, "40.0mS", "40.0"},
        {"3..200 ms", 6, 200, "200mS", "200"},
        {"cue word is a raw word", 17, 1200, "1200", nullptr},
        {"raw word", 0, 65535, "65535", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(format_value(c.unit, c.raw), c.text);
        EXPECT_EQ(format_value_bare(c.unit, c.raw), c.bare ? c.bare : c.text);
    }
}

TEST_F(FormatTest, FormatFreqMatchesTheFrequencyUnits) {
    // Two words in tenths form (19.6 and 55.5 Hz) and two in whole hertz. Only agreement with unit
    // 22 is checked here; the literal texts are pinned by the table test above.
    for (uint16_t raw : {uint16_t(0x8000 | 196), uint16_t(0x8000 | 555), uint16_t(440), uint16_t(2500)}) {
        EXPECT_EQ(format_freq(raw), format_value(22, raw));
        EXPECT_EQ(format_freq_bare(raw), format_value_bare(22, raw));
    }
}

TEST_F(FormatTest, TextsAreTranslated) {
    // Fatal on failure, since without a loaded table the lines below would only compare against
    // source texts.
    ASSERT_EQ(tr_init(LANGUAGES), 0); // "en" first
    EXPECT_EQ(format_value(40, 1), "0");
    EXPECT_EQ(format_value(41, 0), "OFF");
    EXPECT_EQ(format_filter(8).type, "BUTTER\nWORTH");
    EXPECT_STREQ(fx_type_name(1), "REVERB HALL");
    // Type 0 has no parameters, yet its placeholder name still goes through translation.
    EXPECT_STREQ(fx_param1_name(0), "undef");
}

TEST_F(FormatTest, FilterCodeTable) {
    // Rows are slopes, columns are filter types, and the entries are the even high-pass codes;
    // low-pass is the next odd number. Type 1 at slope 2 is 22, or 23 as low-pass. The codes do
    // not rise with the slope: slope 6 uses 26 to 30, below the 46 to 62 of slopes 3 to 5, so no
    // single linear formula covers all rows.
    const int codes[7][3] = {{8, 10, 12},  {14, 16, 18}, {20, 22, 24}, {46, 48, 50},
                             {52, 54, 56}, {58, 60, 62}, {26, 28, 30}};
    for (int slope = 0; slope < 7; ++slope)
        for (int type = 0; type < 3; ++type)
            for (bool lp : {false, true}) {
                SCOPED_TRACE("slope " + std::to_string(slope) + " type " + std::to_string(type) +
                             (lp ? " low-pass" : " high-pass"));
                const int code = codes[slope][type] + (lp ? 1 : 0);
                EXPECT_EQ(filter_code(type, slope, lp), code);
                // The outputs start at values that differ from the expected ones, low as the
                // opposite of lp, so a decode that returns true without filling one of them fails.
                int t = -1, s = -1;
                bool low = !lp;
                ASSERT_TRUE(filter_decode(static_cast<uint16_t>(code), &t, &s, &low));
                EXPECT_EQ(t, type);
                EXPECT_EQ(s, slope);
                EXPECT_EQ(low, lp);
            }
    // First type and first slope past the end of the table.
    EXPECT_EQ(filter_code(3, 0, false), -1);
    EXPECT_EQ(filter_code(0, 7, false), -1);
    // 7, 32, 45 and 64 sit directly outside the two valid code ranges, 8 to 31 and 46 to 63. The
    // null outputs also require that rejecting a code writes through none of them.
    for (int code : {0, 7, 32, 45, 64, 0xFFFF})
        EXPECT_FALSE(filter_decode(static_cast<uint16_t>(code), nullptr, nullptr, nullptr)) << code;
    // Only slopes 0 and 2 (12dB and 24dB) may be chosen, although the loop above shows that all
    // seven encode and decode.
    for (int slope = 0; slope < 7; ++slope)
        EXPECT_EQ(filter_slope_selectable(slope), slope == 0 || slope == 2);
}

TEST_F(FormatTest, FormatFilterGivesTypeAndSlope) {
    struct Case {
        uint16_t code;
        const char* type;
        const char* slope;
    };
    // Low-pass codes give the same texts as their high-pass neighbours: 31 is 30 + 1, so type 2 at
    // slope 6, shown as 48dB. An unknown code empties both texts.
    const Case cases[] = {
        {8, "巴特沃斯", "12dB"},
        {23, "贝塞尔", "24dB"},
        {31, "林克-瑞尔", "48dB"},
        {47, "巴特沃斯", "30dB"},
        {0, "", ""},
        {100, "", ""},
    };
    for (const auto& c : cases) {
        const FilterText t = format_filter(c.code);
        EXPECT_EQ(t.type, c.type) << c.code;
        EXPECT_EQ(t.slope, c.slope) << c.code;
    }
}

// Expected facts for one effect type. Both parameters are formatted from the raw value 27, which
// lies below the smallest first-parameter maximum (30) and so is in range for each type.
struct FxCase {
    int type;
    const char* name;
    const char* p1_name;
    const char* p1_text_of_27;
    int p1_max;
    int p1_default;
    const char* p2_name;
    const char* p2_text_of_27;
    int p2_default;
};

TEST_F(FormatTest, EffectPrograms) {
    // The echo times count 5 ms steps, so 27 reads 135ms, and the reverb times count tenths of a
    // second, so 27 reads 2.7s. Types 17 to 25 repeat 1 to 9, but from 26 on the two ranges
    // differ. A name does not identify a type: 15 and 29 share one, yet their second parameters
    // are named differently.
    const FxCase cases[] = {
        {1, "大厅混响", "混响预延时", "27ms", 30, 0, "混响时间", "2.7s", 78},
        {2, "房间混响", "混响预延时", "27ms", 30, 0, "混响时间", "2.7s", 78},
        {3, "板式混响", "混响预延时", "27ms", 30, 8, "混响时间", "2.7s", 80},
        {4, "人声混响1", "混响预延时", "27ms", 30, 0, "混响时间", "2.7s", 78},
        {5, "人声混响2", "混响预延时", "27ms", 30, 0, "混响时间", "2.7s", 78},
        {6, "人声回声1", "回声延时", "135ms", 68, 30, "回声次数", "27%", 50},
        {7, "人声回声2", "回声延时", "135ms", 68, 30, "回声次数", "27%", 50},
        {8, "延时1", "回声延时", "135ms", 135, 30, "回声次数", "27%", 50},
        {9, "延时2", "回声延时", "135ms", 135, 30, "回声次数", "27%", 50},
        {10, "调制延迟", "回声延时", "135ms", 135, 30, "回声次数", "27%", 50},
        {11, "门限混响", "混响延时", "2.7s", 100, 78, "回声延时", "27%", 50},
        {12, "音高变化", "斜率", "27", 63, 35, "深度", "27%", 50},
        {13, "合唱", "频率", "27Hz", 42, 25, "深度", "27%", 50},
        {14, "移相", "频率", "27Hz", 63, 35, "深度", "27%", 50},
        {15, "镶边", "频率", "27Hz", 63, 35, "深度", "27%", 50},
        {16, "颤音", "频率", "27Hz", 127, 35, "深度", "27%", 50},
        {17, "大厅混响", "混响预延时", "27ms", 30, 0, "混响时间", "2.7s", 78},
        {18, "房间混响", "混响预延时", "27ms", 30, 0, "混响时间", "2.7s", 78},
        {19, "板式混响", "混响预延时", "27ms", 30, 8, "混响时间", "2.7s", 80},
        {20, "人声混响1", "混响预延时", "27ms", 30, 0, "混响时间", "2.7s", 78},
        {21, "人声混响2", "混响预延时", "27ms", 30, 0, "混响时间", "2.7s", 78},
        {22, "人声回声1", "回声延时", "135ms", 68, 30, "回声次数", "27%", 50},
        {23, "人声回声2", "回声延时", "135ms", 68, 30, "回声次数", "27%", 50},
        {24, "延时1", "回声延时", "135ms", 135, 30, "回声次数", "27%", 50},
        {25, "延时2", "回声延时", "135ms", 135, 30, "回声次数", "27%", 50},
        {26, "早期反射", "混响延时", "2.7s", 100, 70, "回声次数", "27%", 50},
        {27, "门限混响", "混响延时", "2.7s", 100, 78, "回声次数", "27%", 50},
        {28, "人声增强", "频率", "27Hz", 42, 25, "混合比例", "27%", 50},
        {29, "镶边", "频率", "27Hz", 63, 35, "混合比例", "27%", 50},
        {30, "交响乐", "回声延时", "135ms", 42, 30, "回声次数", "27%", 50},
        {31, "失真", "频率", "27Hz", 63, 35, "深度", "27%", 50},
        {32, "节拍延时", "回声延时", "135ms", 135, 30, "回声次数", "27%", 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        EXPECT_STREQ(fx_type_name(c.type), c.name);
        EXPECT_STREQ(fx_param1_name(c.type), c.p1_name);
        EXPECT_STREQ(fx_param2_name(c.type), c.p2_name);
        EXPECT_EQ(format_fx_param1(c.type, 27), c.p1_text_of_27);
        EXPECT_EQ(format_fx_param2(c.type, 27), c.p2_text_of_27);
        EXPECT_EQ(fx_param1_max(c.type), c.p1_max);
        EXPECT_EQ(fx_param2_max(c.type), 100);
        // No default is 0xFFFF, so an output left unwritten shows up as a mismatch.
        uint16_t p1 = 0xFFFF, p2 = 0xFFFF;
        ASSERT_TRUE(fx_type_defaults(c.type, p1, p2));
        EXPECT_EQ(p1, c.p1_default);
        EXPECT_EQ(p2, c.p2_default);
    }
}

TEST_F(FormatTest, EffectTypesOutsideTheProgramRange) {
    // 0 and 33 border the valid range 1 to 32.
    for (int type : {0, 33, -1, 255}) {
        SCOPED_TRACE("type " + std::to_string(type));
        EXPECT_STREQ(fx_type_name(type), "");
        EXPECT_STREQ(fx_param1_name(type), "未定义");
        EXPECT_STREQ(fx_param2_name(type), "未定义");
        EXPECT_EQ(format_fx_param1(type, 5), "");
        EXPECT_EQ(format_fx_param2(type, 5), "");
        EXPECT_EQ(fx_param1_max(type), 0);
        EXPECT_EQ(fx_param2_max(type), 0);
        // A refused type must leave the caller's values alone, hence two distinct numbers that are
        // checked again after the call.
        uint16_t p1 = 7, p2 = 9;
        EXPECT_FALSE(fx_type_defaults(type, p1, p2));
        EXPECT_EQ(p1, 7);
        EXPECT_EQ(p2, 9);
    }
}

TEST_F(FormatTest, EffectChoosersOfferTheUnitsSixteenTypes) {
    struct Row {
        const char* name;
        int unit, type, button;
    };
    // Unit 0 offers types 1 to 16, while units 1 and 3 are shown with the range 17 to 32. Buttons
    // count from 0 within the range, so type 32 on unit 3 is 32 - 17 = button 15.
    const Row rows[] = {
        {"unit 0 first", 0, 1, 0},
        {"unit 0 last", 0, 16, 15},
        {"unit 1 first", 1, 17, 0},
        {"unit 3 last", 3, 32, 15},
        // Nothing to pre-select: no type yet, a damaged value, a type of the other range.
        {"type 0", 0, 0, -1},
        {"unit 1 type 0", 1, 0, -1},
        {"unit 0 user range", 0, 17, -1},
        {"unit 2 factory range", 2, 5, -1},
        {"damaged", 1, 0xFFFF, -1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(fx_type_button(r.unit, r.type), r.button) << r.name;
        // Rows with -1 have no button to map back, so the reverse direction is checked only for
        // real buttons.
        if (r.button >= 0) {
            EXPECT_EQ(fx_button_type(r.unit, r.button), r.type) << r.name;
        }
    }
    // A button outside 0 to 15 yields 0, the same value that stands for no type.
    EXPECT_EQ(fx_button_type(1, 16), 0);
    EXPECT_EQ(fx_button_type(0, -1), 0);
    EXPECT_FALSE(fx_program_is_user(16));
    EXPECT_TRUE(fx_program_is_user(17));
    EXPECT_TRUE(fx_program_is_user(32));
    EXPECT_FALSE(fx_program_is_user(33));
}

TEST_F(FormatTest, EffectParameterBarStopsAtFull) {
    struct Row {
        const char* name;
        int which, type;
        uint16_t raw;
        int percent;
    };
    // The percentage is taken against the type's own maximum: 15 of 30 gives 50, and 300 of 30 is
    // held at 100. Zero is a real, empty bar, whereas -1 means that no bar applies.
    const Row rows[] = {
        {"hall pre-delay half", 1, 1, 15, 50},
        {"hall pre-delay at max", 1, 1, 30, 100},
        {"reported above the type's max", 1, 1, 300, 100},
        {"depth above 100", 2, 12, 0xFFFF, 100},
        {"depth zero", 2, 12, 0, 0},
        {"no type: no bar", 1, 0, 10, -1},
        {"damaged type: no bar", 2, 40, 10, -1},
    };
    for (const Row& r : rows) EXPECT_EQ(fx_param_percent(r.which, r.type, r.raw), r.percent) << r.name;
}

TEST_F(FormatTest, EffectParametersFollowTheUnitsEffectType) {
    const ParamId p1 = param_id(OWNER_FX, 1, 230);
    const ParamId p2 = param_id(OWNER_FX, 1, 231);
    // The last number is the effect type, and it alone decides how the word reads: 30 is 30 * 5 =
    // 150ms under type 6 but 30Hz under type 13.
    EXPECT_EQ(format_param_raw(p1, 30, 6), "150ms");
    EXPECT_EQ(format_param_raw(p1, 30, 6, true), "150ms"); // effect texts keep their suffix
    EXPECT_EQ(format_param_raw(p1, 30, 13), "30Hz");
    EXPECT_EQ(format_param_raw(p2, 78, 1), "7.8s");
    EXPECT_EQ(format_param_raw(p2, 78, 0), "");
    // A fader is formatted by its own unit, so type 0, which empties the effect text above, does
    // no harm here, and the bare form does drop the dB.
    EXPECT_EQ(format_param_raw(param_id(OWNER_INPUT, 0, FIELD_FADER), 1200, 0), "0.0dB");
    EXPECT_EQ(format_param_raw(param_id(OWNER_INPUT, 0, FIELD_FADER), 1200, 0, true), "0.0");
}

} // namespace
