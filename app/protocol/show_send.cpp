#include "app/protocol/show_send.h"

#include <algorithm>
#include <memory>
#include <string>

#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dc_confirm.h"
#include "app/protocol/dc_show.h"
#include "app/protocol/link_state.h"
#include "app/protocol/safety_snapshot.h"
#include "platform/posix/host_services.h"

namespace {

enum class Phase : uint8_t { Idle, Programs, Values, Names, Verify };

struct Job {
    Phase phase = Phase::Idle;
    std::unique_ptr<SceneContent> show;
    ShowDiff diff;
    std::vector<ParamId> programs, values; // diff.values split by phase
    ShowSendDone done;
    int done_count = -1; // items finished at the last poll, to see progress
    uint32_t last_progress = 0;
    bool settling = false; // the programs are acknowledged; waiting out a late retry of theirs
    uint32_t settle_from = 0;
    ShowSendStatus status;
};
Job g_job;

// The effect unit whose program number id is, or -1.
int program_unit(ParamId id) {
    for (int unit = 0; unit < FX_COUNT; ++unit)
        if (param_id(OWNER_FX, unit, FIELD_FX_PROGRAM) == id) return unit;
    return -1;
}

// Splits the differing ids into the two phases. A unit whose program is written has its type and
// parameters loaded by the mixer from the program, so they differ from the show afterwards even
// when they did not before: they are written after the program, whatever the mixer held.
void split_values() {
    std::vector<bool> in_values(PARAM_COUNT, false);
    for (ParamId id : g_job.diff.values) {
        const bool program = program_unit(id) >= 0;
        (program ? g_job.programs : g_job.values).push_back(id);
        if (!program) in_values[id] = true;
    }
    for (ParamId p : g_job.programs)
        for (uint8_t field : {FIELD_FX_TYPE, FIELD_FX_PARAM1, FIELD_FX_PARAM2}) {
            const ParamId id = param_id(OWNER_FX, program_unit(p), field);
            if (id < PARAM_COUNT && !in_values[id]) {
                in_values[id] = true;
                g_job.values.push_back(id);
            }
        }
    std::sort(g_job.values.begin(), g_job.values.end());
}

void write_values(const std::vector<ParamId>& ids) {
    // Straight into the write queue, without the linked-channel propagation of dc_set: the show
    // already holds both sides of a link, and only what differs is to be written.
    for (ParamId id : ids) {
        dc_store(id, g_job.show->values[id]);
        dc_notify(id);
    }
}

int values_sending(const std::vector<ParamId>& ids) {
    int n = 0;
    for (ParamId id : ids) n += dc_send_pending(id) ? 1 : 0;
    return n;
}

int names_sending() {
    int n = 0;
    for (int s : g_job.diff.names) n += dc_strip_name_sending(s) ? 1 : 0;
    return n;
}

// Items no longer on their way: a phase starts once the one before it is over.
void update_done() {
    ShowSendStatus& st = g_job.status;
    const int programs = int(g_job.programs.size());
    const bool values_started = g_job.phase != Phase::Programs;
    st.values_done = values_started ? programs + int(g_job.values.size()) - values_sending(g_job.values)
                                    : programs - values_sending(g_job.programs);
    st.names_done = g_job.phase == Phase::Names    ? st.names_total - names_sending()
                    : g_job.phase == Phase::Verify ? st.names_total
                                                   : 0;
}

void finish() {
    ShowSendStatus& st = g_job.status;
    const SceneContent& show = *g_job.show;
    st.values_confirmed = 0;
    for (const std::vector<ParamId>* ids : {&g_job.programs, &g_job.values})
        for (ParamId id : *ids)
            if (!dc_send_pending(id) && !dc_write_given_up(id) && dc_get(id) == show.values[id])
                ++st.values_confirmed;
    st.names_confirmed = 0;
    for (int n : g_job.diff.names)
        if (dc_strip_name_confirmed(n) && show.texts[size_t(n)] == strip_name_get(n)) ++st.names_confirmed;
    st.running = false;
    ShowSendDone done = std::move(g_job.done);
    const ShowSendStatus result = st;
    g_job = Job{};
    g_job.status = result;
    if (done) done(result);
}

void enter(Phase p, uint32_t now) {
    g_job.phase = p;
    g_job.last_progress = now;
    switch (p) {
    case Phase::Programs:
        write_values(g_job.programs);
        break;
    case Phase::Values:
        write_values(g_job.values);
        break;
    case Phase::Names:
        for (int n : g_job.diff.names) strip_name_set_notify(n, g_job.show->texts[size_t(n)].c_str());
        break;
    case Phase::Verify:
        dc_request_strip_names();
        break;
    case Phase::Idle:
        break;
    }
}

// The phase whose work is over, or the next one.
bool phase_over() {
    switch (g_job.phase) {
    case Phase::Programs:
        return values_sending(g_job.programs) == 0;
    case Phase::Values:
        return values_sending(g_job.values) == 0;
    case Phase::Names:
        return names_sending() == 0;
    case Phase::Verify:
        return !dc_name_reads_any();
    case Phase::Idle:
        return false;
    }
    return false;
}

void next_phase(uint32_t now) {
    switch (g_job.phase) {
    case Phase::Programs:
        return enter(Phase::Values, now);
    case Phase::Values:
        if (g_job.diff.names.empty()) return finish();
        return enter(Phase::Names, now);
    case Phase::Names:
        return enter(Phase::Verify, now);
    case Phase::Verify:
    case Phase::Idle:
        return finish();
    }
}

} // namespace

ShowDiff show_diff(const SceneContent& show) {
    ShowDiff d;
    for (ParamId id = 0; id < PARAM_COUNT; ++id)
        if (param_is_setting(id) && show.values[id] != dc_get(id)) d.values.push_back(id);
    for (int n = 0; n < DC_STRIP_NAME_COUNT; ++n) {
        // Compared as the mixer would store the show's name (cut to its field).
        const std::string& want = show.texts[size_t(n)];
        if (want != strip_name_get(n)) d.names.push_back(n);
    }
    return d;
}

bool show_send_ready() {
    return link_alive && dc_read_finished();
}

bool show_send_begin(const SceneContent& show, ShowSendDone done) {
    if (g_job.phase != Phase::Idle || !show_send_ready()) return false;
    ShowDiff diff = show_diff(show);
    if (diff.empty()) return false;
    // What the mixer held before the show replaced it stays restorable.
    snapshot_take(SnapshotAction::Send);
    g_job = Job{};
    g_job.show = std::make_unique<SceneContent>(show);
    g_job.diff = std::move(diff);
    split_values();
    g_job.done = std::move(done);
    g_job.status.running = true;
    g_job.status.values_total = int(g_job.programs.size() + g_job.values.size());
    g_job.status.names_total = int(g_job.diff.names.size());
    enter(Phase::Programs, tick_ms());
    return true;
}

bool show_send_running() {
    return g_job.phase != Phase::Idle;
}

ShowSendStatus show_send_status() {
    return g_job.status;
}

void show_send_poll(uint32_t now) {
    if (g_job.phase == Phase::Idle) return;
    update_done();
    const int done = g_job.status.values_done + g_job.status.names_done;
    if (done != g_job.done_count) {
        g_job.done_count = done;
        g_job.last_progress = now;
    }
    if (phase_over()) {
        // Every program write loads the program at the mixer, a retry of it too: a retry still on
        // its way when the acknowledgement came would load the program over the values written
        // after it. The values wait until such a retry has landed.
        if (g_job.phase == Phase::Programs && !g_job.programs.empty()) {
            if (!g_job.settling) {
                g_job.settling = true;
                g_job.settle_from = now;
            }
            if (now - g_job.settle_from < SHOW_SEND_PROGRAM_SETTLE_MS) return;
        }
        return next_phase(now);
    }
    if (now - g_job.last_progress > SHOW_SEND_STALL_MS) finish();
}

void show_send_reset() {
    g_job = Job{};
}
