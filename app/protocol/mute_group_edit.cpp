/*
 * Builds the button grids of the mute group page from a constant table of strip ranges, and reads
 * and writes group membership and mute. mute_group_set_all walks the same grids as the page, so a
 * strip without a button is reached only as the right half of a pair. A group outside 0..2 reads
 * as false and changes nothing.
 */
#include "app/protocol/mute_group_edit.h"

#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/groups.h"
#include "app/protocol/panel.h"
#include "app/protocol/undo_journal.h"

namespace {

struct GridRange {
    uint8_t kind;
    // Both ends are included, so a single strip has first equal to last.
    uint8_t first, last;
};
// Rows of one grid; a grid is one or more ranges in order.
struct GridDef {
    GridRange ranges[4];
    int count;
};
constexpr GridDef GRIDS[MUTE_GRID_COUNT] = {
    {{{STRIP_INPUT, 0, 25}}, 1},
    {{{STRIP_INPUT, 26, 26}, {STRIP_INPUT, 28, 28}, {STRIP_INPUT, INPUT_DIGI, INPUT_DIGI}, {STRIP_FX, 0, 1}},
     4},
    {{{STRIP_BUS, 0, 5}}, 1},
    {{{STRIP_BUS, BUS_MAIN_L, BUS_MAIN_R}}, 1},
};

bool valid_group(int group) {
    return group >= 0 && group < MUTE_GROUP_PAGE_GROUPS;
}

} // namespace

std::vector<MuteGroupStrip> mute_group_grid(int grid) {
    std::vector<MuteGroupStrip> out;
    if (grid < 0 || grid >= MUTE_GRID_COUNT) return out;
    const GridDef& g = GRIDS[grid];
    for (int r = 0; r < g.count; ++r)
        for (int i = g.ranges[r].first; i <= g.ranges[r].last; ++i) {
            const uint8_t kind = g.ranges[r].kind;
            if (strip_is_hidden(kind, i) || strip_is_link_second(kind, i)) continue;
            out.push_back({kind, static_cast<uint8_t>(i)});
        }
    return out;
}

bool mute_group_strip_member(int group, int kind, int index) {
    return valid_group(group) && mute_group_has(group, strip_number(kind, index));
}

void mute_group_strip_set(int group, int kind, int index, bool on) {
    if (!valid_group(group)) return;
    const int strip = strip_number(kind, index);
    UndoGroup step("静音编组", strip);
    mute_group_member_set(group, strip, on);
    // The right strip has no button of its own, so it is written here; its strip number is one
    // above the left one's.
    if (strip_is_link_first(kind, index)) mute_group_member_set(group, strip + 1, on);
}

void mute_group_set_all(int group, bool on) {
    // Opened around the whole loop, while mute_group_strip_set opens one of its own for each
    // strip.
    UndoGroup step(on ? "全部选择" : "全部取消");
    for (int grid = 0; grid < MUTE_GRID_COUNT; ++grid)
        for (const MuteGroupStrip& s : mute_group_grid(grid))
            mute_group_strip_set(group, s.kind, s.index, on);
}

bool mute_group_muted(int group) {
    return valid_group(group) && dc_get(param_id(OWNER_MUTE_GROUP, group, FIELD_MUTE_GROUP_ON)) != 0;
}

void mute_group_mute_set(int group, bool on) {
    if (!valid_group(group)) return;
    dc_set(param_id(OWNER_MUTE_GROUP, group, FIELD_MUTE_GROUP_ON), on ? 1 : 0);
    panel_update();
}
