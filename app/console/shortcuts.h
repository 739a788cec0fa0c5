// The desktop keyboard map: one table of shortcuts (key, caption, action) that the keys are
// looked up in and the F1 sheet is drawn from. The shortcuts sit on top of the keypad keys (plain
// keys, Escape and the arrows stay the console's) and never act while text is being typed.
// Navigation goes through the panel's keys, so a locked screen or a panel mode blocks the
// keyboard exactly as it blocks the hardware keys.
#pragma once

#include <QKeyCombination>

#include <span>

class QWidget;

struct Shortcut {
    QKeyCombination key;
    const char* caption_zh; // the sheet's text in each language
    const char* caption_en;
    void (*action)();
};

// Every shortcut, in the order the sheet lists them.
std::span<const Shortcut> shortcuts();
// Runs the shortcut of this key: true when there is one (the key is used up).
bool shortcut_run(int key, Qt::KeyboardModifiers mods);
void shortcut_reset();

// The sheet listing every shortcut, over the screen; F1 or a tap closes it again.
void shortcut_sheet_toggle();
QWidget* shortcut_sheet();
