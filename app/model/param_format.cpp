/*
 * Turns raw 16-bit parameter words into display text and maps filter codes to and from type and
 * slope. The format_value pair and format_param_raw end in one switch on the unit: special units
 * return their own wording, the rest fall through to a generic path driven by the unit's row.
 * format_param_raw first resolves the id to a unit and branches off the two effect units. Filter
 * encoding and decoding read the same code table, so a new code goes in there once.
 */
#include "app/model/param_format.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "app/model/fx_types.h"
#include "app/model/lang.h"
#include "app/model/param_attr.h"

namespace {

// Results longer than 63 bytes are cut, so this suits short numeric texts; the attribute lets the
// compiler check arguments against the format.
__attribute__((format(printf, 1, 2))) std::string fmt(const char* format, ...) {
    char buf[64];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    return buf;
}

// High-pass codes by [slope][type]; the low-pass code is one more.
constexpr int FILTER_CODES[FILTER_SLOPE_COUNT][FILTER_TYPE_COUNT] = {
    {8, 10, 12}, {14, 16, 18}, {20, 22, 24}, {46, 48, 50}, {52, 54, 56}, {58, 60, 62}, {26, 28, 30},
};
constexpr const char* FILTER_TYPE_NAMES[FILTER_TYPE_COUNT] = {"巴特沃斯", "贝塞尔", "林克-瑞尔"};
constexpr const char* FILTER_SLOPES[FILTER_SLOPE_COUNT] = {"12dB", "18dB", "24dB", "30dB",
                                                           "36dB", "42dB", "48dB"};

// The word is compared in whole tenths of Hz, because 19.7 has no exact float value. 0x80C5 (bit
// 15 plus 197) gives t = 197 and "19.7Hz"; 1250 gives t = 12500 and "1.25kHz". "OFF" never gets a
// suffix.
std::string format_freq_text(uint16_t raw, bool bare) {
    const float v = (raw & 0x8000) ? static_cast<float>(raw & 0x7FFF) / 10.0f : static_cast<float>(raw);
    const long t = nearest_int(static_cast<double>(v) * 10.0);
    if (t < 197 || t > 200000) return "OFF";
    std::string text;
    if (t <= 999)
        text = t % 10 != 0 ? fmt("%.1f", static_cast<double>(v)) : fmt("%ld", t / 10);
    else if (t <= 9999)
        text = fmt("%ld", nearest_int(v));
    else
        text = fmt("%.3gk", static_cast<double>(nearest_int(v)) / 1000.0);
    if (!bare) text += "Hz";
    return text;
}

std::string format_value_text(int unit, uint16_t raw, bool bare) {
    switch (unit) {
    case 2: {
        const long n = static_cast<long>(raw_to_display(2, raw)); // truncation toward zero
        if (n < 0) return fmt("L %ld%%", -n);
        if (n == 0) return "L = R";
        return fmt("R %ld%%", n);
    }
    // The raw word holds tenths of the ratio, and %g drops a trailing zero: 15 reads "1 : 1.5", 20
    // reads "1 : 2".
    case 12:
        return fmt("1 : %g", raw / 10.0);
    // Flag bits outside LEVEL_MASK don't count, so a muted or marked level of zero still reads as
    // minus infinity. Other levels go on to the generic path.
    case 14:
    case 15:
    case 16:
        if ((raw & LEVEL_MASK) == 0) return "-∞";
        break;
    case 18:
    case 19:
        // A one-line text shows the filter type; tiles that show the slope too use format_filter.
        return format_filter(raw).type;
    case 20:
    case 21:
    case 22:
    case 25:
        return format_freq_text(raw, bare);
    case 23:
    // The word is offset by 500 in tenths of a dB: 380 reads "-12.0dB", 500 reads "0.0dB".
    case 26:
        return fmt("%.1fdB", static_cast<double>(static_cast<float>(static_cast<int>(raw) - 500) / 10.0f));
    case 28:
        return fx_type_name(raw);
    case 40:
        return tr(raw == 0 ? "反相" : "正相");
    case 41:
        return raw == 0 ? std::string(tr("关")) : fmt("%d", raw);
    default:
        break;
    }
    // Units without wording of their own take decimals and suffix from their row; the suffix may
    // be null.
    const UnitRow& row = unit_row(unit);
    const double v = raw_to_display(unit, raw);
    std::string text;
    if (row.decimals == 2)
        text = fmt("%.2f", v);
    else if (row.decimals == 1)
        text = fmt("%.1f", v);
    else
        text = fmt("%ld", nearest_int(v));
    if (!bare && row.suffix) text += row.suffix;
    return text;
}

} // namespace

std::string format_value(int unit, uint16_t raw) {
    return format_value_text(unit, raw, false);
}
std::string format_value_bare(int unit, uint16_t raw) {
    return format_value_text(unit, raw, true);
}

// Units 29 and 30 need the effect type to be read at all, so they leave before the generic switch,
// and bare has no influence on them.
std::string format_param_raw(ParamId id, uint16_t raw, int fx_type, bool bare) {
    const int unit = param_attr_unit(id);
    if (unit == 30) return format_fx_param2(fx_type, raw);
    if (unit == 29) return format_fx_param1(fx_type, raw);
    return format_value_text(unit, raw, bare);
}

std::string format_freq(uint16_t raw) {
    return format_freq_text(raw, false);
}
std::string format_freq_bare(uint16_t raw) {
    return format_freq_text(raw, true);
}

// Type 1 at slope 2 is 22 as a high-pass and 23 as a low-pass.
int filter_code(int type, int slope, bool low_pass) {
    if (type < 0 || type >= FILTER_TYPE_COUNT || slope < 0 || slope >= FILTER_SLOPE_COUNT) return -1;
    return FILTER_CODES[slope][type] + (low_pass ? 1 : 0);
}

// The outputs may be null and stay untouched on failure. Code 47 misses the high-pass pass, then
// matches 46 + 1: type 0, slope 3, low-pass.
bool filter_decode(uint16_t code, int* type, int* slope, bool* low_pass) {
    for (int lp = 0; lp < 2; ++lp) // the high-pass column first
        for (int s = 0; s < FILTER_SLOPE_COUNT; ++s)
            for (int t = 0; t < FILTER_TYPE_COUNT; ++t)
                if (FILTER_CODES[s][t] + lp == code) {
                    if (type) *type = t;
                    if (slope) *slope = s;
                    if (low_pass) *low_pass = lp != 0;
                    return true;
                }
    return false;
}

// Limits stepping only; codes with other slopes still decode and display.
bool filter_slope_selectable(int slope) {
    return slope == 0 || slope == 2;
}

const char* filter_type_name(int type) {
    if (type < 0 || type >= FILTER_TYPE_COUNT) return "";
    return tr(FILTER_TYPE_NAMES[type]);
}

const char* filter_slope_text(int slope) {
    if (slope < 0 || slope >= FILTER_SLOPE_COUNT) return "";
    return FILTER_SLOPES[slope];
}

FilterText format_filter(uint16_t raw) {
    int type = 0, slope = 0;
    if (!filter_decode(raw, &type, &slope, nullptr)) return {};
    return {filter_type_name(type), filter_slope_text(slope)};
}
