/*
 * Paints a titled tile with three items and maps a press to one of them. Painting and hit testing
 * both take their geometry from itemArea(), which feeds the tile's size and font height to
 * option_tile_item_rect(), so what is drawn and what reacts stay in step when either changes. The
 * selected item and the checked state are independent: a press changes just the selection, and
 * checking the tile alters its colours.
 */
#include "ui/widgets/option_tile.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/framework/ui_util.h"
#include "ui/widgets/param_tile.h"
#include "ui/widgets/widget_util.h"

namespace {
// Space between two items, and between an item and the tile's edge below the title (px).
constexpr int ITEM_GAP = 4;
} // namespace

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

// -1 stands both for an index outside 0..2 and for an item whose value was not set.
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
    // Anything below 0 becomes -1, no selection, and anything above 2 selects the last item. No
    // signal is sent from here.
    selected_ = std::clamp(i, -1, 2);
    update();
}

void OptionTile::setChecked(bool on) {
    checked_ = on;
    update();
}

// For a 136 x 80 tile with a 28 px title and 20 px lines, h is 80 - 28 - 4 = 48; a row would be 16
// px but needs 20 + 8 = 28, so the items become columns. At 160 px high h is 128 and the rows are
// 42, 42 and 44 px. A tile too small for its title gets empty rectangles, not negative sizes.
QRect option_tile_item_rect(QSize size, int title_h, int line_h, int i) {
    if (i < 0 || i > 2) return {};
    constexpr int inset = 4;
    const int w = std::max(0, size.width() - 2 * inset);
    const int h = std::max(0, size.height() - title_h - inset);
    if (h / 3 >= line_h + 2 * ITEM_GAP) {
        // The last row takes the rounding remainder so the rows end on the tile's inset.
        const int row = h / 3;
        return QRect(inset, title_h + i * row, w, i == 2 ? h - 2 * row : row);
    }
    // The last column takes the remainder: a width of 128 splits into 42, 42 and 44.
    const int col = w / 3;
    return QRect(inset + i * col, title_h, i == 2 ? w - 2 * col : col, h);
}

QString option_tile_fit_text(const QString& text, const QFontMetrics& fm, int width) {
    QStringList lines = text.split(QLatin1Char('\n'));
    // A line that measures as fitting stays whole: elidedText weighs fractional advances and would
    // cut a line whose rounded width is exactly the room it has.
    for (QString& line : lines)
        if (fm.horizontalAdvance(line) > width) line = fm.elidedText(line, Qt::ElideRight, width);
    return lines.join(QLatin1Char('\n'));
}

QRect OptionTile::itemArea(int i) const {
    return option_tile_item_rect(size(), titleHeight(), fontMetrics().height(), i);
}

// Font height plus 8, but at least 28 px: a 16 px font height gives 28, one of 24 gives 32.
int OptionTile::titleHeight() const {
    return std::max(fontMetrics().height() + 8, 28);
}

void OptionTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(checked_ ? color565(0xFA08) : color565(0x52CB), 2));
    p.setBrush(checked_ ? color565(0xA965) : QColor(0, 0, 0, 0));
    // The 2 px pen is centred on the outline, so moving it in by 1 px keeps the whole stroke
    // inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 4, 4);
    p.setPen(color565(0xFFFF));
    p.drawText(QRect(0, 0, width(), titleHeight()), Qt::AlignCenter, title_);
    for (int i = 0; i < 3; ++i) {
        // Half a gap on each side of every item leaves one gap between neighbours.
        const QRect a = itemArea(i).adjusted(ITEM_GAP / 2, ITEM_GAP / 2, -ITEM_GAP / 2, -ITEM_GAP / 2);
        const bool sel = i == selected_;
        p.setPen(Qt::NoPen);
        p.setBrush(sel ? (checked_ ? color565(0xFA08) : color565(0x52CB)) : color565(0x39E8));
        p.drawRoundedRect(QRectF(a), 3, 3);
        p.setPen(sel ? color565(0xFFFF) : color565(0xC618));
        p.drawText(a, Qt::AlignCenter, option_tile_fit_text(items_[i].text, fontMetrics(), a.width() - 4));
    }
}

// The selection is stored before the signal, so a slot reading selected() gets the new item.
// Pressing the item already selected signals again; a press on the title band matches no item and
// does nothing.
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
