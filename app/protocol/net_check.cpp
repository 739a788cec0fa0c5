/*
 * Checks typed network settings and returns the first fault found, without changing any shared
 * state. static_addr_check turns the three texts into numbers with ipv4_parse and compares them
 * bitwise, the later tests relying on the earlier ones. wifi_key_check works on the key's
 * characters and length alone.
 */
#include "app/protocol/net_check.h"

#include <cctype>
#include <string>

#include "app/model/value_parse.h"

namespace {

bool unicast_host(uint32_t a) {
    const uint32_t first = a >> 24;
    // 0/8 "this network", 127/8 loopback, 224/4 multicast, 240/4 reserved and broadcast.
    return first != 0 && first != 127 && first < 224;
}

// Contiguous ones from the top, at least one, and at least two host addresses left (up to /30).
bool usable_mask(uint32_t m) {
    if (m == 0) return false;
    const uint32_t hosts = ~m;
    if ((hosts & (hosts + 1)) != 0) return false; // ones after a zero
    return hosts >= 3;
}

// Neither the subnet's network address nor its broadcast address.
bool host_part_ok(uint32_t a, uint32_t m) {
    const uint32_t host = a & ~m;
    return host != 0 && host != ~m;
}

bool printable_ascii(const std::string& s) {
    for (char c : s)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

bool all_hex(const std::string& s) {
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

} // namespace

bool ipv4_parse(const char* text, uint32_t* out) {
    if (!is_ipv4_text(text)) return false;
    uint32_t a = 0, part = 0;
    for (const char* p = text;; ++p) {
        if (*p == '.' || *p == '\0') {
            // 192.168 is built as 192 << 8 | 168 = 49320; the terminating zero closes the last
            // part the same way.
            a = a << 8 | part;
            part = 0;
            if (*p == '\0') break;
        } else {
            part = part * 10 + static_cast<uint32_t>(*p - '0');
        }
    }
    if (out) *out = a;
    return true;
}

StaticAddrFault static_addr_check(const char* address, const char* netmask, const char* gateway) {
    uint32_t a = 0, m = 0, g = 0;
    if (!ipv4_parse(address, &a) || !unicast_host(a)) return StaticAddrFault::Address;
    if (!ipv4_parse(netmask, &m) || !usable_mask(m)) return StaticAddrFault::Mask;
    // Needs a usable mask, so this address fault is found only after the mask has passed.
    if (!host_part_ok(a, m)) return StaticAddrFault::Address;
    if (!ipv4_parse(gateway, &g) || (g & m) != (a & m) || g == a || !host_part_ok(g, m))
        return StaticAddrFault::Gateway;
    return StaticAddrFault::None;
}

WifiKeyFault wifi_key_check(const char* key, bool empty_ok) {
    const std::string k = key ? key : "";
    if (k.empty() && empty_ok) return WifiKeyFault::None;
    if (!printable_ascii(k)) return WifiKeyFault::NotAscii;
    if (k.size() < WIFI_KEY_MIN) return WifiKeyFault::TooShort;
    // Must come before the upper length limit, or a key of 64 hex digits would be TooLong.
    if (k.size() == WIFI_KEY_HEX && all_hex(k)) return WifiKeyFault::None;
    if (k.size() > WIFI_KEY_MAX) return WifiKeyFault::TooLong;
    return WifiKeyFault::None;
}
