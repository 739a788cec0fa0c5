#include "app/protocol/strip_state.h"

#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/ui_hooks.h"

#include <cstdio>

namespace {

// strip_display_name's answer; overwritten by its next call.
char g_display_name[DC_NAME_LEN + 16];

bool link_bit(ParamId word, int index) {
    if (index < 0) return false;
    unsigned bit = static_cast<unsigned>(index / 2);
    return bit < 16 && (dc_get(word) >> bit) & 1u;
}

} // namespace

const char* strip_display_name(int kind, int index) {
    const char* user = strip_name_get(strip_number(kind, index));
    if (user && user[0]) {
        std::snprintf(g_display_name, sizeof g_display_name, "%s", user);
        return g_display_name;
    }
    return strip_default_name(kind, index);
}

bool input_pair_linked(int index) {
    return link_bit(PARAM_INPUT_LINKS, index);
}

bool bus_pair_linked(int index) {
    return link_bit(PARAM_BUS_LINKS, index);
}

bool pair_linked(int kind, int index) {
    if (kind == STRIP_INPUT) return input_pair_linked(index);
    if (kind == STRIP_BUS) return bus_pair_linked(index);
    return false;
}

void pair_link_set(int kind, int index, bool on) {
    ParamId word;
    if (kind == STRIP_INPUT)
        word = PARAM_INPUT_LINKS;
    else if (kind == STRIP_BUS)
        word = PARAM_BUS_LINKS;
    else
        return;
    if (index < 0 || index / 2 >= 16) return;
    uint16_t bit = static_cast<uint16_t>(1u << (index / 2));
    uint16_t v = dc_get(word);
    dc_set(word, on ? static_cast<uint16_t>(v | bit) : static_cast<uint16_t>(v & ~bit));
}

bool pair_is_left_of_link(int kind, int index) {
    return pair_linked(kind, index) && index % 2 == 0;
}

uint16_t strip_color_get(int kind, int index) {
    // A bad (kind, index) has no strip; strip_number would answer 0 and read strip 0's word.
    if (!strip_index_valid(kind, index)) return 0;
    int strip = strip_number(kind, index);
    uint16_t v = dc_get(static_cast<ParamId>(PARAM_STRIP_COLOR_BASE + strip));
    return v < STRIP_COLOR_COUNT ? v : 0;
}

uint16_t strip_icon_get(int kind, int index) {
    // A bad (kind, index) has no strip; strip_number would answer 0 and read strip 0's word.
    if (!strip_index_valid(kind, index)) return 0;
    int strip = strip_number(kind, index);
    // Without a screen there are no icons, so every stored number reads as "no icon".
    const auto& count_hook = ui_hooks().channel_icon_count;
    int count = count_hook ? count_hook() : 0;
    uint16_t v = dc_get(static_cast<ParamId>(PARAM_STRIP_ICON_BASE + strip));
    return static_cast<int>(v) < count ? v : 0;
}

void strip_icon_set(int kind, int index, uint16_t n) {
    // Never write another strip's icon for a bad (kind, index).
    if (!strip_index_valid(kind, index)) return;
    int strip = strip_number(kind, index);
    dc_set(static_cast<ParamId>(PARAM_STRIP_ICON_BASE + strip), n);
}
