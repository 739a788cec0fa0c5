#include "app/protocol/text_cmd.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "app/base/config.h"
#include "app/base/log.h"
#include "app/model/lang.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/dc_confirm.h"
#include "app/protocol/device_actions.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/safety_snapshot.h"
#include "app/protocol/transport.h"
#include "app/protocol/ui_hooks.h"
#include "platform/posix/host_services.h"

namespace {

constexpr uint16_t TOAST_GREEN = 0x07E0;
constexpr uint16_t TOAST_RED = 0xF800;
constexpr uint16_t PARAM_LOCK = 5291;
constexpr uint16_t PARAM_FACTORY_RESET = 55;

bool g_scene_keys_locked = false;
std::string g_device_name; // as the mixer last gave it

// A settings block sent and not yet echoed. One whose wait ran out has been reported as not
// answered, but is kept a while longer so that a late echo still finds its block.
struct PendingSet {
    std::vector<std::pair<std::string, std::string>> lines; // (key, value) as sent
    uint32_t sent_at;
    bool expired = false;
};
std::deque<PendingSet> g_pending;
// Blocks kept waiting at most; an operator pressing OK again and again drops the oldest.
constexpr size_t PENDING_MAX = 8;

bool blank(char c) {
    return c == ' ' || c == '\t';
}

// The end of the block: `size` bytes or the first NUL.
size_t block_end(const KvReader& r) {
    const void* nul = r.data ? std::memchr(r.data, '\0', r.size) : nullptr;
    return nul ? static_cast<size_t>(static_cast<const char*>(nul) - r.data) : r.size;
}

bool copy_out(const char* from, size_t n, char* to, size_t size) {
    if (!to || n >= size) return false;
    std::memcpy(to, from, n);
    to[n] = '\0';
    return true;
}

bool send_text(uint8_t cmd, const char* text) {
    const size_t n = text ? std::strlen(text) : 0;
    return frame_send(cmd, reinterpret_cast<const uint8_t*>(text), n);
}

// An operator's value must stay one value: a line break would start a new line, i.e. a new key
// or a command of its own.
bool one_line(std::initializer_list<const char*> values) {
    for (const char* v : values)
        if (!v || std::strpbrk(v, "\r\n")) return false;
    return true;
}

using TextLine = std::pair<const char*, const char*>;

// A settings block of "KEY=value\n" lines, sent and then waiting for its echo.
bool send_settings(std::initializer_list<TextLine> lines, std::string* refused_key) {
    std::string text;
    PendingSet sent{{}, tick_ms()};
    for (const auto& [key, value] : lines) {
        if (!one_line({value})) {
            if (refused_key) *refused_key = key;
            return false;
        }
        text = text + key + "=" + value + "\n";
        sent.lines.emplace_back(key, value);
    }
    if (refused_key) refused_key->clear();
    if (!text_set(text.c_str())) return false;
    if (g_pending.size() >= PENDING_MAX) g_pending.pop_front();
    g_pending.push_back(std::move(sent));
    return true;
}

void saved_notice(const std::vector<std::string>& refused, bool answered) {
    ui_hook_call(ui_hooks().network_saved_notice, refused, answered);
}

const std::string* sent_value(const PendingSet& p, const std::string& key) {
    for (const auto& [k, v] : p.lines)
        if (k == key) return &v;
    return nullptr;
}

// How well an echo answers a block: -1 when it carries a key the block did not send (it is the
// echo of another block), else 1 when every value is the one sent and 0 when the mixer changed one.
int echo_fit(const PendingSet& p, const std::vector<std::pair<std::string, std::string>>& echoed) {
    bool same_values = true;
    for (const auto& [k, v] : echoed) {
        const std::string* sent = sent_value(p, k);
        if (!sent) return -1;
        same_values = same_values && *sent == v;
    }
    return same_values ? 1 : 0;
}

// An echo of a settings block: the block it answers, and which of its keys did the mixer leave
// out? WIFI_MODE is in three blocks, so a shared key proves nothing: the echo must fall within the
// block's keys, and where several blocks qualify the one whose values it repeats, then the oldest.
// An echo that answers no block is not taken for a save.
void settings_echoed(const KvReader& echo) {
    std::vector<std::pair<std::string, std::string>> echoed;
    KvReader r = echo;
    char key[KV_KEY_SIZE];
    char value[TEXT_SET_MAX + 1]; // a long key (in UTF-8) must still count as echoed
    while (kv_next(r, key, sizeof key, value, sizeof value))
        if (std::strcmp(key, "RESULT") != 0) echoed.emplace_back(key, value); // a status, not a setting
    auto best = g_pending.end();
    int best_fit = -1;
    for (auto it = g_pending.begin(); !echoed.empty() && it != g_pending.end(); ++it) {
        const int fit = echo_fit(*it, echoed);
        if (fit > best_fit) {
            best = it;
            best_fit = fit;
        }
    }
    if (best == g_pending.end()) {
        log_printf("settings echo answers no block sent: ignored\n");
        return;
    }
    std::vector<std::string> refused;
    for (const auto& [k, v] : best->lines) {
        bool found = false;
        for (const auto& e : echoed) found = found || e.first == k;
        if (!found) refused.push_back(k);
    }
    g_pending.erase(best);
    saved_notice(refused, true);
}

void toast(const char* source_text, uint16_t color, uint32_t ms) {
    ui_hook_call(ui_hooks().toast, std::string(tr(source_text)), color, ms);
}

bool locked_text(const char* v) {
    std::string s(v);
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s == "1" || s == "ON";
}

bool result_ok(const KvReader& r) {
    char result[KV_VALUE_SIZE];
    return kv_find(r, "RESULT", result, sizeof result) && std::strcmp(result, "OK") == 0;
}

} // namespace

// --- block reader ---

KvReader kv_reader(const char* block) {
    return kv_reader(block, block ? std::strlen(block) : 0);
}

KvReader kv_reader(const char* data, size_t size) {
    KvReader r;
    r.data = data;
    r.size = data ? size : 0;
    r.size = block_end(r);
    return r;
}

bool kv_next(KvReader& r, char* key, size_t key_size, char* value, size_t value_size) {
    while (r.pos < r.size) {
        const char* line = r.data + r.pos;
        const void* nl = std::memchr(line, '\n', r.size - r.pos);
        const size_t line_len =
            nl ? static_cast<size_t>(static_cast<const char*>(nl) - line) : r.size - r.pos;
        r.pos += line_len + (nl ? 1 : 0);

        size_t b = 0;
        while (b < line_len && blank(line[b])) ++b;
        const void* eq = std::memchr(line + b, '=', line_len - b);
        if (!eq) continue;
        const size_t eq_at = static_cast<size_t>(static_cast<const char*>(eq) - line);
        size_t key_end = eq_at;
        while (key_end > b && blank(line[key_end - 1])) --key_end;
        if (key_end == b) continue; // "=value": no key

        size_t vb = eq_at + 1;
        while (vb < line_len && blank(line[vb])) ++vb;
        const void* cr = std::memchr(line + vb, '\r', line_len - vb);
        size_t ve = cr ? static_cast<size_t>(static_cast<const char*>(cr) - line) : line_len;
        while (ve > vb && blank(line[ve - 1])) --ve;

        if (!copy_out(line + b, key_end - b, key, key_size)) continue;
        if (!copy_out(line + vb, ve - vb, value, value_size)) continue;
        return true;
    }
    return false;
}

bool kv_find(const KvReader& reader, const char* key, char* value, size_t value_size) {
    if (!key) return false;
    KvReader r = reader;
    r.pos = 0;
    char k[KV_FIND_KEY_SIZE];
    while (kv_next(r, k, sizeof k, value, value_size))
        if (std::strcmp(k, key) == 0) return true;
    if (value && value_size) value[0] = '\0';
    return false;
}

// --- requests ---

void text_query(const char* text) {
    send_text(CMD_TEXT_GET, text);
}

bool text_set(const char* text) {
    if (!text || std::strlen(text) > TEXT_SET_MAX) return false;
    return send_text(CMD_TEXT_SET, text);
}

void network_query() {
    text_query("ETH_DHCP=\nETH_IP=\nETH_NETMASK=\nETH_GATEWAY=\nETH_DNS=\n");
    text_query("AP_SSID=\nSTA_SSID=\nAPIP=\nDOMAIN=\n");
    text_query("WIFI_MODE=\nWIFI_DHCP=\nWIFI_IP=\nWIFI_NETMASK=\nWIFI_GATEWAY=\nWIFI_DNS=\nWIFI_STATE=\n");
}

void param_write_now(uint16_t id, uint16_t value) {
    const uint8_t pair[4] = {static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(id),
                             static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
    frame_send(CMD_PARAM_WRITE, pair, sizeof pair);
}

bool text_set_device_name(const char* name) {
    if (!one_line({name})) return false;
    return text_set(("DEVNAME=" + std::string(name)).c_str());
}

void text_query_system() {
    text_query("DEVNAME=\nFW_VER=\nFW_BUILD=");
}

bool text_set_wired(const char* dhcp, const char* ip, const char* netmask, const char* gateway,
                    const char* dns, std::string* refused_key) {
    return send_settings({{"ETH_DHCP", dhcp},
                          {"ETH_IP", ip},
                          {"ETH_NETMASK", netmask},
                          {"ETH_GATEWAY", gateway},
                          {"ETH_DNS", dns}},
                         refused_key);
}

bool text_set_station(const char* ssid, const char* key, std::string* refused_key) {
    return send_settings({{"WIFI_MODE", "sta"}, {"STA_SSID", ssid}, {"STA_KEY", key}}, refused_key);
}

bool text_set_access_point(const char* ssid, const char* key, std::string* refused_key) {
    return send_settings({{"WIFI_MODE", "ap"}, {"AP_SSID", ssid}, {"AP_KEY", key}}, refused_key);
}

bool text_set_station_address(const char* dhcp, const char* ip, const char* netmask, const char* gateway,
                              const char* dns, std::string* refused_key) {
    return send_settings({{"WIFI_MODE", "sta"},
                          {"WIFI_DHCP", dhcp},
                          {"WIFI_IP", ip},
                          {"WIFI_NETMASK", netmask},
                          {"WIFI_GATEWAY", gateway},
                          {"WIFI_DNS", dns}},
                         refused_key);
}

void text_cmd_poll(uint32_t now) {
    for (PendingSet& p : g_pending) {
        if (p.expired || now - p.sent_at < TEXT_ECHO_TIMEOUT_MS) continue;
        p.expired = true;
        std::vector<std::string> keys;
        for (const auto& line : p.lines) keys.push_back(line.first);
        saved_notice(keys, false);
    }
    while (!g_pending.empty() && now - g_pending.front().sent_at >= TEXT_ECHO_KEEP_MS) g_pending.pop_front();
}

bool text_change_password(const char* old_pwd, const char* new_pwd) {
    if (!one_line({old_pwd, new_pwd})) return false;
    const std::string text = std::string("CMD=CHGPWD\nPWD=") + old_pwd + "\nNEWPWD=" + new_pwd;
    return text_set(text.c_str());
}

bool text_set_lock(const char* pwd, bool lock) {
    if (!one_line({pwd})) return false;
    const std::string text = std::string("CMD=CHGLOCK\nPWD=") + pwd + "\nLOCK=" + (lock ? "ON" : "OFF");
    if (!text_set(text.c_str())) return false;
    dc_request(PARAM_LOCK); // the new lock state comes back as parameter 5291
    return true;
}

void factory_reset_send() {
    param_write_now(PARAM_FACTORY_RESET, cfg::FACTORY_RESET_MAGIC);
}

// --- answers ---

void text_answer(const char* block) {
    KvReader r = kv_reader(block);
    char key[KV_KEY_SIZE];
    char value[KV_VALUE_SIZE];
    while (kv_next(r, key, sizeof key, value, sizeof value)) {
        if (std::strcmp(key, "DEVNAME") == 0) {
            std::string name = value;
            // A mixer without a name shows (and is given) the product name.
            if (name == "unnamed" && std::strcmp(cfg::PRODUCT_NAME, "unnamed") != 0) {
                text_set_device_name(cfg::PRODUCT_NAME);
                name = cfg::PRODUCT_NAME;
            }
            g_device_name = name;
            snapshot_mixer_seen(name, device_ip.load());
            dc_confirm_text(DC_TEXT_DEVNAME);
            ui_hook_call(ui_hooks().system_page_set_device_name, name);
        } else if (std::strcmp(key, "FW_VER") == 0) {
            ui_hook_call(ui_hooks().system_page_set_firmware, std::string(value));
        } else if (std::strcmp(key, "SCENEKEYLOCK") == 0) {
            // The query goes out as a get, so its answer may come either way; read it here too.
            g_scene_keys_locked = locked_text(value);
            dc_confirm_text(DC_TEXT_SCENEKEYLOCK);
        } else if (std::strcmp(key, "FW_BUILD") == 0 || std::strcmp(key, "LAYER") == 0) {
            // not used by the console
        } else {
            ui_hook_call(ui_hooks().network_page_apply_key, std::string(key), std::string(value));
        }
    }
}

void text_set_answer(const char* block) {
    const KvReader r = kv_reader(block);
    char cmd[KV_VALUE_SIZE];
    if (!kv_find(r, "CMD", cmd, sizeof cmd)) {
        // The answer to a name change is not a network change: it echoes the name the mixer took.
        if (block && std::strncmp(block, "DEVNAME", 7) == 0) {
            char name[KV_VALUE_SIZE];
            if (kv_find(r, "DEVNAME", name, sizeof name))
                ui_hook_call(ui_hooks().system_page_set_device_name, std::string(name));
        } else {
            settings_echoed(r);
        }
        return;
    }
    if (std::strcmp(cmd, "CHGPWD") == 0) {
        password_change_answered();
        if (result_ok(r)) {
            toast("CHANGE PASSWORD SUCCESS!", TOAST_GREEN, 1500);
            ui_hook_call(ui_hooks().password_dialog_close);
        } else {
            toast("CHANGE PASSWORD FAIL!", TOAST_RED, 1500);
        }
    } else if (std::strcmp(cmd, "CHGLOCK") == 0) {
        // Success shows nothing here: the new state arrives with the lock parameter.
        if (!result_ok(r)) toast("FAIL!", TOAST_RED, 1500);
    } else if (std::strcmp(cmd, "RESET") == 0) {
        factory_reset_answered(result_ok(r));
        if (result_ok(r)) {
            toast("Factory settings restored successfully!\nThe device will restart automatically.",
                  TOAST_GREEN, 5000);
            ui_hook_call(ui_hooks().factory_reset_dialog_close);
        } else {
            // A refused reset must not look like nothing happened; the dialog stays open.
            toast("FAIL!", TOAST_RED, 1500);
        }
    } else if (std::strcmp(cmd, "SCENEKEYLOCK") == 0) {
        char v[KV_VALUE_SIZE];
        if (kv_find(r, "SCENEKEYLOCK", v, sizeof v)) {
            g_scene_keys_locked = locked_text(v);
            dc_confirm_text(DC_TEXT_SCENEKEYLOCK);
        }
    }
}

bool scene_keys_locked() {
    return g_scene_keys_locked;
}
void scene_keys_set_locked(bool locked) {
    g_scene_keys_locked = locked;
}

const std::string& text_device_name() {
    return g_device_name;
}

void text_cmd_reset() {
    g_scene_keys_locked = false;
    g_device_name.clear();
    g_pending.clear();
}
