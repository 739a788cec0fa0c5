#include "app/console/show_keys.h"

#include "ui/pages/show_dialogs.h"

#include <QShortcut>
#include <QWidget>

// The save keys only act while a show is open; open works always (it starts one).
const ShowKey SHOW_KEYS[3] = {
    {QKeySequence(Qt::CTRL | Qt::Key_S), [] { show_ui_save(); }, "Save the show file"},
    {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S), [] { show_ui_save_as(); }, "Save the show file as"},
    {QKeySequence(Qt::CTRL | Qt::Key_O), [] { show_ui_open(); }, "Open a show file"},
};

void show_keys_install(QWidget* window) {
    for (const ShowKey& k : SHOW_KEYS) {
        auto* s = new QShortcut(k.keys, window);
        s->setContext(Qt::WindowShortcut);
        QObject::connect(s, &QShortcut::activated, window, k.action);
    }
}
