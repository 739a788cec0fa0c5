/*
 * Shows a title above a value bar, both coloured from one derived state, active(). The handlers
 * and setters that can change the look update their field first and then call syncChildren(),
 * which pushes the state into the label palettes and the bar and schedules the repaints. The tile
 * itself paints only the rounded background.
 */
#include "ui/widgets/title_tile.h"

#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "ui/widgets/widget_util.h"

namespace {

// The value bar: a plain box that recolours with the tile.
class ValueBar : public QWidget {
public:
    explicit ValueBar(QWidget* parent) : QWidget(parent) {}
    // Written by syncChildren(); the bar does not repaint by itself when it changes.
    bool active = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), color565(active ? 0x146A : 0x39E8));
    }
};

} // namespace

TitleTile::TitleTile(QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    // The 1 px margin keeps the tile's coloured outline visible around the bar.
    col->setContentsMargins(1, 1, 1, 1);
    col->setSpacing(0);
    title_box_ = new QWidget(this);
    // The attribute covers child widgets too, so the label inside needs none of its own and the
    // tile gets the mouse events.
    title_box_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* tl = new QVBoxLayout(title_box_);
    tl->setContentsMargins(2, 4, 2, 4);
    title_label_ = new QLabel(title_box_);
    // Markup characters in a title are shown as typed.
    title_label_->setTextFormat(Qt::PlainText);
    title_label_->setFont(ui_font_get(16));
    title_label_->setAlignment(Qt::AlignCenter);
    tl->addWidget(title_label_);
    col->addWidget(title_box_);
    value_bar_ = new ValueBar(this);
    // Keeps the bar visible when an empty value hides its label.
    value_bar_->setMinimumHeight(16);
    value_bar_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* vl = new QVBoxLayout(value_bar_);
    vl->setContentsMargins(2, 2, 2, 2);
    value_label_ = new QLabel(value_bar_);
    value_label_->setTextFormat(Qt::PlainText);
    value_label_->setFont(ui_font_get(16));
    value_label_->setAlignment(Qt::AlignCenter);
    vl->addWidget(value_label_);
    col->addWidget(value_bar_, 1);
    syncChildren();
    resize(100, 60);
}

void TitleTile::setTitle(const QString& t) {
    title_label_->setText(t);
}
QString TitleTile::title() const {
    return title_label_->text();
}

void TitleTile::setValue(const QString& t) {
    value_label_->setText(t);
    value_label_->setVisible(!t.isEmpty());
    syncChildren();
}

QString TitleTile::value() const {
    return value_label_->text();
}

void TitleTile::setChecked(bool on) {
    checked_ = on;
    syncChildren();
}

void TitleTile::syncChildren() {
    const bool a = active();
    QPalette tp = title_label_->palette();
    tp.setColor(QPalette::WindowText, a ? Qt::black : color565(0xFFFF));
    title_label_->setPalette(tp);
    QPalette vp = value_label_->palette();
    vp.setColor(QPalette::WindowText, Qt::white);
    value_label_->setPalette(vp);
    // The cast relies on the constructor, which puts nothing but a ValueBar in value_bar_.
    static_cast<ValueBar*>(value_bar_)->active = a;
    value_bar_->update();
    update();
}

void TitleTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = color565(active() ? 0xFCC0 : 0x52CB);
    p.setPen(QPen(c, 1));
    p.setBrush(c);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void TitleTile::mousePressEvent(QMouseEvent*) {
    pressed_ = true;
    syncChildren();
}

void TitleTile::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return;
    pressed_ = false;
    const bool inside = rect().contains(e->position().toPoint());
    if (inside && checkable_) checked_ = !checked_;
    // Colours and checked state are settled before clicked() goes out; a release outside the tile
    // only drops the highlight.
    syncChildren();
    if (inside) emit clicked();
}
