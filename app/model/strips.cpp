/*
 * Keeps a table of mixer strips, indexed by strip number, and answers where a strip sits, how it
 * is paired, what it is called and where its meter is. strips_init fills the table from the
 * constant layer lists and has to run before the lookups mean anything. Queries by kind and index
 * mostly go through slot_of, which refuses invalid pairs. The name functions write into buffers in
 * the shared state, so a returned name lasts until the next call of the same function or a reset.
 */
#include "app/model/strips.h"

#include "app/model/lang.h"

#include <cstdio>
#include <iterator>

namespace {

// List order is screen order: an entry's place in its list becomes its position on the layer.
constexpr LayerEntry LAYER0[] = {
    {1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 0, 0}, {1, 3, 0, 0},  {1, 4, 0, 0},  {1, 5, 0, 0},  {1, 6, 0, 0},
    {1, 7, 0, 0}, {1, 8, 0, 0}, {1, 9, 0, 0}, {1, 10, 0, 0}, {1, 11, 0, 0}, {1, 12, 0, 0},
};
constexpr LayerEntry LAYER1[] = {
    {1, 13, 0, 0}, {1, 14, 0, 0}, {1, 15, 0, 0}, {1, 16, 0, 0}, {1, 17, 0, 0}, {1, 18, 0, 0}, {1, 19, 0, 0},
    {1, 20, 0, 0}, {1, 21, 0, 0}, {1, 22, 0, 0}, {1, 23, 0, 0}, {1, 24, 0, 0}, {1, 25, 0, 0},
};
// A stereo pair is listed by its first half alone; strips_init adds the second half.
constexpr LayerEntry LAYER2[] = {
    {1, 26, 1, 0}, {1, 28, 1, 0}, {1, 32, 1, 0}, {4, 0, 0, 0}, {4, 1, 0, 0},
    {4, 2, 0, 0},  {4, 3, 0, 0},  {3, 0, 0, 0},  {3, 1, 0, 0}, {3, 2, 0, 0},
    {3, 3, 0, 0},  {3, 4, 0, 0},  {3, 5, 0, 0},  {2, 0, 0, 0}, {2, 1, 0, 0},
};
constexpr LayerDef LAYERS[LAYER_COUNT] = {
    {"CH1-13", LAYER0, static_cast<int>(std::size(LAYER0))},
    {"CH14-26", LAYER1, static_cast<int>(std::size(LAYER1))},
    {"ST-FX-AUX", LAYER2, static_cast<int>(std::size(LAYER2))},
};

// Display numbers: entries 0..29 for inputs 0..29, 30..35 for buses 0..5.
constexpr int DISPLAY_COUNT = 36;
constexpr int DISPLAY_BUS_FIRST = 30;

// A negative visible_inputs means not counted yet. Long and short names have separate buffers, so
// one of each can be held at the same time.
struct StripState {
    bool built = false;
    StripSlot slots[STRIP_COUNT];
    int8_t display[DISPLAY_COUNT];
    int visible_inputs = -1;
    char default_name[48];
    char short_name[16];
};
StripState g_strips;

// Kind 0 marks a slot as empty, which strip_lookup reports as not found.
constexpr StripSlot RESET_SLOT = {0, 0, 0, -1, -1, -1, 0};

// An index beyond its kind would land on another kind's slot through the low byte of the strip
// number; such a (kind, index) has no slot.
const StripSlot* slot_of(int kind, int index) {
    if (!strip_index_valid(kind, index)) return nullptr;
    return strip_slot(strip_number(kind, index));
}

// Display number of an input (0..29) or bus (0..5); the plain index where there is none.
int numbered(int display_slot, int index) {
    // Callers pass -1 as display_slot when the index has no numbered place, which leads to the
    // plain index.
    if (display_slot >= 0 && display_slot < DISPLAY_COUNT && g_strips.display[display_slot] >= 0)
        return g_strips.display[display_slot];
    return index;
}

} // namespace

void strips_init() {
    // Further calls do nothing until strips_reset clears the flag.
    if (g_strips.built) return;
    for (StripSlot& s : g_strips.slots) s = RESET_SLOT;
    for (int layer = 0; layer < LAYER_COUNT; ++layer) {
        const LayerDef& def = LAYERS[layer];
        for (int j = 0; j < def.count; ++j) {
            const LayerEntry& e = def.entries[j];
            // Kind 0 would be a blank place on the layer; it still uses up a position.
            if (e.kind == 0) continue;
            int strip = strip_number(e.kind, e.index);
            if (strip > STRIP_COUNT - 1) continue;
            StripSlot& s = g_strips.slots[strip];
            s.kind = e.kind;
            s.index = e.index;
            s.no_number = e.no_number;
            s.layer = static_cast<int8_t>(layer);
            s.pos = static_cast<int8_t>(j);
            // Effects appear on the layer but have no fader: layer_entry returns them by list
            // position, while layer_find_pos can't reach them.
            s.fader_pos = e.kind == STRIP_FX ? int8_t{-1} : static_cast<int8_t>(j);
            if (e.stereo) {
                s.link = 1;
                // The second half shares layer and position with the first, so looking up either
                // leads to the same place on screen. A stereo entry for input 26 also fills input
                // 27. The test keeps the write inside the array.
                if (strip != STRIP_COUNT - 1) {
                    StripSlot& r = g_strips.slots[strip + 1];
                    r.kind = e.kind;
                    r.index = static_cast<uint8_t>(e.index + 1);
                    r.link = 2;
                    r.layer = s.layer;
                    r.pos = s.pos;
                    r.fader_pos = s.fader_pos;
                }
            }
        }
    }
    // The main pair is always a pair, although no layer shows it.
    StripSlot& ml = g_strips.slots[strip_number(STRIP_BUS, BUS_MAIN_L)];
    ml.kind = STRIP_BUS;
    ml.index = BUS_MAIN_L;
    ml.link = 1;
    StripSlot& mr = g_strips.slots[strip_number(STRIP_BUS, BUS_MAIN_R)];
    mr.kind = STRIP_BUS;
    mr.index = BUS_MAIN_R;
    mr.link = 2;

    for (int8_t& d : g_strips.display) d = -1;
    // Inputs flagged no_number are passed over without using up a number, so the shown numbers
    // stay consecutive: were input 3 flagged, input 4 would get number 3.
    int8_t n = 0;
    for (int strip = 0; strip < DISPLAY_BUS_FIRST; ++strip)
        if (g_strips.slots[strip].no_number == 0) g_strips.display[strip] = n++;
    // Buses count from zero again, separately from the inputs.
    n = 0;
    for (int bus = 0; bus < DISPLAY_COUNT - DISPLAY_BUS_FIRST; ++bus)
        g_strips.display[DISPLAY_BUS_FIRST + bus] = n++;
    g_strips.visible_inputs = -1;
    g_strips.built = true;
}

// Also drops the built flag, so the next strips_init builds everything anew.
void strips_reset() {
    g_strips = StripState{};
}

// An unknown kind gives 0, which is also a real strip number, and large indexes are cut to 8 bits.
// Check with strip_index_valid first, as slot_of does.
uint8_t strip_number(int kind, int index) {
    if (kind < STRIP_INPUT || kind > STRIP_DCA) return 0;
    return static_cast<uint8_t>(index + STRIP_BASE[kind]);
}

// Null means out of range only; an unused slot is returned with kind 0.
const StripSlot* strip_slot(int strip) {
    if (strip < 0 || strip >= STRIP_COUNT) return nullptr;
    return &g_strips.slots[strip];
}

// On failure kind is set to 0 and index is left as it was.
bool strip_lookup(int strip, uint8_t* kind, uint8_t* index) {
    const StripSlot* s = strip_slot(strip);
    if (!s || s->kind == 0) {
        if (kind) *kind = 0;
        return false;
    }
    if (kind) *kind = s->kind;
    if (index) *index = s->index;
    return true;
}

int layer_count() {
    return LAYER_COUNT;
}

const LayerDef* layer_def(int layer) {
    if (layer < 0 || layer >= LAYER_COUNT) return nullptr;
    return &LAYERS[layer];
}

// Takes the place in the layer's list, effects included, unlike the fader position in
// layer_find_pos.
bool layer_entry(int layer, int pos, uint8_t* kind, uint8_t* index) {
    const LayerDef* def = layer_def(layer);
    if (!def || pos < 0 || pos >= def->count) return false;
    if (kind) *kind = def->entries[pos].kind;
    if (index) *index = def->entries[pos].index;
    return true;
}

bool layer_find_pos(int layer, int fader_pos, uint8_t* kind, uint8_t* index) {
    const LayerDef* def = layer_def(layer);
    // Negative positions are refused, as -1 would otherwise match the effects, which carry -1 for
    // having no fader.
    if (!def || fader_pos < 0) return false;
    for (int j = 0; j < def->count; ++j) {
        const LayerEntry& e = def->entries[j];
        const StripSlot* s = slot_of(e.kind, e.index);
        if (s && s->fader_pos == fader_pos) {
            if (kind) *kind = e.kind;
            if (index) *index = e.index;
            return true;
        }
    }
    return false;
}

// The result is -1 both for a bad strip number and for a strip on no layer; fader_pos is written
// only when the number is in range. An effect returns its layer with fader position -1.
int strip_layer(int strip, int* fader_pos) {
    const StripSlot* s = strip_slot(strip);
    if (!s) return -1;
    if (fader_pos) *fader_pos = s->fader_pos;
    return s->layer;
}

bool strip_is_hidden(int kind, int index) {
    const StripSlot* s = slot_of(kind, index);
    return s && s->no_number != 0;
}

int visible_input_count() {
    // Counted on first request and kept until the table is rebuilt or reset. Strips 0..25 are
    // covered, the inputs of the first two layers.
    if (g_strips.visible_inputs < 0) {
        int n = 0;
        for (int strip = 0; strip < 26; ++strip)
            if (g_strips.slots[strip].no_number == 0) ++n;
        g_strips.visible_inputs = n;
    }
    return g_strips.visible_inputs;
}

// Takes a display slot, not a strip number: buses start at DISPLAY_BUS_FIRST. The number counts
// from zero, so names add 1.
int strip_display_number(int slot) {
    if (slot < 0 || slot >= DISPLAY_COUNT) return -1;
    return g_strips.display[slot];
}

bool strip_is_link_first(int kind, int index) {
    const StripSlot* s = slot_of(kind, index);
    return s && s->link == 1;
}

bool strip_is_link_second(int kind, int index) {
    const StripSlot* s = slot_of(kind, index);
    return s && s->link == 2;
}

// False means the strip is unpaired or invalid, and is_first isn't written then.
bool strip_link_side(int kind, int index, uint8_t* is_first) {
    const StripSlot* s = slot_of(kind, index);
    if (!s || s->link == 0) return false;
    if (is_first) *is_first = s->link == 1 ? 1 : 0;
    return true;
}

const char* strip_default_name(int kind, int index) {
    char* buf = g_strips.default_name;
    const size_t size = sizeof g_strips.default_name;
    switch (kind) {
    case STRIP_INPUT: {
        if (index == INPUT_DIGI) {
            std::snprintf(buf, size, "DIGI");
        } else if (index >= STRIP_COUNT) {
            std::snprintf(buf, size, tr("通道%d"), index + 1);
        } else {
            // Inputs beyond 29 have no display slot and show their plain index. The first half of
            // a pair names both numbers: n = 26 gives 27/28; the second half shows its own alone.
            int n = numbered(index <= 29 ? index : -1, index);
            if (strip_is_link_first(kind, index))
                std::snprintf(buf, size, tr("通道%d/%d"), n + 1, n + 2);
            else
                std::snprintf(buf, size, tr("通道%d"), n + 1);
        }
        break;
    }
    case STRIP_FX:
        std::snprintf(buf, size, tr("效果器%d"), index + 1);
        break;
    case STRIP_BUS: {
        // strips_init links the main pair, after which both sides carry the same main output name;
        // the separate left and right names apply when that link isn't set.
        bool main_pair = g_strips.slots[strip_number(STRIP_BUS, BUS_MAIN_L)].link == 1;
        if (index == BUS_MAIN_L)
            std::snprintf(buf, size, "%s", main_pair ? tr("主输出") : tr("左声道"));
        else if (index == BUS_MAIN_R)
            std::snprintf(buf, size, "%s", main_pair ? tr("主输出") : tr("右声道"));
        else
            std::snprintf(buf, size, tr("辅助输出%d"),
                          numbered(index >= 0 && index <= 5 ? DISPLAY_BUS_FIRST + index : -1, index) + 1);
        break;
    }
    case STRIP_DCA:
        std::snprintf(buf, size, tr("群组%d"), index + 1);
        break;
    default:
        buf[0] = '\0';
        break;
    }
    return buf;
}

// Follows the numbering of strip_default_name but isn't translated, apart from which the main pair
// always reads "L" and "R", linked or not.
const char* strip_short_name(int kind, int index) {
    char* buf = g_strips.short_name;
    const size_t size = sizeof g_strips.short_name;
    switch (kind) {
    case STRIP_INPUT: {
        if (index == INPUT_DIGI) {
            std::snprintf(buf, size, "DIGI");
        } else if (index >= STRIP_COUNT) {
            std::snprintf(buf, size, "%d", index + 1);
        } else {
            int n = numbered(index <= 29 ? index : -1, index);
            if (strip_is_link_first(kind, index))
                std::snprintf(buf, size, "%d/%d", n + 1, n + 2);
            else
                std::snprintf(buf, size, "%d", n + 1);
        }
        break;
    }
    case STRIP_FX:
        std::snprintf(buf, size, "FX%d", index + 1);
        break;
    case STRIP_BUS:
        if (index == BUS_MAIN_L)
            std::snprintf(buf, size, "L");
        else if (index == BUS_MAIN_R)
            std::snprintf(buf, size, "R");
        else
            std::snprintf(buf, size, "A%d",
                          numbered(index >= 0 && index <= 5 ? DISPLAY_BUS_FIRST + index : -1, index) + 1);
        break;
    case STRIP_DCA:
        std::snprintf(buf, size, "D%d", index + 1);
        break;
    default:
        buf[0] = '\0';
        break;
    }
    return buf;
}

// Two neighbouring inputs or buses share one meter word, and odd tells which half: input 5 is id 4
// with odd 1, bus 3 is id 2855 with odd 1. Effects have a word each, starting at 2864. Other kinds
// have no meter and give PARAM_NONE with odd 0. The index isn't checked here.
ParamId meter_param_of(int kind, int index, uint8_t* odd) {
    uint8_t o = 0;
    ParamId id = PARAM_NONE;
    switch (kind) {
    case STRIP_INPUT:
        id = static_cast<ParamId>(2 + index / 2);
        o = index & 1;
        break;
    case STRIP_BUS:
        id = static_cast<ParamId>(2854 + index / 2);
        o = index & 1;
        break;
    case STRIP_FX:
        id = static_cast<ParamId>(2864 + index);
        break;
    default:
        break;
    }
    if (odd) *odd = o;
    return id;
}

// The same two id ranges are listed among the non-settings of param_is_setting, so a change to one
// needs the other.
bool is_meter_param(ParamId id) {
    return (id >= 2 && id <= 52) || (id >= 2854 && id <= 2879);
}
