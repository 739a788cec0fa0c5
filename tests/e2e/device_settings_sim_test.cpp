// Network settings, channel copy and mute groups of the console core against the simulator.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/model/param_attr.h"
#include "app/protocol/channel_copy.h"
#include "app/protocol/groups.h"
#include "app/protocol/link_env.h"
#include "app/protocol/mute_group_edit.h"
#include "app/protocol/strip_state.h"
#include "app/protocol/text_cmd.h"
#include "app/protocol/wifi_list.h"
#include "tests/e2e/console_sim_rig.h"

namespace {

// Drives the settings side of the console core, with its network texts, wifi list, channel copies
// and mute groups, and checks what the simulated mixer then holds. After a console call the rig
// runs until an answer or an empty send queue shows that it is through, and the result is read
// from the mixer, often with sim_text or sim_param. Answers meant for the pages come back through
// UI hooks, which the fixture stores in keys and notices for the tests to inspect.
struct Notice {
    std::vector<std::string> refused;
    bool answered;
};

class DeviceSettingsSim : public ::testing::Test {
protected:
    ConsoleSimRig rig;
    std::map<std::string, std::string> keys; // what network_page_apply_key received
    std::vector<Notice> notices;

    void SetUp() override {
        // Text commands and channel copies keep their progress outside the fixture, so both are
        // cleared before each test.
        text_cmd_reset();
        channel_copy_reset();
        ui_hooks().network_page_apply_key = [this](const std::string& k, const std::string& v) {
            keys[k] = v;
        };
        ui_hooks().network_saved_notice = [this](const std::vector<std::string>& refused, bool answered) {
            notices.push_back({refused, answered});
        };
    }
    std::string sim_text(const char* key) {
        return rig.sim.with_mixer([&](SimMixer& m) { return m.text(key); });
    }
    uint16_t sim_param(ParamId id) {
        return rig.sim.with_mixer([&](SimMixer& m) { return m.param(id); });
    }
    // Waits for one notice more than there are at the moment of the call. Call it directly after
    // the setter: a notice that came in during an earlier run of the rig counts as old and would
    // leave this waiting the full 3 s.
    bool notice_arrives() {
        const size_t before = notices.size();
        return rig.run_until([&] { return notices.size() > before; }, 3000);
    }
};

TEST_F(DeviceSettingsSim, NetworkQueriesSettingsAndEchoes) {
    network_query();
    // Waiting for WIFI_STATE alone requires the other answers to be in by then; a key still on its
    // way would read as an empty string below.
    ASSERT_TRUE(rig.run_until([&] { return keys.count("WIFI_STATE") != 0; }, 3000));
    EXPECT_EQ(keys["ETH_IP"], "192.168.1.100");
    EXPECT_EQ(keys["ETH_DHCP"], "on");
    EXPECT_EQ(keys["AP_SSID"], "TORVIKA-AP");
    EXPECT_EQ(keys.count("AP_KEY") + keys.count("STA_KEY"), 0u) << "keys are never asked for";

    ASSERT_TRUE(text_set_wired("off", "10.0.0.20", "255.255.255.0", "10.0.0.1", "8.8.4.4"));
    ASSERT_TRUE(notice_arrives());
    EXPECT_TRUE(notices.back().answered);
    EXPECT_TRUE(notices.back().refused.empty());
    EXPECT_EQ(sim_text("ETH_IP"), "10.0.0.20");
    EXPECT_EQ(sim_text("ETH_DHCP"), "off");

    // The simulator refuses an empty network name and takes the rest of the block.
    ASSERT_TRUE(text_set_access_point("", "stagepass"));
    ASSERT_TRUE(notice_arrives());
    EXPECT_EQ(notices.back().refused, (std::vector<std::string>{"AP_SSID"}));
    EXPECT_EQ(sim_text("AP_SSID"), "TORVIKA-AP");
    EXPECT_EQ(sim_text("AP_KEY"), "stagepass");

    ASSERT_TRUE(text_set_station_address("off", "172.16.0.9", "255.255.0.0", "172.16.0.1", "8.8.8.8"));
    ASSERT_TRUE(notice_arrives());
    EXPECT_TRUE(notices.back().refused.empty());
    EXPECT_EQ(sim_text("WIFI_MODE"), "sta");
    EXPECT_EQ(sim_text("WIFI_IP"), "172.16.0.9");
}

TEST_F(DeviceSettingsSim, WifiListThenJoinANetwork) {
    std::vector<std::string> names;
    ui_hooks().wifi_list = [&](const uint8_t* data, size_t size, int count) {
        for (std::string& n : wifi_list_parse(data, size, count)) names.push_back(n);
    };
    wifi_list_request();
    // The whole list is compared as soon as the first names appear, so one hook call has to
    // deliver all six, in order.
    ASSERT_TRUE(rig.run_until([&] { return !names.empty(); }, 3000));
    EXPECT_EQ(names, (std::vector<std::string>{"FOH-Net", "Studio 5G", "咖啡馆WiFi", "Backstage", "Guest",
                                               "TORVIKA-AP-2"}));
    EXPECT_TRUE(rig.sent_text(CMD_WIFI_LIST, ""));

    ASSERT_TRUE(text_set_station("咖啡馆WiFi", "latte-1234"));
    ASSERT_TRUE(notice_arrives());
    EXPECT_TRUE(notices.back().refused.empty());
    EXPECT_EQ(sim_text("STA_SSID"), "咖啡馆WiFi");
    EXPECT_EQ(sim_text("WIFI_MODE"), "sta");
}

TEST_F(DeviceSettingsSim, CopiesReachTheMixer) {
    link_env_install();
    // Each field gets its own number, 10 + k for the input and 2000 + j for the bus, so a field
    // copied to the wrong place shows: field 0 of input 5 must end up as 10.
    for (int k = 0; k < COPY_INPUT_FIELDS; ++k)
        dc_set(param_id(STRIP_INPUT, 3, k), static_cast<uint16_t>(10 + k));
    for (int j = 0; j < COPY_BUS_FIELDS; ++j)
        dc_set(param_id(STRIP_BUS, 1, COPY_BUS_FIRST_FIELD + j), static_cast<uint16_t>(2000 + j));
    // The snapshot is taken once the send queue is empty; a setup write still on its way would
    // otherwise look like a change made by the copy.
    ASSERT_TRUE(rig.run_until([] { return !dc_send_any(); }, 5000));
    const std::vector<uint16_t> before = rig.sim.with_mixer([](SimMixer& m) { return m.params(); });

    // Input 3 is both source and target here; it is left out of the written list.
    ASSERT_EQ(channel_copy(STRIP_INPUT, 3, {3, 5}).written, (std::vector<int>{5}));
    ASSERT_TRUE(rig.run_until([] { return !channel_copy_busy(); }, 5000));
    ASSERT_EQ(channel_copy(STRIP_BUS, 1, {4}).written, (std::vector<int>{4}));
    ASSERT_TRUE(rig.run_until([] { return !channel_copy_busy(); }, 5000));
    EXPECT_EQ(channel_copy_given_up(), 0);

    const std::vector<uint16_t> after = rig.sim.with_mixer([](SimMixer& m) { return m.params(); });
    for (int k = 0; k < COPY_INPUT_FIELDS; ++k) EXPECT_EQ(after[param_id(STRIP_INPUT, 5, k)], 10 + k) << k;
    for (int j = 0; j < COPY_BUS_FIELDS; ++j)
        EXPECT_EQ(after[param_id(STRIP_BUS, 4, COPY_BUS_FIRST_FIELD + j)], 2000 + j) << j;
    // Nothing else changed: not input 4, not the effect parameters or meter words near the buses.
    auto inside = [](ParamId id, ParamId first, int count) { return id >= first && id < first + count; };
    for (ParamId id = 0; id < PARAM_COUNT; ++id) {
        if (sim_is_meter(id) || inside(id, param_id(STRIP_INPUT, 5, 0), COPY_INPUT_FIELDS) ||
            inside(id, param_id(STRIP_BUS, 4, COPY_BUS_FIRST_FIELD), COPY_BUS_FIELDS))
            continue;
        EXPECT_EQ(after[id], before[id]) << "id " << id;
    }
}

TEST_F(DeviceSettingsSim, CopyOntoTheLinkedPartnerSendsNothing) {
    link_env_install();
    pair_link_set(STRIP_INPUT, 0, true);
    ASSERT_TRUE(rig.run_until([] { return !dc_send_any(); }, 5000));
    // Linking the pair sends frames of its own, so the record is emptied to leave the copy's. The
    // 200 ms below give a delayed write time to show up.
    rig.sent.clear();
    const CopyStart r = channel_copy(STRIP_INPUT, 0, {1});
    EXPECT_TRUE(r.written.empty());
    EXPECT_EQ(r.partner_skipped, 1);
    rig.run_for(200);
    EXPECT_TRUE(rig.sent_cmd(CMD_PARAM_WRITE).empty());
    EXPECT_FALSE(channel_copy_busy());
}

TEST_F(DeviceSettingsSim, MuteGroupsBothWays) {
    // Adding strip 26 brings in 27 as well. Members are bits, 16 to a word: strip 26 is bit 26 -
    // 16 = 10 of the second word (0x0400) and 27 is bit 11 (0x0800), together 0x0C00.
    mute_group_strip_set(0, STRIP_INPUT, 26, true);
    mute_group_strip_set(0, STRIP_INPUT, 3, true);
    mute_group_mute_set(0, true);
    const ParamId mute0 = param_id(OWNER_MUTE_GROUP, 0, FIELD_MUTE_GROUP_ON);
    const ParamId word1 = param_id(OWNER_MUTE_GROUP, 0, FIELD_MUTE_GROUP_MEMBERS + 1);
    // The group's flag can arrive ahead of the strips' own writes, so the send queue must be empty
    // too before the strips are read.
    ASSERT_TRUE(rig.run_until([&] { return sim_param(mute0) == 1 && !dc_send_any(); }, 3000));
    EXPECT_EQ(sim_param(word1) & 0x0C00, 0x0C00) << "strips 26 and 27";
    EXPECT_EQ(sim_param(param_id(STRIP_INPUT, 3, FIELD_ON)), 0);
    EXPECT_EQ(sim_param(param_id(STRIP_INPUT, 27, FIELD_ON)), 0);
    mute_group_mute_set(0, false);
    ASSERT_TRUE(rig.run_until([&] { return sim_param(mute0) == 0 && !dc_send_any(); }, 3000));
    EXPECT_EQ(sim_param(param_id(STRIP_INPUT, 3, FIELD_ON)), 1);

    // Switched at the mixer: the console's view follows and the pages hear of it.
    std::vector<ParamId> reported;
    ui_hooks().notify_param_report = [&](uint16_t id, uint16_t) { reported.push_back(id); };
    const ParamId mute2 = param_id(OWNER_MUTE_GROUP, 2, FIELD_MUTE_GROUP_ON);
    rig.sim.with_mixer([&](SimMixer& m) { m.mixer_set(mute2, 1); });
    ASSERT_TRUE(rig.run_until([&] { return mute_group_muted(2); }, 3000));
    // Looks for the id anywhere in the list, so other parameters reported along with the switch do
    // not matter.
    EXPECT_NE(std::find(reported.begin(), reported.end(), mute2), reported.end());
}

} // namespace
