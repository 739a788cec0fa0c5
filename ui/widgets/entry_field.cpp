#include "ui/widgets/entry_field.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/widgets/widget_util.h"

namespace {
constexpr int PAD = 4;
constexpr int RADIUS = 6;
constexpr uint16_t DISABLED_BG = 0x8410;
} // namespace

EntryField::EntryField(QWidget* parent) : QWidget(parent) {
    setFont(ui_font_get(18));
}

void EntryField::setText(const QString& t) {
    if (text_ == t) return;
    text_ = t;
    update();
}

QString EntryField::shownText() const {
    // One star per character the operator typed (a surrogate pair is one character).
    return secret_ ? QString(int(text_.toUcs4().size()), QLatin1Char('*')) : text_;
}

void EntryField::setSecret(bool on) {
    secret_ = on;
    update();
}

QSize EntryField::sizeHint() const {
    return {160, fontMetrics().height() + 2 * PAD};
}

void EntryField::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(isEnabled() ? QColor(Qt::white) : color565(DISABLED_BG));
    p.drawRoundedRect(QRectF(rect()), RADIUS, RADIUS);
    p.setPen(Qt::black);
    const QRect r = rect().adjusted(PAD + 2, PAD, -PAD, -PAD);
    p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(shownText(), Qt::ElideRight, r.width()));
}

void EntryField::mousePressEvent(QMouseEvent*) {
    pressed_ = true;
}

void EntryField::mouseReleaseEvent(QMouseEvent* e) {
    const bool tap = pressed_ && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (tap) emit clicked();
}
