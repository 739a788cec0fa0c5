// Sending a show (a whole scene held by the console) to the live mixer: only what differs from
// the mixer's values and strip names goes out, through the datacenter's normal write and name
// queues, and the mixer's own answers decide what counts as confirmed.
//
// Order: first the effect units' program numbers (the mixer loads a program's type and
// parameters when its number is written, which would overwrite those values had they gone
// first), then every other value in ascending id order, then the strip names, which are read back
// afterwards (a name's acknowledgement alone does not say what the mixer kept).
//
// The job is driven from link_poll with the injected tick.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "app/model/param_ids.h"
#include "app/protocol/scene_codec.h"

// What differs between a show and the datacenter (the mixer's values once synchronised).
// Only settings (param_is_setting) are compared and sent; edits of a show never count the rest.
struct ShowDiff {
    std::vector<ParamId> values; // setting ids, ascending
    std::vector<int> names;      // strip numbers 0..63
    bool empty() const { return values.empty() && names.empty(); }
};
ShowDiff show_diff(const SceneContent& show);

struct ShowSendStatus {
    bool running = false;
    int values_total = 0, names_total = 0;
    int values_done = 0, names_done = 0; // answered or out of tries
    // Once the job has ended: the values the mixer holds as the show has them, and the names it
    // gave back as the show has them.
    int values_confirmed = 0, names_confirmed = 0;
};
using ShowSendDone = std::function<void(const ShowSendStatus&)>;

// The synchronised mixer is there to send to: the link is up and a full read has finished.
bool show_send_ready();
// Every send to the mixer starts here (anything that must happen before the mixer's state is
// overwritten, such as keeping a copy of it, belongs right before this call). false, sending
// nothing, when not ready, while a send runs, or when nothing differs. `done` runs once at the end.
bool show_send_begin(const SceneContent& show, ShowSendDone done);
bool show_send_running();
ShowSendStatus show_send_status();
// A phase that sees nothing answered or given up for this long ends the job with what is
// confirmed by then (a mixer gone away mid-send).
inline constexpr uint32_t SHOW_SEND_STALL_MS = 10000;
// Wait between the acknowledged program numbers and the values written after them (several write
// retry gaps: a retry already on the wire lands well within it).
inline constexpr uint32_t SHOW_SEND_PROGRAM_SETTLE_MS = 500;
void show_send_poll(uint32_t now);
void show_send_reset();
