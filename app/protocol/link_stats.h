// Link health counters: round-trip time of parameter reads, frames each way per second, damaged
// input, retries and writes that had to be read back, and the time since the mixer was last heard.
// Fixed storage only, so counting a frame never allocates; ticks come from the caller (tick_ms in
// the console, a fake clock in tests). Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

// A snapshot for the health panel and the one-line summary.
struct LinkHealth {
    bool rtt_known = false;      // at least one clean round trip in the last minute
    uint32_t rtt_median_ms = 0;  // of the last minute (at most the latest LINK_RTT_SAMPLES)
    uint32_t rtt_worst_ms = 0;   // of the last minute
    double sent_per_s = 0;       // frames handed to the transport, over the last complete seconds
    double received_per_s = 0;   // whole frames received
    uint64_t crc_errors = 0;     // frames cut whose checksum did not match
    uint64_t framing_errors = 0; // runs of received bytes that belonged to no frame
    uint64_t retries = 0;        // frames sent again because the first try went unanswered
    uint64_t writes_reread = 0;  // writes that ran out of tries and were read back
    int unconfirmed = 0;         // parameters and names not yet confirmed by the mixer
    int never_answered = 0;      // parameters the mixer keeps leaving unanswered (dc_unanswered_count)
    bool heard = false;          // a frame has arrived since the counters were reset
    uint32_t since_last_frame_ms = 0;
};

inline constexpr int LINK_RTT_SAMPLES = 256;       // round trips kept for the median
inline constexpr uint32_t LINK_RATE_WINDOW_S = 10; // whole seconds the frame rates average over
inline constexpr uint32_t LINK_SUMMARY_PERIOD_MS = 10000;
inline constexpr int LINK_UNANSWERED_NAMED = 8; // never-answered ids the summary names

// With -v the console logs the one-line summary every LINK_SUMMARY_PERIOD_MS.
extern bool link_stats_verbose;

// Everything back to zero; `now` starts the rate windows.
void link_stats_reset(uint32_t now);

// Every frame handed to the transport / every whole frame cut from what arrived. A CMD_PARAM_READ
// request and its answer are matched by their first id for the round-trip time; a request sent
// again before its answer gives no sample, since the answer could belong to either try.
void link_stats_frame_sent(const uint8_t* frame, size_t total, uint32_t now);
void link_stats_frame_received(const uint8_t* frame, size_t total, uint32_t now);
void link_stats_frame_errors(uint32_t crc, uint32_t framing); // what frame_extract counted
void link_stats_retry();
void link_stats_write_reread();

LinkHealth link_health(uint32_t now);
// "link: rtt 3/41 ms, frames 52.0/51.5 per s out/in, crc 0, framing 0, retries 4, writes re-read 0,
// unconfirmed 1, never answered 1, last frame 0.1 s ago" into buf (always terminated); when ids are
// never answered, the line goes on with the first LINK_UNANSWERED_NAMED of them by label
// (param_label): "; never answered: 4000 3/7/12 ID_..., ...", "and N more" after those.
void link_health_line(char* buf, size_t size, uint32_t now);
// Every poll of the link: with link_stats_verbose, logs the summary once per period.
void link_stats_poll(uint32_t now);
