// The desktop keys of undo and redo: Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo. They act on
// whatever page is shown, and stay out of the way of text entry (an edit box keeps its own undo).
#pragma once

#include <Qt>

#include <cstddef>

enum class UndoKeyAction { Undo, Redo };

struct UndoKey {
    int key;                    // Qt::Key
    Qt::KeyboardModifiers mods; // exactly these modifiers (the keypad flag aside)
    UndoKeyAction action;
    const char* what; // for the key sheet
};
extern const UndoKey UNDO_KEYS[];
extern const size_t UNDO_KEY_COUNT;

// The action of a key press, false when it is none of the table's keys.
bool undo_key_match(int key, Qt::KeyboardModifiers mods, UndoKeyAction* action);
// Watches key presses of the whole application (once; later calls do nothing).
void undo_keys_install();
