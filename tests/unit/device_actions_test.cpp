// Password change and factory reset: one at a time, and an end even when the mixer never answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/protocol/device_actions.h"
#include "app/protocol/link_frame.h"
#include "app/protocol/text_cmd.h"
#include "app/protocol/ui_hooks.h"
#include "platform/posix/host_services.h"
#include "tests/support/dc_test_env.h"
#include "tests/support/sent_frames.h"

namespace {

// Drives the actions without a mixer: the clock moves when a test advances it, outgoing frames are
// collected in sent, and the hooks write to events, so the tests can check order as well as
// content.
class DeviceActions : public ::testing::Test {
protected:
    DcTestEnv env;
    FakeTick clock;
    SentFrames sent;
    std::vector<std::string> events;

    void SetUp() override {
        device_actions_reset();
        text_cmd_reset();
        UiHooks& h = ui_hooks();
        h.toast = [this](const std::string& t, uint16_t, uint32_t) { events.push_back("toast " + t); };
        h.password_change_ended = [this] { events.push_back("ended"); };
        h.factory_reset_failed = [this](const std::string& t) { events.push_back("reset failed " + t); };
        h.system_page_set_device_name = [this](const std::string& n) { events.push_back("name " + n); };
    }
    void TearDown() override { device_actions_reset(); }
    // Time moves first and the poll then sees the new tick, so consecutive calls add up.
    void poll_after(uint32_t ms) {
        clock.advance(ms);
        device_actions_poll(tick_ms());
    }
};

TEST_F(DeviceActions, ADoublePressSendsThePasswordChangeOnce) {
    ASSERT_TRUE(password_change_start("123456", "stage1"));
    EXPECT_FALSE(password_change_start("123456", "stage1"));
    ASSERT_EQ(sent.with_cmd(CMD_TEXT_SET).size(), 1u);
    EXPECT_EQ(SentFrames::text_of(sent[0]), "CMD=CHGPWD\nPWD=123456\nNEWPWD=stage1");
    // Plays the mixer's answer. It ends the wait, so the hook for the end comes before the toast;
    // on a time-out the toast comes first.
    text_set_answer("CMD=CHGPWD\nRESULT=FAIL");
    EXPECT_FALSE(password_change_waiting());
    EXPECT_EQ(events, (std::vector<std::string>{"ended", "toast CHANGE PASSWORD FAIL!"}));
    EXPECT_TRUE(password_change_start("123456", "stage1")) << "the button works again after the answer";
}

TEST_F(DeviceActions, AnUnansweredPasswordChangeEndsAfterItsTimeOut) {
    ASSERT_TRUE(password_change_start("1", "2"));
    // One millisecond short of the limit the wait goes on; the next poll, at exactly the limit,
    // ends it.
    poll_after(PASSWORD_CHANGE_TIMEOUT_MS - 1);
    EXPECT_TRUE(password_change_waiting());
    poll_after(1);
    EXPECT_FALSE(password_change_waiting());
    EXPECT_EQ(events, (std::vector<std::string>{"toast 设备无应答!", "ended"}));
    // Commands are made of lines, so a line break in the password would add a second CMD line. The
    // call is refused and no wait begins.
    EXPECT_FALSE(password_change_start("a\nCMD=RESET", "x")) << "a line break never reaches the mixer";
    EXPECT_FALSE(password_change_waiting());
}

TEST_F(DeviceActions, AFactoryResetEndsWithItsAnswerOrTheTimeOut) {
    ASSERT_TRUE(factory_reset_start());
    EXPECT_FALSE(factory_reset_start());
    EXPECT_EQ(sent.with_cmd(CMD_PARAM_WRITE).size(), 1u);
    poll_after(FACTORY_RESET_TIMEOUT_MS - 1);
    EXPECT_TRUE(events.empty());
    poll_after(1);
    EXPECT_EQ(events, (std::vector<std::string>{"reset failed 恢复出厂设置超时! 请重试."}));

    events.clear();
    ASSERT_TRUE(factory_reset_start());
    text_set_answer("CMD=RESET\nRESULT=NO");
    EXPECT_EQ(events.front(), "reset failed 恢复出厂设置失败!");
    EXPECT_FALSE(factory_reset_waiting());

    events.clear();
    ASSERT_TRUE(factory_reset_start());
    text_set_answer("CMD=RESET\nRESULT=OK");
    // Polls past the time limit after the success answer: had the wait not been ended, a failure
    // event would join the toast.
    poll_after(FACTORY_RESET_TIMEOUT_MS);
    EXPECT_EQ(events.size(), 1u) << "only the success toast: " << events.front();
}

TEST_F(DeviceActions, DeviceNamesAreCutAndReadBack) {
    // 33 characters are refused outright, while 32 are accepted but sent as 31.
    EXPECT_FALSE(device_name_change(std::string(33, 'a')));
    EXPECT_EQ(sent.size(), 0u) << "33 characters send nothing";
    ASSERT_TRUE(device_name_change(std::string(32, 'b')));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(SentFrames::text_of(sent[0]), "DEVNAME=" + std::string(31, 'b'));
    // Byte 2 of a frame is its command. The set is followed by a read with an empty value.
    EXPECT_EQ(sent[1][2], CMD_TEXT_GET);
    EXPECT_EQ(SentFrames::text_of(sent[1]), "DEVNAME=") << "the mixer's name is asked for";
}

} // namespace
