/*
 * Answers questions about effect types from one constant table and keeps no state of its own. The
 * name, text, range and default functions go through find, which turns the type number into a row
 * or null, so each has its own answer for an invalid type. Values become text by the unit kind
 * stored in the row. The chooser functions use arithmetic alone and never touch the table.
 */
#include "app/model/fx_types.h"

#include <algorithm>
#include <cstdio>

#include "app/model/lang.h"

namespace {

// How a parameter's raw value reads.
enum class FxText : uint8_t {
    Ms,       // "%dms"
    // The raw value counts steps: 30 reads "150ms", and a maximum of 135 reads "675ms".
    MsTimes5, // "%dms" with raw × 5 (delay times in 5 ms steps)
    // Raw 78 reads "7.8s".
    Seconds,  // "%d.%ds": tenths of a second
    Plain,    // "%d"
    Hz,       // "%dHz"
    Percent,  // "%d%"
};

// One row of the table. The second parameter has no maximum here because all types share
// PARAM2_MAX.
struct FxType {
    const char* name;
    const char* p1_name;
    FxText p1_text;
    uint8_t p1_max;
    uint8_t p1_default;
    const char* p2_name;
    FxText p2_text;
    uint8_t p2_default;
};

// The programs that stand in the table twice are named constants, so the factory row and its user
// row cannot drift apart.
constexpr FxType HALL{"大厅混响", "混响预延时", FxText::Ms, 30, 0, "混响时间", FxText::Seconds, 78};
constexpr FxType ROOM{"房间混响", "混响预延时", FxText::Ms, 30, 0, "混响时间", FxText::Seconds, 78};
constexpr FxType PLATE{"板式混响", "混响预延时", FxText::Ms, 30, 8, "混响时间", FxText::Seconds, 80};
constexpr FxType VOCAL_REVERB1{"人声混响1", "混响预延时", FxText::Ms, 30, 0, "混响时间", FxText::Seconds, 78};
constexpr FxType VOCAL_REVERB2{"人声混响2", "混响预延时", FxText::Ms, 30, 0, "混响时间", FxText::Seconds, 78};
constexpr FxType VOCAL_ECHO1{"人声回声1", "回声延时", FxText::MsTimes5, 68,
                             30,          "回声次数", FxText::Percent,  50};
constexpr FxType VOCAL_ECHO2{"人声回声2", "回声延时", FxText::MsTimes5, 68,
                             30,          "回声次数", FxText::Percent,  50};
constexpr FxType DELAY1{"延时1", "回声延时", FxText::MsTimes5, 135, 30, "回声次数", FxText::Percent, 50};
constexpr FxType DELAY2{"延时2", "回声延时", FxText::MsTimes5, 135, 30, "回声次数", FxText::Percent, 50};

// Types 1..32 (1..16 factory, 17..32 user programs); 17..25 carry the same programs as 1..9.
constexpr FxType FX_TYPES[FX_TYPE_COUNT] = {
    HALL,
    ROOM,
    PLATE,
    VOCAL_REVERB1,
    VOCAL_REVERB2,
    VOCAL_ECHO1,
    VOCAL_ECHO2,
    DELAY1,
    DELAY2,
    {"调制延迟", "回声延时", FxText::MsTimes5, 135, 30, "回声次数", FxText::Percent, 50},
    {"门限混响", "混响延时", FxText::Seconds, 100, 78, "回声延时", FxText::Percent, 50},
    {"音高变化", "斜率", FxText::Plain, 63, 35, "深度", FxText::Percent, 50},
    {"合唱", "频率", FxText::Hz, 42, 25, "深度", FxText::Percent, 50},
    {"移相", "频率", FxText::Hz, 63, 35, "深度", FxText::Percent, 50},
    {"镶边", "频率", FxText::Hz, 63, 35, "深度", FxText::Percent, 50},
    {"颤音", "频率", FxText::Hz, 127, 35, "深度", FxText::Percent, 50},
    HALL,
    ROOM,
    PLATE,
    VOCAL_REVERB1,
    VOCAL_REVERB2,
    VOCAL_ECHO1,
    VOCAL_ECHO2,
    DELAY1,
    DELAY2,
    {"早期反射", "混响延时", FxText::Seconds, 100, 70, "回声次数", FxText::Percent, 50},
    {"门限混响", "混响延时", FxText::Seconds, 100, 78, "回声次数", FxText::Percent, 50},
    {"人声增强", "频率", FxText::Hz, 42, 25, "混合比例", FxText::Percent, 50},
    {"镶边", "频率", FxText::Hz, 63, 35, "混合比例", FxText::Percent, 50},
    {"交响乐", "回声延时", FxText::MsTimes5, 42, 30, "回声次数", FxText::Percent, 50},
    {"失真", "频率", FxText::Hz, 63, 35, "深度", FxText::Percent, 50},
    {"节拍延时", "回声延时", FxText::MsTimes5, 135, 30, "回声次数", FxText::Percent, 50},
};

// A raw limit, whatever the unit: for a reverb time it reads "10.0s", for a percentage "100%".
constexpr int PARAM2_MAX = 100;

// Types count from 1 and rows from 0: type 17 is row 16, HALL again. The pointer is into constant
// data and stays valid.
const FxType* find(int type) {
    return type >= 1 && type <= FX_TYPE_COUNT ? &FX_TYPES[type - 1] : nullptr;
}

// The uint16_t is widened to int before the arithmetic, so even 65535 * 5 = 327675 does not
// overflow, and the longest text fits the buffer easily. The range is not checked: a raw value
// above the type's maximum is printed as it is.
std::string text_of(FxText kind, uint16_t raw) {
    char buf[32];
    switch (kind) {
    case FxText::Ms:
        std::snprintf(buf, sizeof buf, "%dms", raw);
        break;
    case FxText::MsTimes5:
        std::snprintf(buf, sizeof buf, "%dms", raw * 5);
        break;
    case FxText::Seconds:
        std::snprintf(buf, sizeof buf, "%d.%ds", raw / 10, raw % 10);
        break;
    case FxText::Plain:
        std::snprintf(buf, sizeof buf, "%d", raw);
        break;
    case FxText::Hz:
        std::snprintf(buf, sizeof buf, "%dHz", raw);
        break;
    case FxText::Percent:
        std::snprintf(buf, sizeof buf, "%d%%", raw);
        break;
    }
    return buf;
}

} // namespace

const char* fx_type_name(int type) {
    const FxType* t = find(type);
    return t ? tr(t->name) : "";
}

const char* fx_param1_name(int type) {
    const FxType* t = find(type);
    // The fallback word is translated too, so an invalid type reads "undef" in English.
    return tr(t ? t->p1_name : "未定义");
}

const char* fx_param2_name(int type) {
    const FxType* t = find(type);
    return tr(t ? t->p2_name : "未定义");
}

std::string format_fx_param1(int type, uint16_t raw) {
    const FxType* t = find(type);
    return t ? text_of(t->p1_text, raw) : std::string();
}

std::string format_fx_param2(int type, uint16_t raw) {
    const FxType* t = find(type);
    return t ? text_of(t->p2_text, raw) : std::string();
}

int fx_param1_max(int type) {
    const FxType* t = find(type);
    return t ? t->p1_max : 0;
}

int fx_param2_max(int type) {
    return find(type) ? PARAM2_MAX : 0;
}

// For PLATE this gives 8 and 80, which read "8ms" and "8.0s".
bool fx_type_defaults(int type, uint16_t& p1, uint16_t& p2) {
    const FxType* t = find(type);
    if (!t) return false;
    p1 = t->p1_default;
    p2 = t->p2_default;
    return true;
}

int fx_unit_first_type(int unit) {
    return unit == 0 ? 1 : FX_CHOICES + 1;
}

// Type 20 is button 3 on unit 1 (20 - 17). On unit 0 the difference is 19, past the last button,
// so the result is -1.
int fx_type_button(int unit, int type) {
    const int n = type - fx_unit_first_type(unit);
    return n >= 0 && n < FX_CHOICES ? n : -1;
}

int fx_button_type(int unit, int button) {
    return button >= 0 && button < FX_CHOICES ? fx_unit_first_type(unit) + button : 0;
}

// Any value of `which` other than 1 means the second parameter.
int fx_param_percent(int which, int type, uint16_t raw) {
    const int max = which == 1 ? fx_param1_max(type) : fx_param2_max(type);
    // Also keeps the division below from dividing by zero.
    if (max <= 0) return -1;
    // Integer division rounds down: 8 of 30 gives 26. A raw 40 of 30 would give 133 and is held at
    // 100.
    return std::min(100, raw * 100 / max);
}
