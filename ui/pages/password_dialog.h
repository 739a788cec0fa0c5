// The password change dialog: current, new and confirmation in secret fields, checked here for
// what the mixer can take; the mixer decides whether the current password is right.
#pragma once

class QWidget;

void password_dialog_open(QWidget* parent);
void password_dialog_close();
bool password_dialog_visible();
// Installs password_dialog_close and password_change_ended.
void password_dialog_install_hooks();

// Parts (tests): the fields 0 current, 1 new, 2 confirmation; the change and cancel buttons.
QWidget* password_dialog_field(int i);
QWidget* password_dialog_change_button();
QWidget* password_dialog_cancel_button();
