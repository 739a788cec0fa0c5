/*
 * Copies a channel field by field through dc_set, so link propagation, the undo journal and send
 * queueing apply as for operator edits. One global state holds the busy flag and the stored ids. A
 * copy raises the flag, channel_copy_send_drained lowers it, and only then does
 * channel_copy_given_up count failures among those ids.
 */
#include "app/protocol/channel_copy.h"

#include <algorithm>

#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/safety_snapshot.h"
#include "app/protocol/strip_state.h"
#include "app/protocol/undo_journal.h"

namespace {

struct CopyState {
    bool busy = false;
    std::vector<ParamId> ids; // every id the last copy stored, partners included
};
CopyState g_copy;

struct KindFields {
    int first_field;
    int field_count;
    int source_count;
    int target_count;
};

// For kinds other than input and bus this returns false and leaves out untouched, which makes
// channel_copy return an empty result.
bool kind_fields(int kind, KindFields* out) {
    if (kind == STRIP_INPUT) {
        *out = {0, COPY_INPUT_FIELDS, COPY_INPUT_SOURCES, COPY_INPUT_TARGETS};
        return true;
    }
    if (kind == STRIP_BUS) {
        *out = {COPY_BUS_FIRST_FIELD, COPY_BUS_FIELDS, COPY_BUS_CHANNELS, COPY_BUS_CHANNELS};
        return true;
    }
    return false;
}

void remember_channel(int kind, int index, const KindFields& f) {
    for (int k = 0; k < f.field_count; ++k) g_copy.ids.push_back(param_id(kind, index, f.first_field + k));
}

} // namespace

CopyStart channel_copy(int kind, int source, const std::vector<int>& targets) {
    CopyStart result;
    KindFields f{};
    if (g_copy.busy || !kind_fields(kind, &f) || source < 0 || source >= f.source_count) return result;
    const bool source_linked = pair_linked(kind, source);
    for (int t : targets) {
        if (t < 0 || t >= f.target_count || t == source) continue;
        if (std::find(result.written.begin(), result.written.end(), t) != result.written.end()) continue;
        // Flipping the lowest bit gives the other half of a pair: with source 4 linked to 5,
        // target 5 is skipped and reported.
        if (source_linked && (t ^ 1) == source) {
            result.partner_skipped = t;
            continue;
        }
        // Deferred to the first accepted target, so a call that writes nothing keeps the previous
        // ids and opens no undo group.
        if (result.written.empty()) {
            g_copy.ids.clear();
            snapshot_take(SnapshotAction::Copy);
            undo_group_begin("复制", strip_number(kind, source));
        }
        g_copy.busy = true;
        for (int k = 0; k < f.field_count; ++k) {
            const int field = f.first_field + k;
            dc_set(param_id(kind, t, field), dc_get(param_id(kind, source, field)));
        }
        result.written.push_back(t);
        remember_channel(kind, t, f);
        const int partner = t ^ 1;
        if (pair_linked(kind, t) && partner != source) {
            result.also_changed.push_back(partner);
            remember_channel(kind, partner, f);
        }
    }
    if (!result.written.empty()) undo_group_end();
    // A partner that is itself a target was written directly; it is no side effect.
    std::erase_if(result.also_changed, [&](int p) {
        return std::find(result.written.begin(), result.written.end(), p) != result.written.end();
    });
    return result;
}

bool channel_copy_busy() {
    return g_copy.busy;
}

void channel_copy_send_drained() {
    g_copy.busy = false;
}

int channel_copy_given_up() {
    if (g_copy.busy) return 0;
    std::vector<ParamId> ids = g_copy.ids;
    // A linked pair with both halves targeted records its ids twice, so duplicates go before
    // counting.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return static_cast<int>(std::count_if(ids.begin(), ids.end(), dc_write_given_up));
}

void channel_copy_reset() {
    g_copy = CopyState{};
}
