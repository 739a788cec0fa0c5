// The serial driver and the serial transport against a pseudo-terminal pair: the test holds the
// master side, the console opens the slave side as its port.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/app_core.h"
#include "app/base/log.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/transport.h"
#include "platform/posix/host_serial.h"
#include "platform/posix/host_services.h"
#include "tests/support/pty_pair.h"

// Reads the speed back as a number, which is needed for 128000, a rate without a termios constant
// of its own.
uint32_t serial_get_any_baud(int fd); // host_serial_baud.cpp

namespace {

using Bytes = std::vector<uint8_t>;

using Pty = PtyPair;

// Filled by the driver's callback while the test thread polls total(), hence the mutex.
struct Chunks {
    std::mutex m;
    std::vector<Bytes> list;
    size_t total() {
        std::lock_guard<std::mutex> l(m);
        size_t n = 0;
        for (auto& c : list) n += c.size();
        return n;
    }
};

// Counts its own 5 ms sleeps, so the real wait can run somewhat over ms. The final call gives the
// condition one more chance after the last sleep.
bool wait_for(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms; waited += 5) {
        if (done()) return true;
        sleep_ms(5);
    }
    return done();
}

TEST(SerialDriver, ConfiguresRaw8N1WithoutHandshake) {
    struct Row {
        uint32_t baud;
    } rows[] = {{19200}, {115200}, {128000}};
    for (const Row& r : rows) {
        Pty pty;
        ASSERT_TRUE(pty.ok());
        // Opened before the driver makes the port exclusive, so the test can look at its settings.
        const int fd = open(pty.slave().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        SerialPort* port = serial_open(pty.slave().c_str(), r.baud);
        ASSERT_NE(port, nullptr) << r.baud;
        termios t{};
        // Line settings belong to the device and not to the descriptor, so this one shows what the
        // driver set through its own.
        ASSERT_EQ(tcgetattr(fd, &t), 0);
        EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8)) << r.baud;
        EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB | CRTSCTS), 0u) << r.baud;
        EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY), 0u) << r.baud;
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << r.baud;
        EXPECT_EQ(serial_get_any_baud(fd), r.baud);
        close(fd);
        serial_close(port);
    }
}

TEST(SerialDriver, RefusesWhatIsNotATerminalDevice) {
    // A writable array, because mkstemp replaces the X characters in place.
    char file[] = "/tmp/serial_not_a_port_XXXXXX";
    const int f = mkstemp(file);
    ASSERT_GE(f, 0);
    close(f);
    // Covers names without a device path, a regular file, a character device that is no terminal,
    // and a path that does not exist. All have to give a null port.
    const char* names[] = {"", "COM3", "tmp/serial", file, "/dev/null", "/dev/does-not-exist"};
    for (const char* name : names) EXPECT_EQ(serial_open(name, 19200), nullptr) << name;
    std::remove(file);
    // A null name is refused like a bad one, and closing a null port does nothing, so callers need
    // no check of their own.
    EXPECT_EQ(serial_open(nullptr, 19200), nullptr);
    serial_close(nullptr);
}

TEST(SerialDriver, ABurstArrivesInOrderInChunksOfAtMost256) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    SerialPort* port = serial_open(pty.slave().c_str(), 128000);
    ASSERT_NE(port, nullptr);
    Chunks chunks;
    // Set before the burst is written, so no chunk goes unseen. It captures chunks by reference,
    // so the port has to be closed before chunks goes out of scope.
    serial_set_callback(port, [&chunks](SerialPort*, const uint8_t* b, size_t n) {
        std::lock_guard<std::mutex> l(chunks.m);
        chunks.list.emplace_back(b, b + n);
    });
    Bytes burst(600);
    for (size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<uint8_t>(i * 13 + 1);
    pty.write_all(burst);
    ASSERT_TRUE(wait_for([&] { return chunks.total() >= 600; }, 3000));
    // Closing first ends the callbacks, which is why the list can be read below without the lock.
    serial_close(port);
    Bytes joined;
    for (const Bytes& c : chunks.list) {
        EXPECT_GT(c.size(), 0u);
        // 600 bytes therefore take at least three chunks; joined in order of arrival they have to
        // give the burst again.
        EXPECT_LE(c.size(), 256u);
        joined.insert(joined.end(), c.begin(), c.end());
    }
    EXPECT_EQ(joined, burst);
}

TEST(SerialDriver, WritesReachTheLineAndAVanishedDeviceIsNoticed) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    SerialPort* port = serial_open(pty.slave().c_str(), 115200);
    ASSERT_NE(port, nullptr);
    const Bytes hello = {0x80, 0x04, 0x00, 0x00, 0x25, 0x68};
    EXPECT_TRUE(serial_write(port, hello.data(), hello.size()));
    EXPECT_EQ(pty.read_some(hello.size(), 2000), hello);
    pty.close_master(); // the cable is pulled
    // The driver notices the hangup by itself, with no read or write from the test. The port
    // object stays valid afterwards: a write is refused, and it still has to be closed.
    EXPECT_TRUE(wait_for([&] { return !serial_is_open(port); }, 3000));
    EXPECT_FALSE(serial_write(port, hello.data(), hello.size()));
    serial_close(port);
}

class SerialLink : public ::testing::Test {
protected:
    void SetUp() override {
        link_reset();
        app_core_init();
        loop_sem = sem_create();
        // Installed before any test calls link_open, so log_ holds the message about opening from
        // its first character.
        log_set_sink([this](std::string_view t) { log_ += t; });
        link_type = LINK_SERIAL;
    }
    void TearDown() override {
        link_reset();
        log_set_sink(nullptr);
        sem_destroy(loop_sem);
        loop_sem = nullptr;
        app_core_init();
    }
    std::string log_;
};

TEST_F(SerialLink, APortThatCannotBeOpenedIsLoggedAndTheConsoleRunsOn) {
    serial_port_name = "/dev/ttyNOSUCHPORT9";
    link_open();
    // The whole log is compared, so a failed opening leaves exactly one message. Sending and
    // receiving afterwards must return normally and move nothing.
    EXPECT_EQ(log_, "open serial port '/dev/ttyNOSUCHPORT9' fail\r\n");
    const Bytes hello = {0x80, 0x04, 0x00, 0x00, 0x25, 0x68};
    link_send(hello.data(), hello.size());
    ByteRing ring;
    EXPECT_EQ(link_receive(ring), 0);
}

TEST_F(SerialLink, CarriesFramesBothWays) {
    Pty pty;
    ASSERT_TRUE(pty.ok());
    serial_port_name = pty.slave();
    link_open();
    EXPECT_EQ(log_, "open serial port '" + pty.slave() + "' success!\r\n");

    const Bytes hello = {0x80, 0x04, 0x00, 0x00, 0x25, 0x68};
    link_send(hello.data(), hello.size());
    EXPECT_EQ(pty.read_some(hello.size(), 2000), hello);

    Bytes burst(600);
    // Counts up and wraps, so byte 256 is 0 again.
    for (size_t i = 0; i < burst.size(); ++i) burst[i] = static_cast<uint8_t>(i);
    pty.write_all(burst);
    ByteRing ring(RX_RING_SIZE, false);
    int polls = 0;
    // Ends when all bytes are in or after 400 waits of at most 10 ms, about 4 seconds, so lost
    // bytes fail the comparison and do not hang the test.
    while (ring.count() < burst.size() && polls++ < 400) {
        sem_wait(loop_sem, 10);
        // One call moves at most 320 bytes, so the 600 byte burst needs two calls or more.
        EXPECT_LE(link_receive(ring), 320);
    }
    Bytes got(ring.count());
    // Copies from offset 0, the oldest byte in the ring, so the comparison checks the order as
    // well as the content.
    ring.copy(0, got.data(), got.size());
    EXPECT_EQ(got, burst);
}

} // namespace
