// The acknowledgement-and-retry byte shared by every send/read queue of the datacenter (and by any
// other queue that wants the same rhythm). One byte per entry:
//   bits 0..2  wait: passes left before the next attempt
//   bits 3..5  tries left
//   bits 6..7  owned by the caller; the queue logic never changes them
// An armed entry goes out on the first pass that visits it, then every sixth pass, four times in all.
#pragma once

#include <cstdint>

using RetryState = uint8_t;

inline constexpr uint8_t RETRY_TRIES = 4;
// Passes skipped between two attempts: an attempt, five quiet passes, the next attempt.
inline constexpr uint8_t RETRY_GAP = 5;

inline uint8_t retry_wait(RetryState s) {
    return s & 0x07;
}
inline uint8_t retry_tries(RetryState s) {
    return (s >> 3) & 0x07;
}

// `tries` (1..7) tries, no wait: the entry is sent on the next pass.
inline void retry_arm_tries(RetryState& s, uint8_t tries) {
    s = static_cast<RetryState>((s & 0xC0) | ((tries & 0x07) << 3));
}

// Four tries, no wait.
inline void retry_arm(RetryState& s) {
    retry_arm_tries(s, RETRY_TRIES);
}

// The peer answered: nothing more to send.
inline void retry_ack(RetryState& s) {
    s = static_cast<RetryState>(s & 0xC0);
}

enum class RetryStep : uint8_t {
    Idle,     // no tries left; nothing happened
    Waiting,  // wait counted down; nothing to send in this pass
    Send,     // send now; more tries remain
    SendLast, // send now; this was the last try (state is back to its caller bits)
};

// One visit by a sender pass.
inline RetryStep retry_step(RetryState& s) {
    uint8_t tries = retry_tries(s);
    if (tries == 0) return RetryStep::Idle;
    uint8_t wait = retry_wait(s);
    if (wait > 0) {
        s = static_cast<RetryState>((s & ~0x07) | (wait - 1));
        return RetryStep::Waiting;
    }
    --tries;
    if (tries == 0) {
        s = static_cast<RetryState>(s & 0xC0);
        return RetryStep::SendLast;
    }
    s = static_cast<RetryState>((s & 0xC0) | (tries << 3) | RETRY_GAP);
    return RetryStep::Send;
}

inline bool retry_sends(RetryStep r) {
    return r == RetryStep::Send || r == RetryStep::SendLast;
}
