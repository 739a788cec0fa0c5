// A clean datacenter for each test: model tables built, defaults loaded, queues empty, no hooks, and a record
// of every parameter and name the datacenter announces to the pages.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/model/param_ids.h"

class DcTestEnv {
public:
    DcTestEnv();
    ~DcTestEnv();
    DcTestEnv(const DcTestEnv&) = delete;
    DcTestEnv& operator=(const DcTestEnv&) = delete;

    // Ids announced with notify_param, in order.
    std::vector<ParamId> announced;
    std::vector<std::pair<int, std::string>> names;
    std::string log;
};

// The (id, value) pairs or ids a link frame carries, read big-endian from its payload.
std::vector<std::pair<ParamId, uint16_t>> frame_pairs(const std::vector<uint8_t>& frame);
std::vector<ParamId> frame_ids(const std::vector<uint8_t>& frame);
