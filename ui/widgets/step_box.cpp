/*
 * Runs the hold delay and the repeats from one timer: a press starts it with the long delay, the
 * first timeout switches it to the short period, and each timeout emits a step. A release counts
 * as a tap only if no timeout has fired.
 */
#include "ui/widgets/step_box.h"

#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "ui/widgets/widget_util.h"

StepBox::StepBox(int direction, QWidget* parent)
    : QWidget(parent), direction_(direction > 0 ? 1 : -1), timer_(new QTimer(this)) {
    setFont(ui_font_get(32));
    timer_->setSingleShot(false);
    connect(timer_, &QTimer::timeout, this, [this] {
        // The first timeout ends the hold delay; from then on every one is a step.
        repeating_ = true;
        // Changing the interval of a running timer restarts it with the new period. Held for 650
        // ms, the box steps at about 400, 500 and 600 ms.
        timer_->setInterval(STEP_BOX_REPEAT_MS);
        emit step(direction_);
    });
}

void StepBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color565(0x52CB), 2));
    p.setBrush(pressed_ ? color565(0xFA08) : color565(0x39E8));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, direction_ > 0 ? QStringLiteral("+") : QStringLiteral("-"));
}

void StepBox::mousePressEvent(QMouseEvent* e) {
    e->accept();
    pressed_ = true;
    repeating_ = false;
    timer_->start(STEP_BOX_HOLD_MS);
    update();
}

void StepBox::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return;
    // Must be read before stop(), which clears it.
    const bool was_repeating = repeating_;
    stop();
    if (!was_repeating && rect().contains(e->position().toPoint())) emit step(direction_);
}

void StepBox::hideEvent(QHideEvent*) {
    // A page hidden under a held finger must not keep stepping.
    stop();
}

void StepBox::stop() {
    timer_->stop();
    pressed_ = false;
    repeating_ = false;
    update();
}
