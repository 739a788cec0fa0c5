// Feeds arbitrary bytes to the id header loader. Every input must leave either an empty table or
// a complete one whose last name is the end marker, and names must stay readable.
#include "app/model/param_ids.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    id_names_load_text(reinterpret_cast<const char*>(data), size);
    size_t count = id_names_count();
    if (count != 0 && count != ID_NAMES_COUNT) std::abort();
    if (count == ID_NAMES_COUNT && std::strcmp(param_name(ID_NAMES_COUNT - 1), ID_NAMES_LAST) != 0)
        std::abort();
    size_t total = 0;
    for (size_t id = 0; id < count; ++id) total += std::strlen(param_name(static_cast<ParamId>(id)));
    if (std::strcmp(param_name(static_cast<ParamId>(ID_NAMES_COUNT)), "ID_UNDEF") != 0) std::abort();
    (void)total;
    id_names_reset();
    return 0;
}
