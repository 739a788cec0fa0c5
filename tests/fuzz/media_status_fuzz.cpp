// Arbitrary 12-byte status payloads (record stream chunks included) into the media client while a
// scan runs, each followed by a poll: no crash, no leak, the tree stays bounded.
#include <cstddef>
#include <cstdint>

#include "app/base/log.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/media_client.h"
#include "app/protocol/transport.h"
#include "platform/posix/host_services.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FakeTick* clock = [] {
        log_set_sink([](std::string_view) {});
        link_type = LINK_NONE;
        return new FakeTick(1000);
    }();
    media_init();
    media_scan_start();
    // Every 13-byte slice: one time step byte and a 12-byte payload, framed as the mixer does.
    for (size_t i = 0; i + 13 <= size; i += 13) {
        clock->advance(data[i] * 20u);
        uint8_t frame[17];
        frame_build(frame, sizeof frame, CMD_MEDIA_REPORT, data + i + 1, 12);
        media_on_status_frame(frame, sizeof frame);
        media_poll();
    }
    // A raw, unframed tail of any size must be ignored safely.
    media_on_status_frame(data, size);
    media_poll();
    media_scan_cancel();
    if (media_state().node_count != 0) __builtin_trap();
    return 0;
}
