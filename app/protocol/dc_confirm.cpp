#include "app/protocol/dc_confirm.h"

#include <algorithm>
#include <cstring>

#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dc_state.h"
#include "app/protocol/link_state.h"
#include "app/protocol/text_cmd.h"

namespace {

constexpr uint32_t ALL_MODES = (1u << DC_MODE_COUNT) - 1;
constexpr uint64_t ALL_STRIPS = ~uint64_t{0};
constexpr const char* TEXT_QUERIES[DC_TEXT_COUNT] = {"DEVNAME=", "CMD=SCENEKEYLOCK\nSCENEKEYLOCK=\n"};

struct Confirm {
    uint32_t params[DC_WORDS]; // set bit: unconfirmed
    int count;
    uint32_t modes;  // bit n - 1 for mode n
    uint64_t strips; // bit n for strip n
    uint32_t texts;  // bit DcText, asked for and not answered yet
    bool active;     // a read was started and not cleared since: passes may run
    uint32_t gap;    // wait before a pass when nothing was heard since the last one
    bool waiting;    // the queues are idle and a pass is due idle_since + gap
    uint32_t idle_since;
    bool busy; // reads were outstanding at the previous poll
    uint32_t busy_since;
    uint64_t heard;     // frames from the mixer, counted
    uint64_t pass_mark; // `heard` when the last pass (or park) began
    uint32_t last_heard;
    int passes;
    // Per id: re-reads in passes that heard the mixer, none answered yet, and the tick before
    // which it is not asked again. An answer or a new full read clears them.
    uint8_t asked[DC_COUNT];
    uint32_t due[DC_COUNT];
    int unanswered; // ids with asked > DC_UNANSWERED_READS: that many re-reads went unanswered
    // The same for the names and device texts as one group: asked again once any of them is answered.
    int names_asked;
    uint32_t names_due;
};

Confirm g;

bool after(uint32_t a, uint32_t b) {
    return int32_t(a - b) > 0;
}

bool names_outstanding() {
    return dc_state.mode_get.any || dc_state.strip_get.any;
}

// An unconfirmed entry is still being asked for. Other reads do not count: pages read meters and
// status words all the time, so the queue as a whole is seldom idle.
bool params_in_flight() {
    for (int w = 0; w < DC_WORDS; ++w)
        if ((g.params[w] & dc_state.read.pending[w]) != 0) return true;
    return false;
}

bool names_in_flight() {
    return (g.modes & dc_state.mode_get.pending) != 0 || (g.strips & dc_state.strip_get.pending) != 0;
}

bool reads_outstanding() {
    return dc_state.read.any || names_outstanding();
}

// The gap before the next re-read of an entry asked `asked` times with the mixer heard.
uint32_t own_gap(int asked) {
    int shift = std::clamp(asked - 1, 0, 16);
    return std::min(DC_REREAD_GAP_MS << shift, DC_REREAD_ID_GAP_MAX_MS);
}

bool id_due(ParamId id, uint32_t now) {
    return g.asked[id] == 0 || !after(g.due[id], now);
}

bool params_due(uint32_t now) {
    for (int w = 0; w < DC_WORDS; ++w)
        for (uint32_t bits = g.params[w]; bits != 0; bits &= bits - 1)
            if (id_due(static_cast<ParamId>(w * 32 + __builtin_ctz(bits)), now)) return true;
    return false;
}

bool names_due(uint32_t now) {
    return g.names_asked == 0 || !after(g.names_due, now);
}

bool unanswered(ParamId id) {
    return g.asked[id] > DC_UNANSWERED_READS;
}

void forget_asked(ParamId id) {
    if (unanswered(id)) --g.unanswered;
    g.asked[id] = 0;
}

// One re-read of an unconfirmed id. A probe (nothing heard) says nothing about the id itself.
void reread(ParamId id, uint32_t now, bool probe) {
    if (probe) {
        dc_request(id);
        return;
    }
    // Past the first turn the pass rhythm is the retry: one try per turn, the gap growing.
    dc_request_tries(id, g.asked[id] == 0 ? RETRY_TRIES : 1);
    // Still unconfirmed when asked again: the re-reads before this one all went unanswered.
    bool was = unanswered(id);
    if (g.asked[id] < UINT8_MAX) ++g.asked[id];
    if (!was && unanswered(id)) ++g.unanswered;
    g.due[id] = now + own_gap(g.asked[id]);
}

// Nothing heard for DC_SILENCE_MS while reads waited: drop what the passes chase (and meter words,
// which pages ask for again anyway). Other reads a page asked for keep their tries: the lock after
// a lock change, the copy page's scene number.
void park() {
    ParamQueue& q = dc_state.read;
    bool left = false;
    for (int w = 0; w < DC_WORDS; ++w) {
        for (uint32_t bits = q.pending[w]; bits != 0; bits &= bits - 1) {
            int b = __builtin_ctz(bits);
            if ((g.params[w] >> b & 1u) != 0 || is_meter_param(static_cast<ParamId>(w * 32 + b)))
                q.pending[w] &= ~(1u << b);
        }
        left |= q.pending[w] != 0;
    }
    q.any = left;
    dc_state.mode_get.pending &= ~uint64_t{g.modes};
    dc_state.strip_get.pending &= ~g.strips;
    for (NameQueue* nq : {&dc_state.mode_get, &dc_state.strip_get}) nq->any = nq->pending != 0;
    g.pass_mark = g.heard;
    g.busy = false;
}

// Requests unconfirmed entries not already queued whose own gap has run out: parameters in id
// order, then names, each only when its own queue has gone idle. A probe (nothing heard since the
// last pass) asks for at most one read frame's worth, or one name.
void arm(uint32_t now, bool probe, bool params, bool names) {
    int budget = probe ? DC_PASS_MAX : DC_COUNT;
    for (int w = 0; params && w < DC_WORDS && budget > 0; ++w) {
        for (uint32_t bits = g.params[w]; bits != 0 && budget > 0; bits &= bits - 1) {
            ParamId id = static_cast<ParamId>(w * 32 + __builtin_ctz(bits));
            if (!id_due(id, now)) continue;
            reread(id, now, probe);
            --budget;
        }
    }
    if (!names || (probe && budget < DC_PASS_MAX)) return;
    if (!probe) {
        ++g.names_asked;
        g.names_due = now + own_gap(g.names_asked);
    }
    // Texts have no queue of their own: one query each per pass.
    for (int t = 0; t < DC_TEXT_COUNT; ++t)
        if (g.texts >> t & 1u) text_query(TEXT_QUERIES[t]);
    for (int bit = 0; bit < DC_MODE_COUNT; ++bit) {
        if ((g.modes >> bit & 1u) == 0) continue;
        dc_name_arm(dc_state.mode_get, bit);
        if (probe) return;
    }
    for (int bit = 0; bit < DC_STRIP_NAME_COUNT; ++bit) {
        if ((g.strips >> bit & 1u) == 0) continue;
        dc_name_arm(dc_state.strip_get, bit);
        if (probe) return;
    }
}

} // namespace

int dc_unconfirmed_count() {
    return g.count;
}

int dc_unconfirmed_names() {
    return __builtin_popcount(g.modes) + __builtin_popcountll(g.strips) + __builtin_popcount(g.texts);
}

bool dc_confirmed(ParamId id) {
    return id > DC_LAST_ID || (g.params[id / 32] >> (id % 32) & 1u) == 0;
}

int dc_unanswered_count() {
    return g.unanswered;
}

int dc_unanswered_ids(ParamId* out, int max) {
    int n = 0;
    for (ParamId id = 0; id <= DC_LAST_ID && n < max; ++id)
        if (unanswered(id)) out[n++] = id;
    return g.unanswered;
}

bool dc_mode_name_confirmed(int n) {
    return n < 1 || n > DC_MODE_COUNT || (g.modes >> (n - 1) & 1u) == 0;
}

bool dc_strip_name_confirmed(int n) {
    return n < 0 || n >= DC_STRIP_NAME_COUNT || (g.strips >> n & 1u) == 0;
}

void dc_heard(uint32_t now) {
    ++g.heard;
    g.last_heard = now;
}

void dc_reread_poll(uint32_t now) {
    if (reads_outstanding()) {
        if (!g.busy) {
            g.busy = true;
            g.busy_since = now;
        }
        // Quiet since the reads began or since the mixer was last heard, whichever is later.
        uint32_t quiet_from = g.heard != 0 && after(g.last_heard, g.busy_since) ? g.last_heard : g.busy_since;
        if (now - quiet_from >= DC_SILENCE_MS) park();
    } else {
        g.busy = false;
    }
    // Parameters and names each go again once none of them is still being asked for: a full
    // read's closing strip-name request does not hold up the parameters, nor they the names.
    bool params = g.count > 0 && !params_in_flight() && params_due(now);
    bool names = (g.modes != 0 || g.strips != 0 || g.texts != 0) && !names_in_flight() && names_due(now);
    if (!g.active || !link_alive || !(params || names)) {
        g.waiting = false;
        return;
    }
    if (!g.waiting) {
        g.waiting = true;
        g.idle_since = now;
    }
    bool heard = g.heard != g.pass_mark;
    if (now - g.idle_since < (heard ? DC_REREAD_GAP_MS : g.gap)) return;
    g.waiting = false;
    g.gap = heard ? DC_REREAD_GAP_MS : std::min(g.gap * 2, DC_REREAD_GAP_MAX_MS);
    g.pass_mark = g.heard;
    ++g.passes;
    arm(now, !heard, params, names);
}

int dc_reread_passes() {
    return g.passes;
}

void dc_confirm_reset() {
    g = Confirm{};
    g.gap = DC_REREAD_GAP_MS;
    dc_unconfirm_params();
    g.modes = ALL_MODES;
    g.strips = ALL_STRIPS;
    g.active = false;
}

void dc_unconfirm_params() {
    std::memset(g.asked, 0, sizeof g.asked);
    g.unanswered = 0;
    g.count = 0;
    for (ParamId id = 0; id <= DC_LAST_ID; ++id) {
        bool meter = is_meter_param(id);
        uint32_t bit = 1u << (id % 32);
        g.params[id / 32] = meter ? g.params[id / 32] & ~bit : g.params[id / 32] | bit;
        g.count += !meter;
    }
    g.active = true;
    g.gap = DC_REREAD_GAP_MS;
}

void dc_unconfirm_param(ParamId id) {
    if (id > DC_LAST_ID || is_meter_param(id)) return;
    uint32_t bit = 1u << (id % 32);
    if ((g.params[id / 32] & bit) == 0) ++g.count;
    g.params[id / 32] |= bit;
    g.active = true;
}

void dc_unconfirm_mode_names() {
    g.names_asked = 0;
    g.modes = ALL_MODES;
    g.active = true;
}

void dc_unconfirm_strip_names() {
    g.names_asked = 0;
    g.strips = ALL_STRIPS;
    g.active = true;
}

void dc_confirm_param(ParamId id) {
    if (id > DC_LAST_ID) return;
    uint32_t bit = 1u << (id % 32);
    if ((g.params[id / 32] & bit) == 0) return;
    g.params[id / 32] &= ~bit;
    --g.count;
    forget_asked(id);
}

void dc_confirm_mode_name(int n) {
    if (n < 1 || n > DC_MODE_COUNT || (g.modes >> (n - 1) & 1u) == 0) return;
    g.modes &= ~(1u << (n - 1));
    g.names_asked = 0;
}

void dc_confirm_strip_name(int n) {
    if (n < 0 || n >= DC_STRIP_NAME_COUNT || (g.strips >> n & 1u) == 0) return;
    g.strips &= ~(uint64_t{1} << n);
    g.names_asked = 0;
}

void dc_query_texts() {
    for (int t = 0; t < DC_TEXT_COUNT; ++t) text_query(TEXT_QUERIES[t]);
    g.texts = (1u << DC_TEXT_COUNT) - 1;
    g.active = true;
}

void dc_confirm_text(DcText t) {
    if ((g.texts >> t & 1u) == 0) return;
    g.texts &= ~(1u << t);
    g.names_asked = 0;
}

void dc_reread_stop() {
    g.active = false;
    g.waiting = false;
    g.gap = DC_REREAD_GAP_MS;
}
