// The two probes of the mixer service on this machine, used before the link is up: is a service
// there at all (local_probe), and wait until it answers (wait_datacenter, "-wdc").
//
// These block the caller for real time (socket waits), so they measure time with the steady
// clock rather than the console's tick.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "app/protocol/link_frame.h"
#include "app/protocol/transport.h"
#include "platform/posix/host_services.h"

namespace {

// Read request for parameter 0: answered by every mixer service.
const uint8_t PING[] = {0x80, 0x05, 0x06, 0x00, 0x00, 0x13, 0xC5};
constexpr size_t ANSWER_MAX = 16;

sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return a;
}

int probe_socket() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    const sockaddr_in local = loopback(link_ports().probe_local);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// Sends the ping and waits up to `ms` for a datagram that is a valid frame. Other datagrams and
// socket errors (an ICMP "port unreachable" shows up as one) do not end the wait early.
bool ping(int fd, int ms) {
    const sockaddr_in peer = loopback(link_ports().udp);
    sendto(fd, PING, sizeof PING, 0, reinterpret_cast<const sockaddr*>(&peer), sizeof peer);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
        uint8_t answer[ANSWER_MAX];
        const ssize_t n = recv(fd, answer, sizeof answer, MSG_DONTWAIT);
        if (n > 0 && frame_check(answer, static_cast<size_t>(n))) return true;
    }
}

} // namespace

bool local_probe() {
    const int fd = probe_socket();
    if (fd < 0) return false;
    bool found = false;
    for (int attempt = 0; attempt < 3 && !found; ++attempt) found = ping(fd, 100);
    close(fd);
    return found;
}

bool wait_datacenter() {
    const int fd = probe_socket();
    if (fd < 0) return false;
    for (int answers = 0; answers < 3;) {
        if (ping(fd, 200)) {
            ++answers;
            sleep_ms(200);
        }
    }
    close(fd);
    return true;
}
