// Sending the open show to the connected mixer, as the operator sees it: how many values and names
// differ, the question, a progress bar while the mixer answers, and how many it confirmed.
#pragma once

class QWidget;

// Opens the dialog (or says why there is nothing to send: no synchronised mixer, no difference).
void show_send_dialog_open();
void show_send_dialog_close();

// Parts for tests and pictures; nullptr when the dialog is not open.
QWidget* show_send_dialog_text();
QWidget* show_send_dialog_ok(); // OK, then the close button once the send ended
QWidget* show_send_dialog_cancel();
QWidget* show_send_dialog_progress(); // a QProgressBar
