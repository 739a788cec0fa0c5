/*
 * Maps a pointer position to an integer between min_ and max_ and paints it as a lit wedge and a
 * knob. A press and the moves after it go through applyPoint, which stores the value, emits
 * valueChanged and repaints, but does nothing while the value stays the same. setValue and
 * setRange emit nothing, so code that shows a stored value here does not set off its own write
 * handler.
 */
#include "ui/widgets/pan_slider.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/widgets/widget_util.h"

int pan_slider_value_at(int x, int content_x1, int width, int min, int max) {
    double h = width > 0 ? static_cast<double>(x - content_x1) / width : 0;
    // With 200 px and -100 to 100, x = 1 gives h = 0.005 and so -100, while x = 2 gives 0.01 and
    // lands on -98. A pointer dragged left of the area has a negative h and also ends at min.
    if (h < 0.01) h = 0; // the far left edge is hard to hit exactly with a finger
    const int v = min + static_cast<int>(std::lround((max - min) * h));
    return std::clamp(v, min, max);
}

PanSlider::PanSlider(QWidget* parent) : QWidget(parent) {
    resize(100, 36);
}

void PanSlider::setRange(int min, int max) {
    // Refusing an empty or reversed range keeps max_ - min_ above zero, which paintEvent divides
    // by.
    if (min >= max) return;
    min_ = min;
    max_ = max;
    value_ = std::clamp(value_, min_, max_);
    update();
}

void PanSlider::setValue(int v) {
    v = std::clamp(v, min_, max_);
    if (v == value_) return;
    value_ = v;
    update();
}

void PanSlider::setChecked(bool on) {
    checked_ = on;
    update();
}

void PanSlider::setOpacity(int opa) {
    opacity_ = std::clamp(opa, 0, 255);
    update();
}

void PanSlider::applyPoint(QPoint p) {
    const int v = pan_slider_value_at(p.x(), 0, width(), min_, max_);
    if (v == value_) return;
    value_ = v;
    emit valueChanged(v);
    update();
}

void PanSlider::mousePressEvent(QMouseEvent* e) {
    if (!clickable_) {
        // An ignored press goes on to the parent widget, and dragging_ stays false, so later moves
        // change nothing.
        e->ignore();
        return;
    }
    dragging_ = true;
    applyPoint(e->position().toPoint());
}

void PanSlider::mouseMoveEvent(QMouseEvent* e) {
    if (dragging_) applyPoint(e->position().toPoint());
}

void PanSlider::mouseReleaseEvent(QMouseEvent*) {
    dragging_ = false;
}

void PanSlider::paintEvent(QPaintEvent*) {
    if (opacity_ == 0) return;
    QPainter p(this);
    p.setOpacity(opacity_ / 255.0);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(8, 8, -8, -8);
    if (area.width() <= 0 || area.height() <= 0) return;
    const double cx = area.center().x(), cy = area.center().y();
    const double half_h = area.height() / 2;
    // Two wedges, thin at the centre and widening outward: more pan, more side.
    auto wedge_half = [&](double x) { return 1.0 + (half_h - 1.0) * std::abs(x - cx) / (area.width() / 2); };
    QPainterPath track;
    track.moveTo(area.left(), cy - half_h);
    track.lineTo(cx, cy - 1);
    track.lineTo(area.right(), cy - half_h);
    track.lineTo(area.right(), cy + half_h);
    track.lineTo(cx, cy + 1);
    track.lineTo(area.left(), cy + half_h);
    track.closeSubpath();
    p.fillPath(track, color565(0x8410));
    // Value 50 in -100 to 100 gives 0.75; at 100 px wide the area runs from 8 to 92, so vx = 8 +
    // 0.75 * 84 = 71.
    const double frac = static_cast<double>(value_ - min_) / (max_ - min_);
    const double vx = area.left() + frac * area.width();
    if (std::abs(vx - cx) > 0.5) {
        QPainterPath ind;
        ind.moveTo(cx, cy - 1);
        ind.lineTo(vx, cy - wedge_half(vx));
        ind.lineTo(vx, cy + wedge_half(vx));
        ind.lineTo(cx, cy + 1);
        ind.closeSubpath();
        p.fillPath(ind, color565(0x655F));
    }
    const QRectF knob(vx - 5, rect().top() + 3, 10, rect().height() - 6);
    if (checked_) {
        // Largest first, from 6 px beyond the knob down to 1 px, so the layers overlap most next
        // to it.
        for (int i = 6; i > 0; --i) {
            p.setPen(Qt::NoPen);
            p.setBrush(color565(0x1411, 40));
            p.drawRoundedRect(knob.adjusted(-i, -i, i, i), 3 + i, 3 + i);
        }
    }
    p.setPen(QPen(color565(0x0000), 1));
    p.setBrush(checked_ ? color565(0xF800) : color565(0x52AA));
    p.drawRoundedRect(knob, 3, 3);
}
