/*
 * Translates between parameter ids, the owner/index/field triples they stand for, and the raw
 * words and displayed numbers of their values. One table of records, built on first use, answers
 * the lookups from id to owner, field and unit; param_id goes the other way by formula, so its
 * offsets must agree with those in build_attrs. The unit number in a record picks both a UNIT_ROWS
 * entry, which gives range and scale, and a case in raw_to_display and display_to_raw. Step
 * indexes and bar percentages are built on the displayed value, not directly on the raw word.
 */
#include "app/model/param_attr.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "app/model/param_step.h"

namespace {

using AttrTable = std::array<ParamAttr, PARAM_COUNT>;

// Unit rows of the input channel fields 0..71; -1 marks a field without an attribute record.
constexpr std::array<int8_t, 72> INPUT_FIELD_UNITS = [] {
    std::array<int8_t, 72> u{};
    // Position is the field code, so inserting or dropping an entry shifts the unit of every later
    // field. The -1 entries are fields 4 and 44.
    const int8_t head[52] = {
        0,  0,  1,  5,  -1, 6,  8,  7,  3,  40, 0,  2,  15,                         // 0..12
        16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16, 16,     // 13..30
        17, 17, 16, 16, 16, 16, 1,  4,  1,  12, 11, 13, 10, -1, 14, 1,  1,  18, 20, // 31..49
        19, 21,                                                                     // 50, 51
    };
    for (int f = 0; f < 52; ++f) u[f] = head[f];
    // Each band holds four fields: a raw word, then units 22, 23 and 24. Field 54, for example,
    // gives (54 - 52) % 4 = 2, hence unit 23, the gain.
    for (int f = 52; f < 72; ++f) u[f] = static_cast<int8_t>((f - 52) % 4 == 0 ? 0 : 21 + (f - 52) % 4);
    return u;
}();

// Unit rows of the bus fields 72..180 (index = field - 72).
constexpr std::array<int8_t, 109> BUS_FIELD_UNITS = [] {
    std::array<int8_t, 109> u{};
    // Covers fields 72..92; the banded fields from 93 on follow a pattern and are filled by the
    // loops below.
    const int8_t head[21] = {15, 40, 0, 41, 0, 39, 1, 12, 11, 13, 10, 14, 17, 17, 1, 1, 1, 18, 20, 19, 21};
    for (int f = 0; f < 21; ++f) u[f] = head[f];
    for (int f = 93; f <= 120; ++f)
        u[f - 72] = static_cast<int8_t>((f - 93) % 4 == 0 ? 0 : 21 + (f - 93) % 4);
    // Same four-field layout as the bands above, but with units 25..27: field 123 gives 24 + 2 =
    // 26.
    for (int f = 121; f <= 180; ++f)
        u[f - 72] = static_cast<int8_t>((f - 121) % 4 == 0 ? 0 : 24 + (f - 121) % 4);
    return u;
}();

// Expects a field in 181..202; anything above 200 falls through to the cue unit 17.
int fx_low_field_unit(int field) { // 181..202
    if (field == 181) return 15;
    if (field == 182) return 0;
    if (field <= 200) return 16;
    return 17;
}

// Expects a field in 203..233, since a lower one would index before head. Fields 230..233 get
// units 29..32, whose rows are empty, so unit_row treats them as raw words.
int fx_high_field_unit(int field) { // 203..233
    static constexpr int8_t head[6] = {1, 1, 18, 20, 19, 21};
    if (field <= 208) return head[field - 203];
    if (field <= 228) return (field - 209) % 4 == 0 ? 0 : 21 + (field - 209) % 4;
    return 28 + (field - 229); // 229 type, 230, 231 parameters, 232, 233
}

// Writes without a bounds check: id must be below PARAM_COUNT, and the other arguments must fit in
// a byte because each is narrowed.
void put(AttrTable& t, int id, int owner, int index, int field, int unit) {
    t[id] = ParamAttr{static_cast<uint8_t>(index), static_cast<uint8_t>(owner), static_cast<uint8_t>(field),
                      static_cast<uint8_t>(unit)};
}

// Starts from all-zero records, so an id that no loop below covers reads as owner 0, index 0,
// field 0, unit 0: a global raw word.
AttrTable build_attrs() {
    AttrTable t{};
    // The sign test must come before put, which would turn -1 into unit 255. A skipped field keeps
    // the zero record, so param_id still yields its id but param_attr on that id does not lead
    // back to the input.
    for (int ch = 0; ch < 34; ++ch)
        for (int f = 0; f < 72; ++f)
            if (INPUT_FIELD_UNITS[f] >= 0) put(t, 63 + 72 * ch + f, OWNER_INPUT, ch, f, INPUT_FIELD_UNITS[f]);
    for (int bus = 0; bus < 18; ++bus)
        for (int f = 72; f <= 180; ++f)
            put(t, 2818 + 109 * bus + f, OWNER_BUS, bus, f, BUS_FIELD_UNITS[f - 72]);
    // An effect unit's fields live in two separate id blocks with different strides: 22 ids per
    // unit for fields 181..202 and 31 per unit for 203..233. Unit 1's field 203 is 2524 + 31 + 203
    // = 2758.
    for (int fx = 0; fx < 4; ++fx) {
        for (int f = 181; f <= 202; ++f) put(t, 4692 + 22 * fx + f, OWNER_FX, fx, f, fx_low_field_unit(f));
        for (int f = 203; f <= 233; ++f) put(t, 2524 + 31 * fx + f, OWNER_FX, fx, f, fx_high_field_unit(f));
        // The program selector is kept with the global settings by the mixer, hence owner 0; the
        // index still says which unit it belongs to.
        put(t, 5126 + fx, OWNER_GLOBAL, fx, FIELD_FX_PROGRAM, 33);
    }
    for (int g = 0; g < 8; ++g) {
        static constexpr int8_t dca_units[9] = {1, 15, 1, 16, 0, 0, 0, 0, 0};
        for (int f = 235; f <= 243; ++f) put(t, 4756 + 9 * g + f, OWNER_DCA, g, f, dca_units[f - 235]);
        for (int f = 244; f <= 248; ++f) put(t, 4820 + 5 * g + f, OWNER_MUTE_GROUP, g, f, f == 244 ? 1 : 0);
    }
    for (int g = 0; g < 4; ++g)
        for (int f = 249; f <= 251; ++f)
            put(t, 4856 + 3 * g + f, OWNER_CHANNEL_GROUP, g, f, f == 249 ? 1 : 0);

    // Global ids carry no index or field of their own; only the unit distinguishes their records.
    auto global = [&t](int first, int last, int unit) {
        for (int id = first; id <= last; ++id) put(t, id, OWNER_GLOBAL, 0, 0, unit);
    };
    global(2511, 2511, 1);
    global(2512, 2512, 0);
    global(2513, 2513, 22);
    global(2514, 2514, 15);
    global(2515, 2520, 16);
    global(2531, 2532, 16);
    global(2597, 2660, 44);
    global(2661, 2692, 1);
    global(4853, 4853, 16);
    global(5273, 5273, 1);
    global(5274, 5274, 45);
    return t;
}

// The records never change once built; building them on first use makes every lookup valid even
// before start-up reaches param_attrs_init (the tool and tests need no start-up order).
const AttrTable& attrs() {
    // A function-local static is initialised once, even when several threads make the first call
    // together.
    static const AttrTable table = build_attrs();
    return table;
}

// Scale 0 is what unit_row tests to recognise an empty row, so a real row must never use it.
constexpr UnitRow EMPTY_ROW{0, 0, 0, 0, 0, nullptr, 0};
// Bounds are tenths of dB: -1200..100 means -120.0..+10.0 dB, which matches level bits 0..1300.
constexpr UnitRow LEVEL_ROW{10, 1, -1200, 100, 1, "dB", 1};
constexpr UnitRow FILTER_ROW{1, 1, 0, 65535, 0, nullptr, 100};
constexpr UnitRow EQ_FREQ_ROW{10, 1, 197, 200000, 0, "Hz", 0};
constexpr UnitRow EQ_GAIN_ROW{10, 1, -120, 120, 1, "dB", 0};
constexpr UnitRow EQ_Q_ROW{100, 1, 60, 2808, 2, nullptr, 0};

// The position of a row is its unit number, which the attribute tables and the switch statements
// use directly. Rows must therefore stay in place, and an unused number needs EMPTY_ROW. Bounds
// describe the displayed value times scale, not the raw word: pan is -100..100 here although its
// raw word is 0..200.
constexpr std::array<UnitRow, UNIT_ROW_COUNT> UNIT_ROWS = {{
    {1, 1, 0, 65535, 0, nullptr, 0},    // 0 raw word
    {1, 1, 0, 1, 0, nullptr, 100},      // 1 switch
    {1, 1, -100, 100, 0, nullptr, 0},   // 2 pan
    {1, 1, 0, 60, 0, nullptr, 5},       // 3 gain 0..60
    {10, 1, 0, 100, 1, "ms", 1},        // 4 0.0..10.0 ms
    {1, 1, -80, 0, 0, "dB", 5},         // 5 -80..0 dB, raw = -dB
    {1, 1, 3, 200, 0, "mS", 0},         // 6
    {1, 50, 0, 2000, 0, "mS", 0},       // 7
    {1, 1, 0, 5, 0, "", 0},             // 8 one of 2, 4, 6, 8, 16, 32
    {10, 1, -800, 0, 0, nullptr, 0},    // 9 signed tenths
    {10, 5, -800, 0, 1, "dB", 5},       // 10 threshold
    {10, 100, 30, 10000, 1, "mS", 1},   // 11 attack
    {100, 1, 100, 4100, 2, nullptr, 5}, // 12 ratio
    {10, 500, 100, 50000, 0, "mS", 1},  // 13 release
    {10, 1, 0, 200, 1, "dB", 0},        // 14 gain 0.0..20.0 dB
    LEVEL_ROW,                          // 15 fader level
    LEVEL_ROW,                          // 16 send level
    EMPTY_ROW,                          // 17
    FILTER_ROW,                         // 18 high-pass code
    FILTER_ROW,                         // 19 low-pass code
    {10, 1, 196, 200000, 0, "Hz", 0},   // 20 high-pass frequency
    {10, 1, 197, 206000, 0, "Hz", 0},   // 21 low-pass frequency
    EQ_FREQ_ROW,                        // 22
    EQ_GAIN_ROW,                        // 23
    EQ_Q_ROW,                           // 24
    EQ_FREQ_ROW,                        // 25
    EQ_GAIN_ROW,                        // 26
    EQ_Q_ROW,                           // 27
    {1, 1, 1, 32, 0, nullptr, 0},       // 28 effect type
    EMPTY_ROW,                          // 29
    EMPTY_ROW,                          // 30
    EMPTY_ROW,                          // 31
    EMPTY_ROW,                          // 32
    {1, 1, 1, 32, 0, nullptr, 0},       // 33 1..32 selector
    EMPTY_ROW,                          // 34
    EMPTY_ROW,                          // 35
    EMPTY_ROW,                          // 36
    EMPTY_ROW,                          // 37
    EMPTY_ROW,                          // 38
    {10, 1, 0, 400, 1, "mS", 1},        // 39 0.0..40.0 ms
    {1, 1, 0, 1, 0, nullptr, 50},       // 40 polarity
    {1, 1, 0, 3, 0, nullptr, 20},       // 41 off / 1..3
    EMPTY_ROW,                          // 42
    EMPTY_ROW,                          // 43
    {1, 1, 0, 100, 0, nullptr, 5},      // 44 0..100
    {1, 1, 0, 15, 0, "", 1},            // 45 0..15
}};

// Keeps double -> integer conversions defined for any typed or fuzzed value.
constexpr double CONVERT_LIMIT = 1e15;

// NaN is tested first because std::clamp would pass it through, and converting NaN to an integer
// is undefined.
double limited(double x) {
    if (std::isnan(x)) return 0.0;
    return std::clamp(x, -CONVERT_LIMIT, CONVERT_LIMIT);
}

// Drops the fraction toward zero, so -3.9 becomes -3; use nearest_int where rounding is wanted.
long trunc_int(double x) {
    return static_cast<long>(limited(x));
}

// Saturates instead of wrapping. The lower bound leaves out the most negative int, so the result
// can be negated without overflow.
int to_int(long v) {
    return static_cast<int>(std::clamp<long>(v, -0x7FFFFFFFL, 0x7FFFFFFFL));
}

// Units whose bar position follows their place in a step table rather than a straight line between
// min and max.
bool in_table_units_for_percent(int unit) {
    return unit == 10 || unit == 12 || unit == 15 || unit == 16 || (unit >= 20 && unit <= 27);
}

} // namespace

// Inverse of the formulas in build_attrs; a change to an offset or stride there has to be made
// here as well.
ParamId param_id(int owner, int index, int field) {
    int id = PARAM_UNDEF;
    if (field == FIELD_CUE || field == FIELD_ON || field == FIELD_FADER) {
        // Offsets of the kind's own cue / on / fader field.
        const int k = FIELD_CUE - field; // 0 cue, 1 on, 2 fader
        // Each offset is the owner's base plus its own field code: for inputs 63 + 31 = 94 (cue),
        // 63 + 10 = 73 (on) and 63 + 12 = 75 (fader). The fader of input 2 is thus 72 * 2 + 75 =
        // 219.
        static constexpr int in_off[3] = {94, 73, 75};
        static constexpr int fx_off[3] = {4893, 4874, 4873};
        static constexpr int bus_off[3] = {2902, 2892, 2890};
        static constexpr int dca_off[3] = {4994, 4993, 4992};
        switch (owner) {
        case OWNER_INPUT:
            return static_cast<ParamId>(72 * index + in_off[k]);
        case OWNER_FX:
            return static_cast<ParamId>(fx_off[k] + 22 * index);
        case OWNER_BUS:
            return static_cast<ParamId>(bus_off[k] + 109 * index);
        case OWNER_DCA:
            return static_cast<ParamId>(dca_off[k] + 9 * index);
        case OWNER_MUTE_GROUP:
        case OWNER_CHANNEL_GROUP:
            break; // general formula below
        default:
            return PARAM_UNDEF;
        }
    }
    switch (owner) {
    case OWNER_INPUT:
        id = 63 + 72 * index + field;
        break;
    case OWNER_FX:
        // The two id blocks and the program selector each need their own formula; any other field
        // leaves id at PARAM_UNDEF. The selector's id comes from OWNER_FX here, yet its record
        // reports OWNER_GLOBAL.
        if (field >= 181 && field <= 202)
            id = 4692 + 22 * index + field;
        else if (field >= 203 && field <= 233)
            id = 2524 + 31 * index + field;
        else if (field == 234)
            id = 5126 + index;
        break;
    case OWNER_BUS:
        id = 2818 + 109 * index + field;
        break;
    case OWNER_DCA:
        id = 4756 + 9 * index + field;
        break;
    case OWNER_MUTE_GROUP:
        id = 4820 + 5 * index + field;
        break;
    case OWNER_CHANNEL_GROUP:
        id = 4856 + 3 * index + field;
        break;
    default:
        break;
    }
    return static_cast<ParamId>(id);
}

void param_attrs_init() {
    (void)attrs();
}

ParamAttr param_attr(ParamId id) {
    // Out-of-range ids get the same zero record as an uncovered id, so the accessors below need no
    // check of their own.
    if (id >= PARAM_COUNT) return ParamAttr{0, 0, 0, 0};
    return attrs()[id];
}
uint8_t param_attr_index(ParamId id) {
    return param_attr(id).index;
}
uint8_t param_attr_owner(ParamId id) {
    return param_attr(id).owner;
}
uint8_t param_attr_field(ParamId id) {
    return param_attr(id).field;
}
uint8_t param_attr_unit(ParamId id) {
    return param_attr(id).unit;
}

void param_label(ParamId id, char* buf, size_t size) {
    // Without the id header every name would read "ID_UNDEF": the numbers say more alone.
    bool named = id < id_names_count();
    // param_name is evaluated only when the id is within the names; otherwise both the separator
    // and the name are empty. Text longer than buf is cut off.
    std::snprintf(buf, size, "%u %u/%u/%u%s%s", unsigned{id}, unsigned{param_attr_owner(id)},
                  unsigned{param_attr_index(id)}, unsigned{param_attr_field(id)}, named ? " " : "",
                  named ? param_name(id) : "");
}

// The four fields of one band share a number: 93..96 give 0 and 97 gives 1.
int eq_band_of_field(int field) {
    if (field >= 52 && field <= 74) return (field - 52) / 4;
    if (field >= 93 && field <= 123) return (field - 93) / 4;
    if (field >= 209 && field <= 231) return (field - 209) / 4;
    return -1;
}

const UnitRow& unit_row(int n) {
    // The range tests must precede the array access. Since an empty row is replaced by row 0,
    // callers can divide by scale without checking for zero.
    if (n < 0 || n >= UNIT_ROW_COUNT || UNIT_ROWS[n].scale == 0) return UNIT_ROWS[0];
    return UNIT_ROWS[n];
}

const UnitRow& param_unit_row(ParamId id) {
    return unit_row(param_attr_unit(id));
}

int param_drag_px(ParamId id) {
    const int px = param_unit_row(id).drag_px;
    return px == 0 ? 5 : px;
}

long nearest_int(double x) {
    // Limiting first matters because std::lround has no defined result for NaN or for values
    // beyond long.
    return std::lround(limited(x));
}

// Each case must mirror the one in display_to_raw, or a value would change when read and written
// back unchanged.
double raw_to_display(int unit, uint16_t raw) {
    switch (unit) {
    case 2:
        // The 0.001 nudge makes truncation toward zero give back raw - 100 exactly.
        if (raw > 100) return raw - 100 + 0.001;
        if (raw < 100) return raw - 100 - 0.001;
        return 0.0;
    case 4:
    case 11:
    case 13:
        return static_cast<float>(raw) / 10.0f;
    case 5:
        return -static_cast<double>(raw);
    case 9:
    case 39:
        // The word is reinterpreted as signed before scaling: 0xFFFF reads as -0.1, not 6553.5.
        return static_cast<float>(static_cast<int16_t>(raw)) / 10.0f;
    case 10:
        // The magnitude is negated as an integer: a negative zero (0x8000) reads 0.0, not -0.0.
        if (raw & 0x8000) return -static_cast<int>(raw & 0x7FFF) / 10.0;
        return raw / 10.0;
    case 12:
        return raw / 10.0;
    case 14:
    case 15:
    case 16:
        // The off flag and P mark are masked away first, so a muted fader shows the same level as
        // an open one. Bits 1100 give (1100 - 1200) / 10 = -10.0 dB, and 0 gives -120.0.
        return (static_cast<int>(raw & LEVEL_MASK) - 1200) / 10.0;
    case 20:
    case 21:
    case 22:
    case 25:
        // Bit 15 selects the resolution: set, the rest is tenths of a hertz; clear, the word is
        // whole hertz. 0x8320 holds 800 and reads 80.0 Hz, while 1000 reads 1000 Hz.
        if (raw & 0x8000) return (raw & 0x7FFF) / 10.0;
        return raw;
    case 23:
    case 26:
        return static_cast<float>(static_cast<int>(raw) - 500) / 10.0f;
    case 24:
    case 27:
        return raw / 100.0;
    default:
        return raw;
    }
}

// The result is an int and may lie outside 16 bits or below zero: a level of -130 dB gives -100.
// Use display_to_raw_clamped when x may leave the unit's range.
int display_to_raw(int unit, double x) {
    x = limited(x);
    switch (unit) {
    case 2:
        if (x > 0) return to_int(trunc_int(x + 0.001) + 100);
        if (x < 0) return to_int(trunc_int(x - 0.001) + 100);
        return 100;
    case 4:
    case 11:
    case 13:
    case 39:
    // Unit 9 is signed tenths like unit 39; truncating x would drop the tenths and break the
    // round trip (-79.9 would come back as -79).
    case 9:
        return to_int(nearest_int(x * 10));
    case 5:
        return to_int(-nearest_int(x));
    case 10: {
        const long r = nearest_int(x * 10);
        // Sign and magnitude, not two's complement: -40.0 gives r = -400 and the word 0x8000 |
        // 400. A value that rounds to zero takes the plain branch and gets no sign bit.
        return r < 0 ? to_int((-r) | 0x8000) : to_int(r);
    }
    case 12:
        return to_int(nearest_int(x * 10));
    case 14:
    case 15:
    case 16:
        // Yields the level bits only; level_with_bits can put them into an existing word without
        // losing its flags.
        return to_int(nearest_int(x * 10) + 1200);
    case 20:
    case 21:
    case 22:
    // Below 100 Hz tenths are kept and marked with bit 15. The rows for these units end at 20000
    // or 20600 Hz, so whole hertz within range never reach that bit.
    case 25: {
        long r;
        if (x < 0)
            r = 0;
        else if (x < 100)
            r = nearest_int(x * 10) | 0x8000;
        else
            r = nearest_int(x);
        return to_int(std::min(r, 0xFFFFL));
    }
    case 23:
    case 26:
        return to_int(std::clamp(nearest_int(x * 10) + 500, 0L, 0xFFFFL));
    case 24:
    case 27:
        return to_int(nearest_int(x * 100));
    default:
        return to_int(trunc_int(x));
    }
}

int display_to_raw_clamped(int unit, double x) {
    // The choice unit's row holds indexes 0..5, not the values 2..32 it converts.
    if (unit == UNIT_CHOICE) return display_to_raw(unit, x);
    const UnitRow& row = unit_row(unit);
    // Row bounds are scaled, so they are divided back to display units before x is compared: for
    // unit 10, -800 / 10 = -80 dB.
    const double lo = static_cast<double>(row.min) / row.scale;
    const double hi = static_cast<double>(row.max) / row.scale;
    return display_to_raw(unit, std::clamp(x, lo, hi));
}

// In-between words of unit 8 take the next lower choice, so 5 counts as 4 and gives index 1.
// Elsewhere the index has the same scale as the row's min and max: level bits 1100 give -10.0 * 10
// = -100.
int step_index_of(int unit, uint16_t raw) {
    if (unit == 8) {
        if (raw < 4) return 0;
        if (raw < 6) return 1;
        if (raw < 8) return 2;
        if (raw < 16) return 3;
        if (raw < 32) return 4;
        return 5;
    }
    return to_int(nearest_int(raw_to_display(unit, raw) * unit_row(unit).scale));
}

int param_percent(int unit, uint16_t raw) {
    if (in_table_units_for_percent(unit)) {
        const auto table = step_table(unit);
        const int i = step_table_nearest(table, raw_to_display(unit, raw));
        // Dividing by the last index puts the final table entry at exactly 100; the table needs at
        // least two entries.
        return i * 100 / static_cast<int>(table.size() - 1);
    }
    const UnitRow& row = unit_row(unit);
    // Guards the division below against a row with no span.
    if (row.min == row.max) return 0;
    const long i = step_index_of(unit, raw);
    // Pan word 150 has index 50, giving (50 + 100) * 100 / 200 = 75.
    const long p = (i - row.min) * 100 / (static_cast<long>(row.max) - row.min);
    // A raw word outside the row's range (a pan of 250) still draws inside the bar.
    return static_cast<int>(std::clamp(p, 0L, 100L));
}

int meter_level(uint8_t b) {
    // The cast restores the sign: byte 0xF6 is -10 dB, not 246, and lands in segment 3. The tests
    // run from low to high and the first match wins, so their order matters.
    const int db = static_cast<int8_t>(b);
    if (db <= -31) return 0;
    if (db <= -21) return 1;
    if (db <= -11) return 2;
    if (db <= -8) return 3;
    if (db <= -5) return 4;
    if (db <= -3) return 5;
    if (db <= -1) return 6;
    if (db <= 1) return 7;
    if (db <= 3) return 8;
    if (db <= 6) return 9;
    if (db <= 9) return 10;
    if (db <= 13) return 11;
    return 12;
}
