// The simulated TORVIKA mixer: its whole state and its answers to the console's frames.
//
// SimMixer is transport-free and clock-free: the caller hands it whole, valid frames together
// with the current time in milliseconds and the console (client) that sent them, and collects
// the frames it wants to send. Answers to a frame go back to whoever sent it; poll() gives the
// frames for every console (media status), poll_reports() those for one console each: reports of
// changes made at the mixer or by another console, panel events, and their retries.
// Not thread-safe: SimServer serialises every call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/base/config.h"
#include "app/model/param_ids.h"
#include "app/protocol/link_frame.h"
#include "sim/sim_media.h"

using SimFrame = std::vector<uint8_t>;
using SimOut = std::vector<SimFrame>;
// A frame for one console.
struct SimSend {
    int client;
    SimFrame frame;
};
using SimRoutedOut = std::vector<SimSend>;

// Consoles are numbered from 1 by whoever drives the mixer (SimServer); 0 is nobody: a frame
// from client 0 is answered, and its changes are reported to every console.
inline constexpr int SIM_NO_CLIENT = 0;

inline constexpr int SIM_SCENE_COUNT = 16;
inline constexpr int SIM_STRIP_COUNT = 64;
inline constexpr size_t SIM_NAME_MAX = 31;       // names and scene texts are stored cut to this
inline constexpr size_t SIM_TEXT_VALUE_MAX = 63; // device text values longer than this are refused
inline constexpr int SIM_BATCH_MAX = 60;         // ids / pairs / scene values per frame
inline constexpr uint32_t SIM_REPORT_RETRY_MS = 250;
inline constexpr int SIM_REPORT_TRIES = 8;
// The console never echoes a name answer, so a name changed elsewhere is sent this often.
inline constexpr int SIM_NAME_SENDS = 3;

// Parameters with a fixed meaning for the mixer.
inline constexpr ParamId SIM_PARAM_FACTORY_RESET = 55;
inline constexpr ParamId SIM_PARAM_HEADPHONE = 4853;
inline constexpr ParamId SIM_PARAM_SCENE = 4979;
inline constexpr ParamId SIM_PARAM_LOCK = 5291;
// The media player is operated by one client at a time: 5282..5285 who holds it (bit 15 of the
// first word = held), 5286..5289 the identity of the client reading them, 5290 the claim flag.
inline constexpr ParamId SIM_PARAM_PLAYER_HOLDER = 5282;
inline constexpr ParamId SIM_PARAM_PLAYER_SELF = 5286;
inline constexpr ParamId SIM_PARAM_PLAYER_CLAIM = 5290;
// A claim that is not renewed for this long is dropped (the client went away).
inline constexpr uint32_t SIM_PLAYER_HOLD_MS = 5000;
// The effect units' program memory: one block of 161 words per unit, 32 programs of five words
// (type within the unit's sixteen, parameter 1, parameter 2, two spare words).
inline constexpr ParamId SIM_PARAM_PROGRAM_MEMORY = 5296;
inline constexpr int SIM_PROGRAM_BLOCK = 161;
inline constexpr int SIM_PROGRAM_RECORD = 5;

// Who the mixer says it is (hello answers, discovery). Overridable to provoke the
// incompatible-mixer notice.
struct SimIdentity {
    uint16_t device_type = cfg::DEVICE_TYPE;
    uint8_t model = cfg::DEVICE_MODEL;
    std::string name = "TORVIKA Sim";
};

// One stored scene: a full parameter snapshot, the 64 strip names and the scene (mode) name.
struct SimScene {
    std::vector<uint16_t> values = std::vector<uint16_t>(PARAM_COUNT, 0);
    std::array<std::string, SIM_STRIP_COUNT> texts;
    std::string name;
};

// Answers a mixer under load or with a firmware fault has been seen to give, on request (tests and
// the --scene-short / --echo-* options).
struct SimQuirks {
    int scene_short_every = 0;  // every Nth scene values answer carries half the values asked (0: none)
    uint32_t echo_delay_ms = 0; // settings echoes go out this much later (through poll)
    size_t echo_lines_max = 0;  // a settings echo carries at most this many of its lines (0: all)
};

// Counters for tests and the status command.
struct SimMixerStats {
    uint64_t frames_in = 0;
    uint64_t frames_out = 0;
    uint64_t unknown_cmd = 0;
    uint64_t reports_sent = 0;     // report frames sent, retries included
    uint64_t reports_acked = 0;    // report frames the console echoed
    uint64_t reports_given_up = 0; // reports dropped after their last try
    // Parameter pairs carried by first sends of reports, per console (retries not counted), and
    // pairs of the writes each console sent (retries included).
    std::map<int, uint64_t> report_pairs_to;
    std::map<int, uint64_t> write_pairs_from;
    std::map<uint8_t, uint64_t> per_cmd_in;
};

class SimMixer {
public:
    explicit SimMixer(SimIdentity identity = {}, SimUsbTree usb = SimUsbTree::built_in());

    // Factory state: parameters from the console's defaults, the demo names and scenes,
    // default device texts, password and lock off. The network settings survive (a real mixer
    // resets those only with its reset button).
    void factory_reset();

    // --- frames from the console ---
    // `frame` is one whole frame that passed the CRC check. serial: it came over the serial line
    // (the serial ping rule applies there only). client: the console that sent it (a joined one,
    // or SIM_NO_CLIENT).
    void on_frame(const uint8_t* frame, size_t n, uint32_t now_ms, SimOut& out, bool serial = false,
                  int client = SIM_NO_CLIENT);
    // Spontaneous traffic for every console due at now_ms: media status and progress, media
    // records.
    void poll(uint32_t now_ms, SimOut& out);
    // Reports, name changes and panel events due at now_ms, first sends and retries, each for
    // its console.
    void poll_reports(uint32_t now_ms, SimRoutedOut& out);

    // --- consoles: each gets the reports of what the others and the mixer change ---
    void client_join(int client);
    // Its retries stop; a player it holds is let go (and that is reported to the rest).
    void client_leave(int client);
    const std::vector<int>& clients() const { return clients_; }
    // The serial line only: the ping, once a second while set_serial_ping is on.
    void serial_poll(uint32_t now_ms, SimOut& out);

    // --- changes made at the mixer (reported to every console with CMD_PARAM_REPORT, retried
    // every SIM_REPORT_RETRY_MS until that console echoes it, at most SIM_REPORT_TRIES times) ---
    void mixer_set(ParamId id, uint16_t value);
    void mixer_set_many(const std::vector<std::pair<ParamId, uint16_t>>& pairs);
    void mixer_scene_recall(int scene);   // 1..16: apply, report 4979
    void mixer_headphone(uint16_t value); // parameter 4853
    void mixer_lock(bool locked);         // parameter 5291
    // Hardware panel events (CMD_PANEL_EVENT, retried until echoed like reports).
    void panel_key(uint16_t key, bool long_press);
    void panel_fader(uint16_t position, uint16_t value); // position 0..50
    void panel_encoder(uint16_t encoder, int16_t delta); // encoder 0..50
    void usb_plug(bool present) { media_.plug(present); }
    // A client that is no console takes the player (hold; it overrides any holder, consoles
    // included) or lets it go; both are reported to every console.
    void player_other(bool hold);
    bool player_held_by_console() const; // by any console
    int player_holder() const;           // the console holding it, -1 when none does

    // --- state, for tests and the command language ---
    uint16_t param(ParamId id) const { return id < PARAM_COUNT ? params_[id] : 0; }
    void set_param_quiet(ParamId id, uint16_t value); // no report
    const std::vector<uint16_t>& params() const { return params_; }
    // One parameter as one console reads it: its own identity in 5286..5289, a meter as stored.
    uint16_t value_seen_by(ParamId id, int client) const;
    // All of them as that console reads them.
    std::vector<uint16_t> params_seen_by(int client) const;
    // As the one joined console reads them; none unless exactly one console is joined.
    std::optional<std::vector<uint16_t>> params_seen_by_sole_console() const;
    const std::string& mode_name(int n) const;  // 1..16
    const std::string& strip_name(int n) const; // 0..63
    const SimScene& scene(int n) const;         // 1..16
    SimScene& scene_mut(int n);
    std::string text(const std::string& key) const; // "" when unknown
    void set_text(const std::string& key, const std::string& value);
    const std::string& password() const { return password_; }
    void set_password(const std::string& p) { password_ = p; }
    bool locked() const { return params_[SIM_PARAM_LOCK] != 0; }
    std::vector<std::string>& wifi_networks() { return wifi_; }
    uint16_t panel_light_word(int k) const;        // 0..100
    uint16_t panel_fader_position(int slot) const; // 0..50, as the console last drove it
    SimMedia& media() { return media_; }
    const SimIdentity& identity() const { return identity_; }
    void set_identity(const SimIdentity& id) { identity_ = id; }
    const SimMixerStats& stats() const { return stats_; }
    size_t pending_reports() const { return pending_.size(); }
    // Meter word of a meter id at a time: two signed-dB bytes that move like music.
    uint16_t meter_word(ParamId id, uint32_t now_ms) const;
    // Holds a meter word at a fixed value (tests watch the console's meters rise and fall);
    // unpin_meter gives it back to the music. Ids that are not meter words are ignored.
    void pin_meter(ParamId id, uint16_t word);
    void unpin_meter(ParamId id);
    // Fault: reads of the id are never answered (the rest of the batch is); writes still work.
    void set_never_answer(ParamId id, bool never);
    void clear_never_answer() { never_answer_.clear(); }
    bool never_answers(ParamId id) const { return never_answer_.count(id) != 0; }

    // The serial line: the mixer reads id 0 of the console once a second (80 05 06 00 00 13 C5)
    // and expects 80 07 06 00 00 00 00 7F 13 back.
    void set_serial_ping(bool on) { serial_ping_ = on; }
    uint64_t serial_ping_answers() const { return ping_answers_; }

    // One concise line per frame received and sent ("-v"). Secrets are masked.
    void set_log(std::function<void(const std::string&)> log) { log_ = std::move(log); }

    void set_quirks(const SimQuirks& q) { quirks_ = q; }

    // Forgets in-flight transfers, retries and consoles (the mixer restarted).
    void drop_transient();

private:
    struct Pending {
        int client = SIM_NO_CLIENT;
        SimFrame frame;
        uint32_t last_sent = 0;
        int tries_left = 0;
        bool sent_once = false;
    };

    void emit(SimOut& out, uint8_t cmd, const uint8_t* payload, size_t n);
    void emit(SimOut& out, uint8_t cmd, const std::vector<uint8_t>& payload) {
        emit(out, cmd, payload.data(), payload.size());
    }
    // One pending frame for every console but `except`.
    void queue_pending(uint8_t cmd, const std::vector<uint8_t>& payload, int except = SIM_NO_CLIENT,
                       int tries = SIM_REPORT_TRIES);
    // Pairs already applied, reported to every console but `except`; older reports of the same
    // ids still waiting for their echo lose them, so a retry never undoes a newer value.
    void report(const std::vector<std::pair<ParamId, uint16_t>>& pairs, int except);
    // A name changed: the name answer goes, unasked, to every console but `except`.
    void report_name(uint8_t cmd, int n, int except);
    void log_line(const std::string& s) const;
    std::string describe(const uint8_t* frame, size_t n, bool in) const;

    void on_hello(SimOut& out);
    void on_param_read(const uint8_t* p, size_t n, uint32_t now, SimOut& out, int client);
    void on_param_write(const uint8_t* p, size_t n, SimOut& out, int client);
    void on_scene_call(const uint8_t* p, size_t n, SimOut& out);
    void on_scene_save(const uint8_t* p, size_t n, SimOut& out, int client);
    void on_names(uint8_t cmd, const uint8_t* p, size_t n, SimOut& out, int client);
    void on_text_get(const uint8_t* p, size_t n, SimOut& out);
    void on_text_set(const uint8_t* p, size_t n, SimOut& out, int client);
    void on_wifi_list(SimOut& out);
    void on_scene_transfer(uint8_t cmd, const uint8_t* p, size_t n, SimOut& out);
    void on_panel_leds(const uint8_t* p, size_t n, SimOut& out);
    // A write of the claim by a console: the value the mixer keeps (a claim over another
    // client's is refused).
    uint16_t player_claim(uint16_t v, int client);
    void player_set_holder(const uint16_t id[4], bool held);
    // The holder words and the claim, reported to every console but `except`.
    void player_report(int except);
    // Effect programs: a program write loads the program's type and parameters into the unit
    // (and reports them); edits of a user program's type and parameters are kept in its record.
    static ParamId fx_program_record(int unit, int program); // program 1..32
    void fx_program_recall(int unit, std::vector<std::pair<ParamId, uint16_t>>& changes);
    void fx_user_program_keep(ParamId id, uint16_t v);
    void on_echo(const uint8_t* frame, size_t n, int client); // a report or panel event echoed
    void send_text_block(SimOut& out, uint8_t cmd, const std::vector<std::string>& lines);
    void apply_scene(int n);
    SimScene& staging_for(int n);

    SimIdentity identity_;
    std::vector<uint16_t> params_;
    std::map<ParamId, uint16_t> pinned_meters_;
    std::set<ParamId> never_answer_;
    std::array<SimScene, SIM_SCENE_COUNT> scenes_;
    std::array<std::string, SIM_STRIP_COUNT> strip_names_;
    std::map<std::string, std::string> texts_;
    std::string password_;
    std::vector<std::string> wifi_;
    std::array<uint16_t, 101> lights_{};
    std::array<uint16_t, 51> faders_{};
    // Scene import in progress: written into a copy, committed by CMD_SCENE_FINISH so that an
    // interrupted import leaves the stored scene whole.
    int staging_scene_ = 0;
    SimScene staging_;
    std::vector<Pending> pending_;
    std::vector<int> clients_;
    SimMedia media_;
    SimMixerStats stats_;
    bool serial_ping_ = false;
    uint32_t last_ping_ = 0;
    bool ping_outstanding_ = false;
    uint64_t ping_answers_ = 0;
    uint32_t now_ms_ = 0;          // time of the frame being handled
    uint32_t player_claim_ms_ = 0; // last claim write of the holding console
    SimQuirks quirks_;
    uint64_t scene_values_answers_ = 0;
    std::vector<std::pair<uint32_t, SimSend>> late_; // (due time, frame for its console) of delayed echoes
    std::function<void(const std::string&)> log_;
};
