// What the console checks of passwords and the device name before they go to the mixer. The
// mixer decides whether a password is right; the console only keeps texts the mixer can take.
// Limits shown to the operator count characters; the bytes sent are cut on a character boundary
// to what the mixer stores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr size_t PASSWORD_MAX_CHARS = 8;
inline constexpr size_t PASSWORD_MAX_BYTES = 63; // a device text value
inline constexpr size_t DEVICE_NAME_MAX_CHARS = 32;
inline constexpr size_t DEVICE_NAME_MAX_BYTES = 31; // the mixer refuses longer names

enum class PasswordFault : uint8_t { None, TooLong, Space, Mismatch, EmptyNew };

// One typed password: at most 8 characters, no space anywhere (checked again when the change is
// sent, as a pasted text never passes the typing limit).
PasswordFault password_entry_check(const std::string& text);
// What the lock screen's field takes: at most 8 characters, spaces allowed (a password set at the
// mixer or by another console may hold one, and must still unlock).
PasswordFault lock_entry_check(const std::string& text);
// The whole change: every field as above, a new password that is not empty, and a confirmation
// equal to it.
PasswordFault password_change_check(const std::string& current, const std::string& fresh,
                                    const std::string& confirm);
// The operator's message (a source text for tr); "" for None.
const char* password_fault_text(PasswordFault f);
// The password as sent (cut to PASSWORD_MAX_BYTES).
std::string password_wire(const std::string& text);

// A typed device name is taken when it has at most 32 characters; the text to send then.
bool device_name_acceptable(const std::string& text);
std::string device_name_wire(const std::string& text);
