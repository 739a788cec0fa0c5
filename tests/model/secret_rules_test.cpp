// Passwords and the device name: limits in characters, bytes cut on character boundaries.
#include <gtest/gtest.h>

#include <string>

#include "app/model/secret_rules.h"
#include "app/model/utf8_text.h"

namespace {

// With one character in three bytes, a limit counted in bytes and one counted in characters give
// different answers.
const std::string ZHU = "\xE4\xB8\xBB"; // one 3-byte character

std::string times(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Eight characters pass even when they take 24 bytes. Length is judged before blanks, so the
// 27-character text with spaces reports TooLong and not Space.
TEST(SecretRules, TypedPasswords) {
    using F = PasswordFault;
    struct Row {
        const char* name;
        std::string text;
        PasswordFault fault;
        PasswordFault lock_fault; // the lock screen's field checks the length only
    } rows[] = {
        {"empty", "", F::None, F::None},
        {"8 characters", "abcd1234", F::None, F::None},
        {"9 characters", "abcd12345", F::TooLong, F::TooLong},
        {"8 three-byte characters", times(ZHU, 8), F::None, F::None},
        {"9 three-byte characters", times(ZHU, 9), F::TooLong, F::TooLong},
        {"leading space", " abc", F::Space, F::None},
        {"inner tab", "ab\tc", F::Space, F::None},
        {"pasted long text with spaces", "a very long pasted password", F::TooLong, F::TooLong},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(password_entry_check(r.text), r.fault) << r.name;
        EXPECT_EQ(lock_entry_check(r.text), r.lock_fault) << r.name;
    }
}

// The current password may be empty but still has to meet the length limit, so a long one fails
// even when the new pair matches. Two equal entries are refused too if they are empty or contain a
// space.
TEST(SecretRules, PasswordChange) {
    using F = PasswordFault;
    struct Row {
        const char* name;
        const char *current, *fresh, *confirm;
        PasswordFault fault;
    } rows[] = {
        {"good", "123456", "stage01", "stage01", F::None},
        {"empty current is the mixer's call", "", "stage01", "stage01", F::None},
        {"mismatch", "123456", "stage01", "stage02", F::Mismatch},
        {"empty new", "123456", "", "", F::EmptyNew},
        {"long current pasted", "123456789", "a", "a", F::TooLong},
        {"space in confirmation", "1", "a b", "a b", F::Space},
    };
    for (const Row& r : rows)
        EXPECT_EQ(password_change_check(r.current, r.fresh, r.confirm), r.fault) << r.name;
    EXPECT_STREQ(password_fault_text(F::TooLong), "密码不能大于8个字符.");
    EXPECT_STREQ(password_fault_text(F::Mismatch), "两次输入的密码不一致. 请重试.");
}

// Two limits apply. A typed name may have 32 characters, whatever their bytes, but the wire form
// holds at most 31 bytes. An accepted name can therefore be shortened when sent: 32 letters lose
// one.
TEST(SecretRules, DeviceNames) {
    EXPECT_TRUE(device_name_acceptable(std::string(32, 'a')));
    EXPECT_FALSE(device_name_acceptable(std::string(33, 'a')));
    EXPECT_TRUE(device_name_acceptable(times(ZHU, 32)));
    EXPECT_EQ(device_name_wire(std::string(32, 'a')), std::string(31, 'a'));
    EXPECT_EQ(device_name_wire(times(ZHU, 11)), times(ZHU, 10)) << "33 bytes cut to 30, not into a character";
    EXPECT_EQ(device_name_wire("FOH"), "FOH");
}

// The limit of utf8_fit_copy is in bytes. The text of one letter and one 3-byte character needs 4,
// so a limit of 3 leaves just the letter.
TEST(Utf8Text, CountsAndCuts) {
    EXPECT_EQ(utf8_length("a" + ZHU + "b"), 3u);
    EXPECT_EQ(utf8_fit_copy("a" + ZHU, 3), "a");
    EXPECT_EQ(utf8_fit_copy("a" + ZHU, 4), "a" + ZHU);
    EXPECT_EQ(utf8_fit_copy("abc", 0), "");
}

} // namespace
