// The lock screen over everything: opened from the system page to lock the mixer (with CANCEL),
// or by the mixer reporting itself locked, when only the right password unlocks it.
#pragma once

class QWidget;

void lock_screen_show(bool lock_mode);
void lock_screen_close();
bool lock_screen_visible();
// Installs lock_screen_show/close.
void lock_screen_install_hooks();

// Parts (tests): the password field, the action button (lock / unlock) and CANCEL.
QWidget* lock_screen_field();
QWidget* lock_screen_action();
QWidget* lock_screen_cancel();
