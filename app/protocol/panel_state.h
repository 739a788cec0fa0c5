// The panel module's private state, shared by its sources (lights, faders, keys).
#pragma once

#include <cstdint>

#include "app/protocol/panel.h"
#include "app/protocol/retry_state.h"

// A one-shot or repeating timer run by panel_poll on tick_ms().
struct PanelTimer {
    bool on = false;
    uint32_t due = 0;
    uint32_t period = 0;
};

struct PanelState {
    uint16_t leds[PANEL_LED_WORDS] = {};
    bool led_dirty[PANEL_LED_WORDS] = {};

    uint16_t fader[PANEL_FADER_SLOTS] = {};
    RetryState fader_retry[PANEL_FADER_SLOTS] = {};
    uint32_t fader_pending[2] = {}; // slots 0..31, 32..50
    bool fader_any = false;

    int layer = 0;

    PanelTimer led_send;    // one shot
    PanelTimer refresh;     // one shot: panel_update
    PanelTimer mute_blink;  // repeating
    PanelTimer mode_blink;  // repeating
    PanelTimer scene_blink; // repeating, scene_blink_left toggles
    bool mute_phase = false;
    int scene_blink_light = 0;
    int scene_blink_left = 0;
};

PanelState& panel_state();

void panel_timer_start(PanelTimer& t, uint32_t period);
void panel_timer_stop(PanelTimer& t);
// True once per elapsed period; a one-shot timer stops itself when it fires.
bool panel_timer_fired(PanelTimer& t, bool repeat);

// Lights and frames go out only from a console that drives the surface.
bool panel_drives_surface();

// Timer bodies (panel_lights.cpp).
void panel_led_send_now();
void panel_mute_blink_tick();
void panel_mode_blink_tick();
void panel_scene_blink_tick();
void panel_scene_blink_start(int scene);
// Clears a slot without sending it (a fader moved on the surface).
void panel_fader_release(int slot);
