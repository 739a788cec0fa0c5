// The factory reset dialog: a question, then a counting progress text while the mixer resets. A
// reset the mixer refuses or never answers brings the buttons back with a red text.
#pragma once

class QWidget;

void factory_reset_dialog_open();
void factory_reset_dialog_close();
bool factory_reset_dialog_visible();
// Installs factory_reset_dialog_close and factory_reset_failed.
void factory_reset_dialog_install_hooks();

// Parts (tests): the OK and CANCEL buttons, the progress / failure text.
QWidget* factory_reset_ok();
QWidget* factory_reset_cancel();
QWidget* factory_reset_text();
