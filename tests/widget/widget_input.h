// Synthetic pointer input for widget tests: the same events a finger or a mouse produces.
#pragma once

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include "tests/widget/qt_test_app.h"
#include "ui/framework/resources.h"

// The application with the UI fonts loaded, as the console has it before any widget exists.
inline void widget_test_init() {
    qt_test_app();
    // The resource volume lives in a static library: pull its registration in explicitly.
    Q_INIT_RESOURCE(torvika);
    ui_fonts_init();
}

// Shows a top-level test widget so that its size is applied now (a hidden widget's resize
// events wait until it is shown).
inline void show_now(QWidget* w) {
    w->show();
    QApplication::processEvents();
}

inline void send_mouse(QWidget* w, QEvent::Type type, QPoint p) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(p), w->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
inline void press(QWidget* w, QPoint p) {
    send_mouse(w, QEvent::MouseButtonPress, p);
}
inline void move_to(QWidget* w, QPoint p) {
    send_mouse(w, QEvent::MouseMove, p);
}
inline void release(QWidget* w, QPoint p) {
    send_mouse(w, QEvent::MouseButtonRelease, p);
}
inline void click(QWidget* w, QPoint p) {
    press(w, p);
    release(w, p);
}

// What the widget paints, at 1x.
inline QImage render(QWidget* w) {
    QImage img(w->size(), QImage::Format_ARGB32);
    img.fill(Qt::magenta);
    w->render(&img);
    return img;
}
