// The TCP transport's state machine against real loopback sockets, with the console's clock
// stepped by hand. Run inside a network namespace of its own.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <vector>

#include "app/app_core.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/transport.h"
#include "platform/posix/host_services.h"
#include "tests/support/loopback_socket.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Returns a socket listening on loopback, or -1 with the socket already closed. SO_REUSEADDR lets
// the bind succeed while earlier connections on the same port still linger in TIME_WAIT.
int listen_on(uint16_t port, int backlog) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, backlog) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The poll bounds the wait, so a connection that never comes gives -1 after ms instead of blocking
// the test in accept. A poll error gives -1 too.
int accept_within(int listener, int ms) {
    pollfd p{listener, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return -1;
    return accept(listener, nullptr, nullptr);
}

class TcpLink : public ::testing::Test {
protected:
    void SetUp() override {
        link_reset();
        app_core_init();
        port_ = loopback_free_port(true);
        // The port must be set before a test calls link_open. Nothing listens on it yet, so a
        // connect is refused until the test starts its own listener.
        link_ports().tcp = port_;
        link_type = LINK_TCP;
    }
    void TearDown() override {
        link_reset();
        for (int fd : fds_)
            if (fd >= 0) close(fd);
        app_core_init();
    }
    // Hands fd to the fixture, which closes it in TearDown. A failed call's -1 may be passed as
    // well, since TearDown skips negative values.
    int keep(int fd) {
        fds_.push_back(fd);
        return fd;
    }
    // Polls until the state is reached (real time only for the kernel's side of it).
    bool poll_until_state(int state, ByteRing& ring) {
        // Each link_receive call drives the state machine one step. 200 rounds of 5 ms allow about
        // a second of real time, and clock_ stands still meanwhile, so no retry or timeout falls
        // due inside the loop.
        for (int i = 0; i < 200; ++i) {
            link_receive(ring);
            if (link_tcp_state() == state) return true;
            sleep_ms(5);
        }
        return false;
    }
    FakeTick clock_{100000};
    uint16_t port_ = 0;
    std::vector<int> fds_;
};

TEST_F(TcpLink, WithoutAListenerRetriesOnlyAfterMoreThan5000ms) {
    link_open();
    ByteRing ring;
    ASSERT_TRUE(poll_until_state(0, ring)); // refused: closed
    EXPECT_EQ(link_tcp_attempts(), 1);
    // The first attempt was made at tick 100000. At 105000 the gap is exactly 5000 and nothing
    // happens; at 105001 the second attempt starts.
    clock_.advance(5000);
    link_receive(ring);
    EXPECT_EQ(link_tcp_attempts(), 1) << "5000 ms is not more than 5000 ms";
    clock_.advance(1);
    link_receive(ring);
    EXPECT_EQ(link_tcp_attempts(), 2);
    // Waits for the second refusal, so that the unchanged count below is due to the retry interval
    // and not to an attempt still under way.
    ASSERT_TRUE(poll_until_state(0, ring));
    clock_.advance(3000);
    link_receive(ring);
    EXPECT_EQ(link_tcp_attempts(), 2);
}

TEST_F(TcpLink, ConnectsWhenTheServiceAppearsAndCarriesBytesBothWays) {
    link_open();
    ByteRing ring;
    ASSERT_TRUE(poll_until_state(0, ring));
    const int listener = keep(listen_on(port_, 4));
    ASSERT_GE(listener, 0);
    clock_.advance(5001);
    ASSERT_TRUE(poll_until_state(2, ring));
    // The kernel completes the handshake before anyone accepts, so the link can reach state 2
    // first and the peer socket is fetched afterwards.
    const int peer = keep(accept_within(listener, 2000));
    ASSERT_GE(peer, 0);

    const Bytes hello = {0x80, 0x04, 0x00, 0x00, 0x25, 0x68};
    link_send(hello.data(), hello.size());
    // Larger than the six-byte frame, so surplus bytes would show up in the comparison.
    Bytes got(16);
    pollfd p{peer, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 2000), 0);
    got.resize(static_cast<size_t>(recv(peer, got.data(), got.size(), 0)));
    EXPECT_EQ(got, hello);

    const Bytes answer = {0x80, 0x07, 0x06, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x13};
    ASSERT_EQ(send(peer, answer.data(), answer.size(), 0), static_cast<ssize_t>(answer.size()));
    int n = 0;
    for (int i = 0; i < 200 && n == 0; ++i) {
        n = link_receive(ring);
        if (!n) sleep_ms(5);
    }
    EXPECT_EQ(n, static_cast<int>(answer.size()));
    Bytes in(ring.count());
    ring.copy(0, in.data(), in.size());
    EXPECT_EQ(in, answer);
}

TEST_F(TcpLink, PeerCloseIsNoticedOnTheNextPoll) {
    const int listener = keep(listen_on(port_, 4));
    link_open();
    ByteRing ring;
    ASSERT_TRUE(poll_until_state(2, ring));
    // Not given to keep(): the test closes this socket itself, and TearDown would close the same
    // number a second time.
    const int peer = accept_within(listener, 2000);
    ASSERT_GE(peer, 0);
    close(peer);
    // Gives the kernel time to deliver the close, because the single poll that follows has to see
    // it.
    sleep_ms(20);
    EXPECT_EQ(link_receive(ring), 0);
    EXPECT_EQ(link_tcp_state(), 0);
    // Sending on the dead link must not kill the console (no SIGPIPE).
    const Bytes hello = {0x80, 0x04, 0x00, 0x00, 0x25, 0x68};
    link_send(hello.data(), hello.size());
}

TEST_F(TcpLink, AConnectAttemptThatHangsIsAbandonedAfterMoreThan2000ms) {
    // A listener whose accept queue is full drops new connection requests, so the console's
    // attempt stays pending.
    const int listener = keep(listen_on(port_, 0));
    ASSERT_GE(listener, 0);
    for (int i = 0; i < 3; ++i) {
        const int c = keep(socket(AF_INET, SOCK_STREAM, 0));
        // Non-blocking, so connect returns at once even when the queue is already full. The
        // sockets stay open until TearDown, which keeps the queue full for the whole test.
        fcntl(c, F_SETFL, O_NONBLOCK);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port_);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    sleep_ms(50);
    link_open();
    ByteRing ring;
    link_receive(ring);
    ASSERT_EQ(link_tcp_state(), 1);
    clock_.advance(2000);
    link_receive(ring);
    EXPECT_EQ(link_tcp_attempts(), 1);
    EXPECT_EQ(link_tcp_state(), 1);
    // At 2001 ms the pending attempt is given up and the next one starts within the same poll,
    // without the 5000 ms pause that follows a refusal.
    clock_.advance(1);
    link_receive(ring);
    EXPECT_EQ(link_tcp_attempts(), 2);
}

TEST_F(TcpLink, ReadsNoMoreThanTheRingHoldsAndLosesNothing) {
    const int listener = keep(listen_on(port_, 4));
    link_open();
    ByteRing ring(100, false);
    ASSERT_TRUE(poll_until_state(2, ring));
    const int peer = keep(accept_within(listener, 2000));
    Bytes sent(250);
    // 250 values fit in a byte without wrapping, so each byte is unique and a lost, repeated or
    // swapped one breaks the final comparison.
    for (size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<uint8_t>(i);
    ASSERT_EQ(send(peer, sent.data(), sent.size(), 0), 250);
    Bytes got;
    // The ring is emptied after each poll that moved something. With room for 100 bytes, the 250
    // need at least three such polls, and what does not fit has to wait for a later one.
    for (int i = 0; i < 400 && got.size() < sent.size(); ++i) {
        const int n = link_receive(ring);
        EXPECT_LE(ring.count(), 100u);
        if (n > 0) {
            Bytes part(ring.count());
            ring.copy(0, part.data(), part.size());
            ring.drop(part.size());
            got.insert(got.end(), part.begin(), part.end());
        } else {
            sleep_ms(2);
        }
    }
    EXPECT_EQ(got, sent);
    EXPECT_EQ(link_tcp_state(), 2);
}

} // namespace
