/*
 * Checks the text the log functions emit, byte for byte, on standard output and through a sink,
 * which each test removes again because it refers to a local string.
 */
#include "app/base/log.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/posix/host_services.h"

namespace {

TEST(Log, GoesToStandardOutputByDefault) {
    log_set_sink(nullptr);
    ::testing::internal::CaptureStdout();
    log_printf("local device: %s\r\n", "false");
    log_line("read finished!");
    // log_printf passes its text on unchanged, while log_line adds the newline.
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "local device: false\r\nread finished!\n");
}

TEST(Log, LongLinesAreNotCut) {
    std::string got;
    log_set_sink([&got](std::string_view t) { got += t; });
    const std::string name(2000, 'n');
    log_printf("[%s]%d", name.c_str(), 7);
    log_set_sink(nullptr);
    EXPECT_EQ(got, "[" + name + "]7");
}

TEST(Log, HexTrace) {
    FakeTick clock(987654);
    std::string got;
    log_set_sink([&got](std::string_view t) { got += t; });
    const uint8_t bytes[] = {0x80, 0x05, 0x06, 0x00, 0x0A, 0xFF};
    hex_trace("S: ", bytes, sizeof bytes);
    hex_trace("R: ", bytes, 0);
    log_set_sink(nullptr);
    // An empty buffer still gives a line with its timestamp.
    EXPECT_EQ(got, "S: 800506000AFF ts: 987654\nR:  ts: 987654\n");
}

} // namespace
