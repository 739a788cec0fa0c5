// What the mute group page edits: the members and the mute switch of groups 1..3, over the strips
// the page offers (inputs, the stereo inputs and two effect returns, aux buses, the main pair).
#pragma once

#include <cstdint>
#include <vector>

inline constexpr int MUTE_GROUP_PAGE_GROUPS = 3;

// The page's strip grids, top to bottom.
enum MuteGroupGrid : uint8_t {
    MUTE_GRID_INPUTS, // inputs 0..25
    MUTE_GRID_STEREO, // stereo inputs 26, 28, the digital input 32, effects 0 and 1
    MUTE_GRID_BUSES,  // aux buses 0..5
    MUTE_GRID_MAIN,   // the main buses 16 and 17
    MUTE_GRID_COUNT,
};

struct MuteGroupStrip {
    uint8_t kind;
    uint8_t index;
};

// The strips of one grid that get a button: hidden strips and the right half of a fixed stereo
// pair (its left button stands for both) are left out.
std::vector<MuteGroupStrip> mute_group_grid(int grid);

// Whether the strip belongs to the group.
bool mute_group_strip_member(int group, int kind, int index);
// Sets the strip's membership; the left strip of a fixed stereo pair takes its right strip along.
void mute_group_strip_set(int group, int kind, int index, bool on);
// Every strip of every grid in or out of the group.
void mute_group_set_all(int group, bool on);

bool mute_group_muted(int group);
// Switches the group's mute (the datacenter mutes or releases its members) and updates the panel
// lights.
void mute_group_mute_set(int group, bool on);
