// Which send levels a channel-info card shows: a source (input or effect return) feeding a
// destination (an output bus or an effect unit).
#pragma once

#include "app/model/param_ids.h"

struct ChinfoSends {
    int count = 0; // 0: the card is hidden (an effect cannot feed an effect)
    ParamId id[2] = {PARAM_NONE, PARAM_NONE};
};

// Level 1 is the source's send to the destination. Level 2, when there is one: for a bus that is
// the left strip of a fixed stereo pair, the send to the right bus (from the right channel of a
// stereo input); otherwise, for a stereo input, its right channel's send to the destination.
ChinfoSends chinfo_sends(int dest_kind, int dest_index, int src_kind, int src_index);
