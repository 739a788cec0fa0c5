// Feeds arbitrary frames to the dispatcher. The first byte picks the mode: raw bytes as a frame, or
// a valid frame (correct CRC) built around the fuzzed payload so the command handlers are reached.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/app_core.h"
#include "app/base/log.h"
#include "app/model/lang.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/defaults.h"
#include "app/protocol/dispatch.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/transport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = [] {
        log_set_sink([](std::string_view) {});
        link_type = LINK_NONE;
        strips_init();
        lang_init();
        defaults_init();
        dc_init();
        return true;
    }();
    (void)ready;
    if (size < 2) return 0;
    dispatch_reset();
    // A scene request in flight for the command of the built frame, so its answer is handled.
    scene_xfer().pending_cmd = data[1];
    scene_xfer().pending_scene = data[1];
    uint8_t buf[RX_FRAME_SIZE];
    if (data[0] & 1) {
        size_t n = size - 2 > FRAME_MAX_PAYLOAD ? FRAME_MAX_PAYLOAD : size - 2;
        size_t total = frame_build(buf, sizeof buf, data[1], data + 2, n);
        dispatch_frame(buf, total);
    } else {
        size_t n = size - 1 > sizeof buf ? sizeof buf : size - 1;
        std::vector<uint8_t> copy(data + 1, data + 1 + n);
        dispatch_frame(copy.data(), copy.size());
    }
    return 0;
}
