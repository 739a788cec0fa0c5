// UDP transport: one datagram per frame to the selected mixer; a reader thread queues the
// datagrams that come from it.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>

#include "app/protocol/link_frame.h"
#include "app/protocol/link_state.h"
#include "app/protocol/thread_queue.h"
#include "app/protocol/transport.h"
#include "app/protocol/transport_ops.h"
#include "platform/posix/host_services.h"

namespace {

// Shared by two threads: the reader alone fills datagram and pushes to queue, while the main
// thread pops from queue and clears running to stop the reader.
struct UdpState {
    int fd = -1;
    uint8_t datagram[1024];
    ThreadQueue queue;
    ThreadHandle reader = 0;
    std::atomic<bool> running{false};
};

UdpState* g_udp = nullptr;

void udp_reader(void* arg) {
    auto* st = static_cast<UdpState*>(arg);
    while (st->running.load()) {
        // Wake at least every 10 ms to notice the transport closing.
        pollfd p{st->fd, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0 || !(p.revents & POLLIN)) continue;
        sockaddr_in from{};
        socklen_t from_len = sizeof from;
        const ssize_t n = recvfrom(st->fd, st->datagram, sizeof st->datagram, MSG_DONTWAIT,
                                   reinterpret_cast<sockaddr*>(&from), &from_len);
        if (n <= 0) continue;
        // Loaded anew for each datagram, so selecting another mixer works without reopening the
        // socket. Both addresses are in network byte order and compare directly; while none is
        // selected, everything received is dropped.
        const uint32_t peer = device_ip.load();
        if (peer == 0 || from.sin_family != AF_INET || from.sin_addr.s_addr != peer) continue;
        // A datagram that fills all 1024 bytes of the buffer, and so may have been cut short,
        // never fits the queue's 1023 and is dropped whole.
        if (st->queue.push_all(st->datagram, static_cast<size_t>(n))) link_wakeup();
    }
}

void udp_open() {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return; // stays closed; sends do nothing
    g_udp = new UdpState;
    g_udp->fd = fd;
    // Set before the thread starts, since the reader would otherwise see false and return at once.
    g_udp->running = true;
    if (thread_start(&g_udp->reader, udp_reader, g_udp) != 0) {
        close(fd);
        delete g_udp;
        g_udp = nullptr;
    }
}

void udp_close() {
    if (!g_udp) return;
    // The order matters: the reader uses the socket and the state until it has been joined, so
    // both are released only afterwards. Its 10 ms poll limit keeps the join short.
    g_udp->running = false;
    thread_join(g_udp->reader);
    if (g_udp->fd >= 0) close(g_udp->fd);
    delete g_udp;
    g_udp = nullptr;
}

void udp_send(const uint8_t* bytes, size_t n) {
    const uint32_t peer = device_ip.load();
    if (!g_udp || peer == 0) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(link_ports().udp);
    // Already in network byte order, unlike the port, so it is not converted.
    to.sin_addr.s_addr = peer;
    sendto(g_udp->fd, bytes, n, MSG_DONTWAIT, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

int udp_receive(ByteRing& ring) {
    return g_udp ? link_move_step(g_udp->queue, ring) : 0;
}

} // namespace

const LinkOps& link_ops_udp() {
    static const LinkOps ops{udp_open, udp_close, udp_send, udp_receive};
    return ops;
}
