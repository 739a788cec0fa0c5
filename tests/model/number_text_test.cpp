#include "app/model/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(ParseNumber, DecimalHexAndRejects) {
    struct Case {
        const char* text;
        uint32_t value;
    };
    const Case cases[] = {
        // decimal when every character is a digit
        {"12", 12},
        {"0", 0},
        {"00012", 12},
        {"4294967295", 0xFFFFFFFFu},
        {"  \t42", 42},
        // hexadecimal otherwise, with or without the prefix
        {"0x1F", 31},
        {"0X1f", 31},
        {"12a", 0x12A},
        {"ff", 255},
        {"0xE002", 0xE002},
        {"0x31", 0x31},
        {" 0xffffffff", 0xFFFFFFFFu},
        // zero: empty, trailing characters, overflow, signs
        {"", 0},
        {"   ", 0},
        {"1 2", 0},
        {"12 ", 0},
        {"0x", 0},
        {"0x0x1", 0},
        {"x1F", 0},
        {"12g", 0},
        {"4294967296", 0},
        {"99999999999999999999", 0},
        {"0x100000000", 0},
        {"-5", 0},
        {"+5", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_number(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(parse_number(nullptr), 0u);
}

} // namespace
