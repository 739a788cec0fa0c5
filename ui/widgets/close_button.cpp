/*
 * Draws a round button with a cross and turns a press and release into a click. The pressed flag
 * links the two events and picks the fill colour.
 */
#include "ui/widgets/close_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/widgets/widget_util.h"

CloseButton::CloseButton(QWidget* parent) : QWidget(parent) {
    setFixedSize(sizeHint());
    setCursor(Qt::PointingHandCursor);
}

void CloseButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The 2 px pen straddles the outline, so a 1 px inset keeps the ring inside the widget.
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(color565(0xC618), 2));
    p.setBrush(pressed_ ? color565(0xF800) : QColor(Qt::black));
    p.drawEllipse(r);
    // The cross: a third of the circle wide.
    const QPointF c = r.center();
    const double h = r.width() / 6;
    p.setPen(QPen(color565(0xC618), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(c + QPointF(-h, -h), c + QPointF(h, h));
    p.drawLine(c + QPointF(-h, h), c + QPointF(h, -h));
}

void CloseButton::mousePressEvent(QMouseEvent* e) {
    e->accept();
    pressed_ = true;
    update();
}

void CloseButton::mouseReleaseEvent(QMouseEvent* e) {
    // Ignores a release that no press on this button preceded.
    if (!pressed_) return;
    pressed_ = false;
    update();
    if (rect().contains(e->position().toPoint())) emit clicked();
}
