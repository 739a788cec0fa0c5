#include "platform/qt/window.h"

#include "app/app_core.h"
#include "app/base/config.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>

namespace {
QPointer<ConsoleWindow> g_window;
} // namespace

uint32_t host_key_to_ui_key(int k, const QString& text) {
    switch (k) {
    case Qt::Key_Backspace:
        return UI_KEY_BACKSPACE;
    case Qt::Key_Escape:
        return UI_KEY_ESC;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return UI_KEY_ENTER;
    case Qt::Key_PageUp:
        return UI_KEY_PREV;
    case Qt::Key_PageDown:
        return UI_KEY_NEXT;
    case Qt::Key_End:
        return UI_KEY_END;
    case Qt::Key_Home:
        return UI_KEY_HOME;
    case Qt::Key_Left:
        return UI_KEY_LEFT;
    case Qt::Key_Up:
        return UI_KEY_UP;
    case Qt::Key_Right:
        return UI_KEY_RIGHT;
    case Qt::Key_Down:
        return UI_KEY_DOWN;
    case Qt::Key_Delete:
        return UI_KEY_DEL;
    default:
        break;
    }
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return uint32_t('a' + (k - Qt::Key_A));
    if (text.size() == 1 && text.at(0).isPrint()) return text.at(0).unicode();
    return 0;
}

int host_wheel_steps(int angle_delta_y, int* rest) {
    int acc = (rest ? *rest : 0) + angle_delta_y;
    int notches = acc / 120;
    if (rest) *rest = acc - notches * 120;
    return -notches;
}

bool host_window_should_maximise(int screen_w, int screen_h) {
    return !(screen_w >= 1280 && screen_h >= 800);
}

ConsoleWindow::ConsoleWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QString::fromUtf8(cfg::PRODUCT_NAME));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
}

void ConsoleWindow::keyPressEvent(QKeyEvent* e) {
    uint32_t key = host_key_to_ui_key(e->key(), e->text());
    if (key && on_key) on_key(key, true);
    e->accept();
}

void ConsoleWindow::keyReleaseEvent(QKeyEvent* e) {
    uint32_t key = host_key_to_ui_key(e->key(), e->text());
    if (key && on_key) on_key(key, false);
    e->accept();
}

void ConsoleWindow::wheelEvent(QWheelEvent* e) {
    int steps = host_wheel_steps(e->angleDelta().y(), &wheel_rest_);
    if (steps && on_wheel) on_wheel(steps);
    e->accept();
}

void ConsoleWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton && on_encoder_press) on_encoder_press(true);
    QWidget::mousePressEvent(e);
}

void ConsoleWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton && on_encoder_press) on_encoder_press(false);
    QWidget::mouseReleaseEvent(e);
}

void ConsoleWindow::closeEvent(QCloseEvent* e) {
    quit_requested = true;
    QWidget::closeEvent(e);
}

ConsoleWindow* host_window_create(int width, int height, bool fixed_size) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return nullptr;
    auto* w = new ConsoleWindow;
    w->resize(width, height);
    QRect avail = screen->availableGeometry();
    w->move(avail.center() - QPoint(width / 2, height / 2));
    QSize full = screen->size();
    w->maximise = !fixed_size && host_window_should_maximise(full.width(), full.height());
    g_window = w;
    return w;
}

void host_window_show(ConsoleWindow* w) {
    if (!w) return;
    if (w->maximise)
        w->showMaximized();
    else
        w->show();
}

ConsoleWindow* host_window() {
    return g_window;
}
