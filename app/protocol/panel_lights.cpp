// Key lights: the light table, what each light shows, the blinks and the light send timer.
#include <functional>

#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/groups.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/link_state.h"
#include "app/protocol/panel.h"
#include "app/protocol/panel_state.h"
#include "app/protocol/transport.h"
#include "app/protocol/ui_hooks.h"

namespace {

constexpr ParamId PARAM_CURRENT_SCENE = 4979;
constexpr int PANEL_MUTE_GROUPS = 4;

// Light numbers.
constexpr int LED_MAIN_PAGE = 13;
constexpr int LED_FX_PAGE = 14; // + FX 0/1
constexpr int LED_OFF = 16;     // + position
constexpr int LED_MAIN_OFF = 29;
constexpr int LED_FX_OFF = 30; // + FX 0/1
constexpr int LED_CUE = 32;    // + position
constexpr int LED_MAIN_CUE = 45;
constexpr int LED_FX_CUE = 46; // + FX 0/1
constexpr int LED_SCENE = 49;  // + scene 1..4
constexpr int LED_PLAYER = 54;
constexpr int LED_OVERVIEW = 55;
constexpr int LED_SETTINGS = 56;
constexpr int LED_MODE = 57;
constexpr int LED_LAYER = 58;      // + layer
constexpr int LED_MUTE_GROUP = 61; // + group 0..3
constexpr int LED_LAYER_ALL = 65;  // + 13 × layer, 13 lights

using LedSetter = void (*)(int n, bool on);

bool page_current(int id) {
    const auto& hook = ui_hooks().page_is_current;
    return hook && hook(id);
}

int page_channel(int id) {
    const auto& hook = ui_hooks().page_channel;
    return hook ? hook(id) : -1;
}

// The channel the current channel page shows; kind 0 when no channel page is current.
void shown_channel(int* kind, int* channel) {
    struct Page {
        int id, kind;
    };
    static constexpr Page PAGES[] = {{5, STRIP_INPUT}, {7, STRIP_BUS}, {6, STRIP_FX}, {8, STRIP_DCA}};
    for (const Page& p : PAGES) {
        if (!page_current(p.id)) continue;
        *kind = p.kind;
        *channel = page_channel(p.id);
        return;
    }
}

bool strip_off(int kind, int index) {
    const bool on = dc_get(param_id(kind, index, FIELD_ON)) != 0;
    // A DCA group's switch reads the other way round on the surface.
    return kind == STRIP_DCA ? on : !on;
}

bool mute_group_on(int g) {
    return dc_get(param_id(OWNER_MUTE_GROUP, g, FIELD_MUTE_GROUP_ON)) != 0;
}

void send_pairs(const uint8_t* payload, size_t n) {
    frame_send(CMD_PANEL_LEDS, payload, n);
}

// Lights that mirror the console's state are written both ways (on and off), so that
// panel_update also clears a light whose reason went away (a page left by touch, another layer);
// with panel_led_update only the changes go out.
void compute(LedSetter set) {
    PanelState& s = panel_state();

    // 1. The channel the current channel page shows.
    int kind = 0, channel = -1;
    shown_channel(&kind, &channel);
    const bool main_shown = kind == STRIP_BUS && channel == BUS_MAIN_L;
    const bool fx_shown = kind == STRIP_FX && (channel == 0 || channel == 1);
    set(LED_MAIN_PAGE, main_shown);
    set(LED_FX_PAGE, fx_shown && channel == 0);
    set(LED_FX_PAGE + 1, fx_shown && channel == 1);
    for (int i = 0; i < PANEL_POSITIONS; ++i) {
        uint8_t k = 0, x = 0;
        const bool here = !main_shown && !fx_shown && kind != 0 && panel_position_strip(i, &k, &x) &&
                          k == kind && x == channel;
        set(i, here);
    }

    // 2. Page lights, one at most.
    const bool overview = page_current(3);
    const bool settings = !overview && page_current(10);
    const bool player = !overview && !settings && page_current(9);
    set(LED_OVERVIEW, overview);
    set(LED_SETTINGS, settings);
    set(LED_PLAYER, player);

    // 3. Current scene; the scene blink owns these lights while it runs.
    if (!s.scene_blink.on) {
        const uint16_t scene = dc_get(PARAM_CURRENT_SCENE);
        for (int n = 1; n <= 4; ++n) set(LED_SCENE + n, scene == n);
    }

    // 4. Mute groups: lights of groups that are on blink; the blink runs while any group is on.
    bool any_on = false;
    for (int g = 0; g < PANEL_MUTE_GROUPS; ++g) {
        if (mute_group_on(g))
            any_on = true;
        else
            set(LED_MUTE_GROUP + g, false);
    }
    if (!any_on && s.mute_blink.on) {
        panel_timer_stop(s.mute_blink);
        for (int g = 0; g < PANEL_MUTE_GROUPS; ++g) set(LED_MUTE_GROUP + g, false);
    } else if (any_on && !s.mute_blink.on) {
        panel_timer_start(s.mute_blink, PANEL_MUTE_BLINK_MS);
        s.mute_phase = true;
        for (int g = 0; g < PANEL_MUTE_GROUPS; ++g)
            if (mute_group_on(g)) set(LED_MUTE_GROUP + g, true);
    }

    // 5. Layer lights.
    for (int e = 0; e < LAYER_COUNT; ++e) {
        const bool cur = e == s.layer;
        set(LED_LAYER + e, cur);
        for (int i = 0; i < PANEL_POSITIONS; ++i) set(LED_LAYER_ALL + PANEL_POSITIONS * e + i, cur);
    }

    // 6. Off and cue of the strips at the positions of the current layer.
    for (int i = 0; i < PANEL_POSITIONS; ++i) {
        uint8_t k = 0, x = 0;
        if (panel_position_strip(i, &k, &x)) {
            set(LED_OFF + i, strip_off(k, x));
            set(LED_CUE + i, cue_active(k, x));
        } else {
            set(LED_OFF + i, false);
            set(LED_CUE + i, false);
        }
    }

    // 7. The fixed strips: FX 0, FX 1 and the main bus.
    for (int fx = 0; fx < 2; ++fx) {
        set(LED_FX_OFF + fx, strip_off(STRIP_FX, fx));
        set(LED_FX_CUE + fx, cue_active(STRIP_FX, fx));
    }
    set(LED_MAIN_OFF, strip_off(STRIP_BUS, BUS_MAIN_L));
    set(LED_MAIN_CUE, cue_active(STRIP_BUS, BUS_MAIN_L));

    // 8. Mode light; in mode 2 the mode blink owns it.
    if (panel_mode != 2) set(LED_MODE, panel_mode == 1);
}

void scene_light_restore() {
    for (int n = 1; n <= 4; ++n) panel_led_set(LED_SCENE + n, false);
    const uint16_t scene = dc_get(PARAM_CURRENT_SCENE);
    if (scene >= 1 && scene <= 4) panel_led_set(LED_SCENE + scene, true);
}

} // namespace

void panel_led_set(int n, bool on) {
    if (n < 0 || n >= PANEL_LED_COUNT) return;
    PanelState& s = panel_state();
    const int k = n / 16;
    const uint16_t bit = static_cast<uint16_t>(1u << (n % 16));
    s.leds[k] = on ? static_cast<uint16_t>(s.leds[k] | bit) : static_cast<uint16_t>(s.leds[k] & ~bit);
    s.led_dirty[k] = true;
    if (!s.led_send.on) panel_timer_start(s.led_send, PANEL_LED_SEND_MS);
}

void panel_led_update(int n, bool on) {
    if (n < 0 || n >= PANEL_LED_COUNT || panel_led_get(n) == on) return;
    panel_led_set(n, on);
}

bool panel_led_get(int n) {
    if (n < 0 || n >= PANEL_LED_COUNT) return false;
    return (panel_state().leds[n / 16] >> (n % 16) & 1) != 0;
}

uint16_t panel_led_word(int k) {
    return k >= 0 && k < PANEL_LED_WORDS ? panel_state().leds[k] : 0;
}

void panel_refresh() {
    for (int n = 0; n < PANEL_LED_COUNT; ++n) panel_led_set(n, false);
    compute(panel_led_set);
}

void panel_update() {
    compute(panel_led_update);
}

void panel_led_send_now() {
    PanelState& s = panel_state();
    uint8_t payload[PANEL_LED_PAIRS_MAX * 4];
    int n = 0;
    for (int k = 0; k < PANEL_LED_WORDS && n < PANEL_LED_PAIRS_MAX; ++k) {
        if (!s.led_dirty[k]) continue;
        s.led_dirty[k] = false;
        const uint16_t id = static_cast<uint16_t>(PANEL_LED_PAIR_BASE + k);
        uint8_t* p = payload + 4 * n++;
        p[0] = static_cast<uint8_t>(id >> 8);
        p[1] = static_cast<uint8_t>(id);
        p[2] = static_cast<uint8_t>(s.leds[k] >> 8);
        p[3] = static_cast<uint8_t>(s.leds[k]);
    }
    // Words beyond one frame wait for the next send.
    for (int k = 0; k < PANEL_LED_WORDS; ++k)
        if (s.led_dirty[k] && !s.led_send.on) panel_timer_start(s.led_send, PANEL_LED_SEND_MS);
    if (n > 0 && panel_drives_surface()) send_pairs(payload, static_cast<size_t>(n) * 4);
}

void panel_mute_blink_tick() {
    PanelState& s = panel_state();
    s.mute_phase = !s.mute_phase;
    for (int g = 0; g < PANEL_MUTE_GROUPS; ++g)
        if (mute_group_on(g)) panel_led_set(LED_MUTE_GROUP + g, s.mute_phase);
}

void panel_mode_blink_tick() {
    panel_led_set(LED_MODE, !panel_led_get(LED_MODE));
}

void panel_scene_blink_start(int scene) {
    if (scene < 1 || scene > 4) return;
    PanelState& s = panel_state();
    s.scene_blink_light = LED_SCENE + scene;
    s.scene_blink_left = PANEL_SCENE_BLINK_TOGGLES;
    panel_timer_start(s.scene_blink, PANEL_SCENE_BLINK_MS);
}

void panel_scene_blink_tick() {
    PanelState& s = panel_state();
    panel_led_set(s.scene_blink_light, !panel_led_get(s.scene_blink_light));
    if (--s.scene_blink_left > 0) return;
    panel_timer_stop(s.scene_blink);
    scene_light_restore();
}

int panel_selected_position() {
    int kind = 0, channel = -1;
    shown_channel(&kind, &channel);
    for (int i = 0; kind != 0 && i < PANEL_POSITIONS; ++i) {
        uint8_t k = 0, x = 0;
        if (panel_position_strip(i, &k, &x) && k == kind && x == channel) return i;
    }
    return -1;
}
