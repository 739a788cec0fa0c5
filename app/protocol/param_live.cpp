/*
 * Joins the model's conversion functions to the live datacenter: each call looks up the id's unit
 * or effect type where needed, reads the current value and passes both on. Nothing is cached here,
 * so results follow the datacenter from call to call. Stepping computes a new value first, and
 * only param_nudge writes one back.
 */
#include "app/protocol/param_live.h"

#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/param_step.h"
#include "app/model/value_parse.h"
#include "app/protocol/datacenter.h"

namespace {

int fx_type_of(ParamId id) {
    return dc_get(param_id(OWNER_FX, param_attr_index(id), FIELD_FX_TYPE));
}

} // namespace

double param_display_value(ParamId id) {
    return raw_to_display(param_attr_unit(id), dc_get(id));
}

int param_step_index(ParamId id) {
    return step_index_of(param_attr_unit(id), dc_get(id));
}

int param_percent_of(ParamId id) {
    return param_percent(param_attr_unit(id), dc_get(id));
}

std::string format_param(ParamId id) {
    return format_param_raw(id, dc_get(id), fx_type_of(id), false);
}

std::string format_param_bare(ParamId id) {
    return format_param_raw(id, dc_get(id), fx_type_of(id), true);
}

uint16_t param_step(ParamId id, int direction, int mode) {
    const int unit = param_attr_unit(id);
    // Only the effect parameters depend on the unit's effect type.
    const int fx_type =
        unit == 29 || unit == 30 ? dc_get(param_id(OWNER_FX, param_attr_index(id), FIELD_FX_TYPE)) : 0;
    return param_step_from(id, dc_get(id), direction, mode, fx_type);
}

void param_nudge(ParamId id, int direction, int mode) {
    // The bound is checked before param_step, which already looks up the id's attributes and its
    // current value.
    if (id >= PARAM_COUNT) return;
    const uint16_t v = param_step(id, direction, mode);
    if (v != dc_get(id)) dc_set(id, v);
}

uint16_t parse_param_text(const char* text, ParamId id, int mode) {
    return parse_param_text_with(text, id, mode, dc_get(id));
}
