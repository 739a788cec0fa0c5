/*
 * Holds the link's shared flags and debug options, and wakes the main loop through loop_sem.
 */
#include "app/protocol/link_state.h"

#include "platform/posix/host_services.h"

bool link_alive = false;
uint32_t last_rx_tick = 0;
int panel_mode = 0;
bool local_device = false;
Semaphore* loop_sem = nullptr;

bool trace_send = false;
bool trace_receive = false;
bool trace_writes = false;
bool no_spectrum_sync = false;
bool no_online_lock = false;
bool heartbeat_enabled = true;
bool no_reconnect = false;
bool panel_takeover = false;

// Must repeat the initialisers above; heartbeat_enabled is the one option that starts on.
void link_state_reset() {
    link_alive = false;
    last_rx_tick = 0;
    panel_mode = 0;
    local_device = false;
    trace_send = trace_receive = trace_writes = false;
    no_spectrum_sync = no_online_lock = no_reconnect = panel_takeover = false;
    heartbeat_enabled = true;
}

void link_wakeup() {
    // Null until the program sets it; a wake-up before that is dropped.
    if (loop_sem) sem_post(loop_sem);
}
