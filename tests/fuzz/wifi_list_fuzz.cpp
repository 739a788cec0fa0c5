// The Wi-Fi list answer on whatever the mixer sends: the count byte is believed only as far as the
// data holds names.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/protocol/wifi_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const int count = data[0];
    // An exact-size copy: reading one byte too far is an ASan report.
    const std::vector<uint8_t> list(data + 1, data + size);
    const std::vector<std::string> names = wifi_list_parse(list.data(), list.size(), count);
    size_t used = 0;
    for (const std::string& n : names) {
        if (n.empty() || n.find('\0') != std::string::npos) std::abort();
        used += n.size() + 1;
    }
    if (names.size() > static_cast<size_t>(count) || used > list.size()) std::abort();
    return 0;
}
