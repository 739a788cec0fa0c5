/*
 * Draws the button itself and turns mouse events into clicked and toggled. Setters and mouse
 * handlers change the state and call update(), and the paint reads it. The caption is a child
 * label made on demand, so the font must also be kept for a label that does not exist yet.
 * setChecked emits no signal, so code can set the state without setting off click handlers.
 */
#include "ui/widgets/button.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/widgets/widget_util.h"

// Idle, the border is the graphics library's default border colour (black) at 40 %: a dark
// outline like the strip's tag buttons, whatever the box colour a page gives.
Button::Button(QWidget* parent)
    : QWidget(parent), bg_(color565(0x5AEB)), active_bg_(color565(0x34DF)), border_(0, 0, 0, 102),
      active_border_(color565(0x061E)) {
    resize(80, 40);
}

void Button::setText(const QString& t) {
    if (t.isEmpty()) {
        if (label_) label_->hide();
        return;
    }
    if (!label_) {
        label_ = new QLabel(this);
        label_->setTextFormat(Qt::PlainText);
        label_->setAlignment(Qt::AlignCenter);
        label_->setAttribute(Qt::WA_TransparentForMouseEvents);
        label_->setFont(font_set_ ? font_ : ui_font_get(16));
        QPalette pal = label_->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        pal.setColor(QPalette::Disabled, QPalette::WindowText, color565(0x8410));
        label_->setPalette(pal);
        label_->setGeometry(rect());
    }
    label_->setText(t);
    label_->show();
}

QString Button::text() const {
    // isHidden() reports an explicit hide, not a parent still to be shown, so the text can be read
    // before the page is visible.
    return label_ && !label_->isHidden() ? label_->text() : QString();
}

void Button::setChecked(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    update();
}

void Button::setColors(QColor bg, QColor active_bg) {
    bg_ = bg;
    active_bg_ = active_bg;
    update();
}

void Button::setBorder(int width, QColor c) {
    border_w_ = std::max(0, width);
    border_ = active_border_ = c;
    update();
}

void Button::setRadius(int r) {
    radius_ = std::max(0, r);
    update();
}

void Button::setFont(const QFont& f) {
    font_ = f;
    font_set_ = true;
    if (label_) label_->setFont(f);
}

void Button::paintEvent(QPaintEvent*) {
    // Fitted here, so the caption follows the button's size at its next paint.
    if (label_) label_->setGeometry(rect());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) p.setOpacity(0.5);
    const bool active = checked_ || pressed_;
    if (border_w_ > 0)
        p.setPen(QPen(active ? active_border_ : border_, border_w_));
    else
        p.setPen(Qt::NoPen);
    p.setBrush(active ? active_bg_ : bg_);
    // A pen is centred on the outline, so half its width comes off each side to keep it inside:
    // width 1 insets by 0.5.
    const double inset = border_w_ / 2.0;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius_, radius_);
}

void Button::mousePressEvent(QMouseEvent*) {
    pressed_ = true;
    update();
}

void Button::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return;
    pressed_ = false;
    // update() only schedules the paint, so the checked_ change below is still in it.
    update();
    if (!rect().contains(e->position().toPoint())) return;
    if (checkable_) {
        checked_ = !checked_;
        // Goes out before clicked, so a clicked handler reads the new state.
        emit toggled(checked_);
    }
    emit clicked();
}
