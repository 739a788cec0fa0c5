// Cost of one datacenter read pass and one write pass over a fully armed queue (every id 0..5940
// pending), in microseconds. Frames go to a send tap that only counts bytes, so the figures are the
// datacenter's own work plus building one frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/defaults.h"
#include "app/protocol/transport.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    double median_us;
    double min_us;
};

template <typename Arm, typename Pass>
Figures measure(int rounds, Arm arm, Pass pass) {
    std::vector<double> us;
    us.reserve(static_cast<size_t>(rounds));
    for (int r = 0; r < rounds; ++r) {
        arm();
        auto t0 = Clock::now();
        pass();
        auto t1 = Clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    }
    std::sort(us.begin(), us.end());
    return {us[us.size() / 2], us.front()};
}

// After the first pass every entry waits: the pass visits 60 of them and stops (the common
// state of a full read while the mixer is still answering the first batch).
template <typename Arm, typename Pass>
Figures measure_waiting(int rounds, Arm arm, Pass pass) {
    return measure(
        rounds,
        [&] {
            arm();
            pass();
        },
        pass);
}

} // namespace

int main() {
    strips_init();
    param_attrs_init();
    defaults_init();
    dc_init();
    link_type = LINK_NONE;
    size_t bytes = 0;
    link_set_send_tap([&bytes](const uint8_t*, size_t n) { bytes += n; });

    const int rounds = 2000;
    auto arm_reads = [] { dc_request_params(); };
    auto arm_writes = [] {
        dc_clear_pending();
        for (ParamId id = 0; id < DC_COUNT; ++id) dc_store(id, dc_get(id));
    };
    // The worst case for the scan: only the last ids pending, so every idle word is skipped.
    auto arm_tail = [] {
        dc_clear_pending();
        for (ParamId id = DC_COUNT - 60; id < DC_COUNT; ++id) dc_store(id, dc_get(id));
    };

    Figures read = measure(rounds, arm_reads, dc_read_pass);
    Figures write = measure(rounds, arm_writes, dc_write_pass);
    Figures read_wait = measure_waiting(rounds, arm_reads, dc_read_pass);
    Figures write_wait = measure_waiting(rounds, arm_writes, dc_write_pass);
    Figures tail = measure(rounds, arm_tail, dc_write_pass);

    std::printf("datacenter passes over %u armed ids (%d rounds; median / best, microseconds)\n",
                unsigned{DC_COUNT}, rounds);
    std::printf("  read pass, 60 ids requested:          %8.2f / %8.2f\n", read.median_us, read.min_us);
    std::printf("  write pass, 60 pairs sent:            %8.2f / %8.2f\n", write.median_us, write.min_us);
    std::printf("  read pass, all waiting (nothing sent): %7.2f / %8.2f\n", read_wait.median_us,
                read_wait.min_us);
    std::printf("  write pass, all waiting:              %8.2f / %8.2f\n", write_wait.median_us,
                write_wait.min_us);
    std::printf("  write pass, 60 pending at the end:    %8.2f / %8.2f\n", tail.median_us, tail.min_us);
    std::printf("  (%zu frame bytes built)\n", bytes);
    link_set_send_tap(nullptr);
    return 0;
}
