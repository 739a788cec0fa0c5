// The console core and the simulator in one process: the simulator on its own thread and
// loopback socket, the console's real transport, datacenter and dispatcher on this thread, run
// by a main loop of the console's shape (wait at most 20 ms on the wake-up semaphore, then
// link_poll). Real time: the simulator keeps its own clock.
#pragma once

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <chrono>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/base/log.h"
#include "app/model/lang.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dc_confirm.h"
#include "app/protocol/defaults.h"
#include "app/protocol/dispatch.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/transport.h"
#include "app/protocol/ui_hooks.h"
#include "platform/posix/host_services.h"
#include "sim/sim_server.h"

inline bool sim_is_meter(ParamId id) {
    return (id >= 2 && id <= 52) || (id >= 2854 && id <= 2879);
}

inline SimServerConfig rig_sim_config(bool tcp = false) {
    SimServerConfig c;
    c.bind_addrs = {"127.0.0.1"};
    c.port = 0; // any free port; the console is pointed at it
    c.tcp = tcp;
    c.tcp_port = 0;
    return c;
}

// The console core of this process (it keeps its state in module-level variables: one core per
// process) set up as start-up does, talking over `type` to the loopback simulator at udp_port
// (the TCP and serial ports are the caller's to set before link_open). Every frame it sends is
// tapped into *sent, every log line appended to *log.
inline void rig_console_start(int32_t type, uint16_t udp_port, std::vector<std::vector<uint8_t>>* sent,
                              std::string* log) {
    core_reset();
    log_set_sink([log](std::string_view s) { *log += s; });
    loop_sem = sem_create();
    ui_hooks().home_page_exists = [] { return true; };
    link_set_send_tap([sent](const uint8_t* b, size_t n) { sent->emplace_back(b, b + n); });
    link_type = type;
    link_ports().udp = udp_port;
    device_ip = inet_addr("127.0.0.1");
}

inline void rig_console_stop() {
    link_close();
    link_reset();
    log_set_sink(nullptr);
    ui_hooks_reset();
    dispatch_reset();
    sem_destroy(loop_sem);
    loop_sem = nullptr;
}

// One step of the console's main loop: wait at most 20 ms on the wake-up semaphore, then poll.
inline void rig_console_step() {
    sem_wait(loop_sem, 20);
    link_poll();
}

class ConsoleSimRig {
public:
    explicit ConsoleSimRig(SimServerConfig config = rig_sim_config(), SimMixer mixer = SimMixer(),
                           int32_t type = LINK_UDP)
        : sim(config, std::move(mixer)) {
        std::string err;
        started = sim.start(&err);
        EXPECT_TRUE(started) << err;
        rig_console_start(type, sim.udp_port(), &sent, &log);
        if (config.tcp) link_ports().tcp = config.tcp_port;
        if (!config.serial_path.empty()) serial_port_name = sim.serial_name(); // the pty itself: a /dev path
        link_open();
    }
    ~ConsoleSimRig() {
        rig_console_stop();
        sim.stop();
    }

    // The console's main loop until pred holds or ms pass. Returns pred's last value.
    bool run_until(const std::function<bool()>& pred, uint32_t ms) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            rig_console_step();
            if (pred()) return true;
        }
        return pred();
    }
    void run_for(uint32_t ms) {
        run_until([] { return false; }, ms);
    }

    // Gives every parameter of the simulator a value other than its default (the lock stays off),
    // so that a value equal to the simulator's can only have come over the link.
    void scramble_sim(uint32_t seed) {
        sim.with_mixer([&](SimMixer& m) {
            std::mt19937 rng(seed);
            for (ParamId id = 0; id < PARAM_COUNT; ++id) {
                if (id == SIM_PARAM_LOCK || id == SIM_PARAM_FACTORY_RESET) continue;
                uint16_t v;
                do v = static_cast<uint16_t>(rng());
                while (v == dc_default(id));
                m.set_param_quiet(id, v);
            }
        });
    }

    // Starts a full synchronisation as CONNECT does and runs until it is over: the read has
    // finished, every value and name is confirmed by the mixer and all 16 mode names and 64 strip
    // names equal the simulator's. false on time-out.
    bool full_sync(uint32_t ms) {
        dc_request_all();
        return run_until([this] { return synced(); }, ms);
    }
    bool synced() {
        return dc_read_finished() && !dc_read_any() && dc_unconfirmed_count() == 0 &&
               dc_unconfirmed_names() == 0 && names_match();
    }
    bool names_match() {
        return sim.with_mixer([](SimMixer& m) {
            for (int n = 1; n <= 16; ++n)
                if (m.mode_name(n) != mode_name_get(n)) return false;
            for (int n = 0; n < 64; ++n)
                if (m.strip_name(n) != strip_name_get(n)) return false;
            return true;
        });
    }

    struct Compare {
        int equal = 0, stale = 0, wrong = 0; // stale: still the default (never arrived)
    };
    // Every non-meter value of the console against the simulator's.
    Compare compare_values() {
        Compare c;
        // As this console reads them (the mixer gives each console its own identity words).
        const std::optional<std::vector<uint16_t>> seen =
            sim.with_mixer([](SimMixer& m) { return m.params_seen_by_sole_console(); });
        if (!seen) {
            ADD_FAILURE() << "the simulator should have exactly this console joined";
            c.wrong = PARAM_COUNT;
            return c;
        }
        const std::vector<uint16_t>& mine = *seen;
        for (ParamId id = 0; id < PARAM_COUNT; ++id) {
            if (sim_is_meter(id)) continue;
            if (dc_get(id) == mine[id])
                ++c.equal;
            else if (dc_get(id) == dc_default(id))
                ++c.stale;
            else
                ++c.wrong;
        }
        return c;
    }

    std::vector<std::vector<uint8_t>> sent_cmd(uint8_t cmd) const {
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : sent)
            if (f.size() > 2 && f[2] == cmd) out.push_back(f);
        return out;
    }
    bool sent_text(uint8_t cmd, const std::string& text) const {
        for (const auto& f : sent_cmd(cmd))
            if (std::string(f.begin() + 3, f.end() - 2) == text) return true;
        return false;
    }

    SimServer sim;
    bool started = false;
    std::vector<std::vector<uint8_t>> sent;
    std::string log;
};
