// Values, propagation and the name stores of the datacenter. The queues and sender passes are in
// dc_queues.cpp; both share the state declared in dc_state.h.
#include "app/protocol/datacenter.h"

#include <cstdio>
#include <cstring>

#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/model/utf8_text.h"
#include "app/protocol/dc_confirm.h"
#include "app/protocol/dc_state.h"
#include "app/protocol/defaults.h"
#include "app/protocol/groups.h"
#include "app/protocol/strip_state.h"
#include "app/protocol/ui_hooks.h"
#include "app/protocol/undo_journal.h"

DcState dc_state;

namespace {

DcEnv g_env;

bool valid(ParamId id) {
    return id <= DC_LAST_ID;
}

// Cut on a whole character: the mixer and every console show the stored bytes as they are.
void name_copy(char* dst, const char* src, size_t len) {
    size_t n = 0;
    while (n < len && src[n] != '\0') ++n;
    n = utf8_fit(src, n, DC_NAME_LEN - 1);
    std::memcpy(dst, src, n);
    std::memset(dst + n, 0, DC_NAME_LEN - n);
}

void mode_name_default(int n) {
    char text[DC_NAME_LEN];
    std::snprintf(text, sizeof text, tr("模式%d"), n);
    name_copy(dc_state.mode_names[n - 1], text, std::strlen(text));
}

// A value the mixer holds: stored without arming a send.
void take_mixer_value(ParamId id, uint16_t value) {
    dc_state.values[id] = value;
    if (g_env.panel_param) g_env.panel_param(id);
    dc_readback_cancel(id);
    dc_confirm_param(id);
}

// Store and announce.
void put(ParamId id, uint16_t v) {
    dc_store(id, v);
    dc_notify(id);
}

// --- owner 1: inputs ---

bool input_field_unlinked(int f) {
    return (f >= 13 && f <= 18) || f == 29 || f == 30 || (f >= 33 && f <= 36);
}

// Two-bit stereo mode of bus-send k (0..15) of the stereo pair input i belongs to.
int stereo_field_mode(int i, int k) {
    int pair;
    if (i <= 25) return 0;
    if (i >= 26 && i <= 29)
        pair = (i & ~1) - 26;
    else if (i == 32 || i == 33)
        pair = 4;
    else
        return 0;
    if (k > 15) return 0;
    uint16_t word = dc_get(static_cast<ParamId>(5120 + pair + k / 8));
    return (word >> ((k % 8) * 2)) & 3;
}

ParamId in_id(int i, int f) {
    return param_id(OWNER_INPUT, i, f);
}

void set_input(int i, int f, uint16_t v) {
    ParamId here = in_id(i, f);
    if (input_pair_linked(i) && f != FIELD_IN_PAN && !input_field_unlinked(f)) {
        put(in_id(i & ~1, f), v);
        put(in_id(i | 1, f), v);
        return;
    }
    if (strip_is_link_first(STRIP_INPUT, i)) {
        ParamId other = in_id(i + 1, f);
        int r = 0;
        if (f >= 13 && f <= 18) r = stereo_field_mode(i, f - 13);
        if (f == 29 || f == 31) r = 1;
        if (f == 30 || f == 32) r = 2;
        if (r == 1) {
            dc_store(here, v);
            dc_store(other, 0);
            dc_notify(here);
        } else if (r == 2) {
            dc_store(here, 0);
            dc_store(other, v);
            dc_notify(other);
        } else {
            dc_store(here, v);
            dc_store(other, v);
            dc_notify(here);
        }
        return;
    }
    if (strip_is_link_second(STRIP_INPUT, i)) {
        ParamId other = in_id(i - 1, f);
        if (f >= 13 && f <= 18) {
            int r = stereo_field_mode(i, f - 13);
            dc_store(here, r == 1 ? 0 : v);
            dc_store(other, r == 1 ? v : r == 2 ? 0 : v);
        } else if (f >= 29 && f <= 32) {
            dc_store(other, 0);
            dc_store(here, v);
        } else {
            dc_store(here, v);
            dc_store(other, v);
        }
        dc_notify(here);
        return;
    }
    put(here, v);
}

// --- owner 3: buses ---

void set_bus(int i, int f, uint16_t v) {
    uint8_t first = 0;
    bool paired = bus_pair_linked(i) || strip_link_side(STRIP_BUS, i, &first);
    if (!paired) {
        put(param_id(OWNER_BUS, i, f), v);
        return;
    }
    // The bus cue pair: field 84 of the left bus and field 85 of the right bus are one cue.
    bool even = (i & 1) == 0;
    if (even && f == 84) {
        put(param_id(OWNER_BUS, i, 84), v);
        put(param_id(OWNER_BUS, i + 1, 85), v);
    } else if (!even && f == 85) {
        put(param_id(OWNER_BUS, i - 1, 84), v);
        put(param_id(OWNER_BUS, i, 85), v);
    } else if (!even && f == 84) {
        dc_store(param_id(OWNER_BUS, i, 84), v);
        dc_store(param_id(OWNER_BUS, i - 1, 85), v);
    } else if (even && f == 85) {
        dc_store(param_id(OWNER_BUS, i, 85), v);
        dc_store(param_id(OWNER_BUS, i + 1, 84), v);
    } else {
        put(param_id(OWNER_BUS, i & ~1, f), v);
        put(param_id(OWNER_BUS, i | 1, f), v);
    }
}

// --- owner 5: mute groups ---

inline constexpr int MUTE_GROUPS = 8;

// Another switched-on mute group holds this strip muted.
bool muted_elsewhere(int g, int strip) {
    // Every other group counts, not only the ones the mute-group page shows: a strip muted by any group that
    // is on must stay muted.
    for (int o = 0; o < MUTE_GROUPS; ++o) {
        if (o == g) continue;
        if (dc_get(param_id(OWNER_MUTE_GROUP, o, FIELD_MUTE_GROUP_ON)) != 0 && mute_group_has(o, strip))
            return true;
    }
    return false;
}

void set_mute_group(int g, int f, ParamId id, uint16_t v) {
    put(id, v);
    if (f != FIELD_MUTE_GROUP_ON) return;
    for (int k = 0; k < 4; ++k) {
        uint16_t word = dc_get(param_id(OWNER_MUTE_GROUP, g, FIELD_MUTE_GROUP_MEMBERS + k));
        for (int b = 0; b < 16; ++b) {
            if ((word & (1u << b)) == 0) continue;
            int strip = 16 * k + b;
            uint8_t kind = 0, index = 0;
            if (!strip_lookup(strip, &kind, &index) || kind < STRIP_INPUT || kind > STRIP_BUS) continue;
            ParamId target = param_id(kind, index, FIELD_ON);
            if (v != 0) {
                put(target, 0);
            } else {
                if (muted_elsewhere(g, strip) && dc_get(target) == 0) continue;
                put(target, 1);
            }
        }
    }
}

// --- owner 6: channel groups ---

inline constexpr int CHANNEL_GROUPS = 4;

void set_channel_group(int g, int f, ParamId id, uint16_t v) {
    put(id, v);
    if (f != FIELD_CHGROUP_ON) return;
    for (int k = 0; k < 2; ++k) {
        uint16_t word = dc_get(param_id(OWNER_CHANNEL_GROUP, g, FIELD_CHGROUP_MEMBERS + k));
        for (int b = 0; b < 16; ++b) {
            if ((word & (1u << b)) == 0) continue;
            int strip = 16 * k + b;
            uint8_t kind = 0, index = 0;
            if (!strip_lookup(strip, &kind, &index) || kind != STRIP_INPUT) continue;
            ParamId target = param_id(OWNER_INPUT, index, 1);
            if (v == 0 && dc_get(target) != 0) {
                bool held = false;
                for (int o = 0; o < CHANNEL_GROUPS && !held; ++o)
                    held = o != g && dc_get(param_id(OWNER_CHANNEL_GROUP, o, FIELD_CHGROUP_ON)) != 0 &&
                           channel_group_has(o, strip);
                if (held) continue;
            }
            put(target, v);
        }
    }
}

void set_any(ParamId id, uint16_t v) {
    if (!valid(id)) return;
    int owner = param_attr_owner(id);
    int index = param_attr_index(id);
    int field = param_attr_field(id);
    switch (owner) {
    case OWNER_INPUT:
        set_input(index, field, v);
        break;
    case OWNER_BUS:
        set_bus(index, field, v);
        break;
    case OWNER_MUTE_GROUP:
        set_mute_group(index, field, id, v);
        break;
    case OWNER_CHANNEL_GROUP:
        set_channel_group(index, field, id, v);
        break;
    default:
        put(id, v);
        break;
    }
}

} // namespace

DcEnv& dc_env() {
    return g_env;
}
void dc_env_reset() {
    g_env = DcEnv{};
}

void dc_init() {
    std::memset(&dc_state, 0, sizeof dc_state);
    dc_queues_reset();
    dc_confirm_reset();
    defaults_fill(dc_state.values, DC_COUNT);
    for (int n = 1; n <= DC_MODE_COUNT; ++n) mode_name_default(n);
}

uint16_t dc_get(ParamId id) {
    return valid(id) ? dc_state.values[id] : 0;
}

void dc_store(ParamId id, uint16_t value) {
    if (!valid(id)) return;
    undo_note_value(id, dc_state.values[id], value);
    dc_state.values[id] = value;
    if (g_env.panel_param) g_env.panel_param(id);
    dc_queue_arm(dc_state.send, id);
    if (g_env.panel_fader_store) g_env.panel_fader_store(id, value);
}

void dc_notify(ParamId id) {
    if (dc_state.silent || !valid(id)) return;
    ui_hook_call(ui_hooks().notify_param, id, dc_get(id));
}

// Every operator write passes here: the journal takes the ids it stores as one step.
void dc_set(ParamId id, uint16_t value) {
    dc_state.silent = false;
    undo_write_begin(id);
    set_any(id, value);
    undo_write_end();
    dc_state.silent = false;
}

void dc_set_silent(ParamId id, uint16_t value) {
    dc_state.silent = true;
    undo_write_begin(id);
    set_any(id, value);
    undo_write_end();
    dc_state.silent = false;
}

bool dc_complete_get() {
    return dc_state.complete;
}
void dc_complete_set(bool complete) {
    dc_state.complete = complete;
}
bool dc_read_finished() {
    return dc_state.read_finished;
}

void dc_receive_value(ParamId id, uint16_t value) {
    if (!valid(id)) return;
    dc_queue_ack(dc_state.read, id);
    // A local change still being sent is newer than what the mixer held when it answered: taking
    // the answer would revert the operator's change, and the next retry would send it back.
    if (dc_send_pending(id)) return;
    take_mixer_value(id, value);
}

void dc_report_value(ParamId id, uint16_t value) {
    if (!valid(id)) return;
    // A try of ours already sent may still land after this report, and its acknowledgement may be
    // lost: then only a read tells what the mixer ends on.
    const bool in_flight = (dc_send_pending(id) && retry_tries(dc_state.send.state[id]) < RETRY_TRIES) ||
                           dc_readback_waiting(id);
    dc_queue_ack(dc_state.read, id);
    // The race of two writers: the mixer's word wins over a local write not yet acknowledged.
    dc_queue_ack(dc_state.send, id);
    take_mixer_value(id, value);
    if (in_flight) dc_request(id);
}

bool dc_ack_write(ParamId id, uint16_t value) {
    if (!valid(id)) return false;
    if (dc_state.values[id] == value) {
        dc_queue_ack(dc_state.send, id);
        dc_confirm_param(id); // the mixer holds what the console holds
        return false;
    }
    if (dc_send_pending(id)) return false;
    dc_report_value(id, value);
    return true;
}

// --- name stores ---

const char* mode_name_get(int n) {
    return n >= 1 && n <= DC_MODE_COUNT ? dc_state.mode_names[n - 1] : "";
}

void mode_name_set(int n, const char* text) {
    if (n < 1 || n > DC_MODE_COUNT || text == nullptr) return;
    name_copy(dc_state.mode_names[n - 1], text, std::strlen(text));
    dc_name_arm(dc_state.mode_set, n - 1);
}

const char* strip_name_get(int n) {
    return n >= 0 && n < DC_STRIP_NAME_COUNT ? dc_state.strip_names[n] : "";
}

void strip_name_set(int n, const char* text) {
    if (n < 0 || n >= DC_STRIP_NAME_COUNT || text == nullptr) return;
    const std::string before = dc_state.strip_names[n];
    name_copy(dc_state.strip_names[n], text, std::strlen(text));
    undo_note_name(n, before, dc_state.strip_names[n]);
    dc_name_arm(dc_state.strip_set, n);
}

void strip_name_set_notify(int n, const char* text) {
    if (n < 0 || n >= DC_STRIP_NAME_COUNT || text == nullptr) return;
    strip_name_set(n, text);
    ui_hook_call(ui_hooks().notify_name, n, std::string(dc_state.strip_names[n]));
}

namespace {

// A name arrived for entry `bit`: true when it is to be stored. The answer to a read of ours while
// a rename of ours is pending predates the rename and is not taken (as with values). A name the
// console did not ask for is the mixer telling of another console's rename: the mixer's word wins
// over a rename of ours not yet acknowledged, as with values.
bool name_arrived(NameQueue& get, NameQueue& set, int bit) {
    const uint64_t mask = uint64_t{1} << bit;
    const bool asked = (get.pending & mask) != 0;
    dc_name_ack(get, bit);
    if ((set.pending & mask) == 0) return true;
    if (asked) return false;
    // A rename already sent may land after the other console's: its acknowledgement carries no
    // name, so the name is asked for again.
    const bool sent = retry_tries(set.state[bit]) < RETRY_TRIES;
    dc_name_ack(set, bit);
    if (sent) dc_name_arm(get, bit);
    return true;
}

} // namespace

bool dc_mode_name_received(int n, const char* name, size_t len) {
    if (n < 1 || n > DC_MODE_COUNT) return false;
    dc_confirm_mode_name(n);
    if (!name_arrived(dc_state.mode_get, dc_state.mode_set, n - 1)) return true;
    if (len == 0 || name == nullptr || name[0] == '\0')
        mode_name_default(n);
    else
        name_copy(dc_state.mode_names[n - 1], name, len);
    return true;
}

bool dc_strip_name_received(int n, const char* name, size_t len) {
    if (n < 0 || n >= DC_STRIP_NAME_COUNT) return false;
    dc_confirm_strip_name(n);
    if (!name_arrived(dc_state.strip_get, dc_state.strip_set, n)) return true;
    name_copy(dc_state.strip_names[n], name != nullptr ? name : "", name != nullptr ? len : 0);
    return true;
}

void dc_mode_name_set_acked(int n) {
    if (n >= 1 && n <= DC_MODE_COUNT) dc_name_ack(dc_state.mode_set, n - 1);
}

void dc_strip_name_set_acked(int n) {
    if (n >= 0 && n < DC_STRIP_NAME_COUNT) dc_name_ack(dc_state.strip_set, n);
}
