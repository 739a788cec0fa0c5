/*
 * Ties the window's title and its closing to the state of the show. The timer and the close filter
 * are both children of the window and die with it. A first close with unsaved edits is stopped and
 * handed to show_ui_settle, whose callback closes the window a second time.
 */
#include "app/console/show_window.h"

#include "app/app_core.h"
#include "app/show_file.h"
#include "ui/pages/show_dialogs.h"

#include <QCloseEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

namespace {

// How often the title follows edits made on the pages (the check compares the show with its file).
constexpr int TITLE_REFRESH_MS = 250;

class CloseGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::Close || settled_ || !show_modified()) return false;
        e->ignore();
        auto* w = static_cast<QWidget*>(watched);
        // The callback sets settled_ before it calls close(): that sends a new close event through
        // this same filter at once, which would otherwise ask again.
        show_ui_settle([this, w] {
            settled_ = true;
            quit_requested = true;
            w->close();
        });
        return true;
    }

private:
    bool settled_ = false;
};

} // namespace

void show_window_title_refresh(QWidget* window) {
    const QString title = show_ui_window_title();
    if (window->windowTitle() != title) window->setWindowTitle(title);
    window->setWindowModified(show_modified());
}

void show_window_guard_close(QWidget* window) {
    window->installEventFilter(new CloseGuard(window));
}

void show_window_install(QWidget* window) {
    show_window_guard_close(window);
    auto* t = new QTimer(window);
    t->setInterval(TITLE_REFRESH_MS);
    QObject::connect(t, &QTimer::timeout, window, [window] { show_window_title_refresh(window); });
    t->start();
    // Sets the title now rather than at the first tick, 250 ms later.
    show_window_title_refresh(window);
}
