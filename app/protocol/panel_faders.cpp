// Motor fader positions: the slot table, its pass with acknowledgement and retry, and which
// parameter drives which slot.
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/link_state.h"
#include "app/protocol/panel.h"
#include "app/protocol/panel_state.h"
#include "app/protocol/transport.h"

namespace {

constexpr int FADER_PASS_MAX = 60;

// Pending slots are kept as one bit each in 32-bit words: slot 37 is bit 5 of word 1.
bool pending(const PanelState& s, int slot) {
    return (s.fader_pending[slot / 32] >> (slot % 32) & 1u) != 0;
}

void pending_clear(PanelState& s, int slot) {
    s.fader_pending[slot / 32] &= ~(1u << (slot % 32));
}

void slot_ack(int slot) {
    PanelState& s = panel_state();
    pending_clear(s, slot);
    retry_ack(s.fader_retry[slot]);
}

} // namespace

// The count comes from layer 0 whichever layer is current, so the main fader keeps its slot when
// the layer changes. Without a layer 0 it is slot 13.
int panel_main_slot() {
    const LayerDef* l0 = layer_def(0);
    return l0 ? l0->count : PANEL_POSITIONS;
}

void panel_fader_set(int slot, uint16_t value) {
    if (slot < 0 || slot >= PANEL_FADER_SLOTS) return;
    PanelState& s = panel_state();
    // The mask keeps bits above the 14-bit level out of the slot; panel_fader_ack compares with
    // this masked value.
    s.fader[slot] = value & LEVEL_MASK;
    retry_arm(s.fader_retry[slot]);
    s.fader_pending[slot / 32] |= 1u << (slot % 32);
    // panel_fader_pass returns at once while this is false, so the bit set above would go
    // unnoticed without it.
    s.fader_any = true;
}

uint16_t panel_fader_get(int slot) {
    return slot >= 0 && slot < PANEL_FADER_SLOTS ? panel_state().fader[slot] : 0;
}

bool panel_fader_pending(int slot) {
    return slot >= 0 && slot < PANEL_FADER_SLOTS && pending(panel_state(), slot);
}

int panel_fader_slot_of(ParamId id) {
    if (id > DC_LAST_ID || param_attr_unit(id) != UNIT_LEVEL) return -1;
    if (id == PANEL_MAIN_FADER) return panel_main_slot();
    const ParamAttr a = param_attr(id);
    if (a.owner < OWNER_INPUT || a.owner > OWNER_DCA) return -1;
    // Only a strip's own fader moves its motor; other level words of the strip do not.
    if (param_id(a.owner, a.index, FIELD_FADER) != id) return -1;
    int pos = -1;
    // A strip on another layer has no motor now, so its level changes arm no slot.
    if (strip_layer(strip_number(a.owner, a.index), &pos) != panel_layer_get()) return -1;
    return pos >= 0 && pos < panel_main_slot() ? pos : -1;
}

void panel_fader_store(ParamId id, uint16_t value) {
    if (!panel_takeover) return;
    const int slot = panel_fader_slot_of(id);
    if (slot >= 0) panel_fader_set(slot, value);
}

void panel_fader_report(ParamId id, uint16_t value) {
    panel_fader_store(id, value);
}

void panel_faders_refresh() {
    if (!panel_takeover || !dc_complete_get()) return;
    const int main = panel_main_slot();
    for (int i = 0; i < main; ++i) {
        uint8_t kind = 0, index = 0;
        const bool strip = panel_position_strip(i, &kind, &index);
        // Empty positions are set to 0, or the slot would keep the value of the previous layer.
        panel_fader_set(i, strip ? dc_get(param_id(kind, index, FIELD_FADER)) : 0);
    }
    panel_fader_set(main, dc_get(PANEL_MAIN_FADER));
}

void panel_fader_pass() {
    PanelState& s = panel_state();
    if (!s.fader_any) return;
    uint8_t payload[FADER_PASS_MAX * 4];
    int pairs = 0, visited = 0;
    bool found = false;
    for (int slot = 0; slot < PANEL_FADER_SLOTS && visited < FADER_PASS_MAX && pairs < FADER_PASS_MAX;
         ++slot) {
        if (!pending(s, slot)) continue;
        found = true;
        const RetryStep step = retry_step(s.fader_retry[slot]);
        if (step == RetryStep::Idle) {
            pending_clear(s, slot);
            continue;
        }
        ++visited;
        // The last send gives up waiting: the slot is cleared while its pair is still written
        // below, and no acknowledgement is needed.
        if (step == RetryStep::SendLast) pending_clear(s, slot);
        if (!retry_sends(step)) continue;
        const uint16_t id = static_cast<uint16_t>(PANEL_FADER_PAIR_BASE + slot);
        // Each pair is four bytes, high byte first: slot 2 holding 0x1234 becomes 00 6A 12 34, as
        // 104 + 2 is 0x6A.
        uint8_t* p = payload + 4 * pairs++;
        p[0] = static_cast<uint8_t>(id >> 8);
        p[1] = static_cast<uint8_t>(id);
        p[2] = static_cast<uint8_t>(s.fader[slot] >> 8);
        p[3] = static_cast<uint8_t>(s.fader[slot]);
    }
    // Cleared only by a pass that met no pending slot, so after the last slot is done one more
    // pass runs through the table.
    if (!found) s.fader_any = false;
    if (pairs == 0 || !panel_drives_surface()) return;
    frame_send(CMD_PANEL_LEDS, payload, static_cast<size_t>(pairs) * 4);
}

void panel_fader_ack(int slot, uint16_t value) {
    if (slot < 0 || slot >= PANEL_FADER_SLOTS) return;
    // An acknowledgement of an older value is ignored: if the slot went from 400 to 500, only 500
    // clears it.
    if (panel_state().fader[slot] == value) slot_ack(slot);
}

// A fader being moved by hand must not be driven back to the value it just left.
void panel_fader_release(int slot) {
    if (slot >= 0 && slot < PANEL_FADER_SLOTS) slot_ack(slot);
}
