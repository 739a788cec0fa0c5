// A row-wrapping layout (items left to right, wrapping to new rows), for the source map's
// channel labels.
#pragma once

#include <QLayout>
#include <QList>

// Owns its items and asks its parent for a height that depends on the width it gets. The size hint
// is only the minimum, enough for the largest single item, so the height of wrapped rows comes
// from heightForWidth().
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int gap = 2);
    ~FlowLayout() override;
    void addItem(QLayoutItem* item) override;
    int count() const override { return items_.size(); }
    // Gives null past the end, which is how Qt code walking a layout finds its last item.
    QLayoutItem* itemAt(int i) const override { return items_.value(i); }
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override { return doLayout(QRect(0, 0, w, 0), true); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& r) override;

private:
    int doLayout(const QRect& r, bool test) const;
    QList<QLayoutItem*> items_;
    int gap_;
};
