// The search for mixers on the local networks: a hello frame broadcast on every IPv4 network of
// the host, and the answers that carry our device type and model, one entry per mixer address.
// The search blocks the caller for at least 200 ms (it runs when the operator asks for it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct NetAdapter {
    std::string description; // adapters whose description contains "VMware" are skipped
    std::string ipv4;        // dotted address text
};

struct DiscoveredMixer {
    uint32_t ip = 0; // network byte order
    char name[32] = {};
};

inline constexpr size_t DISCOVERY_MAX_RESULTS = 256;

// The host's IPv4 adapters (loopback included, so a mixer service on this machine is found);
// nullopt when the list cannot be read. Tests replace the source.
std::optional<std::vector<NetAdapter>> discovery_adapters();
void discovery_set_adapter_source(std::function<std::optional<std::vector<NetAdapter>>()> source);

// Broadcast targets: for every adapter not described as "VMware" whose address is valid, the
// address with its last number replaced by 255 (a /24 network is assumed).
std::vector<std::string> discovery_broadcast_targets(const std::vector<NetAdapter>& adapters);

// Checks one received datagram: a valid frame, a hello answer, our device type and model. On
// success writes the mixer's name (the product name for "unnamed", cut to 31 bytes).
bool discovery_answer_accept(const uint8_t* datagram, size_t size, char name_out[32]);

// Adds an accepted answer from `ip` unless that address is listed or the list is full.
void discovery_add_answer(std::vector<DiscoveredMixer>& list, uint32_t ip, const uint8_t* datagram, size_t size);

// One whole search: the hello goes to every broadcast target and to each `unicast` address
// (dotted text; for a mixer on another subnet), then answers are collected until a 200 ms wait
// sees none. Logs "discover %s\n" per target.
std::vector<DiscoveredMixer> discovery_search(const std::vector<std::string>& unicast = {});
