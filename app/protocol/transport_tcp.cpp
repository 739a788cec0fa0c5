// TCP transport to the mixer service on this machine: a non-blocking state machine driven by
// link_receive from the main thread (no thread of its own).
#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "app/protocol/link_frame.h"
#include "app/protocol/transport.h"
#include "app/protocol/transport_ops.h"
#include "platform/posix/host_services.h"

namespace {

enum TcpState { TCP_CLOSED = 0, TCP_CONNECTING = 1, TCP_CONNECTED = 2 };

constexpr uint32_t RETRY_CLOSED_MS = 5000;    // wait while closed before the next attempt
constexpr uint32_t CONNECT_TIMEOUT_MS = 2000; // a connecting attempt is abandoned after this

struct Tcp {
    int fd = -1;
    int state = TCP_CLOSED;
    uint32_t since = 0; // tick of the last state change
    int attempts = 0;
    uint8_t buf[1024];
};

Tcp* g_tcp = nullptr;

void tcp_drop(Tcp& t) {
    if (t.fd >= 0) close(t.fd);
    t.fd = -1;
    t.state = TCP_CLOSED;
    t.since = tick_ms();
}

void tcp_connect(Tcp& t) {
    tcp_drop(t);
    ++t.attempts;
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(link_ports().tcp);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    t.fd = fd;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0 && errno != EINPROGRESS) {
        // Refused at once (the error is no longer pending on the socket, so it would otherwise
        // look like a successful connection): closed, and the 5 s wait starts now.
        tcp_drop(t);
        return;
    }
    t.state = TCP_CONNECTING;
    t.since = tick_ms();
}

void tcp_open() {
    g_tcp = new Tcp;
    tcp_connect(*g_tcp);
}

void tcp_close() {
    if (!g_tcp) return;
    if (g_tcp->fd >= 0) close(g_tcp->fd);
    delete g_tcp;
    g_tcp = nullptr;
}

void tcp_send(const uint8_t* bytes, size_t n) {
    if (!g_tcp || g_tcp->fd < 0) return;
    // MSG_NOSIGNAL: a peer that went away must not end the console with SIGPIPE.
    (void)send(g_tcp->fd, bytes, n, MSG_NOSIGNAL | MSG_DONTWAIT);
}

bool ready(int fd, short events) {
    pollfd p{fd, events, 0};
    return poll(&p, 1, 0) > 0 && p.revents != 0;
}

int tcp_receive(ByteRing& ring) {
    if (!g_tcp) return 0;
    Tcp& t = *g_tcp;
    const uint32_t now = tick_ms();
    switch (t.state) {
    case TCP_CLOSED:
        if (now - t.since > RETRY_CLOSED_MS) tcp_connect(t);
        return 0;
    case TCP_CONNECTING:
        if (now - t.since > CONNECT_TIMEOUT_MS) {
            tcp_connect(t);
            return 0;
        }
        if (ready(t.fd, POLLOUT)) {
            int err = 0;
            socklen_t len = sizeof err;
            if (getsockopt(t.fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
                t.state = TCP_CONNECTED;
                t.since = now;
            } else {
                tcp_drop(t);
            }
        }
        return 0;
    default: {
        if (!ready(t.fd, POLLIN)) return 0;
        // Read only what the ring can take; TCP keeps the rest for the next poll.
        const size_t room = std::min(sizeof t.buf, ring.space());
        if (room == 0) return 0;
        const ssize_t n = recv(t.fd, t.buf, room, MSG_DONTWAIT);
        if (n > 0) {
            ring.write(t.buf, static_cast<size_t>(n));
            link_trace_received(t.buf, static_cast<size_t>(n));
            return static_cast<int>(n);
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return 0;
        tcp_drop(t); // peer closed or the connection failed
        return 0;
    }
    }
}

} // namespace

const LinkOps& link_ops_tcp() {
    static const LinkOps ops{tcp_open, tcp_close, tcp_send, tcp_receive};
    return ops;
}

int link_tcp_state() {
    return g_tcp ? g_tcp->state : 0;
}

int link_tcp_attempts() {
    return g_tcp ? g_tcp->attempts : 0;
}
