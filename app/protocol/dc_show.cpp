#include "app/protocol/dc_show.h"

#include <string>

#include "app/protocol/datacenter.h"
#include "app/protocol/dc_state.h"
#include "app/protocol/ui_hooks.h"
#include "app/protocol/undo_journal.h"

void dc_show_load(const SceneContent& c) {
    dc_clear_pending();
    for (ParamId id = 0; id < DC_COUNT; ++id) dc_state.values[id] = c.values[id];
    for (int n = 0; n < DC_STRIP_NAME_COUNT; ++n) {
        // Through the store's own cut, then un-armed: the name is the file's, not a change to send.
        strip_name_set(n, c.texts[size_t(n)].c_str());
        dc_name_ack(dc_state.strip_set, n);
    }
    dc_state.strip_set.any = false;
    for (ParamId id = 0; id < DC_COUNT; ++id) dc_notify(id);
    for (int n = 0; n < DC_STRIP_NAME_COUNT; ++n)
        ui_hook_call(ui_hooks().notify_name, n, std::string(strip_name_get(n)));
    // A show loaded is a new document: the steps before it (and the names just stored, each of
    // which the journal took for a rename) belong to what ran before and must not be undone into it.
    undo_clear();
}

void dc_show_take(SceneContent* out) {
    for (ParamId id = 0; id < DC_COUNT; ++id) out->values[id] = dc_state.values[id];
    for (int n = 0; n < DC_STRIP_NAME_COUNT; ++n) out->texts[size_t(n)] = strip_name_get(n);
}

bool dc_strip_name_sending(int n) {
    return n >= 0 && n < DC_STRIP_NAME_COUNT && (dc_state.strip_set.pending >> n & 1u) != 0;
}
