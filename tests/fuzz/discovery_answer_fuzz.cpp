// Arbitrary datagrams through the discovery answer filter; every second input is given a valid
// frame around it so the identity and name code is reached.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/protocol/discovery.h"
#include "app/protocol/link_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::vector<DiscoveredMixer> list;
    if (data[0] & 1) {
        uint8_t buf[300];
        size_t n = size - 1 > FRAME_MAX_PAYLOAD ? FRAME_MAX_PAYLOAD : size - 1;
        size_t total = frame_build(buf, sizeof buf, CMD_HELLO, data + 1, n);
        discovery_add_answer(list, 1, buf, total);
    } else {
        std::vector<uint8_t> copy(data + 1, data + size);
        discovery_add_answer(list, 1, copy.data(), copy.size());
    }
    return 0;
}
