// One call that wires the link's modules to each other: the dispatcher's panel and media entries
// and the datacenter's panel hook, fader store, full-read completion and drained-queue notice.
#pragma once

// Fills dispatch_env() and dc_env() with the panel and media client functions. Entries of either
// table that belong to others are left as they are. Call once at start-up,
// after dc_init / dispatch_reset (which empty the tables) and before the link is polled.
void link_env_install();
