// The mixer's answer to the Wi-Fi list request: a count byte, then that many NUL-terminated
// network names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Asks the mixer for the networks it sees (CMD_WIFI_LIST without payload).
void wifi_list_request();

// The names in `data` (the list after the count byte, `size` bytes). Reads nothing past `size`:
// a name without its NUL inside the data is incomplete and dropped, and fewer names than `count`
// are simply fewer rows. Empty names (hidden networks) are left out.
std::vector<std::string> wifi_list_parse(const uint8_t* data, size_t size, int count);
