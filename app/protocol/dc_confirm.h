// Which values the console holds on the mixer's word, and the re-read passes that chase the rest.
//
// A parameter (meter words aside) or a name is unconfirmed from start-up, from the moment a read of
// it starts (a full read, a name request) and when a write of it ran out of tries. Any value from
// the mixer confirms it: a read answer, a report, or the echo of a write carrying the value the
// console holds.
//
// The full read keeps its rhythm. Once none of them is still being asked for, every id still
// unconfirmed is requested again in a re-read pass, and so on until none is left; reads of other
// ids (meters, status words) do not hold the passes up. Passes are apart by a gap: short
// while the mixer is heard, doubling up to a cap after each pass in which nothing at all came back.
// Such a pass asks for one batch only, so a dead link sees a trickle of reads, not a flood.
//
// Each id also keeps its own gap: every re-read of it in a pass after which the mixer was heard
// doubles the time before it is asked again, up to DC_REREAD_ID_GAP_MAX_MS, and after the first
// such re-read it is asked once per turn instead of with the queue's four tries. A mixer that never
// answers an id (while it answers the rest) thus gets a few reads of it a minute. Once
// DC_UNANSWERED_READS such re-reads went unanswered the id is one the mixer never answers: the link
// health view, the -v line and the indicator name or count it. An answer, or a new full read,
// starts the id over.
//
// Reads outstanding for DC_SILENCE_MS without a single frame from the mixer are parked: those the
// passes chase (unconfirmed values and names) and meter words are dropped; other reads a page
// asked for keep their tries. Passes run while the link is up; they stop when it drops or pending
// work is cleared (device list), and start again with the next read.
#pragma once

#include <cstdint>

#include "app/model/param_ids.h"

inline constexpr uint32_t DC_REREAD_GAP_MS = 250;          // gap after a pass the mixer answered
inline constexpr uint32_t DC_REREAD_GAP_MAX_MS = 8000;     // cap of the doubling gap
inline constexpr uint32_t DC_SILENCE_MS = 1500;            // outstanding reads with nothing heard: parked
inline constexpr uint32_t DC_REREAD_ID_GAP_MAX_MS = 10000; // cap of one id's own gap
inline constexpr int DC_UNANSWERED_READS = 4; // re-reads heard by the mixer, none answered: named

int dc_unconfirmed_count(); // parameters
// Mode names, strip names and the two device texts asked for when a full read finishes (the
// device name and the scene-key lock), which are asked for again the same way until answered.
int dc_unconfirmed_names();
bool dc_confirmed(ParamId id);
// Ids the mixer never answers (see above): how many, and the first `max` of them in id order.
int dc_unanswered_count();
int dc_unanswered_ids(ParamId* out, int max);
bool dc_mode_name_confirmed(int n);  // 1..16
bool dc_strip_name_confirmed(int n); // 0..63

// A whole frame arrived from the mixer (the dispatcher, for every frame it cuts).
void dc_heard(uint32_t now);
// Parks silent reads and starts re-read passes when they are due; every poll of the link.
void dc_reread_poll(uint32_t now);
int dc_reread_passes(); // passes started since dc_init

// --- for the datacenter's own sources ---
void dc_confirm_reset(); // everything unconfirmed, no pass running
void dc_unconfirm_params();
void dc_unconfirm_param(ParamId id);
void dc_unconfirm_mode_names();
void dc_unconfirm_strip_names();
void dc_confirm_param(ParamId id);
void dc_confirm_mode_name(int n);
void dc_confirm_strip_name(int n);
enum DcText { DC_TEXT_DEVNAME, DC_TEXT_SCENEKEYLOCK, DC_TEXT_COUNT };
// Sends the text query of each and waits for its answer (the datacenter, at completion).
void dc_query_texts();
void dc_confirm_text(DcText t); // text_cmd, for an answer carrying it
void dc_reread_stop();
