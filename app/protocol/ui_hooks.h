// The only way the core reaches the user interface. Start-up installs these; tests install
// recording fakes. Every hook may be empty: the core then carries on without a screen
// (torvika-tool, the simulator, unit tests).
//
// Add a hook here when core code must tell the screen something; keep the argument types plain
// (no Qt, no widget pointers), and add it to the table in ui_hooks.cpp so start-up names it
// while no page installs it.
#pragma once

#include "app/base/call_if_set.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct UiHooks {
    // Page notifications, delivered deep to every shown page below the home page.
    std::function<void(uint16_t id, uint16_t value)> notify_param;
    std::function<void(int strip, const std::string& name)> notify_name;

    // Operator feedback: colour is RGB565 (green 0x07E0 success, red 0xF800 failure, yellow 0xFFE0).
    std::function<void(const std::string& text, uint16_t color, uint32_t ms)> toast;

    // Link state shown on the home page (online / offline) and the incompatible-mixer notice.
    std::function<void(bool online)> link_state;
    std::function<void()> incompatible_device;

    // Device text answers: the system page (device name, firmware version), the network page
    // (one KEY=value of its settings per call; also receives CMD lines of get answers), the
    // password and factory-reset dialogs (closed after a successful answer) and the notice that
    // network settings were saved: `refused` holds the keys of the block the mixer did not take
    // (empty: all saved); answered is false when the mixer did not answer at all.
    std::function<void(const std::string& name)> system_page_set_device_name;
    std::function<void(const std::string& version)> system_page_set_firmware;
    std::function<void(const std::string& key, const std::string& value)> network_page_apply_key;
    std::function<void()> password_dialog_close;
    std::function<void()> factory_reset_dialog_close;
    std::function<void(const std::vector<std::string>& refused, bool answered)> network_saved_notice;

    // Received-frame notifications (dispatcher). When home_page_exists is empty the core acts as
    // if the home page were there (a console without a screen still completes its reads).
    std::function<bool()> home_page_exists;
    // A value changed at the mixer (a parameter report), delivered like notify_param.
    std::function<void(uint16_t id, uint16_t value)> notify_param_report;
    std::function<void(int mode, const std::string& name)> notify_mode_name;
    std::function<void()> lock_screen_show;
    std::function<void()> lock_screen_close;
    std::function<void(uint16_t volume)> headphone_popup_show;
    // The Wi-Fi list frame: `count` networks in `size` bytes of list data (wifi_list_parse).
    std::function<void(const uint8_t* data, size_t size, int count)> wifi_list;

    // Number of channel icons the resources hold (strip icon numbers at or above it read as 0).
    std::function<int()> channel_icon_count;

    // Hardware panel (page ids as the page registry numbers them: 2 home, 3 "brief", 4 "layer",
    // 5 "input", 6 "efx", 7 "output", 8 "dca", 9 "player", 10 "setting").
    // Is the page shown (current in its host and in every host above it)? Empty: no page is.
    std::function<bool(int page_id)> page_is_current;
    // The channel index a shown channel page (5..8) edits; -1 when it is not shown or shows none.
    std::function<int(int page_id)> page_channel;
    // page_open (root page, id) and the notifications, addressed to the first page with that id.
    std::function<void(int page_id)> page_open;
    std::function<void(int page_id, int a, int b, bool deep)> page_notify_open;
    std::function<void(int page_id, uint16_t key, bool deep)> page_notify_key;
    std::function<void(int page_id, uint16_t control, int step, bool deep)> page_notify_encoder;
    // Scene call (call true) or save confirmation for scene 1..4; `confirmed` runs after the
    // operator confirmed and the call or save was started.
    std::function<void(bool call, int scene, std::function<void()> confirmed)> scene_confirm;
    // The layer page's next-bank action (the panel's layer key).
    std::function<void()> layer_page_next_bank;
    // The player page is the home page's current page (panel mode 1 leaves it usable).
    std::function<bool()> player_is_current;
    // Show / remove the full-screen touch blocker (panel modes 1 and 2).
    std::function<void(bool on)> touch_block;

    // A toast with input blocked while it shows (a refused scene file the operator must read).
    std::function<void(const std::string& text, uint16_t color, uint32_t ms)> toast_blocking;
    // The progress overlay of scene jobs (call, save, export, import): shown on top with one line of
    // text in the colour given, until busy_hide.
    std::function<void(const std::string& text, uint16_t color)> busy_show;
    std::function<void()> busy_hide;
    // A password change ended (answered either way, or timed out): its button works again.
    std::function<void()> password_change_ended;
    // A factory reset was refused or never answered: the dialog gets its buttons back with the text
    // in red.
    std::function<void(const std::string& text)> factory_reset_failed;
    // A scene recall succeeded and a snapshot of the mix before it was kept: offer, for `ms`, the
    // button that undoes the recall (snapshot_undo_recall).
    std::function<void(uint32_t ms)> recall_undo_offer;
};

UiHooks& ui_hooks();
// Empties every hook (tests call this in SetUp).
void ui_hooks_reset();
// The names of the hooks nobody installed, in the table's order; start-up logs them once
// ("ui hooks not installed: …") so a page that forgets its hook shows in the log.
std::vector<std::string> ui_hooks_unset();
void ui_hooks_log_unset();

// Calls a hook when it is installed.
template <typename F, typename... Args>
void ui_hook_call(const F& hook, Args&&... args) {
    call_if_set(hook, std::forward<Args>(args)...);
}
