// The console core against the simulator over loopback: synchronisation, writes both ways,
// scenes, scene transfer, faults and reconnects.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "app/protocol/link_stats.h"
#include "tests/e2e/console_sim_rig.h"

namespace {

// Runs the console core against a simulated mixer and checks what each side ends up with. A test
// changes one side, lets run_until drive the rig until a condition holds or its milliseconds run
// out, then compares the console's copy (dc_get) with the mixer's state, read inside with_mixer.
// Scene transfers go through the shared scene_xfer buffer, which the helpers copy to or from a
// SceneCopy. UI hooks have to be set before the event they are meant to catch.
constexpr uint32_t SYNC_MS = 20000;

// The scramble runs before the sync, so the comparison covers values the console had to read. Even
// with wrong and stale at 0, the equal count is needed to show that no id beyond the meter words
// was left out: 5941 - 77 = 5864.
TEST(ConsoleSim, FullSyncBringsEveryValueAndNameAndQueriesTheDevice) {
    ConsoleSimRig rig;
    rig.scramble_sim(7);
    ASSERT_TRUE(rig.full_sync(SYNC_MS)) << "sync did not finish; log:\n" << rig.log;
    ConsoleSimRig::Compare c = rig.compare_values();
    EXPECT_EQ(c.wrong, 0);
    EXPECT_EQ(c.stale, 0);
    EXPECT_EQ(c.equal, PARAM_COUNT - 77); // every id but the 77 meter words
    EXPECT_TRUE(dc_complete_get());
    EXPECT_NE(rig.log.find("read finished!"), std::string::npos);
    EXPECT_TRUE(rig.sent_text(CMD_TEXT_GET, "DEVNAME="));
    EXPECT_TRUE(rig.sent_text(CMD_TEXT_GET, "CMD=SCENEKEYLOCK\nSCENEKEYLOCK=\n"));
    EXPECT_STREQ(mode_name_get(3), "会议模式");
    EXPECT_STREQ(strip_name_get(1), "主持人");
}

TEST(ConsoleSim, WritesAndMixerChangesTravelBothWays) {
    ConsoleSimRig rig;
    // Console → mixer: stored, acknowledged, no longer pending.
    dc_set(4634, 777);
    // Both conditions are needed: the mixer can hold 777 while its acknowledgement is still on the
    // way back, and until that arrives the write counts as pending.
    ASSERT_TRUE(rig.run_until(
        [&] {
            return rig.sim.with_mixer([](SimMixer& m) { return m.param(4634); }) == 777 &&
                   !dc_send_pending(4634);
        },
        3000));

    // Mixer → console: stored, announced as a report, echoed so the simulator stops retrying.
    std::vector<std::pair<uint16_t, uint16_t>> announced;
    ui_hooks().notify_param_report = [&](uint16_t id, uint16_t v) { announced.emplace_back(id, v); };
    dc_request(0); // the console's first read makes it the simulator's peer
    rig.run_until([] { return !dc_read_any(); }, 2000);
    rig.sim.with_mixer([](SimMixer& m) { m.mixer_set(100, 4242); });
    ASSERT_TRUE(rig.run_until([&] { return dc_get(100) == 4242; }, 3000));
    // The whole list is compared, so a report announced twice fails, and so would the answer to
    // the read of id 0 if it were passed on as a report.
    EXPECT_EQ(announced, (std::vector<std::pair<uint16_t, uint16_t>>{{100, 4242}}));
    EXPECT_TRUE(rig.run_until(
        [&] { return rig.sim.with_mixer([](SimMixer& m) { return m.pending_reports(); }) == 0; }, 2000));
    EXPECT_EQ(rig.sim.with_mixer([](SimMixer& m) { return m.stats().reports_acked; }), 1u);

    // Names set on the console reach the mixer.
    strip_name_set(5, "Snare Top");
    mode_name_set(2, "Rehearsal B");
    EXPECT_TRUE(rig.run_until(
        [&] {
            return rig.sim.with_mixer([](SimMixer& m) {
                return m.strip_name(5) == "Snare Top" && m.mode_name(2) == "Rehearsal B";
            });
        },
        3000));
}

TEST(ConsoleSim, SceneCallAndSave) {
    ConsoleSimRig rig;
    ASSERT_TRUE(rig.full_sync(SYNC_MS));
    scene_call(5);
    ASSERT_TRUE(rig.run_until([] { return scene_call_done(); }, 5000));
    // The recall makes the console read everything again; it then shows scene 5.
    ASSERT_TRUE(rig.run_until([] { return dc_read_finished() && !dc_read_any(); }, SYNC_MS));
    EXPECT_EQ(dc_get(4979), 5);
    EXPECT_EQ(dc_get(4634), rig.sim.with_mixer([](SimMixer& m) { return m.scene(5).values[4634]; }));
    EXPECT_EQ(rig.compare_values().wrong + rig.compare_values().stale, 0);

    // The save follows the write with no wait between them, so the scene holds 1111 only if the
    // write takes effect in the mixer ahead of the save.
    dc_set(4634, 1111);
    scene_save(12);
    ASSERT_TRUE(rig.run_until([] { return scene_save_done(); }, 5000));
    EXPECT_EQ(rig.sim.with_mixer([](SimMixer& m) { return m.scene(12).values[4634]; }), 1111);
}

// The scenes page's transfer, request by request: each request is repeated until its answer
// arrives (the page repeats after 100 ms).
bool transfer(ConsoleSimRig& rig, const std::function<void()>& send, const std::function<bool()>& done) {
    // Sends at least once and at most 30 times, waiting up to 100 ms after each, so an unanswered
    // request costs about 3 s before the caller gets false. The request must therefore bear being
    // repeated.
    for (int attempt = 0; attempt < 30; ++attempt) {
        send();
        if (rig.run_until(done, 100)) return true;
    }
    return false;
}

struct SceneCopy {
    std::vector<uint16_t> values;
    std::vector<std::string> texts;
    std::string name;
    bool operator==(const SceneCopy&) const = default;
};

// Reads the values, 64 texts and the name, and stops at the first request that stays unanswered.
// On false, out may already hold some texts, while its values and name are untouched.
bool export_scene(ConsoleSimRig& rig, uint8_t s, SceneCopy& out) {
    SceneXfer& x = scene_xfer();
    // Starts run 0, 60, 120 up to 5940. After that one the body sets start to 5941 - 60 = 5881, so
    // the loop's own step lands on 5941, where count becomes 1. The next start, 6001, ends the
    // loop.
    for (uint16_t start = 0; start <= PARAM_COUNT; start = static_cast<uint16_t>(start + 60)) {
        uint8_t count = start == PARAM_COUNT ? 1 : 60;
        if (!transfer(
                rig, [&] { scene_read_values(s, start, count); }, [&] { return x.values_ready; }))
            return false;
        if (start == 5940) start = PARAM_COUNT - 60; // the last request is (5941, 1)
    }
    out.texts.clear();
    for (uint8_t i = 0; i < 64; ++i) {
        if (!transfer(
                rig, [&] { scene_read_text(s, i); }, [&] { return x.text_ready; }))
            return false;
        out.texts.emplace_back(x.texts[i]);
    }
    if (!transfer(
            rig, [&] { scene_read_name(s); }, [&] { return x.name_ready; }))
        return false;
    // Copied out because the buffer is shared: the next transfer overwrites it.
    out.values.assign(x.values, x.values + PARAM_COUNT);
    out.name = x.name;
    return true;
}

// Fills the shared buffer, sends values, texts and name from it, and sends the finish request once
// all of them are acknowledged. The copy needs at least 64 texts and no more values than the
// buffer holds. A text or name too long for its field is cut by snprintf.
bool import_scene(ConsoleSimRig& rig, uint8_t s, const SceneCopy& in) {
    SceneXfer& x = scene_xfer();
    std::copy(in.values.begin(), in.values.end(), x.values);
    for (int i = 0; i < 64; ++i)
        std::snprintf(x.texts[i], sizeof x.texts[i], "%s", in.texts[static_cast<size_t>(i)].c_str());
    std::snprintf(x.name, sizeof x.name, "%s", in.name.c_str());
    for (uint16_t start = 0; start <= PARAM_COUNT; start = static_cast<uint16_t>(start + 60)) {
        uint8_t count = start == PARAM_COUNT ? 1 : 60;
        if (!transfer(
                rig, [&] { scene_write_values(s, start, count); }, [&] { return x.values_acked; }))
            return false;
        if (start == 5940) start = PARAM_COUNT - 60;
    }
    for (uint8_t i = 0; i < 64; ++i)
        if (!transfer(
                rig, [&] { scene_write_text(s, i); }, [&] { return x.text_acked; }))
            return false;
    if (!transfer(
            rig, [&] { scene_write_name(s); }, [&] { return x.name_acked; }))
        return false;
    return transfer(
        rig, [&] { scene_write_finish(s); }, [&] { return x.finish_acked; });
}

TEST(ConsoleSim, SceneExportThenImportRoundTripsByteForByte) {
    ConsoleSimRig rig;
    rig.sim.with_mixer([](SimMixer& m) {
        SimScene& sc = m.scene_mut(4);
        // The odd factor gives each index below 65536 its own 16-bit value, so a shifted or
        // swapped block shows up. Index 0 holds 13; index 5940 gives 47038873, which wraps to
        // 49561.
        for (size_t i = 0; i < sc.values.size(); ++i) sc.values[i] = static_cast<uint16_t>(i * 7919u + 13u);
        for (int i = 0; i < 64; ++i)
            sc.texts[static_cast<size_t>(i)] = "T" + std::to_string(i) + (i % 2 ? " 鼓" : " gtr");
        sc.name = "Export Me 导出";
    });
    SceneCopy a, b;
    ASSERT_TRUE(export_scene(rig, 4, a));
    EXPECT_EQ(a.values[5940], static_cast<uint16_t>(5940u * 7919u + 13u));
    EXPECT_EQ(a.texts[1], "T1 鼓");
    EXPECT_EQ(a.name, "Export Me 导出");
    ASSERT_TRUE(import_scene(rig, 11, a));
    ASSERT_TRUE(export_scene(rig, 11, b));
    EXPECT_TRUE(a == b);
    rig.sim.with_mixer([](SimMixer& m) {
        EXPECT_EQ(m.scene(11).values, m.scene(4).values);
        EXPECT_EQ(m.scene(11).texts, m.scene(4).texts);
        EXPECT_EQ(m.mode_name(11), "Export Me 导出");
    });
}

TEST(ConsoleSim, IncompatibleMixerDisablesTheLink) {
    SimMixer odd(SimIdentity{cfg::DEVICE_TYPE, 0x32, "Other"});
    ConsoleSimRig rig(rig_sim_config(), std::move(odd));
    bool notice = false;
    ui_hooks().incompatible_device = [&] { notice = true; };
    hello_send();
    ASSERT_TRUE(rig.run_until([&] { return notice; }, 2000));
    EXPECT_EQ(link_type, LINK_DISABLED);
}

TEST(ConsoleSim, CorruptBytesNeverProduceAWrongValue) {
    ConsoleSimRig rig;
    rig.scramble_sim(99);
    SimFaults f;
    f.corrupt = 0.2;
    rig.sim.set_faults(f);
    ASSERT_TRUE(rig.full_sync(SYNC_MS));
    ConsoleSimRig::Compare c = rig.compare_values();
    EXPECT_EQ(c.wrong, 0);
    EXPECT_EQ(c.stale, 0) << "damaged answers are asked for again";
    // Damage must have been done by the simulator and noticed by the console's checksum, or the
    // comparison above would prove nothing about corrupt bytes.
    EXPECT_GT(rig.sim.stats().corrupted, 10u);
    EXPECT_GT(link_health(tick_ms()).crc_errors, 0u);
}

TEST(ConsoleSim, TcpReconnectsAfterTheSimulatorRestarts) {
    SimServerConfig cfg = rig_sim_config(true);
    cfg.tcp_port = 0;
    // A fixed free port: the console connects to a port number, so the restart must reuse it.
    {
        // Port 0 in the zeroed address lets the kernel pick a free port, and getsockname tells
        // which. The socket is closed before the simulator has to bind the same number.
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = inet_addr("127.0.0.1");
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        cfg.tcp_port = ntohs(a.sin_port);
        ::close(fd);
    }
    ConsoleSimRig rig(cfg, SimMixer(), LINK_TCP);
    ASSERT_TRUE(rig.run_until([] { return link_tcp_state() == 2; }, 3000));
    rig.sim.with_mixer([](SimMixer& m) { m.set_param_quiet(300, 1234); });
    dc_request(300);
    ASSERT_TRUE(rig.run_until([] { return dc_get(300) == 1234; }, 3000));

    rig.sim.restart(300);
    // State 0 has to be seen before waiting for 2, or the old connection could satisfy the wait
    // for the new one.
    ASSERT_TRUE(rig.run_until([] { return link_tcp_state() == 0; }, 3000))
        << "the closed connection is noticed";
    // Differs from the 1234 the console already holds, so the last read passes only on a fresh
    // answer.
    rig.sim.with_mixer([](SimMixer& m) { m.set_param_quiet(300, 4321); });
    // Closed: a new attempt after 5 s, then connected again and answering.
    ASSERT_TRUE(rig.run_until([] { return link_tcp_state() == 2; }, 9000));
    dc_request(300);
    EXPECT_TRUE(rig.run_until([] { return dc_get(300) == 4321; }, 3000));
    EXPECT_EQ(rig.sim.stats().tcp_accepts, 2u);
}

// The console on a serial line (the simulator's pty): the mixer's ping is answered, and a full
// synchronisation runs over the byte stream.
TEST(ConsoleSim, SerialLinkPingAndFullSync) {
    std::string link = "/tmp/torvika_sim_serial_" + std::to_string(::getpid());
    SimServerConfig cfg = rig_sim_config();
    cfg.serial_path = link;
    ConsoleSimRig rig(cfg, SimMixer(), LINK_SERIAL);
    ASSERT_NE(rig.log.find("success"), std::string::npos) << rig.log;
    ASSERT_TRUE(rig.run_until(
        [&] { return rig.sim.with_mixer([](SimMixer& m) { return m.serial_ping_answers(); }) > 0; }, 3000))
        << "console sent " << rig.sent.size() << " frames";
    rig.scramble_sim(5);
    ASSERT_TRUE(rig.full_sync(SYNC_MS));
    ConsoleSimRig::Compare c = rig.compare_values();
    EXPECT_EQ(c.wrong + c.stale, 0);
}

} // namespace
