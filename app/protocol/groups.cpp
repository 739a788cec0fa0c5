#include "app/protocol/groups.h"

#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/strip_state.h"
#include "app/protocol/undo_journal.h"

namespace {

constexpr int MUTE_GROUP_COUNT = 8;
constexpr int CHANNEL_GROUP_COUNT = 4;
constexpr int CHANNEL_GROUP_STRIPS = 32; // two member words

// The member word holding strip n's bit, PARAM_NONE when the group or strip is out of range.
ParamId member_word(int owner, int groups, int group, int first_field, int strips, int strip) {
    if (group < 0 || group >= groups || strip < 0 || strip >= strips) return PARAM_NONE;
    return param_id(owner, group, first_field + strip / 16);
}

bool member_bit(ParamId word, int strip) {
    return word != PARAM_NONE && (dc_get(word) >> (strip % 16) & 1) != 0;
}

void member_write(ParamId word, int strip, bool on) {
    const uint16_t bit = static_cast<uint16_t>(1u << (strip % 16));
    const uint16_t v = dc_get(word);
    dc_set(word, on ? static_cast<uint16_t>(v | bit) : static_cast<uint16_t>(v & ~bit));
}

// Sets a member bit and mirrors it on the partner of a live stereo-linked input or bus.
void member_set(int owner, int groups, int group, int first_field, int strip, bool on) {
    const ParamId word = member_word(owner, groups, group, first_field, STRIP_COUNT, strip);
    if (word == PARAM_NONE) return;
    member_write(word, strip, on);
    uint8_t kind = 0, index = 0;
    if (!strip_lookup(strip, &kind, &index)) return;
    if ((kind == STRIP_INPUT && input_pair_linked(index)) || (kind == STRIP_BUS && bus_pair_linked(index))) {
        const int partner = strip_number(kind, index ^ 1);
        member_write(member_word(owner, groups, group, first_field, STRIP_COUNT, partner), partner, on);
    }
}

// The cue field cue_active reads.
ParamId cue_read_id(int kind, int index) {
    if (!strip_index_valid(kind, index)) return PARAM_NONE;
    if (kind == STRIP_BUS && index == BUS_MAIN_L) return param_id(OWNER_BUS, BUS_MAIN_L, FIELD_BUS_CUE);
    if (kind == STRIP_BUS && index == BUS_MAIN_R) return param_id(OWNER_BUS, BUS_MAIN_R, FIELD_BUS_CUE + 1);
    const ParamId id = param_id(kind, index, FIELD_CUE);
    // The right strip of a fixed stereo pair keeps its cue in the second field.
    if (index > 0 && strip_is_link_first(kind, index - 1)) return static_cast<ParamId>(id + 1);
    return id;
}

// Writes both cue fields of a strip with the level bits given, keeping the first field's flags.
void cue_pair_write(int kind, int index, uint16_t level) {
    const ParamId id = param_id(kind, index, FIELD_CUE);
    const uint16_t w = level_with_bits(dc_get(id), level);
    dc_set(id, w);
    dc_set(static_cast<ParamId>(id + 1), w);
}

ParamId dca_cue_id(int group) {
    return param_id(OWNER_DCA, group, FIELD_DCA_CUE);
}

} // namespace

bool dca_member(int group, int strip) {
    return member_bit(member_word(OWNER_DCA, DCA_COUNT, group, FIELD_DCA_MEMBERS, STRIP_COUNT, strip), strip);
}

bool mute_group_has(int group, int strip) {
    return member_bit(
        member_word(OWNER_MUTE_GROUP, MUTE_GROUP_COUNT, group, FIELD_MUTE_GROUP_MEMBERS, STRIP_COUNT, strip),
        strip);
}

bool channel_group_has(int group, int strip) {
    return member_bit(member_word(OWNER_CHANNEL_GROUP, CHANNEL_GROUP_COUNT, group, FIELD_CHGROUP_MEMBERS,
                                  CHANNEL_GROUP_STRIPS, strip),
                      strip);
}

void dca_member_set(int group, int strip, bool on) {
    member_set(OWNER_DCA, DCA_COUNT, group, FIELD_DCA_MEMBERS, strip, on);
}

void mute_group_member_set(int group, int strip, bool on) {
    member_set(OWNER_MUTE_GROUP, MUTE_GROUP_COUNT, group, FIELD_MUTE_GROUP_MEMBERS, strip, on);
}

bool cue_active(int kind, int index) {
    const ParamId id = cue_read_id(kind, index);
    return id != PARAM_NONE && level_is_active(dc_get(id));
}

void cue_set(int kind, int index, bool on) {
    if (!strip_index_valid(kind, index)) return;
    const uint16_t level = on ? LEVEL_0DB : 0;
    if (kind == STRIP_BUS && (index == BUS_MAIN_L || index == BUS_MAIN_R)) {
        // The main pair shares one cue: each side owns one field of the pair and clears the other.
        const int own = index == BUS_MAIN_L ? FIELD_BUS_CUE : FIELD_BUS_CUE + 1;
        const int other = index == BUS_MAIN_L ? FIELD_BUS_CUE + 1 : FIELD_BUS_CUE;
        const ParamId id = param_id(OWNER_BUS, index, own);
        dc_set(id, level_with_bits(dc_get(id), level));
        dc_set_silent(param_id(OWNER_BUS, index, other), 0);
        return;
    }
    if (kind == STRIP_DCA) {
        // A DCA group has one cue field; the id after it is its first member word, which a
        // pair write would overwrite.
        const ParamId id = dca_cue_id(index);
        dc_set(id, level_with_bits(dc_get(id), level));
        return;
    }
    cue_pair_write(kind, index, level);
}

bool dca_cue_active(int group) {
    if (group < 0 || group >= DCA_COUNT) return false;
    return level_is_active(dc_get(dca_cue_id(group)));
}

void dca_cue_set(int group, bool on) {
    if (group < 0 || group >= DCA_COUNT) return;
    if (on) {
        for (int i = 0; i < INPUT_COUNT; ++i)
            if (cue_active(STRIP_INPUT, i)) cue_pair_write(STRIP_INPUT, i, 0);
        for (int i = 0; i < FX_COUNT; ++i)
            if (cue_active(STRIP_FX, i)) cue_pair_write(STRIP_FX, i, 0);
        for (int i = 0; i < BUS_COUNT; ++i)
            if (cue_active(STRIP_BUS, i)) cue_set(STRIP_BUS, i, false);
        for (int g = 0; g < DCA_COUNT; ++g)
            if (g != group && dca_cue_active(g)) dc_set(dca_cue_id(g), 0);
    }
    dc_set(dca_cue_id(group), on ? LEVEL_0DB : 0);
}

bool strip_solo_toggle(int kind, int index) {
    // A solo switches other cues off: one step brings them all back.
    UndoGroup step("监听", strip_index_valid(kind, index) ? strip_number(kind, index) : -1);
    if (kind == STRIP_DCA) {
        // A DCA strip's solo is the group cue, which itself switches the other cues off.
        if (index < 0 || index >= DCA_COUNT) return false;
        dca_cue_set(index, !dca_cue_active(index));
        return dca_cue_active(index);
    }
    const bool on = !cue_active(kind, index);
    cue_set(kind, index, on);
    const bool now = cue_active(kind, index);
    if (now)
        for (int g = 0; g < DCA_COUNT; ++g)
            if (dca_cue_active(g)) dca_cue_set(g, false);
    return now;
}
