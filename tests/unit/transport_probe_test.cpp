// The probes of a mixer service on this machine, against a stand-in service on loopback.
// Run inside a network namespace of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/protocol/transport.h"
#include "tests/support/loopback_socket.h"

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes PING = {0x80, 0x05, 0x06, 0x00, 0x00, 0x13, 0xC5};
const Bytes ANSWER = {0x80, 0x07, 0x06, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x13};

// Answers each ping with the next reply of its script (an empty reply: stays silent).
class Service {
public:
    // The script must hold at least one entry, since the index below uses size() - 1. The thread
    // starts in the constructor body, when the socket, the script and both atomics already exist.
    explicit Service(std::vector<Bytes> script) : script_(std::move(script)) {
        thread_ = std::thread([this] {
            size_t next = 0;
            while (!stop_) {
                // The short timeout lets the loop notice stop_ within about 20 ms.
                const Bytes got = sock_.receive(20);
                if (got.empty()) continue;
                if (got == PING) ++pings_;
                // The last entry repeats once the script runs out, so {ANSWER} answers every ping.
                const Bytes reply = script_[std::min(next++, script_.size() - 1)];
                if (!reply.empty()) sock_.reply(reply);
            }
        });
    }
    ~Service() {
        // Set before the join, which would otherwise wait forever.
        stop_ = true;
        thread_.join();
    }
    uint16_t port() const { return sock_.port(); }
    int pings() const { return pings_; }

private:
    UdpPeer sock_{"127.0.0.1", 0};
    std::vector<Bytes> script_;
    std::atomic<bool> stop_{false};
    std::atomic<int> pings_{0};
    std::thread thread_;
};

class Probe : public ::testing::Test {
protected:
    void SetUp() override {
        link_reset();
        // A free port of its own for the probe's sending side, so that only the test that occupies
        // it on purpose sees it taken.
        link_ports().probe_local = loopback_free_port(false);
    }
    void TearDown() override { link_reset(); }
};

TEST_F(Probe, FindsAServiceThatAnswersWithAValidFrame) {
    Service service({ANSWER});
    link_ports().udp = service.port();
    EXPECT_TRUE(local_probe());
    // One ping shows that the probe stops at the first valid answer.
    EXPECT_EQ(service.pings(), 1);
}

TEST_F(Probe, IgnoresAnswersThatAreNoFrameAndTriesThreeTimes) {
    // The second reply is the ping with its last two bytes swapped: it looks like a frame but must
    // not pass as one. The third try meets ANSWER.
    Service service({Bytes{0x01, 0x02, 0x03}, Bytes{0x80, 0x05, 0x06, 0x00, 0x00, 0xC5, 0x13}, ANSWER});
    link_ports().udp = service.port();
    EXPECT_TRUE(local_probe());
    EXPECT_EQ(service.pings(), 3);
}

TEST_F(Probe, FailsWithoutAService) {
    link_ports().udp = loopback_free_port(false);
    EXPECT_FALSE(local_probe());
}

TEST_F(Probe, FailsAtOnceWhenItsPortIsTaken) {
    Service service({ANSWER});
    link_ports().udp = service.port();
    UdpPeer squatter("127.0.0.1", link_ports().probe_local);
    ASSERT_TRUE(squatter.ok());
    EXPECT_FALSE(local_probe());
    EXPECT_FALSE(wait_datacenter());
    // No ping arrived, so both probes gave up before sending and not after waiting for a reply.
    EXPECT_EQ(service.pings(), 0);
}

TEST_F(Probe, WaitDatacenterReturnsAfterThreeValidAnswers) {
    // Silent at first (as a service still starting), then answering.
    Service service({Bytes{}, Bytes{}, Bytes{0x00}, ANSWER});
    link_ports().udp = service.port();
    EXPECT_TRUE(wait_datacenter());
    // Two silent tries, one invalid reply and three valid ones: 2 + 1 + 3 = 6.
    EXPECT_EQ(service.pings(), 6);
}

} // namespace
