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
