// DCA, mute and channel group membership, and the cue (solo) rules of the strips.
// Member bit n of a group is bit n mod 16 of member word n / 16, n being the strip number.
#pragma once

#include <cstdint>

bool dca_member(int group, int strip);
bool mute_group_has(int group, int strip);
bool channel_group_has(int group, int strip);

// Set or clear the member bit with dc_set; when the strip is an input or bus whose live stereo
// link is on, the partner strip gets the same change.
void dca_member_set(int group, int strip, bool on);
void mute_group_member_set(int group, int strip, bool on);

// Whether the strip's cue is on. The right strip of a fixed stereo pair reads its second cue
// field; the main buses read their own field of the bus cue pair.
bool cue_active(int kind, int index);
// Switches the strip's cue: level bits 1200 when on, 0 when off, flags kept.
void cue_set(int kind, int index, bool on);
// Switches a DCA group's cue. Switching on first switches off every other cue of the console.
void dca_cue_set(int group, bool on);
bool dca_cue_active(int group);
// What a strip's solo button does: toggles the strip's cue and, when it became active, switches
// off every active DCA cue. Returns the new state.
bool strip_solo_toggle(int kind, int index);
