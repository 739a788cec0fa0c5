// Linking and unlinking two neighbouring inputs (0 & 1, 2 & 3, …) as a stereo pair from an input's
// page: linking makes the partner a copy of this channel, unlinking centres both pans.
#pragma once

// The other channel of the pair.
inline int input_pair_partner(int index) {
    return index ^ 1;
}
// Whether linking from `index` would switch the partner's phantom power (+48 V), which the
// operator confirms first: a condenser on the partner may be damaged or a ribbon harmed.
bool input_pair_link_changes_phantom(int index);
// Copies every field of `index` but the pans onto the partner (only values that differ are
// written), pans the even channel hard left and the odd one hard right, then sets the link bit.
void input_pair_link(int index);
// Clears the link bit and centres both pans.
void input_pair_unlink(int index);
