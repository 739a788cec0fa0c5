/*
 * One routine, doLayout(), both measures and places: heightForWidth() uses it as a dry run and
 * setGeometry() for real, so the reported height follows the same row breaks as the placement. It
 * splits the non-empty items into rows by their size hints, then centres each row.
 */
#include "ui/widgets/flow_layout.h"

#include <QWidget>
#include <algorithm>

FlowLayout::FlowLayout(QWidget* parent, int gap) : QLayout(parent), gap_(gap) {
    setContentsMargins(0, 0, 0, 0);
}

// The layout owns its items; takeAt() returns null once the list is empty, which ends the loop.
FlowLayout::~FlowLayout() {
    while (QLayoutItem* it = takeAt(0)) delete it;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QSize FlowLayout::minimumSize() const {
    QSize s;
    for (QLayoutItem* it : items_)
        if (!it->isEmpty()) s = s.expandedTo(it->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& r) {
    QLayout::setGeometry(r);
    doLayout(r, false);
}

int FlowLayout::doLayout(const QRect& rect, bool test) const {
    const QMargins m = contentsMargins();
    const QRect area = rect.adjusted(m.left(), m.top(), -m.right(), -m.bottom());
    // Rows are centred, like the console's centred row-wrap containers.
    std::vector<std::vector<QLayoutItem*>> rows(1);
    int x = 0;
    for (QLayoutItem* it : items_) {
        if (it->isEmpty()) continue;
        const int w = it->sizeHint().width();
        // Without x > 0, an item wider than the area would leave an empty row before it.
        if (x > 0 && x + w > area.width()) {
            rows.emplace_back();
            x = 0;
        }
        rows.back().push_back(it);
        x += w + gap_;
    }
    int y = area.y();
    for (const auto& row : rows) {
        if (row.empty()) continue;
        int row_w = -gap_, row_h = 0;
        for (QLayoutItem* it : row) {
            row_w += it->sizeHint().width() + gap_;
            row_h = std::max(row_h, it->sizeHint().height());
        }
        int cx = area.x() + std::max(0, (area.width() - row_w) / 2);
        for (QLayoutItem* it : row) {
            if (!test) it->setGeometry(QRect(QPoint(cx, y), it->sizeHint()));
            cx += it->sizeHint().width() + gap_;
        }
        y += row_h + gap_;
    }
    // Two 20 px rows with a gap of 2 leave y at 44, and the trailing gap comes off for 42; an
    // empty layout has none to remove.
    return y - rect.y() + m.bottom() - (y > area.y() ? gap_ : 0);
}
