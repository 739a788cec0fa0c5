// Small POSIX socket helpers for tests that talk over loopback (run them inside a network
// namespace of their own: unshare -n).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The address of a dotted text ("127.0.0.2") in network byte order.
uint32_t loopback_addr(const char* dotted);
// A port nobody listens on right now (bound once and released).
uint16_t loopback_free_port(bool tcp);

// A UDP socket bound to addr:port (port 0: any). Closes itself.
class UdpPeer {
public:
    UdpPeer(const char* addr, uint16_t port);
    ~UdpPeer();
    UdpPeer(const UdpPeer&) = delete;
    UdpPeer& operator=(const UdpPeer&) = delete;
    bool ok() const { return fd_ >= 0; }
    uint16_t port() const { return port_; }
    // Waits up to ms for one datagram; empty on timeout. Remembers its sender.
    std::vector<uint8_t> receive(int ms);
    // To the last sender (or to addr:port).
    void reply(const std::vector<uint8_t>& bytes);
    void send_to(const char* addr, uint16_t port, const std::vector<uint8_t>& bytes);
    uint16_t last_sender_port() const { return from_port_; }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
    uint32_t from_addr_ = 0;
    uint16_t from_port_ = 0;
};

// The first datagram within ms that holds a frame of cmd; the others are read and dropped (a
// mixer's status frames come and go in between).
std::vector<uint8_t> answer_of(UdpPeer& peer, uint8_t cmd, int ms);
