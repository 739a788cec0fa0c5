/*
 * Thin wrappers over IPv4 sockets. UdpPeer binds once in its constructor, and each datagram
 * received replaces the stored sender, which is where reply() then sends. So reply() needs an
 * earlier receive(), while send_to() does not.
 */
#include "tests/support/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

uint32_t loopback_addr(const char* dotted) {
    in_addr a{};
    inet_pton(AF_INET, dotted, &a);
    return a.s_addr;
}

uint16_t loopback_free_port(bool tcp) {
    const int fd = socket(AF_INET, tcp ? SOCK_STREAM : SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the kernel picks a free one; getsockname reads back which.
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

UdpPeer::UdpPeer(const char* addr, uint16_t port) {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = loopback_addr(addr);
    // On a failed bind fd_ goes back to -1, which makes ok() false and keeps the destructor from
    // closing the descriptor twice.
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd_);
        fd_ = -1;
        return;
    }
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
}

UdpPeer::~UdpPeer() {
    if (fd_ >= 0) close(fd_);
}

std::vector<uint8_t> UdpPeer::receive(int ms) {
    pollfd p{fd_, POLLIN, 0};
    // A timeout and a poll error both come back as an empty vector, and the stored sender stays as
    // it was.
    if (poll(&p, 1, ms) <= 0) return {};
    uint8_t buf[2048];
    sockaddr_in from{};
    socklen_t len = sizeof from;
    const ssize_t n = recvfrom(fd_, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
    if (n < 0) return {};
    // The address stays in network byte order but the port is kept in host order, so reply()
    // converts only the port.
    from_addr_ = from.sin_addr.s_addr;
    from_port_ = ntohs(from.sin_port);
    return std::vector<uint8_t>(buf, buf + n);
}

std::vector<uint8_t> answer_of(UdpPeer& peer, uint8_t cmd, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Waits in slices of 10 ms, so unrelated datagrams cannot extend the wait much past ms. Byte 2
    // of a frame is its command; with ms 0 nothing is read.
    while (std::chrono::steady_clock::now() < end) {
        std::vector<uint8_t> b = peer.receive(10);
        if (b.size() > 2 && b[2] == cmd) return b;
    }
    return {};
}

void UdpPeer::reply(const std::vector<uint8_t>& bytes) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(from_port_);
    to.sin_addr.s_addr = from_addr_;
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}

void UdpPeer::send_to(const char* addr, uint16_t port, const std::vector<uint8_t>& bytes) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = loopback_addr(addr);
    sendto(fd_, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
}
