// The strip model: the 64 strip numbers of inputs, effect returns, output buses and DCA groups,
// the fixed slot table built from the three fader layers, stereo pairing, default and short
// names, meter words, and the per-strip icon and colour parameters.
#pragma once

#include "app/model/param_ids.h"

#include <cstdint>

enum StripKind : uint8_t {
    STRIP_NONE = 0,
    STRIP_INPUT = 1, // 34 inputs, strips 0..33; 26..33 are the stereo inputs, 32/33 "DIGI"
    STRIP_FX = 2,    // 4 effect returns, strips 34..37
    STRIP_BUS = 3,   // 18 buses, strips 38..55; 16/17 are main left/right
    STRIP_DCA = 4,   // 8 DCA groups, strips 56..63
};

inline constexpr int STRIP_COUNT = 64;
inline constexpr int INPUT_COUNT = 34;
inline constexpr int FX_COUNT = 4;
inline constexpr int BUS_COUNT = 18;
inline constexpr int DCA_COUNT = 8;
inline constexpr int BUS_MAIN_L = 16;
inline constexpr int BUS_MAIN_R = 17;
inline constexpr int INPUT_DIGI = 32;

// First strip number of each kind (index 0 = no kind).
inline constexpr uint8_t STRIP_BASE[5] = {0, 0, 34, 38, 56};

// Per-strip icon number (5206 + strip) and colour number 0..8 (5141 + strip).
inline constexpr ParamId PARAM_STRIP_COLOR_BASE = 5141;
inline constexpr ParamId PARAM_STRIP_ICON_BASE = 5206;
inline constexpr int STRIP_COLOR_COUNT = 9;

// The strip whose icon number `id` holds; -1 for any other id. There are 64 icon ids
// (5206..5269); the preset's 65th word after them belongs to no strip.
inline int strip_of_icon_param(ParamId id) {
    return id >= PARAM_STRIP_ICON_BASE && id < PARAM_STRIP_ICON_BASE + STRIP_COUNT
               ? id - PARAM_STRIP_ICON_BASE
               : -1;
}

// One of the 64 slots (index = strip number). Reset values: kind 0, index 0, link 0,
// layer/pos/fader_pos -1, no_number 0.
struct StripSlot {
    uint8_t kind;      // StripKind, 0 = empty slot
    uint8_t index;     // index within the kind
    uint8_t link;      // 0 unpaired, 1 left strip of a stereo pair, 2 right strip
    int8_t layer;      // fader layer 0..2 showing the strip, -1 none
    int8_t pos;        // position in that layer's entry list
    int8_t fader_pos;  // position used to find the strip by layer position; -1 for effect strips
    uint8_t no_number; // non-zero: skipped when display numbers are counted
};

struct LayerEntry {
    uint8_t kind;
    uint8_t index;
    uint8_t stereo; // non-zero: a stereo pair starting at index
    uint8_t no_number;
};

struct LayerDef {
    const char* name; // "CH1-13", "CH14-26", "ST-FX-AUX"
    const LayerEntry* entries;
    int count;
};

inline constexpr int LAYER_COUNT = 3;

// Whether `index` names a channel of that kind: inputs 0..33, effects 0..3, buses 0..17,
// DCA groups 0..7. Pages refuse to open for anything else.
inline bool strip_index_valid(int kind, int index) {
    static constexpr int COUNTS[5] = {0, INPUT_COUNT, FX_COUNT, BUS_COUNT, DCA_COUNT};
    return kind >= STRIP_INPUT && kind <= STRIP_DCA && index >= 0 && index < COUNTS[kind];
}

// Builds the slot table and display numbers; a second call does nothing.
void strips_init();
// Forgets the built tables so the next strips_init builds them again (tests).
void strips_reset();

// index + base of the kind, low byte; 0 for a kind outside 1..4.
uint8_t strip_number(int kind, int index);
// Kind and index of a strip; false (kind 0) for strip > 63 or an empty slot.
bool strip_lookup(int strip, uint8_t* kind, uint8_t* index);
// The slot of a strip (nullptr for strip outside 0..63).
const StripSlot* strip_slot(int strip);

int layer_count();
const LayerDef* layer_def(int layer); // nullptr outside 0..2
// Entry pos of a layer; false when layer > 2 or pos >= count.
bool layer_entry(int layer, int pos, uint8_t* kind, uint8_t* index);
// First entry of the layer whose slot has this fader_pos (-1 never matches).
bool layer_find_pos(int layer, int fader_pos, uint8_t* kind, uint8_t* index);
// Layer of the strip or -1 (also for strip > 63); writes fader_pos when not null.
int strip_layer(int strip, int* fader_pos);
bool strip_is_hidden(int kind, int index);
// Slots 0..25 that count for display numbers (26 with the fixed layout); cached.
int visible_input_count();
// Display number (0-based) of input 0..29 (display slot 0..29) or bus 0..5 (slot 30..35); -1 none.
int strip_display_number(int slot);

// The fixed pairing of the layer layout.
bool strip_is_link_first(int kind, int index);
bool strip_is_link_second(int kind, int index);
// True when the strip is part of a pair; *is_first 1 for the left strip, 0 for the right one.
bool strip_link_side(int kind, int index, uint8_t* is_first);

// Names. Each returns its own static buffer, overwritten by its next call.
const char* strip_default_name(int kind, int index); // translated ("CH5", "FX1", "MAIN" …)
const char* strip_short_name(int kind, int index);   // "5", "FX1", "L", "A3", "D2" …

// Meter word of a strip; *odd = 1 when the strip's level is the word's high byte.
// PARAM_NONE for kinds without meters.
ParamId meter_param_of(int kind, int index, uint8_t* odd);
// Ids 2..52 and 2854..2879: meter words, requested by meter timers and never announced.
bool is_meter_param(ParamId id);
