// The headphone volume pop-up: the new value for two seconds on top of every page.
#pragma once

class QLabel;
class QWidget;

// Parameter holding the headphone volume.
inline constexpr unsigned PARAM_HEADPHONE_VOLUME = 4853;

// Shows (or keeps up) the pop-up with the current value; it hides 2 s after the last call.
void headphone_volume_popup_show();
bool headphone_popup_visible();
QLabel* headphone_popup_label();
// One pass of the 100-ms refresh timer (tests).
void headphone_popup_timer_pass();
void headphone_popup_reset();
