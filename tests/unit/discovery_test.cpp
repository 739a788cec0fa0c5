/*
 * Checks how mixers are found on the network, first in pieces and then as a real search. Adapters
 * give broadcast addresses, a datagram passes a filter that extracts the name, and accepted
 * answers go into a bounded list with one entry per address. The search tests run all of this over
 * loopback against a responder thread. Adapter source, log sink and link state are global, so the
 * tests that change them set them back afterwards.
 */
#include "app/protocol/discovery.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "app/base/log.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/transport.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the hello answer of a mixer: a zero byte, the type with its high byte first, the model,
// another zero byte, then the name without a terminator. The buffer starts at the largest size
// needed and is cut to the length frame_build returns.
Bytes answer(uint16_t type, uint8_t model, const std::string& name) {
    Bytes payload = {0, uint8_t(type >> 8), uint8_t(type), model, 0};
    payload.insert(payload.end(), name.begin(), name.end());
    Bytes out(payload.size() + FRAME_OVERHEAD);
    out.resize(frame_build(out.data(), out.size(), CMD_HELLO, payload.data(), payload.size()));
    return out;
}

TEST(DiscoveryTargets, OneBroadcastPerUsableAdapter) {
    std::vector<NetAdapter> adapters = {
        {"Intel Ethernet", "192.168.1.7"},
        {"VMware Virtual Ethernet Adapter", "192.168.56.1"},
        {"wlan0", "10.0.0.3"},
        {"lo", "127.0.0.1"},
        {"broken", "300.1.2.3"},
        {"empty", ""},
    };
    EXPECT_EQ(discovery_broadcast_targets(adapters),
              (std::vector<std::string>{"192.168.1.255", "10.0.0.255", "127.0.0.255"}));
}

TEST(DiscoveryAnswer, FilterAndName) {
    struct Row {
        const char* name;
        Bytes datagram;
        bool accepted;
        std::string listed_as;
    };
    Bytes bad_crc = answer(0xE002, 0x31, "Stage");
    // Flips one bit in the last checksum byte and leaves the content valid, so the checksum check
    // alone can reject it.
    bad_crc.back() ^= 1;
    Bytes not_hello = answer(0xE002, 0x31, "Stage");
    not_hello[2] = CMD_PARAM_READ;
    const Row rows[] = {
        {"ours", answer(0xE002, 0x31, "FOH"), true, "FOH"},
        {"unnamed shows the product", answer(0xE002, 0x31, "unnamed"), true, "TORVIKA"},
        {"only exactly unnamed", answer(0xE002, 0x31, "unnamed2"), true, "unnamed2"},
        {"empty name", answer(0xE002, 0x31, ""), true, ""},
        {"long name cut", answer(0xE002, 0x31, std::string(60, 'n')), true, std::string(31, 'n')},
        {"name ends at a NUL", answer(0xE002, 0x31, std::string("Mon\0itor", 8)), true, "Mon"},
        {"other model", answer(0xE002, 0x32, "x"), false, ""},
        {"other type", answer(0xE003, 0x31, "x"), false, ""},
        {"bad crc", bad_crc, false, ""},
        {"not a hello answer", not_hello, false, ""},
        {"too short for the identity", Bytes{0x80, 0x04, 0x00, 0x00, 0x25, 0x68}, false, ""},
        {"truncated", Bytes{0x80, 0x20, 0x00}, false, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Filled beforehand, so an accepted answer that fails to write the name is noticed, above
        // all in the row with the empty name. The buffer takes 31 characters and the terminator,
        // which is where the long name is cut.
        char name[32] = "sentinel";
        EXPECT_EQ(discovery_answer_accept(r.datagram.data(), r.datagram.size(), name), r.accepted);
        if (r.accepted) {
            EXPECT_EQ(std::string(name), r.listed_as);
        }
    }
}

TEST(DiscoveryAnswer, EachAddressIsListedOnceAndTheListIsBounded) {
    std::vector<DiscoveredMixer> list;
    Bytes a = answer(0xE002, 0x31, "A");
    discovery_add_answer(list, 1, a.data(), a.size());
    discovery_add_answer(list, 1, a.data(), a.size());
    Bytes wrong = answer(0xE002, 0x30, "B");
    // Comes from a new address but carries another model, so the list must still hold one entry.
    discovery_add_answer(list, 2, wrong.data(), wrong.size());
    ASSERT_EQ(list.size(), 1u);
    // Offers 390 new addresses; the list has to stop growing at its limit.
    for (uint32_t ip = 10; ip < 400; ++ip) discovery_add_answer(list, ip, a.data(), a.size());
    EXPECT_EQ(list.size(), DISCOVERY_MAX_RESULTS);
}

// A real search on loopback against a responder on this machine that answers twice. The adapter
// list is injected, so nothing is broadcast anywhere else.
struct LocalSearch {
    std::vector<DiscoveredMixer> found;
    std::string log;

    // Runs the complete search while the object is constructed, so a test just reads found and log
    // afterwards.
    LocalSearch() {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        EXPECT_GE(fd, 0);
        // A constructor cannot use ASSERT, which returns from the function with a value
        // expression, so the failure is recorded above and the exit is written out.
        if (fd < 0) return;
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_ANY);
        // The port in addr is 0, so the system picks a free one; getsockname reads it back and the
        // search is pointed at it.
        EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        link_reset();
        link_ports().udp = ntohs(addr.sin_port);
        discovery_set_adapter_source([] { return std::vector<NetAdapter>{{"lo", "127.0.0.1"}}; });
        log_set_sink([this](std::string_view s) { log += s; });

        std::thread responder([fd] {
            uint8_t buf[64];
            sockaddr_in from{};
            socklen_t from_len = sizeof from;
            timeval tv{2, 0};
            // Limits the wait to two seconds, so the thread ends and join() returns even if no
            // query arrives.
            setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
            ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &from_len);
            // The hello frame is exactly six bytes long; anything else gets no answer.
            if (n != 6) return;
            Bytes a = answer(0xE002, 0x31, "unnamed");
            for (int i = 0; i < 2; ++i)
                sendto(fd, a.data(), a.size(), 0, reinterpret_cast<sockaddr*>(&from), from_len);
        });
        found = discovery_search();
        // The thread still uses fd, so it has to finish before the socket is closed.
        responder.join();
        close(fd);
        discovery_set_adapter_source(nullptr);
        // The sink holds a pointer to this object and must be removed before the object goes away.
        log_set_sink(nullptr);
        link_reset();
    }
};

TEST(DiscoverySearch, FindsALocalMixerOnce) {
    LocalSearch s;
    ASSERT_EQ(s.found.size(), 1u);
    EXPECT_STREQ(s.found[0].name, "TORVIKA");
    // The address is kept in network byte order, hence the htonl.
    EXPECT_EQ(s.found[0].ip, htonl(INADDR_LOOPBACK));
    EXPECT_NE(s.log.find("discover 127.0.0.255\n"), std::string::npos);
}

// A console with many files open gets a search socket numbered beyond what an fd_set can hold;
// waiting for answers must neither write outside such a set nor miss the answer.
TEST(DiscoverySearch, WorksWithASocketNumberAboveFdSetSize) {
    rlimit lim{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &lim), 0);
    const rlim_t want = FD_SETSIZE + 64;
    if (lim.rlim_cur < want) {
        rlimit raised = lim;
        // An unprivileged process can raise its soft limit no further than the hard one; if that
        // is too low, the test is skipped.
        raised.rlim_cur = std::min<rlim_t>(want, lim.rlim_max);
        if (raised.rlim_cur < want || setrlimit(RLIMIT_NOFILE, &raised) != 0)
            GTEST_SKIP() << "cannot open more than " << FD_SETSIZE << " files here";
    }
    // Occupy every free number below FD_SETSIZE, so the search socket lands above it.
    const int null_fd = open("/dev/null", O_RDONLY);
    ASSERT_GE(null_fd, 0);
    std::vector<int> fillers{null_fd};
    for (;;) {
        // dup returns the lowest free number, so the loop fills the gaps from below. The first
        // number to reach FD_SETSIZE shows that none is left underneath.
        const int fd = dup(null_fd);
        if (fd < 0) break;
        if (fd >= FD_SETSIZE) {
            close(fd);
            break;
        }
        fillers.push_back(fd);
    }
    LocalSearch s;
    // Cleans up before the assertions, since a failing ASSERT would leave the test with the files
    // still open and the limit raised.
    for (int fd : fillers) close(fd);
    setrlimit(RLIMIT_NOFILE, &lim);
    ASSERT_EQ(s.found.size(), 1u);
    EXPECT_STREQ(s.found[0].name, "TORVIKA");
}

TEST(DiscoverySearch, NoAdapterListSendsNothingButStillListens) {
    // No value at all, unlike an empty list, stands for adapters that could not be read. The
    // search must still return normally, with no target in the log.
    discovery_set_adapter_source([] { return std::nullopt; });
    std::string log;
    log_set_sink([&](std::string_view s) { log += s; });
    EXPECT_TRUE(discovery_search().empty());
    log_set_sink(nullptr);
    discovery_set_adapter_source(nullptr);
    EXPECT_EQ(log.find("discover"), std::string::npos);
}

} // namespace
