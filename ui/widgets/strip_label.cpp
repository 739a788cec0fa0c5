/*
 * Keeps text, colours and measures in plain fields and paints them in one pass, the box first and
 * the text over it. The same padding and border width feed both the size hint and the text inset.
 */
#include "ui/widgets/strip_label.h"

#include <QPainter>

StripLabel::StripLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void StripLabel::setText(const QString& t) {
    if (t == text_) return;
    text_ = t;
    update();
}

void StripLabel::setColors(QColor bg, QColor fg) {
    bg_ = bg;
    fg_ = fg;
    update();
}

void StripLabel::setBorder(int width, QColor c) {
    border_w_ = width;
    border_ = c;
    update();
}

void StripLabel::setPadding(int px) {
    pad_ = px;
    updateGeometry();
}

void StripLabel::setAlignment(Qt::Alignment a) {
    align_ = a;
    update();
}

void StripLabel::setRadius(int r) {
    radius_ = r;
    update();
}

QSize StripLabel::sizeHint() const {
    // Every line of a text with line breaks ("-12.0\ndB") counts.
    const QSize text = fontMetrics().size(0, text_.isEmpty() ? QStringLiteral(" ") : text_);
    return {text.width() + 2 * (pad_ + border_w_), text.height() + 2 * (pad_ + border_w_)};
}

QSize StripLabel::minimumSizeHint() const {
    // Zero width lets a layout squeeze the label, and painting then elides the text; the height is
    // not given up.
    return {0, sizeHint().height()};
}

void StripLabel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (bg_.alpha() > 0 || border_w_ > 0) {
        if (radius_ > 0) p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(bg_);
        if (border_w_ > 0)
            p.setPen(QPen(border_, border_w_));
        else
            p.setPen(Qt::NoPen);
        // A pen is centred on its path, so a 1 px border needs the box moved in by 0.5 to stay
        // inside the widget.
        const double in = border_w_ / 2.0;
        const QRectF r = QRectF(rect()).adjusted(in, in, -in, -in);
        if (radius_ > 0)
            p.drawRoundedRect(r, radius_, radius_);
        else
            p.drawRect(r);
    }
    p.setPen(fg_);
    const int inset = pad_ + border_w_;
    const QRect area = rect().adjusted(inset, 0, -inset, 0);
    p.drawText(area, int(align_), fontMetrics().elidedText(text_, Qt::ElideRight, area.width()));
}
