// The only way the core reaches the user interface. Start-up installs these; tests install
// recording fakes. Every hook may be empty: the core then carries on without a screen
// (torvika-tool, the simulator, unit tests).
//
// Add a hook here when core code must tell the screen something; keep the argument types plain
// (no Qt, no widget pointers).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct UiHooks {
    // Page notifications, delivered deep to every shown page below the home page.
    std::function<void(uint16_t id, uint16_t value)> notify_param;
    std::function<void(int strip, const std::string& name)> notify_name;
    // Generic device notification (code + small argument) for events that have no hook of their own.
    std::function<void(int code, int arg)> notify_event;

    // Operator feedback: colour is RGB565 (green 0x07E0 success, red 0xF800 failure, yellow 0xFFE0).
    std::function<void(const std::string& text, uint16_t color, uint32_t ms)> toast;

    // Link state shown on the home page (online / offline) and the incompatible-mixer notice.
    std::function<void(bool online)> link_state;
    std::function<void()> incompatible_device;
};

UiHooks& ui_hooks();
// Empties every hook (tests call this in SetUp).
void ui_hooks_reset();

// Calls a hook when it is installed.
template <typename F, typename... Args>
void ui_hook_call(const F& hook, Args&&... args) {
    if (hook) hook(std::forward<Args>(args)...);
}
