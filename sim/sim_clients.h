// The consoles the simulator serves. A peer (a UDP address on one of our sockets, a TCP
// connection, the serial line) becomes a console with its first frame that is neither a
// discovery hello nor the local probe, and stays one while it keeps sending such frames: one
// silent for SIM_CLIENT_SILENCE_MS is dropped. At most `max` consoles at a time; the next peer
// is refused until one goes.
#pragma once

#include <netinet/in.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr uint32_t SIM_CLIENT_SILENCE_MS = 10000;
inline constexpr size_t SIM_MAX_CLIENTS_DEFAULT = 8;

// Where frames for one peer go.
struct SimPeer {
    enum Kind { Udp, Tcp, Serial } kind = Udp;
    int fd = -1;
    sockaddr_in addr{}; // UDP only
    bool same(const SimPeer& o) const;
    std::string text() const; // "udp 127.0.0.1:40000", "tcp #5", "serial"
};

struct SimClientInfo {
    int id = 0;
    std::string peer;
    uint64_t frames_in = 0, frames_out = 0;
    uint32_t idle_ms = 0;
};

class SimClients {
public:
    explicit SimClients(size_t max = SIM_MAX_CLIENTS_DEFAULT) : max_(max) {}

    // The console id of a peer, 0 when it is none.
    int find(const SimPeer& p) const;
    // A console frame from p at now: the peer's id (joined now when new, *joined set), or 0
    // when every place is taken.
    int touch(const SimPeer& p, uint32_t now, bool* joined);
    // Consoles silent for SIM_CLIENT_SILENCE_MS at now, removed.
    std::vector<SimClientInfo> expire(uint32_t now);
    // Every console on a stream that closed, removed.
    std::vector<SimClientInfo> remove_fd(int fd);
    void clear() { list_.clear(); }

    const SimPeer* peer(int id) const;
    std::vector<int> ids() const;
    bool empty() const { return list_.empty(); }
    size_t max() const { return max_; }
    void count_in(int id);
    void count_out(int id);
    std::vector<SimClientInfo> list(uint32_t now) const;

private:
    struct Entry {
        int id;
        SimPeer peer;
        uint32_t last_ms;
        uint64_t in, out;
    };
    Entry* entry(int id);
    SimClientInfo info(const Entry& e, uint32_t now) const;

    size_t max_;
    int next_id_ = 1;
    std::vector<Entry> list_;
};
