// The password change and the factory reset as operations that end: one of each waits for the
// mixer's answer at a time, so a second press sends nothing, and a mixer that never answers ends
// the wait after a time-out instead of leaving the operator stuck.
#pragma once

#include <cstdint>
#include <string>

inline constexpr uint32_t PASSWORD_CHANGE_TIMEOUT_MS = 5000;
inline constexpr uint32_t FACTORY_RESET_TIMEOUT_MS = 30000;

// Sends "CMD=CHGPWD…"; false (nothing sent) while a change waits for its answer or when the text
// cannot be sent. The wait ends with the answer (text_set_answer) or the time-out, which shows a
// red toast; either way ui_hooks().password_change_ended runs.
bool password_change_start(const std::string& current, const std::string& fresh);
bool password_change_waiting();
// Writes the reset trigger; false while a reset waits. A refused reset or the time-out calls
// ui_hooks().factory_reset_failed with the text for the dialog.
bool factory_reset_start();
bool factory_reset_waiting();

// A typed device name: false (nothing sent) over 32 characters. Otherwise the name goes out cut to
// what the mixer stores, followed by a query, so the system page ends up showing the name the
// mixer holds (the echo of a taken name, or the old name after a refusal).
bool device_name_change(const std::string& typed);

// Answers (text_set_answer): CMD=CHGPWD, CMD=RESET with their result.
void password_change_answered();
void factory_reset_answered(bool ok);

// Time-outs (link_poll, every poll).
void device_actions_poll(uint32_t now);
void device_actions_reset();
