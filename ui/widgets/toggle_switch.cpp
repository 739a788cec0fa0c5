/*
 * Draws a track and knob from two flags: pressed_, set by the mouse handlers for instant feedback,
 * and checked_, written only by setChecked(), so a tap alone does not move the knob.
 */
#include "ui/widgets/toggle_switch.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/widgets/widget_util.h"

ToggleSwitch::ToggleSwitch(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
}

void ToggleSwitch::setChecked(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    update();
}

QRect ToggleSwitch::knobRect() const {
    // At 64 x 32 the knob is 26 px wide, with its left edge at 3 when off and 64 - 3 - 26 = 35
    // when on.
    const int d = height() - 6;
    return {checked_ ? width() - 3 - d : 3, 3, d, d};
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    QColor track = checked_ ? palette_main(PALETTE_GREEN) : color565(0x52CB);
    if (pressed_) track = track.lighter(120);
    p.setBrush(track);
    p.drawRoundedRect(rect(), height() / 2.0, height() / 2.0);
    p.setBrush(Qt::white);
    p.drawEllipse(knobRect());
}

void ToggleSwitch::mousePressEvent(QMouseEvent* e) {
    e->accept();
    pressed_ = true;
    update();
}

void ToggleSwitch::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return;
    pressed_ = false;
    update();
    if (rect().contains(e->position().toPoint())) emit clicked();
}
