/*
 * Keeps a table with one entry for each distinct peer. touch() both admits a new peer and renews a
 * known one, while expire() drops silent entries and remove_fd() those of a given descriptor; both
 * return snapshots of what they removed. Ids come from a counter, not from list positions, so
 * erasing one entry leaves the other ids valid.
 */
#include "sim/sim_clients.h"

#include <arpa/inet.h>

bool SimPeer::same(const SimPeer& o) const {
    if (kind != o.kind || fd != o.fd) return false;
    // UDP peers can share one socket, so address and port tell them apart; for the other kinds the
    // descriptor is enough.
    return kind != Udp ||
           (addr.sin_addr.s_addr == o.addr.sin_addr.s_addr && addr.sin_port == o.addr.sin_port);
}

std::string SimPeer::text() const {
    switch (kind) {
    case Udp: {
        char ip[INET_ADDRSTRLEN] = "?";
        inet_ntop(AF_INET, &addr.sin_addr, ip, sizeof ip);
        return std::string("udp ") + ip + ":" + std::to_string(ntohs(addr.sin_port));
    }
    case Tcp:
        return "tcp #" + std::to_string(fd);
    case Serial:
        return "serial";
    }
    return "?";
}

int SimClients::find(const SimPeer& p) const {
    for (const Entry& e : list_)
        if (e.peer.same(p)) return e.id;
    return 0;
}

int SimClients::touch(const SimPeer& p, uint32_t now, bool* joined) {
    if (joined) *joined = false;
    for (Entry& e : list_) {
        if (!e.peer.same(p)) continue;
        e.last_ms = now;
        return e.id;
    }
    // A full table refuses newcomers with 0, but known peers were already renewed above.
    if (list_.size() >= max_) return 0;
    list_.push_back({next_id_++, p, now, 0, 0});
    if (joined) *joined = true;
    return list_.back().id;
}

std::vector<SimClientInfo> SimClients::expire(uint32_t now) {
    std::vector<SimClientInfo> gone;
    for (auto it = list_.begin(); it != list_.end();) {
        // Unsigned subtraction stays right when the millisecond clock wraps.
        if (now - it->last_ms >= SIM_CLIENT_SILENCE_MS) {
            gone.push_back(info(*it, now));
            it = list_.erase(it);
        } else {
            ++it;
        }
    }
    return gone;
}

std::vector<SimClientInfo> SimClients::remove_fd(int fd) {
    std::vector<SimClientInfo> gone;
    for (auto it = list_.begin(); it != list_.end();) {
        // UDP entries are skipped because their descriptor does not belong to one client.
        if (it->peer.kind != SimPeer::Udp && it->peer.fd == fd) {
            gone.push_back(info(*it, it->last_ms));
            it = list_.erase(it);
        } else {
            ++it;
        }
    }
    return gone;
}

SimClients::Entry* SimClients::entry(int id) {
    for (Entry& e : list_)
        if (e.id == id) return &e;
    return nullptr;
}

const SimPeer* SimClients::peer(int id) const {
    for (const Entry& e : list_)
        if (e.id == id) return &e.peer;
    return nullptr;
}

std::vector<int> SimClients::ids() const {
    std::vector<int> out;
    for (const Entry& e : list_) out.push_back(e.id);
    return out;
}

void SimClients::count_in(int id) {
    if (Entry* e = entry(id)) ++e->in;
}

void SimClients::count_out(int id) {
    if (Entry* e = entry(id)) ++e->out;
}

SimClientInfo SimClients::info(const Entry& e, uint32_t now) const {
    return {e.id, e.peer.text(), e.in, e.out, now - e.last_ms};
}

std::vector<SimClientInfo> SimClients::list(uint32_t now) const {
    std::vector<SimClientInfo> out;
    for (const Entry& e : list_) out.push_back(info(e, now));
    return out;
}
