// The same checks over every real transport: what the console sends arrives unchanged and in
// order, what the peer sends reaches the receive ring whole and cuts into the same frames, the
// receive trace shows exactly the received bytes, and a closed link moves nothing.
// Run inside a network namespace of its own (UDP and TCP use loopback).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/base/log.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/transport.h"
#include "platform/posix/host_services.h"
#include "tests/support/loopback_socket.h"
#include "tests/support/pty_pair.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The far end of one transport, as the mixer would hold it.
class Peer {
public:
    virtual ~Peer() = default;
    // Calls come in a fixed order: ok, prepare, link_open, connect, and only then read and
    // write_frame.
    virtual bool ok() const = 0;
    // Configures the link before link_open.
    virtual void prepare() = 0;
    // Anything needed after link_open before bytes can flow (first contact).
    virtual bool connect() = 0;
    // Returns early with fewer bytes when nothing more comes. In the UDP and TCP versions ms
    // limits each wait, not the whole call, and the result can exceed want because a datagram or a
    // received block is appended whole; callers compare for equality, which catches both.
    virtual Bytes read(size_t want, int ms) = 0;
    // One frame per call (datagram transports keep frames apart).
    virtual void write_frame(const Bytes& frame) = 0;
};

class UdpSide : public Peer {
public:
    bool ok() const override { return sock_.ok(); }
    void prepare() override {
        link_type = LINK_UDP;
        // The socket was bound with port 0, so the system chose the number and it has to be asked
        // for here.
        link_ports().udp = sock_.port();
        device_ip = loopback_addr("127.0.0.1");
    }
    // UDP has no handshake; the hello sent in SetUp is the first contact.
    bool connect() override { return true; }
    Bytes read(size_t want, int ms) override {
        Bytes out;
        while (out.size() < want) {
            const Bytes d = sock_.receive(ms);
            // An empty result stands for a timeout and ends the read with what has come so far.
            if (d.empty()) break;
            out.insert(out.end(), d.begin(), d.end());
        }
        return out;
    }
    void write_frame(const Bytes& f) override { sock_.reply(f); } // to whoever sent last: the console

private:
    UdpPeer sock_{"127.0.0.1", 0};
};

// The console is the TCP client, so this side listens. It does so from the constructor on, which
// lets a connection attempt made by link_open wait in the backlog until connect() accepts it.
class TcpSide : public Peer {
public:
    TcpSide() {
        port_ = loopback_free_port(true);
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        // Lets the bind succeed although an earlier connection on this port may still linger in
        // the system.
        setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port_);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // A constructor cannot report failure to the test, so it is kept as listener_ = -1 and
        // shows up in ok().
        if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 4) != 0) {
            close(listener_);
            listener_ = -1;
        }
    }
    ~TcpSide() override {
        if (conn_ >= 0) close(conn_);
        if (listener_ >= 0) close(listener_);
    }
    bool ok() const override { return listener_ >= 0; }
    void prepare() override {
        link_type = LINK_TCP;
        link_ports().tcp = port_;
    }
    bool connect() override {
        ByteRing ring;
        // The client side advances while link_receive is polled, so the loop calls it until the
        // state is 2. 400 rounds of 5 ms give up after about 2 seconds. The ring can be thrown
        // away because this peer has sent nothing yet.
        for (int i = 0; i < 400 && link_tcp_state() != 2; ++i) {
            link_receive(ring);
            sleep_ms(5);
        }
        pollfd p{listener_, POLLIN, 0};
        // Waiting with a limit first keeps accept from blocking forever when no connection came.
        if (poll(&p, 1, 2000) <= 0) return false;
        conn_ = accept(listener_, nullptr, nullptr);
        return conn_ >= 0 && link_tcp_state() == 2;
    }
    Bytes read(size_t want, int ms) override {
        Bytes out;
        while (out.size() < want) {
            pollfd p{conn_, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0) break;
            uint8_t buf[1024];
            const ssize_t n = recv(conn_, buf, sizeof buf, 0);
            // 0 means the console closed the connection, a negative value is an error; either ends
            // the read with a short result.
            if (n <= 0) break;
            out.insert(out.end(), buf, buf + n);
        }
        return out;
    }
    // MSG_NOSIGNAL turns a broken connection into an error return; otherwise SIGPIPE would end the
    // whole test program.
    void write_frame(const Bytes& f) override { send(conn_, f.data(), f.size(), MSG_NOSIGNAL); }

private:
    uint16_t port_ = 0;
    int listener_ = -1;
    int conn_ = -1;
};

class SerialSide : public Peer {
public:
    bool ok() const override { return pty_.ok(); }
    void prepare() override {
        link_type = LINK_SERIAL;
        // The console opens the slave end by name, as it would a real port, while pty_ keeps the
        // master end.
        serial_port_name = pty_.slave();
    }
    bool connect() override { return true; }
    Bytes read(size_t want, int ms) override { return pty_.read_some(want, ms); }
    void write_frame(const Bytes& f) override { pty_.write_all(f); }

private:
    PtyPair pty_;
};

Bytes frame(uint8_t cmd, const Bytes& payload) {
    Bytes out(payload.size() + FRAME_OVERHEAD);
    // The buffer is allocated with room for the full overhead and then cut to the length
    // frame_build reports.
    out.resize(frame_build(out.data(), out.size(), cmd, payload.data(), payload.size()));
    return out;
}

// Upper case and high digit first, as in the trace: 0x80 0x04 becomes "8004".
std::string hex_of(const Bytes& b) {
    static const char D[] = "0123456789ABCDEF";
    std::string s;
    for (uint8_t v : b) {
        s += D[v >> 4];
        s += D[v & 15];
    }
    return s;
}

// The hex digits of every "R: " line, joined.
std::string traced_hex(const std::string& log) {
    std::string out;
    // "R: 8004 ts: " yields "8004". Joining the pieces makes the result independent of how many
    // reads the bytes were spread over. The search can resume one character on, since R is no hex
    // digit and cannot occur inside the data.
    for (size_t at = log.find("R: "); at != std::string::npos; at = log.find("R: ", at + 1)) {
        const size_t end = log.find(" ts: ", at);
        out += log.substr(at + 3, end - at - 3);
    }
    return out;
}

using PeerFactory = std::unique_ptr<Peer> (*)();

// The parameter pairs a name for the test report with a factory, so each test gets a fresh peer
// built after the link has been reset.
class LinkContract : public ::testing::TestWithParam<std::pair<const char*, PeerFactory>> {
protected:
    void SetUp() override {
        link_reset();
        app_core_init();
        // Created before the link opens, because the receive test sleeps on it between polls.
        loop_sem = sem_create();
        log_set_sink([this](std::string_view t) { log_ += t; });
        peer_ = GetParam().second();
        ASSERT_TRUE(peer_->ok());
        // Has to come before link_open: it fills in the link type and the port or device name that
        // the opening uses.
        peer_->prepare();
        link_open();
        ASSERT_TRUE(peer_->connect());
        // The console speaks first, as with its hello; the UDP peer learns its address from it.
        link_send(hello_.data(), hello_.size());
        // Proves the path works and also empties it, so the first read of a test begins with that
        // test's own bytes. A failed ASSERT here skips the test body.
        ASSERT_EQ(peer_->read(hello_.size(), 2000), hello_);
    }
    void TearDown() override {
        // The link goes first, while the log sink and the semaphore still exist. The sink captures
        // this object and must be removed before log_ is destroyed.
        link_reset();
        log_set_sink(nullptr);
        sem_destroy(loop_sem);
        loop_sem = nullptr;
        app_core_init();
    }
    Bytes hello_ = {0x80, 0x04, 0x00, 0x00, 0x25, 0x68};
    std::unique_ptr<Peer> peer_;
    std::string log_;
};

TEST_P(LinkContract, SentFramesArriveUnchangedAndInOrder) {
    const std::vector<Bytes> frames = {
        frame(CMD_PARAM_WRITE, {0x00, 0x07, 0x04, 0xB0}),
        frame(CMD_TEXT_GET, {'D', 'E', 'V', 'N', 'A', 'M', 'E', '='}),
        frame(CMD_PARAM_READ, Bytes(120, 0x01)),
    };
    Bytes all;
    for (const Bytes& f : frames) {
        link_send(f.data(), f.size());
        all.insert(all.end(), f.begin(), f.end());
    }
    // Compared as one run of bytes, because TCP and serial keep no frame boundaries. A lost,
    // changed or swapped frame still shows.
    EXPECT_EQ(peer_->read(all.size(), 2000), all);
}

TEST_P(LinkContract, ReceivedFramesReachTheRingWholeAndAreTraced) {
    trace_receive = true;
    std::vector<Bytes> frames;
    Bytes all;
    for (int i = 0; i < 10; ++i) {
        // Payloads grow from 4 bytes at i = 0 to 40 at i = 9. Each starts with a different byte
        // (0, 31, 62 and so on), so swapped frames cannot compare equal.
        Bytes payload(4 * (1 + i % 15));
        for (size_t k = 0; k < payload.size(); ++k) payload[k] = static_cast<uint8_t>(i * 31 + k);
        frames.push_back(frame(CMD_PARAM_REPORT, payload));
        all.insert(all.end(), frames.back().begin(), frames.back().end());
        peer_->write_frame(frames.back());
    }
    ByteRing ring(RX_RING_SIZE, false);
    std::vector<Bytes> cut;
    size_t moved = 0;
    for (int polls = 0; polls < 400 && cut.size() < frames.size(); ++polls) {
        // Wakes on a signal or after 10 ms, so a missed signal costs a delay and not the test.
        // With 400 polls the loop gives up after about 4 seconds.
        sem_wait(loop_sem, 10);
        const int n = link_receive(ring);
        ASSERT_GE(n, 0);
        // One call may move at most 1024 bytes, which keeps a single pass of the main loop short.
        ASSERT_LE(n, 1024);
        moved += static_cast<size_t>(n);
        uint8_t out[RX_FRAME_SIZE];
        // Takes out every complete frame before the next receive. A frame that has arrived in part
        // stays in the ring until its remaining bytes follow.
        int size;
        while ((size = frame_extract(ring, out, sizeof out, false)) > 0) cut.emplace_back(out, out + size);
    }
    EXPECT_EQ(cut, frames);
    // The sum of the return values has to match the bytes sent, so nothing is counted twice or
    // dropped unseen.
    EXPECT_EQ(moved, all.size());
    EXPECT_EQ(traced_hex(log_), hex_of(all));
}

TEST_P(LinkContract, AClosedLinkMovesNothing) {
    peer_->write_frame(hello_);
    // Gives the bytes time to reach the console's side, so the test covers data already waiting
    // when the link closes.
    sleep_ms(50);
    link_close();
    ByteRing ring;
    EXPECT_EQ(link_receive(ring), 0);
    link_send(hello_.data(), hello_.size()); // harmless
    EXPECT_EQ(ring.count(), 0u);
}

// The unary plus turns each lambda into a plain function pointer, which is what PeerFactory holds.
// The last lambda names the tests after the transport; such names may contain only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(
    Transports, LinkContract,
    ::testing::Values(std::make_pair(
                          "udp", +[]() -> std::unique_ptr<Peer> { return std::make_unique<UdpSide>(); }),
                      std::make_pair(
                          "tcp", +[]() -> std::unique_ptr<Peer> { return std::make_unique<TcpSide>(); }),
                      std::make_pair(
                          "serial",
                          +[]() -> std::unique_ptr<Peer> { return std::make_unique<SerialSide>(); })),
    [](const auto& info) { return std::string(info.param.first); });

} // namespace
