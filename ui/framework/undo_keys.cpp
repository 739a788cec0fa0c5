/*
 * Turns the undo and redo key presses of the whole application into undo_ui calls. An event filter
 * on the application object sees a key before the focused widget does, looks it up in the key
 * table, and lets it through when the user is typing.
 */
#include "ui/framework/undo_keys.h"

#include "ui/framework/text_entry.h"
#include "ui/framework/undo_ui.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

const UndoKey UNDO_KEYS[] = {
    {Qt::Key_Z, Qt::ControlModifier, UndoKeyAction::Undo, "undo the last change"},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, UndoKeyAction::Redo, "redo"},
    {Qt::Key_Y, Qt::ControlModifier, UndoKeyAction::Redo, "redo"},
};
const size_t UNDO_KEY_COUNT = sizeof UNDO_KEYS / sizeof UNDO_KEYS[0];

namespace {

// A text entry counts as typing even when the focus is elsewhere.
bool typing() {
    if (text_entry_active()) return true;
    QWidget* f = QApplication::focusWidget();
    return qobject_cast<QLineEdit*>(f) || qobject_cast<QTextEdit*>(f) || qobject_cast<QPlainTextEdit*>(f) ||
           qobject_cast<QAbstractSpinBox*>(f);
}

class UndoKeyFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::KeyPress) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        UndoKeyAction action;
        if (!undo_key_match(k->key(), k->modifiers(), &action) || typing()) return false;
        // A held key repeats: one step per press is what the operator expects.
        if (!k->isAutoRepeat()) action == UndoKeyAction::Undo ? undo_ui_undo() : undo_ui_redo();
        return true;
    }
};

} // namespace

bool undo_key_match(int key, Qt::KeyboardModifiers mods, UndoKeyAction* action) {
    // Modifiers must match exactly, so Ctrl+Shift+Z cannot hit the Ctrl+Z entry. *action is
    // written only on a match.
    mods &= ~Qt::KeypadModifier;
    for (const UndoKey& k : UNDO_KEYS) {
        if (k.key != key || k.mods != mods) continue;
        *action = k.action;
        return true;
    }
    return false;
}

void undo_keys_install() {
    static UndoKeyFilter* filter = nullptr;
    // Without an application object nothing is recorded, so a later call can still install the
    // filter.
    if (filter || !qApp) return;
    filter = new UndoKeyFilter(qApp);
    qApp->installEventFilter(filter);
}
