/*
 * Turns a line of text into one action on a running SimServer plus a reply to print, and turns a
 * script text into a timed list of such lines. sim_command splits the line at whitespace, checks
 * the words and numbers of the command before it acts, and then reaches the mixer through
 * with_mixer or calls the server itself. Because the checks come first, a command refused with a
 * usage text has changed nothing. sim_script_parse checks only the times and their order; the
 * command text in its events is first examined when it is run.
 */
#include "sim/sim_commands.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/model/strips.h"
#include "sim/sim_server.h"

namespace {

// Decimal, or hexadecimal with 0x; the whole word must be a number.
bool parse_long(const std::string& s, long& v) {
    // Needed because strtol leaves end on the terminating zero of an empty string, which would
    // then pass as the number 0.
    if (s.empty()) return false;
    char* end = nullptr;
    // An overflowing number comes back as LONG_MAX or LONG_MIN, which the range checks in
    // sim_command then refuse. v is written even when the word is refused.
    v = std::strtol(s.c_str(), &end, 0);
    return end && *end == '\0';
}

// Reads a probability given as a fraction or as percent. 0.05 and 5 both give 0.05, 1 stays 1
// (everything), 100 becomes 1, and 150 becomes 1.5 and is refused. A word that strtod reads as NaN
// fails the last comparison. p is written even on failure, so callers hand in a local.
bool parse_prob(const std::string& s, double& p) {
    char* end = nullptr;
    p = std::strtod(s.c_str(), &end);
    if (!end || *end != '\0' || p < 0) return false;
    if (p > 1) p /= 100; // "5" means 5 %
    return p <= 1;
}

SimCommandResult fail(const std::string& msg) {
    SimCommandResult r;
    r.ok = false;
    r.reply = msg;
    return r;
}

SimCommandResult done(const std::string& msg = "ok") {
    SimCommandResult r;
    r.reply = msg;
    return r;
}

} // namespace

// The ranges in this text are written by hand; when a check in sim_command changes, change the
// matching line here and its usage message too.
const char* sim_command_help() {
    return "commands (numbers in decimal or 0x hex):\n"
           "  set ID VALUE        change a parameter at the mixer (reported to the console)\n"
           "  get ID              print a parameter\n"
           "  meter ID VALUE|off  hold meter word ID at VALUE (two signed-dB bytes), or let it move\n"
           "  key N [long]        press panel key N (long press with 'long')\n"
           "  encoder N DELTA     turn panel encoder N by DELTA steps\n"
           "  fader POS VALUE     move panel fader POS (0..50) to VALUE\n"
           "  phones VALUE        headphone volume (parameter 4853)\n"
           "  lock on|off         lock or unlock the mixer (parameter 5291)\n"
           "  keylock on|off      lock the panel's scene keys (SCENEKEYLOCK, read after a full sync)\n"
           "  scene N             recall scene N (1..16) at the mixer\n"
           "  usb plug|pull       plug or pull the USB stick\n"
           "  player other|free   another client takes the media player / lets it go\n"
           "  loss in|out P       datagram loss, P as 0..1 or percent\n"
           "  corrupt P           flip a byte in P of the frames, both directions\n"
           "  delay MS            delay every sent frame\n"
           "  jitter MS           add 0..MS to every sent frame (reorders)\n"
           "  silent on|off       stop / resume answering\n"
           "  never-answer ID|off leave parameter ID out of every read answer / answer every id again\n"
           "  zero-progress on|off  first progress frame of a song or after a now-playing query has id 0\n"
           "  restart [MS]        drop every connection, stay away MS (default 1000), come back\n"
           "  status              counters and state\n"
           "  clients             the consoles served, with their frame counts\n"
           "  help                this text\n"
           "  quit                end the simulator\n";
}

// Compares the first word with each command in turn; each branch checks its own words and returns,
// so reaching the end means the command is unknown. a and b are scratch numbers shared by the
// branches and are only meaningful after parse_long has accepted a word.
SimCommandResult sim_command(SimServer& server, const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    // The empty test must come first, since the second test reads w[0]. Words from >> have at
    // least one character, so w[0][0] exists. Blank and comment lines succeed with an empty reply.
    if (w.empty() || w[0][0] == '#') return done("");
    const std::string& c = w[0];
    long a = 0, b = 0;
    if (c == "help") return done(sim_command_help());
    // Nothing is stopped here; the quit flag leaves ending the program to the caller.
    if (c == "quit" || c == "exit") {
        SimCommandResult r = done("bye");
        r.quit = true;
        return r;
    }
    if (c == "set") {
        // The range is checked while the numbers are still long: after the cast to 16 bits, 65536
        // would be stored as 0.
        if (w.size() != 3 || !parse_long(w[1], a) || !parse_long(w[2], b) || a < 0 || a >= PARAM_COUNT ||
            b < 0 || b > 0xFFFF)
            return fail("usage: set ID VALUE (ID 0..5940, VALUE 0..65535)");
        server.with_mixer(
            [&](SimMixer& m) { m.mixer_set(static_cast<ParamId>(a), static_cast<uint16_t>(b)); });
        return done();
    }
    if (c == "meter") {
        const bool off = w.size() == 3 && w[2] == "off";
        // VALUE is parsed only when it is not the word off. The meter check matters because
        // pin_meter ignores other ids without a word, and the command would still answer ok.
        if (w.size() != 3 || !parse_long(w[1], a) || a < 0 || a >= PARAM_COUNT ||
            !is_meter_param(ParamId(a)) || (!off && (!parse_long(w[2], b) || b < 0 || b > 0xFFFF)))
            return fail("usage: meter ID VALUE|off (ID a meter word: 2..52, 2854..2879)");
        server.with_mixer([&](SimMixer& m) {
            if (off)
                m.unpin_meter(static_cast<ParamId>(a));
            else
                m.pin_meter(static_cast<ParamId>(a), static_cast<uint16_t>(b));
        });
        return done();
    }
    if (c == "get") {
        if (w.size() != 2 || !parse_long(w[1], a) || a < 0 || a >= PARAM_COUNT) return fail("usage: get ID");
        uint16_t v = server.with_mixer([&](SimMixer& m) { return m.param(static_cast<ParamId>(a)); });
        char buf[48];
        // The longest text, such as "5940 = 65535 (0xFFFF)", has 21 characters and fits the
        // buffer.
        std::snprintf(buf, sizeof buf, "%ld = %u (0x%04X)", a, v, v);
        return done(buf);
    }
    if (c == "key") {
        bool long_press = w.size() == 3 && w[2] == "long";
        // The key number stops at 0x7FFF because panel_key uses bit 15 of the same word to mark a
        // long press.
        if ((w.size() != 2 && !long_press) || !parse_long(w[1], a) || a < 0 || a > 0x7FFF)
            return fail("usage: key N [long]");
        server.with_mixer([&](SimMixer& m) { m.panel_key(static_cast<uint16_t>(a), long_press); });
        return done();
    }
    if (c == "encoder") {
        // N is checked here because panel_encoder drops a number above 50 silently. DELTA has the
        // range of the int16_t it is cast to.
        if (w.size() != 3 || !parse_long(w[1], a) || !parse_long(w[2], b) || a < 0 || a > 50 || b < -32768 ||
            b > 32767)
            return fail("usage: encoder N DELTA (N 0..50)");
        server.with_mixer(
            [&](SimMixer& m) { m.panel_encoder(static_cast<uint16_t>(a), static_cast<int16_t>(b)); });
        return done();
    }
    if (c == "fader") {
        if (w.size() != 3 || !parse_long(w[1], a) || !parse_long(w[2], b) || a < 0 || a > 50 || b < 0 ||
            b > 0xFFFF)
            return fail("usage: fader POS VALUE (POS 0..50)");
        server.with_mixer(
            [&](SimMixer& m) { m.panel_fader(static_cast<uint16_t>(a), static_cast<uint16_t>(b)); });
        return done();
    }
    if (c == "phones") {
        if (w.size() != 2 || !parse_long(w[1], a) || a < 0 || a > 0xFFFF) return fail("usage: phones VALUE");
        server.with_mixer([&](SimMixer& m) { m.mixer_headphone(static_cast<uint16_t>(a)); });
        return done();
    }
    if (c == "lock") {
        if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return fail("usage: lock on|off");
        // Sets the lock from the mixer's side, so the password that a console's CHGLOCK needs is
        // not asked for.
        server.with_mixer([&](SimMixer& m) { m.mixer_lock(w[1] == "on"); });
        return done();
    }
    if (c == "keylock") {
        if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return fail("usage: keylock on|off");
        // set_text only stores the value; no report is queued, so a console sees the change when
        // it next reads this text.
        server.with_mixer([&](SimMixer& m) {
            m.set_text("SCENEKEYLOCK", w[1] == "on" ? cfg::SCENEKEYLOCK_ON : cfg::SCENEKEYLOCK_OFF);
        });
        return done();
    }
    if (c == "scene") {
        if (w.size() != 2 || !parse_long(w[1], a) || a < 1 || a > SIM_SCENE_COUNT)
            return fail("usage: scene N (1..16)");
        server.with_mixer([&](SimMixer& m) { m.mixer_scene_recall(static_cast<int>(a)); });
        return done();
    }
    if (c == "usb") {
        if (w.size() != 2 || (w[1] != "plug" && w[1] != "pull")) return fail("usage: usb plug|pull");
        server.with_mixer([&](SimMixer& m) { m.usb_plug(w[1] == "plug"); });
        return done();
    }
    if (c == "player") {
        if (w.size() != 2 || (w[1] != "other" && w[1] != "free")) return fail("usage: player other|free");
        // Taking the player works even while a console holds it. Freeing it ends only the other
        // client's hold; a console's own claim stays, and the reply is ok in both cases.
        server.with_mixer([&](SimMixer& m) { m.player_other(w[1] == "other"); });
        return done();
    }
    if (c == "loss" || c == "corrupt") {
        // A copy of the whole set is edited and written back, so setting one fault leaves the
        // others as they were.
        SimFaults f = server.faults();
        double p = 0;
        if (c == "loss") {
            if (w.size() != 3 || (w[1] != "in" && w[1] != "out") || !parse_prob(w[2], p))
                return fail("usage: loss in|out P");
            (w[1] == "in" ? f.loss_in : f.loss_out) = p;
        } else {
            if (w.size() != 2 || !parse_prob(w[1], p)) return fail("usage: corrupt P");
            f.corrupt = p;
        }
        server.set_faults(f);
        return done();
    }
    if (c == "delay" || c == "jitter") {
        // The limit is one minute. The usage text takes its first word from c, since delay and
        // jitter share this branch.
        if (w.size() != 2 || !parse_long(w[1], a) || a < 0 || a > 60000) return fail("usage: " + c + " MS");
        SimFaults f = server.faults();
        (c == "delay" ? f.delay_ms : f.jitter_ms) = static_cast<uint32_t>(a);
        server.set_faults(f);
        return done();
    }
    if (c == "silent") {
        if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return fail("usage: silent on|off");
        SimFaults f = server.faults();
        f.silent = w[1] == "on";
        server.set_faults(f);
        return done();
    }
    if (c == "never-answer") {
        bool off = w.size() == 2 && w[1] == "off";
        if (w.size() != 2 || (!off && (!parse_long(w[1], a) || a < 0 || a >= PARAM_COUNT)))
            return fail("usage: never-answer ID|off");
        server.with_mixer([&](SimMixer& m) {
            // Each ID adds to those already muted, so two commands mute two parameters; off
            // empties the whole set.
            off ? m.clear_never_answer() : m.set_never_answer(static_cast<ParamId>(a), true);
        });
        return done();
    }
    if (c == "zero-progress") {
        if (w.size() != 2 || (w[1] != "on" && w[1] != "off")) return fail("usage: zero-progress on|off");
        // Takes effect at the next song start or now-playing query, where SimMedia copies the
        // setting into its one-shot flag.
        server.with_mixer([&](SimMixer& m) { m.media().set_zero_progress(w[1] == "on"); });
        return done();
    }
    if (c == "restart") {
        // The default when no time is given; parse_long overwrites it otherwise. The longest
        // absence accepted is ten minutes.
        a = 1000;
        if (w.size() > 2 || (w.size() == 2 && (!parse_long(w[1], a) || a < 0 || a > 600000)))
            return fail("usage: restart [MS]");
        server.restart(static_cast<uint32_t>(a));
        return done();
    }
    if (c == "clients") {
        if (w.size() != 1) return fail("usage: clients");
        std::vector<SimClientInfo> list = server.clients();
        std::string text = std::to_string(list.size()) + (list.size() == 1 ? " console" : " consoles");
        for (const SimClientInfo& k : list) {
            char buf[160];
            // Each console starts with a line break, so the count stays alone on the first line. A
            // longer entry would be cut to 159 characters.
            std::snprintf(buf, sizeof buf, "\n  #%d %s: frames in %llu out %llu, last heard %u ms ago", k.id,
                          k.peer.c_str(), (unsigned long long)k.frames_in, (unsigned long long)k.frames_out,
                          k.idle_ms);
            text += buf;
        }
        return done(text);
    }
    if (c == "status") {
        // Fetched before with_mixer, so the lambda works on captured copies and does not call back
        // into the server.
        SimServerStats s = server.stats();
        SimFaults f = server.faults();
        // The references to the mixer's counters and media state are used inside the lambda only;
        // what leaves it is a finished string. The song index counts from 0, so 1 is added: the
        // first of 12 files shows as 1/12.
        std::string text = server.with_mixer([&](SimMixer& m) {
            const SimMixerStats& ms = m.stats();
            const SimMediaState& media = m.media().state();
            char buf[512];
            std::snprintf(buf, sizeof buf,
                          "frames in %llu out %llu, datagrams in %llu out %llu, dropped in %llu out %llu, "
                          "corrupted %llu, bad %llu, restarts %llu\n"
                          "reports sent %llu acked %llu given up %llu pending %zu\n"
                          "scene %u, locked %s, media source %u play %u song %d/%zu\n"
                          "faults: loss in %.3f out %.3f corrupt %.3f delay %u jitter %u%s",
                          (unsigned long long)ms.frames_in, (unsigned long long)ms.frames_out,
                          (unsigned long long)s.datagrams_in, (unsigned long long)s.datagrams_out,
                          (unsigned long long)s.dropped_in, (unsigned long long)s.dropped_out,
                          (unsigned long long)s.corrupted, (unsigned long long)s.bad_frames,
                          (unsigned long long)s.restarts, (unsigned long long)ms.reports_sent,
                          (unsigned long long)ms.reports_acked, (unsigned long long)ms.reports_given_up,
                          m.pending_reports(), m.param(SIM_PARAM_SCENE), m.locked() ? "yes" : "no",
                          media.source, media.play_state, media.song + 1, m.media().tree().file_count(),
                          f.loss_in, f.loss_out, f.corrupt, f.delay_ms, f.jitter_ms,
                          f.silent ? ", silent" : "");
            return std::string(buf);
        });
        return done(text);
    }
    return fail("unknown command '" + c + "' (try help)");
}

// Splits each line at the first blank after the time: "1500 set 4634 1000" gives at_ms 1500 and
// the command "set 4634 1000". out is emptied first, and after a failure it holds the events read
// before the bad line. error may be null.
bool sim_script_parse(const std::string& text, std::vector<SimScriptEvent>& out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    uint32_t last = 0;
    out.clear();
    while (std::getline(in, line)) {
        // Counts skipped lines too, so that messages and SimScriptEvent::line match the line
        // numbers of the script file.
        ++n;
        size_t b = line.find_first_not_of(" \t\r");
        if (b == std::string::npos || line[b] == '#') continue;
        size_t e = line.find_first_of(" \t", b);
        long t = 0;
        // The missing blank is tested first because the substr length is computed from e. A time
        // without anything after it is an error.
        if (e == std::string::npos || !parse_long(line.substr(b, e - b), t) || t < 0) {
            if (error) *error = "line " + std::to_string(n) + ": expected '<ms> <command>'";
            return false;
        }
        // Equal times are accepted, so several commands can share one moment and keep their order
        // in the file.
        if (static_cast<uint32_t>(t) < last) {
            if (error) *error = "line " + std::to_string(n) + ": time goes backwards";
            return false;
        }
        last = static_cast<uint32_t>(t);
        // Drops the carriage return of a file with CRLF line ends, and trailing spaces, from the
        // command text.
        std::string cmd = line.substr(e + 1);
        while (!cmd.empty() && (cmd.back() == '\r' || cmd.back() == ' ')) cmd.pop_back();
        out.push_back({last, cmd, n});
    }
    return true;
}
