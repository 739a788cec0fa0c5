// Checks of the network settings an operator types before they go to the mixer: a static
// address the mixer can really use, and Wi-Fi keys of a length WPA accepts.
#pragma once

#include <cstddef>
#include <cstdint>

// WPA keys: a passphrase of 8 to 63 printable ASCII characters, or the key itself as 64 hex digits.
inline constexpr size_t WIFI_KEY_MIN = 8;
inline constexpr size_t WIFI_KEY_MAX = 63;
inline constexpr size_t WIFI_KEY_HEX = 64;

// Dotted IPv4 text (as is_ipv4_text accepts it) to a host-order address. False otherwise.
bool ipv4_parse(const char* text, uint32_t* out);

// The first thing wrong with a fixed address (DHCP off), in the order the fields are shown.
enum class StaticAddrFault : uint8_t {
    None,
    Address, // not dotted IPv4, not a unicast host address, or the subnet's own network/broadcast address
    Mask,    // not dotted IPv4, not contiguous, zero, or leaving no room for two hosts
    Gateway, // not dotted IPv4, outside the subnet, the address itself or a network/broadcast address
};
StaticAddrFault static_addr_check(const char* address, const char* netmask, const char* gateway);

enum class WifiKeyFault : uint8_t { None, TooShort, TooLong, NotAscii };
// A key as the mixer's Wi-Fi takes it (WIFI_KEY_* above); a character outside printable ASCII (an
// accented or Chinese letter, a tab) is NotAscii whatever the length. An open network has no key:
// with empty_ok an empty key passes.
WifiKeyFault wifi_key_check(const char* key, bool empty_ok);
