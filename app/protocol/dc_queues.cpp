// The datacenter's queues: arming reads and writes, the sender passes that turn armed entries into frames
// with acknowledgement and retry, the scene one-shots and full-read completion.
#include <cstring>

#include "app/base/log.h"
#include "app/model/param_ids.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dc_confirm.h"
#include "app/protocol/dc_state.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/link_state.h"
#include "app/protocol/link_stats.h"
#include "app/protocol/text_cmd.h"
#include "app/protocol/transport.h"

namespace {

bool valid(ParamId id) {
    return id <= DC_LAST_ID;
}

uint32_t bit_of(ParamId id) {
    return 1u << (id % 32);
}

void bit_set(ParamQueue& q, ParamId id) {
    q.pending[id / 32] |= bit_of(id);
}
void bit_clear(ParamQueue& q, ParamId id) {
    q.pending[id / 32] &= ~bit_of(id);
}
bool bit_test(const ParamQueue& q, ParamId id) {
    return (q.pending[id / 32] & bit_of(id)) != 0;
}

void put_u16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}

void arm_read(ParamId id, bool meters_excluded, uint8_t tries = RETRY_TRIES) {
    if (!valid(id)) return;
    ParamQueue& q = dc_state.read;
    // The retry byte is reset even for a meter word left out, so a later request starts fresh.
    retry_arm_tries(q.state[id], tries);
    if (meters_excluded && is_meter_param(id)) return;
    bit_set(q, id);
    q.any = true;
}

// Writes whose fourth try went out unanswered wait here one more retry gap for a late acknowledgement; then
// the id is read back so the screen shows what the mixer really holds.
struct Unconfirmed {
    uint32_t pending[DC_WORDS];
    uint8_t wait[DC_COUNT];
    bool any;
    // Ids whose last write went out four times without an acknowledgement; kept until the id is
    // written again or a late acknowledgement arrives (dc_write_given_up).
    uint32_t gave_up[DC_WORDS];
};
Unconfirmed g_unconfirmed;

void unconfirmed_drop(ParamId id) {
    g_unconfirmed.pending[id / 32] &= ~bit_of(id);
}

void unconfirmed_add(ParamId id) {
    g_unconfirmed.pending[id / 32] |= bit_of(id);
    g_unconfirmed.gave_up[id / 32] |= bit_of(id);
    g_unconfirmed.wait[id] = RETRY_GAP;
    g_unconfirmed.any = true;
}

void unconfirmed_pass() {
    if (!g_unconfirmed.any) return;
    bool found = false;
    for (int w = 0; w < DC_WORDS; ++w) {
        uint32_t bits = g_unconfirmed.pending[w];
        while (bits != 0) {
            int b = __builtin_ctz(bits);
            bits &= bits - 1;
            ParamId id = static_cast<ParamId>(w * 32 + b);
            found = true;
            if (g_unconfirmed.wait[id] > 0) {
                --g_unconfirmed.wait[id];
                continue;
            }
            unconfirmed_drop(id);
            dc_unconfirm_param(id); // nobody knows what the mixer holds now
            link_stats_write_reread();
            dc_request(id);
        }
    }
    if (!found) g_unconfirmed.any = false;
}

// One pass over a parameter queue: visits pending entries in ascending order, at most DC_PASS_MAX of them,
// and collects those due in this pass (at most DC_PASS_MAX minus what is already collected). `skip` is an id
// the caller steps on its own. Returns the number collected.
template <typename OnLast>
int queue_pass(ParamQueue& q, ParamId* out, int collected, ParamId skip, OnLast on_last) {
    int visited = 0;
    bool found = false;
    bool retry = false; // the frame carries an entry whose earlier try went unanswered
    for (int w = 0; w < DC_WORDS; ++w) {
        uint32_t bits = q.pending[w];
        while (bits != 0) {
            int b = __builtin_ctz(bits);
            bits &= bits - 1;
            ParamId id = static_cast<ParamId>(w * 32 + b);
            found = true;
            if (id == skip) continue;
            bool first_try = retry_tries(q.state[id]) == RETRY_TRIES;
            RetryStep r = retry_step(q.state[id]);
            if (r == RetryStep::Idle) { // no tries left: nothing more will ever go out
                bit_clear(q, id);
                continue;
            }
            ++visited;
            if (r == RetryStep::SendLast) {
                bit_clear(q, id);
                on_last(id);
            }
            if (retry_sends(r)) {
                out[collected++] = id;
                retry |= !first_try;
            }
            if (visited >= DC_PASS_MAX || collected >= DC_PASS_MAX) break;
        }
        if (visited >= DC_PASS_MAX || collected >= DC_PASS_MAX) break;
    }
    if (!found) q.any = false;
    if (retry) link_stats_retry();
    return collected;
}

void name_pass(NameQueue& q, int count, uint8_t cmd, int number_base, const char (*names)[DC_NAME_LEN]) {
    if (!q.any) return;
    if (q.pending == 0) {
        q.any = false;
        return;
    }
    for (int bit = 0; bit < count; ++bit) {
        uint64_t mask = uint64_t{1} << bit;
        if ((q.pending & mask) == 0) continue;
        bool first_try = retry_tries(q.state[bit]) == RETRY_TRIES;
        RetryStep r = retry_step(q.state[bit]);
        if (r == RetryStep::Idle) {
            q.pending &= ~mask;
            continue;
        }
        if (r == RetryStep::SendLast) q.pending &= ~mask;
        if (!retry_sends(r)) continue;
        uint8_t payload[1 + DC_NAME_LEN];
        payload[0] = static_cast<uint8_t>(bit + number_base);
        size_t n = 1;
        if (names != nullptr) {
            size_t len = strnlen(names[bit], DC_NAME_LEN - 1);
            std::memcpy(payload + 1, names[bit], len);
            n += len;
        }
        frame_send(cmd, payload, n);
        if (!first_try) link_stats_retry();
        return; // one frame per pass
    }
}

void scene_pass(SceneShot& s, uint8_t cmd) {
    if (s.pending == 0 || s.tries <= 0) return;
    if (s.wait > 0) {
        --s.wait;
        return;
    }
    s.wait = DC_SCENE_GAP;
    --s.tries;
    uint8_t n = static_cast<uint8_t>(s.pending);
    frame_send(cmd, &n, 1);
    if (s.tries == 0) s = SceneShot{}; // the last try: an answer to it no longer counts
}

} // namespace

// --- queue primitives (dc_state.h) ---

void dc_queues_reset() {
    std::memset(&g_unconfirmed, 0, sizeof g_unconfirmed);
}

void dc_readback_cancel(ParamId id) {
    if (valid(id)) unconfirmed_drop(id);
}

bool dc_readback_waiting(ParamId id) {
    return valid(id) && (g_unconfirmed.pending[id / 32] & bit_of(id)) != 0;
}

void dc_queue_arm(ParamQueue& q, ParamId id) {
    if (!valid(id)) return;
    bit_set(q, id);
    retry_arm(q.state[id]);
    q.any = true;
    if (&q == &dc_state.send) { // a fresh write starts its own tries
        unconfirmed_drop(id);
        g_unconfirmed.gave_up[id / 32] &= ~bit_of(id);
    }
}

void dc_queue_ack(ParamQueue& q, ParamId id) {
    if (!valid(id)) return;
    bit_clear(q, id);
    retry_ack(q.state[id]);
    if (&q == &dc_state.send) {
        unconfirmed_drop(id);
        g_unconfirmed.gave_up[id / 32] &= ~bit_of(id);
    }
}

void dc_name_arm(NameQueue& q, int bit) {
    q.pending |= uint64_t{1} << bit;
    retry_arm(q.state[bit]);
    q.any = true;
}

void dc_name_ack(NameQueue& q, int bit) {
    q.pending &= ~(uint64_t{1} << bit);
    retry_ack(q.state[bit]);
}

// --- reads ---

bool dc_meters_excluded() {
    // The mixer's own lock: the lock prompt opened to lock it (or cancelled) changes nothing.
    const bool locked = dc_state.values[DC_LOCK_ID] != 0;
    return no_spectrum_sync || locked || dc_state.call.pending != 0;
}

void dc_request(ParamId id) {
    arm_read(id, dc_meters_excluded());
}

void dc_request_tries(ParamId id, uint8_t tries) {
    arm_read(id, dc_meters_excluded(), tries);
}

void dc_request_range(ParamId first, ParamId last) {
    if (last < first) return;
    bool excluded = dc_meters_excluded();
    for (uint32_t id = first; id <= last && id <= DC_LAST_ID; ++id)
        arm_read(static_cast<ParamId>(id), excluded);
}

void dc_request_count(ParamId first, int count) {
    if (count <= 0) return;
    uint32_t last = uint32_t{first} + static_cast<uint32_t>(count) - 1;
    dc_request_range(first, static_cast<ParamId>(last > DC_LAST_ID ? DC_LAST_ID : last));
}

void dc_request_params() {
    dc_state.complete = false;
    dc_state.read_finished = false;
    std::memset(dc_state.read.pending, 0, sizeof dc_state.read.pending);
    dc_request_range(0, DC_LAST_ID);
    dc_unconfirm_params();
}

void dc_request_mode_names() {
    for (int bit = 0; bit < DC_MODE_COUNT; ++bit) dc_name_arm(dc_state.mode_get, bit);
    dc_unconfirm_mode_names();
}

void dc_request_strip_names() {
    for (int bit = 0; bit < DC_STRIP_NAME_COUNT; ++bit) dc_name_arm(dc_state.strip_get, bit);
    dc_unconfirm_strip_names();
}

void dc_request_all() {
    dc_request_params();
    dc_request_mode_names();
    dc_request_strip_names();
}

void dc_clear_pending() {
    for (ParamQueue* q : {&dc_state.send, &dc_state.read}) {
        std::memset(q->pending, 0, sizeof q->pending);
        q->any = false;
    }
    for (NameQueue* q : {&dc_state.mode_get, &dc_state.mode_set, &dc_state.strip_get, &dc_state.strip_set}) {
        q->pending = 0;
        q->any = false;
    }
    std::memset(&g_unconfirmed, 0, sizeof g_unconfirmed);
    dc_reread_stop();
}

// --- passes ---

void dc_read_pass() {
    ParamQueue& q = dc_state.read;
    if (!q.any) return;
    ParamId ids[DC_PASS_MAX];
    int n = 0;
    // The lock goes first whenever it is due, so a lock change shows up without waiting behind a full read;
    // it is stepped only here, not again in the scan below.
    RetryStep lock = retry_step(q.state[DC_LOCK_ID]);
    if (lock == RetryStep::SendLast) bit_clear(q, DC_LOCK_ID);
    if (retry_sends(lock)) ids[n++] = DC_LOCK_ID;
    n = queue_pass(q, ids, n, DC_LOCK_ID, [](ParamId) {});
    if (bit_test(q, DC_LOCK_ID) && retry_tries(q.state[DC_LOCK_ID]) == 0) bit_clear(q, DC_LOCK_ID);
    if (n == 0) return;
    uint8_t payload[DC_PASS_MAX * 2];
    for (int i = 0; i < n; ++i) put_u16(payload + 2 * i, ids[i]);
    frame_send(CMD_PARAM_READ, payload, static_cast<size_t>(n) * 2);
}

void dc_write_pass() {
    unconfirmed_pass();
    ParamQueue& q = dc_state.send;
    if (!q.any) return;
    ParamId ids[DC_PASS_MAX];
    int n = queue_pass(q, ids, 0, PARAM_NONE, [](ParamId id) { unconfirmed_add(id); });
    if (n == 0) return;
    uint8_t payload[DC_PASS_MAX * 4];
    for (int i = 0; i < n; ++i) {
        uint16_t v = dc_state.values[ids[i]];
        put_u16(payload + 4 * i, ids[i]);
        put_u16(payload + 4 * i + 2, v);
        if (trace_writes) {
            if (i == 0) log_printf("##");
            log_printf("  %s(%u) --> hex: %04X    dec: %u\n", param_name(ids[i]), unsigned{ids[i]},
                       unsigned{v}, unsigned{v});
        }
    }
    frame_send(CMD_PARAM_WRITE, payload, static_cast<size_t>(n) * 4);
}

void dc_scene_call_pass() {
    scene_pass(dc_state.call, CMD_SCENE_CALL);
}
void dc_scene_save_pass() {
    scene_pass(dc_state.save, CMD_SCENE_SAVE);
}
void dc_mode_name_get_pass() {
    name_pass(dc_state.mode_get, DC_MODE_COUNT, CMD_MODE_NAME_GET, 1, nullptr);
}
void dc_mode_name_set_pass() {
    name_pass(dc_state.mode_set, DC_MODE_COUNT, CMD_MODE_NAME_SET, 1, dc_state.mode_names);
}
void dc_strip_name_get_pass() {
    name_pass(dc_state.strip_get, DC_STRIP_NAME_COUNT, CMD_STRIP_NAME_GET, 0, nullptr);
}
void dc_strip_name_set_pass() {
    name_pass(dc_state.strip_set, DC_STRIP_NAME_COUNT, CMD_STRIP_NAME_SET, 0, dc_state.strip_names);
}

void dc_throttled_passes() {
    dc_write_pass();
    dc_scene_call_pass();
    dc_scene_save_pass();
    dc_mode_name_get_pass();
    dc_mode_name_set_pass();
    dc_strip_name_get_pass();
    dc_strip_name_set_pass();
}

void dc_check_completion() {
    bool read_any = dc_state.read.any;
    if (dc_state.read_any_prev && !read_any) {
        if (!dc_state.complete) {
            dc_state.read_finished = false;
        } else if (!dc_state.read_finished) {
            log_printf("read finished!\n");
            dc_state.read_finished = true;
            if (dc_env().read_finished) dc_env().read_finished();
            dc_query_texts(); // "DEVNAME=", then the scene-key lock
            dc_request_strip_names();
        }
    }
    bool send_any = dc_state.send.any;
    if (dc_state.send_any_prev && !send_any && dc_env().send_drained) dc_env().send_drained();
    dc_state.read_any_prev = read_any;
    dc_state.send_any_prev = send_any;
}

// --- queue state ---

bool dc_send_any() {
    return dc_state.send.any;
}
bool dc_read_any() {
    return dc_state.read.any;
}
bool dc_name_reads_any() {
    return dc_state.mode_get.any || dc_state.strip_get.any;
}
bool dc_send_pending(ParamId id) {
    return valid(id) && bit_test(dc_state.send, id);
}
bool dc_write_given_up(ParamId id) {
    return valid(id) && (g_unconfirmed.gave_up[id / 32] & bit_of(id)) != 0;
}
bool dc_read_pending(ParamId id) {
    return valid(id) && bit_test(dc_state.read, id);
}
RetryState dc_send_state(ParamId id) {
    return valid(id) ? dc_state.send.state[id] : 0;
}
RetryState dc_read_state(ParamId id) {
    return valid(id) ? dc_state.read.state[id] : 0;
}

// --- scene one-shots ---

void scene_call(int n) {
    dc_state.call_done = false;
    dc_state.call = SceneShot{n, 0, DC_SCENE_TRIES};
}

void scene_save(int n) {
    if (dc_state.save.pending != 0) return;
    dc_state.save_done = false;
    dc_state.save = SceneShot{n, 0, DC_SCENE_TRIES};
}

int scene_call_pending_get() {
    return dc_state.call.pending;
}
int scene_save_pending_get() {
    return dc_state.save.pending;
}
bool scene_call_done() {
    return dc_state.call_done;
}
bool scene_save_done() {
    return dc_state.save_done;
}

bool dc_scene_call_answered(int n) {
    if (n == 0 || n != dc_state.call.pending) return false;
    dc_state.call = SceneShot{};
    dc_request_params(); // after the call has ended, so the meter words are read again too
    dc_state.call_done = true;
    return true;
}

void dc_scene_save_answered() {
    dc_state.save = SceneShot{};
    dc_state.save_done = true;
}
