/*
 * Shows a grid of numbered buttons over the whole parent and lets the operator pick one. A tap on
 * a button only moves the selection; the result is reported when the confirm button is used.
 * Confirming, cancelling and tapping the backdrop all run through close(), and then exactly one of
 * chosen or closed is emitted. An event filter on the parent keeps the popup the same size as the
 * parent.
 */
#include "ui/widgets/choice_popup.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "app/model/lang.h"
#include "ui/widgets/button.h"
#include "ui/widgets/widget_util.h"

namespace {

constexpr int BUTTON_H = 64;
constexpr int ACTION_W = 200;
constexpr int ACTION_H = 56;
constexpr uint16_t BACKDROP = 0x2966;
constexpr uint16_t BUTTON_BG = 0x4208;

Button* make_button(QWidget* parent, int h) {
    auto* b = new Button(parent);
    b->setColors(color565(BUTTON_BG), palette_main(PALETTE_BLUE));
    b->setFixedHeight(h);
    b->setFont(ui_font_get(20));
    return b;
}

} // namespace

ChoicePopup::ChoicePopup(QWidget* parent, int count, int columns) : QWidget(parent) {
    // Zero or negative arguments fall back to the defaults, which also keeps the division and
    // modulo by columns below valid.
    count = count > 0 ? count : COUNT;
    columns = columns > 0 ? columns : COLUMNS;
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(64, 48, 64, 48);
    col->setSpacing(24);
    col->addStretch(1);

    grid_ = new QWidget(this);
    auto* g = new QGridLayout(grid_);
    g->setContentsMargins(0, 0, 0, 0);
    g->setSpacing(8);
    for (int i = 0; i < count; ++i) {
        Button* b = make_button(grid_, BUTTON_H);
        b->setText(QString::number(i + 1));
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        connect(b, &Button::clicked, this, [this, i] { setSelected(i); });
        // Fills row by row: with four columns, i = 5 lands in row 1, column 1 and starts with the
        // text "6".
        g->addWidget(b, i / columns, i % columns);
        buttons_.push_back(b);
    }
    // Taps between the buttons belong to the grid, not to the backdrop.
    grid_->setAttribute(Qt::WA_NoMousePropagation);
    col->addWidget(grid_);

    auto* actions = new QHBoxLayout;
    actions->setSpacing(48);
    actions->addStretch(1);
    cancel_ = make_button(this, ACTION_H);
    ok_ = make_button(this, ACTION_H);
    for (Button* b : {cancel_, ok_}) {
        b->setFixedWidth(ACTION_W);
        actions->addWidget(b);
    }
    actions->addStretch(1);
    col->addLayout(actions);
    col->addStretch(1);
    connect(cancel_, &Button::clicked, this, &ChoicePopup::dismiss);
    connect(ok_, &Button::clicked, this, &ChoicePopup::accept);
    retranslate();

    if (parent) {
        parent->installEventFilter(this);
        setGeometry(parent->rect());
    }
    hide();
}

void ChoicePopup::retranslate() {
    // The leading :: selects the global tr(); inside a QObject class a plain tr() would be the
    // class's own static function.
    cancel_->setText(QString::fromUtf8(::tr("取消")));
    ok_->setText(QString::fromUtf8(::tr("确认")));
}

void ChoicePopup::setText(int i, const QString& t) {
    if (i >= 0 && i < count()) buttons_[size_t(i)]->setText(t);
}

QString ChoicePopup::text(int i) const {
    return i >= 0 && i < count() ? buttons_[size_t(i)]->text() : QString();
}

Button* ChoicePopup::button(int i) const {
    return i >= 0 && i < count() ? buttons_[size_t(i)] : nullptr;
}

// An index out of range becomes -1, which matches no button, so the loop unchecks them all.
void ChoicePopup::setSelected(int i) {
    selected_ = i >= 0 && i < count() ? i : -1;
    for (int k = 0; k < count(); ++k) buttons_[size_t(k)]->setChecked(k == selected_);
}

void ChoicePopup::open(int preselect) {
    setSelected(preselect);
    if (parentWidget()) setGeometry(parentWidget()->rect());
    show();
    raise();
}

// Hides QWidget::close() and emits nothing itself; accept() and dismiss() add the signal.
void ChoicePopup::close() {
    backdrop_pressed_ = false;
    hide();
}

void ChoicePopup::accept() {
    // The popup is hidden before either signal goes out, so a slot may open it again without that
    // being undone here.
    const int n = selected_;
    close();
    if (n >= 0)
        emit chosen(n);
    else
        emit closed();
}

void ChoicePopup::dismiss() {
    close();
    emit closed();
}

bool ChoicePopup::eventFilter(QObject* o, QEvent* e) {
    if (o == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(o, e);
}

void ChoicePopup::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color565(BACKDROP, 242));
}

// Only a tap that starts and ends on the backdrop closes: a finger sliding off a button does not.
void ChoicePopup::mousePressEvent(QMouseEvent*) {
    backdrop_pressed_ = true;
}

void ChoicePopup::mouseReleaseEvent(QMouseEvent* e) {
    const bool tap = backdrop_pressed_ && rect().contains(e->position().toPoint());
    // Cleared before dismiss(), so one press can close the popup once at most.
    backdrop_pressed_ = false;
    if (tap) dismiss();
}
