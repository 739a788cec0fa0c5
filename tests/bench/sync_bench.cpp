// Prints, in one run: the loopback UDP round trip to the simulator (median of a ping-pong), the
// time of a full parameter synchronisation of the console core against it, their ratio to 100
// round trips (a full read is about 100 request/answer batches, one in flight at a time), and, for
// 5, 10 and 20 % datagram loss each way, how many syncs finish, how many end with every value
// right and the median time to the last confirmed value.
//
// Run inside a namespace of its own:
//   unshare -n sh -c 'ip link set lo up && exec build-release/sync_bench [runs-per-rate [seed-base
//   [loss-%…]]]'
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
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

namespace {

using Clock = std::chrono::steady_clock;

double ms_since(Clock::time_point t) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

SimServerConfig sim_config(uint32_t seed) {
    SimServerConfig c;
    c.bind_addrs = {"127.0.0.1"};
    c.port = 0;
    c.seed = seed;
    return c;
}

// Median round trip of a one-id read, client socket to simulator and back.
double rtt_ms(uint16_t port, int rounds) {
    int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    uint8_t req[16];
    uint8_t id[2] = {0x00, 0x64};
    size_t n = frame_build(req, sizeof req, CMD_PARAM_READ, id, 2);
    std::vector<double> t;
    uint8_t buf[512];
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        ::sendto(fd, req, n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
        for (;;) { // skip the media status frames the simulator sends on its own
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 500) <= 0) break;
            ssize_t r = ::recv(fd, buf, sizeof buf, 0);
            if (r > 2 && buf[2] == CMD_PARAM_READ) break;
        }
        t.push_back(ms_since(t0));
    }
    ::close(fd);
    return median(t);
}

struct Console {
    explicit Console(SimServer& sim) {
        core_reset();
        log_set_sink([](std::string_view) {});
        loop_sem = sem_create();
        ui_hooks().home_page_exists = [] { return true; };
        link_type = LINK_UDP;
        link_ports().udp = sim.udp_port();
        device_ip = inet_addr("127.0.0.1");
        link_open();
    }
    ~Console() {
        link_close();
        link_reset();
        log_set_sink(nullptr);
        sem_destroy(loop_sem);
        loop_sem = nullptr;
    }
    // A full parameter read (as CONNECT starts it) until it has finished and every value is
    // confirmed; ms to the last confirmed value, or -1 on time-out. *finished: the read finished.
    double sync(double limit_ms, bool* finished = nullptr) {
        auto t0 = Clock::now();
        dc_request_params();
        if (finished) *finished = false;
        while (ms_since(t0) < limit_ms) {
            sem_wait(loop_sem, 20);
            link_poll();
            if (finished && dc_read_finished()) *finished = true;
            if (dc_read_finished() && !dc_read_any() && dc_unconfirmed_count() == 0) return ms_since(t0);
        }
        return -1;
    }
};

void scramble(SimServer& sim, uint32_t seed) {
    sim.with_mixer([&](SimMixer& m) {
        std::mt19937 rng(seed);
        for (ParamId id = 0; id < PARAM_COUNT; ++id)
            if (id != SIM_PARAM_LOCK && id != SIM_PARAM_FACTORY_RESET)
                m.set_param_quiet(id, static_cast<uint16_t>(rng()));
    });
}

bool all_right(SimServer& sim) {
    return sim.with_mixer([](SimMixer& m) {
        // As this console reads them: the mixer gives each console its own identity words.
        const std::optional<std::vector<uint16_t>> seen = m.params_seen_by_sole_console();
        if (!seen) {
            std::fprintf(stderr, "error: the simulator has %zu consoles joined, not one\n",
                         m.clients().size());
            return false;
        }
        const std::vector<uint16_t>& v = *seen;
        for (ParamId id = 0; id < PARAM_COUNT; ++id) {
            bool meter = (id >= 2 && id <= 52) || (id >= 2854 && id <= 2879);
            if (!meter && dc_get(id) != v[id]) return false;
        }
        return true;
    });
}

} // namespace

int main(int argc, char** argv) {
    int loss_runs = argc > 1 ? std::atoi(argv[1]) : 50;
    // The fault randomness of each lossy run; another base gives other runs.
    int seed_base = argc > 2 ? std::atoi(argv[2]) : 1000;

    SimServer sim(sim_config(1), SimMixer());
    std::string err;
    if (!sim.start(&err)) {
        std::fprintf(stderr, "simulator: %s\n", err.c_str());
        return 1;
    }
    double rtt = rtt_ms(sim.udp_port(), 2000);
    std::vector<double> syncs;
    {
        Console console(sim);
        console.sync(20000); // warm-up
        for (int i = 0; i < 9; ++i) {
            scramble(sim, static_cast<uint32_t>(i));
            syncs.push_back(console.sync(20000));
        }
    }
    sim.stop();
    double sync = median(syncs);
    double floor = 100 * rtt;
    std::printf("loopback UDP round trip (median of 2000): %.3f ms\n", rtt);
    std::printf("full parameter sync, 5941 ids (median of 9): %.1f ms\n", sync);
    std::printf("floor, 100 round trips: %.1f ms; sync / floor = %.2f (goal: at most 3)\n", floor,
                sync / floor);

    std::vector<double> rates = {0.05, 0.10, 0.20};
    if (argc > 3) rates.clear();
    for (int i = 3; i < argc; ++i) rates.push_back(std::atof(argv[i]) / 100);
    for (double loss : rates) {
        int right = 0, finished = 0;
        std::vector<double> times;
        for (int run = 0; run < loss_runs; ++run) {
            SimServer s(sim_config(static_cast<uint32_t>(seed_base + run * 7919)), SimMixer());
            if (!s.start(&err)) {
                std::fprintf(stderr, "simulator: %s\n", err.c_str());
                return 1;
            }
            scramble(s, static_cast<uint32_t>(run));
            SimFaults f;
            f.loss_in = f.loss_out = loss;
            s.set_faults(f);
            Console console(s);
            bool done = false;
            double t = console.sync(60000, &done);
            finished += done;
            if (t >= 0) times.push_back(t);
            right += all_right(s);
            s.stop();
        }
        if (loss_runs > 0)
            std::printf("%2.0f %% loss each way: %d of %d syncs finished, %d of %d with every value right; "
                        "median time to the last confirmed value %.0f ms\n",
                        loss * 100, finished, loss_runs, right, loss_runs, median(times));
        std::fflush(stdout);
    }
    return 0;
}
