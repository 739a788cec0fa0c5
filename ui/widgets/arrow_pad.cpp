/*
 * Turns a vertical drag into step signals and draws the pad. A press asks the drag source for the
 * distance of one step and sets the anchor, moves emit steps measured from that anchor, and
 * release or hiding ends the drag. A distance of 0 in px_ marks the pad as inert.
 */
#include "ui/widgets/arrow_pad.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

#include "ui/widgets/widget_util.h"

int arrow_pad_steps(int travel_up, int drag_px) {
    return travel_up / std::max(1, drag_px);
}

ArrowPad::ArrowPad(QWidget* parent) : QWidget(parent) {
    const QString up = res_path("res/assets/arrow/img_arrow_up.png");
    const QString down = res_path("res/assets/arrow/img_arrow_down.png");
    up_ = res_pixmap(up);
    down_ = res_pixmap(down);
    up_lit_ = res_pixmap_tinted(up, color565(0x07E0), 255);
    down_lit_ = res_pixmap_tinted(down, color565(0x07E0), 255);
    drag_ = res_pixmap(res_path("res/common/img_drag.png"));
}

void ArrowPad::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(color565(0x39E8));
    p.drawRoundedRect(rect(), 6, 6);
    auto draw = [&](const QPixmap& pm, int y, double opacity) {
        if (pm.isNull()) return;
        p.setOpacity(opacity);
        p.drawPixmap((width() - pm.width()) / 2, y, pm);
    };
    const double arrow_opa = lit_ ? 1.0 : 76 / 255.0;
    draw(lit_ ? up_lit_ : up_, 8, arrow_opa);
    draw(lit_ ? down_lit_ : down_, height() - 8 - down_.height(), arrow_opa);
    draw(drag_, (height() - drag_.height()) / 2, 127 / 255.0);
}

void ArrowPad::mousePressEvent(QMouseEvent* e) {
    e->accept();
    // Read once per press, so the step size stays fixed during a drag even if the selection
    // changes.
    px_ = drag_px_ ? drag_px_() : 0;
    if (px_ <= 0) {
        px_ = 0;
        return;
    }
    anchor_ = e->position().toPoint().y();
    lit_ = true;
    update();
}

void ArrowPad::mouseMoveEvent(QMouseEvent* e) {
    if (px_ <= 0) return;
    const int y = e->position().toPoint().y();
    // y grows downward, so upward travel is positive. With 10 px a step, 25 px up gives n = 2; the
    // anchor then moves 20 px and 5 px stay for the next move.
    const int n = arrow_pad_steps(anchor_ - y, px_);
    if (n == 0) return;
    // The remainder carries over, so a slow drag steps as often as a fast one.
    anchor_ -= n * px_;
    const int dir = n > 0 ? 1 : -1;
    for (int i = 0; i < std::abs(n); ++i) emit step(dir);
}

void ArrowPad::mouseReleaseEvent(QMouseEvent*) {
    end();
}

// A pad hidden while pressed may get no release, so the drag ends here.
void ArrowPad::hideEvent(QHideEvent*) {
    end();
}

void ArrowPad::end() {
    px_ = 0;
    if (!lit_) return;
    lit_ = false;
    update();
}
