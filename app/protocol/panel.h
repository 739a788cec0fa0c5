// The mixer's physical control surface, driven by a console that runs on the mixer (local_device)
// or has taken it over (panel_takeover): key, fader and encoder events in; key lights and motor
// fader positions out as CMD_PANEL_LEDS pairs. Also the navigation functions the keys share with
// the pages, and the current fader layer.
//
// Main thread only. Every timer here runs on tick_ms() from panel_poll (called on every
// link_poll), so tests drive it with a fake clock. Screen actions go through ui_hooks(); the
// touch blocker through ui_hooks().touch_block.
#pragma once

#include <cstdint>

#include "app/model/param_ids.h"

inline constexpr int PANEL_LED_COUNT = 105;            // lights 0..104
inline constexpr int PANEL_LED_WORDS = 101;            // light n is bit n % 16 of word n / 16
inline constexpr uint16_t PANEL_LED_PAIR_BASE = 157;   // word k goes out as (157 + k, word)
inline constexpr int PANEL_LED_PAIRS_MAX = 62;         // pairs per CMD_PANEL_LEDS frame
inline constexpr int PANEL_FADER_SLOTS = 51;           // slots 0..50
inline constexpr uint16_t PANEL_FADER_PAIR_BASE = 104; // slot s goes out as (104 + s, value)
inline constexpr int PANEL_POSITIONS = 13;             // fader positions 0..12 of a layer
inline constexpr ParamId PANEL_MODE_PARAM = 5140;      // mirror of panel_mode
inline constexpr ParamId PANEL_MAIN_FADER = 4634;      // (3, 16, 252)

inline constexpr uint32_t PANEL_LED_SEND_MS = 50;
inline constexpr uint32_t PANEL_REFRESH_MS = 50;
inline constexpr uint32_t PANEL_MUTE_BLINK_MS = 500;
inline constexpr uint32_t PANEL_MODE_BLINK_MS = 200;
inline constexpr uint32_t PANEL_SCENE_BLINK_MS = 200;
inline constexpr int PANEL_SCENE_BLINK_TOGGLES = 10;

inline constexpr uint16_t PANEL_KEY_LONG = 0x8000; // bit 15 of a key event: long press

// Panel key codes: a select key per position (0..12), the page keys, a switch (on) and a cue key
// per position with the main and effect strips' own, the scene, player, overview, settings, mode,
// bank, layer and mute group keys.
inline constexpr uint16_t PANEL_KEY_SELECT = 0; // + position
inline constexpr uint16_t PANEL_KEY_MAIN_PAGE = 13;
inline constexpr uint16_t PANEL_KEY_FX_PAGE = 14; // 14, 15
inline constexpr uint16_t PANEL_KEY_ON = 16;      // + position
inline constexpr uint16_t PANEL_KEY_MAIN_ON = 29;
inline constexpr uint16_t PANEL_KEY_FX_ON = 30; // 30, 31
inline constexpr uint16_t PANEL_KEY_CUE = 32;   // + position
inline constexpr uint16_t PANEL_KEY_MAIN_CUE = 45;
inline constexpr uint16_t PANEL_KEY_FX_CUE = 46; // 46, 47
inline constexpr uint16_t PANEL_KEY_SCENE = 49;  // + scene 1..4 (keys 50..53)
inline constexpr uint16_t PANEL_KEY_PLAYER = 54;
inline constexpr uint16_t PANEL_KEY_OVERVIEW = 55;
inline constexpr uint16_t PANEL_KEY_SETTINGS = 56;
inline constexpr uint16_t PANEL_KEY_MODE = 57;
inline constexpr uint16_t PANEL_KEY_NEXT_BANK = 58;
inline constexpr uint16_t PANEL_KEY_LAYER = 59;      // + layer (59..61)
inline constexpr uint16_t PANEL_KEY_MUTE_GROUP = 62; // + group (62..65)

// Lights off and unmarked, fader table empty, every timer stopped, layer 0. panel_mode (app_core)
// is left alone.
void panel_init();

// --- events from the surface (CMD_PANEL_EVENT, via the dispatcher) ---
void panel_key(uint16_t key);
void panel_control(uint16_t position, uint16_t value); // a fader moved
void panel_encoder(uint16_t encoder, int16_t delta);

// --- lights ---
// Light n (0..104; others ignored): store it, mark its word, start the 50 ms send timer if none
// runs. panel_led_update does the same only when the light changes.
void panel_led_set(int n, bool on);
void panel_led_update(int n, bool on);
bool panel_led_get(int n);
uint16_t panel_led_word(int k); // 0 outside 0..100
// All lights off (every word marked), then recomputed with panel_led_set.
void panel_refresh();
// Recomputed with panel_led_update: only changed words go out.
void panel_update();

// --- fader positions ---
// Slot 0..50 (others ignored): store value & 0x3FFF and arm the slot for the fader pass.
void panel_fader_set(int slot, uint16_t value);
uint16_t panel_fader_get(int slot);
bool panel_fader_pending(int slot);
// Slot N (the strip count of layer 0) is the main fader; positions 0..N-1 the current layer.
int panel_main_slot();
// Slot of a unit-15 parameter: N for the main fader, the position of its strip in the current
// layer, -1 otherwise.
int panel_fader_slot_of(ParamId id);
// Every position of the current layer and the main slot from the datacenter (empty positions
// below N get 0). Only with panel_takeover and after a full read (dc_complete).
void panel_faders_refresh();
// One throttled pass: armed slots out as (104 + slot, value) pairs in one CMD_PANEL_LEDS frame,
// at most 60 visited / 60 pairs, each slot retried like a datacenter queue entry.
void panel_fader_pass();
// The mixer acknowledged slot with value: clears the slot when the value is the one it holds.
void panel_fader_ack(int slot, uint16_t value);

// --- mode ---
// 0 normal, 1 (light 57 on, touch blocked unless the player page is current), 2 (light 57
// blinks at 200 ms, touch blocked). Sets panel_mode; out-of-range modes count as 0.
void panel_set_mode(int mode);

// --- datacenter and dispatcher entry points ---
// Panel hook: a stored or received parameter of owner 1..5 schedules panel_update in 50 ms
// (one pending at a time), only when the console drives the surface.
void panel_param(ParamId id);
// A local store (dc_store): with panel_takeover, a unit-15 parameter with a slot moves its fader.
void panel_fader_store(ParamId id, uint16_t value);
// A pair of a parameter report: the same as a local store for the fader table.
void panel_fader_report(ParamId id, uint16_t value);
// After a full read: panel_refresh, panel_faders_refresh and the mode from parameter 5140.
void panel_read_finished();
// Runs the due timers (light send, refresh, blinks). Call often (every link_poll).
void panel_poll();

// --- layer and navigation (shared with the pages) ---
int panel_layer_get();
// Stores the current layer (0..layer_count-1; others ignored) without any page or light action.
void panel_layer_set(int n);
// n below the layer count: current layer = n, layer page opened and told, lights and faders
// refreshed.
void select_layer(int n);
void open_strip_page(int kind, int index);
// Whether the console's screen is locked (the device lock): no key and no control acts.
bool panel_screen_locked();
// Strip at position 0..12 of the current layer; false for an empty position.
bool panel_position_strip(int pos, uint8_t* kind, uint8_t* index);
// The selected strip: the position of the current layer holding the channel whose page is shown
// (what the select lights show); -1 when no channel page is shown or its strip is not on the layer.
int panel_selected_position();
void open_overview(int strip); // -1: no strip
void open_player(int arg);
void open_settings();
