// Internal state of the datacenter, shared by its source files. Not for other modules: they use
// app/protocol/datacenter.h.
#pragma once

#include <cstdint>

#include "app/protocol/datacenter.h"

inline constexpr int DC_WORDS = (DC_COUNT + 31) / 32; // 186 words of pending bits

// Per entry one pending bit and one RetryState byte, plus one flag for "anything pending".
struct ParamQueue {
    uint32_t pending[DC_WORDS];
    RetryState state[DC_COUNT];
    bool any;
};

// The same for a name queue of up to 64 entries.
struct NameQueue {
    uint64_t pending;
    RetryState state[DC_STRIP_NAME_COUNT];
    bool any;
};

// Scene call or save: scene number (0 = none), passes to wait, sends left.
struct SceneShot {
    int pending;
    int wait;
    int tries;
};

struct DcState {
    uint16_t values[DC_COUNT];
    bool silent;
    bool complete;
    bool read_finished;
    ParamQueue send;
    ParamQueue read;
    char mode_names[DC_MODE_COUNT][DC_NAME_LEN];
    char strip_names[DC_STRIP_NAME_COUNT][DC_NAME_LEN];
    NameQueue mode_get, mode_set, strip_get, strip_set;
    SceneShot call, save;
    bool call_done, save_done;
    // The queues' any flags after the previous completion check.
    bool read_any_prev, send_any_prev;
};

extern DcState dc_state;

void dc_queue_arm(ParamQueue& q, ParamId id);
// dc_request with its own number of tries (the re-read passes space their tries themselves).
void dc_request_tries(ParamId id, uint8_t tries);
void dc_queue_ack(ParamQueue& q, ParamId id);
void dc_name_arm(NameQueue& q, int bit);
void dc_name_ack(NameQueue& q, int bit);
// A value arrived from the mixer: a read-back waiting for a given-up write is no longer needed.
void dc_readback_cancel(ParamId id);
// A write's last try went out and its read-back is waiting.
bool dc_readback_waiting(ParamId id);
// Forgets the queue-side state kept outside DcState (dc_init).
void dc_queues_reset();
