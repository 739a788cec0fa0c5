// The network settings page against the simulator: what the mixer reports shows, typed settings
// are checked before they leave, reach the mixer after the warning, and the notice says what the
// mixer really saved.
#include "tests/pages/page_rig.h"

#include "app/protocol/text_cmd.h"
#include "platform/qt/edit_box.h"
#include "ui/framework/text_entry.h"
#include "ui/pages/network.h"
#include "ui/pages/setting.h"
#include "ui/widgets/button.h"
#include "ui/widgets/entry_field.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

constexpr uint32_t WAIT_MS = 3000;

// Each test gets a new rig, and SetUp leaves the network page on screen with the mixer's wired
// address loaded. The tests then use the widgets through p and compare three views: the notice on
// the page, the frames in rig->sent and the texts the simulated mixer holds.
class NetworkPage : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<PageRig>();
        // A fatal assertion in SetUp makes gtest skip the test body, so no test runs with a null p
        // or without the page shown.
        ASSERT_TRUE(rig->started);
        text_cmd_reset();
        ASSERT_TRUE(rig->sync());
        setting_page_open(PAGE_NETWORK - PAGE_SET_SCENE); // the menu lists ids 15..20 in order
        rig->pump();
        ASSERT_NE(page_find_shown(page_root(), PAGE_NETWORK), nullptr);
        p = network_page_parts();
        ASSERT_NE(p, nullptr);
        // The three queries on show bring the mixer's settings.
        ASSERT_TRUE(rig->pump_until([&] { return p->lan[0]->text() == "192.168.1.100"; }, WAIT_MS));
    }
    // Text entry is driven through free functions and not through the rig, so an entry left open
    // by a test that stopped early has to be dropped here before the next one.
    void TearDown() override { text_entry_reset(); }
    void tap(QWidget* w) { click(w, w->rect().center()); }
    // Taps the field and types the text, as an operator does.
    void type(EntryField* f, const char* text) {
        tap(f);
        // A fatal failure here leaves only this helper; the calling test goes on with the old text
        // in the field.
        ASSERT_TRUE(text_entry_active());
        // setText replaces the whole content, so it does not matter what the field opened with.
        host_edit()->setText(QString::fromUtf8(text));
        text_entry_commit();
    }
    // Reads what the mixer holds, not what the page shows, so a save is proved only when the text
    // has arrived there.
    std::string sim_text(const char* key) {
        return rig->sim.with_mixer([&](SimMixer& m) { return m.text(key); });
    }
    // Waits, because a result that depends on the mixer's echo comes later. Refusals by the page
    // itself appear at once, and the tests compare those with network_page_notice() directly.
    bool notice_is(const QString& text) {
        return rig->pump_until([&] { return network_page_notice() == text; }, WAIT_MS);
    }
    // Counts the set frames in rig->sent. Tests take the count before an action and compare it
    // afterwards, so frames sent earlier do no harm.
    size_t text_sets() { return rig->sent_cmd(CMD_TEXT_SET).size(); }
    void confirm_warning() {
        ASSERT_TRUE(p->warning->isVisible()) << "the warning comes first";
        tap(p->warning_ok);
    }
    std::unique_ptr<PageRig> rig;
    // Points at the page's own parts and is not owned here. Tests fetch it again after reopening
    // the page or refilling the network list.
    const NetworkPageParts* p = nullptr;
};

TEST_F(NetworkPage, EachQueryOnShowBringsItsSection) {
    // The mixer's settings, none of them the page's starting texts, in all three answers.
    rig->sim.with_mixer([](SimMixer& m) {
        const std::pair<const char*, const char*> texts[] = {{"ETH_DHCP", "off"},
                                                             {"ETH_IP", "10.9.8.7"},
                                                             {"ETH_NETMASK", "255.255.0.0"},
                                                             {"ETH_GATEWAY", "10.9.0.1"},
                                                             {"ETH_DNS", "9.9.9.9"},
                                                             {"AP_SSID", "FOH-AP"},
                                                             {"STA_SSID", "Venue"},
                                                             {"APIP", "192.168.77.1"},
                                                             {"DOMAIN", "desk.stage"},
                                                             {"WIFI_MODE", "sta"},
                                                             {"WIFI_DHCP", "off"},
                                                             {"WIFI_IP", "172.20.0.9"},
                                                             {"WIFI_NETMASK", "255.255.255.0"},
                                                             {"WIFI_GATEWAY", "172.20.0.1"},
                                                             {"WIFI_DNS", "1.1.1.1"},
                                                             {"WIFI_STATE", "up"}};
        for (const auto& [k, v] : texts) m.set_text(k, v);
    });
    // Drops the queries sent during SetUp, so that the list compared below holds only those of the
    // second showing.
    rig->sent.clear();
    // The argument is a position in the menu, and 0 is PAGE_SET_SCENE. Going there takes the
    // network page off the screen, so the next call really shows it again.
    setting_page_open(0);
    setting_page_open(PAGE_NETWORK - PAGE_SET_SCENE); // shown again: the queries go out again
    p = network_page_parts();
    // Waits for the last key of each query: ETH_DNS, DOMAIN and WIFI_STATE. Once all three are in,
    // the checks below can read the page without waiting.
    ASSERT_TRUE(rig->pump_until(
        [&] {
            return p->lan[3]->text() == "9.9.9.9" && p->ap_url->text() == "URL: http://desk.stage/" &&
                   network_page_wifi_up();
        },
        WAIT_MS));
    std::vector<std::string> queries;
    // Keeps only the text of the frame by cutting three bytes in front and two behind.
    for (const auto& f : rig->sent_cmd(CMD_TEXT_GET)) queries.emplace_back(f.begin() + 3, f.end() - 2);
    // One frame per section, in this order. A query is written like a setting with nothing after
    // the equals sign, one key to a line.
    EXPECT_EQ(
        queries,
        (std::vector<std::string>{
            "ETH_DHCP=\nETH_IP=\nETH_NETMASK=\nETH_GATEWAY=\nETH_DNS=\n",
            "AP_SSID=\nSTA_SSID=\nAPIP=\nDOMAIN=\n",
            "WIFI_MODE=\nWIFI_DHCP=\nWIFI_IP=\nWIFI_NETMASK=\nWIFI_GATEWAY=\nWIFI_DNS=\nWIFI_STATE=\n"}))
        << "the keys themselves are never asked for";

    // Wired.
    EXPECT_FALSE(p->lan_dhcp->isChecked());
    EXPECT_TRUE(p->lan[0]->isEnabled());
    EXPECT_EQ(p->lan[0]->text(), "10.9.8.7");
    EXPECT_EQ(p->lan[1]->text(), "255.255.0.0");
    EXPECT_EQ(p->lan[2]->text(), "10.9.0.1");
    // Access point and station names.
    EXPECT_EQ(p->ap_ssid->text(), "FOH-AP");
    EXPECT_TRUE(p->ap_key->text().isEmpty()) << "the key is never shown";
    EXPECT_EQ(p->ap_ip->text(), "IP: 192.168.77.1");
    EXPECT_EQ(p->ap_url->text(), "URL: http://desk.stage/");
    EXPECT_EQ(p->sta_ssid->text(), "Venue");
    // Wireless.
    EXPECT_TRUE(p->station->isChecked());
    EXPECT_FALSE(p->ap->isChecked());
    EXPECT_TRUE(p->wifi_state->isVisible()) << "station mode";
    EXPECT_FALSE(p->sta_dhcp->isChecked());
    EXPECT_EQ(p->sta[0]->text(), "172.20.0.9");
    EXPECT_EQ(p->sta[1]->text(), "255.255.255.0");
    EXPECT_EQ(p->sta[2]->text(), "172.20.0.1");
    EXPECT_EQ(p->sta[3]->text(), "1.1.1.1");

    network_page_apply_key("DOMAIN", "");
    EXPECT_EQ(p->ap_url->text(), "URL: ");
    network_page_apply_key("WIFI_MODE", "ap");
    EXPECT_FALSE(p->wifi_state->isVisible()) << "access point mode";
}

// The box can change in two ways, by the mixer's report or by a click. Both enable or disable the
// fields, but only the click may overwrite what was typed.
TEST_F(NetworkPage, DhcpSwitchEnablesTheFieldsAndOnlyAClickResetsThem) {
    for (EntryField* f : p->lan) EXPECT_FALSE(f->isEnabled()) << "DHCP on";
    tap(p->lan_dhcp);
    EXPECT_FALSE(p->lan_dhcp->isChecked());
    for (EntryField* f : p->lan) EXPECT_TRUE(f->isEnabled()) << "DHCP off";
    type(p->lan[0], "10.0.0.20");

    // The mixer's own answer checks the box: the typed address stays.
    network_page_apply_key("ETH_DHCP", "on");
    EXPECT_TRUE(p->lan_dhcp->isChecked());
    EXPECT_FALSE(p->lan[0]->isEnabled());
    EXPECT_EQ(p->lan[0]->text(), "10.0.0.20");
    network_page_apply_key("ETH_DHCP", "off");
    EXPECT_TRUE(p->lan[0]->isEnabled());

    // The operator's click on: the addresses go back to none.
    tap(p->lan_dhcp);
    EXPECT_EQ(p->lan[0]->text(), "0.0.0.0");
    EXPECT_EQ(p->lan[3]->text(), "0.0.0.0");
}

TEST_F(NetworkPage, AStaticAddressReachesTheMixerAfterTheWarning) {
    tap(p->lan_dhcp);
    type(p->lan[0], "192.168.1.300"); // not an address: the old text stays
    EXPECT_EQ(p->lan[0]->text(), "192.168.1.100");
    type(p->lan[0], "10.0.0.20");
    type(p->lan[1], "255.255.255.0");
    type(p->lan[2], "10.0.0.1");

    // Taken after typing and before the first OK, so the comparison covers just the cancelled
    // attempt.
    const size_t sets = text_sets();
    tap(p->lan_ok);
    tap(p->warning_cancel);
    // Something that must not happen cannot be waited for, so the loop runs for a fixed 200 ms to
    // give a wrong frame time to appear.
    rig->pump(200);
    EXPECT_EQ(text_sets(), sets) << "cancelled at the warning: nothing sent";

    // Nothing is typed again: the fields keep their values through the cancel, and the second OK
    // sends them.
    tap(p->lan_ok);
    confirm_warning();
    ASSERT_TRUE(notice_is("保存成功!\n重启设备后生效!"));
    EXPECT_EQ(sim_text("ETH_IP"), "10.0.0.20");
    EXPECT_EQ(sim_text("ETH_GATEWAY"), "10.0.0.1");
    EXPECT_EQ(sim_text("ETH_DHCP"), "off");
}

TEST_F(NetworkPage, UnusableStaticAddressesAreNeverSent) {
    struct Row {
        const char* name;
        const char* ip;
        const char* mask;
        const char* gateway;
        const char* notice;
    };
    const Row rows[] = {
        {"zero address", "0.0.0.0", "255.255.255.0", "10.0.0.1", "IP地址无效!"},
        {"zero mask", "10.0.0.20", "0.0.0.0", "10.0.0.1", "子网掩码无效!"},
        {"holes in the mask", "10.0.0.20", "255.0.255.0", "10.0.0.1", "子网掩码无效!"},
        {"gateway elsewhere", "10.0.0.20", "255.255.255.0", "10.0.1.1", "默认网关无效或不在子网内!"},
    };
    tap(p->lan_dhcp);
    const size_t sets = text_sets();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // The row goes straight into the page without the entry box, so it is the check behind OK
        // that has to refuse it.
        network_page_apply_key("ETH_IP", r.ip);
        network_page_apply_key("ETH_NETMASK", r.mask);
        network_page_apply_key("ETH_GATEWAY", r.gateway);
        network_page_apply_key("ETH_DHCP", "off");
        tap(p->lan_ok);
        EXPECT_FALSE(p->warning->isVisible());
        EXPECT_EQ(network_page_notice(), r.notice);
    }
    rig->pump(200);
    EXPECT_EQ(text_sets(), sets);
    // Still the address SetUp waited for, so the mixer was left unchanged.
    EXPECT_EQ(sim_text("ETH_IP"), "192.168.1.100");
}

TEST_F(NetworkPage, AccessPointKeysAreKeysTheWifiTakes) {
    tap(p->ap_key);
    EXPECT_EQ(host_edit()->text(), "") << "the key field opens empty";
    EXPECT_EQ(host_edit()->echoMode(), QLineEdit::Password);
    text_entry_cancel();

    const size_t sets = text_sets();
    // The first key is plain ASCII but has 7 characters, one too few. The second is long enough
    // and fails only for its characters.
    struct Row {
        const char* key;
        const char* notice;
    } refused[] = {
        {"seven77", "密码至少要8个字符!"},
        {"密码密码密码密码", "密码只能含英文字母、数字和符号!"}, // 8 characters, but not ASCII
    };
    for (const Row& r : refused) {
        type(p->ap_key, r.key);
        tap(p->ap_ok);
        EXPECT_EQ(network_page_notice(), r.notice) << r.key;
    }
    // The field shows asterisks in place of the key typed last, even though that key was refused.
    EXPECT_EQ(p->ap_key->text(), "********");
    rig->pump(200);
    EXPECT_EQ(text_sets(), sets);

    // Exactly 8 characters, the shortest key that passes. No warning has to be confirmed on this
    // path: OK sends at once.
    type(p->ap_key, "eight888");
    tap(p->ap_ok);
    ASSERT_TRUE(notice_is("保存成功!\n重启设备后生效!"));
    EXPECT_EQ(sim_text("AP_KEY"), "eight888");
    EXPECT_EQ(sim_text("WIFI_MODE"), "ap");
}

TEST_F(NetworkPage, ALateEchoStillSaysWhatTheMixerLeftOut) {
    rig->sim.with_mixer([](SimMixer& m) {
        SimQuirks q;
        // The echo comes a second after the page has given up waiting, so the test sees the
        // timeout notice first and the real result after it.
        q.echo_delay_ms = TEXT_ECHO_TIMEOUT_MS + 1000;
        q.echo_lines_max = 2; // WIFI_MODE and AP_SSID: the key is not confirmed
        m.set_quirks(q);
    });
    type(p->ap_ssid, "FOH-AP");
    type(p->ap_key, "stagepass");
    tap(p->ap_ok);
    ASSERT_TRUE(rig->pump_until([] { return network_page_notice() == "调音台未应答, 设置可能未保存!"; },
                                TEXT_ECHO_TIMEOUT_MS + 1000));
    // The late echo is still matched with what was sent and replaces the timeout notice. Of the
    // three keys only AP_KEY has no line in it, so only that one is named.
    EXPECT_TRUE(rig->pump_until([] { return network_page_notice() == "调音台未保存: AP_KEY"; }, WAIT_MS));
}

TEST_F(NetworkPage, APartialEchoNamesTheRefusedKey) {
    type(p->ap_ssid, ""); // the simulator takes no empty network name
    type(p->ap_key, "stagepass");
    tap(p->ap_ok);
    // Keys are judged one by one: the refused name is reported while the key sent in the same save
    // is kept.
    ASSERT_TRUE(notice_is("调音台未保存: AP_SSID"));
    EXPECT_EQ(sim_text("AP_SSID"), "TORVIKA-AP");
    EXPECT_EQ(sim_text("AP_KEY"), "stagepass");
}

TEST_F(NetworkPage, AValueWithALineBreakIsReportedNotSent) {
    // A line break separates settings in a text command, so this name would arrive as two lines,
    // the second reading as a setting of its own.
    type(p->ap_ssid, "Stage\nCMD=RESET");
    type(p->ap_key, "stagepass");
    const size_t sets = text_sets();
    tap(p->ap_ok);
    EXPECT_EQ(network_page_notice(), "AP_SSID 含有换行, 未发送!");
    rig->pump(200);
    EXPECT_EQ(text_sets(), sets);
}

TEST_F(NetworkPage, JoinANetworkFromTheList) {
    // The button that opens the network list is shown in station mode only.
    network_page_apply_key("WIFI_MODE", "sta");
    tap(p->wifi_state);
    ASSERT_TRUE(p->list_dialog->isVisible());
    tap(p->list_refresh);
    // The parts are fetched anew on every pass, since the rows are filled in while the loop runs.
    ASSERT_TRUE(rig->pump_until([&] { return network_page_parts()->list_rows.size() == 6; }, WAIT_MS));
    p = network_page_parts();
    EXPECT_EQ(p->list_rows[2]->text(), "咖啡馆WiFi");

    tap(p->list_rows[0]);
    tap(p->list_rows[2]); // one row at a time
    EXPECT_FALSE(p->list_rows[0]->isChecked());
    type(p->list_key, "latte");
    tap(p->list_ok);
    EXPECT_EQ(network_page_notice(), "密码至少要8个字符!");
    EXPECT_TRUE(p->list_dialog->isVisible()) << "the operator can correct the key";
    type(p->list_key, "latte-1234");
    tap(p->list_ok);
    // The dialog closes as soon as the key passes the check, before the mixer has answered.
    EXPECT_FALSE(p->list_dialog->isVisible());
    EXPECT_TRUE(p->list_key->text().isEmpty()) << "the station key is not kept";
    EXPECT_EQ(p->sta_ssid->text(), "咖啡馆WiFi");
    ASSERT_TRUE(notice_is("保存成功!\n重启设备后生效!"));
    EXPECT_EQ(sim_text("STA_SSID"), "咖啡馆WiFi");
    EXPECT_EQ(sim_text("STA_KEY"), "latte-1234");
    EXPECT_EQ(sim_text("WIFI_MODE"), "sta");

    // A second refresh starts the list again.
    tap(p->wifi_state);
    tap(p->list_refresh);
    ASSERT_TRUE(rig->pump_until([&] { return network_page_parts()->list_rows.size() == 6; }, WAIT_MS));
    // Six rows may already be there from the first refresh, so the loop runs on. If the answers
    // were added to the old rows, there would be more than six by now.
    rig->pump(200);
    EXPECT_EQ(network_page_parts()->list_rows.size(), 6u);
}

TEST_F(NetworkPage, StationAddressesAfterTheWarning) {
    network_page_apply_key("WIFI_MODE", "sta");
    // Turns DHCP off, which opens the address fields for typing.
    tap(p->sta_dhcp);
    type(p->sta[0], "172.16.0.9");
    type(p->sta[1], "255.255.0.0");
    type(p->sta[2], "172.16.0.1");
    tap(p->sta_ok);
    confirm_warning();
    ASSERT_TRUE(notice_is("保存成功!\n重启设备后生效!"));
    EXPECT_EQ(sim_text("WIFI_IP"), "172.16.0.9");
    EXPECT_EQ(sim_text("WIFI_DHCP"), "off");
}

TEST_F(NetworkPage, NoAnswerIsNotReportedAsSaved) {
    SimFaults deaf;
    deaf.loss_in = 1.0;
    // Set only now, because SetUp itself needs the mixer's answers to synchronise and fill the
    // page.
    rig->sim.set_faults(deaf);
    type(p->ap_key, "stagepass");
    tap(p->ap_ok);
    // The limit follows the echo timeout with two seconds to spare, as the notice cannot appear
    // before that timeout has run out.
    EXPECT_TRUE(rig->pump_until([] { return network_page_notice() == "调音台未应答, 设置可能未保存!"; },
                                TEXT_ECHO_TIMEOUT_MS + 2000));
}

} // namespace
