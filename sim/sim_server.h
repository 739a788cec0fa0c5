// The simulator's network side: UDP on the mixer port (discovery, local probe and the consoles'
// links), optionally the local mixer service on TCP and a serial line (a pty), all served by one
// thread around a SimMixer, for several consoles at once (sim_clients.h). Faults (loss,
// corruption, delay and jitter, silence, restart) are injected here, between the sockets and the
// mixer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sim/sim_clients.h"
#include "sim/sim_mixer.h"

struct SimFaults {
    double loss_in = 0;     // probability 0..1 that a received datagram / chunk is dropped
    double loss_out = 0;    // probability that a sent frame is dropped
    double corrupt = 0;     // probability that one byte of a frame (either direction) is flipped
    uint32_t delay_ms = 0;  // added to every sent frame
    uint32_t jitter_ms = 0; // plus a uniform 0..jitter_ms; frames may overtake each other
    bool silent = false;    // neither receive nor send anything
};

struct SimServerConfig {
    std::vector<std::string> bind_addrs; // IPv4 texts; empty = all addresses
    uint16_t port = cfg::MIXER_UDP_PORT; // 0 = any free port (tests); see SimServer::udp_port
    bool tcp = false;                    // act as the local mixer service
    std::string tcp_addr = "127.0.0.1";
    uint16_t tcp_port = cfg::MIXER_TCP_PORT;
    std::string serial_path;                      // a tty to open, or a path where a pty link is made
    uint32_t seed = 1;                            // fault randomness
    size_t max_clients = SIM_MAX_CLIENTS_DEFAULT; // consoles served at once; the next is refused
    // Milliseconds for retries, silence and delays; empty = the steady clock. Tests drive it by
    // hand so that nothing has to sleep through a retry gap or a console's silence.
    std::function<uint32_t()> clock;
};

struct SimServerStats {
    uint64_t datagrams_in = 0, datagrams_out = 0;
    uint64_t dropped_in = 0, dropped_out = 0, corrupted = 0;
    uint64_t bad_frames = 0; // received bytes that did not make a valid frame
    uint64_t tcp_accepts = 0;
    uint64_t restarts = 0;
};

class SimServer {
public:
    SimServer(SimServerConfig config, SimMixer mixer);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Opens the sockets and starts the thread. false with a message when a socket cannot be made.
    bool start(std::string* error);
    void stop();
    bool running() const;
    // Drops every connection and socket, stays away for down_ms, then opens them again; the
    // mixer's stored state survives, in-flight transfers do not.
    void restart(uint32_t down_ms);

    void set_faults(const SimFaults& f);
    SimFaults faults() const;
    SimServerStats stats() const;
    uint16_t udp_port() const; // the bound port (useful with config port 0)
    std::vector<SimClientInfo> clients() const;
    std::string serial_name() const; // the pty slave when a pty was made

    // Runs f on the mixer under the server's lock (the thread serves nothing meanwhile). f must not
    // call the server again (the lock is not recursive).
    template <typename F>
    auto with_mixer(F&& f) {
        std::lock_guard<std::mutex> g(mu_);
        return f(mixer_);
    }

    void set_log(std::function<void(const std::string&)> log);

private:
    struct Impl;
    SimServerConfig config_;
    mutable std::mutex mu_;
    SimMixer mixer_;
    std::unique_ptr<Impl> impl_;
};
