// Sending a show to the simulator: exactly the differing values and names go out, each once, the
// effect program before what it loads, and afterwards the simulator holds the show. A mixer that
// stops answering confirms nothing, and that is what is reported.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "app/base/config.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/dc_show.h"
#include "app/protocol/show_send.h"
#include "tests/e2e/console_sim_rig.h"
#include "tests/support/dc_test_env.h"

namespace {

ParamId in(int index, int field) {
    return param_id(STRIP_INPUT, index, field);
}
ParamId fx(int unit, int field) {
    return param_id(OWNER_FX, unit, field);
}

class ShowSendSim : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig.started);
        rig.scramble_sim(24);
        ASSERT_TRUE(rig.full_sync(30000));
        ASSERT_TRUE(show_send_ready());
        dc_show_take(&show); // the mixer as it is; each test changes what it sends
        show.name = "Gala";
    }
    // Sends the show and runs until the job reports its end.
    ShowSendStatus send() {
        rig.sent.clear();
        bool ended = false;
        ShowSendStatus result;
        EXPECT_TRUE(show_send_begin(show, [&](const ShowSendStatus& s) {
            ended = true;
            result = s;
        }));
        EXPECT_TRUE(rig.run_until([&] { return ended; }, 30000));
        EXPECT_FALSE(show_send_running());
        return result;
    }
    // How often each id went out in a write, and in which order they first went out.
    std::map<ParamId, int> written(std::vector<ParamId>* order = nullptr) const {
        std::map<ParamId, int> n;
        for (const auto& f : rig.sent_cmd(CMD_PARAM_WRITE))
            for (const auto& [id, v] : frame_pairs(f))
                if (n[id]++ == 0 && order) order->push_back(id);
        return n;
    }
    std::map<int, int> names_written() const {
        std::map<int, int> n;
        for (const auto& f : rig.sent_cmd(CMD_STRIP_NAME_SET)) ++n[f[3]];
        return n;
    }
    ConsoleSimRig rig;
    SceneContent show;
};

TEST_F(ShowSendSim, WritesExactlyWhatDiffersAndTheMixerThenHoldsTheShow) {
    const std::vector<ParamId> settings = {in(0, FIELD_FADER), in(5, FIELD_ON), in(12, 20),
                                           param_id(STRIP_BUS, 3, FIELD_FADER), PARAM_INPUT_LINKS};
    for (ParamId id : settings) show.values[id] ^= 0x0011;
    // Not settings: never written, whatever the file holds (55 with this value resets the mixer).
    show.values[10] ^= 0x0101;
    show.values[55] = cfg::FACTORY_RESET_MAGIC;
    show.values[5290] ^= 1;
    show.texts[3] = "Kick In";
    show.texts[40] = "返送 Wedge";

    const ShowDiff diff = show_diff(show);
    EXPECT_EQ(diff.values.size(), settings.size());
    EXPECT_EQ(diff.names, (std::vector<int>{3, 40}));

    const ShowSendStatus r = send();
    std::map<ParamId, int> expect;
    for (ParamId id : settings) expect[id] = 1;
    EXPECT_EQ(written(), expect) << "each differing value once, nothing else";
    EXPECT_EQ(names_written(), (std::map<int, int>{{3, 1}, {40, 1}}));
    EXPECT_EQ(r.values_total, 5);
    EXPECT_EQ(r.values_confirmed, 5);
    EXPECT_EQ(r.names_total, 2);
    EXPECT_EQ(r.names_confirmed, 2);

    rig.sim.with_mixer([&](SimMixer& m) {
        for (ParamId id = 0; id < PARAM_COUNT; ++id)
            if (param_is_setting(id)) {
                EXPECT_EQ(m.param(id), show.values[id]) << id;
            }
        for (int n = 0; n < 64; ++n) EXPECT_EQ(m.strip_name(n), show.texts[size_t(n)]) << n;
        EXPECT_NE(m.param(55), cfg::FACTORY_RESET_MAGIC);
    });
    EXPECT_TRUE(show_diff(show).empty());
}

// Writing a program number makes the mixer load that program's type and parameters: they go
// after it, so the mixer ends with the show's and not the program's.
TEST_F(ShowSendSim, TheEffectProgramGoesFirstAndItsValuesAfterIt) {
    const ParamId program = fx(1, FIELD_FX_PROGRAM);
    show.values[program] = rig.sim.with_mixer([&](SimMixer& m) { return m.param(program); }) == 3 ? 4 : 3;
    show.values[fx(1, FIELD_FX_PARAM1)] ^= 0x0003;

    const ShowSendStatus r = send();
    std::vector<ParamId> order;
    const std::map<ParamId, int> n = written(&order);
    ASSERT_FALSE(order.empty());
    EXPECT_EQ(order.front(), program);
    EXPECT_EQ(n.count(fx(1, FIELD_FX_TYPE)), 1u) << "loaded by the program, so written back";
    EXPECT_EQ(r.values_confirmed, r.values_total);
    rig.sim.with_mixer([&](SimMixer& m) {
        for (uint8_t f : {FIELD_FX_PROGRAM, FIELD_FX_TYPE, FIELD_FX_PARAM1, FIELD_FX_PARAM2})
            EXPECT_EQ(m.param(fx(1, f)), show.values[fx(1, f)]) << int(f);
    });
}

TEST_F(ShowSendSim, NothingGoesOutWhenNothingDiffersOrTheMixerIsNotSynchronised) {
    rig.sent.clear();
    EXPECT_FALSE(show_send_begin(show, nullptr));
    show.values[10] ^= 1; // a meter alone is no difference
    EXPECT_TRUE(show_diff(show).empty());
    EXPECT_FALSE(show_send_begin(show, nullptr));
    show.values[in(0, FIELD_FADER)] ^= 1;
    link_alive = false;
    EXPECT_FALSE(show_send_begin(show, nullptr));
    rig.run_for(100);
    EXPECT_TRUE(rig.sent_cmd(CMD_PARAM_WRITE).empty());
}

TEST_F(ShowSendSim, AMixerThatStopsAnsweringConfirmsNothing) {
    show.values[in(0, FIELD_FADER)] ^= 1;
    show.texts[2] = "Bass";
    SimFaults silent;
    silent.silent = true;
    rig.sim.set_faults(silent);
    const ShowSendStatus r = send();
    EXPECT_EQ(r.values_total, 1);
    EXPECT_EQ(r.values_confirmed, 0);
    EXPECT_EQ(r.names_confirmed, 0);
}

} // namespace
