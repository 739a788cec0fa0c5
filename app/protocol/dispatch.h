// The link's heartbeat on the main thread: received bytes are cut into frames and acted on by
// command code, the end of a full read is detected, and the datacenter's and the media client's
// periodic senders run. Also the requests of the scene export/import transfer and their answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "app/model/param_ids.h"

// What the dispatcher hands to the hardware panel and the media client. Start-up wires these to
// the panel and media code; every entry may be empty (the event is then dropped).
struct DispatchEnv {
    std::function<void(uint16_t key)> panel_key;
    std::function<void(uint16_t position, uint16_t value)> panel_control;
    std::function<void(uint16_t encoder, int16_t delta)> panel_encoder;
    // A CMD_PANEL_LEDS acknowledgement pair for fader slot 0..50.
    std::function<void(int slot, uint16_t value)> panel_fader_ack;
    // A pair of a parameter report while the console has taken over the panel.
    std::function<void(ParamId id, uint16_t value)> panel_fader_report;
    // The panel's fader pass, run between the write pass and the scene call pass.
    std::function<void()> panel_fader_pass;
    // After the screen lock is released: recompute the lights and the fader positions.
    std::function<void()> panel_refresh;
    std::function<void()> panel_faders_refresh;
    // The panel's timers (light send, refresh, blinks), run on every poll.
    std::function<void()> panel_poll;
    // A CMD_MEDIA_REPORT frame (whole frame, `total` bytes) and the media client's poll.
    std::function<void(const uint8_t* frame, size_t total)> media_frame;
    std::function<void()> media_poll;
};
DispatchEnv& dispatch_env();

// The scene export/import transfer: one request in flight at a time, answers matched against it.
// An answer counts only when it is the answer to that request: same command (so a read answer can
// never land in an import's buffer), scene, start and count or text number.
struct SceneXfer {
    uint8_t pending_cmd = 0; // command of the request in flight; 0 = none
    uint8_t pending_scene = 0;
    uint16_t pending_read_start = 0;
    uint8_t pending_read_count = 0;
    uint16_t pending_write_start = 0;
    uint8_t pending_write_count = 0;
    uint8_t pending_read_text = 0;
    uint8_t pending_write_text = 0;
    uint16_t values[PARAM_COUNT] = {};
    char texts[64][32] = {};
    char name[32] = {};
    bool values_ready = false;
    bool text_ready = false;
    bool name_ready = false;
    bool values_acked = false;
    bool text_acked = false;
    bool name_acked = false;
    bool finish_acked = false;
};
SceneXfer& scene_xfer();

// One poll: receive, cut and dispatch frames, completion edges, the read pass on every call, the
// other passes at most once per 20 ms, then the media poll.
void link_poll();
// Acts on one whole, checked frame (what link_poll does for each frame it cuts).
void dispatch_frame(const uint8_t* frame, size_t total);
// Announces the pairs of a read answer (report false) or a parameter report (report true).
void announce_pairs(const uint8_t* frame, size_t total, bool report);
// One pair of those; a reported pair also moves the panel's motor fader (with panel_takeover).
void announce_pair(ParamId id, uint16_t value, bool report);

// CMD_HELLO: 80 04 00 00 25 68.
void hello_send();

// Scene transfer requests; each records the scene in flight and clears the matching flag.
void scene_read_values(uint8_t scene, uint16_t start, uint8_t count);
void scene_read_text(uint8_t scene, uint8_t i);
void scene_read_name(uint8_t scene);
void scene_write_values(uint8_t scene, uint16_t start, uint8_t count);
void scene_write_text(uint8_t scene, uint8_t i);
void scene_write_name(uint8_t scene);
void scene_write_finish(uint8_t scene);

// Back to the start state: empty receive ring, no transfer in flight, lock off, empty env.
void dispatch_reset();
