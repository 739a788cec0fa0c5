/*
 * Lays items out in a row inside a scroll area without visible bars, and moves the row by arrow
 * taps and wheel turns. The hidden horizontal scroll bar holds the position: arrows and wheel
 * change its value, and its valueChanged and rangeChanged signals decide which arrows show. The
 * arrows are children of the row itself and sit outside its layout, so they float over the items,
 * and placeArrows has to position them on each resize and show.
 */
#include "ui/widgets/scroll_row.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <functional>
#include <utility>

#include "ui/widgets/widget_util.h"

namespace {

constexpr int ARROW_IDLE_OPA = 127;
constexpr int ARROW_PRESSED_OPA = 255;
constexpr int ARROW_ZOOM_PCT = 75;
constexpr int WHEEL_STEP_PX = 48; // one wheel notch

// An end arrow: the image at 75 %, half transparent, opaque while pressed.
class RowArrow : public QWidget {
public:
    RowArrow(QWidget* parent, const QString& image, std::function<void()> on_tap)
        : QWidget(parent), on_tap_(std::move(on_tap)) {
        const QPixmap pm = res_pixmap(image);
        // Without an image the arrow still gets a size, 48 * 75 / 100 = 36 px square, so it takes
        // taps although nothing is drawn.
        const QSize natural = pm.isNull() ? QSize(48, 48) : pm.size();
        pixmap_ = pm;
        setFixedSize(natural * ARROW_ZOOM_PCT / 100);
    }
    bool pressed() const { return pressed_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setOpacity((pressed_ ? ARROW_PRESSED_OPA : ARROW_IDLE_OPA) / 255.0);
        p.drawPixmap(rect(), pixmap_);
    }
    void mousePressEvent(QMouseEvent*) override {
        pressed_ = true;
        update();
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!pressed_) return;
        // Cleared before the callback runs, so the arrow is already back to idle when the row
        // scrolls.
        pressed_ = false;
        update();
        // A release outside the arrow cancels the tap.
        if (rect().contains(e->position().toPoint())) on_tap_();
    }

private:
    QPixmap pixmap_;
    std::function<void()> on_tap_;
    bool pressed_ = false;
};

} // namespace

ScrollRow::ScrollRow(QWidget* parent) : QWidget(parent) {
    auto* lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    area_ = new QScrollArea(this);
    area_->setFrameShape(QFrame::NoFrame);
    area_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lets the content grow to the viewport so that items share spare width; once their minimum
    // widths need more than that, the content stays wider and the row scrolls.
    area_->setWidgetResizable(true);
    // Transparent by palette, not by style sheet: a style sheet here would send every strip in
    // the row through the style-sheet engine, which made building the layer page slow.
    area_->setAutoFillBackground(false);
    area_->viewport()->setAutoFillBackground(false);
    content_ = new QWidget;
    content_->setAutoFillBackground(false);
    row_ = new QHBoxLayout(content_);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(8);
    area_->setWidget(content_);
    lay->addWidget(area_);
    // Wheel events over the items reach the viewport, where eventFilter takes them.
    area_->viewport()->installEventFilter(this);

    left_ = new RowArrow(this, QStringLiteral("res/common/img_arrow_left.png"), [this] {
        if (!items_.empty()) ensureVisible(items_.front());
    });
    right_ = new RowArrow(this, QStringLiteral("res/common/img_arrow_right.png"), [this] {
        if (!items_.empty()) ensureVisible(items_.back());
    });
    QScrollBar* bar = area_->horizontalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, [this] { updateArrows(); });
    // Adding items or resizing changes the range without always changing the value, so both
    // signals are needed.
    connect(bar, &QScrollBar::rangeChanged, this, [this] { updateArrows(); });
    updateArrows();
}

void ScrollRow::addItem(QWidget* item) {
    item->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row_->addWidget(item, 1);
    items_.push_back(item);
    // Keeps the arrows stacked above the scroll area, which would otherwise be able to cover them.
    left_->raise();
    right_->raise();
}

QWidget* ScrollRow::item(int i) const {
    // An index out of range gives nullptr, which ensureVisible ignores.
    return i >= 0 && i < count() ? items_[static_cast<size_t>(i)] : nullptr;
}

void ScrollRow::setSpacing(int px) {
    row_->setSpacing(px);
}

QWidget* ScrollRow::viewport() const {
    return area_->viewport();
}

void ScrollRow::ensureVisible(QWidget* item) {
    if (!item) return;
    // The layout may not have run yet when the row was just filled or shown.
    content_->layout()->activate();
    area_->ensureWidgetVisible(item, 0, 0);
}

int ScrollRow::scrollOffset() const {
    return area_->horizontalScrollBar()->value();
}

bool ScrollRow::canScrollLeft() const {
    const QScrollBar* b = area_->horizontalScrollBar();
    // When everything fits, minimum and maximum are equal, so this and canScrollRight are both
    // false and both arrows hide.
    return b->value() > b->minimum();
}

bool ScrollRow::canScrollRight() const {
    const QScrollBar* b = area_->horizontalScrollBar();
    return b->value() < b->maximum();
}

void ScrollRow::placeArrows() {
    // The left arrow's height places both: in a row 100 px high, a 36 px arrow sits at y = 32.
    const int y = (height() - left_->height()) / 2;
    left_->move(0, y);
    right_->move(width() - right_->width(), y);
}

void ScrollRow::updateArrows() {
    left_->setVisible(canScrollLeft());
    right_->setVisible(canScrollRight());
}

void ScrollRow::resizeEvent(QResizeEvent*) {
    placeArrows();
}

void ScrollRow::showEvent(QShowEvent*) {
    placeArrows();
    updateArrows();
}

// The viewport's own handling sends an up/down turn to the vertical bar, which has nothing to
// scroll here: take every turn before it does.
bool ScrollRow::eventFilter(QObject* o, QEvent* e) {
    if (o == area_->viewport() && e->type() == QEvent::Wheel) {
        scrollByWheel(static_cast<QWheelEvent*>(e));
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void ScrollRow::scrollByWheel(QWheelEvent* e) {
    const QPoint d = e->angleDelta();
    // A sideways turn wins over an up/down one when the event carries both.
    const int delta = d.x() != 0 ? d.x() : d.y();
    QScrollBar* b = area_->horizontalScrollBar();
    // Qt reports 120 for one notch, so a turn of 120 moves the row 48 px towards its start and
    // -120 moves it 48 px towards its end. setValue clamps at both ends.
    b->setValue(b->value() - delta * WHEEL_STEP_PX / 120);
    // Also accepted when the row is at its end, so the turn does not go on to scroll a parent.
    e->accept();
}
