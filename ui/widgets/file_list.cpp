/*
 * Everything shown follows from scroll_, the y of row 0: zero at the top, negative further down.
 * Drags and paging write it directly, and one animation writes it for both spring and coast, so
 * paging, show() and a press stop that animation first. Press, move and release share the drag
 * fields: a press records the start, a move past the threshold makes it a drag, and the release
 * either settles the scroll or selects the row under the pointer.
 */
#include "ui/widgets/file_list.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cstdlib>

#include "ui/widgets/param_tile.h"
#include "ui/widgets/widget_util.h"

namespace {
constexpr int TEXT_MAX = 63;
constexpr int SPRING_MS = 200;
constexpr int COAST_MS = 1000;
// A flick keeps moving about this many "moves" worth of its last step while it slows down.
constexpr int COAST_STEPS = 30;
} // namespace

FileList::FileList(QWidget* parent) : QWidget(parent) {
    setFont(ui_font_get(18));
    row_h_ = fontMetrics().height();
    anim_ = new QVariantAnimation(this);
    connect(anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        scroll_ = v.toInt();
        update();
    });
    resize(300, 400);
}

void FileList::setRowHeight(int h) {
    // Taps and painting divide by the row height, so zero and negative values are refused and the
    // old height stays.
    if (h <= 0) return;
    row_h_ = h;
    update();
}

int FileList::add(int pos, const QString& text, const QImage& icon) {
    // Each row is its own heap object, so row pointers handed out survive later inserts that shift
    // the vector; clear() frees them.
    auto row = std::make_unique<FileListRow>();
    row->text = widget_truncate(text, TEXT_MAX);
    row->icon = icon;
    if (items_.empty()) scroll_ = 0;
    int index = count();
    if (pos >= 0 && pos < count()) index = pos;
    items_.insert(items_.begin() + index, std::move(row));
    // Keep the same row selected when a row is inserted above it.
    if (selected_ >= index) ++selected_;
    update();
    return index;
}

void FileList::clear() {
    stopAnimation();
    items_.clear();
    selected_ = -1;
    scroll_ = 0;
    update();
    emit valueChanged();
}

void FileList::select(int i) {
    if (i < 0 || i >= count()) return;
    selected_ = i;
    update();
    emit valueChanged();
}

// With 30 rows of 20 px in a 400 px view this is 400 - 600 = -200; shorter content gives 0, which
// leaves no scroll range.
int FileList::minScroll() const {
    return std::min(0, height() - contentHeight());
}

void FileList::setScroll(int s) {
    scroll_ = s;
    update();
}

void FileList::show(int i) {
    if (i < 0 || i >= count()) return;
    stopAnimation();
    const int top = i * row_h_ + scroll_;
    const bool fully_visible = top >= 0 && top + row_h_ <= height();
    // Puts the row at the top edge, then the clamp pulls it back near the list's end: with 30 rows
    // of 20 px in 400 px, row 25 asks for -500, gets -200 and shows at y 300.
    if (!fully_visible) scroll_ = -i * row_h_;
    scroll_ = std::clamp(scroll_, minScroll(), 0);
    update();
}

void FileList::pageUp() {
    stopAnimation();
    scroll_ = std::clamp(scroll_ + height(), minScroll(), 0);
    update();
}

void FileList::pageDown() {
    stopAnimation();
    scroll_ = std::clamp(scroll_ - height(), minScroll(), 0);
    update();
}

FileListRow* FileList::row(int i) {
    if (i < 0 || i >= count()) return nullptr;
    return items_[size_t(i)].get();
}

int FileList::indexOf(const FileListRow* r) const {
    // Walking the list with next() hits the hint every time.
    if (next_hint_ >= 0 && next_hint_ < count() && items_[size_t(next_hint_)].get() == r) return next_hint_;
    for (int i = 0; i < count(); ++i)
        if (items_[size_t(i)].get() == r) return i;
    return -1;
}

FileListRow* FileList::next(FileListRow* r) {
    const int i = indexOf(r);
    if (i < 0 || i + 1 >= count()) return nullptr;
    // indexOf() compares the pointer at the hint, so a hint gone stale after an insert only costs
    // a search.
    next_hint_ = i + 1;
    return items_[size_t(i + 1)].get();
}

bool FileList::animating() const {
    return anim_->state() == QAbstractAnimation::Running;
}
int FileList::animationTarget() const {
    return anim_->endValue().toInt();
}
int FileList::animationDuration() const {
    return anim_->duration();
}

void FileList::finishAnimation() {
    if (!animating()) return;
    // Reaching the last instant emits the end value, which the constructor's lambda stores in
    // scroll_; stop() alone would leave the list part-way.
    anim_->setCurrentTime(anim_->duration());
    anim_->stop();
}

void FileList::stopAnimation() {
    if (animating()) anim_->stop();
}

void FileList::animateTo(int target, int ms) {
    stopAnimation();
    anim_->setStartValue(scroll_);
    anim_->setEndValue(target);
    anim_->setDuration(ms);
    anim_->setEasingCurve(QEasingCurve::OutCubic);
    anim_->start();
}

void FileList::coast(int velocity) {
    // A last step of -5 px aims 150 px further down; the clamp ends the coast at the list's edge,
    // so no spring has to follow.
    const int target = std::clamp(scroll_ + velocity * COAST_STEPS, minScroll(), 0);
    if (target == scroll_) return;
    animateTo(target, COAST_MS);
}

void FileList::settle() {
    if (scroll_ > 0)
        animateTo(0, SPRING_MS);
    else if (contentHeight() <= height())
        return;
    else if (scroll_ < minScroll())
        animateTo(minScroll(), SPRING_MS);
    else
        coast(last_drag_);
}

void FileList::resizeEvent(QResizeEvent*) {
    update();
}

void FileList::mousePressEvent(QMouseEvent* e) {
    stopAnimation();
    drag_active_ = false;
    drag_offset_ = 0;
    last_drag_ = 0;
    // Read after the animation has stopped, so a press catches a moving list where it is and the
    // drag counts from there.
    scroll_at_press_ = scroll_;
    press_y_ = last_move_y_ = static_cast<int>(e->position().y());
    emit touched();
}

void FileList::mouseMoveEvent(QMouseEvent* e) {
    const int y = static_cast<int>(e->position().y());
    const int moved = y - press_y_;
    if (!drag_active_) {
        if (std::abs(moved) <= scroll_limit_) return;
        drag_active_ = true;
        // The threshold is taken off so the content does not jump when the drag starts.
        drag_offset_ = moved > 0 ? scroll_limit_ : -scroll_limit_;
        emit touched();
    }
    last_drag_ = y - last_move_y_;
    last_move_y_ = y;
    // A list that fits its view has nowhere to go.
    if (contentHeight() <= height()) return;
    // Not clamped, so the content can be pulled past either end until settle() brings it back.
    // With a threshold of 10, a 12 px move scrolls 2 px.
    scroll_ = scroll_at_press_ + moved - drag_offset_;
    update();
}

void FileList::mouseReleaseEvent(QMouseEvent* e) {
    emit touched();
    if (drag_active_) {
        drag_active_ = false;
        settle();
        return;
    }
    const int y = static_cast<int>(e->position().y());
    // Division truncates towards zero, so without this test a tap above a pulled-down first row,
    // say -5 / 20, would count as row 0.
    if (row_h_ <= 0 || y - scroll_ < 0) return;
    const int i = (y - scroll_) / row_h_;
    if (i < 0 || i >= count()) return;
    selected_ = i;
    update();
    emit valueChanged();
    if (on_select_) on_select_(this, i, items_[size_t(i)].get());
}

void FileList::paintEvent(QPaintEvent*) {
    rows_drawn_ = 0;
    if (row_h_ <= 0 || items_.empty()) return;
    QPainter p(this);
    p.setClipRect(rect());
    // At scroll -45 with 20 px rows this is 2, the row whose top sits at -5; a positive scroll
    // starts at row 0.
    const int first = std::max(0, -scroll_ / row_h_);
    const QColor text = palette().color(QPalette::WindowText);
    const QFontMetrics fm = fontMetrics();
    for (int i = first; i < count(); ++i) {
        const int y = scroll_ + i * row_h_;
        if (y >= height()) break;
        if (y + row_h_ <= 0) continue;
        const FileListRow& r = *items_[size_t(i)];
        const QRect row_rect(0, y, width(), row_h_);
        if (i == selected_) p.fillRect(row_rect, color565(0x34DF));
        int x = 8;
        if (!r.icon.isNull()) {
            p.drawImage(QPoint(x, y + (row_h_ - r.icon.height()) / 2), r.icon);
            x += r.icon.width() + 6;
        }
        p.setPen(i == selected_ ? QColor(Qt::white) : text);
        const QString line = fm.elidedText(r.text + r.suffix, Qt::ElideRight, width() - x - 4);
        p.drawText(QRect(x, y, width() - x - 4, row_h_), Qt::AlignLeft | Qt::AlignVCenter, line);
        ++rows_drawn_;
    }
}
