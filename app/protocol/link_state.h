// The link's own flags and the debug options that shape what goes on the wire. The link code
// reads and writes these; the application (housekeeping, start-up, the debug dialog) reads and
// sets them. Main thread only, except link_wakeup.
#pragma once

#include <cstdint>

struct Semaphore;

extern bool link_alive;       // set by dispatch whenever a parameter-read answer arrives
extern uint32_t last_rx_tick; // tick_ms of that answer
extern int panel_mode;        // hardware panel mode: 0 normal, 1 and 2 special
extern bool local_device;     // the console runs on the mixer itself
extern Semaphore* loop_sem;   // wakes the main loop; posted by transport readers

// --- debug options (command line or the debug options dialog) ---
extern bool trace_send;
extern bool trace_receive;
extern bool trace_writes;
extern bool no_spectrum_sync;
extern bool no_online_lock;
extern bool heartbeat_enabled; // on by default
extern bool no_reconnect;
extern bool panel_takeover;

// Every flag and option back to its start value (loop_sem is left alone: it is the program's).
void link_state_reset();

// Releases loop_sem (transport reader threads, dispatch).
void link_wakeup();
