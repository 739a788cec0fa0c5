/*
 * Draws one of two pixmaps prepared in the constructor, the plain image or its tinted copy, chosen
 * by a flag that a press sets and a release clears.
 */
#include "ui/widgets/image_button.h"

#include <QMouseEvent>
#include <QPainter>

#include "ui/widgets/widget_util.h"

ImageButton::ImageButton(const char* path, uint16_t pressed_rgb565, QWidget* parent) : QWidget(parent) {
    const QString p = res_path(path);
    normal_ = res_pixmap(p);
    pressed_pm_ = res_pixmap_tinted(p, color565(pressed_rgb565), 255);
    setCursor(Qt::PointingHandCursor);
}

QSize ImageButton::sizeHint() const {
    return normal_.isNull() ? QSize(48, 48) : normal_.size() / normal_.devicePixelRatio();
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QPixmap& pm = pressed_ ? pressed_pm_ : normal_;
    if (pm.isNull()) return;
    const QSize s = pm.size() / pm.devicePixelRatio();
    p.drawPixmap((width() - s.width()) / 2, (height() - s.height()) / 2, pm);
}

void ImageButton::mousePressEvent(QMouseEvent* e) {
    e->accept();
    pressed_ = true;
    update();
}

// Letting go outside the widget cancels the click. The flag is cleared before the signal, so a
// slot already sees isPressed() as false.
void ImageButton::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return;
    pressed_ = false;
    update();
    if (rect().contains(e->position().toPoint())) emit clicked();
}
