/*
 * Decides when meters may show signal and scales a meter byte in steps of 10.
 */
#include "app/protocol/meters.h"

#include "app/model/param_attr.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/link_state.h"

bool meter_stream_open() {
    return link_alive && dc_read_finished() && !dc_meters_excluded();
}

int meter_value_of(uint8_t byte) {
    return meter_level(byte) * 10;
}
