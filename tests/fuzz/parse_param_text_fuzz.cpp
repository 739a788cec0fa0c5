// Typed values come from the operator's keyboard and the technicians' tool: no text may crash
// the parsers or leave a parameter outside the word it had or a word its unit can show.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "app/model/value_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    // Two bytes of id (folded into the id space), one of mode, two of current value, then text.
    const ParamId id = static_cast<ParamId>((data[0] | data[1] << 8) % (PARAM_COUNT + 8));
    const int mode = data[2] % 3;
    const uint16_t current = static_cast<uint16_t>(data[3] | data[4] << 8);
    const std::string text(reinterpret_cast<const char*>(data + 5), size - 5); // stops at a NUL

    const uint16_t raw = parse_param_text_with(text.c_str(), id, mode, current);
    const int unit = param_attr_unit(id);
    if ((unit == 14 || unit == 15 || unit == 16) && mode == 0 && raw != current &&
        !parse_int_text(text.c_str())) {
        // A parsed level keeps the flags of the word it replaces.
        if ((raw & LEVEL_FLAGS) != (current & LEVEL_FLAGS)) std::abort();
    }
    (void)format_param_raw(id, raw, data[2] % 34);

    float v = 0;
    (void)parse_number(text.c_str(), &v);
    (void)parse_pan(text.c_str(), &v);
    (void)parse_db(text.c_str(), &v);
    (void)parse_ms(text.c_str(), &v);
    (void)parse_ratio(text.c_str(), &v);
    (void)parse_freq(text.c_str(), &v);
    if (is_ipv4_text(text.c_str()) && std::strlen(text.c_str()) > 15) std::abort();
    return 0;
}
