// Editing a DCA group's membership the way the DCA page offers it: one button per strip of the
// fader layers, a stereo strip's button standing for both of its channels.
#pragma once

#include <cstdint>

// The button of (kind, index) tapped: the new state is the opposite of the strip's membership,
// and a fixed stereo pair's right channel always gets the same state as its left one (so a pair
// that was split, by a mixer or an old console, is joined again). Returns the new state.
bool dca_member_toggle(int group, int kind, int index);

// Empties the group: every member word of the 64 strips is written as 0, so members without a
// button on the page (the main buses, effects 3 and 4) leave too.
void dca_clear(int group);

// The kind lock: a group holds one kind of strip, so once it has a member only buttons of the
// kinds it already holds can be used. member_kinds: bit (1 << kind) for every kind held.
inline bool dca_kind_open(uint8_t member_kinds, int kind) {
    return member_kinds == 0 || (member_kinds >> kind & 1) != 0;
}
