// Numbers written as text in build-time constants and technician input (identity codes).
#pragma once

#include <cstdint>

// Leading white space is skipped. All remaining characters decimal digits: read as decimal;
// otherwise read as hexadecimal with an optional "0x"/"0X" prefix. Returns 0 for an empty text,
// for any trailing character that is not part of the number (including white space) and when
// the value does not fit in 32 bits. A null text gives 0.
// Not to be confused with the unit-aware value parser of value_parse.h (different signature).
uint32_t parse_number(const char* text);
