#include "ui/widgets/option_tile.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/framework/ui_util.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/widget_util.h"

OptionTile::OptionTile(QWidget* parent) : QWidget(parent) {
    ui_set_kind(this, OPTION_TILE_KIND);
    for (int i = 0; i < 3; ++i) items_[i].text = QStringLiteral("item %1").arg(i);
    setFont(ui_font_get(16));
    resize(136, 80);
}

void OptionTile::setTitle(const QString& t) {
    title_ = widget_truncate(t, OPTION_TILE_TEXT_MAX);
    update();
}

void OptionTile::setItem(int i, const QString& t) {
    if (i < 0 || i > 2) return;
    items_[i].text = widget_truncate(t, OPTION_TILE_TEXT_MAX);
    update();
}

QString OptionTile::item(int i) const {
    return i >= 0 && i <= 2 ? items_[i].text : QString();
}

void OptionTile::setItemValue(int i, int v) {
    if (i >= 0 && i <= 2) items_[i].value = v;
}

int OptionTile::itemValue(int i) const {
    return i >= 0 && i <= 2 ? items_[i].value : -1;
}

void OptionTile::setItemFlag(int i, uint8_t flag) {
    if (i < 0 || i > 2) return;
    items_[i].flag = flag;
    update();
}

uint8_t OptionTile::itemFlag(int i) const {
    return i >= 0 && i <= 2 ? items_[i].flag : 0;
}

void OptionTile::setSelected(int i) {
    selected_ = std::clamp(i, -1, 2);
    update();
}

void OptionTile::setChecked(bool on) {
    checked_ = on;
    update();
}

QRect OptionTile::itemArea(int i) const {
    if (i < 0 || i > 2) return {};
    // Title band on top, then the three items side by side below it.
    const int title_h = std::max(fontMetrics().height() + 8, 28);
    const int w = (width() - 8) / 3;
    const int h = std::max(0, height() - title_h - 4);
    return QRect(4 + i * w, title_h, w, h);
}

void OptionTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(checked_ ? color565(0xFA08) : color565(0x52CB), 2));
    p.setBrush(checked_ ? color565(0xA965) : QColor(0, 0, 0, 0));
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    const int title_h = itemArea(0).top();
    p.setPen(color565(0xFFFF));
    p.drawText(QRect(0, 0, width(), title_h), Qt::AlignCenter, title_);
    for (int i = 0; i < 3; ++i) {
        const QRect a = itemArea(i).adjusted(2, 0, -2, 0);
        const bool sel = i == selected_;
        p.setPen(Qt::NoPen);
        p.setBrush(sel ? (checked_ ? color565(0xFA08) : color565(0x52CB)) : color565(0x39E8));
        p.drawRoundedRect(QRectF(a), 3, 3);
        p.setPen(sel ? color565(0xFFFF) : color565(0xC618));
        p.drawText(a, Qt::AlignCenter | Qt::TextWordWrap, items_[i].text);
    }
}

void OptionTile::mousePressEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    for (int i = 0; i < 3; ++i) {
        if (itemArea(i).contains(pt)) {
            selected_ = i;
            update();
            emit itemSelected(i);
            return;
        }
    }
}
