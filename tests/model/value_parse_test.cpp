// Typed values to raw words: the unit parsers, the per-unit rules, the fallbacks, IPv4 texts
// and the pattern matcher underneath.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/value_parse.h"

namespace {

// The parsers share one signature, so a single table can run them all; the value counts just for
// rows that fit.
struct UnitParserCase {
    const char* name;
    bool (*parser)(const char*, float*);
    const char* text;
    bool fits;
    float value;
};

// Each parser must take its whole text or refuse it. A ratio gives the number after the colon, k
// multiplies by 1000, and off reads as 0 Hz. Frequency units must follow the number directly, and
// a capital K is refused although Hz is accepted in either case. For pan the first letter gives
// the sign, so "lr 5" is -5.
TEST(UnitParsers, AcceptTheirFormsOnly) {
    const UnitParserCase cases[] = {
        {"number with spaces", parse_number, " 12.5 ", true, 12.5f},
        {"number with trailing dot", parse_number, "12.", true, 12.f},
        {"number with plus", parse_number, "+3", true, 3.f},
        {"number without leading digit", parse_number, ".5", false, 0},
        {"number with exponent", parse_number, "1e3", false, 0},
        {"empty number", parse_number, "", false, 0},
        {"null text", parse_number, nullptr, false, 0},
        {"db bare", parse_db, "-3", true, -3.f},
        {"db with unit", parse_db, "-12.5 dB", true, -12.5f},
        {"db any case", parse_db, "6DB", true, 6.f},
        {"db split unit", parse_db, "-3 d b", false, 0},
        {"ms with unit", parse_ms, "20 ms", true, 20.f},
        {"ms upper case", parse_ms, "20MS", true, 20.f},
        {"ms wrong unit", parse_ms, "20 s", false, 0},
        {"ratio bare", parse_ratio, "4", true, 4.f},
        {"ratio with colon", parse_ratio, "1:4", true, 4.f},
        {"ratio spaced", parse_ratio, " 1 : 2.5 ", true, 2.5f},
        {"ratio not one to n", parse_ratio, "2:4", false, 0},
        {"freq bare", parse_freq, "100", true, 100.f},
        {"freq off", parse_freq, " oFf ", true, 0.f},
        {"freq Hz", parse_freq, "100hz", true, 100.f},
        {"freq Hz after a space", parse_freq, "100 Hz", false, 0},
        {"freq k", parse_freq, "1.5k", true, 1500.f},
        {"freq kHz", parse_freq, "2.5kHz", true, 2500.f},
        {"freq upper-case K", parse_freq, "2.5K", false, 0},
        {"freq k after a space", parse_freq, "1.5 k", false, 0},
        {"freq signed Hz", parse_freq, "-5Hz", false, 0},
        {"pan integer", parse_pan, "-30", true, -30.f},
        {"pan centre", parse_pan, "L=R", true, 0.f},
        {"pan centre spaced", parse_pan, " l = r ", true, 0.f},
        {"pan right percent", parse_pan, "R 30%", true, 30.f},
        {"pan left", parse_pan, "l30", true, -30.f},
        {"pan first letter decides", parse_pan, "lr 5", true, -5.f},
        {"pan right first", parse_pan, "RL 5", true, 5.f},
        {"pan without number", parse_pan, "L", false, 0},
        {"pan decimal", parse_pan, "L 2.5", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A parser that accepts a text without writing its result would leave -999 and fail the
        // comparison.
        float v = -999.f;
        EXPECT_EQ(c.parser(c.text, &v), c.fits);
        if (c.fits) {
            EXPECT_FLOAT_EQ(v, c.value);
        }
    }
}

// The output pointer may be left out when just the form of the text matters. Blanks around the
// number are accepted, blanks inside it are not.
TEST(UnitParsers, PlainIntegers) {
    long v = 0;
    EXPECT_TRUE(parse_int_text(" -42 ", &v));
    EXPECT_EQ(v, -42);
    EXPECT_TRUE(parse_int_text("+7"));
    EXPECT_FALSE(parse_int_text("4 2"));
    EXPECT_FALSE(parse_int_text("4.0"));
    EXPECT_FALSE(parse_int_text(""));
    EXPECT_FALSE(parse_int_text(nullptr));
    // A number too large for a long is still accepted and held at the largest value, so callers
    // have to apply their own range.
    EXPECT_TRUE(parse_int_text("99999999999999999999999", &v));
    EXPECT_EQ(v, LONG_MAX);
}

// One typed text with the word it must give. The rows are filled by position, like those of the
// step tests.
struct ParseCase {
    const char* name;
    ParamId id;
    const char* text;
    int mode;
    // Has two uses: it is the result when the text is refused, and it supplies the flag bits when
    // a level is typed.
    uint16_t current;
    uint16_t expected;
};

const ParamId GATE_THRESH = param_id(OWNER_INPUT, 0, 3);
const ParamId GAIN = param_id(OWNER_INPUT, 0, 8);
const ParamId PAN = param_id(OWNER_INPUT, 0, 11);
const ParamId FADER = param_id(OWNER_INPUT, 0, FIELD_FADER);
const ParamId SEND = param_id(OWNER_INPUT, 0, 13);
const ParamId RATIO = param_id(OWNER_INPUT, 0, 40);
const ParamId ATTACK = param_id(OWNER_INPUT, 0, 41);
const ParamId RELEASE = param_id(OWNER_INPUT, 0, 42);
const ParamId THRESH = param_id(OWNER_INPUT, 0, 43);
const ParamId HPF = param_id(OWNER_INPUT, 0, 49);
const ParamId LPF = param_id(OWNER_INPUT, 0, 51);
const ParamId EQ_GAIN = param_id(OWNER_INPUT, 0, 54);
const ParamId EQ_Q = param_id(OWNER_INPUT, 0, 55);
// Field 0 has no unit form of its own in these tests, so its rows show the plain integer rule.
const ParamId RAW = param_id(OWNER_INPUT, 0, 0);
const ParamId BUS_DELAY = param_id(OWNER_BUS, 0, 77);
constexpr uint16_t CUR = 4321; // a current value no row should produce by accident

void run(const ParseCase* cases, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const ParseCase& c = cases[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(parse_param_text_with(c.text, c.id, c.mode, c.current), c.expected);
    }
}

// A text is parsed in its unit, held within the range and then encoded. -12.5 dB becomes 0x8000 |
// 125, pan R 30 becomes 100 + 30 = 130, 20 ms becomes 200 tenths, and an EQ gain of 3 dB becomes
// 500 + 30 = 530. Off parses as 0 Hz and is raised to the lowest frequency, which is 19.6 for the
// high-pass and 19.7 for the low-pass. A text that does not fit the unit returns the current word.
TEST(ParseParamText, UnitRules) {
    const ParseCase cases[] = {
        {"threshold in dB", THRESH, "-12.5 dB", 0, CUR, 0x8000 | 125},
        {"threshold bare", THRESH, "-12.5", 0, CUR, 0x8000 | 125},
        {"threshold above 0 dB clamps", THRESH, "5", 0, CUR, 0},
        {"threshold below -80 dB clamps", THRESH, "-100dB", 0, CUR, 0x8000 | 800},
        {"gate threshold", GATE_THRESH, "-30dB", 0, CUR, 30},
        {"gate threshold above 0 clamps", GATE_THRESH, "10", 0, CUR, 0},
        {"gain", GAIN, "30", 0, CUR, 30},
        {"gain rounds", GAIN, "30.6", 0, CUR, 31},
        {"gain clamps", GAIN, "70", 0, CUR, 60},
        {"pan L=R", PAN, "L=R", 0, CUR, 100},
        {"pan spaced l = r", PAN, " l = r ", 0, CUR, 100},
        {"pan 0", PAN, "0", 0, CUR, 100},
        {"pan R 30%", PAN, "R 30%", 0, CUR, 130},
        {"pan lr 5", PAN, "lr 5", 0, CUR, 95},
        {"pan -30", PAN, "-30", 0, CUR, 70},
        {"pan clamps", PAN, "R 150", 0, CUR, 200},
        {"pan unknown", PAN, "C", 0, CUR, CUR},
        {"ratio 1:4", RATIO, "1:4", 0, CUR, 40},
        {"ratio 4", RATIO, "4", 0, CUR, 40},
        {"ratio 1:2.55 rounds to tenths", RATIO, "1:2.55", 0, CUR, 26},
        {"ratio above 1:41 clamps", RATIO, "300", 0, CUR, 410},
        {"ratio below 1:1 clamps", RATIO, "0.5", 0, CUR, 10},
        {"attack in ms", ATTACK, "20 ms", 0, CUR, 200},
        {"attack clamps", ATTACK, "2000", 0, CUR, 10000},
        {"release", RELEASE, "100ms", 0, CUR, 1000},
        {"delay", BUS_DELAY, "12.5", 0, CUR, 125},
        {"high-pass off is 19.6 Hz", HPF, "off", 0, CUR, 0x8000 | 196},
        {"low-pass off clamps to 19.7 Hz", LPF, "off", 0, CUR, 0x8000 | 197},
        {"frequency in Hz", HPF, "100Hz", 0, CUR, 100},
        {"frequency in k", HPF, "0.1k", 0, CUR, 100},
        {"frequency in kHz", LPF, "2.5kHz", 0, CUR, 2500},
        {"frequency below 100 Hz in tenths", HPF, "50", 0, CUR, 0x8000 | 500},
        {"frequency with a space before Hz", HPF, "100 Hz", 0, CUR, CUR},
        {"high-pass clamps at 20 kHz", HPF, "30000", 0, CUR, 20000},
        {"low-pass clamps at 20.6 kHz", LPF, "30000", 0, CUR, 20600},
        {"eq gain", EQ_GAIN, "3", 0, CUR, 530},
        {"eq gain in dB", EQ_GAIN, "+1.5dB", 0, CUR, 515},
        {"eq gain clamps", EQ_GAIN, "-20 dB", 0, CUR, 380},
        {"q", EQ_Q, "1.41", 0, CUR, 141},
        {"q clamps high", EQ_Q, "50", 0, CUR, 2808},
        {"q clamps low", EQ_Q, "0.1", 0, CUR, 60},
    };
    run(cases, std::size(cases));
}

// In mode 0 just the level part is replaced: -10 dB is 1200 - 100 = 1100, and the two top bits
// come from the current word. In mode 1 a plain integer replaces the whole word, flags included,
// and a text in dB leaves it as it was.
TEST(ParseParamText, LevelsKeepTheirFlags) {
    const ParseCase cases[] = {
        {"fader", FADER, "-10", 0, 0x8000 | 500, 0x8000 | 1100},
        {"fader in dB", FADER, "-10 dB", 0, 500, 1100},
        {"fader clamps at +10", FADER, "+20", 0, 0x4000 | 500, 0x4000 | 1300},
        {"fader clamps at -inf", FADER, "-200", 0, 0xC000 | 500, 0xC000},
        {"send tenths", SEND, "-3.5", 0, 0, 1165},
        {"mode 1 refuses a level", FADER, "-10 dB", 1, 0x8000 | 500, 0x8000 | 500},
        {"mode 1 takes a plain integer as the raw word", FADER, "1200", 1, 0x8000 | 500, 1200},
    };
    run(cases, std::size(cases));
}

// A plain integer is limited to 16 bits but not to the range of the unit, so a switch can be given
// 5. The overlong text is blanks and a 5; blanks are otherwise accepted, as in " 7 ", so it is the
// length that refuses it.
TEST(ParseParamText, Fallbacks) {
    const ParseCase cases[] = {
        {"raw word", RAW, "1234", 0, CUR, 1234},
        {"raw word with spaces", RAW, " 7 ", 0, CUR, 7},
        {"a plain integer is not clamped to the unit", param_id(OWNER_INPUT, 0, 2), "5", 0, CUR, 5},
        {"above 16 bits holds at the top", RAW, "70000", 0, CUR, 65535},
        {"negative holds at 0", RAW, "-5", 0, CUR, 0},
        {"text leaves the value", RAW, "abc", 0, CUR, CUR},
        {"hex is not a raw word here", RAW, "0x10", 0, CUR, CUR},
        {"null text leaves the value", RAW, nullptr, 0, CUR, CUR},
        {"unknown id", 6000, "12", 0, CUR, 12},
        {"overlong text leaves the value", RAW,
         "                                                          "
         "                                                          "
         "                                                          "
         "                                                          "
         "                                                     5",
         0, CUR, CUR},
    };
    run(cases, std::size(cases));
}

// What a tile shows, typed back in, gives the word it was made from.
TEST(ParseParamText, TypingTheShownTextGivesTheSameWord) {
    struct Range {
        const char* name;
        ParamId id;
        // Both ends are included, and the step skips words whose text is too coarse to lead back
        // to them.
        int first, last, step;
    };
    // The faders start at 1, which leaves out the -inf word 0. Release moves by 10, one whole
    // millisecond. The negative thresholds 0x8001 to 0x8320 are -0.1 to -80.0 dB, and the
    // high-pass words 0x80C4 to 0x83E7 are 19.6 to 99.9 Hz.
    const Range ranges[] = {
        {"pan", PAN, 0, 200, 1},
        {"gain", GAIN, 0, 60, 1},
        {"gate threshold", GATE_THRESH, 0, 80, 1},
        {"threshold 0 dB", THRESH, 0, 0, 1},
        {"threshold negative", THRESH, 0x8001, 0x8320, 1},
        {"attack", ATTACK, 30, 10000, 3},
        {"release in whole ms", RELEASE, 100, 50000, 10},
        {"ratio", RATIO, 10, 410, 1},
        {"fader", FADER, 1, 1300, 1},
        {"send", SEND, 1, 1300, 1},
        {"high-pass tenths", HPF, 0x80C4, 0x83E7, 1},
        {"high-pass whole Hz", HPF, 100, 999, 1},
        {"low-pass in kHz", LPF, 1000, 20000, 1000},
        {"eq gain", EQ_GAIN, 380, 620, 1},
        {"q", EQ_Q, 60, 2808, 1},
        {"delay", BUS_DELAY, 0, 400, 1},
    };
    for (const auto& r : ranges)
        for (int raw = r.first; raw <= r.last; raw += r.step) {
            const std::string text = format_value(param_attr_unit(r.id), static_cast<uint16_t>(raw));
            // The current word 4321 is not reached by any of the ranges, so a refused text cannot
            // pass as a match. It has neither flag bit set, so it adds nothing to the levels.
            const uint16_t back = parse_param_text_with(text.c_str(), r.id, 0, CUR);
            if (back != raw) {
                ADD_FAILURE() << r.name << ": " << raw << " shows \"" << text << "\" which parses to "
                              << back;
                // Ends this range at its first mismatch, which keeps one broken rule from
                // reporting every word; the next range still runs.
                break;
            }
        }
}

// Exactly four parts of one to three digits, each at most 255, with nothing before or after them,
// not even a blank. A null text is refused like an empty one.
TEST(Ipv4Text, DottedQuads) {
    const std::pair<const char*, bool> cases[] = {
        {"10.0.0.1", true},
        {"255.255.255.255", true},
        {"0.0.0.0", true},
        {"192.168.1.300", false},
        {"1.2.3", false},
        {"1.2.3.4.5", false},
        {"", false},
        {nullptr, false},
        {"1..2.3", false},
        {"1.2.3.", false},
        {".1.2.3", false},
        {"1.2.3.-4", false},
        {" 1.2.3.4", false},
        {"1.2.3.4x", false},
        {"1.2.3.0004", false},
        {"192.168.100.1000", false}, // not cut to "192.168.100.100"
        {"192.168.100.100", true},
    };
    for (const auto& [text, ok] : cases) EXPECT_EQ(is_ipv4_text(text), ok) << (text ? text : "(null)");
}

// The result is an offset from the start of the text, not the length of the match: "b" in "ab"
// gives 2. The end of the text is the length passed in, so $ matches after "abc" although more
// characters follow.
TEST(ReMatch, ReturnsTheEndOfTheMatch) {
    EXPECT_EQ(re_match("^a+", "aaab", 4, nullptr, 0, 0), 3);
    EXPECT_EQ(re_match("b", "ab", 2, nullptr, 0, 0), 2); // searched, counted from the start
    EXPECT_EQ(re_match("^abc$", "abcdef", 3, nullptr, 0, 0), 3);
    EXPECT_EQ(re_match("^x", "abc", 3, nullptr, 0, 0), RE_NO_MATCH);
}

TEST(ReMatch, FillsCapturesInOpeningOrder) {
    ReCapture caps[2] = {};
    const char* text = "  12 x";
    // Fatal, because without a match the captures keep their null start and could not be made into
    // strings.
    ASSERT_EQ(re_match("^\\s*(\\d+)\\s*(x)", text, 6, caps, 2, 0), 6);
    EXPECT_EQ(std::string(caps[0].start, caps[0].length), "12");
    EXPECT_EQ(std::string(caps[1].start, caps[1].length), "x");
    // A capture points into the searched text and is not a copy, so it is valid just as long as
    // that text and has to be read with its length.
    EXPECT_EQ(caps[0].start, text + 2);
}

// The two errors are kept apart: a malformed pattern, and a sound one with more groups than the
// array has room for.
TEST(ReMatch, RejectsMalformedPatternsAndShortCaptureArrays) {
    ReCapture caps[1];
    for (const char* bad : {"(", "[a-", "*a", "a{2", "\\"})
        EXPECT_EQ(re_match(bad, "a", 1, caps, 1, 0), RE_BAD_PATTERN) << bad;
    EXPECT_EQ(re_match("^(a)(b)", "ab", 2, caps, 1, 0), RE_TOO_FEW_CAPTURES);
    std::string many;
    // With 101 groups the pattern itself is refused. The array of one would be too short as well,
    // so the limit on groups is reported first.
    for (int i = 0; i < 101; ++i) many += "(a)";
    EXPECT_EQ(re_match(many.c_str(), "a", 1, caps, 1, 0), RE_BAD_PATTERN);
    // Captures are not optional once a pattern has a group: a null array of size 0 is an error,
    // even though the text would match.
    EXPECT_EQ(re_match("^(a)", "a", 1, nullptr, 0, 0), RE_TOO_FEW_CAPTURES);
}

} // namespace
