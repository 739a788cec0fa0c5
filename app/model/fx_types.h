// The 32 effect programs and their two parameters: names, value texts, ranges and defaults.
// A type outside 1..32 has the name "", parameter names "未定义", empty texts and maximum 0.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int FX_TYPE_COUNT = 32;

// Translated names.
const char* fx_type_name(int type);
const char* fx_param1_name(int type);
const char* fx_param2_name(int type);

// Value texts; they always carry their suffix ("ms", "s", "Hz", "%").
std::string format_fx_param1(int type, uint16_t raw);
std::string format_fx_param2(int type, uint16_t raw);

// Largest raw value of each parameter (0 for an invalid type).
int fx_param1_max(int type);
int fx_param2_max(int type);

// The parameter values written together with a newly chosen type; false outside 1..32
// (p1 and p2 then stay untouched).
bool fx_type_defaults(int type, uint16_t& p1, uint16_t& p2);

// The choosers of an effect unit (program and type) hold sixteen buttons: unit 0 offers types
// 1..16, the other units 17..32. Programs 1..16 are the factory programs, 17..32 user programs.
inline constexpr int FX_CHOICES = 16;
int fx_unit_first_type(int unit);
// Button 0..15 of the unit's chooser that shows `type`; -1 when the unit does not offer the type
// (0, a damaged value, or a type of the other range), so nothing is pre-selected for it.
int fx_type_button(int unit, int type);
// The type button 0..15 stands for on the unit's chooser; 0 for a button outside 0..15.
int fx_button_type(int unit, int button);
inline bool fx_program_is_user(int program) {
    return program > FX_CHOICES && program <= 2 * FX_CHOICES;
}

// Bar length 0..100 of a parameter value (which = 1 or 2); -1 when the type has no range. A value
// above the type's maximum (the mixer may report one) fills the bar and no more.
int fx_param_percent(int which, int type, uint16_t raw);
