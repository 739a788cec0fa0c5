/*
 * Checks that the hook table names each hook still without a function, both in the list it returns
 * and in its log line, starting from a reset table and reading the log through a sink held by the
 * fixture.
 */
#include "app/protocol/ui_hooks.h"

#include "app/base/log.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using ::testing::Contains;
using ::testing::Not;

class UiHooksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ui_hooks_reset();
        log_set_sink([this](std::string_view s) { log += s; });
    }
    void TearDown() override {
        log_set_sink(nullptr);
        ui_hooks_reset();
    }
    std::string log;
};

TEST_F(UiHooksTest, UnsetHooksAreNamedAndInstalledOnesAreNot) {
    const auto all = ui_hooks_unset();
    EXPECT_THAT(all, Contains("notify_param"));
    EXPECT_THAT(all, Contains("factory_reset_failed")); // the table runs to the last hook

    ui_hooks().toast = [](const std::string&, uint16_t, uint32_t) {};
    ui_hooks().lock_screen_show = [] {};
    const auto unset = ui_hooks_unset();
    EXPECT_THAT(unset, Not(Contains("toast")));
    EXPECT_THAT(unset, Not(Contains("lock_screen_show")));
    // Two hooks were installed, so a difference of exactly two shows that no other name appeared
    // or vanished.
    EXPECT_EQ(unset.size(), all.size() - 2);

    ui_hooks_log_unset();
    EXPECT_NE(log.find("ui hooks not installed: notify_param, notify_name, link_state"), std::string::npos)
        << log;
    EXPECT_EQ(log.find(" toast,"), std::string::npos) << log; // the installed hook, not toast_blocking
}

} // namespace
