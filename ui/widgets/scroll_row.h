// A row of items that scrolls sideways without a scrollbar, with an arrow image at each end. An
// arrow shows only while the row can scroll further its way; tapping it brings the first (left)
// or the last (right) item into view. The wheel scrolls the row too.
#pragma once

#include <QWidget>

#include <vector>

class QHBoxLayout;
class QScrollArea;

class ScrollRow : public QWidget {
    Q_OBJECT
public:
    explicit ScrollRow(QWidget* parent = nullptr);

    // Adds an item at the end; it takes the row's full height and shares spare width.
    void addItem(QWidget* item);
    int count() const { return static_cast<int>(items_.size()); }
    QWidget* item(int i) const;
    void setSpacing(int px);

    // Scrolls the least distance that shows the whole item (nothing when it is in view already).
    void ensureVisible(QWidget* item);
    void ensureVisible(int i) { ensureVisible(item(i)); }
    int scrollOffset() const;
    bool canScrollLeft() const;
    bool canScrollRight() const;

    QWidget* leftArrow() const { return left_; }
    QWidget* rightArrow() const { return right_; }
    QWidget* viewport() const;

protected:
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    void showEvent(QShowEvent*) override;

private:
    void placeArrows();
    void updateArrows();
    void scrollByWheel(QWheelEvent* e);

    QScrollArea* area_;
    QWidget* content_;
    QHBoxLayout* row_;
    QWidget* left_;
    QWidget* right_;
    std::vector<QWidget*> items_;
};
