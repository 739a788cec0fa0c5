#include "ui/widgets/button.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/widgets/widget_util.h"

Button::Button(QWidget* parent) : QWidget(parent), bg_(color565(0x5AEB)), active_bg_(color565(0x34DF)) {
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
        label_->setPalette(pal);
        label_->setGeometry(rect());
    }
    label_->setText(t);
    label_->show();
}

QString Button::text() const {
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

void Button::setFont(const QFont& f) {
    font_ = f;
    font_set_ = true;
    if (label_) label_->setFont(f);
}

void Button::paintEvent(QPaintEvent*) {
    if (label_) label_->setGeometry(rect());
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool active = checked_ || pressed_;
    QColor border = active ? color565(0x061E) : palette_main(PALETTE_BLUE);
    if (!active) border.setAlpha(102);
    p.setPen(QPen(border, 1));
    p.setBrush(active ? active_bg_ : bg_);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void Button::mousePressEvent(QMouseEvent*) {
    pressed_ = true;
    update();
}

void Button::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return;
    pressed_ = false;
    update();
    if (!rect().contains(e->position().toPoint())) return;
    if (checkable_) {
        checked_ = !checked_;
        emit toggled(checked_);
    }
    emit clicked();
}
