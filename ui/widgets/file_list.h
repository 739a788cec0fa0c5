// A light custom-drawn list for long media folders: only visible rows are drawn, dragging
// scrolls with an elastic return at the ends and coasting after a flick, a tap selects.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QVariantAnimation;

struct FileListRow {
    QString text; // at most 63 characters
    QImage icon;  // drawn before the text when not null
    QString suffix;
    uint32_t id = 0; // page data: the file id of a file row
};

class FileList : public QWidget {
    Q_OBJECT
public:
    using SelectFn = std::function<void(FileList*, int index, FileListRow* row)>;

    explicit FileList(QWidget* parent = nullptr);

    void setCallback(SelectFn fn) { on_select_ = std::move(fn); }
    void setRowHeight(int h);
    int rowHeight() const { return row_h_; }
    // Inserts before row `pos` (appends when pos < 0 or past the end); returns the index.
    int add(int pos, const QString& text, const QImage& icon = {});
    void clear();
    void select(int i); // 0 <= i < count
    int selected() const { return selected_; }
    void show(int i);
    void pageUp();
    void pageDown();
    FileListRow* row(int i);
    FileListRow* next(FileListRow* r);
    int count() const { return static_cast<int>(items_.size()); }
    int scroll() const { return scroll_; }
    void setScroll(int s); // raw, for pages restoring a position (not clamped)
    int contentHeight() const { return count() * row_h_; }
    int minScroll() const; // the most negative scroll that keeps the last page filled
    bool animating() const;
    int animationTarget() const;   // where the running spring or coast ends
    int animationDuration() const; // ms
    void finishAnimation();        // jumps to the end (tests)
    int rowsDrawnLastPaint() const { return rows_drawn_; }
    // Drag threshold in px before a press becomes a drag (the input device's scroll limit).
    void setScrollLimit(int px) { scroll_limit_ = px; }
    QSize sizeHint() const override { return {300, 400}; }

signals:
    void valueChanged();
    // A press, the start of a drag or a release: the operator is handling the list.
    void touched();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void animateTo(int target, int ms);
    void coast(int velocity);
    void settle();
    void stopAnimation();

    int indexOf(const FileListRow* r) const;

    std::vector<std::unique_ptr<FileListRow>> items_;
    mutable int next_hint_ = 0;
    int row_h_ = 0;
    int scroll_ = 0, scroll_at_press_ = 0;
    bool drag_active_ = false;
    int drag_offset_ = 0, last_drag_ = 0;
    int press_y_ = 0, last_move_y_ = 0;
    int selected_ = -1;
    int scroll_limit_ = 10;
    int rows_drawn_ = 0;
    QVariantAnimation* anim_ = nullptr;
    SelectFn on_select_;
};

inline FileList* file_list_create(QWidget* parent) {
    return new FileList(parent);
}
inline void file_list_set_callback(FileList* l, FileList::SelectFn fn) {
    l->setCallback(std::move(fn));
}
inline void file_list_set_row_height(FileList* l, int h) {
    l->setRowHeight(h);
}
inline int file_list_add(FileList* l, int pos, const QString& text, const QImage& icon = {}) {
    return l->add(pos, text, icon);
}
inline void file_list_clear(FileList* l) {
    l->clear();
}
inline void file_list_select(FileList* l, int i) {
    l->select(i);
}
inline void file_list_show(FileList* l, int i) {
    l->show(i);
}
inline void file_list_page_up(FileList* l) {
    l->pageUp();
}
inline void file_list_page_down(FileList* l) {
    l->pageDown();
}
inline FileListRow* file_list_row(FileList* l, int i) {
    return l->row(i);
}
inline FileListRow* file_list_next(FileList* l, FileListRow* r) {
    return l->next(r);
}
