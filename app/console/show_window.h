// The show file in the console's window: its name and modified mark in the title, its keys, and
// the question about unsaved edits before the window closes.
#pragma once

class QWidget;

// Title refresh, the show keys and the close guard on `window`.
void show_window_install(QWidget* window);
// The title for the current show, with the modified mark (once now; the install refreshes it).
void show_window_title_refresh(QWidget* window);
// A close of `window` with unsaved edits asks first; quit_requested is set only once the edits
// are saved or discarded. Cancel keeps the console running.
void show_window_guard_close(QWidget* window);
