/*
 * Sends the request for the mixer's Wi-Fi list and splits the answer's list data into names.
 */
#include "app/protocol/wifi_list.h"

#include <cstring>

#include "app/protocol/link_frame.h"
#include "app/protocol/transport.h"

void wifi_list_request() {
    frame_send(CMD_WIFI_LIST, nullptr, 0);
}

std::vector<std::string> wifi_list_parse(const uint8_t* data, size_t size, int count) {
    std::vector<std::string> names;
    if (!data) return names;
    size_t pos = 0;
    for (int k = 0; k < count && pos < size; ++k) {
        const void* nul = std::memchr(data + pos, '\0', size - pos);
        if (!nul) break;
        const size_t len = static_cast<size_t>(static_cast<const uint8_t*>(nul) - (data + pos));
        // An empty name adds no row but still uses up one of `count`, and pos moves past its NUL.
        if (len > 0) names.emplace_back(reinterpret_cast<const char*>(data + pos), len);
        pos += len + 1;
    }
    return names;
}
