// The simulated mixer driven frame by frame: what it answers to each console command.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/base/config.h"
#include "app/model/param_attr.h"
#include "app/protocol/defaults.h"
#include "app/protocol/link_frame.h"
#include "sim/sim_mixer.h"
#include "tests/support/frame_bytes.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes text_payload(const std::string& s) {
    // Bytes are copied as they are and no terminator is added, so an empty string gives an empty
    // payload and a NUL or a raw number byte inside the string survives.
    return Bytes(s.begin(), s.end());
}

// Builds the body shared by parameter writes, reports and panel frames: four bytes a pair, id
// first, high byte before low. {4634, 900} becomes 12 1A 03 84. The order of the list is kept,
// which matters because the tests compare whole payloads.
Bytes pairs(std::initializer_list<std::pair<uint16_t, uint16_t>> list) {
    Bytes p;
    for (auto [id, v] : list) {
        p.push_back(static_cast<uint8_t>(id >> 8));
        p.push_back(static_cast<uint8_t>(id));
        p.push_back(static_cast<uint8_t>(v >> 8));
        p.push_back(static_cast<uint8_t>(v));
    }
    return p;
}

// The command sits at index 2, so the payload starts at index 3, and the last two bytes are the
// checksum. The frame must have at least five bytes; with fewer the two iterators would cross.
Bytes payload_of(const SimFrame& f) {
    return Bytes(f.begin() + 3, f.end() - 2);
}

// The payload is taken whole, including leading number bytes. Answers that begin with a scene or
// strip number therefore need a substr() before the text can be compared.
std::string text_of(const SimFrame& f) {
    Bytes p = payload_of(f);
    return std::string(p.begin(), p.end());
}

// Reads a big-endian word and does not check the range: off + 1 must lie inside the payload. In a
// list of pairs, the id of pair i is at i * 4 and its value at i * 4 + 2.
uint16_t be16(const Bytes& p, size_t off) {
    return static_cast<uint16_t>((p[off] << 8) | p[off + 1]);
}

// One console (client 1) talks to the mixer.
class SimMixerTest : public ::testing::Test {
protected:
    static constexpr int CONSOLE = 1;
    SimMixer mixer;
    // The simulated clock in milliseconds. send() stamps frames with it and poll_at() moves it, so
    // time passes only when a test says so.
    uint32_t now = 5000;

    // Runs before each test on a mixer of its own, since googletest builds a new fixture object
    // for every test. Nothing written in one test is seen by the next.
    SimMixerTest() { mixer.client_join(CONSOLE); }

    // Wraps the payload in a frame, hands it to the mixer as client CONSOLE and returns the direct
    // answers. Reports the mixer starts on its own account are not among them; they are fetched
    // with poll_at().
    SimOut send(uint8_t cmd, const Bytes& payload, bool serial = false) {
        Bytes f = frame_bytes(cmd, payload);
        SimOut out;
        mixer.on_frame(f.data(), f.size(), now, out, serial, CONSOLE);
        // EXPECT rather than ASSERT, because the fatal ASSERT macros contain a plain return and do
        // not compile in a function that returns a value.
        for (const SimFrame& a : out) EXPECT_TRUE(frame_check(a.data(), a.size())) << "answer with a bad CRC";
        return out;
    }
    // Frames of one command among the answers.
    static std::vector<SimFrame> of(const SimOut& out, uint8_t cmd) {
        std::vector<SimFrame> r;
        for (const SimFrame& f : out)
            if (f[2] == cmd) r.push_back(f);
        return r;
    }
    // Sets the clock to t, which later send() calls then use, and gathers the output of poll() and
    // poll_reports() in one list. It expects the routed frames to be for CONSOLE, so it does not
    // suit a test where a second console has joined.
    SimOut poll_at(uint32_t t) {
        now = t;
        SimOut out;
        mixer.poll(t, out);
        SimRoutedOut routed;
        mixer.poll_reports(t, routed);
        for (SimSend& r : routed) {
            EXPECT_EQ(r.client, CONSOLE);
            // The frame is moved out of routed, which is local and not read again.
            out.push_back(std::move(r.frame));
        }
        return out;
    }
};

TEST_F(SimMixerTest, HelloAnswerCarriesIdentityAndDeviceName) {
    SimOut out = send(CMD_HELLO, {0});
    ASSERT_EQ(out.size(), 1u);
    Bytes p = payload_of(out[0]);
    // The limit is on the whole frame: ten bytes are five of payload plus the five that
    // payload_of() strips.
    ASSERT_GE(out[0].size(), 10u); // the console ignores shorter hello answers
    // In the hello payload the type is the word at offset 1, the model is byte 3 and the name runs
    // from byte 5 to the end without a terminator.
    EXPECT_EQ(be16(p, 1), cfg::DEVICE_TYPE);
    EXPECT_EQ(p[3], cfg::DEVICE_MODEL);
    EXPECT_EQ(std::string(p.begin() + 5, p.end()), "TORVIKA Sim");

    // A second mixer with another identity shows that the answer follows the constructor's values
    // and is not fixed. No client has joined it, and hello is still answered.
    SimMixer odd({0xE002, 0x32, "Odd"});
    Bytes f = frame_bytes(CMD_HELLO, {0});
    SimOut o2;
    odd.on_frame(f.data(), f.size(), 0, o2);
    ASSERT_EQ(o2.size(), 1u);
    EXPECT_EQ(payload_of(o2[0])[3], 0x32);
}

TEST_F(SimMixerTest, ReadAnswersPairsFromTheConsoleDefaults) {
    std::vector<uint16_t> defaults(PARAM_COUNT);
    defaults_fill(defaults.data(), defaults.size());
    // Except the identity the mixer gives the reading client (who may claim the player).
    EXPECT_NE(mixer.param(SIM_PARAM_PLAYER_SELF), 0);
    // The four consecutive words of the client's identity are copied from the mixer into the
    // expected table, so the comparison below covers the remaining parameters without failing on
    // these.
    for (ParamId k = 0; k < 4; ++k)
        defaults[SIM_PARAM_PLAYER_SELF + k] = mixer.param(static_cast<ParamId>(SIM_PARAM_PLAYER_SELF + k));
    EXPECT_EQ(mixer.params(), defaults);

    // 60 ids in one request: one answer of 60 pairs in request order; ids past 5940 are left out.
    Bytes ids;
    for (int i = 0; i < 59; ++i) {
        uint16_t id = static_cast<uint16_t>(4600 + i);
        ids.push_back(static_cast<uint8_t>(id >> 8));
        ids.push_back(static_cast<uint8_t>(id));
    }
    // 0x1770 is 6000, the one id in the request that gets no pair. That leaves 59 pairs, or 236
    // bytes of payload.
    ids.push_back(0x17); // 6000
    ids.push_back(0x70);
    SimOut out = send(CMD_PARAM_READ, ids);
    ASSERT_EQ(out.size(), 1u);
    Bytes p = payload_of(out[0]);
    ASSERT_EQ(p.size(), 59u * 4);
    for (int i = 0; i < 59; ++i) {
        // Checking the id as well as the value proves the request order: pair i must carry id 4600
        // + i.
        EXPECT_EQ(be16(p, i * 4), 4600 + i);
        EXPECT_EQ(be16(p, i * 4 + 2), defaults[static_cast<size_t>(4600 + i)]);
    }
    // Pair 34 belongs to id 4600 + 34, and its value is at byte 138. The literal 1200 checks the
    // defaults table itself, which the loop above only compares with the mixer.
    EXPECT_EQ(be16(p, 34 * 4 + 2), 1200); // id 4634, the main fader
}

TEST_F(SimMixerTest, AnIdSetNeverToBeAnsweredIsLeftOutOfEveryReadAnswer) {
    // Reads the given ids and returns just the ids that came back, collected over however many
    // read answers there are. The values are ignored.
    auto answered = [this](const Bytes& ids) {
        std::vector<uint16_t> out;
        for (const SimFrame& f : of(send(CMD_PARAM_READ, ids), CMD_PARAM_READ)) {
            Bytes p = payload_of(f);
            // The test i + 4 <= size keeps be16() inside the payload and also ends the loop at
            // once for an empty one.
            for (size_t i = 0; i + 4 <= p.size(); i += 4) out.push_back(be16(p, int(i)));
        }
        return out;
    };
    const Bytes three = {0x0F, 0x9F, 0x0F, 0xA0, 0x0F, 0xA1}; // 3999, 4000, 4001
    mixer.set_never_answer(4000, true);
    EXPECT_EQ(answered(three), (std::vector<uint16_t>{3999, 4001}));
    EXPECT_TRUE(answered({0x0F, 0xA0}).empty()) << "alone in a request: no answer at all";
    // Clearing must bring 4000 back at its old place between its neighbours, so the block hides
    // the id without disturbing the list.
    mixer.clear_never_answer();
    EXPECT_EQ(answered(three), (std::vector<uint16_t>{3999, 4000, 4001}));
}

TEST_F(SimMixerTest, MeterWordsMoveAndStayInTheMetersRange) {
    std::set<uint16_t> seen;
    // 80 samples, 50 ms apart, of one meter id. More than 20 of the words must differ.
    for (uint32_t t = 0; t < 4000; t += 50) {
        uint16_t w = mixer.meter_word(2, t);
        // A meter word packs two signed levels, one in each byte. The cast to int8_t restores the
        // sign: 0xC40E holds 14 in the low byte and -60 in the high byte, the two ends of the
        // allowed range.
        for (int8_t b : {static_cast<int8_t>(w & 0xFF), static_cast<int8_t>(w >> 8)}) {
            EXPECT_GE(b, -60);
            EXPECT_LE(b, 14);
        }
        seen.insert(w);
    }
    EXPECT_GT(seen.size(), 20u) << "meters must move like music, not stand still";
    EXPECT_EQ(mixer.meter_word(100, 0), 0); // not a meter id
    // Reads of meter ids answer the live word, not the stored value.
    now = 1234;
    SimOut out = send(CMD_PARAM_READ, {0x0B, 0x26}); // 2854
    EXPECT_EQ(be16(payload_of(out[0]), 2), mixer.meter_word(2854, 1234));
}

TEST_F(SimMixerTest, WritesAreAppliedAndEchoedAsApplied) {
    // Four kinds of write in one frame: two ordinary parameters, an id that does not exist and the
    // lock. The single echo keeps the request order and holds three pairs.
    SimOut out = send(CMD_PARAM_WRITE, pairs({{4634, 900}, {6000, 1}, {100, 7}, {5291, 1}}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0][2], CMD_PARAM_WRITE);
    // id 6000 is not a parameter; the lock only changes with the password, so its echo carries
    // the value the mixer keeps and the console's write stays unacknowledged.
    EXPECT_EQ(payload_of(out[0]), pairs({{4634, 900}, {100, 7}, {5291, 0}}));
    EXPECT_EQ(mixer.param(4634), 900);
    EXPECT_EQ(mixer.param(100), 7);
    EXPECT_FALSE(mixer.locked());
}

// One client operates the player: the console's claim makes it the holder, another client's
// claim is refused, a claim that is not renewed lapses, and the holder's release frees it.
TEST_F(SimMixerTest, PlayerClaimHasOneHolder) {
    // Writes the claim and returns the payload of the first answer. That echo carries the value
    // the mixer holds after the write, which need not be the value sent.
    auto claim = [&](uint16_t v) {
        return payload_of(send(CMD_PARAM_WRITE, pairs({{SIM_PARAM_PLAYER_CLAIM, v}}))[0]);
    };
    EXPECT_EQ(claim(1), pairs({{SIM_PARAM_PLAYER_CLAIM, 1}}));
    EXPECT_TRUE(mixer.player_held_by_console());
    // The holder word is the client's own identity word with the top bit set, which lets a console
    // recognise itself as the holder.
    EXPECT_EQ(mixer.param(SIM_PARAM_PLAYER_HOLDER), mixer.param(SIM_PARAM_PLAYER_SELF) | 0x8000);
    EXPECT_EQ(claim(0), pairs({{SIM_PARAM_PLAYER_CLAIM, 0}}));
    EXPECT_FALSE(mixer.player_held_by_console());

    // Stands for a claim made by some other client, so the console has to learn of it through a
    // report.
    mixer.player_other(true);
    auto reports = of(poll_at(now), CMD_PARAM_REPORT);
    ASSERT_EQ(reports.size(), 1u);
    // The claim is the last pair of the report, so its value is the last two bytes of the payload.
    EXPECT_EQ(be16(payload_of(reports[0]), payload_of(reports[0]).size() - 2), 1) << "the claim is reported";
    EXPECT_EQ(claim(1), pairs({{SIM_PARAM_PLAYER_CLAIM, 1}}));
    // The echo of 1 above cannot tell a granted claim from a refused one, because the claim is 1
    // either way. Who holds the player has to be asked separately.
    EXPECT_FALSE(mixer.player_held_by_console()) << "a claim over another client's is refused";
    EXPECT_EQ(claim(0), pairs({{SIM_PARAM_PLAYER_CLAIM, 1}})) << "and so is releasing it";
    mixer.player_other(false);
    EXPECT_EQ(mixer.param(SIM_PARAM_PLAYER_CLAIM), 0);

    claim(1);
    // One millisecond past the hold time, counted from the claim just made at now. The lapse takes
    // effect through the poll, with no frame from the console.
    poll_at(now + SIM_PLAYER_HOLD_MS + 1);
    EXPECT_FALSE(mixer.player_held_by_console()) << "not renewed: lapsed";
}

// With a second console: each reads its own identity, the claim of one is refused to the other,
// who hears who holds it, and a console that goes away lets the player go.
TEST_F(SimMixerTest, EachConsoleHasItsOwnIdentityAndThePlayerOneHolder) {
    constexpr int OTHER = 2;
    mixer.client_join(OTHER);
    const Bytes self_ids = {0x14, 0xA6, 0x14, 0xA7, 0x14, 0xA8, 0x14, 0xA9}; // 5286..5289
    // The fixture's send() always speaks as CONSOLE, so this test brings its own helpers that take
    // the client. An empty result means there was not exactly one answer.
    auto read_as = [&](int client) {
        Bytes f = frame_bytes(CMD_PARAM_READ, self_ids);
        SimOut out;
        mixer.on_frame(f.data(), f.size(), now, out, false, client);
        return out.size() == 1 ? payload_of(out[0]) : Bytes{};
    };
    auto claim_as = [&](int client, uint16_t v) {
        Bytes f = frame_bytes(CMD_PARAM_WRITE, pairs({{SIM_PARAM_PLAYER_CLAIM, v}}));
        SimOut out;
        mixer.on_frame(f.data(), f.size(), now, out, false, client);
    };
    // Moves the clock on by a full retry interval before polling, so a report already sent and not
    // echoed is due again. Only reports to the given client are kept; frames routed to others are
    // dropped here.
    auto reports_to = [&](int client) {
        SimRoutedOut routed;
        mixer.poll_reports(now += SIM_REPORT_RETRY_MS, routed);
        std::vector<Bytes> r;
        for (const SimSend& s : routed)
            if (s.client == client && s.frame[2] == CMD_PARAM_REPORT) r.push_back(payload_of(s.frame));
        return r;
    };
    EXPECT_NE(read_as(CONSOLE), read_as(OTHER));

    claim_as(CONSOLE, 1);
    EXPECT_EQ(mixer.player_holder(), CONSOLE);
    auto told = reports_to(OTHER);
    ASSERT_EQ(told.size(), 1u);
    // The other console gets the holder word, the three words after it and the claim in one
    // report. The claim comes last, which the check after client_leave() relies on.
    EXPECT_EQ(told[0], pairs({{SIM_PARAM_PLAYER_HOLDER, mixer.param(SIM_PARAM_PLAYER_HOLDER)},
                              {5283, mixer.param(5283)},
                              {5284, mixer.param(5284)},
                              {5285, mixer.param(5285)},
                              {SIM_PARAM_PLAYER_CLAIM, 1}}));
    claim_as(OTHER, 1);
    EXPECT_EQ(mixer.player_holder(), CONSOLE) << "the other console's claim is refused";

    mixer.client_leave(CONSOLE);
    // -1 stands for no holder.
    EXPECT_EQ(mixer.player_holder(), -1);
    told = reports_to(OTHER);
    // ASSERT, because back() on an empty vector is undefined behaviour.
    ASSERT_FALSE(told.empty());
    // The last report in the list is the one looked at, and its final pair is the claim.
    EXPECT_EQ(be16(told.back(), told.back().size() - 2), 0) << "the player is free";
    claim_as(OTHER, 1);
    EXPECT_EQ(mixer.player_holder(), OTHER);
}

// A program write loads the program's type and parameters into the unit and reports them, as a
// mixer recalling an effect program does; a user program keeps what the console edits in it.
TEST_F(SimMixerTest, EffectProgramWriteLoadsAndReportsTheProgram) {
    const ParamId program1 = param_id(OWNER_FX, 1, FIELD_FX_PROGRAM);
    const ParamId type1 = param_id(OWNER_FX, 1, FIELD_FX_TYPE);
    const ParamId p1 = param_id(OWNER_FX, 1, FIELD_FX_PARAM1);
    const ParamId p2 = param_id(OWNER_FX, 1, FIELD_FX_PARAM2);
    const uint16_t unit0_type = mixer.param(param_id(OWNER_FX, 0, FIELD_FX_TYPE));
    // Returns the payload when the poll yields exactly one report and an empty payload otherwise,
    // so both "none" and "several" fail a comparison with pairs.
    auto report_of = [&](uint32_t t) {
        auto reports = of(poll_at(t), CMD_PARAM_REPORT);
        return reports.size() == 1 ? payload_of(reports[0]) : Bytes{};
    };

    // Factory program 10 of unit 1: type 26 with the program memory's parameters (70, 50).
    SimOut out = send(CMD_PARAM_WRITE, pairs({{program1, 10}}));
    ASSERT_EQ(out.size(), 1u);
    // The echo names only the program that was written. The type and parameters loaded with it
    // reach the console through the report that follows.
    EXPECT_EQ(payload_of(out[0]), pairs({{program1, 10}}));
    EXPECT_EQ(report_of(now), pairs({{type1, 26}, {p1, 70}, {p2, 50}}));
    EXPECT_EQ(mixer.param(type1), 26);
    EXPECT_EQ(mixer.param(p1), 70);

    // The unit's other ids and the other units stay as they were.
    EXPECT_EQ(mixer.param(param_id(OWNER_FX, 0, FIELD_FX_TYPE)), unit0_type);

    // A user program: its edits are remembered and come back with the program.
    send(CMD_PARAM_WRITE, pairs({{program1, 20}}));
    report_of(now + 1);
    // These edits are made while user program 20 is selected, so they belong to it. Selecting
    // program 3 next overwrites the unit's values, and selecting 20 again must bring back 29, 12
    // and 34.
    send(CMD_PARAM_WRITE, pairs({{type1, 29}, {p1, 12}, {p2, 34}}));
    send(CMD_PARAM_WRITE, pairs({{program1, 3}}));
    report_of(now + 2);
    EXPECT_EQ(mixer.param(type1), 19);
    send(CMD_PARAM_WRITE, pairs({{program1, 20}}));
    // No poll lies between the write and this check: the program is loaded while the write is
    // handled, and polling only sends the report.
    EXPECT_EQ(mixer.param(type1), 29);
    EXPECT_EQ(mixer.param(p1), 12);
    EXPECT_EQ(mixer.param(p2), 34);

    // Editing a factory program changes the unit only, not the program.
    send(CMD_PARAM_WRITE, pairs({{program1, 3}}));
    send(CMD_PARAM_WRITE, pairs({{p1, 99}}));
    // Writing the number that is already selected loads the program again: p1 goes from the edited
    // 99 back to the factory value 8.
    send(CMD_PARAM_WRITE, pairs({{program1, 3}}));
    EXPECT_EQ(mixer.param(p1), 8);

    // Not a program: written and echoed, nothing loaded.
    mixer.drop_transient();
    send(CMD_PARAM_WRITE, pairs({{program1, 0}}));
    EXPECT_EQ(report_of(now + 4), Bytes{});
    EXPECT_EQ(mixer.param(type1), 19);
}

TEST_F(SimMixerTest, FactoryResetOnlyWithTheAgreedValue) {
    // Moves the main fader off its default of 1200, so that a reset, or its absence, can be seen
    // in this one value.
    mixer.set_param_quiet(4634, 10);
    SimOut out = send(CMD_PARAM_WRITE, pairs({{55, 1}}));
    EXPECT_EQ(mixer.param(4634), 10);
    EXPECT_TRUE(of(out, CMD_TEXT_SET).empty());

    // A changed password shows that the reset covers it too, and not only the parameters.
    mixer.set_password("secret");
    out = send(CMD_PARAM_WRITE, pairs({{55, cfg::FACTORY_RESET_MAGIC}}));
    EXPECT_EQ(mixer.param(4634), 1200);
    EXPECT_EQ(mixer.password(), "123456");
    auto texts = of(out, CMD_TEXT_SET);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(text_of(texts[0]), "CMD=RESET\nRESULT=OK\n");
    // The console is made to read everything again by a report of the current scene.
    SimOut rep = poll_at(now);
    auto reports = of(rep, CMD_PARAM_REPORT);
    ASSERT_EQ(reports.size(), 1u);
    // Only the id of the first pair matters here: it must be the scene parameter.
    EXPECT_EQ(be16(payload_of(reports[0]), 0), SIM_PARAM_SCENE);
}

// One request and its outcome. With answered false no frame at all may come back and answer is not
// looked at.
struct NameCase {
    const char* name;
    uint8_t cmd;
    Bytes payload;
    bool answered;
    Bytes answer; // expected payload
};

TEST_F(SimMixerTest, NameGetAndSet) {
    // Modes are numbered 1 to 16 and strips 0 to 63, and the refused cases lie just outside: 0, 17
    // and 64. A get answers with the number followed by the name, a set with the number alone.
    const NameCase cases[] = {
        {"mode 1 get",
         CMD_MODE_NAME_GET,
         {1},
         true,
         [] {
             Bytes b{1};
             std::string n = "Sunday Service";
             b.insert(b.end(), n.begin(), n.end());
             return b;
         }()},
        {"mode 0 is no mode", CMD_MODE_NAME_GET, {0}, false, {}},
        {"mode 17 is no mode", CMD_MODE_NAME_GET, {17}, false, {}},
        {"strip 63 get", CMD_STRIP_NAME_GET, {63}, true, {63, 'D', 'C', 'A', ' ', '8'}},
        {"strip 64 is no strip", CMD_STRIP_NAME_GET, {64}, false, {}},
        {"mode set answers the number", CMD_MODE_NAME_SET, {16, 'E', 'n', 'd'}, true, {16}},
        {"strip set answers the number", CMD_STRIP_NAME_SET, {0, 'M', 'C'}, true, {0}},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.name);
        SimOut out = send(c.cmd, c.payload);
        ASSERT_EQ(out.size(), c.answered ? 1u : 0u);
        if (c.answered) {
            EXPECT_EQ(out[0][2], c.cmd);
            EXPECT_EQ(payload_of(out[0]), c.answer);
        }
    }
    EXPECT_EQ(mixer.mode_name(16), "End");
    EXPECT_EQ(mixer.strip_name(0), "MC");
    // Stored cut to 31 bytes.
    send(CMD_STRIP_NAME_SET, text_payload(std::string(1, '\x05') + std::string(40, 'x')));
    EXPECT_EQ(mixer.strip_name(5), std::string(31, 'x'));
}

TEST_F(SimMixerTest, SceneCallAppliesAnswersAndReportsTheScene) {
    SimOut out = send(CMD_SCENE_CALL, {3});
    ASSERT_EQ(of(out, CMD_SCENE_CALL).size(), 1u);
    EXPECT_EQ(payload_of(out[0]), Bytes{3});
    EXPECT_EQ(mixer.param(SIM_PARAM_SCENE), 3);
    EXPECT_EQ(mixer.param(4634), mixer.scene(3).values[4634]);
    // Scene 3 must differ from the default fader value; otherwise the check above would also pass
    // if the call had done nothing.
    EXPECT_NE(mixer.param(4634), 1200);
    auto rep = of(poll_at(now), CMD_PARAM_REPORT);
    ASSERT_EQ(rep.size(), 1u);
    // The report names just the new scene number, not the thousands of values that changed with
    // it. The console has to read those itself.
    EXPECT_EQ(payload_of(rep[0]), pairs({{SIM_PARAM_SCENE, 3}}));
    // Scenes run from 1 to 16, and a number on either side gets no answer.
    EXPECT_TRUE(send(CMD_SCENE_CALL, {0}).empty());
    EXPECT_TRUE(send(CMD_SCENE_CALL, {17}).empty());
}

TEST_F(SimMixerTest, SceneSaveThenCallRestoresTheSavedState) {
    mixer.set_param_quiet(4634, 321);
    send(CMD_STRIP_NAME_SET, {2, 'S', 'a', 'x'});
    SimOut out = send(CMD_SCENE_SAVE, {9});
    ASSERT_EQ(of(out, CMD_SCENE_SAVE).size(), 1u);
    // Calling another scene first displaces the fader and the name. The two checks that follow
    // prove it, so the later match can only come from scene 9.
    send(CMD_SCENE_CALL, {1});
    EXPECT_NE(mixer.param(4634), 321);
    EXPECT_NE(mixer.strip_name(2), "Sax");
    send(CMD_SCENE_CALL, {9});
    EXPECT_EQ(mixer.param(4634), 321);
    EXPECT_EQ(mixer.strip_name(2), "Sax");
}

TEST_F(SimMixerTest, ReportsAreRetriedUntilEchoedAndNewerValuesWin) {
    mixer.mixer_set(4634, 100);
    auto first = of(poll_at(1000), CMD_PARAM_REPORT);
    ASSERT_EQ(first.size(), 1u);
    // One millisecond before the interval is over nothing is sent; at exactly the interval the
    // retry goes out.
    EXPECT_TRUE(of(poll_at(1000 + SIM_REPORT_RETRY_MS - 1), CMD_PARAM_REPORT).empty());
    EXPECT_EQ(of(poll_at(1000 + SIM_REPORT_RETRY_MS), CMD_PARAM_REPORT).size(), 1u);
    // A newer value replaces the unacknowledged older one: a late retry can never undo it.
    mixer.mixer_set(4634, 200);
    SimOut again = poll_at(2000);
    auto reports = of(again, CMD_PARAM_REPORT);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(payload_of(reports[0]), pairs({{4634, 200}}));
    // The console's echo ends the retries.
    SimOut none;
    // A console acknowledges a report by sending the same frame back. The mixer must not answer
    // that, or the two sides would echo each other without end.
    mixer.on_frame(reports[0].data(), reports[0].size(), 2001, none, false, CONSOLE);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(mixer.pending_reports(), 0u);
    EXPECT_EQ(mixer.stats().reports_acked, 1u);

    // Never echoed: given up after the last try.
    mixer.mixer_set(1, 1);
    int sent = 0;
    // Polls every 10 ms for three intervals longer than the permitted tries need, so a try too
    // many would be counted. The total includes the first sending.
    for (uint32_t t = 10000; t < 10000 + SIM_REPORT_RETRY_MS * (SIM_REPORT_TRIES + 3); t += 10)
        sent += static_cast<int>(of(poll_at(t), CMD_PARAM_REPORT).size());
    EXPECT_EQ(sent, SIM_REPORT_TRIES);
    EXPECT_EQ(mixer.stats().reports_given_up, 1u);
}

TEST_F(SimMixerTest, SceneExportReadsValuesTextsAndName) {
    // Puts a marker in the last valid index, so that the end of the table can be told from the
    // zero padding after it.
    mixer.scene_mut(4).values[5940] = 0xBEEF;
    // The request is scene, count and a two-byte start index. The answer repeats these four bytes
    // and adds two for each value: 4 + 60 * 2 = 124.
    SimOut out = send(CMD_SCENE_VALUES_GET, {4, 60, 0x17, 0x10}); // start 5904
    ASSERT_EQ(out.size(), 1u);
    Bytes p = payload_of(out[0]);
    ASSERT_EQ(p.size(), 4u + 120);
    EXPECT_EQ(Bytes(p.begin(), p.begin() + 4), (Bytes{4, 60, 0x17, 0x10}));
    // Index 5940 is 36 words after the start at 5904, so its value lies at byte 4 + 72 = 76.
    EXPECT_EQ(be16(p, 4 + 2 * 36), 0xBEEF); // index 5940
    EXPECT_EQ(be16(p, 4 + 2 * 37), 0);      // past the last id
    // The export's last request (5941, 1) still gets its answer.
    out = send(CMD_SCENE_VALUES_GET, {4, 1, 0x17, 0x35});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(payload_of(out[0]), (Bytes{4, 1, 0x17, 0x35, 0, 0}));

    out = send(CMD_SCENE_TEXT_GET, {4, 0});
    // A text answer starts with the scene and strip numbers, so two bytes are skipped. The scene
    // name answer has only the scene number, hence one byte below.
    EXPECT_EQ(text_of(out[0]).substr(2), "Lead Vox");
    out = send(CMD_SCENE_NAME_GET, {4});
    EXPECT_EQ(text_of(out[0]).substr(1), "Theatre Act 1");
    EXPECT_TRUE(send(CMD_SCENE_TEXT_GET, {4, 64}).empty());
    // 60 values are the most one request may ask for; 61 gets no answer.
    EXPECT_TRUE(send(CMD_SCENE_VALUES_GET, {4, 61, 0, 0}).empty());
}

TEST_F(SimMixerTest, SceneImportIsCommittedOnlyByFinish) {
    // Scene 7, two values from index 10: 0x1234 goes to index 10 and 0x5678 to index 11. The
    // answer repeats the four header bytes without the values.
    Bytes set{7, 2, 0x00, 0x0A, 0x12, 0x34, 0x56, 0x78};
    SimOut out = send(CMD_SCENE_VALUES_SET, set);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(payload_of(out[0]), (Bytes{7, 2, 0x00, 0x0A}));
    out = send(CMD_SCENE_TEXT_SET, {7, 3, 'K', 'i', 'c', 'k', '2'});
    EXPECT_EQ(payload_of(out[0]), (Bytes{7, 3}));
    out = send(CMD_SCENE_NAME_SET, {7, 'N', 'e', 'w'});
    EXPECT_EQ(payload_of(out[0]), Bytes{7});
    // Not yet visible: an interrupted import leaves the stored scene whole.
    EXPECT_NE(mixer.scene(7).values[10], 0x1234);
    EXPECT_NE(mixer.mode_name(7), "New");

    out = send(CMD_SCENE_FINISH, {7});
    EXPECT_EQ(payload_of(out[0]), Bytes{7});
    EXPECT_EQ(mixer.scene(7).values[10], 0x1234);
    EXPECT_EQ(mixer.scene(7).values[11], 0x5678);
    EXPECT_EQ(mixer.scene(7).texts[3], "Kick2");
    EXPECT_EQ(mixer.mode_name(7), "New");
    // A repeated finish (its first answer was lost) is answered again and changes nothing.
    EXPECT_EQ(send(CMD_SCENE_FINISH, {7}).size(), 1u);
    // A values frame shorter than its count says is refused.
    EXPECT_TRUE(send(CMD_SCENE_VALUES_SET, {7, 3, 0, 0, 1, 2}).empty());
}

struct TextCase {
    const char* name;
    uint8_t cmd;
    std::string request;
    std::string answer; // "" = no answer
};

TEST_F(SimMixerTest, TextCommands) {
    // The rows share one mixer and must stay in this order. The password change makes the old
    // password fail in the next row, and the last row reads back the device name set earlier and
    // the wired address left alone by the refused one.
    const TextCase cases[] = {
        {"device name and scene-key lock", CMD_TEXT_GET, "DEVNAME=\nCMD=SCENEKEYLOCK\nSCENEKEYLOCK=\n",
         "DEVNAME=TORVIKA Sim\nCMD=SCENEKEYLOCK\nSCENEKEYLOCK=0\n"},
        {"spaces and CR around keys", CMD_TEXT_GET, "  FW_VER =\r\nNOPE=\nLAYER=", "FW_VER=1.0.0\nLAYER=0\n"},
        {"unknown keys only: no answer", CMD_TEXT_GET, "NOPE=\n", ""},
        {"wrong old password", CMD_TEXT_SET, "CMD=CHGPWD\nPWD=000000\nNEWPWD=abc",
         "CMD=CHGPWD\nRESULT=FAIL\n"},
        {"password change", CMD_TEXT_SET, "CMD=CHGPWD\nPWD=123456\nNEWPWD=abc", "CMD=CHGPWD\nRESULT=OK\n"},
        {"lock with the old password fails", CMD_TEXT_SET, "CMD=CHGLOCK\nPWD=123456\nLOCK=ON",
         "CMD=CHGLOCK\nRESULT=FAIL\n"},
        {"lock", CMD_TEXT_SET, "CMD=CHGLOCK\nPWD=abc\nLOCK=ON", "CMD=CHGLOCK\nRESULT=OK\n"},
        {"device name set is echoed first", CMD_TEXT_SET, "DEVNAME=Stage Left", "DEVNAME=Stage Left\n"},
        {"wired settings, a bad address left out", CMD_TEXT_SET,
         "ETH_DHCP=off\nETH_IP=10.0.0.300\nETH_NETMASK=255.255.255.0\n",
         "ETH_DHCP=off\nETH_NETMASK=255.255.255.0\n"},
        {"nothing acceptable: no answer", CMD_TEXT_SET, "ETH_IP=1.2.3\nFW_VER=9\n", ""},
        {"read back", CMD_TEXT_GET,
         "DEVNAME=\nETH_IP=\nETH_DHCP=", "DEVNAME=Stage Left\nETH_IP=192.168.1.100\nETH_DHCP=off\n"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An answer carries the command of its request, so filtering by the same command finds it.
        auto answers = of(send(c.cmd, text_payload(c.request)), c.cmd);
        if (c.answer.empty()) {
            EXPECT_TRUE(answers.empty());
            continue;
        }
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(text_of(answers[0]), c.answer);
    }
    // These checks look at the state the whole table leaves behind: the changed password and the
    // lock that was switched on with it.
    EXPECT_EQ(mixer.password(), "abc");
    EXPECT_TRUE(mixer.locked());
    // The lock is reported so the console shows its lock screen.
    auto rep = of(poll_at(now), CMD_PARAM_REPORT);
    ASSERT_EQ(rep.size(), 1u);
    EXPECT_EQ(payload_of(rep[0]), pairs({{SIM_PARAM_LOCK, 1}}));
}

// The simulator's own copy of the Wi-Fi key rule, so that a fault in the console's check is
// not shared with the mixer it is tested against.
TEST_F(SimMixerTest, WifiKeysAreTakenOnlyAsTheWifiTakesThem) {
    // ap and sta say whether the key is accepted for the access point and for the station. The two
    // differ only for the empty key.
    struct KeyCase {
        const char* name;
        std::string key;
        // The non-ASCII key has eight characters of three UTF-8 bytes, 24 in all, so its length is
        // acceptable and only the character check can refuse it. The tab and DEL keys are nine
        // bytes long for the same reason. The tilde is the last printable ASCII character.
        bool ap, sta;
    } const cases[] = {
        {"empty: an open network, for the station only", "", false, true},
        {"seven characters", "seven77", false, false},
        {"eight characters", "eight888", true, true},
        {"63 printable characters", std::string(62, 'k') + "~", true, true},
        {"eight letters, not ASCII", "密码密码密码密码", false, false},
        {"a tab inside", "tab\tkey12", false, false},
        {"a DEL inside", "del\x7Fkey12", false, false},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Known values are put in first, so a refused key shows as the old value still in place.
        // Without them, a refusal could not be told from a key left over from the case before.
        mixer.set_text("AP_KEY", "before-ap");
        mixer.set_text("STA_KEY", "before-sta");
        // Both keys travel in one request, and a refused one does not hold back the other: with
        // the empty key the station takes it while the access point keeps its own.
        send(CMD_TEXT_SET, text_payload("AP_KEY=" + c.key + "\nSTA_KEY=" + c.key));
        EXPECT_EQ(mixer.text("AP_KEY"), c.ap ? c.key : "before-ap");
        EXPECT_EQ(mixer.text("STA_KEY"), c.sta ? c.key : "before-sta");
    }
}

TEST_F(SimMixerTest, LogMasksSecrets) {
    std::string log;
    mixer.set_log([&](const std::string& s) { log += s + "\n"; });
    send(CMD_TEXT_SET, text_payload("CMD=CHGPWD\nPWD=123456\nNEWPWD=hunter22"));
    send(CMD_TEXT_SET, text_payload("WIFI_MODE=sta\nSTA_SSID=Cafe\nSTA_KEY=topsecret"));
    EXPECT_EQ(log.find("123456"), std::string::npos);
    EXPECT_EQ(log.find("hunter22"), std::string::npos);
    EXPECT_EQ(log.find("topsecret"), std::string::npos);
    // Shows that the request really was logged. With an empty log the three checks above would
    // pass without proving anything.
    EXPECT_NE(log.find("STA_SSID=Cafe"), std::string::npos);
}

TEST_F(SimMixerTest, WifiListIsCountAndNulTerminatedNames) {
    mixer.wifi_networks() = {"A", "咖啡"};
    SimOut out = send(CMD_WIFI_LIST, {});
    ASSERT_EQ(out.size(), 1u);
    Bytes expect{2, 'A', 0};
    std::string cafe = "咖啡";
    expect.insert(expect.end(), cafe.begin(), cafe.end());
    expect.push_back(0);
    EXPECT_EQ(payload_of(out[0]), expect);
    // A list too long for one frame is cut at a whole name and the count matches.
    mixer.wifi_networks().assign(40, std::string(10, 'n'));
    Bytes p = payload_of(send(CMD_WIFI_LIST, {})[0]);
    EXPECT_EQ(p.size(), 1u + p[0] * 11u);
    EXPECT_LE(p.size(), FRAME_MAX_PAYLOAD);
}

TEST_F(SimMixerTest, PanelLightsAndFadersAreAcknowledgedAsApplied) {
    // Id 157 addresses light word 0 and id 107 fader 3. The fader's 0xC123 is stored and echoed as
    // 0x0123, without its top bits, and the unknown id 999 is missing from the echo.
    SimOut out = send(CMD_PANEL_LEDS, pairs({{157, 0x00FF}, {104 + 3, 0xC123}, {999, 1}}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(payload_of(out[0]), pairs({{157, 0x00FF}, {107, 0x0123}}));
    EXPECT_EQ(mixer.panel_light_word(0), 0x00FF);
    EXPECT_EQ(mixer.panel_fader_position(3), 0x0123);
}

TEST_F(SimMixerTest, PanelEventsAreRetriedUntilEchoed) {
    mixer.panel_key(51, true);
    mixer.panel_fader(2, 800);
    mixer.panel_encoder(0, -3);
    auto ev = of(poll_at(100), CMD_PANEL_EVENT);
    ASSERT_EQ(ev.size(), 3u);
    // Three events give three frames, in the order they happened. A pressed key sets the top bit
    // over its number, so key 51 is sent as 0x8033.
    EXPECT_EQ(payload_of(ev[0]), pairs({{1, 0x8000 | 51}}));
    EXPECT_EQ(payload_of(ev[1]), pairs({{4, 800}}));
    // The encoder's step is signed and travels in two's complement: -3 becomes 0xFFFD.
    EXPECT_EQ(payload_of(ev[2]), pairs({{53, 0xFFFD}}));
    for (const SimFrame& f : ev) {
        SimOut o;
        // Sending the frame back unchanged is the echo. The poll one retry interval after the
        // first sending then has nothing left to repeat.
        mixer.on_frame(f.data(), f.size(), 101, o, false, CONSOLE);
    }
    EXPECT_TRUE(of(poll_at(100 + SIM_REPORT_RETRY_MS), CMD_PANEL_EVENT).empty());
}

TEST_F(SimMixerTest, SerialPingOnlyOnTheSerialLine) {
    mixer.set_serial_ping(true);
    SimOut out;
    mixer.serial_poll(1000, out);
    ASSERT_EQ(out.size(), 1u);
    // The ping is compared as literal bytes, checksum included, so this check does not depend on
    // the frame helpers used elsewhere.
    EXPECT_EQ(out[0], (Bytes{0x80, 0x05, 0x06, 0x00, 0x00, 0x13, 0xC5}));
    // The first ping is still in out and would make the empty() check below fail.
    out.clear();
    mixer.serial_poll(1500, out);
    EXPECT_TRUE(out.empty()); // once a second
    const Bytes answer{0x80, 0x07, 0x06, 0x00, 0x00, 0x00, 0x00, 0x7F, 0x13};
    // The frame comes in as serial traffic. It is counted as a ping answer and gets no reply of
    // its own.
    mixer.on_frame(answer.data(), answer.size(), 1600, out, true);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(mixer.serial_ping_answers(), 1u);
}

// Whatever arrives with a valid checksum (short payloads, odd lengths, counts that lie), the
// mixer neither reads past the frame nor answers with a broken frame; the sanitizers watch.
TEST_F(SimMixerTest, ArbitraryPayloadsAreHandledSafely) {
    // The fixed seed and plain modulo arithmetic give the same sequence on every platform, because
    // the standard defines the output of mt19937 but not that of its distributions. A failure can
    // therefore be repeated.
    std::mt19937 rng(42);
    const uint8_t cmds[] = {CMD_HELLO,         CMD_SCENE_CALL,     CMD_PARAM_WRITE,      CMD_MODE_NAME_GET,
                            CMD_PARAM_READ,    CMD_MODE_NAME_SET,  CMD_SCENE_SAVE,       CMD_PARAM_REPORT,
                            CMD_MEDIA_CONTROL, CMD_STRIP_NAME_GET, CMD_STRIP_NAME_SET,   CMD_WIFI_LIST,
                            CMD_TEXT_GET,      CMD_TEXT_SET,       CMD_SCENE_VALUES_GET, CMD_SCENE_VALUES_SET,
                            CMD_SCENE_FINISH,  CMD_SCENE_TEXT_GET, CMD_SCENE_TEXT_SET,   CMD_PANEL_EVENT,
                            CMD_PANEL_LEDS,    CMD_SCENE_NAME_GET, CMD_SCENE_NAME_SET,   0x77};
    for (int i = 0; i < 20000; ++i) {
        // About one payload in 64 may be long, up to 252 bytes. The others have 0 to 11 bytes,
        // where headers are cut short and counts do not match.
        Bytes p(rng() % 64 == 0 ? rng() % 253 : rng() % 12);
        // A quarter of the bytes are below 20, so small counts and valid numbers turn up far more
        // often than with evenly spread bytes.
        for (auto& b : p) b = static_cast<uint8_t>(rng() % 4 == 0 ? rng() % 20 : rng());
        if (!p.empty() && rng() % 2) p[0] = static_cast<uint8_t>(1 + rng() % 16); // a valid scene often
        // send() checks the checksum of the answers, so the loop needs no expectation of its own.
        send(cmds[rng() % std::size(cmds)], p);
        // Polling now and then lets queued reports go out, be retried and expire between the
        // random frames. The clock moves 50 ms each time.
        if (i % 100 == 0) poll_at(now += 50);
    }
    // poll_at() does not check checksums itself, so the reports still waiting at the end are
    // checked here.
    for (const SimFrame& f : poll_at(now + 1000)) EXPECT_TRUE(frame_check(f.data(), f.size()));
}

} // namespace
