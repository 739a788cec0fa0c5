/*
 * Finds mixers by sending a hello datagram over one UDP socket and gathering the replies.
 * discovery_search drives the work: it turns the adapters into broadcast targets, adds the unicast
 * ones, then passes received datagrams to discovery_add_answer, which lists a sender only after
 * discovery_answer_accept has checked the frame. The replaceable adapter source is the one piece
 * of state kept between searches.
 */
#include "app/protocol/discovery.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "app/base/config.h"
#include "app/base/log.h"
#include "app/model/value_parse.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/transport.h"
#include "platform/posix/host_services.h"

namespace {

constexpr uint32_t FIRST_WAIT_MS = 200;
constexpr uint32_t ANSWER_WAIT_MS = 200;
constexpr size_t MAX_DATAGRAM = 256;

// While this is empty, discovery_adapters reads the host's own interfaces.
std::function<std::optional<std::vector<NetAdapter>>()> g_adapter_source;

// Interfaces can come without an address, hence the null test before the family is read. The
// interface name serves as the description, and an interface with two IPv4 addresses gives two
// entries.
std::optional<std::vector<NetAdapter>> host_adapters() {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return std::nullopt;
    std::vector<NetAdapter> out;
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP)) continue;
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr, text, sizeof text);
        out.push_back({a->ifa_name ? a->ifa_name : "", text});
    }
    freeifaddrs(list);
    return out;
}

// poll rather than select: a console with many files open may get a socket numbered beyond what
// an fd_set holds.
bool wait_readable(int fd, uint32_t ms) {
    // A time-out (0) and an error (-1) both count as nothing to read, which ends the search loop.
    pollfd p{fd, POLLIN, 0};
    return poll(&p, 1, static_cast<int>(ms)) > 0;
}

// Text that is not an IPv4 address sends nothing. The result of sendto is not looked at, so the
// log line records an attempt, not a delivery.
void send_hello(int fd, const std::string& target) {
    in_addr addr{};
    if (inet_pton(AF_INET, target.c_str(), &addr) != 1) return;
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(link_ports().udp);
    to.sin_addr = addr;
    static const uint8_t hello[] = {0x80, 0x04, 0x00, 0x00, 0x25, 0x68};
    sendto(fd, hello, sizeof hello, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    log_printf("discover %s\n", target.c_str());
}

} // namespace

std::optional<std::vector<NetAdapter>> discovery_adapters() {
    return g_adapter_source ? g_adapter_source() : host_adapters();
}

void discovery_set_adapter_source(std::function<std::optional<std::vector<NetAdapter>>()> source) {
    g_adapter_source = std::move(source);
}

std::vector<std::string> discovery_broadcast_targets(const std::vector<NetAdapter>& adapters) {
    std::vector<std::string> out;
    for (const NetAdapter& a : adapters) {
        if (a.description.find("VMware") != std::string::npos || !is_ipv4_text(a.ipv4.c_str())) continue;
        // The cut keeps the last dot, so a.b.c.d becomes a.b.c.255.
        out.push_back(a.ipv4.substr(0, a.ipv4.rfind('.') + 1) + "255");
    }
    return out;
}

bool discovery_answer_accept(const uint8_t* d, size_t size, char name_out[32]) {
    if (!d || size > MAX_DATAGRAM || !frame_check(d, size)) return false;
    // frame_check guarantees LEN + 2 bytes are there; the answer's fields sit in the payload.
    size_t len = d[1];
    // LEN + 2 is the frame size and the payload starts at d[3], so it has LEN - 3 bytes. The
    // minimum of 7 leaves four, just enough to reach the model in d[6].
    if (d[2] != CMD_HELLO || len < 3 + 4) return false;
    uint16_t type = static_cast<uint16_t>(d[4] << 8 | d[5]);
    if (type != cfg::DEVICE_TYPE || d[6] != cfg::DEVICE_MODEL) return false;
    // The name runs from payload offset 5 to the CRC (or an earlier NUL).
    const char* name = reinterpret_cast<const char*>(d + 8);
    // The CRC starts at d[len], so a LEN of 12 leaves the four name bytes d[8] to d[11]. The test
    // against 8 also keeps the unsigned subtraction from wrapping on an answer without a name.
    size_t n = len > 8 ? strnlen(name, len - 8) : 0;
    std::string text(name, n);
    if (text == "unnamed") text = cfg::PRODUCT_NAME;
    std::snprintf(name_out, 32, "%.31s", text.c_str());
    return true;
}

// The first accepted answer from an address wins; a later one does not update its name. A mixer
// that answers from two addresses gets two entries.
void discovery_add_answer(std::vector<DiscoveredMixer>& list, uint32_t ip, const uint8_t* datagram,
                          size_t size) {
    if (list.size() >= DISCOVERY_MAX_RESULTS) return;
    DiscoveredMixer m;
    if (!discovery_answer_accept(datagram, size, m.name)) return;
    if (std::any_of(list.begin(), list.end(), [ip](const DiscoveredMixer& e) { return e.ip == ip; })) return;
    m.ip = ip;
    list.push_back(m);
}

std::vector<DiscoveredMixer> discovery_search(const std::vector<std::string>& unicast) {
    std::vector<DiscoveredMixer> found;
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return found;
    int on = 1;
    // Without this option the system refuses to send to a broadcast address.
    setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // No adapter list: nothing is sent, but answers are still awaited.
    if (auto adapters = discovery_adapters())
        for (const std::string& target : discovery_broadcast_targets(*adapters)) send_hello(fd, target);
    for (const std::string& target : unicast)
        if (is_ipv4_text(target.c_str())) send_hello(fd, target);
    sleep_ms(FIRST_WAIT_MS);
    // The extra byte makes an oversized datagram show itself: it is cut to 257 bytes and fails the
    // size test below instead of passing as one of 256.
    uint8_t buf[MAX_DATAGRAM + 1];
    // Every datagram, accepted or not, starts a fresh wait. With no answers at all the search
    // takes about 400 ms: 200 asleep, then 200 here.
    while (wait_readable(fd, ANSWER_WAIT_MS)) {
        sockaddr_in from{};
        socklen_t from_len = sizeof from;
        ssize_t n = recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &from_len);
        if (n < 0) break;
        // Datagrams longer than 256 bytes are not answers of ours.
        if (static_cast<size_t>(n) <= MAX_DATAGRAM)
            discovery_add_answer(found, from.sin_addr.s_addr, buf, static_cast<size_t>(n));
    }
    close(fd);
    return found;
}
