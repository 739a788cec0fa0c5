/*
 * Plays the mixer's side of the protocol: it keeps parameters, scenes, names, texts and panel
 * state, and answers console frames from them. on_frame picks a handler by the command byte, and
 * the handler puts its answer for the sender into out. News for the joined consoles goes through
 * queue_pending into pending_, one entry per console; poll_reports sends and repeats the entries
 * until on_echo sees the same bytes return or the tries run out. A console must have joined before
 * it is owed any news. Times are milliseconds handed in by the caller.
 */
#include "sim/sim_mixer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

#include "app/model/fx_types.h"
#include "app/model/param_attr.h"
#include "app/model/strips.h"
#include "app/protocol/defaults.h"

namespace {

// The effect unit whose `field` is `id`; -1 when the id is no unit's.
int fx_unit_of(ParamId id, int field) {
    for (int unit = 0; unit < FX_COUNT; ++unit)
        if (param_id(OWNER_FX, unit, field) == id) return unit;
    return -1;
}

// The ping and its answer are kept as whole frames: serial_poll sends the one as it stands, and
// on_frame compares a received frame with the other byte by byte.
constexpr uint8_t SERIAL_PING[] = {0x80, 0x05, 0x06, 0x00, 0x00, 0x13, 0xC5};
constexpr uint8_t SERIAL_PING_ANSWER[] = {0x80, 0x07, 0x06, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x13};
constexpr uint32_t SERIAL_PING_MS = 1000;

// Panel control numbers of CMD_PANEL_EVENT.
constexpr uint16_t PANEL_CTL_KEY = 1;
// Positions 0..50 take the control numbers 2..52, which ends just below the first encoder.
constexpr uint16_t PANEL_CTL_FADER0 = 2;
// Encoders 0..50 take 53..103, so a larger number would run into the ids used for the fader slots.
constexpr uint16_t PANEL_CTL_ENCODER0 = 53;
// CMD_PANEL_LEDS ids: fader slots 104.., light words 157..
constexpr uint16_t PANEL_FADER_BASE = 104;
constexpr uint16_t PANEL_LIGHT_BASE = 157;

const char* const kSceneNames[SIM_SCENE_COUNT] = {
    "Sunday Service", "Band Rehearsal", "会议模式",       "Theatre Act 1", "Theatre Act 2", "Jazz Trio",
    "婚礼",           "Conference",     "DJ Set",         "Choir",         "演讲",          "Monitor Check",
    "Acoustic",       "Podcast",        "Festival Stage", "Night Show"};

// Demo strip names: inputs, effect returns, buses, DCAs.
std::string demo_strip_name(int n) {
    static const char* const kInputs[] = {
        "Lead Vox", "主持人",  "BV 1",    "BV 2",    "Kick",   "Snare",   "Hi-Hat",  "Tom 1",   "Tom 2",
        "Floor",    "OH L",    "OH R",    "Bass DI", "Gtr 1",  "Gtr 2",   "Keys L",  "Keys R",  "Sax",
        "Trumpet",  "吉他",    "Violin",  "Cello",   "Pastor", "Lectern", "Spare 1", "Spare 2", "Piano L",
        "Piano R",  "Synth L", "Synth R", "PB L",    "PB R",   "DIGI L",  "DIGI R"};
    // Indexes 0..33 come from the table, 34..37 give FX 1 to 4, 38..53 give Mon 1 to 16, then the
    // two mains, and 56 onwards gives DCA 1 and up.
    if (n < 34) return kInputs[n];
    if (n < 38) return std::string("FX ") + std::to_string(n - 33);
    if (n < 54) return std::string("Mon ") + std::to_string(n - 37);
    if (n == 54) return "Main L";
    if (n == 55) return "Main R";
    return std::string("DCA ") + std::to_string(n - 55);
}

// The two ranges of live level words. Reads compute them instead of looking them up, a scene
// recall skips them, and only they can be pinned.
bool is_meter(ParamId id) {
    return (id >= 2 && id <= 52) || (id >= 2854 && id <= 2879);
}

// Takes text up to the first zero byte, the end of the data or max, whichever comes first, so
// zero-padded fields come out without their padding. max counts bytes, not characters.
std::string cut(const uint8_t* p, size_t n, size_t max) {
    size_t len = 0;
    while (len < n && len < max && p[len] != 0) ++len;
    return std::string(reinterpret_cast<const char*>(p), len);
}

// Words travel high byte first: 4634 is sent as 0x12 0x1A. get16 is the reverse.
void put16(std::vector<uint8_t>& v, uint16_t w) {
    v.push_back(static_cast<uint8_t>(w >> 8));
    v.push_back(static_cast<uint8_t>(w & 0xFF));
}

uint16_t get16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}

// The carriage return is stripped at the end only, where a CRLF line leaves it.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// KEY=value lines; malformed lines are skipped. The order is kept (answers follow it).
std::vector<std::pair<std::string, std::string>> parse_block(const uint8_t* p, size_t n) {
    std::vector<std::pair<std::string, std::string>> out;
    std::string text = cut(p, n, n);
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
        // Only the first equals sign separates, so "AP_KEY=a=b" has the value "a=b". A line
        // without one is skipped, and a request to read a key therefore has to be written "KEY=".
        size_t eq = line.find('=');
        if (eq != std::string::npos) {
            std::string key = trim(line.substr(0, eq));
            // An empty value is kept: it is how a read request looks and how STA_KEY is cleared.
            if (!key.empty()) out.emplace_back(key, trim(line.substr(eq + 1)));
        }
        if (nl == std::string::npos) break;
        pos = nl + 1;
    }
    return out;
}

// Accepts exactly four decimal parts from 0 to 255. The loop runs up to and including the end of
// the string, so that "1.2.3." meets an empty last part and is refused, as is the empty string.
bool is_ipv4(const std::string& s) {
    int parts = 0;
    size_t i = 0;
    while (i <= s.size()) {
        size_t j = i;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
        // The length test comes before stoi, which would throw on no digits or on a number too
        // long for an int.
        if (j == i || j - i > 3 || std::stoi(s.substr(i, j - i)) > 255) return false;
        ++parts;
        if (j == s.size()) break;
        if (s[j] != '.') return false;
        i = j + 1;
    }
    return parts == 4;
}

// A key as the Wi-Fi takes it: 8..63 printable ASCII characters, or the key itself as 64 hex
// digits. The simulator keeps its own copy of the rule so that a fault in the console's check
// shows up as a refused key instead of being shared.
bool is_wifi_key(const std::string& k) {
    const bool printable = std::all_of(k.begin(), k.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
    const bool hex = k.size() == 64 && std::all_of(k.begin(), k.end(), [](char c) {
                         return std::isxdigit(static_cast<unsigned char>(c));
                     });
    return printable && ((k.size() >= 8 && k.size() <= 63) || hex);
}

// Keys whose values describe prints as *** in the log. A new key that carries a password has to be
// added here.
bool is_secret(const std::string& key) {
    return key == "PWD" || key == "NEWPWD" || key == "STA_KEY" || key == "AP_KEY";
}

// The keys a CMD_TEXT_GET can read. A text that is stored but not listed here is left out of the
// answer like an unknown key.
const char* const kTextKeys[] = {"DEVNAME",      "FW_VER",    "FW_BUILD",    "LAYER",       "SCENEKEYLOCK",
                                 "ETH_DHCP",     "ETH_IP",    "ETH_NETMASK", "ETH_GATEWAY", "ETH_DNS",
                                 "AP_SSID",      "AP_KEY",    "STA_SSID",    "STA_KEY",     "APIP",
                                 "DOMAIN",       "WIFI_MODE", "WIFI_DHCP",   "WIFI_IP",     "WIFI_NETMASK",
                                 "WIFI_GATEWAY", "WIFI_DNS",  "WIFI_STATE"};

// What a CMD_TEXT_SET may change, with its check.
bool text_settable(const std::string& key, const std::string& v) {
    if (key == "DEVNAME") return !v.empty() && v.size() <= SIM_NAME_MAX;
    if (key == "ETH_DHCP" || key == "WIFI_DHCP") return v == "on" || v == "off";
    if (key == "WIFI_MODE") return v == "ap" || v == "sta";
    if (key == "ETH_IP" || key == "ETH_NETMASK" || key == "ETH_GATEWAY" || key == "ETH_DNS" ||
        key == "WIFI_IP" || key == "WIFI_NETMASK" || key == "WIFI_GATEWAY" || key == "WIFI_DNS")
        return is_ipv4(v);
    // The network name must not be empty here, while STA_SSID below accepts an empty one.
    if (key == "AP_SSID") return !v.empty();
    if (key == "AP_KEY") return is_wifi_key(v);
    // A station may join an open network, which has no key.
    if (key == "STA_KEY") return v.empty() || is_wifi_key(v);
    if (key == "STA_SSID") return true;
    // Keys that can be read but not changed, such as FW_VER or WIFI_STATE, end here together with
    // unknown ones.
    return false;
}

const char* cmd_name(uint8_t cmd) {
    switch (cmd) {
    case CMD_HELLO:
        return "HELLO";
    case CMD_SCENE_CALL:
        return "SCENE_CALL";
    case CMD_PARAM_WRITE:
        return "WRITE";
    case CMD_MODE_NAME_GET:
        return "MODE_NAME_GET";
    case CMD_PARAM_READ:
        return "READ";
    case CMD_MODE_NAME_SET:
        return "MODE_NAME_SET";
    case CMD_SCENE_SAVE:
        return "SCENE_SAVE";
    case CMD_PARAM_REPORT:
        return "REPORT";
    case CMD_MEDIA_REPORT:
        return "MEDIA";
    case CMD_MEDIA_CONTROL:
        return "MEDIA_CTL";
    case CMD_STRIP_NAME_GET:
        return "STRIP_NAME_GET";
    case CMD_STRIP_NAME_SET:
        return "STRIP_NAME_SET";
    case CMD_WIFI_LIST:
        return "WIFI_LIST";
    case CMD_TEXT_GET:
        return "TEXT_GET";
    case CMD_TEXT_SET:
        return "TEXT_SET";
    case CMD_SCENE_VALUES_GET:
        return "SCENE_VALUES_GET";
    case CMD_SCENE_VALUES_SET:
        return "SCENE_VALUES_SET";
    case CMD_SCENE_FINISH:
        return "SCENE_FINISH";
    case CMD_SCENE_TEXT_GET:
        return "SCENE_TEXT_GET";
    case CMD_SCENE_TEXT_SET:
        return "SCENE_TEXT_SET";
    case CMD_PANEL_EVENT:
        return "PANEL_EVENT";
    case CMD_PANEL_LEDS:
        return "PANEL_LEDS";
    case CMD_SCENE_NAME_GET:
        return "SCENE_NAME_GET";
    case CMD_SCENE_NAME_SET:
        return "SCENE_NAME_SET";
    default:
        return "?";
    }
}

} // namespace

namespace {
// Identities as the mixer records its clients: the consoles (the last word tells them apart) and
// a client that is no console.
constexpr uint16_t SIM_CONSOLE_ID[4] = {0x0102, 0x7F00, 0x0001, 0x2A1F};
constexpr uint16_t SIM_OTHER_ID[4] = {0x0203, 0xC0A8, 0x0117, 0x3B20};

// Consoles differ in the last word only: client 1 gets 0x2A20 there. player_holder relies on this
// to find the client number again from the stored words.
std::array<uint16_t, 4> console_identity(int client) {
    return {SIM_CONSOLE_ID[0], SIM_CONSOLE_ID[1], SIM_CONSOLE_ID[2],
            static_cast<uint16_t>(SIM_CONSOLE_ID[3] + client)};
}
} // namespace

SimMixer::SimMixer(SimIdentity identity, SimUsbTree usb)
    : identity_(std::move(identity)), params_(PARAM_COUNT, 0), media_(std::move(usb)) {
    // These texts are set once here and not by factory_reset, so network settings changed by a
    // console survive a reset.
    texts_ = {{"ETH_DHCP", "on"},
              {"ETH_IP", "192.168.1.100"},
              {"ETH_NETMASK", "255.255.255.0"},
              {"ETH_GATEWAY", "192.168.1.1"},
              {"ETH_DNS", "8.8.8.8"},
              {"AP_SSID", "TORVIKA-AP"},
              {"AP_KEY", "torvika123"},
              {"STA_SSID", ""},
              {"STA_KEY", ""},
              {"APIP", "192.168.4.1"},
              {"DOMAIN", "torvika.local"},
              {"WIFI_MODE", "ap"},
              {"WIFI_DHCP", "on"},
              {"WIFI_IP", "0.0.0.0"},
              {"WIFI_NETMASK", "0.0.0.0"},
              {"WIFI_GATEWAY", "0.0.0.0"},
              {"WIFI_DNS", "8.8.8.8"},
              {"WIFI_STATE", "down"}};
    wifi_ = {"FOH-Net", "Studio 5G", "咖啡馆WiFi", "Backstage", "Guest", "TORVIKA-AP-2"};
    // Must follow the assignment of texts_, which replaces the whole map and would wipe the
    // entries that factory_reset adds.
    factory_reset();
}

// Restores parameters, strip names, scenes, the device texts it lists, the password and the panel
// state. Joined consoles and queued reports stay. The order matters: the scenes copy params_ and
// strip_names_, so both have to hold their defaults first.
void SimMixer::factory_reset() {
    defaults_fill(params_.data(), PARAM_COUNT);
    for (int i = 0; i < SIM_STRIP_COUNT; ++i) strip_names_[static_cast<size_t>(i)] = demo_strip_name(i);
    // Every scene starts from the defaults with its own main fader level and scene number, so
    // that a recall is visible on the console.
    for (int n = 1; n <= SIM_SCENE_COUNT; ++n) {
        SimScene& s = scenes_[static_cast<size_t>(n - 1)];
        s.values = params_;
        s.values[4634] = static_cast<uint16_t>(1000 + 10 * n);
        s.values[SIM_PARAM_SCENE] = static_cast<uint16_t>(n);
        s.texts = strip_names_;
        s.name = kSceneNames[n - 1];
    }
    texts_["DEVNAME"] = identity_.name;
    texts_["FW_VER"] = "1.0.0";
    texts_["FW_BUILD"] = "sim-2026.12";
    texts_["LAYER"] = "0";
    texts_["SCENEKEYLOCK"] = cfg::SCENEKEYLOCK_OFF;
    // The default device password of the simulator (documented in sim/README.md).
    password_ = "123456";
    lights_.fill(0);
    faders_.fill(0);
    // Forgets a scene upload in progress, so that a later CMD_SCENE_FINISH cannot bring old
    // contents into the fresh scenes.
    staging_scene_ = 0;
    player_set_holder(SIM_CONSOLE_ID, false);
    // What a reader that is no console sees; each console reads its own identity here.
    for (int k = 0; k < 4; ++k) params_[SIM_PARAM_PLAYER_SELF + k] = SIM_CONSOLE_ID[k];
}

// Writes the record of who holds the player: four identity words, with bit 15 of the first one
// marking it as held, and the claim word as 1 or 0. Identity 0x0102 is stored as 0x8102. When held
// is false the words become 0 and id is not used. Only the table changes here; player_report tells
// the consoles.
void SimMixer::player_set_holder(const uint16_t id[4], bool held) {
    for (int k = 0; k < 4; ++k) params_[SIM_PARAM_PLAYER_HOLDER + k] = held ? id[k] : 0;
    if (held) params_[SIM_PARAM_PLAYER_HOLDER] |= 0x8000;
    params_[SIM_PARAM_PLAYER_CLAIM] = held ? 1 : 0;
}

// Turns the stored identity back into a client number by comparing it with each joined console. -1
// stands for a free player as well as for a holder that is no known console; callers that need to
// tell these apart look at bit 15 of the first holder word.
int SimMixer::player_holder() const {
    if (!(params_[SIM_PARAM_PLAYER_HOLDER] & 0x8000)) return -1;
    auto holds = [this](int client) {
        const std::array<uint16_t, 4> id = console_identity(client);
        for (int k = 0; k < 4; ++k)
            if ((params_[SIM_PARAM_PLAYER_HOLDER + k] & (k == 0 ? 0x7FFF : 0xFFFF)) !=
                id[static_cast<size_t>(k)])
                return false;
        return true;
    };
    // Tested apart from the list because SIM_NO_CLIENT can claim the player without having joined.
    if (holds(SIM_NO_CLIENT)) return SIM_NO_CLIENT;
    for (int c : clients_)
        if (holds(c)) return c;
    return -1;
}

bool SimMixer::player_held_by_console() const {
    return player_holder() >= 0;
}

// Claims, renews or releases the player for client and returns the claim word that the write's
// echo will carry. While somebody else holds it nothing changes, so neither a claim nor a release
// of 0 from another client gets through.
uint16_t SimMixer::player_claim(uint16_t v, int client) {
    bool held = (params_[SIM_PARAM_PLAYER_HOLDER] & 0x8000) != 0;
    if (held && player_holder() != client) return params_[SIM_PARAM_PLAYER_CLAIM];
    player_set_holder(console_identity(client).data(), v != 0);
    // Each accepted write restarts the hold time. A console that stops renewing its claim loses
    // the player in poll after SIM_PLAYER_HOLD_MS.
    player_claim_ms_ = now_ms_;
    return params_[SIM_PARAM_PLAYER_CLAIM];
}

void SimMixer::player_report(int except) {
    std::vector<std::pair<ParamId, uint16_t>> pairs;
    // Leaves out the words from SIM_PARAM_PLAYER_SELF up to the claim: each console reads its own
    // identity there, and one report with the table's values would give all of them the same.
    for (ParamId id = SIM_PARAM_PLAYER_HOLDER; id <= SIM_PARAM_PLAYER_CLAIM; ++id)
        if (id < SIM_PARAM_PLAYER_SELF || id == SIM_PARAM_PLAYER_CLAIM) pairs.emplace_back(id, params_[id]);
    report(pairs, except);
}

void SimMixer::player_other(bool hold) {
    // A release is ignored when a console is the holder or when nobody is. A take has no such test
    // and replaces a console's claim.
    if (!hold && (player_held_by_console() || !(params_[SIM_PARAM_PLAYER_HOLDER] & 0x8000))) return;
    player_set_holder(SIM_OTHER_ID, hold);
    player_report(SIM_NO_CLIENT);
}

// Joining twice has no further effect, so a console gets one copy of each report.
void SimMixer::client_join(int client) {
    if (std::find(clients_.begin(), clients_.end(), client) == clients_.end()) clients_.push_back(client);
}

void SimMixer::client_leave(int client) {
    // Has to be read before the client leaves the list, since player_holder finds consoles only
    // through clients_.
    const bool held = player_holder() == client;
    clients_.erase(std::remove(clients_.begin(), clients_.end(), client), clients_.end());
    // Reports still waiting for this console's echo go with it; nobody is left to answer them.
    pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                  [client](const Pending& p) { return p.client == client; }),
                   pending_.end());
    if (held) {
        player_set_holder(SIM_CONSOLE_ID, false);
        // The client is off the list by now, so the news that the player is free goes to the
        // remaining consoles only.
        player_report(SIM_NO_CLIENT);
    }
}

// Forgets what belongs to the connections: queued reports, delayed answers, joined consoles and an
// unfinished scene upload. Parameters, scenes, names and texts stay, as on a unit that was only
// away for a while.
void SimMixer::drop_transient() {
    pending_.clear();
    late_.clear();
    clients_.clear();
    staging_scene_ = 0;
    ping_outstanding_ = false;
    media_.drop_queued();
}

// Scenes count from 1, strips from 0. A number out of range gives a static empty string, so the
// returned reference stays valid.
const std::string& SimMixer::mode_name(int n) const {
    static const std::string empty;
    return n >= 1 && n <= SIM_SCENE_COUNT ? scenes_[static_cast<size_t>(n - 1)].name : empty;
}

const std::string& SimMixer::strip_name(int n) const {
    static const std::string empty;
    return n >= 0 && n < SIM_STRIP_COUNT ? strip_names_[static_cast<size_t>(n)] : empty;
}

// Clamps instead of failing: 0 gives the first scene and a number past the end gives the last.
const SimScene& SimMixer::scene(int n) const {
    return scenes_[static_cast<size_t>(std::clamp(n, 1, SIM_SCENE_COUNT) - 1)];
}

SimScene& SimMixer::scene_mut(int n) {
    return scenes_[static_cast<size_t>(std::clamp(n, 1, SIM_SCENE_COUNT) - 1)];
}

std::string SimMixer::text(const std::string& key) const {
    auto it = texts_.find(key);
    return it == texts_.end() ? std::string() : it->second;
}

void SimMixer::set_text(const std::string& key, const std::string& value) {
    texts_[key] = value;
}

// The identity words differ per reader, so they are worked out from the client number instead of
// taken from the table. Other ids, and readers without a console number, get the stored value.
uint16_t SimMixer::value_seen_by(ParamId id, int client) const {
    if (id >= SIM_PARAM_PLAYER_SELF && id < SIM_PARAM_PLAYER_CLAIM && client != SIM_NO_CLIENT)
        return console_identity(client)[static_cast<size_t>(id - SIM_PARAM_PLAYER_SELF)];
    return param(id);
}

std::vector<uint16_t> SimMixer::params_seen_by(int client) const {
    std::vector<uint16_t> v(PARAM_COUNT);
    for (ParamId id = 0; id < PARAM_COUNT; ++id) v[id] = value_seen_by(id, client);
    return v;
}

// Empty unless exactly one console has joined, because with several there is no single view to
// return.
std::optional<std::vector<uint16_t>> SimMixer::params_seen_by_sole_console() const {
    if (clients_.size() != 1) return std::nullopt;
    return params_seen_by(clients_[0]);
}

// Changes the table without telling the consoles. mixer_set is the way to change a value and
// report it.
void SimMixer::set_param_quiet(ParamId id, uint16_t value) {
    if (id < PARAM_COUNT) params_[id] = value;
}

uint16_t SimMixer::panel_light_word(int k) const {
    return k >= 0 && k < static_cast<int>(lights_.size()) ? lights_[static_cast<size_t>(k)] : 0;
}

uint16_t SimMixer::panel_fader_position(int slot) const {
    return slot >= 0 && slot < static_cast<int>(faders_.size()) ? faders_[static_cast<size_t>(slot)] : 0;
}

// Each channel has its own "instrument": a slow swell, a beat (kick-like channels hit hard on
// every beat, others follow loosely) and a little flutter, in signed dB as the console reads it.
void SimMixer::pin_meter(ParamId id, uint16_t word) {
    // The word stays until unpin_meter removes it; ids that are not meters are ignored.
    if (is_meter(id)) pinned_meters_[id] = word;
}

void SimMixer::unpin_meter(ParamId id) {
    pinned_meters_.erase(id);
}

void SimMixer::set_never_answer(ParamId id, bool never) {
    if (never)
        never_answer_.insert(id);
    else
        never_answer_.erase(id);
}

// A pinned word wins. Otherwise the level is worked out from the time and the channel number
// alone, so no state is kept and two reads at the same moment agree.
uint16_t SimMixer::meter_word(ParamId id, uint32_t now_ms) const {
    if (!is_meter(id)) return 0;
    if (auto it = pinned_meters_.find(id); it != pinned_meters_.end()) return it->second;
    auto level = [now_ms](int channel) -> uint8_t {
        double t = now_ms / 1000.0;
        double beat = std::fmod(t * 2.0 + channel * 0.07, 1.0); // 120 beats a minute
        double swell = 0.5 + 0.5 * std::sin(t * (0.3 + 0.05 * (channel % 7)) + channel);
        double punch = (channel % 5 == 4) ? 1.0 : 0.35;
        double flutter = std::sin(t * 23.0 + channel * 1.7) * 2.0;
        // Without the clamp this runs from about -38 dB, with no swell and the beat faded, to 16
        // dB, when swell, a full hit and flutter peak together.
        double db = -36.0 + 34.0 * swell + 16.0 * punch * std::exp(-beat * 6.0) + flutter;
        // Channels 24 and 25 are Spare 1 and Spare 2 in the table of input names; both sit in word
        // 14, since (14 - 2) * 2 is 24.
        if (channel >= 24 && channel < 26) db = -60; // the spare inputs are quiet
        db = std::clamp(db, -60.0, 14.0);
        // Goes through int8_t to keep the sign in one byte: -36 dB becomes 0xDC.
        return static_cast<uint8_t>(static_cast<int8_t>(std::lround(db)));
    };
    int base;
    if (id <= 52)
        base = (id - 2) * 2; // inputs: two channels per word
    else if (id < 2864)
        base = 100 + (id - 2854) * 2; // buses
    else
        base = 200 + (id - 2864) * 2; // effect returns
    // The lower channel of the pair is in the low byte. Word 2854, for example, holds channel 101
    // in the high byte and channel 100 in the low one.
    return static_cast<uint16_t>((level(base + 1) << 8) | level(base));
}

void SimMixer::log_line(const std::string& s) const {
    if (log_) log_(s);
}

// Makes one log line from a whole frame. n must be at least 5, which on_frame checks for received
// frames: the payload starts at byte 3 and two bytes follow it. An empty result means that emit
// logs nothing.
std::string SimMixer::describe(const uint8_t* f, size_t n, bool in) const {
    char head[64];
    uint8_t cmd = f[2];
    size_t pn = n - 5;
    std::snprintf(head, sizeof head, "%s %s", in ? "<-" : "->", cmd_name(cmd));
    std::string s = head;
    const uint8_t* p = f + 3;
    // A read request holds bare ids of two bytes, its answer holds pairs of four, so the direction
    // decides how CMD_PARAM_READ is printed.
    if (cmd == CMD_PARAM_WRITE || cmd == CMD_PARAM_REPORT || cmd == CMD_PANEL_EVENT ||
        cmd == CMD_PANEL_LEDS || (cmd == CMD_PARAM_READ && !in)) {
        s += " " + std::to_string(pn / 4) + " pairs";
        // Prints the first three pairs at most.
        for (size_t i = 0; i + 4 <= pn && i < 12; i += 4)
            s += " " + std::to_string(get16(p + i)) + "=" + std::to_string(get16(p + i + 2));
        if (pn > 12) s += " ...";
    } else if (cmd == CMD_PARAM_READ) {
        s += " " + std::to_string(pn / 2) + " ids";
        if (pn >= 2) s += " from " + std::to_string(get16(p));
    } else if (cmd == CMD_TEXT_GET || cmd == CMD_TEXT_SET) {
        std::string t;
        // A secret is masked, but an empty one is shown as empty, so the log still tells whether a
        // key was given.
        for (auto& [k, v] : parse_block(p, pn)) t += " " + k + "=" + (is_secret(k) && !v.empty() ? "***" : v);
        s += t;
    } else if (cmd == CMD_MEDIA_REPORT) {
        return ""; // two a second: too chatty for the log
    } else {
        for (size_t i = 0; i < pn && i < 8; ++i) {
            char b[4];
            std::snprintf(b, sizeof b, " %02X", p[i]);
            s += b;
        }
        if (pn > 8) s += " ...";
    }
    return s;
}

// Builds a frame for the client whose request is being handled. frame_build returns the size used;
// on 0 the answer is dropped and not counted.
void SimMixer::emit(SimOut& out, uint8_t cmd, const uint8_t* payload, size_t n) {
    SimFrame f(n + FRAME_OVERHEAD);
    size_t size = frame_build(f.data(), f.size(), cmd, payload, n);
    if (size == 0) return;
    f.resize(size);
    ++stats_.frames_out;
    if (log_) {
        std::string d = describe(f.data(), f.size(), false);
        if (!d.empty()) log_line(d);
    }
    out.push_back(std::move(f));
}

// Queues one copy of the frame per joined console except the one given, so each can be
// acknowledged and repeated by itself. Nothing is sent here, that is poll_reports' work, and
// without joined consoles nothing is queued. Passing SIM_NO_CLIENT as except addresses all of
// them.
void SimMixer::queue_pending(uint8_t cmd, const std::vector<uint8_t>& payload, int except, int tries) {
    SimFrame f(payload.size() + FRAME_OVERHEAD);
    size_t size = frame_build(f.data(), f.size(), cmd, payload.data(), payload.size());
    if (size == 0) return;
    f.resize(size);
    for (int c : clients_) {
        if (c == except) continue;
        Pending p;
        p.client = c;
        p.frame = f;
        p.tries_left = tries;
        pending_.push_back(std::move(p));
    }
}

// A change made at the mixer itself, so every joined console is told.
void SimMixer::mixer_set(ParamId id, uint16_t value) {
    mixer_set_many({{id, value}});
}

void SimMixer::mixer_set_many(const std::vector<std::pair<ParamId, uint16_t>>& pairs) {
    // Stored first, because report takes the values from params_ and uses only the ids of the
    // pairs.
    for (auto [id, v] : pairs)
        if (id < PARAM_COUNT) params_[id] = v;
    report(pairs, SIM_NO_CLIENT);
}

void SimMixer::report(const std::vector<std::pair<ParamId, uint16_t>>& pairs, int except) {
    // The set drops duplicates and ids outside the table. An id given twice goes out once, with
    // the value now stored.
    std::set<ParamId> ids;
    for (auto [id, v] : pairs)
        if (id < PARAM_COUNT) ids.insert(id);
    if (ids.empty()) return;
    // A retry of an older report must not undo this newer value, for any console: take these
    // ids out of the reports still waiting for their echo.
    for (auto it = pending_.begin(); it != pending_.end();) {
        // Names and panel events wait in the same list and are left alone.
        if (it->frame[2] != CMD_PARAM_REPORT) {
            ++it;
            continue;
        }
        std::vector<uint8_t> keep;
        // Pairs start after the three leading bytes and end before the two trailing ones; those
        // whose id is not reported anew are kept.
        for (size_t i = 3; i + 4 <= it->frame.size() - 2; i += 4)
            if (!ids.count(get16(&it->frame[i]))) keep.insert(keep.end(), &it->frame[i], &it->frame[i] + 4);
        // Same size means that nothing was taken out. Two pairs, for example, make a frame of 8 +
        // 5 = 13 bytes.
        if (keep.size() + 5 == it->frame.size()) {
            ++it;
        } else if (keep.empty()) {
            it = pending_.erase(it);
        } else {
            SimFrame f(keep.size() + FRAME_OVERHEAD);
            // The shortened frame keeps its remaining tries and the time of its last send. A late
            // echo of the longer form no longer matches it in on_echo, so it is repeated until its
            // own echo arrives.
            f.resize(frame_build(f.data(), f.size(), CMD_PARAM_REPORT, keep.data(), keep.size()));
            it->frame = std::move(f);
            ++it;
        }
    }
    std::vector<uint8_t> payload;
    for (ParamId id : ids) {
        put16(payload, id);
        put16(payload, params_[id]);
        // A full batch goes out as its own frame, to be echoed and repeated apart from the rest.
        if (payload.size() == SIM_BATCH_MAX * 4) {
            queue_pending(CMD_PARAM_REPORT, payload, except);
            payload.clear();
        }
    }
    if (!payload.empty()) queue_pending(CMD_PARAM_REPORT, payload, except);
}

// Tells the joined consoles a name, in the form of an answer to cmd, which is one of the two GET
// commands. Payload byte 0 is the scene or strip number, and the clean-up compares it as frame[3].
void SimMixer::report_name(uint8_t cmd, int n, int except) {
    // An older name still being repeated would undo this one.
    pending_.erase(
        std::remove_if(pending_.begin(), pending_.end(),
                       [cmd, n](const Pending& p) { return p.frame[2] == cmd && p.frame[3] == n; }),
        pending_.end());
    const std::string& name = cmd == CMD_MODE_NAME_GET ? mode_name(n) : strip_name(n);
    std::vector<uint8_t> payload{static_cast<uint8_t>(n)};
    payload.insert(payload.end(), name.begin(), name.end());
    // on_frame does not treat name frames as echoes, so nothing acknowledges them: each is sent
    // SIM_NAME_SENDS times unless a newer name replaces it first.
    queue_pending(cmd, payload, except, SIM_NAME_SENDS);
}

void SimMixer::mixer_scene_recall(int scene) {
    if (scene < 1 || scene > SIM_SCENE_COUNT) return;
    apply_scene(scene);
    // apply_scene changes the table silently. Only the scene number is reported, and the console
    // reads the rest again on that news.
    mixer_set(SIM_PARAM_SCENE, static_cast<uint16_t>(scene));
}

void SimMixer::mixer_headphone(uint16_t value) {
    mixer_set(SIM_PARAM_HEADPHONE, value);
}

void SimMixer::mixer_lock(bool locked) {
    mixer_set(SIM_PARAM_LOCK, locked ? 1 : 0);
}

void SimMixer::panel_key(uint16_t key, bool long_press) {
    std::vector<uint8_t> p;
    put16(p, PANEL_CTL_KEY);
    // Bit 15 marks a long press and the other bits are the key: key 12 held long is sent as
    // 0x800C.
    put16(p, static_cast<uint16_t>((key & 0x7FFF) | (long_press ? 0x8000 : 0)));
    queue_pending(CMD_PANEL_EVENT, p);
}

void SimMixer::panel_fader(uint16_t position, uint16_t value) {
    if (position > 50) return;
    std::vector<uint8_t> p;
    put16(p, static_cast<uint16_t>(PANEL_CTL_FADER0 + position));
    put16(p, value);
    queue_pending(CMD_PANEL_EVENT, p);
}

void SimMixer::panel_encoder(uint16_t encoder, int16_t delta) {
    if (encoder > 50) return;
    std::vector<uint8_t> p;
    put16(p, static_cast<uint16_t>(PANEL_CTL_ENCODER0 + encoder));
    // A turn backwards travels in two's complement: -1 is sent as 0xFFFF.
    put16(p, static_cast<uint16_t>(delta));
    queue_pending(CMD_PANEL_EVENT, p);
}

// Copies a stored scene into the live table without reporting it. n must be 1..SIM_SCENE_COUNT,
// which the callers check.
void SimMixer::apply_scene(int n) {
    const SimScene& s = scenes_[static_cast<size_t>(n - 1)];
    for (ParamId id = 0; id < PARAM_COUNT; ++id) {
        // Meters are live, the lock and the reset trigger are not part of a scene.
        if (is_meter(id) || id == SIM_PARAM_LOCK || id == SIM_PARAM_FACTORY_RESET) continue;
        params_[id] = s.values[id];
    }
    // Set after the copy because the stored values hold the number that was current when the scene
    // was saved: a scene saved to slot 5 while scene 2 was on has 2 in there.
    params_[SIM_PARAM_SCENE] = static_cast<uint16_t>(n);
    strip_names_ = s.texts;
}

// Gives the working copy that a scene upload writes to, for one scene at a time: asking for
// another scene throws an unfinished upload away. It starts as a copy of the stored scene, so
// whatever the console does not send keeps its old value. CMD_SCENE_FINISH makes it permanent.
SimScene& SimMixer::staging_for(int n) {
    if (staging_scene_ != n) {
        staging_ = scenes_[static_cast<size_t>(n - 1)];
        staging_scene_ = n;
    }
    return staging_;
}

void SimMixer::on_frame(const uint8_t* frame, size_t n, uint32_t now_ms, SimOut& out, bool serial,
                        int client) {
    if (n < FRAME_OVERHEAD) return;
    // Kept for player_claim and on_text_set, which need the time but are not handed it.
    now_ms_ = now_ms;
    uint8_t cmd = frame[2];
    const uint8_t* p = frame + 3;
    size_t pn = n - FRAME_OVERHEAD;
    ++stats_.frames_in;
    ++stats_.per_cmd_in[cmd];
    if (log_) log_line(describe(frame, n, true));
    switch (cmd) {
    case CMD_HELLO:
        on_hello(out);
        break;
    case CMD_PARAM_READ:
        // The answer to the ping carries the command byte of a parameter read. It has to be caught
        // here, or on_param_read would reply to it.
        if (serial && n == sizeof SERIAL_PING_ANSWER && std::memcmp(frame, SERIAL_PING_ANSWER, n) == 0) {
            ping_outstanding_ = false;
            ++ping_answers_;
            break;
        }
        on_param_read(p, pn, now_ms, out, client);
        break;
    case CMD_PARAM_WRITE:
        on_param_write(p, pn, out, client);
        break;
    case CMD_SCENE_CALL:
        on_scene_call(p, pn, out);
        break;
    case CMD_SCENE_SAVE:
        on_scene_save(p, pn, out, client);
        break;
    case CMD_MODE_NAME_GET:
    case CMD_MODE_NAME_SET:
    case CMD_STRIP_NAME_GET:
    case CMD_STRIP_NAME_SET:
        on_names(cmd, p, pn, out, client);
        break;
    case CMD_TEXT_GET:
        on_text_get(p, pn, out);
        break;
    case CMD_TEXT_SET:
        on_text_set(p, pn, out, client);
        break;
    case CMD_WIFI_LIST:
        on_wifi_list(out);
        break;
    case CMD_MEDIA_CONTROL:
        // No answer goes into out: media records are queued and leave through poll.
        media_.on_control(p, pn, now_ms);
        break;
    case CMD_SCENE_VALUES_GET:
    case CMD_SCENE_VALUES_SET:
    case CMD_SCENE_FINISH:
    case CMD_SCENE_TEXT_GET:
    case CMD_SCENE_TEXT_SET:
    case CMD_SCENE_NAME_GET:
    case CMD_SCENE_NAME_SET:
        on_scene_transfer(cmd, p, pn, out);
        break;
    case CMD_PANEL_LEDS:
        on_panel_leds(p, pn, out);
        break;
    // The consoles confirm a report or a panel event by sending the same frame back.
    case CMD_PARAM_REPORT:
    case CMD_PANEL_EVENT:
        on_echo(frame, n, client);
        break;
    default:
        ++stats_.unknown_cmd;
        break;
    }
}

void SimMixer::on_hello(SimOut& out) {
    std::vector<uint8_t> p{0};
    put16(p, identity_.device_type);
    p.push_back(identity_.model);
    p.push_back(0);
    std::string name = text("DEVNAME");
    // Five bytes come ahead of the name, so this is the longest one that still fits the frame.
    if (name.size() > FRAME_MAX_PAYLOAD - 5) name.resize(FRAME_MAX_PAYLOAD - 5);
    p.insert(p.end(), name.begin(), name.end());
    emit(out, CMD_HELLO, p);
}

// Answers with id and value pairs, in the order asked. Levels are worked out for now, and the rest
// is what this client sees.
void SimMixer::on_param_read(const uint8_t* p, size_t n, uint32_t now, SimOut& out, int client) {
    std::vector<ParamId> ids;
    for (size_t i = 0; i + 2 <= n; i += 2) ids.push_back(get16(p + i));
    // An empty id list is the local service probe: any valid answer will do; give id 0.
    if (ids.empty()) ids.push_back(0);
    std::vector<uint8_t> payload;
    for (ParamId id : ids) {
        // Left out rather than answered with a made-up value. When no id remains, there is no
        // answer at all.
        if (id >= PARAM_COUNT || never_answers(id)) continue;
        const uint16_t v = is_meter(id) ? meter_word(id, now) : value_seen_by(id, client);
        put16(payload, id);
        put16(payload, v);
        if (payload.size() == SIM_BATCH_MAX * 4) {
            emit(out, CMD_PARAM_READ, payload);
            payload.clear();
        }
    }
    if (!payload.empty()) emit(out, CMD_PARAM_READ, payload);
}

// Takes the pairs in order and echoes each known id with the value the mixer keeps, which is how a
// console notices a refused write. Consequences follow in a fixed order: echo, news to the other
// consoles, a new player holder, loaded effect programs, and a factory reset last.
void SimMixer::on_param_write(const uint8_t* p, size_t n, SimOut& out, int client) {
    std::vector<uint8_t> echo;
    std::vector<std::pair<ParamId, uint16_t>> changed; // told to the other consoles
    // Remembered to see after the loop whether a claim in this frame changed the holder.
    const int holder = player_holder();
    bool reset = false;
    std::vector<int> recalls; // effect units whose program was written
    for (size_t i = 0; i + 4 <= n; i += 4) {
        ParamId id = get16(p + i);
        uint16_t v = get16(p + i + 2);
        if (id >= PARAM_COUNT) continue;
        ++stats_.write_pairs_from[client];
        if (id == SIM_PARAM_FACTORY_RESET) {
            // Only the agreed confirmation value resets; the trigger itself holds nothing.
            reset = reset || v == cfg::FACTORY_RESET_MAGIC;
        } else if (id == SIM_PARAM_PLAYER_CLAIM) {
            v = player_claim(v, client);
        } else if (id >= SIM_PARAM_PLAYER_HOLDER && id < SIM_PARAM_PLAYER_CLAIM) {
            v = params_[id]; // the mixer's own record of who holds the player
        } else if (id != SIM_PARAM_LOCK) {
            // The lock changes only with the password (CMD=CHGLOCK); a plain write of 5291 is
            // answered with the value the mixer keeps, so the console does not take it as done.
            // Only a change is news to the other consoles: a write's retry is none.
            if (params_[id] != v) changed.emplace_back(id, v);
            params_[id] = v;
            // A program number makes the unit load that program. Any other parameter may be part
            // of a user program, which then remembers it.
            const int unit = fx_unit_of(id, FIELD_FX_PROGRAM);
            if (unit >= 0)
                recalls.push_back(unit);
            else
                fx_user_program_keep(id, v);
        }
        put16(echo, id);
        put16(echo, id == SIM_PARAM_LOCK ? params_[id] : v);
    }
    if (!echo.empty()) emit(out, CMD_PARAM_WRITE, echo);
    // The writer is left out because the echo has already given it the values.
    report(changed, client);
    // Who holds the player is news to every console, the claimant included (it wrote the claim
    // only, not the holder words).
    if (player_holder() != holder) player_report(SIM_NO_CLIENT);
    std::vector<std::pair<ParamId, uint16_t>> loaded;
    // Done after the whole frame is stored, so the program's values also replace effect settings
    // that came in the same frame. The writer is told too, as it sent the program number and not
    // these values.
    for (int unit : recalls) fx_program_recall(unit, loaded);
    if (!loaded.empty()) mixer_set_many(loaded);
    // Comes last, so nothing else from the same frame outlives the reset.
    if (reset) {
        factory_reset();
        send_text_block(out, CMD_TEXT_SET, {"CMD=RESET", "RESULT=OK"});
        // A real mixer restarts; the console learns of the new state by reading everything
        // again, which a report of the current scene makes it do.
        mixer_set(SIM_PARAM_SCENE, params_[SIM_PARAM_SCENE]);
    }
}

// Records lie in one block per unit, with programs counted from 1: program 3 of unit 1 starts one
// block and two records past the base. Word 0 is the type's button number plus 1, words 1 and 2
// are the two parameters.
ParamId SimMixer::fx_program_record(int unit, int program) {
    return static_cast<ParamId>(SIM_PARAM_PROGRAM_MEMORY + SIM_PROGRAM_BLOCK * unit +
                                SIM_PROGRAM_RECORD * (program - 1));
}

// Appends the changes that loading the unit's program asks for; the caller stores and reports
// them.
void SimMixer::fx_program_recall(int unit, std::vector<std::pair<ParamId, uint16_t>>& changes) {
    const int program = params_[param_id(OWNER_FX, unit, FIELD_FX_PROGRAM)];
    if (program < 1 || program > 2 * FX_CHOICES) return; // not a program: nothing to load
    const ParamId rec = fx_program_record(unit, program);
    const int type = fx_button_type(unit, params_[rec] - 1);
    // A button without a type leaves the type as it is, while the two parameters are still loaded.
    if (type != 0) changes.emplace_back(param_id(OWNER_FX, unit, FIELD_FX_TYPE), static_cast<uint16_t>(type));
    changes.emplace_back(param_id(OWNER_FX, unit, FIELD_FX_PARAM1), params_[rec + 1]);
    changes.emplace_back(param_id(OWNER_FX, unit, FIELD_FX_PARAM2), params_[rec + 2]);
}

// Writes a changed type or parameter back into the unit's current user program, so a later recall
// brings it back. The record words themselves are not reported. Ids that are none of the three
// fields fall through without effect.
void SimMixer::fx_user_program_keep(ParamId id, uint16_t v) {
    static constexpr uint8_t FIELDS[3] = {FIELD_FX_TYPE, FIELD_FX_PARAM1, FIELD_FX_PARAM2};
    for (int k = 0; k < 3; ++k) {
        const int unit = fx_unit_of(id, FIELDS[k]);
        if (unit < 0) continue;
        const int program = params_[param_id(OWNER_FX, unit, FIELD_FX_PROGRAM)];
        if (!fx_program_is_user(program)) return; // factory programs are read-only
        const ParamId rec = fx_program_record(unit, program);
        if (k == 0) {
            const int button = fx_type_button(unit, v);
            // Stored plus 1, matching the minus 1 in fx_program_recall. A type without a button
            // leaves the record alone.
            if (button >= 0) params_[rec] = static_cast<uint16_t>(button + 1);
        } else {
            params_[rec + k] = v;
        }
        return;
    }
}

void SimMixer::on_scene_call(const uint8_t* p, size_t n, SimOut& out) {
    if (n < 1 || p[0] < 1 || p[0] > SIM_SCENE_COUNT) return;
    int s = p[0];
    apply_scene(s);
    // The direct answer; the report of the scene number that follows goes to every joined console,
    // the caller included.
    emit(out, CMD_SCENE_CALL, p, 1);
    mixer_set(SIM_PARAM_SCENE, static_cast<uint16_t>(s));
}

void SimMixer::on_scene_save(const uint8_t* p, size_t n, SimOut& out, int client) {
    if (n < 1 || p[0] < 1 || p[0] > SIM_SCENE_COUNT) return;
    SimScene& s = scenes_[static_cast<size_t>(p[0] - 1)];
    // The whole live table is saved, lock and levels too; apply_scene leaves those out on recall.
    // The scene's name is not touched.
    s.values = params_;
    s.texts = strip_names_;
    // Drops an unfinished upload for this slot, whose CMD_SCENE_FINISH would otherwise overwrite
    // what was just saved.
    if (staging_scene_ == p[0]) staging_scene_ = 0;
    emit(out, CMD_SCENE_SAVE, p, 1);
    // The other consoles' scene lists show the slot as it now stands.
    report_name(CMD_MODE_NAME_GET, p[0], client);
}

// Reads or changes a scene or strip name; scene numbers start at 1, strip numbers at 0. A set is
// answered with the number alone, a get with the number and the name.
void SimMixer::on_names(uint8_t cmd, const uint8_t* p, size_t n, SimOut& out, int client) {
    if (n < 1) return;
    int k = p[0];
    bool mode = cmd == CMD_MODE_NAME_GET || cmd == CMD_MODE_NAME_SET;
    if (mode ? (k < 1 || k > SIM_SCENE_COUNT) : k >= SIM_STRIP_COUNT) return;
    std::string& name =
        mode ? scenes_[static_cast<size_t>(k - 1)].name : strip_names_[static_cast<size_t>(k)];
    std::vector<uint8_t> answer{p[0]};
    if (cmd == CMD_MODE_NAME_SET || cmd == CMD_STRIP_NAME_SET) {
        std::string was = name;
        name = cut(p + 1, n - 1, SIM_NAME_MAX);
        emit(out, cmd, answer);
        // A repeated set finds the name already changed, so the other consoles are not told twice.
        if (name != was) report_name(mode ? CMD_MODE_NAME_GET : CMD_STRIP_NAME_GET, k, client);
        return;
    }
    answer.insert(answer.end(), name.begin(), name.end());
    emit(out, cmd, answer);
}

void SimMixer::send_text_block(SimOut& out, uint8_t cmd, const std::vector<std::string>& lines) {
    // Whole lines per frame; a block longer than one frame continues in the next.
    std::string block;
    for (const std::string& l : lines) {
        std::string line = l + "\n";
        if (!block.empty() && block.size() + line.size() > FRAME_MAX_PAYLOAD) {
            emit(out, cmd, reinterpret_cast<const uint8_t*>(block.data()), block.size());
            block.clear();
        }
        // A single line longer than a frame is cut to fit.
        block += line.substr(0, FRAME_MAX_PAYLOAD);
    }
    if (!block.empty()) emit(out, cmd, reinterpret_cast<const uint8_t*>(block.data()), block.size());
}

void SimMixer::on_text_get(const uint8_t* p, size_t n, SimOut& out) {
    std::vector<std::string> lines;
    for (auto& [key, value] : parse_block(p, n)) {
        (void)value;
        if (key == "CMD") {
            // Sent back as received, while for other keys the value in the request is ignored and
            // the stored one returned.
            lines.push_back("CMD=" + value);
        } else if (std::find(std::begin(kTextKeys), std::end(kTextKeys), key) != std::end(kTextKeys)) {
            lines.push_back(key + "=" + text(key));
        }
        // Unknown keys are left out of the answer.
    }
    if (!lines.empty()) send_text_block(out, CMD_TEXT_GET, lines);
}

void SimMixer::on_text_set(const uint8_t* p, size_t n, SimOut& out, int client) {
    auto kv = parse_block(p, n);
    if (kv.empty()) return;
    auto find = [&](const char* key, std::string* v) {
        for (auto& [k, val] : kv)
            if (k == key) {
                *v = val;
                return true;
            }
        return false;
    };
    // Only a CMD in the first line makes the block a command. Further down it counts as a setting,
    // which text_settable refuses.
    if (kv[0].first == "CMD") {
        const std::string& c = kv[0].second;
        std::string pwd, arg;
        // A missing PWD line counts as a wrong password.
        bool pwd_ok = find("PWD", &pwd) && pwd == password_;
        bool ok = false;
        if (c == "CHGPWD") {
            if (pwd_ok && find("NEWPWD", &arg) && arg.size() <= SIM_TEXT_VALUE_MAX) {
                password_ = arg;
                ok = true;
            }
        } else if (c == "CHGLOCK") {
            if (pwd_ok && find("LOCK", &arg) && (arg == "ON" || arg == "OFF")) {
                ok = true;
                send_text_block(out, CMD_TEXT_SET, {"CMD=" + c, "RESULT=OK"});
                // Queued as a report for every joined console, the one that asked included. The
                // return keeps the common answer below from being sent as well.
                mixer_set(SIM_PARAM_LOCK, arg == "ON" ? 1 : 0);
                return;
            }
        }
        // A wrong password, a bad argument and an unknown command all give the same FAIL.
        send_text_block(out, CMD_TEXT_SET, {"CMD=" + c, std::string("RESULT=") + (ok ? "OK" : "FAIL")});
        return;
    }
    // Plain settings: each accepted line is echoed; refused lines are left out. When nothing was
    // accepted there is no answer, so the console never tells the operator a refused change was
    // saved.
    std::vector<std::string> echo;
    for (auto& [k, v] : kv) {
        if (v.size() > SIM_TEXT_VALUE_MAX || !text_settable(k, v)) continue;
        texts_[k] = v;
        echo.push_back(k + "=" + v);
    }
    // Only the answer is shortened: every accepted line has already been stored, so the console
    // sees fewer echoes than changes made.
    if (quirks_.echo_lines_max > 0 && echo.size() > quirks_.echo_lines_max)
        echo.resize(quirks_.echo_lines_max);
    if (echo.empty()) return;
    if (quirks_.echo_delay_ms == 0) return send_text_block(out, CMD_TEXT_SET, echo);
    // Built now and held in late_ with the client's number, since out is sent at once.
    // poll_reports hands the frames out when their time has come.
    SimOut later;
    send_text_block(later, CMD_TEXT_SET, echo);
    for (SimFrame& f : later)
        late_.push_back({now_ms_ + quirks_.echo_delay_ms, SimSend{client, std::move(f)}});
}

// Byte 0 counts the names, and each name ends with a zero byte. The list stops before a name that
// would not fit the frame, or at 255, the most that the count can hold.
void SimMixer::on_wifi_list(SimOut& out) {
    std::vector<uint8_t> p{0};
    for (const std::string& name : wifi_) {
        if (p.size() + name.size() + 1 > FRAME_MAX_PAYLOAD || p[0] == 255) break;
        p.insert(p.end(), name.begin(), name.end());
        p.push_back(0);
        ++p[0];
    }
    emit(out, CMD_WIFI_LIST, p);
}

// Reads come from the stored scene and writes go to the staging copy, so a scene being uploaded
// still reads as before until CMD_SCENE_FINISH.
void SimMixer::on_scene_transfer(uint8_t cmd, const uint8_t* p, size_t n, SimOut& out) {
    if (n < 1 || p[0] < 1 || p[0] > SIM_SCENE_COUNT) return;
    int s = p[0];
    const SimScene& stored = scenes_[static_cast<size_t>(s - 1)];
    switch (cmd) {
    case CMD_SCENE_VALUES_GET: {
        if (n < 4 || p[1] > SIM_BATCH_MAX) return;
        uint16_t start = get16(p + 2);
        std::vector<uint8_t> a(p, p + 4);
        const int every = quirks_.scene_short_every;
        // Every n-th answer gives half the values asked for, 30 instead of 60 for example. The
        // count byte is lowered with it, so the frame is consistent in itself.
        if (every > 0 && ++scene_values_answers_ % uint64_t(every) == 0) a[1] = uint8_t(p[1] / 2);
        for (int i = 0; i < a[1]; ++i) {
            size_t idx = size_t{start} + static_cast<size_t>(i);
            put16(a, idx < PARAM_COUNT ? stored.values[idx] : 0); // past the last id: 0
        }
        emit(out, cmd, a);
        break;
    }
    case CMD_SCENE_VALUES_SET: {
        // The length must cover all the announced values before any is read. The answer repeats
        // only the four leading bytes, not the values.
        if (n < 4 || p[1] > SIM_BATCH_MAX || n < 4 + size_t{p[1]} * 2) return;
        uint16_t start = get16(p + 2);
        SimScene& st = staging_for(s);
        for (int i = 0; i < p[1]; ++i) {
            size_t idx = size_t{start} + static_cast<size_t>(i);
            if (idx < PARAM_COUNT) st.values[idx] = get16(p + 4 + 2 * i);
        }
        emit(out, cmd, p, 4);
        break;
    }
    case CMD_SCENE_FINISH:
        // A repeated finish finds no staging copy and is simply answered again, so a lost answer
        // does no harm.
        if (staging_scene_ == s) {
            scenes_[static_cast<size_t>(s - 1)] = staging_;
            staging_scene_ = 0;
        }
        emit(out, cmd, p, 1);
        break;
    case CMD_SCENE_TEXT_GET: {
        if (n < 2 || p[1] >= SIM_STRIP_COUNT) return;
        std::vector<uint8_t> a(p, p + 2);
        const std::string& t = stored.texts[p[1]];
        a.insert(a.end(), t.begin(), t.end());
        emit(out, cmd, a);
        break;
    }
    case CMD_SCENE_TEXT_SET:
        if (n < 2 || p[1] >= SIM_STRIP_COUNT) return;
        staging_for(s).texts[p[1]] = cut(p + 2, n - 2, SIM_NAME_MAX);
        emit(out, cmd, p, 2);
        break;
    case CMD_SCENE_NAME_GET: {
        std::vector<uint8_t> a{p[0]};
        a.insert(a.end(), stored.name.begin(), stored.name.end());
        emit(out, cmd, a);
        break;
    }
    case CMD_SCENE_NAME_SET:
        staging_for(s).name = cut(p + 1, n - 1, SIM_NAME_MAX);
        emit(out, cmd, p, 1);
        break;
    default:
        break;
    }
}

// Stores light words and fader positions and acknowledges what was stored: a fader sent 0xFFFF
// comes back as 0x3FFF. Unknown ids are missing from the answer.
void SimMixer::on_panel_leds(const uint8_t* p, size_t n, SimOut& out) {
    std::vector<uint8_t> ack;
    for (size_t i = 0; i + 4 <= n; i += 4) {
        uint16_t id = get16(p + i);
        uint16_t v = get16(p + i + 2);
        if (id >= PANEL_LIGHT_BASE && id < PANEL_LIGHT_BASE + lights_.size()) {
            lights_[id - PANEL_LIGHT_BASE] = v;
        } else if (id >= PANEL_FADER_BASE && id < PANEL_FADER_BASE + faders_.size()) {
            v &= 0x3FFF; // the motor moves to a 14-bit position
            faders_[id - PANEL_FADER_BASE] = v;
        } else {
            continue;
        }
        put16(ack, id);
        put16(ack, v);
    }
    if (!ack.empty()) emit(out, CMD_PANEL_LEDS, ack);
}

// An echo counts only when it comes from the console that was addressed and matches the waiting
// frame byte for byte. It clears one entry, so two equal key presses need two echoes. Returning
// right after the erase matters, as the iterator is no longer valid.
void SimMixer::on_echo(const uint8_t* frame, size_t n, int client) {
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->client == client && it->frame.size() == n && std::memcmp(it->frame.data(), frame, n) == 0) {
            if (frame[2] == CMD_PARAM_REPORT) ++stats_.reports_acked;
            pending_.erase(it);
            return;
        }
    }
}

void SimMixer::poll(uint32_t now_ms, SimOut& out) {
    // Ends only a console's claim that was not renewed in time; the hold of the other client lasts
    // until player_other frees it.
    if (player_held_by_console() && now_ms - player_claim_ms_ > SIM_PLAYER_HOLD_MS) {
        player_set_holder(SIM_CONSOLE_ID, false);
        player_report(SIM_NO_CLIENT);
    }
    std::vector<std::vector<uint8_t>> media;
    media_.poll(now_ms, media);
    // Media frames are not queued in pending_, so they are sent once and not repeated.
    for (const auto& m : media) emit(out, CMD_MEDIA_REPORT, m);
}

void SimMixer::poll_reports(uint32_t now_ms, SimRoutedOut& out) {
    for (auto it = pending_.begin(); it != pending_.end();) {
        // Waits out the retry time even after the last try, so the final send still has a chance
        // to be echoed before the entry is given up below. sent_once is needed because last_sent
        // means nothing before the first send.
        if (it->sent_once && now_ms - it->last_sent < SIM_REPORT_RETRY_MS) {
            ++it;
            continue;
        }
        const bool param_report = it->frame[2] == CMD_PARAM_REPORT;
        if (it->tries_left <= 0) {
            if (param_report) ++stats_.reports_given_up;
            it = pending_.erase(it);
            continue;
        }
        if (param_report) {
            ++stats_.reports_sent;
            // Pairs are counted at the first send only, while reports_sent counts the repeats too.
            if (!it->sent_once) stats_.report_pairs_to[it->client] += (it->frame.size() - FRAME_OVERHEAD) / 4;
        }
        --it->tries_left;
        it->sent_once = true;
        it->last_sent = now_ms;
        ++stats_.frames_out;
        if (log_) log_line(describe(it->frame.data(), it->frame.size(), false));
        // A copy goes out; the entry keeps its frame for the comparison in on_echo and for the
        // next try.
        out.push_back({it->client, it->frame});
        ++it;
    }
    for (auto it = late_.begin(); it != late_.end();) {
        // The signed difference works across a wrap of the counter: a frame due in 5 ms gives -5
        // and stays.
        if (int32_t(now_ms - it->first) < 0) {
            ++it;
            continue;
        }
        out.push_back(std::move(it->second));
        it = late_.erase(it);
    }
}

// Sends the ping when it is switched on and a second has passed since the last one.
// ping_outstanding_ stays set until on_frame sees the answer on the serial line.
void SimMixer::serial_poll(uint32_t now_ms, SimOut& out) {
    if (!serial_ping_ || now_ms - last_ping_ < SERIAL_PING_MS) return;
    last_ping_ = now_ms;
    ping_outstanding_ = true;
    out.emplace_back(std::begin(SERIAL_PING), std::end(SERIAL_PING));
}
