// The console core against a simulator that loses datagrams or falls silent: every value must end
// up the mixer's, and a silent mixer must not be flooded with reads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>

#include "app/protocol/link_stats.h"
#include "tests/e2e/console_sim_rig.h"

namespace {

constexpr uint32_t SYNC_MS = 60000;
constexpr int NON_METER_IDS = PARAM_COUNT - 77;

struct LossRow {
    const char* name;
    double loss; // each way
    uint32_t seed;
};

class ConsoleLoss : public ::testing::TestWithParam<LossRow> {};

TEST_P(ConsoleLoss, EveryValueAndNameEndsUpTheMixers) {
    const LossRow& row = GetParam();
    SimServerConfig cfg = rig_sim_config();
    cfg.seed = row.seed;
    ConsoleSimRig rig(cfg);
    rig.scramble_sim(row.seed);
    SimFaults f;
    f.loss_in = f.loss_out = row.loss;
    rig.sim.set_faults(f);
    auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(rig.full_sync(SYNC_MS))
        << dc_unconfirmed_count() << " values and " << dc_unconfirmed_names() << " names still unconfirmed";
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0);
    ConsoleSimRig::Compare c = rig.compare_values();
    EXPECT_EQ(c.wrong, 0);
    EXPECT_EQ(c.stale, 0);
    EXPECT_GT(rig.sim.stats().dropped_in + rig.sim.stats().dropped_out, 0u);
    LinkHealth h = link_health(tick_ms());
    EXPECT_GT(h.retries, 0u) << "lost answers were asked for again";
    EXPECT_EQ(h.unconfirmed, 0);
    std::printf("%s: every value right after %lld ms, %d re-read passes, %llu retries\n", row.name,
                static_cast<long long>(ms.count()), dc_reread_passes(),
                static_cast<unsigned long long>(h.retries));
}

// Seeds picked so that each rate has runs where whole batches lose all four tries.
INSTANTIATE_TEST_SUITE_P(Rates, ConsoleLoss,
                         ::testing::Values(LossRow{"5 %", 0.05, 11}, LossRow{"10 %", 0.10, 12},
                                           LossRow{"10 % again", 0.10, 13}, LossRow{"20 %", 0.20, 14},
                                           LossRow{"20 % again", 0.20, 15}),
                         [](const auto& info) { return "seed" + std::to_string(info.param.seed); });

// Read frames the console sent after `from` (an index into rig.sent).
int reads_since(const ConsoleSimRig& rig, size_t from) {
    int n = 0;
    for (size_t i = from; i < rig.sent.size(); ++i)
        n += rig.sent[i].size() > 2 && rig.sent[i][2] == CMD_PARAM_READ;
    return n;
}

TEST(ConsoleSilence, TenSilentSecondsMidSyncAreNoFloodAndTheSyncCompletesAfter) {
    ConsoleSimRig rig;
    rig.scramble_sim(21);
    dc_request_all();
    ASSERT_TRUE(rig.run_until([] { return dc_unconfirmed_count() < NON_METER_IDS / 2; }, SYNC_MS));
    ASSERT_TRUE(dc_read_any()) << "the silence must start in the middle of the full read";

    SimFaults silent;
    silent.silent = true;
    rig.sim.set_faults(silent);
    int passes_before = dc_reread_passes();
    std::vector<int> per_second;
    for (int s = 0; s < 10; ++s) {
        size_t mark = rig.sent.size();
        rig.run_for(1000);
        per_second.push_back(reads_since(rig, mark));
    }
    int total = 0, last_half = 0;
    for (int s = 0; s < 10; ++s) {
        total += per_second[static_cast<size_t>(s)];
        if (s >= 5) last_half += per_second[static_cast<size_t>(s)];
        std::printf("silent second %d: %d read frames\n", s + 1, per_second[static_cast<size_t>(s)]);
    }
    // The full read's own rhythm (about 8 frames a second) would send some 80; parked after 1.5 s
    // of silence, then one batch per pass with the gap doubling: a few passes, four tries each.
    int passes = dc_reread_passes() - passes_before;
    EXPECT_LE(total, 40);
    EXPECT_LE(last_half, 12) << "the gap has grown";
    EXPECT_GE(passes, 2);
    EXPECT_LE(passes, 6);

    rig.sim.set_faults(SimFaults{});
    ASSERT_TRUE(rig.run_until([&] { return rig.synced(); }, SYNC_MS))
        << dc_unconfirmed_count() << " values still unconfirmed";
    ConsoleSimRig::Compare c = rig.compare_values();
    EXPECT_EQ(c.wrong, 0);
    EXPECT_EQ(c.stale, 0);
    EXPECT_EQ(c.equal, NON_METER_IDS);
}

} // namespace
