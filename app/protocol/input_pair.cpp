/*
 * Joins two neighbouring inputs into a stereo pair and separates them again by writing datacenter
 * parameters. Linking and unlinking do nothing unless both channels are valid, and each holds one
 * UndoGroup across its writes so they are undone as one step. The phantom check only reads, so it
 * can be asked before linking.
 */
#include "app/protocol/input_pair.h"

#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/strip_state.h"
#include "app/protocol/undo_journal.h"

namespace {

constexpr int INPUT_FIELDS = 72;
constexpr uint16_t PAN_LEFT = 0, PAN_CENTRE = 100, PAN_RIGHT = 200;

ParamId in(int index, int field) {
    return param_id(STRIP_INPUT, index, field);
}

bool pair_valid(int index) {
    return strip_index_valid(STRIP_INPUT, index) && strip_index_valid(STRIP_INPUT, input_pair_partner(index));
}

} // namespace

bool input_pair_link_changes_phantom(int index) {
    if (!pair_valid(index)) return false;
    const bool mine = dc_get(in(index, FIELD_IN_PHANTOM)) != 0;
    const bool theirs = dc_get(in(input_pair_partner(index), FIELD_IN_PHANTOM)) != 0;
    return mine != theirs;
}

void input_pair_link(int index) {
    if (!pair_valid(index)) return;
    UndoGroup step("链接", strip_number(STRIP_INPUT, index));
    const int partner = input_pair_partner(index);
    for (int f = 0; f < INPUT_FIELDS; ++f) {
        const ParamId from = in(index, f);
        // Found by unit rather than by field number; the pair gets its own opposite pans after the
        // loop.
        if (param_attr_unit(from) == UNIT_PAN) continue;
        const uint16_t v = dc_get(from);
        if (dc_get(in(partner, f)) != v) dc_set(in(partner, f), v);
    }
    // Either channel may start the link: index 4 and index 5 both give 4 here, so 4 goes left and
    // 5 right.
    const int even = index & ~1;
    dc_set(in(even, FIELD_IN_PAN), PAN_LEFT);
    dc_set(in(even + 1, FIELD_IN_PAN), PAN_RIGHT);
    pair_link_set(STRIP_INPUT, index, true);
}

void input_pair_unlink(int index) {
    if (!pair_valid(index)) return;
    UndoGroup step("取消链接", strip_number(STRIP_INPUT, index));
    pair_link_set(STRIP_INPUT, index, false);
    dc_set(in(index, FIELD_IN_PAN), PAN_CENTRE);
    dc_set(in(input_pair_partner(index), FIELD_IN_PAN), PAN_CENTRE);
}
