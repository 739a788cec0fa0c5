// Which channel and field every parameter id belongs to, the unit table, and the conversions
// between raw words and the numbers a user reads (dB, Hz, ms, ratio, percent).
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/model/param_ids.h"

// Owner kinds of param_id. 1..4 are the strip kinds; 5 and 6 are not strips.
enum ParamOwner : uint8_t {
    OWNER_GLOBAL = 0,
    OWNER_INPUT = 1,
    OWNER_FX = 2,
    OWNER_BUS = 3,
    OWNER_DCA = 4,
    OWNER_MUTE_GROUP = 5,
    OWNER_CHANNEL_GROUP = 6,
};

// Field codes are one byte and unique across owners. These three mean the same role on every
// strip kind; param_id maps them to the kind's own field.
inline constexpr uint8_t FIELD_FADER = 252;
inline constexpr uint8_t FIELD_ON = 253;
inline constexpr uint8_t FIELD_CUE = 254;

// Input channel fields (0..71).
inline constexpr uint8_t FIELD_IN_PHANTOM = 1; // +48 V, non-zero = on
inline constexpr uint8_t FIELD_IN_GATE_ON = 2;
inline constexpr uint8_t FIELD_IN_GATE_THRESH = 3; // unit 5
inline constexpr uint8_t FIELD_IN_GAIN = 8;        // preamp gain 0..60
inline constexpr uint8_t FIELD_IN_POLARITY = 9;    // 0 = reversed
inline constexpr uint8_t FIELD_IN_ON = 10;         // 0 = muted
inline constexpr uint8_t FIELD_IN_PAN = 11;
inline constexpr uint8_t FIELD_IN_FADER = 12;
inline constexpr uint8_t FIELD_IN_SEND_BUS0 = 13; // 13..30: sends to buses 0..17
inline constexpr uint8_t FIELD_IN_CUE = 31;       // 31, 32: cue pair
inline constexpr uint8_t FIELD_IN_SEND_FX0 = 33;  // 33..36: sends to effect units 0..3
inline constexpr uint8_t FIELD_IN_COMP_ON = 39;
inline constexpr uint8_t FIELD_IN_COMP_RATIO = 40;
inline constexpr uint8_t FIELD_IN_COMP_ATTACK = 41;
inline constexpr uint8_t FIELD_IN_COMP_RELEASE = 42;
inline constexpr uint8_t FIELD_IN_COMP_THRESH = 43;
inline constexpr uint8_t FIELD_IN_EQ_ON = 46; // 0 = bypassed
inline constexpr uint8_t FIELD_IN_HPF_CODE = 48;
inline constexpr uint8_t FIELD_IN_HPF_FREQ = 49;
inline constexpr uint8_t FIELD_IN_LPF_CODE = 50;
inline constexpr uint8_t FIELD_IN_LPF_FREQ = 51;
inline constexpr uint8_t FIELD_IN_EQ_BAND0 = 52; // 5 bands of 4: raw, frequency, gain, Q

// Output bus fields (72..180).
inline constexpr uint8_t FIELD_BUS_FADER = 72;
inline constexpr uint8_t FIELD_BUS_ON = 74;
inline constexpr uint8_t FIELD_BUS_CUE = 84; // 84, 85: cue pair
inline constexpr uint8_t FIELD_BUS_HPF_CODE = 89;
inline constexpr uint8_t FIELD_BUS_HPF_FREQ = 90;
inline constexpr uint8_t FIELD_BUS_LPF_CODE = 91;
inline constexpr uint8_t FIELD_BUS_LPF_FREQ = 92;
inline constexpr uint8_t FIELD_BUS_EQ_BAND0 = 93;   // 7 bands of 4 (units 22..24)
inline constexpr uint8_t FIELD_BUS_GEQ_BAND0 = 121; // 15 bands of 4 (units 25..27)

// Effect unit fields (181..234).
inline constexpr uint8_t FIELD_FX_FADER = 181; // return level
inline constexpr uint8_t FIELD_FX_ON = 182;
inline constexpr uint8_t FIELD_FX_SEND_BUS0 = 183; // 183..200: sends to buses 0..17
inline constexpr uint8_t FIELD_FX_CUE = 201;       // 201, 202: cue pair
inline constexpr uint8_t FIELD_FX_EQ_ON = 203;
inline constexpr uint8_t FIELD_FX_HPF_CODE = 205;
inline constexpr uint8_t FIELD_FX_HPF_FREQ = 206;
inline constexpr uint8_t FIELD_FX_LPF_CODE = 207;
inline constexpr uint8_t FIELD_FX_LPF_FREQ = 208;
inline constexpr uint8_t FIELD_FX_EQ_BAND0 = 209; // 5 bands of 4
inline constexpr uint8_t FIELD_FX_TYPE = 229;     // 1..32
inline constexpr uint8_t FIELD_FX_PARAM1 = 230;
inline constexpr uint8_t FIELD_FX_PARAM2 = 231;
inline constexpr uint8_t FIELD_FX_PROGRAM = 234; // 1..16 factory, 17..32 user

// DCA group fields (235..243).
inline constexpr uint8_t FIELD_DCA_FADER = 236;
inline constexpr uint8_t FIELD_DCA_ON = 237;
inline constexpr uint8_t FIELD_DCA_CUE = 238;
inline constexpr uint8_t FIELD_DCA_MEMBERS = 239; // 239..243: member bit words over strips

// Mute group fields (244..248) and channel group fields (249..251).
inline constexpr uint8_t FIELD_MUTE_GROUP_ON = 244;
inline constexpr uint8_t FIELD_MUTE_GROUP_MEMBERS = 245; // 245..248: strips 0..63
inline constexpr uint8_t FIELD_CHGROUP_ON = 249;
inline constexpr uint8_t FIELD_CHGROUP_MEMBERS = 250; // 250, 251: strips 0..31

// Which owner, instance and field an id is, and the row of the unit table its value uses.
// Global ids have owner 0, index 0, field 0.
struct ParamAttr {
    uint8_t index;
    uint8_t owner;
    uint8_t field;
    uint8_t unit;
};

// The id of (owner, index, field); PARAM_UNDEF when the combination has no parameter. Index and
// field are not range-checked for owners 1, 3, 4, 5, 6: callers pass valid combinations.
ParamId param_id(int owner, int index, int field);

// Makes the attribute records available; idempotent. Start-up calls it after strips_init.
void param_attrs_init();
ParamAttr param_attr(ParamId id);
uint8_t param_attr_index(ParamId id);
uint8_t param_attr_owner(ParamId id);
uint8_t param_attr_field(ParamId id);
uint8_t param_attr_unit(ParamId id);
// "ID OWNER/INDEX/FIELD NAME", the numbers and the id header's name as the tool's param command
// gives them (e.g. "4000 3/7/12 ID_...") into buf (always terminated); without a loaded id header
// (or past its end) the name is left out.
void param_label(ParamId id, char* buf, size_t size);

// EQ band number of an EQ field code, -1 for a field outside the banded ranges.
int eq_band_of_field(int field);

// One row of the unit table. Ranges are in scaled units (display value × scale).
struct UnitRow {
    int32_t scale; // raw steps per displayed unit; 0 marks an empty row
    int32_t step;  // scaled step of a linear nudge
    int32_t min;
    int32_t max;
    int32_t decimals;   // 0, 1 or 2
    const char* suffix; // nullptr = no suffix
    int32_t drag_px;    // drag distance for one step on an arrow pad; 0 = use 5
};
inline constexpr int UNIT_ROW_COUNT = 46;

// Unit rows by what they hold (the numbers are the rows of the unit table).
inline constexpr int UNIT_RAW = 0;
inline constexpr int UNIT_SWITCH = 1;
inline constexpr int UNIT_PAN = 2;        // raw 0..200, 100 = centre
inline constexpr int UNIT_GAIN = 3;       // preamp gain 0..60
inline constexpr int UNIT_GATE_DB = 5;    // raw = -dB
inline constexpr int UNIT_CHOICE = 8;     // one of 2, 4, 6, 8, 16, 32
inline constexpr int UNIT_THRESHOLD = 10; // sign-and-magnitude tenths of dB
inline constexpr int UNIT_ATTACK = 11;
inline constexpr int UNIT_RATIO = 12; // tenths: 40 is 1:4
inline constexpr int UNIT_RELEASE = 13;
inline constexpr int UNIT_GAIN_DB = 14;
inline constexpr int UNIT_LEVEL = 15;      // fader level word
inline constexpr int UNIT_SEND_LEVEL = 16; // send level word (bit 15 = P mark)
inline constexpr int UNIT_CUE = 17;
inline constexpr int UNIT_HPF_CODE = 18;
inline constexpr int UNIT_LPF_CODE = 19;
inline constexpr int UNIT_HPF_FREQ = 20;
inline constexpr int UNIT_LPF_FREQ = 21;
inline constexpr int UNIT_EQ_FREQ = 22;
inline constexpr int UNIT_EQ_GAIN = 23; // raw 500 = 0 dB, tenths
inline constexpr int UNIT_EQ_Q = 24;    // hundredths
inline constexpr int UNIT_GEQ_FREQ = 25;
inline constexpr int UNIT_GEQ_GAIN = 26;
inline constexpr int UNIT_GEQ_Q = 27;
inline constexpr int UNIT_FX_TYPE = 28;
inline constexpr int UNIT_FX_PARAM1 = 29;
inline constexpr int UNIT_FX_PARAM2 = 30;
inline constexpr int UNIT_FX_PROGRAM = 33;
inline constexpr int UNIT_DELAY = 39;    // tenths of ms
inline constexpr int UNIT_POLARITY = 40; // 0 = reversed
inline constexpr int UNIT_OFF_1_3 = 41;
inline constexpr int UNIT_PERCENT = 44;

// Row n, or row 0 for an empty row and for n outside 0..45.
const UnitRow& unit_row(int n);
const UnitRow& param_unit_row(ParamId id);
// The row's drag_px, 5 when the row holds 0.
int param_drag_px(ParamId id);

// The integer nearest to x, halves away from zero.
long nearest_int(double x);

double raw_to_display(int unit, uint16_t raw);
int display_to_raw(int unit, double x);
// display_to_raw of x limited first to the unit's range: a value from a drag or a graph never
// leaves the range (a gate level above 0 dB would otherwise become a negative raw word).
int display_to_raw_clamped(int unit, double x);
// Index of a value for linear stepping: unit 8 maps 2,4,6,8,16,32 to 0..5, others
// nearest(display × scale).
int step_index_of(int unit, uint16_t raw);

// Position of a value on a bar or knob, 0..100.
int param_percent(int unit, uint16_t raw);

// Level words (faders, sends, cues): bits 0..13 level (0 = -inf, 1200 = 0 dB, 1300 = +10 dB),
// bit 14 off flag, bit 15 the "P" mark.
inline constexpr uint16_t LEVEL_MASK = 0x3FFF;
inline constexpr uint16_t LEVEL_OFF_FLAG = 0x4000;
inline constexpr uint16_t LEVEL_P_FLAG = 0x8000;
inline constexpr uint16_t LEVEL_FLAGS = 0xC000;
inline constexpr uint16_t LEVEL_0DB = 1200;
inline constexpr uint16_t LEVEL_MAX = 1300;

// Bit 14 clear and a non-zero level.
constexpr bool level_is_active(uint16_t w) {
    return (w & LEVEL_OFF_FLAG) == 0 && (w & LEVEL_MASK) != 0;
}
constexpr uint16_t level_bits(uint16_t w) {
    return w & LEVEL_MASK;
}
// Level bits to 0 dB, flags kept.
constexpr uint16_t level_set_0db(uint16_t w) {
    return static_cast<uint16_t>((w & LEVEL_FLAGS) | LEVEL_0DB);
}
constexpr uint16_t level_set_p(uint16_t w) {
    return static_cast<uint16_t>(w | LEVEL_P_FLAG);
}
constexpr uint16_t level_clear_p(uint16_t w) {
    return static_cast<uint16_t>(w & ~LEVEL_P_FLAG);
}
// Replaces the level bits, keeping both flags.
constexpr uint16_t level_with_bits(uint16_t w, uint16_t level) {
    return static_cast<uint16_t>((w & LEVEL_FLAGS) | (level & LEVEL_MASK));
}

// Segment level 0..12 of one meter byte (a signed dB value).
int meter_level(uint8_t b);
