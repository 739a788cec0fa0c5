/*
 * Table tests for the checks made on network settings before they are used: static IPv4 addresses,
 * Wi-Fi keys and the list of network names. The functions under test take plain values, so no link
 * or fixture is needed. Where an input has several faults, the expected value also fixes which one
 * is reported first.
 */
#include "app/protocol/net_check.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/protocol/wifi_list.h"

namespace {

TEST(NetCheck, StaticAddresses) {
    using F = StaticAddrFault;
    struct Row {
        const char* name;
        const char* ip;
        const char* mask;
        const char* gw;
        F want;
    } rows[] = {
        {"a usual /24", "192.168.1.100", "255.255.255.0", "192.168.1.1", F::None},
        {"a /30 with two hosts", "10.0.0.1", "255.255.255.252", "10.0.0.2", F::None},
        {"gateway in a wider subnet", "172.16.5.20", "255.255.0.0", "172.16.0.1", F::None},
        {"all zeros as left by DHCP", "0.0.0.0", "0.0.0.0", "0.0.0.0", F::Address},
        {"loopback", "127.0.0.5", "255.0.0.0", "127.0.0.1", F::Address},
        {"multicast", "224.0.0.9", "255.255.255.0", "224.0.0.1", F::Address},
        {"limited broadcast", "255.255.255.255", "255.255.255.0", "10.0.0.1", F::Address},
        {"not an address", "192.168.1", "255.255.255.0", "192.168.1.1", F::Address},
        {"the subnet's network address", "192.168.1.0", "255.255.255.0", "192.168.1.1", F::Address},
        {"the subnet's broadcast address", "192.168.1.255", "255.255.255.0", "192.168.1.1", F::Address},
        {"zero mask", "192.168.1.100", "0.0.0.0", "192.168.1.1", F::Mask},
        {"holes in the mask", "192.168.1.100", "255.0.255.0", "192.168.1.1", F::Mask},
        {"a /31 leaves no gateway", "192.168.1.100", "255.255.255.254", "192.168.1.101", F::Mask},
        {"host mask", "192.168.1.100", "255.255.255.255", "192.168.1.100", F::Mask},
        {"gateway in another subnet", "192.168.1.100", "255.255.255.0", "192.168.2.1", F::Gateway},
        {"no gateway", "192.168.1.100", "255.255.255.0", "0.0.0.0", F::Gateway},
        {"gateway is the address", "192.168.1.100", "255.255.255.0", "192.168.1.100", F::Gateway},
        {"gateway is the broadcast", "192.168.1.100", "255.255.255.0", "192.168.1.255", F::Gateway},
    };
    for (const Row& r : rows) EXPECT_EQ(static_addr_check(r.ip, r.mask, r.gw), r.want) << r.name;
}

TEST(NetCheck, ParseGivesHostOrder) {
    uint32_t a = 0;
    ASSERT_TRUE(ipv4_parse("192.168.1.2", &a));
    // The first octet lands in the top byte: 192, 168, 1, 2 are C0 A8 01 02.
    EXPECT_EQ(a, 0xC0A80102u);
    EXPECT_FALSE(ipv4_parse("192.168.1.300", &a));
    EXPECT_FALSE(ipv4_parse(nullptr, &a));
}

// Keys as the mixer's Wi-Fi takes them, not as many characters as the operator typed.
TEST(NetCheck, WifiKeysAreWpaKeys) {
    using F = WifiKeyFault;
    const std::string seven(7, 'k'), eight(8, 'k'), max(63, 'k'), over(64, 'k');
    // Mixes upper and lower case, as both count as hex digits. Length 64 is accepted for hex
    // digits alone; other keys end at 63.
    const std::string hex64 = "0123456789abcdefABCDEF0123456789abcdef0123456789ABCDEF0123456789";
    struct Row {
        const char* name;
        std::string key;
        // Lets an empty key through for open networks and changes nothing else: seven characters
        // are still too short.
        bool empty_ok;
        F want;
    } rows[] = {
        {"7 characters", seven, false, F::TooShort},
        {"8 characters", eight, false, F::None},
        {"63 characters", max, false, F::None},
        {"64 characters, not all hex", over, false, F::TooLong},
        {"64 hex digits: the key itself", hex64, false, F::None},
        {"65 hex digits", hex64 + "0", false, F::TooLong},
        {"spaces and symbols are printable", "a b~c!d\"e{", false, F::None},
        {"empty access point key", "", false, F::TooShort},
        {"open network", "", true, F::None},
        {"short key of a secured network", seven, true, F::TooShort},
        {"8 Chinese characters (24 bytes)", "密码密码密码密码", false, F::NotAscii},
        {"an accented letter", "passw\xC3\xB6rd", false, F::NotAscii},
        {"a tab", "pass\tword", false, F::NotAscii},
        {"a control character in a short key", "\x01", false, F::NotAscii},
    };
    // Characters are judged before length, so the single control character gives NotAscii and not
    // TooShort. The Chinese key has 24 bytes, a valid length, and fails on its bytes alone.
    for (const Row& r : rows) EXPECT_EQ(wifi_key_check(r.key.c_str(), r.empty_ok), r.want) << r.name;
}

TEST(WifiList, NamesStayInsideTheData) {
    auto parse = [](const std::string& bytes, int count) {
        // An exact-size copy, so a read past the end is an ASan report.
        std::vector<uint8_t> data(bytes.begin(), bytes.end());
        return wifi_list_parse(data.data(), data.size(), count);
    };
    using V = std::vector<std::string>;
    struct Row {
        const char* name;
        // Built with an explicit length, because the names are separated by NULs and a plain
        // literal would end at the first one. The two names take 3 + 1 + 13 + 1 = 18 bytes.
        std::string data;
        int count;
        V want;
    } rows[] = {
        {"two names", std::string("FOH\0咖啡馆WiFi\0", 18), 2, {"FOH", "咖啡馆WiFi"}},
        {"no networks", "", 0, {}},
        {"count larger than the names", std::string("A\0B\0", 4), 9, {"A", "B"}},
        {"count smaller than the names", std::string("A\0B\0", 4), 1, {"A"}},
        {"last name without its NUL", std::string("A\0Bcut", 6), 2, {"A"}},
        {"hidden network", std::string("\0A\0", 3), 2, {"A"}},
    };
    // Both the count and the data limit the result. A name without its closing NUL is left out,
    // not cut short, and an empty name is skipped.
    for (const Row& r : rows) EXPECT_EQ(parse(r.data, r.count), r.want) << r.name;
    EXPECT_TRUE(wifi_list_parse(nullptr, 4, 3).empty());
}

} // namespace
