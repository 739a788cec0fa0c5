/*
 * Counts link traffic in the single object g and turns it into a LinkHealth snapshot or a log line
 * on request. Sent and received frames land in a ring of 60 one-second slots; parameter reads are
 * also paired with their answers to give round-trip samples. The counting calls only update g,
 * while link_health does the window arithmetic at read time. link_stats_reset should come first,
 * since it sets the tick that rates and summaries are measured from.
 */
#include "app/protocol/link_stats.h"

#include <algorithm>
#include <cstdio>

#include "app/base/log.h"
#include "app/model/param_attr.h"
#include "app/protocol/dc_confirm.h"
#include "app/protocol/link_frame.h"

bool link_stats_verbose = false;

namespace {

constexpr uint32_t MINUTE_S = 60;
constexpr uint32_t MINUTE_MS = MINUTE_S * 1000;
constexpr uint32_t RATE_MIN_MS = 200; // less time than this gives no rate yet
constexpr int OUTSTANDING = 8;        // reads in flight whose answer may give a sample
// A request older than this is taken as lost: the same first id sent again starts afresh.
constexpr uint32_t OUTSTANDING_MAX_MS = 5000;

// One second of traffic; the ring holds the last minute.
struct Second {
    uint32_t sec = 0;
    uint32_t sent = 0, received = 0;
    uint32_t rtt_worst = 0;
    bool rtt_any = false;
};

struct Outstanding {
    uint16_t first = 0;
    uint32_t tick = 0;
    bool used = false;
    bool resent = false;
};

struct Sample {
    uint32_t tick;
    uint32_t rtt;
};

struct Stats {
    uint32_t start = 0;
    Second seconds[MINUTE_S];
    Outstanding out[OUTSTANDING];
    Sample samples[LINK_RTT_SAMPLES];
    int sample_next = 0;
    int sample_count = 0;
    uint64_t crc = 0, framing = 0, retries = 0, writes_reread = 0;
    bool heard = false;
    uint32_t last_frame = 0;
    uint32_t last_summary = 0;
};

Stats g;

// Returns the slot of the current second, wiping it when it still holds an older one. Second 125
// uses slot 5; if that slot still says 65, it starts again from zero.
Second& second_at(uint32_t now) {
    uint32_t sec = now / 1000;
    Second& s = g.seconds[sec % MINUTE_S];
    if (s.sec != sec) s = Second{sec};
    return s;
}

// Seconds [now_sec - back, now_sec - 1] that still hold their own data.
template <typename F>
void each_past_second(uint32_t now, uint32_t back, F f) {
    uint32_t now_sec = now / 1000;
    for (uint32_t k = 1; k <= back; ++k) {
        const Second& s = g.seconds[(now_sec - k) % MINUTE_S];
        // Idle seconds leave older data in their slots, so only a matching sec counts. In the
        // first seconds after tick 0, now_sec - k wraps to a huge number that matches no slot.
        if (s.sec == now_sec - k) f(s);
    }
}

// Stores the sample twice: in the ring for the median, and as the worst of its second, which
// survives when the ring is overwritten.
void rtt_sample(uint32_t now, uint32_t rtt) {
    g.samples[g.sample_next] = Sample{now, rtt};
    g.sample_next = (g.sample_next + 1) % LINK_RTT_SAMPLES;
    g.sample_count = std::min(g.sample_count + 1, LINK_RTT_SAMPLES);
    Second& s = second_at(now);
    s.rtt_worst = s.rtt_any ? std::max(s.rtt_worst, rtt) : rtt;
    s.rtt_any = true;
}

uint16_t first_id(const uint8_t* frame) {
    return static_cast<uint16_t>(frame[3] << 8 | frame[4]);
}

void read_sent(uint16_t first, uint32_t now) {
    Outstanding* slot = nullptr;
    for (Outstanding& o : g.out) {
        if (o.used && o.first == first) {
            // A repeat within 5 s makes the answer ambiguous, so the slot is barred from giving a
            // sample. After 5 s the first try counts as lost and the new tick measures a fresh
            // round trip.
            o.resent = now - o.tick < OUTSTANDING_MAX_MS;
            o.tick = now;
            return;
        }
        // The search runs to the end because a matching id may sit behind a free slot. A free
        // slot, once picked, is not displaced by a used one; among used ones the signed difference
        // finds the oldest, also across a tick wrap.
        if (!slot || !o.used || (slot->used && int32_t(o.tick - slot->tick) < 0)) slot = &o;
    }
    *slot = Outstanding{first, now, true, false}; // a free slot, else the oldest request
}

void read_answered(uint16_t first, uint32_t now) {
    for (Outstanding& o : g.out) {
        if (!o.used || o.first != first) continue;
        if (!o.resent) rtt_sample(now, now - o.tick);
        o = Outstanding{};
        return;
    }
}

} // namespace

void link_stats_reset(uint32_t now) {
    g = Stats{};
    g.start = now;
    g.last_summary = now;
}

void link_stats_frame_sent(const uint8_t* frame, size_t total, uint32_t now) {
    ++second_at(now).sent;
    if (total >= FRAME_OVERHEAD + 2 && frame[2] == CMD_PARAM_READ) read_sent(first_id(frame), now);
}

void link_stats_frame_received(const uint8_t* frame, size_t total, uint32_t now) {
    ++second_at(now).received;
    g.heard = true;
    g.last_frame = now;
    if (total >= FRAME_OVERHEAD + 4 && frame[2] == CMD_PARAM_READ) read_answered(first_id(frame), now);
}

void link_stats_frame_errors(uint32_t crc, uint32_t framing) {
    g.crc += crc;
    g.framing += framing;
}
void link_stats_retry() {
    ++g.retries;
}
void link_stats_write_reread() {
    ++g.writes_reread;
}

LinkHealth link_health(uint32_t now) {
    LinkHealth h;
    uint32_t values[LINK_RTT_SAMPLES];
    int n = 0;
    for (int i = 0; i < g.sample_count; ++i)
        if (now - g.samples[i].tick < MINUTE_MS) values[n++] = g.samples[i].rtt;
    if (n > 0) {
        // A partial sort is enough for the median. With an even n this takes the upper middle: 3,
        // 5, 9, 40 gives 9.
        std::nth_element(values, values + n / 2, values + n);
        h.rtt_known = true;
        h.rtt_median_ms = values[n / 2];
    }
    // The worst of the whole minute, also of samples the median's ring no longer holds.
    auto worst = [&](const Second& s) {
        if (s.rtt_any) h.rtt_worst_ms = std::max(h.rtt_worst_ms, s.rtt_worst);
    };
    each_past_second(now, MINUTE_S - 1, worst);
    worst(second_at(now));
    // A sample can be under 60000 ms old while its second has left the slots: at tick 120200 one
    // from 60300 still counts for the median, but slot 0 now belongs to second 120. This keeps the
    // worst from falling below the median.
    if (h.rtt_known) h.rtt_worst_ms = std::max(h.rtt_worst_ms, h.rtt_median_ms);

    // The last LINK_RATE_WINDOW_S whole seconds and the running one, or what has passed since the
    // counters started when that is shorter.
    uint32_t now_sec = now / 1000;
    // At tick 25400 the window opens at 15000 and spans 10.4 s; with a start at 20000 it shrinks
    // to 5.4 s. Below 10 s the subtraction wraps, but now - from comes out right again.
    uint32_t from = (now_sec - LINK_RATE_WINDOW_S) * 1000;
    if (now - g.start < now - from) from = g.start;
    uint64_t sent = 0, received = 0;
    auto add = [&](const Second& s) {
        sent += s.sent;
        received += s.received;
    };
    each_past_second(now, LINK_RATE_WINDOW_S, add);
    add(second_at(now));
    if (now - from >= RATE_MIN_MS) {
        h.sent_per_s = sent * 1000.0 / (now - from);
        h.received_per_s = received * 1000.0 / (now - from);
    }
    h.crc_errors = g.crc;
    h.framing_errors = g.framing;
    h.retries = g.retries;
    h.writes_reread = g.writes_reread;
    h.unconfirmed = dc_unconfirmed_count() + dc_unconfirmed_names();
    h.never_answered = dc_unanswered_count();
    h.heard = g.heard;
    h.since_last_frame_ms = g.heard ? now - g.last_frame : 0;
    return h;
}

void link_health_line(char* buf, size_t size, uint32_t now) {
    LinkHealth h = link_health(now);
    char rtt[32] = "-";
    if (h.rtt_known)
        std::snprintf(rtt, sizeof rtt, "%u/%u ms", unsigned(h.rtt_median_ms), unsigned(h.rtt_worst_ms));
    char last[32] = "never";
    if (h.heard) std::snprintf(last, sizeof last, "%.1f s ago", h.since_last_frame_ms / 1000.0);
    int n = std::snprintf(
        buf, size,
        "link: rtt %s, frames %.1f/%.1f per s out/in, crc %llu, framing %llu, retries %llu, "
        "writes re-read %llu, unconfirmed %d, never answered %d, last frame %s",
        rtt, h.sent_per_s, h.received_per_s, static_cast<unsigned long long>(h.crc_errors),
        static_cast<unsigned long long>(h.framing_errors), static_cast<unsigned long long>(h.retries),
        static_cast<unsigned long long>(h.writes_reread), h.unconfirmed, h.never_answered, last);
    ParamId ids[LINK_UNANSWERED_NAMED];
    int total = dc_unanswered_ids(ids, LINK_UNANSWERED_NAMED);
    int shown = std::min(total, LINK_UNANSWERED_NAMED);
    // snprintf returns the length it wanted, so n can pass size once the text is cut; the loop
    // then stops before size - n would underflow.
    for (int i = 0; i < shown && n >= 0 && size_t(n) < size; ++i) {
        char label[96];
        param_label(ids[i], label, sizeof label);
        n += std::snprintf(buf + n, size - size_t(n), "%s%s", i == 0 ? "; never answered: " : ", ", label);
    }
    if (total > shown && n >= 0 && size_t(n) < size)
        std::snprintf(buf + n, size - size_t(n), " and %d more", total - shown);
}

void link_stats_poll(uint32_t now) {
    if (!link_stats_verbose || now - g.last_summary < LINK_SUMMARY_PERIOD_MS) return;
    g.last_summary = now;
    char line[1024];
    link_health_line(line, sizeof line, now);
    log_printf("%s\n", line);
}
