/*
 * Paints a rounded box behind a child label that holds the text. The box shows its active colour
 * while checked or pressed, and a click counts only when both press and release land on the
 * button.
 */
#include "ui/widgets/tag_button.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/widgets/widget_util.h"

TagButton::TagButton(const QString& text, QWidget* parent)
    : QWidget(parent), bg_(color565(0x4A49)), active_bg_(color565(0xF800)), text_(color565(0xFFFF)),
      border_color_(color565(0x0000)) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(8, 8, 8, 8);
    label_ = new StripLabel(text, this);
    // Mouse events over the text go straight to the button.
    label_->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_->setFont(ui_font_get(14));
    lay->addWidget(label_);
    // Hands the text colour to the label and clears its background so that the button's box shows
    // through.
    setColors(bg_, active_bg_, text_);
}

void TagButton::setText(const QString& t) {
    label_->setText(t);
}
QString TagButton::text() const {
    return label_->text();
}

void TagButton::setChecked(bool on) {
    if (checked_ == on) return;
    checked_ = on;
    update();
}

void TagButton::setColors(QColor bg, QColor active_bg, QColor text) {
    bg_ = bg;
    active_bg_ = active_bg;
    text_ = text;
    label_->setColors(QColor(0, 0, 0, 0), text_);
    update();
}

void TagButton::setBorder(int width, QColor c) {
    border_w_ = width;
    border_color_ = c;
    update();
}

void TagButton::setOpacity(int opa) {
    opacity_ = std::clamp(opa, 0, 255);
    // The label paints itself, so the painter opacity used for the box does not reach it; it is
    // simply hidden at 0.
    label_->setVisible(opacity_ > 0);
    update();
}

QSize TagButton::sizeHint() const {
    const QSize l = label_->sizeHint();
    // 16 is the 8 px layout margin on both sides, so the two must change together. Asking the
    // label directly gives the same size while it is hidden.
    return {l.width() + 16, l.height() + 16};
}

void TagButton::paintEvent(QPaintEvent*) {
    if (opacity_ == 0) return;
    QPainter p(this);
    p.setOpacity(opacity_ / 255.0);
    p.setRenderHint(QPainter::Antialiasing);
    const bool active = checked_ || pressed_;
    p.setBrush(active ? active_bg_ : bg_);
    if (border_w_ > 0)
        p.setPen(QPen(border_color_, border_w_));
    else
        p.setPen(Qt::NoPen);
    const double inset = border_w_ / 2.0;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 4, 4);
}

void TagButton::mousePressEvent(QMouseEvent* e) {
    if (!clickable_) {
        // An ignored press passes on to the parent widget, and pressed_ stays false, so a release
        // does nothing here.
        e->ignore();
        return;
    }
    pressed_ = true;
    update();
}

void TagButton::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return;
    pressed_ = false;
    update();
    if (!rect().contains(e->position().toPoint())) return;
    // Toggled before the signal, so a slot reading isChecked() sees the new state.
    if (checkable_) checked_ = !checked_;
    emit clicked();
}
