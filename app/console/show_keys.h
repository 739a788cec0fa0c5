// The show file's keyboard shortcuts, in one table: Ctrl+S save, Ctrl+Shift+S save as, Ctrl+O open.
#pragma once

#include <QKeySequence>

class QWidget;

struct ShowKey {
    QKeySequence keys;
    void (*action)();
    const char* what; // for a keyboard help sheet
};
extern const ShowKey SHOW_KEYS[3];

// Makes the table's keys work anywhere in the window.
void show_keys_install(QWidget* window);
