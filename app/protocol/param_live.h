// The model's conversions applied to the datacenter's current values: what a page shows for an
// id now, and the one way an operator's step or typed text reaches the mixer.
#pragma once

#include "app/model/param_ids.h"

#include <cstdint>
#include <string>

// raw_to_display of the id's unit and its current datacenter value.
double param_display_value(ParamId id);

// step_index_of the current datacenter value.
int param_step_index(ParamId id);

// param_percent of the current datacenter value.
int param_percent_of(ParamId id);

// The text of the id's current value. Effect parameters 1 and 2 are formatted by the effect
// type of the same unit.
std::string format_param(ParamId id);
std::string format_param_bare(ParamId id);

// param_step_from with the current value (and the unit's effect type) from the datacenter.
uint16_t param_step(ParamId id, int direction, int mode);

// Steps the id and writes the result with dc_set when it differs from the current value.
// Ids above the last parameter are never written.
void param_nudge(ParamId id, int direction, int mode);

// parse_param_text_with the id's current datacenter value.
uint16_t parse_param_text(const char* text, ParamId id, int mode);
