// The UDP transport over loopback. Run inside a network namespace of its own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/base/log.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/transport.h"
#include "platform/posix/host_services.h"
#include "tests/support/loopback_socket.h"

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes HELLO = {0x80, 0x04, 0x00, 0x00, 0x25, 0x68};

class UdpLink : public ::testing::Test {
protected:
    void SetUp() override {
        link_reset();
        app_core_init();
        // Must exist before link_open, because the reader thread posts it when it queues data.
        loop_sem = sem_create();
        ASSERT_TRUE(mixer_.ok());
        link_ports().udp = mixer_.port();
        link_type = LINK_UDP;
        // The address has to be set before the first send: with device_ip at 0 nothing goes out.
        device_ip = loopback_addr("127.0.0.1");
        link_open();
        // The console's socket has no fixed port: the mixer learns it from the first datagram.
        link_send(HELLO.data(), HELLO.size());
        // Also takes the greeting off the mixer's socket, so a test's first receive sees that
        // test's own frame.
        ASSERT_EQ(mixer_.receive(2000), HELLO);
    }
    void TearDown() override {
        // Comes before sem_destroy because the reader thread posts that semaphore.
        link_reset();
        sem_destroy(loop_sem);
        loop_sem = nullptr;
        log_set_sink(nullptr);
        app_core_init();
    }
    // Waits until the reader thread has queued something (it posts the loop semaphore), then
    // moves it into the ring the way a main-loop step does.
    int receive_within(ByteRing& ring, uint32_t ms) {
        // A timeout is not treated as a failure: the ring is polled anyway, and the result is 0 if
        // nothing was queued.
        sem_wait(loop_sem, ms);
        return link_receive(ring);
    }
    static Bytes contents(const ByteRing& ring) {
        Bytes b(ring.count());
        ring.copy(0, b.data(), b.size());
        return b;
    }
    // Port 0 lets the system choose a free port, which SetUp then passes to the link.
    UdpPeer mixer_{"127.0.0.1", 0};
};

TEST_F(UdpLink, SendsOneDatagramPerFrameToTheMixerPort) {
    const Bytes ping = {0x80, 0x05, 0x06, 0x00, 0x00, 0x13, 0xC5};
    link_send(ping.data(), ping.size());
    link_send(HELLO.data(), HELLO.size());
    // Each receive must return exactly one frame; frames merged into one datagram would fail the
    // first comparison.
    EXPECT_EQ(mixer_.receive(2000), ping);
    EXPECT_EQ(mixer_.receive(2000), HELLO);
}

TEST_F(UdpLink, QueuesDatagramsFromTheMixerAndWakesTheLoop) {
    const Bytes answer = {0x80, 0x09, 0x06, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x13};
    mixer_.reply(answer);
    ByteRing ring;
    EXPECT_EQ(receive_within(ring, 2000), static_cast<int>(answer.size()));
    EXPECT_EQ(contents(ring), answer);
}

TEST_F(UdpLink, IgnoresDatagramsFromOtherHosts) {
    UdpPeer stranger("127.0.0.2", 0);
    ASSERT_TRUE(stranger.ok());
    const uint16_t console_port = mixer_.last_sender_port();
    stranger.send_to("127.0.0.1", console_port, Bytes{0x80, 0x04, 0x00, 0x00, 0x25, 0x68});
    const Bytes real = {0x80, 0x04, 0x00, 0x01, 0xE4, 0xA8};
    mixer_.reply(real);
    ByteRing ring;
    receive_within(ring, 2000);
    sleep_ms(50); // give the stranger's datagram every chance to be (wrongly) queued
    // Drains the queue until a 50 ms wait brings nothing, so a wrongly accepted datagram would end
    // up in the ring too.
    while (receive_within(ring, 50) > 0) {
    }
    EXPECT_EQ(contents(ring), real);
}

TEST_F(UdpLink, MovesAtMost320BytesPerPoll) {
    const Bytes big(200, 0x11);
    for (int i = 0; i < 3; ++i) mixer_.reply(big);
    ByteRing ring;
    int total = 0, polls = 0, largest = 0;
    // 600 bytes at no more than 320 a poll need at least two polls. The limit of 200 ends the loop
    // if a datagram goes missing.
    while (total < 600 && polls < 200) {
        const int n = receive_within(ring, 100);
        largest = std::max(largest, n);
        total += n;
        ++polls;
    }
    EXPECT_EQ(total, 600);
    EXPECT_LE(largest, 320);
}

TEST_F(UdpLink, WithoutADeviceNothingIsSentButTheTraceStillPrints) {
    std::string log;
    log_set_sink([&log](std::string_view t) { log += t; });
    trace_send = true;
    device_ip = 0;
    link_send(HELLO.data(), HELLO.size());
    EXPECT_TRUE(mixer_.receive(200).empty());
    // The tick is not faked in this fixture, so only the start of the line is compared; rfind with
    // position 0 matches nowhere else.
    EXPECT_EQ(log.rfind("S: 800400002568 ts: ", 0), 0u) << log;
}

TEST(UdpLinkLifecycle, OpenCloseReopenLeavesNoThreadBehind) {
    link_reset();
    link_type = LINK_UDP;
    for (int i = 0; i < 5; ++i) {
        link_open();
        link_close();
    }
    ByteRing ring;
    // After the last close a poll must find no bytes to move.
    EXPECT_EQ(link_receive(ring), 0);
    link_reset();
}

} // namespace
