/*
 * Holds the one shared set of UI callbacks and reports which of them are not installed. Callers
 * install and call hooks through the reference from ui_hooks(). A table pairs each listed hook's
 * name with a test for it; ui_hooks_unset walks that table, and ui_hooks_log_unset prints the
 * result as one line. A hook without a row in the table is never reported.
 */
#include "app/protocol/ui_hooks.h"

#include "app/base/log.h"

namespace {
UiHooks g_hooks;

struct HookRow {
    const char* name;
    bool (*set)(const UiHooks&);
};

// Builds a row from the member name alone, so text and test cannot drift apart: HOOK_ROW(toast)
// yields "toast" and a check of h.toast. The lambda captures nothing, which lets it convert to the
// plain function pointer in HookRow.
#define HOOK_ROW(member)                                                                                     \
    {                                                                                                        \
#member, [](const UiHooks& h) { return static_cast<bool>(h.member); }                                \
    }
// Every hook of UiHooks, in its order.
constexpr HookRow HOOK_ROWS[] = {
    HOOK_ROW(notify_param),
    HOOK_ROW(notify_name),
    HOOK_ROW(toast),
    HOOK_ROW(link_state),
    HOOK_ROW(incompatible_device),
    HOOK_ROW(system_page_set_device_name),
    HOOK_ROW(system_page_set_firmware),
    HOOK_ROW(network_page_apply_key),
    HOOK_ROW(password_dialog_close),
    HOOK_ROW(factory_reset_dialog_close),
    HOOK_ROW(network_saved_notice),
    HOOK_ROW(home_page_exists),
    HOOK_ROW(notify_param_report),
    HOOK_ROW(notify_mode_name),
    HOOK_ROW(lock_screen_show),
    HOOK_ROW(lock_screen_close),
    HOOK_ROW(headphone_popup_show),
    HOOK_ROW(wifi_list),
    HOOK_ROW(channel_icon_count),
    HOOK_ROW(page_is_current),
    HOOK_ROW(page_channel),
    HOOK_ROW(page_open),
    HOOK_ROW(page_notify_open),
    HOOK_ROW(page_notify_key),
    HOOK_ROW(page_notify_encoder),
    HOOK_ROW(scene_confirm),
    HOOK_ROW(layer_page_next_bank),
    HOOK_ROW(player_is_current),
    HOOK_ROW(touch_block),
    HOOK_ROW(toast_blocking),
    HOOK_ROW(busy_show),
    HOOK_ROW(busy_hide),
    HOOK_ROW(password_change_ended),
    HOOK_ROW(factory_reset_failed),
    HOOK_ROW(recall_undo_offer),
};
#undef HOOK_ROW

} // namespace

UiHooks& ui_hooks() {
    return g_hooks;
}

// Assigning a default-constructed UiHooks drops whatever was installed; references from ui_hooks()
// stay valid.
void ui_hooks_reset() {
    g_hooks = UiHooks{};
}

std::vector<std::string> ui_hooks_unset() {
    std::vector<std::string> out;
    for (const HookRow& row : HOOK_ROWS)
        if (!row.set(g_hooks)) out.emplace_back(row.name);
    return out;
}

void ui_hooks_log_unset() {
    const std::vector<std::string> unset = ui_hooks_unset();
    if (unset.empty()) return;
    std::string text;
    // The separator goes before every name but the first, giving for example "toast, busy_show".
    for (const std::string& name : unset) text += (text.empty() ? "" : ", ") + name;
    log_printf("ui hooks not installed: %s\n", text.c_str());
}
