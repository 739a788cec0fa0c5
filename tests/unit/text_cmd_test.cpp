/*
 * Checks the KEY=VALUE text protocol in both directions. Requests leave as frames, which the
 * fixture captures, and answers are fed as plain blocks into text_answer and text_set_answer,
 * which pass them on to UI hooks replaced here by recorders. A settings block is remembered after
 * sending until an echo matches it or it grows too old in text_cmd_poll, so those tests move a
 * fake clock and poll by hand. Link, hooks and text command state are global, so the fixture
 * resets them for each test. The KvReader tests need none of this and parse strings directly.
 */
#include "app/protocol/text_cmd.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/base/config.h"
#include "app/model/lang.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/transport.h"
#include "app/protocol/ui_hooks.h"
#include "platform/posix/host_services.h"
#include "tests/support/sent_frames.h"

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Takes the reader by value, so the caller's position does not move. The result is a list and not
// a map, so the order of the lines and repeated keys would both show in a comparison.
Pairs read_all(KvReader r) {
    Pairs out;
    char k[KV_KEY_SIZE], v[KV_VALUE_SIZE];
    while (kv_next(r, k, sizeof k, v, sizeof v)) out.emplace_back(k, v);
    return out;
}

TEST(KvReader, Table) {
    // Lengths on both sides of the limit: 63 characters still fit the buffers of read_all with
    // their closing NUL, 64 do not. A line that is too long is dropped whole, never shortened, and
    // reading goes on with the next line.
    const std::string k63(63, 'K'), k64(64, 'K'), v63(63, 'v'), v64(64, 'v');
    struct Row {
        const char* name;
        std::string block;
        Pairs want;
    } rows[] = {
        {"two lines", "A=1\nB=2", {{"A", "1"}, {"B", "2"}}},
        {"spaces around key, = and before CR",
         "  ETH_IP  =  10.0.0.2  \r\nX=y\r\n",
         {{"ETH_IP", "10.0.0.2"}, {"X", "y"}}},
        {"query lines have empty values", "DEVNAME=\nFW_VER=", {{"DEVNAME", ""}, {"FW_VER", ""}}},
        {"lines without = are skipped", "junk\n\nA=1\n", {{"A", "1"}}},
        {"a line without a key is skipped", "=v\nA=1", {{"A", "1"}}},
        {"the value keeps later = signs", "PWD=a=b", {{"PWD", "a=b"}}},
        {"the value ends at CR", "A=1\r2\nB=3", {{"A", "1"}, {"B", "3"}}},
        {"63-character key and value fit", k63 + "=" + v63, {{k63, v63}}},
        {"64-character key is skipped", k64 + "=1\nA=2", {{"A", "2"}}},
        {"64-character value is skipped", "A=" + v64 + "\nB=2", {{"B", "2"}}},
        {"empty block", "", {}},
    };
    for (const Row& r : rows) EXPECT_EQ(read_all(kv_reader(r.block.c_str())), r.want) << r.name;
}

TEST(KvReader, NeverReadsPastTheGivenSizeOrANul) {
    const char data[] = {'A', '=', '1', '\n', 'B', '=', '2', '\n', 'C', '=', '3'};
    // The array has no closing NUL, so the size is the only bound. Six bytes end right after "B=",
    // which gives B an empty value; the '2' behind the limit must not show up.
    EXPECT_EQ(read_all(kv_reader(data, 6)), (Pairs{{"A", "1"}, {"B", ""}}));
    const char with_nul[] = "A=1\nB=2\0C=3";
    // sizeof covers 12 bytes here, C=3 included, but the NUL after B=2 ends the block first.
    EXPECT_EQ(read_all(kv_reader(with_nul, sizeof with_nul)), (Pairs{{"A", "1"}, {"B", "2"}}));
}

TEST(KvReader, FindSearchesFromTheStartAndKeepsThePosition) {
    // One character more than kv_find accepts for a key, yet short enough for the buffer passed to
    // kv_next.
    const std::string long_key(32, 'L');
    const std::string block = "CMD=CHGPWD\n" + long_key + "=x\nRESULT=OK\n";
    KvReader r = kv_reader(block.c_str());
    char k[KV_KEY_SIZE], v[KV_VALUE_SIZE];
    ASSERT_TRUE(kv_next(r, k, sizeof k, v, sizeof v));
    ASSERT_TRUE(kv_next(r, k, sizeof k, v, sizeof v)); // the long key fits kv_next's buffer
    // Both CMD and the long key are already behind this position. kv_find must still find CMD, and
    // must leave the position alone so that a kv_next loop can look up other keys on the way.
    const size_t pos = r.pos;
    EXPECT_TRUE(kv_find(r, "CMD", v, sizeof v));
    EXPECT_STREQ(v, "CHGPWD");
    EXPECT_TRUE(kv_find(r, "RESULT", v, sizeof v));
    EXPECT_STREQ(v, "OK");
    EXPECT_FALSE(kv_find(r, long_key.c_str(), v, sizeof v)) << "keys looked up by name fit 31 characters";
    EXPECT_FALSE(kv_find(r, "MISSING", v, sizeof v));
    // "CHGPWD" needs seven bytes with its NUL. A value too long for the buffer counts as not found
    // instead of being cut short.
    char tiny[2];
    EXPECT_FALSE(kv_find(r, "CMD", tiny, sizeof tiny));
    EXPECT_EQ(r.pos, pos);
}

// Toasts and page calls go into separate lists, so a test can check the order within each list but
// not between a toast and a call.
class TextCmd : public ::testing::Test {
protected:
    struct Toast {
        std::string text;
        uint16_t color;
        uint32_t ms;
        // Lets EXPECT_EQ compare whole lists of toasts by text, colour and duration.
        bool operator==(const Toast&) const = default;
    };
    void SetUp() override {
        link_reset();
        link_type = LINK_NONE;
        ui_hooks_reset();
        dc_init();
        text_cmd_reset();
        sent_ = std::make_unique<SentFrames>();
        UiHooks& h = ui_hooks();
        h.toast = [this](const std::string& t, uint16_t c, uint32_t ms) { toasts_.push_back({t, c, ms}); };
        h.system_page_set_device_name = [this](const std::string& n) { calls_.push_back("name:" + n); };
        h.system_page_set_firmware = [this](const std::string& v) { calls_.push_back("fw:" + v); };
        h.network_page_apply_key = [this](const std::string& k, const std::string& v) {
            calls_.push_back("net:" + k + "=" + v);
        };
        h.password_dialog_close = [this] { calls_.push_back("close password"); };
        h.factory_reset_dialog_close = [this] { calls_.push_back("close reset"); };
        // Flattens a notice into one string: "saved" or "no answer", then " -KEY" for each key
        // left out, in the order given. An echo that lacks the access point name becomes "saved
        // -AP_SSID".
        h.network_saved_notice = [this](const std::vector<std::string>& refused, bool answered) {
            std::string c = answered ? "saved" : "no answer";
            for (const std::string& k : refused) c += " -" + k;
            calls_.push_back(c);
        };
    }
    void TearDown() override {
        // The hooks capture this fixture, so they have to go before it is destroyed; a later call
        // through them would reach a dead object.
        ui_hooks_reset();
        sent_.reset();
        link_reset();
    }
    // Returns the texts in sending order, so comparing the list also checks that blocks leave in
    // the order they were requested.
    std::vector<std::string> texts(uint8_t cmd) const {
        std::vector<std::string> out;
        for (const auto& f : sent_->with_cmd(cmd)) out.push_back(SentFrames::text_of(f));
        return out;
    }
    std::unique_ptr<SentFrames> sent_; // after link_reset, which removes any tap
    std::vector<Toast> toasts_;
    std::vector<std::string> calls_;
};

TEST_F(TextCmd, SetBlocksAreLimitedTo249Bytes) {
    EXPECT_TRUE(text_set(std::string(249, 'a').c_str()));
    // A block one byte too long is neither cut nor split: the list below still holds just the
    // first one.
    EXPECT_FALSE(text_set(std::string(250, 'a').c_str()));
    ASSERT_EQ(texts(CMD_TEXT_SET).size(), 1u);
    EXPECT_EQ(texts(CMD_TEXT_SET)[0].size(), 249u);
}

TEST_F(TextCmd, QueriesGoOutUnchanged) {
    text_query("LAYER=");
    // Sends the three middle blocks of the list below: wired, then names, then wireless keys.
    network_query();
    text_query_system();
    EXPECT_EQ(texts(CMD_TEXT_GET),
              (std::vector<std::string>{
                  "LAYER=",
                  "ETH_DHCP=\nETH_IP=\nETH_NETMASK=\nETH_GATEWAY=\nETH_DNS=\n",
                  "AP_SSID=\nSTA_SSID=\nAPIP=\nDOMAIN=\n",
                  "WIFI_MODE=\nWIFI_DHCP=\nWIFI_IP=\nWIFI_NETMASK=\nWIFI_GATEWAY=\nWIFI_DNS=\nWIFI_STATE=\n",
                  "DEVNAME=\nFW_VER=\nFW_BUILD=",
              }));
}

TEST_F(TextCmd, ParamWriteNowSendsOnePairAtOnce) {
    factory_reset_send();
    param_write_now(0x1234, 0xBEEF);
    ASSERT_EQ(sent_->size(), 2u);
    // The parameter number 55 and the value take two bytes each, high byte first.
    const uint8_t reset[] = {0x00, 55, cfg::FACTORY_RESET_MAGIC >> 8, cfg::FACTORY_RESET_MAGIC & 0xFF};
    uint8_t want[9];
    // Four payload bytes make a frame of nine: three bytes before the payload, the last of them
    // the command, and two after it. That is why the checks below look at index 2 and at indexes 3
    // to 6.
    ASSERT_EQ(frame_build(want, sizeof want, CMD_PARAM_WRITE, reset, 4), 9u);
    EXPECT_EQ((*sent_)[0], std::vector<uint8_t>(want, want + 9));
    EXPECT_EQ((*sent_)[1][2], CMD_PARAM_WRITE);
    EXPECT_EQ(std::vector<uint8_t>((*sent_)[1].begin() + 3, (*sent_)[1].begin() + 7),
              (std::vector<uint8_t>{0x12, 0x34, 0xBE, 0xEF}));
}

TEST_F(TextCmd, PageRequestsSendTheirBlocks) {
    EXPECT_TRUE(text_set_device_name("Stage A"));
    // The DHCP text is passed on as given: "0" becomes ETH_DHCP=0 here, and "off" becomes
    // WIFI_DHCP=off further down.
    EXPECT_TRUE(text_set_wired("0", "10.0.0.2", "255.255.255.0", "10.0.0.1", "10.0.0.1"));
    EXPECT_TRUE(text_set_station("hall", "k3y"));
    EXPECT_TRUE(text_set_access_point("Stage AP", "12345678"));
    EXPECT_TRUE(text_set_station_address("off", "10.1.0.5", "255.255.0.0", "10.1.0.1", "8.8.4.4"));
    EXPECT_TRUE(text_change_password("old", "new"));
    // Checked just before the lock request, so the pending read seen afterwards can only come from
    // that request.
    EXPECT_FALSE(dc_read_pending(5291));
    EXPECT_TRUE(text_set_lock("pw", true));
    EXPECT_TRUE(dc_read_pending(5291)) << "the lock parameter is read back";
    EXPECT_TRUE(text_set_lock("pw", false));
    EXPECT_EQ(texts(CMD_TEXT_SET),
              (std::vector<std::string>{
                  "DEVNAME=Stage A",
                  "ETH_DHCP=0\nETH_IP=10.0.0.2\nETH_NETMASK=255.255.255.0\nETH_GATEWAY=10.0.0.1\n"
                  "ETH_DNS=10.0.0.1\n",
                  "WIFI_MODE=sta\nSTA_SSID=hall\nSTA_KEY=k3y\n",
                  "WIFI_MODE=ap\nAP_SSID=Stage AP\nAP_KEY=12345678\n",
                  "WIFI_MODE=sta\nWIFI_DHCP=off\nWIFI_IP=10.1.0.5\nWIFI_NETMASK=255.255.0.0\nWIFI_GATEWAY=10."
                  "1.0.1\n"
                  "WIFI_DNS=8.8.4.4\n",
                  "CMD=CHGPWD\nPWD=old\nNEWPWD=new",
                  "CMD=CHGLOCK\nPWD=pw\nLOCK=ON",
                  "CMD=CHGLOCK\nPWD=pw\nLOCK=OFF",
              }));
}

// A typed value can never smuggle a line (a key or a command) into the block.
TEST_F(TextCmd, ValuesWithLineBreaksAreRefused) {
    EXPECT_FALSE(text_set_device_name("x\nCMD=RESET"));
    EXPECT_FALSE(text_change_password("old", "new\nLOCK=OFF"));
    EXPECT_FALSE(text_set_lock("pw\n", true));
    EXPECT_FALSE(text_set_device_name(nullptr));
    // The settings blocks name the key they refused, so the page can say which field it was.
    struct Row {
        const char* name;
        std::function<bool(std::string*)> send;
        // The key expected in the out parameter; empty when the block as a whole is refused and
        // not one field.
        const char* refused;
    } rows[] = {
        {"wired address", [](std::string* k) { return text_set_wired("off", "1.2.3.4\r", "m", "g", "d", k); },
         "ETH_IP"},
        {"station ssid", [](std::string* k) { return text_set_station("ssid\nWIFI_MODE=ap", "k", k); },
         "STA_SSID"},
        {"access point key", [](std::string* k) { return text_set_access_point("ap", "12345678\n", k); },
         "AP_KEY"},
        {"station dns",
         [](std::string* k) { return text_set_station_address("on", "a", "b", "c", "8.8.8.8\nX=1", k); },
         "WIFI_DNS"},
        {"too long for one block",
         [](std::string* k) { return text_set_access_point(std::string(240, 's').c_str(), "12345678", k); },
         ""},
    };
    for (const Row& r : rows) {
        // A start value that shows whether the call wrote the key at all. The access point with a
        // 240-character name must turn it into an empty string: its block would take 13 + 249 + 16
        // = 278 bytes, over the limit of 249.
        std::string key = "unset";
        EXPECT_FALSE(r.send(&key)) << r.name;
        EXPECT_EQ(key, r.refused) << r.name;
    }
    EXPECT_EQ(sent_->size(), 0u);
    EXPECT_FALSE(dc_read_pending(5291));
    FakeTick clock;
    clock.advance(TEXT_ECHO_TIMEOUT_MS);
    text_cmd_poll(tick_ms());
    EXPECT_TRUE(calls_.empty()) << "a block never sent waits for no echo";
}

// The mixer echoes only the lines it took: the notice names the ones it left out.
TEST_F(TextCmd, EchoesAreComparedWithTheKeysSent) {
    FakeTick clock;
    // Both blocks are in flight before the first answer arrives, so each echo has to be matched to
    // its own block.
    ASSERT_TRUE(text_set_wired("off", "10.0.0.2", "255.255.255.0", "10.0.0.1", "8.8.8.8"));
    ASSERT_TRUE(text_set_access_point("", "12345678"));
    // Answers arrive in order; the access point's echo lacks the empty name.
    text_set_answer("ETH_DHCP=off\nETH_IP=10.0.0.2\nETH_NETMASK=255.255.255.0\nETH_GATEWAY=10.0.0.1\n"
                    "ETH_DNS=8.8.8.8\n");
    text_set_answer("WIFI_MODE=ap\nAP_KEY=12345678\n");
    EXPECT_EQ(calls_, (std::vector<std::string>{"saved", "saved -AP_SSID"}));

    calls_.clear();
    ASSERT_TRUE(text_set_station_address("off", "10.1.0.5", "255.255.0.0", "10.1.0.1", "8.8.4.4"));
    // One millisecond short of the timeout is still silent; the report comes once the age reaches
    // the timeout exactly.
    clock.advance(TEXT_ECHO_TIMEOUT_MS - 1);
    text_cmd_poll(tick_ms());
    EXPECT_TRUE(calls_.empty());
    clock.advance(1);
    text_cmd_poll(tick_ms());
    EXPECT_EQ(calls_, (std::vector<std::string>{"no answer -WIFI_MODE -WIFI_DHCP -WIFI_IP -WIFI_NETMASK "
                                                "-WIFI_GATEWAY -WIFI_DNS"}))
        << "a mixer that refused every line sends nothing";
    // A block without an answer is reported once, however often the poll runs afterwards.
    text_cmd_poll(tick_ms());
    EXPECT_EQ(calls_.size(), 1u);

    calls_.clear();
    // The wired block was settled by its echo above, and the station address block has no ETH_IP,
    // so nothing is left for this line to match.
    text_set_answer("ETH_IP=10.0.0.9\n");
    EXPECT_TRUE(calls_.empty()) << "an echo of nothing sent is no save";
}

// Several blocks in flight, lost and late echoes: each echo is reported against the block it
// answers, and only that.
TEST_F(TextCmd, EchoesFindTheBlockTheyAnswer) {
    FakeTick clock;
    auto wait = [&](uint32_t ms) {
        clock.advance(ms);
        text_cmd_poll(tick_ms());
    };
    const char* const station_address_echo =
        "WIFI_MODE=sta\nWIFI_DHCP=on\nWIFI_IP=0.0.0.0\nWIFI_NETMASK=0.0.0.0\nWIFI_GATEWAY=0.0.0.0\n"
        "WIFI_DNS=8.8.8.8\nRESULT=OK\n"; // a result line is no key of the block
    struct Row {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> want;
    } rows[] = {
        {"the station's echo is lost, the station address's arrives",
         [&] {
             // Both blocks contain WIFI_MODE=sta, so the mode cannot tell them apart. The address
             // keys are in the second block alone, which therefore takes the echo; the first goes
             // on waiting and times out.
             text_set_station("Cafe", "latte-1234");
             text_set_station_address("on", "0.0.0.0", "0.0.0.0", "0.0.0.0", "8.8.8.8");
             text_set_answer(station_address_echo);
             wait(TEXT_ECHO_TIMEOUT_MS);
         },
         {"saved", "no answer -WIFI_MODE -STA_SSID -STA_KEY"}},
        {"an echo of the mode alone goes to the block of that mode",
         [&] {
             // Both blocks have the key WIFI_MODE, so its value decides: "sta" rules out the
             // access point block, although that was sent first. That block stays open without a
             // report, because no time passes in this row.
             text_set_access_point("Stage", "12345678");
             text_set_station("Cafe", "latte-1234");
             text_set_answer("WIFI_MODE=sta\n");
         },
         {"saved -STA_SSID -STA_KEY"}},
        {"a late, partial echo names what the mixer left out",
         [&] {
             // The timeout reports every key as unanswered but does not forget the block, so the
             // late echo still brings a second notice with the missing name.
             text_set_access_point("Stage", "12345678");
             wait(TEXT_ECHO_TIMEOUT_MS);
             text_set_answer("WIFI_MODE=ap\nAP_KEY=12345678\n");
         },
         {"no answer -WIFI_MODE -AP_SSID -AP_KEY", "saved -AP_SSID"}},
        {"an echo of nothing sent", [&] { text_set_answer("WIFI_MODE=ap\nAP_SSID=Stage\n"); }, {}},
        {"an echo later than a block is kept",
         [&] {
             // By this age the block is not only reported but dropped, so even a complete echo
             // finds nothing to match.
             text_set_access_point("Stage", "12345678");
             wait(TEXT_ECHO_KEEP_MS);
             text_set_answer("WIFI_MODE=ap\nAP_SSID=Stage\nAP_KEY=12345678\n");
         },
         {"no answer -WIFI_MODE -AP_SSID -AP_KEY"}},
    };
    for (const Row& r : rows) {
        // Blocks that a row leaves open would otherwise catch the echoes of the next one; the row
        // that sends nothing depends on an empty start.
        text_cmd_reset();
        calls_.clear();
        r.act();
        EXPECT_EQ(calls_, r.want) << r.name;
    }
}

TEST_F(TextCmd, AnswersReachTheirPages) {
    text_answer(
        " DEVNAME = Stage A \r\nFW_VER=1.2.3\nFW_BUILD=77\nLAYER=2\nETH_IP = 10.0.0.2\nbad line\nCMD=X\n");
    // The spaces and the CR around keys and values are gone. FW_BUILD and LAYER reach none of the
    // recorded hooks, while CMD=X goes to the network page just like an address key.
    EXPECT_EQ(calls_,
              (std::vector<std::string>{"name:Stage A", "fw:1.2.3", "net:ETH_IP=10.0.0.2", "net:CMD=X"}));
    EXPECT_EQ(sent_->size(), 0u);
    EXPECT_EQ(text_device_name(), "Stage A") << "kept for the link health panel";
}

TEST_F(TextCmd, AnUnnamedMixerIsGivenTheProductName) {
    // The replacement name goes to the page, is kept as the device name and is written back to the
    // mixer, which is the one case here where an answer causes a send.
    text_answer("DEVNAME=unnamed");
    EXPECT_EQ(calls_, (std::vector<std::string>{std::string("name:") + cfg::PRODUCT_NAME}));
    EXPECT_EQ(text_device_name(), cfg::PRODUCT_NAME);
    EXPECT_EQ(texts(CMD_TEXT_SET), (std::vector<std::string>{std::string("DEVNAME=") + cfg::PRODUCT_NAME}));
}

TEST_F(TextCmd, SetAnswers) {
    // G marks success and R failure.
    const uint16_t G = 0x07E0, R = 0xF800;
    const std::string reset_ok =
        "Factory settings restored successfully!\nThe device will restart automatically.";
    struct Row {
        const char* name;
        const char* block;
        // Both lists are complete, so an empty one demands silence: an accepted lock shows no
        // toast, and an unknown command does nothing even with RESULT=OK.
        std::vector<Toast> toasts;
        std::vector<std::string> calls;
    } rows[] = {
        {"password changed",
         "CMD=CHGPWD\nRESULT=OK",
         {{tr("CHANGE PASSWORD SUCCESS!"), G, 1500}},
         {"close password"}},
        {"password refused", "CMD=CHGPWD\nRESULT=ERR", {{tr("CHANGE PASSWORD FAIL!"), R, 1500}}, {}},
        {"password answer without result", "CMD=CHGPWD", {{tr("CHANGE PASSWORD FAIL!"), R, 1500}}, {}},
        {"lock accepted", "CMD=CHGLOCK\nRESULT=OK", {}, {}},
        {"lock refused", "CMD=CHGLOCK\nRESULT=BADPWD", {{tr("FAIL!"), R, 1500}}, {}},
        {"factory reset done", "CMD=RESET\nRESULT=OK", {{tr(reset_ok.c_str()), G, 5000}}, {"close reset"}},
        {"factory reset refused", "CMD=RESET\nRESULT=NO", {{tr("FAIL!"), R, 1500}}, {}},
        {"network echo of no block sent", "ETH_IP=10.0.0.2\nRESULT=OK\n", {}, {}},
        {"name change shows the name the mixer took", "DEVNAME=Stage\nRESULT=OK", {}, {"name:Stage"}},
        {"unknown command", "CMD=FOO\nRESULT=OK", {}, {}},
    };
    for (const Row& r : rows) {
        toasts_.clear();
        calls_.clear();
        // For the password, lock and reset commands, whatever is not RESULT=OK counts as failure;
        // the password row without a result shows that a missing one does too. A refusal brings a
        // toast but no close call for the dialog.
        text_set_answer(r.block);
        EXPECT_EQ(toasts_, r.toasts) << r.name;
        EXPECT_EQ(calls_, r.calls) << r.name;
    }
}

TEST_F(TextCmd, SceneKeyLockFollowsTheAnswers) {
    struct Row {
        const char* name;
        bool set_answer;
        const char* block;
        bool locked;
    } rows[] = {
        {"set answer 1", true, "CMD=SCENEKEYLOCK\nSCENEKEYLOCK=1\n", true},
        {"set answer 0", true, "CMD=SCENEKEYLOCK\nSCENEKEYLOCK=0\n", false},
        {"set answer on, any case", true, "CMD=SCENEKEYLOCK\nSCENEKEYLOCK= on \n", true},
        {"get answer OFF", false, "CMD=SCENEKEYLOCK\nSCENEKEYLOCK=OFF\n", false},
        {"get answer ON", false, "CMD=SCENEKEYLOCK\nSCENEKEYLOCK=ON\n", true},
        {"other text", true, "CMD=SCENEKEYLOCK\nSCENEKEYLOCK=yes\n", false},
    };
    for (const Row& r : rows) {
        // Starting from the opposite state makes a block that changes nothing fail its row. The
        // text "yes" thus has to unlock a locked state, not merely be ignored.
        scene_keys_set_locked(!r.locked);
        if (r.set_answer) {
            text_set_answer(r.block);
        } else {
            // Answers to a get and to a set lead to the same lock state, so the flag follows the
            // mixer whichever way it reports.
            text_answer(r.block);
        }
        EXPECT_EQ(scene_keys_locked(), r.locked) << r.name;
    }
}

} // namespace
