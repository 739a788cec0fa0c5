/*
 * Turns a source and a destination strip into the one or two send parameters between them, or none
 * when an index is invalid or the pair has no send. The send field is the first field of its group
 * plus the destination's index.
 */
#include "app/model/chinfo_sends.h"

#include "app/model/param_attr.h"
#include "app/model/strips.h"

ChinfoSends chinfo_sends(int dest_kind, int dest_index, int src_kind, int src_index) {
    ChinfoSends s;
    if (!strip_index_valid(src_kind, src_index) || !strip_index_valid(dest_kind, dest_index)) return s;
    if (src_kind != STRIP_INPUT && src_kind != STRIP_FX) return s;
    const bool stereo_src = src_kind == STRIP_INPUT && strip_is_link_first(src_kind, src_index);
    auto put = [&](int index, int field) { s.id[s.count++] = param_id(src_kind, index, field); };
    if (dest_kind == STRIP_BUS) {
        const int first = src_kind == STRIP_INPUT ? FIELD_IN_SEND_BUS0 : FIELD_FX_SEND_BUS0;
        put(src_index, first + dest_index);
        // Linked inputs 2/3 into paired buses 4/5 give 2 to 4 and 3 to 5; into a single bus 4 they
        // give 2 to 4 and 3 to 4.
        if (strip_is_link_first(STRIP_BUS, dest_index))
            put(src_index + (stereo_src ? 1 : 0), first + dest_index + 1);
        else if (stereo_src)
            put(src_index + 1, first + dest_index);
    } else if (dest_kind == STRIP_FX && src_kind == STRIP_INPUT) {
        put(src_index, FIELD_IN_SEND_FX0 + dest_index);
        if (stereo_src) put(src_index + 1, FIELD_IN_SEND_FX0 + dest_index);
    }
    return s;
}
