/*
 * Resets the core, then points the parameter, name and log hooks at this object's records, so a
 * test can read back what was announced. The lambdas hold `this`, so the destructor detaches them
 * before it resets the datacenter and the link.
 */
#include "tests/support/dc_test_env.h"

#include "app/app_core.h"
#include "app/base/log.h"
#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/defaults.h"
#include "app/protocol/transport.h"
#include "app/protocol/ui_hooks.h"

DcTestEnv::DcTestEnv() {
    core_reset();
    ui_hooks().notify_param = [this](uint16_t id, uint16_t) { announced.push_back(id); };
    ui_hooks().notify_name = [this](int n, const std::string& name) { names.emplace_back(n, name); };
    log_set_sink([this](std::string_view text) { log.append(text); });
}

DcTestEnv::~DcTestEnv() {
    log_set_sink(nullptr);
    ui_hooks_reset();
    dc_env_reset();
    trace_writes = no_spectrum_sync = false;
    link_reset();
}

std::vector<std::pair<ParamId, uint16_t>> frame_pairs(const std::vector<uint8_t>& frame) {
    std::vector<std::pair<ParamId, uint16_t>> out;
    // Starts after the 3 header bytes and stops short of the 2 that end the frame. A 13-byte frame
    // gives pairs at 3 and 7; one under 9 bytes gives none.
    for (size_t i = 3; i + 4 + 2 <= frame.size(); i += 4)
        out.emplace_back(static_cast<ParamId>(frame[i] << 8 | frame[i + 1]),
                         static_cast<uint16_t>(frame[i + 2] << 8 | frame[i + 3]));
    return out;
}

std::vector<ParamId> frame_ids(const std::vector<uint8_t>& frame) {
    std::vector<ParamId> out;
    for (size_t i = 3; i + 2 + 2 <= frame.size(); i += 2)
        out.push_back(static_cast<ParamId>(frame[i] << 8 | frame[i + 1]));
    return out;
}
