// Device text commands: short blocks of KEY=value lines inside CMD_TEXT_GET / CMD_TEXT_SET frames
// for the settings that are not mixer parameters (device name, network, passwords, lock, reset).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Longest block CMD_TEXT_SET carries; longer blocks are not sent.
inline constexpr size_t TEXT_SET_MAX = 249;
// Buffer sizes of the block reader: keys and values of more than 63 characters are skipped,
// and kv_find skips keys of more than 31.
inline constexpr size_t KV_KEY_SIZE = 64;
inline constexpr size_t KV_VALUE_SIZE = 64;
inline constexpr size_t KV_FIND_KEY_SIZE = 32;

// Reads a block line by line. The block ends at `size` bytes or at the first NUL, whichever
// comes first; nothing past it is read.
struct KvReader {
    const char* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
};
KvReader kv_reader(const char* block);             // NUL-terminated block
KvReader kv_reader(const char* data, size_t size); // sized block (NUL also ends it)

// Next well-formed line: key and value copied NUL-terminated into the buffers, spaces around
// them removed. Lines without "=" or whose key/value do not fit the buffers are skipped.
// False at the end of the block.
bool kv_next(KvReader& reader, char* key, size_t key_size, char* value, size_t value_size);
// Value of the first line whose key equals `key`, searched from the start of the block; the
// reader's position is unchanged. False when there is none.
bool kv_find(const KvReader& reader, const char* key, char* value, size_t value_size);

// CMD_TEXT_GET with the text unchanged (not sent when it does not fit one frame).
void text_query(const char* text);
// CMD_TEXT_SET with the text; false (nothing sent) when longer than TEXT_SET_MAX bytes.
bool text_set(const char* text);

// Apply an answer (the NUL-terminated payload of a CMD_TEXT_GET / CMD_TEXT_SET frame).
void text_answer(const char* block);
void text_set_answer(const char* block);

// The three network queries (wired, access point and station, wireless), in this order. The keys
// themselves are never asked for: the console neither shows nor keeps them.
void network_query();
// One CMD_PARAM_WRITE pair sent at once, outside the datacenter's queue.
void param_write_now(uint16_t id, uint16_t value);

// --- the requests the pages send; every value is refused (false, nothing sent) when it holds a
// line break, so an operator's text can never add a line (a command) to the block ---
bool text_set_device_name(const char* name); // "DEVNAME=%s"
void text_query_system();                    // DEVNAME, FW_VER, FW_BUILD
bool text_change_password(const char* old_pwd, const char* new_pwd);
// Locks ("ON") or unlocks ("OFF") the device; then asks for the lock parameter 5291.
bool text_set_lock(const char* pwd, bool lock);
// Factory reset: parameter 55 written at once with cfg::FACTORY_RESET_MAGIC.
void factory_reset_send();

// --- network settings: one block per section. When a block is not sent, *refused_key names the
// key whose value holds a line break, or is empty when the block is longer than TEXT_SET_MAX.
// A sent block waits for the mixer's echo (below). ---
// "ETH_DHCP=..\nETH_IP=..\nETH_NETMASK=..\nETH_GATEWAY=..\nETH_DNS=..\n"
bool text_set_wired(const char* dhcp, const char* ip, const char* netmask, const char* gateway,
                    const char* dns, std::string* refused_key = nullptr);
// "WIFI_MODE=sta\nSTA_SSID=..\nSTA_KEY=..\n": join a network as a station.
bool text_set_station(const char* ssid, const char* key, std::string* refused_key = nullptr);
// "WIFI_MODE=ap\nAP_SSID=..\nAP_KEY=..\n"
bool text_set_access_point(const char* ssid, const char* key, std::string* refused_key = nullptr);
// "WIFI_MODE=sta\nWIFI_DHCP=..\nWIFI_IP=..\nWIFI_NETMASK=..\nWIFI_GATEWAY=..\nWIFI_DNS=..\n"
bool text_set_station_address(const char* dhcp, const char* ip, const char* netmask, const char* gateway,
                              const char* dns, std::string* refused_key = nullptr);

// The mixer echoes the lines of a settings block it accepted and leaves out the ones it refused
// (nothing at all when it refused every line). Each echo is matched with the block whose keys
// hold all of the echo's keys (several: the one whose values it repeats, then the oldest);
// network_saved_notice then gets that block's keys missing from the echo. An echo that matches no
// block reports nothing. A block without an echo after TEXT_ECHO_TIMEOUT_MS is reported with all
// its keys and answered = false, and is still matched by an echo until TEXT_ECHO_KEEP_MS, so a
// late echo reports what the mixer really saved.
inline constexpr uint32_t TEXT_ECHO_TIMEOUT_MS = 3000;
inline constexpr uint32_t TEXT_ECHO_KEEP_MS = 60000;
// Expires blocks that waited too long (link_poll, every poll).
void text_cmd_poll(uint32_t now);

// Whether the panel's scene keys are locked, as last reported by SCENEKEYLOCK ("1" or "ON" in
// any case mean locked). Read by the panel's key handler.
bool scene_keys_locked();
void scene_keys_set_locked(bool locked);

// The device name the mixer last answered (DEVNAME); empty until then.
const std::string& text_device_name();

// Back to the start state (scene keys unlocked, no block waiting for its echo, no device name).
void text_cmd_reset();
