/*
 * Checks how many leading bytes of a text fit under a byte limit when a character that would cross
 * the limit is left out whole.
 */
#include "app/model/utf8_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(Utf8Fit, CutsOnWholeCharacters) {
    struct Case {
        const char* name;
        std::string text;
        size_t max;
        size_t want;
    };
    const std::string cjk11 = "主持人主持人主持人主持"; // 11 characters, 33 bytes
    // Ten 3-byte characters take 30 bytes and the eleventh would end at 33, so a limit of 31 keeps
    // 30. Stray continuation bytes have no lead byte to go back to and are cut at the limit
    // itself.
    const Case cases[] = {
        {"short text kept", "Snare", 31, 5},
        {"exact fit kept", std::string(31, 'a'), 31, 31},
        {"ascii cut at the limit", std::string(40, 'a'), 31, 31},
        {"three-byte characters: ten whole ones", cjk11, 31, 30},
        {"limit on a boundary", cjk11, 30, 30},
        {"two-byte character across the limit", std::string(30, 'a') + "é", 31, 30},
        {"four-byte character across the limit", std::string(29, 'a') + "🎸", 31, 29},
        {"four-byte character ends at the limit", std::string(27, 'a') + "🎸x", 31, 31},
        {"stray continuation bytes are cut at the limit", std::string(40, '\x80'), 31, 31},
        {"lead byte without its tail", std::string(30, 'a') + "\xE4" + "bc", 31, 30},
        {"zero limit", "abc", 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(utf8_fit(c.text.data(), c.text.size(), c.max), c.want) << c.name;
    }
}

} // namespace
