/*
 * Draws a chooser box and, while it is open, a second widget that covers the whole window and
 * holds the option rows. open() builds that DropDownList, which takes its position and row count
 * from the owner once, in its constructor, and reads options, colours and selection from the owner
 * at each paint. A tap on a row comes back through pick(), which stores the index, closes the list
 * and then emits chosen; a tap beside the rows goes straight to close().
 */
#include "ui/widgets/drop_down.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/framework/colors.h"

namespace {

constexpr int RADIUS = 4;
constexpr int PAD = 12;
constexpr int ARROW = 10;
constexpr int SHADOW = 20;
constexpr QPoint SHADOW_OFFSET{4, 4};
constexpr int LIST_OPACITY = 229;

// The triangle is built around the origin, so rotating by 180 turns it in place. With ARROW at 10
// it is 10 wide and 5 high, pointing down at angle 0.
void draw_arrow(QPainter& p, QPointF centre, int angle, const QColor& c) {
    p.save();
    p.translate(centre);
    p.rotate(angle);
    QPainterPath path;
    path.moveTo(-ARROW / 2.0, -ARROW / 4.0);
    path.lineTo(ARROW / 2.0, -ARROW / 4.0);
    path.lineTo(0, ARROW / 4.0);
    path.closeSubpath();
    p.fillPath(path, c);
    p.restore();
}

} // namespace

// Covers the whole window: the list where it belongs, a transparent backdrop everywhere else
// that closes the list when tapped.
class DropDownList : public QWidget {
public:
    DropDownList(DropDown* owner, QWidget* window) : QWidget(window), owner_(owner) {
        setGeometry(window->rect());
        const QPoint below = owner->mapTo(window, QPoint(0, owner->height()));
        const int h = owner->row_h_ * int(owner->options_.size());
        box_ = QRect(below, QSize(owner->width(), h));
        // Keep the list inside the window: open upwards when there is no room below.
        if (box_.bottom() > height()) box_.moveBottom(owner->mapTo(window, QPoint(0, 0)).y());
        // A child created after its window is already visible stays hidden until shown, and
        // raise() puts it above its siblings so that it receives the taps.
        show();
        raise();
    }
    QRect box() const { return box_; }
    QRect option(int i) const {
        return {box_.x(), box_.y() + i * owner_->row_h_, box_.width(), owner_->row_h_};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // A soft black shadow SHADOW px wide, offset to the lower right.
        for (int k = SHADOW; k > 0; k -= 4) {
            QColor c(0, 0, 0, 10);
            // Five translucent rectangles with margins of 10, 8, 6, 4 and 2 pixels lie over each
            // other, so the shadow darkens inwards.
            p.fillRect(box_.translated(SHADOW_OFFSET).adjusted(-k / 2, -k / 2, k / 2, k / 2), c);
        }
        QColor bg = owner_->bg_;
        bg.setAlpha(LIST_OPACITY);
        p.fillRect(box_, bg);
        p.setPen(QPen(color565(0x6B6D), 1));
        p.drawRect(box_.adjusted(0, 0, -1, -1));
        p.setFont(owner_->font());
        for (int i = 0; i < owner_->options_.size(); ++i) {
            const QRect r = option(i);
            if (i == owner_->selected_) p.fillRect(r.adjusted(1, 1, -1, -1), color565(0x0396));
            p.setPen(owner_->text_);
            p.drawText(r.adjusted(PAD, 0, -PAD, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       owner_->options_[i]);
        }
    }
    void mousePressEvent(QMouseEvent* e) override { pressed_ = index_at(e->position().toPoint()); }
    // A row is picked when press and release hit the same one. Sliding to another row does
    // nothing, while releasing beside the rows closes the list wherever the press began.
    void mouseReleaseEvent(QMouseEvent* e) override {
        const int i = index_at(e->position().toPoint());
        if (i >= 0 && i == pressed_)
            owner_->pick(i);
        else if (i < 0)
            owner_->close();
    }

private:
    int index_at(QPoint pt) const {
        if (!box_.contains(pt)) return -1;
        return (pt.y() - box_.y()) / owner_->row_h_;
    }
    DropDown* owner_;
    QRect box_;
    int pressed_ = -1;
};

DropDown::DropDown(QWidget* parent) : QWidget(parent), bg_(color565(0x4A49)), text_(Qt::white) {}

// The list is a child of the window, not of this widget, and keeps a plain pointer to its owner,
// so it must not outlive it.
DropDown::~DropDown() {
    close();
}

void DropDown::setOptions(const QStringList& options) {
    options_ = options;
    if (selected_ >= options_.size()) selected_ = -1;
    // An open list was sized for the old number of options.
    if (list_) close();
    update();
}

void DropDown::setSelected(int i) {
    selected_ = i >= 0 && i < options_.size() ? i : -1;
    update();
    if (list_) list_->update();
}

QString DropDown::selectedText() const {
    return selected_ >= 0 ? options_[selected_] : QString();
}

void DropDown::open() {
    if (list_ || options_.isEmpty() || !window()) return;
    list_ = new DropDownList(this, window());
    update();
}

void DropDown::close() {
    if (!list_) return;
    DropDownList* list = list_;
    // Cleared first, so isOpen() already answers false. The list is hidden at once but deleted
    // later, because this can run inside the list's own mouse release handler.
    list_ = nullptr;
    list->hide();
    list->deleteLater();
    update();
}

bool DropDown::isOpen() const {
    return !list_.isNull();
}

QWidget* DropDown::list() const {
    return list_;
}

QRect DropDown::optionRect(int i) const {
    return list_ ? list_->option(i) : QRect();
}

void DropDown::setColors(QColor bg, QColor text) {
    bg_ = bg;
    text_ = text;
    update();
}

// The new selection is stored and the list closed before the signal, so a slot sees the final
// state and may change the options or reopen. Picking the row that is already selected emits too.
void DropDown::pick(int i) {
    selected_ = i;
    close();
    emit chosen(i);
}

void DropDown::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(bg_);
    p.drawRoundedRect(rect(), RADIUS, RADIUS);
    p.setPen(text_);
    p.setFont(font());
    // The right margin of 32 pixels keeps the text clear of the arrow, which takes the 10 pixels
    // inside the padding.
    p.drawText(rect().adjusted(PAD, 0, -(PAD + 2 * ARROW), 0),
               Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, selectedText());
    draw_arrow(p, QPointF(width() - PAD - ARROW / 2.0, height() / 2.0), drop_down_arrow_angle(isOpen()),
               text_);
}

void DropDown::mousePressEvent(QMouseEvent*) {
    pressed_ = true;
}

void DropDown::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return;
    pressed_ = false;
    if (!rect().contains(e->position().toPoint())) return;
    isOpen() ? close() : open();
}
