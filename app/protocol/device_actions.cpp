/*
 * Holds a separate wait for the password change and the factory reset, each a flag plus the tick
 * at which it began. A start function arms its wait; the matching answer function or
 * device_actions_poll clears it and tells the UI. Renaming the mixer has no wait: it sends the
 * name, then queries it.
 */
#include "app/protocol/device_actions.h"

#include "app/model/lang.h"
#include "app/model/secret_rules.h"
#include "app/protocol/safety_snapshot.h"
#include "app/protocol/text_cmd.h"
#include "app/protocol/ui_hooks.h"
#include "platform/posix/host_services.h"

namespace {

struct Wait {
    bool on = false;
    uint32_t since = 0;
};
Wait g_password;
Wait g_reset;

bool begin(Wait& w) {
    if (w.on) return false;
    w = Wait{true, tick_ms()};
    return true;
}

// Unsigned subtraction keeps the age right when the tick counter wraps: since 0xFFFFFF00 and now
// 0x00000100 give 512 ms.
bool expired(const Wait& w, uint32_t now, uint32_t limit) {
    return w.on && now - w.since >= limit;
}

} // namespace

// The wait is armed only after the text went out, so a failed send leaves the operator free to try
// again at once.
bool password_change_start(const std::string& current, const std::string& fresh) {
    if (g_password.on) return false;
    if (!text_change_password(password_wire(current).c_str(), password_wire(fresh).c_str())) return false;
    return begin(g_password);
}

bool password_change_waiting() {
    return g_password.on;
}

// The snapshot is requested before the trigger is sent, while the mixer has not yet been told to
// reset.
bool factory_reset_start() {
    if (!begin(g_reset)) return false;
    snapshot_take(SnapshotAction::Reset);
    factory_reset_send();
    return true;
}

bool factory_reset_waiting() {
    return g_reset.on;
}

bool device_name_change(const std::string& typed) {
    if (!device_name_acceptable(typed)) return false;
    if (!text_set_device_name(device_name_wire(typed).c_str())) return false;
    // The mixer renamed by the operator stays the mixer the journal and the snapshots belong to.
    snapshot_mixer_rename_expected();
    text_query("DEVNAME=");
    return true;
}

void password_change_answered() {
    g_password = Wait{};
    ui_hook_call(ui_hooks().password_change_ended);
}

// The wait is cleared before the hook runs, so a hook that starts another reset is not refused.
// Success calls no hook here.
void factory_reset_answered(bool ok) {
    g_reset = Wait{};
    if (!ok) ui_hook_call(ui_hooks().factory_reset_failed, std::string(tr("恢复出厂设置失败!")));
}

void device_actions_poll(uint32_t now) {
    if (expired(g_password, now, PASSWORD_CHANGE_TIMEOUT_MS)) {
        g_password = Wait{};
        ui_hook_call(ui_hooks().toast, std::string(tr("设备无应答!")), uint16_t(0xF800), uint32_t(1500));
        ui_hook_call(ui_hooks().password_change_ended);
    }
    if (expired(g_reset, now, FACTORY_RESET_TIMEOUT_MS)) {
        g_reset = Wait{};
        ui_hook_call(ui_hooks().factory_reset_failed, std::string(tr("恢复出厂设置超时! 请重试.")));
    }
}

void device_actions_reset() {
    g_password = Wait{};
    g_reset = Wait{};
}
