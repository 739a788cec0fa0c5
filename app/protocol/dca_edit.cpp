/*
 * Turns a tap on a strip's button, or the clearing of a whole group, into membership writes,
 * checking the group's range first and opening the UndoGroup before any write.
 */
#include "app/protocol/dca_edit.h"

#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/groups.h"
#include "app/protocol/undo_journal.h"

namespace {

constexpr int MEMBER_WORDS = STRIP_COUNT / 16;

} // namespace

bool dca_member_toggle(int group, int kind, int index) {
    if (group < 0 || group >= DCA_COUNT || !strip_index_valid(kind, index)) return false;
    const int strip = strip_number(kind, index);
    UndoGroup step("成员", strip_number(STRIP_DCA, group));
    const bool on = !dca_member(group, strip);
    dca_member_set(group, strip, on);
    // The state was fixed before the left write, so a pair held as left in, right out ends with
    // both out.
    if (strip_is_link_first(kind, index)) dca_member_set(group, strip_number(kind, index + 1), on);
    return on;
}

void dca_clear(int group) {
    if (group < 0 || group >= DCA_COUNT) return;
    UndoGroup step("全部取消", strip_number(STRIP_DCA, group));
    for (int w = 0; w < MEMBER_WORDS; ++w) dc_set(param_id(OWNER_DCA, group, FIELD_DCA_MEMBERS + w), 0);
}
