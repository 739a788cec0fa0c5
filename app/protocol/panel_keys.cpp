// What the surface's keys, faders and encoders do, and the panel modes.
#include "app/base/log.h"
#include "app/model/param_attr.h"
#include "app/model/param_step.h"
#include "app/model/strips.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/groups.h"
#include "app/protocol/link_state.h"
#include "app/protocol/media_client.h"
#include "app/protocol/panel.h"
#include "app/protocol/panel_state.h"
#include "app/protocol/param_live.h"
#include "app/protocol/text_cmd.h"
#include "app/protocol/ui_hooks.h"

namespace {

constexpr int PAGE_HOME = 2;
constexpr int FADER_POSITION_NONE = 14; // the position after the main fader carries no fader
// The player page's argument: its view for media source 5, the stick view (2) for every other.
constexpr int PLAYER_SOURCE_OWN_VIEW = 5;
constexpr int PLAYER_VIEW_DEFAULT = 2;
constexpr int LED_MODE = 57;

bool home_exists() {
    const auto& hook = ui_hooks().home_page_exists;
    return !hook || hook();
}

void pass_to_pages(uint16_t key) {
    ui_hook_call(ui_hooks().page_notify_key, PAGE_HOME, key, true);
}

// Mode 1 lets through the cue keys 32..47, the player, overview and mode keys and the layer keys
// 59..61. Mode 2 admits nothing but a long press of the mode key, which is how mode_key leaves it.
bool mode_allows(int key, bool long_press) {
    if (panel_mode == 1)
        return (key >= PANEL_KEY_CUE && key <= PANEL_KEY_FX_CUE + 1) || key == PANEL_KEY_PLAYER ||
               key == PANEL_KEY_OVERVIEW || key == PANEL_KEY_MODE ||
               (key >= PANEL_KEY_LAYER && key <= PANEL_KEY_LAYER + 2);
    if (panel_mode == 2) return key == PANEL_KEY_MODE && long_press;
    return true;
}

void toggle_on(int kind, int index) {
    const ParamId id = param_id(kind, index, FIELD_ON);
    dc_set(id, dc_get(id) == 0 ? 1 : 0);
}

// The strip's solo: the cue setter with the opposite state; a cue that became active takes the
// monitor from every DCA group, and a DCA group's own cue takes it from everything else.
void toggle_cue(int kind, int index) {
    strip_solo_toggle(kind, index);
}

void select_strip(int kind, int index) {
    open_strip_page(kind, index);
    panel_refresh();
}

void change_mode(int mode) {
    panel_set_mode(mode);
    // panel_set_mode does not write this parameter. It has to follow the mode, because
    // panel_read_finished sets the mode from it after a full read.
    dc_set_silent(PANEL_MODE_PARAM, static_cast<uint16_t>(mode));
}

void scene_key(int scene, bool long_press) {
    if (long_press) log_printf("save scene %d\n", scene);
    const auto& hook = ui_hooks().scene_confirm;
    // The first argument is true for a short press and false for a long one, which saves. The
    // callback holds its own copy of scene, and the blink starts only if the hook's side runs it;
    // while the blink timer is on, panel_key drops every key.
    if (hook) hook(!long_press, scene, [scene] { panel_scene_blink_start(scene); });
}

// A short press switches between modes 0 and 1; a long press switches between 0 and 2 and does
// nothing in mode 1. A short press in mode 2 does not get here, as mode_allows stops it.
void mode_key(bool long_press) {
    if (!long_press) {
        if (panel_mode == 1)
            change_mode(0);
        else if (panel_mode == 0)
            change_mode(1);
        return;
    }
    if (panel_mode == 2) {
        change_mode(0);
        // panel_control ignores faders moved in mode 2, so the stored levels are armed again on
        // leaving it.
        panel_faders_refresh();
    } else if (panel_mode == 0) {
        change_mode(2);
    }
}

// Keys whose only action is a short press; returns false when the key is not one of them.
bool short_key(int key) {
    uint8_t kind = 0, index = 0;
    if (key < PANEL_POSITIONS) {
        // An empty position returns false, and panel_key then passes the key to the pages.
        if (!panel_position_strip(key, &kind, &index)) return false;
        select_strip(kind, index);
    } else if (key == PANEL_KEY_MAIN_PAGE || key == PANEL_KEY_FX_PAGE || key == PANEL_KEY_FX_PAGE + 1) {
        if (key == PANEL_KEY_MAIN_PAGE)
            select_strip(STRIP_BUS, BUS_MAIN_L);
        else
            select_strip(STRIP_FX, key - PANEL_KEY_FX_PAGE);
        pass_to_pages(static_cast<uint16_t>(key));
    } else if (key >= PANEL_KEY_ON && key < PANEL_KEY_ON + PANEL_POSITIONS) {
        if (!panel_position_strip(key - PANEL_KEY_ON, &kind, &index)) return false;
        toggle_on(kind, index);
    } else if (key == PANEL_KEY_MAIN_ON) {
        toggle_on(STRIP_BUS, BUS_MAIN_L);
    } else if (key == PANEL_KEY_FX_ON || key == PANEL_KEY_FX_ON + 1) {
        toggle_on(STRIP_FX, key - PANEL_KEY_FX_ON);
    } else if (key >= PANEL_KEY_CUE && key < PANEL_KEY_CUE + PANEL_POSITIONS) {
        if (!panel_position_strip(key - PANEL_KEY_CUE, &kind, &index)) return false;
        toggle_cue(kind, index);
    } else if (key == PANEL_KEY_MAIN_CUE) {
        toggle_cue(STRIP_BUS, BUS_MAIN_L);
    } else if (key == PANEL_KEY_FX_CUE || key == PANEL_KEY_FX_CUE + 1) {
        toggle_cue(STRIP_FX, key - PANEL_KEY_FX_CUE);
    } else if (key == PANEL_KEY_PLAYER) {
        const int source = media_state().source;
        open_player(source == PLAYER_SOURCE_OWN_VIEW ? source : PLAYER_VIEW_DEFAULT);
        panel_refresh();
    } else if (key == PANEL_KEY_OVERVIEW) {
        open_overview(-1);
        panel_refresh();
        panel_faders_refresh();
    } else if (key == PANEL_KEY_SETTINGS) {
        open_settings();
        panel_refresh();
    } else if (key == PANEL_KEY_NEXT_BANK) {
        ui_hook_call(ui_hooks().layer_page_next_bank);
    } else if (key >= PANEL_KEY_LAYER && key < PANEL_KEY_LAYER + 3) {
        // A key for a layer that does not exist still counts as handled: with two layers, key 61
        // gives 2, which is not below 2, and nothing opens.
        if (key - PANEL_KEY_LAYER < layer_count()) select_layer(key - PANEL_KEY_LAYER);
    } else if (key >= PANEL_KEY_MUTE_GROUP && key < PANEL_KEY_MUTE_GROUP + 4) {
        const ParamId id = param_id(OWNER_MUTE_GROUP, key - PANEL_KEY_MUTE_GROUP, FIELD_MUTE_GROUP_ON);
        dc_set(id, dc_get(id) == 0 ? 1 : 0);
    } else {
        return false;
    }
    return true;
}

// True for keys 0..47 and 50..65. panel_key uses it to swallow long presses; those of other keys
// go on to the pages.
bool key_in_table(int key) {
    return key <= PANEL_KEY_FX_CUE + 1 || (key > PANEL_KEY_SCENE && key <= PANEL_KEY_MUTE_GROUP + 3);
}

} // namespace

void panel_key(uint16_t value) {
    const PanelState& s = panel_state();
    if (s.scene_blink.on || panel_screen_locked()) return;
    // Bit 15 carries the long press and the rest is the key: 0x8020 is a long press of key 32.
    const int key = value & ~PANEL_KEY_LONG;
    const bool long_press = (value & PANEL_KEY_LONG) != 0;
    if (!mode_allows(key, long_press)) return;
    // Scene keys are 50..53, so key 52 gives scene 3. They and the mode key are handled before the
    // long-press filter below because both have long actions.
    if (key > PANEL_KEY_SCENE && key <= PANEL_KEY_SCENE + 4) {
        if (scene_keys_locked()) {
            log_line("scene key is locked!");
            return;
        }
        scene_key(key - PANEL_KEY_SCENE, long_press);
        return;
    }
    if (key == PANEL_KEY_MODE) {
        mode_key(long_press);
        return;
    }
    // A long press of a key that has no long action does nothing: when the hold also reports a
    // short press, acting on both would undo a toggle.
    if (long_press && key_in_table(key)) return;
    // A long press gets here only for a key outside the table; the pages receive the raw value
    // with bit 15 still set.
    if (long_press || !short_key(key)) pass_to_pages(value);
}

void panel_control(uint16_t position, uint16_t value) {
    if (position == FADER_POSITION_NONE || panel_screen_locked() || panel_mode == 2) return;
    const int main = panel_main_slot();
    ParamId id = PARAM_NONE;
    if (position == main) {
        id = PANEL_MAIN_FADER;
    } else {
        uint8_t kind = 0, index = 0;
        if (!panel_position_strip(position, &kind, &index)) return;
        id = param_id(kind, index, FIELD_FADER);
    }
    const uint8_t unit = param_attr_unit(id);
    // The bits under LEVEL_FLAGS share the word with a send level, so they are taken from the
    // stored value and survive the move.
    if (unit == UNIT_SEND_LEVEL) value = static_cast<uint16_t>((dc_get(id) & LEVEL_FLAGS) | value);
    dc_set(id, value);
    // Must follow dc_set: a store can arm this slot through panel_fader_store, and the next pass
    // would then drive the motor against the hand.
    if (unit == UNIT_LEVEL || unit == UNIT_SEND_LEVEL) panel_fader_release(position);
}

void panel_encoder(uint16_t encoder, int16_t delta) {
    if (panel_screen_locked() || panel_mode == 1 || panel_mode == 2 || !home_exists()) return;
    const int step = delta > 0 ? 1 : -1;
    if (encoder == 0 || encoder == 1) {
        param_nudge(param_id(OWNER_FX, encoder, FIELD_FX_FADER), step, 0);
        return;
    }
    ui_hook_call(ui_hooks().page_notify_encoder, PAGE_HOME, encoder, step, true);
}

void panel_set_mode(int mode) {
    if (mode != 1 && mode != 2) mode = 0;
    PanelState& s = panel_state();
    panel_mode = mode;
    const auto& block = ui_hooks().touch_block;
    if (mode == 2) {
        panel_timer_start(s.mode_blink, PANEL_MODE_BLINK_MS);
        if (block) block(true);
        return;
    }
    // The blink has to stop first, or its next tick could change the light set here.
    panel_timer_stop(s.mode_blink);
    panel_led_set(LED_MODE, mode == 1);
    if (!block) return;
    const auto& player = ui_hooks().player_is_current;
    // Without a player_is_current hook the player page counts as not shown, so mode 1 blocks
    // touch.
    block(mode == 1 && !(player && player()));
}
