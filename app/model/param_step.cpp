/*
 * Computes the raw word that follows one encoder or button step. param_step_from picks a method by
 * unit: table units convert to display value, move to a neighbouring entry and convert back;
 * levels, filter codes and effect parameters have their own rules, and what remains steps
 * linearly. Nothing is stored between calls apart from the tables, which are built on first use.
 */
#include "app/model/param_step.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "app/model/fx_types.h"
#include "app/model/param_attr.h"
#include "app/model/param_format.h"

namespace {

// Must stay ascending, since step_table_nearest does a binary search. Entry 48 is 0 dB; the
// spacing widens towards the bottom.
constexpr std::array<double, FADER_TABLE_SIZE> FADER_DB = {
    -120,  -110,  -100,  -90,   -80,  -70,   -60,   -50, -48.3, -46.7, -45,  -43.3, -41.7, -40,  -38.6, -37.1,
    -35.7, -34.3, -32.9, -31.4, -30,  -28.3, -26.7, -25, -23.3, -21.7, -20,  -18.3, -16.7, -15,  -13.3, -11.7,
    -10,   -9.3,  -8.6,  -7.9,  -7.1, -6.4,  -5.7,  -5,  -4.4,  -3.9,  -3.3, -2.8,  -2.2,  -1.7, -1.1,  -0.6,
    0,     0.7,   1.4,   2.1,   2.9,  3.6,   4.3,   5,   6,     7,     8,    9,     10,
};

constexpr std::array<double, 28> RATIOS = {1.0, 1.1, 1.2, 1.3, 1.4,  1.5,  1.6,  1.7, 1.8, 1.9,
                                           2.0, 2.2, 2.4, 2.6, 2.8,  3.0,  3.5,  4.0, 4.5, 5.0,
                                           5.5, 6.0, 7.0, 8.0, 10.0, 12.0, 16.0, 20.0};

// The tables are computed from their laws once; entries are the values a user reads.
struct Tables {
    std::vector<double> gain;      // 0..60, the preamp's range
    std::vector<double> threshold; // -80.0..0.0 step 0.5
    std::vector<double> freq;      // 19.6, 19.7, 20 * 1.03^k (k 0..233), 20000, 20600
    std::vector<double> eq_gain;   // -12.0..+12.0 step 0.1
    std::vector<double> q;         // 0.6 * 1.06^k (k 0..66) to three decimals, k = 9 exactly 1
};

// Entries are computed from the loop index instead of by repeated addition, so rounding errors
// don't pile up and 0 dB is exact.
Tables build_tables() {
    Tables t;
    for (int i = 0; i <= 60; ++i) t.gain.push_back(i);
    for (int i = 0; i <= 160; ++i) t.threshold.push_back(-80.0 + i * 0.5);
    t.freq = {19.6, 19.7};
    for (int k = 0; k <= 233; ++k) {
        const double f = 20.0 * std::pow(1.03, k);
        // Tenths below 100 Hz and whole Hz above, the same resolution the raw word offers: k = 54
        // gives 98.7, k = 55 gives 102.
        t.freq.push_back(f < 100.0 ? std::round(f * 10.0) / 10.0 : std::round(f));
    }
    t.freq.push_back(20000.0);
    t.freq.push_back(20600.0);
    for (int i = 0; i <= 240; ++i) t.eq_gain.push_back((i - 120) / 10.0);
    // The first points are the console's own; the rest follow the law to the nearest thousandth.
    static constexpr double Q_HEAD[] = {0.600, 0.636, 0.674, 0.714, 0.757, 0.802,
                                        0.851, 0.902, 0.956, 1.000, 1.074};
    // The law alone would give 1.014 at k = 9, where the head has 1.000. From k = 11 on the law
    // takes over, starting with 1.139.
    for (int k = 0; k <= 66; ++k)
        t.q.push_back(k < static_cast<int>(std::size(Q_HEAD))
                          ? Q_HEAD[k]
                          : std::round(0.6 * std::pow(1.06, k) * 1000.0) / 1000.0);
    return t;
}

// Built once and never changed afterwards, so spans handed out by step_table stay valid.
const Tables& tables() {
    static const Tables t = build_tables();
    return t;
}

// Within this distance two table distances count as a tie (the tables hold at most 3 decimals).
constexpr double TIE_EPS = 1e-9;

// Drops the size of the movement: a fast turn of +3 still counts as one step.
int dir_sign(int direction) {
    return direction > 0 ? 1 : -1;
}

// A value between entries snaps to the nearest first, then moves: -20.5 dB snaps to -20, so up
// gives -18.3 and down gives -21.7. The ends hold without wrapping. The table must not be empty.
int walk(std::span<const double> table, double value, int direction) {
    const int i = step_table_nearest(table, value) + dir_sign(direction);
    return std::clamp(i, 0, static_cast<int>(table.size()) - 1);
}

uint16_t to_raw(int unit, double display) {
    return static_cast<uint16_t>(display_to_raw(unit, display));
}

uint16_t step_level(uint16_t raw, int direction, int mode) {
    switch (mode) {
    case 0: {
        // Both fader units are read through the law of unit 15. A value of minus infinity lands on
        // entry 0, so the first step up from silence is -110 dB.
        const double db = raw_to_display(15, raw);
        const double entry = FADER_DB[walk(FADER_DB, db, direction)];
        // The bottom of the law is -inf, level 0.
        const uint16_t level = entry <= FADER_DB[0] ? 0 : to_raw(15, entry);
        // The old word goes along because it also carries the off flag and the P mark.
        return level_with_bits(raw, level);
    }
    // Direction sets or clears the flag and doesn't toggle it, so repeating a step changes
    // nothing.
    case 1:
        return direction > 0 ? raw | LEVEL_OFF_FLAG : raw & ~LEVEL_OFF_FLAG;
    case 2:
        return direction > 0 ? raw | LEVEL_P_FLAG : raw & ~LEVEL_P_FLAG;
    default:
        return raw;
    }
}

uint16_t step_filter(int unit, uint16_t raw, int direction, int mode) {
    const bool low_pass = unit == 19;
    int type = 0, slope = 0;
    bool decoded_low = false;
    // An unknown word starts over at type 0, slope 0: code 8 for a high-pass, 9 for a low-pass.
    if (!filter_decode(raw, &type, &slope, &decoded_low)) return low_pass ? 9 : 8;
    if (mode == 0) {
        // The type wraps round at both ends: 2 up goes to 0, 0 down goes to 2.
        type += direction;
        if (type < 0) type = FILTER_TYPE_COUNT - 1;
        if (type >= FILTER_TYPE_COUNT) type = 0;
    } else if (mode == 1) {
        const int d = dir_sign(direction);
        // Slopes that can't be chosen are skipped: 0 up passes 1 and lands on 2. From 2 up the
        // search runs off the end and wraps to 0; from 0 down it wraps to 6 and descends to 2. At
        // least one slope must stay selectable, or the wrapping loop wouldn't end.
        int s = slope + d;
        while (s >= 0 && s < FILTER_SLOPE_COUNT && !filter_slope_selectable(s)) s += d;
        if (s < 0 || s >= FILTER_SLOPE_COUNT) {
            // Wrap to the lowest selectable slope going up, the highest going down.
            s = d > 0 ? 0 : FILTER_SLOPE_COUNT - 1;
            while (!filter_slope_selectable(s)) s += d;
        }
        slope = s;
    } else {
        return raw; // no other edit mode applies to a filter code
    }
    // The column comes from the unit, not from the old code, so a low-pass code in a high-pass
    // parameter moves to the high-pass column.
    return static_cast<uint16_t>(filter_code(type, slope, low_pass));
}

// Works on the unit's step index, limited to the row's range before it becomes a display value.
// With a scale of 10, index 25 stands for 2.5.
uint16_t step_linear(int unit, uint16_t raw, int direction) {
    const UnitRow& row = unit_row(unit);
    long i = step_index_of(unit, raw) + static_cast<long>(dir_sign(direction)) * row.step;
    i = std::clamp<long>(i, row.min, row.max);
    double x;
    // Here the index selects from an uneven list, so the row's limits for unit 8 have to stay
    // within 0..5.
    if (unit == 8) {
        static constexpr int choices[6] = {2, 4, 6, 8, 16, 32};
        x = choices[i];
    } else {
        x = static_cast<double>(i) / row.scale;
    }
    return to_raw(unit, x);
}

} // namespace

std::span<const double> fader_table_db() {
    return FADER_DB;
}

std::span<const double> step_table(int unit) {
    const Tables& t = tables();
    switch (unit) {
    case 3:
        return t.gain;
    case 10:
        return t.threshold;
    case 12:
        return RATIOS;
    case 15:
    case 16:
        return FADER_DB;
    // The frequency vector has 238 entries. Each unit sees the window it needs: unit 20 keeps 19.6
    // at the bottom and unit 21 keeps 20600 at the top, both of which display as "OFF".
    case 20:
        return std::span<const double>(t.freq).first(237); // 19.6..20000
    case 21:
        return std::span<const double>(t.freq).subspan(1); // 19.7..20600
    case 22:
    case 25:
        return std::span<const double>(t.freq).subspan(1, 236); // 19.7..20000
    case 23:
    case 26:
        return t.eq_gain;
    case 24:
    case 27:
        return t.q;
    default:
        return {};
    }
}

int step_table_nearest(std::span<const double> table, double v) {
    if (table.empty()) return -1;
    const int last = static_cast<int>(table.size()) - 1;
    // Catching NaN and both ends here guarantees that entries j - 1 and j exist below.
    if (std::isnan(v) || v <= table.front()) return 0;
    if (v >= table.back()) return last;
    const int j = static_cast<int>(std::lower_bound(table.begin(), table.end(), v) - table.begin());
    const double below = v - table[j - 1];
    const double above = table[j] - v;
    // The margin keeps a tie a tie despite rounding: -79.75 lies 0.25 from both -80 and -79.5 and
    // goes to -79.5.
    return above <= below + TIE_EPS ? j : j - 1;
}

uint16_t param_step_from(ParamId id, uint16_t raw, int direction, int mode, int fx_type) {
    const int unit = param_attr_unit(id);
    switch (unit) {
    case 1:
        return direction >= 0 ? 1 : 0;
    case 3:
    case 10:
    case 12:
    case 20:
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27: {
        const auto table = step_table(unit);
        return to_raw(unit, table[walk(table, raw_to_display(unit, raw), direction)]);
    }
    case 15:
    case 16:
        return step_level(raw, direction, mode);
    case 18:
    case 19:
        return step_filter(unit, raw, direction, mode);
    case 29:
    case 30: {
        const int max = unit == 29 ? fx_param1_max(fx_type) : fx_param2_max(fx_type);
        // Direction counts in full here, so larger movements jump further. The sum is made in
        // long, so 0 - 1 clamps to 0 and doesn't wrap to 65535.
        const long v = static_cast<long>(raw) + direction;
        return static_cast<uint16_t>(std::clamp<long>(v, 0, max));
    }
    default:
        return step_linear(unit, raw, direction);
    }
}
