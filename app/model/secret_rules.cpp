/*
 * Judges texts typed by the operator and prepares them for sending. The check functions report a
 * fault or a yes/no and leave the text alone; the wire functions cut to a byte limit without
 * checking, so a check has to come first.
 */
#include "app/model/secret_rules.h"

#include "app/model/utf8_text.h"

namespace {

struct FaultRow {
    PasswordFault fault;
    const char* text;
};
constexpr FaultRow FAULT_TEXTS[] = {
    {PasswordFault::None, ""},
    {PasswordFault::TooLong, "密码不能大于8个字符."},
    {PasswordFault::Space, "密码不能包含空格."},
    {PasswordFault::Mismatch, "两次输入的密码不一致. 请重试."},
    {PasswordFault::EmptyNew, "新密码不能为空."},
};

} // namespace

PasswordFault password_entry_check(const std::string& text) {
    // Length is tested first, so a long text with a space in it reports TooLong.
    if (utf8_length(text) > PASSWORD_MAX_CHARS) return PasswordFault::TooLong;
    if (text.find_first_of(" \t") != std::string::npos) return PasswordFault::Space;
    return PasswordFault::None;
}

PasswordFault lock_entry_check(const std::string& text) {
    return utf8_length(text) > PASSWORD_MAX_CHARS ? PasswordFault::TooLong : PasswordFault::None;
}

PasswordFault password_change_check(const std::string& current, const std::string& fresh,
                                    const std::string& confirm) {
    // The first faulty field decides the message. An empty current password passes.
    for (const std::string* t : {&current, &fresh, &confirm})
        if (PasswordFault f = password_entry_check(*t); f != PasswordFault::None) return f;
    // Comparing comes before the empty test: an empty new password with "abc" as confirmation is a
    // Mismatch, two empty fields are EmptyNew.
    if (fresh != confirm) return PasswordFault::Mismatch;
    // An empty password cannot be typed at the lock screen's prompt in a useful way, and the
    // operator most likely pressed the button too early.
    if (fresh.empty()) return PasswordFault::EmptyNew;
    return PasswordFault::None;
}

const char* password_fault_text(PasswordFault f) {
    for (const FaultRow& r : FAULT_TEXTS)
        if (r.fault == f) return r.text;
    return "";
}

std::string password_wire(const std::string& text) {
    return utf8_fit_copy(text, PASSWORD_MAX_BYTES);
}

bool device_name_acceptable(const std::string& text) {
    return utf8_length(text) <= DEVICE_NAME_MAX_CHARS;
}

// An accepted name can still be shortened: eleven Chinese characters of three bytes make 33 bytes,
// so ten are sent.
std::string device_name_wire(const std::string& text) {
    return utf8_fit_copy(text, DEVICE_NAME_MAX_BYTES);
}
