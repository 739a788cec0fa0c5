// The strips' live state in the datacenter: user names, the mixer's stereo links, colours and
// icons. The fixed layout of the strips is the model's (app/model/strips.h).
#pragma once

#include <cstdint>

// The user name from the datacenter's name store when not empty, else the default name.
const char* strip_display_name(int kind, int index);

// The mixer's live stereo links (datacenter words PARAM_INPUT_LINKS / PARAM_BUS_LINKS).
bool input_pair_linked(int index);
bool bus_pair_linked(int index);
bool pair_linked(int kind, int index); // inputs and buses only
void pair_link_set(int kind, int index, bool on);
bool pair_is_left_of_link(int kind, int index);

// Colour number 0..8 (0 when out of range); icon number (0 when not below the number of
// channel icons the resources hold, see ui_hooks().channel_icon_count).
uint16_t strip_color_get(int kind, int index);
uint16_t strip_icon_get(int kind, int index);
void strip_icon_set(int kind, int index, uint16_t n);
