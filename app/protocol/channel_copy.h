// Copying every setting of one channel onto other channels of its kind (inputs onto inputs,
// aux buses onto aux buses), through the datacenter, which sends the values to the mixer.
#pragma once

#include <vector>

// What the copy page offers: inputs 0..25 as sources and 0..23 as targets, buses 0..5 both ways.
inline constexpr int COPY_INPUT_SOURCES = 26;
inline constexpr int COPY_INPUT_TARGETS = 24;
inline constexpr int COPY_BUS_CHANNELS = 6;
// The fields copied: an input's 0..71, a bus's own fields 72..180.
inline constexpr int COPY_INPUT_FIELDS = 72;
inline constexpr int COPY_BUS_FIRST_FIELD = 72;
inline constexpr int COPY_BUS_FIELDS = 109;

// What one copy did, as the page reports it. Channels are indexes of the copied kind.
struct CopyStart {
    std::vector<int> written;      // targets written, in the order given
    int partner_skipped = -1;      // the source's own stereo-linked partner, left alone
    std::vector<int> also_changed; // linked partners of targets, changed through their link
};

// Copies source onto each target (kind STRIP_INPUT or STRIP_BUS). The source itself, targets out
// of range and the partner the source is stereo-linked with are not written: copying onto a half
// of one's own pair would also write the source back through the link. Nothing happens while an
// earlier copy is still being sent (channel_copy_busy). Sets the busy flag when anything was written.
CopyStart channel_copy(int kind, int source, const std::vector<int>& targets);

// Set from the first write of a copy until the datacenter's send queue has drained.
bool channel_copy_busy();
// The send queue drained (the datacenter's send_drained).
void channel_copy_send_drained();
// Writes of the last copy the mixer never acknowledged (counted once the copy is no longer busy).
int channel_copy_given_up();

void channel_copy_reset();
