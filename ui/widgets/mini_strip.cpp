/*
 * Builds a channel strip out of child widgets and turns mouse events on them into one tap signal.
 * The setters mostly pass values on to the children, while the icon and the badges lie outside the
 * layouts and are positioned by place() whenever one of them changes or the strip is resized. Taps
 * are recognised in an event filter installed on the strip and on the children that can take a
 * press; it remembers the press in strip coordinates and judges it at the release, without
 * consuming either event.
 */
#include "ui/widgets/mini_strip.h"

#include "ui/framework/colors.h"
#include "ui/framework/resources.h"
#include "ui/widgets/fader.h"
#include "ui/widgets/level_meter.h"
#include "ui/widgets/strip_label.h"
#include "ui/widgets/widget_util.h"

#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int TAP_SLOP_PX = 12; // a press that moves further is a swipe, not a tap
constexpr int ICON_PX = 28;
constexpr int METER_W = 6;

// The overview's strips share a few icons in the nine channel colours: each look is drawn once.
QImage icon_image(const QString& path, QColor c) {
    static QHash<QString, QImage> cache;
    // The key holds the colour with its alpha as hex, so the same file in two colours has two
    // entries. A null image is stored as well, so a file that fails to load is not tried again.
    const QString key = path + QLatin1Char('|') + QString::number(c.rgba(), 16);
    auto it = cache.find(key);
    if (it == cache.end()) {
        const QImage src = widget_recolored_file(path, c, 204);
        it = cache.insert(
            key, src.isNull() ? QImage()
                              : src.scaled(ICON_PX, ICON_PX, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return *it;
}

} // namespace

MiniStrip::MiniStrip(QWidget* parent) : QWidget(parent) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(2, 2, 2, 2);
    col->setSpacing(2);
    level_ = new StripLabel(QStringLiteral("-118.0\ndB"), this);
    level_->setColors(QColor(0, 0, 0, 0), color565(0xFF80));
    level_->setFont(ui_font_get(14));
    level_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    col->addWidget(level_);

    auto* row = new QWidget(this);
    auto* rl = new QHBoxLayout(row);
    rl->setContentsMargins(0, 0, 0, 0);
    rl->setSpacing(2);
    fader_ = new Fader(row);
    fader_->setBackgroundVisible(false);
    fader_->setShowLabels(false);
    fader_->setTickLen(6);
    fader_->setTickGap(6);
    fader_->setTickColor(color565(0xFFFF));
    fader_->setPadding(10);
    fader_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rl->addWidget(fader_, 1);
    meter_box_ = new QWidget(row);
    auto* ml = new QHBoxLayout(meter_box_);
    // The same 10 px as the fader's padding, above and below the meters.
    ml->setContentsMargins(0, 10, 0, 10);
    ml->setSpacing(2);
    rl->addWidget(meter_box_);
    col->addWidget(row, 1);

    name_ = new StripLabel(QString(), this);
    name_->setFont(ui_font_get(14));
    name_->setPadding(3);
    name_->setColors(color565(0x8410), color565(0xFFFF));
    col->addWidget(name_);

    icon_ = new QLabel(this);
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon_->hide();
    // Presses on the labels reach the strip; the fader keeps presses on its knob to itself.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(level_),
                       static_cast<QWidget*>(name_), meter_box_, static_cast<QWidget*>(fader_)})
        w->installEventFilter(this);
    // Needs meter_box_ and its layout, so it comes after both are built. The meters need no filter
    // of their own: they are transparent for the mouse, and their presses land on meter_box_.
    setMeterCount(1);
}

void MiniStrip::setKnobImage(const QString& path) {
    fader_->setKnobImage(path);
}

// The text is the caller's own formatting of db and is not checked against it: "-6.0" is shown as
// "-6.0" with "dB" on the line below.
void MiniStrip::setLevel(float db, const QString& text) {
    fader_->setDb(db);
    level_->setText(text + QStringLiteral("\ndB"));
}

QString MiniStrip::levelText() const {
    return level_->text();
}

// Counts outside 0..2 are clamped, so 5 gives two meters. Meters are removed from the back, which
// leaves the remaining one its index and value; a new one starts at 0 in the range 0..120. With no
// meters the box is hidden, so the layout gives its width to the fader.
void MiniStrip::setMeterCount(int n) {
    n = std::clamp(n, 0, 2);
    while (int(meters_.size()) > n) {
        delete meters_.back();
        meters_.pop_back();
    }
    while (int(meters_.size()) < n) {
        auto* m = new LevelMeter(meter_box_);
        m->setRange(0, 120);
        m->setFixedWidth(METER_W);
        meter_box_->layout()->addWidget(m);
        meters_.push_back(m);
    }
    meter_box_->setVisible(n > 0);
}

void MiniStrip::setMeter(int i, int value) {
    if (i >= 0 && i < int(meters_.size())) meters_[size_t(i)]->setValue(value);
}

int MiniStrip::meter(int i) const {
    return i >= 0 && i < int(meters_.size()) ? meters_[size_t(i)]->value() : 0;
}

void MiniStrip::setName(const QString& t) {
    name_->setText(t);
}

QString MiniStrip::name() const {
    return name_->text();
}

void MiniStrip::setNameColor(QColor c) {
    name_->setColors(c, color565(0xFFFF));
}

// A badge is made when it is first shown: most strips belong to no group, and a page of strips
// built with four hidden badges each spends its start-up on widgets nobody sees.
void MiniStrip::setBadge(int k, bool shown) {
    // Hiding a badge that was never made also returns here, because badge(k) is already false, so
    // no widget is created for it.
    if (k < 0 || k >= 4 || badge(k) == shown) return;
    StripLabel*& b = badges_[size_t(k)];
    if (!b) {
        b = new StripLabel(QStringLiteral("DCA%1").arg(k + 1), this);
        b->setFont(ui_font_get(12));
        b->setPadding(1);
        b->setRadius(3);
        b->setColors(color565(0xF42C), color565(0xFFFF));
        b->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    b->setVisible(shown);
    place();
}

bool MiniStrip::badge(int k) const {
    // isVisibleTo() asks whether the badge would show if the strip did, so the answer is right
    // even while the strip or its page is hidden.
    return k >= 0 && k < 4 && badges_[size_t(k)] && badges_[size_t(k)]->isVisibleTo(this);
}

void MiniStrip::setIcon(const QString& path, QColor c) {
    if (path == icon_path_ && c == icon_color_) return;
    // Remembered before the image is known to be good, so repeating a request that failed also
    // returns early.
    icon_path_ = path;
    icon_color_ = c;
    const QImage img = icon_image(path, c);
    if (img.isNull()) {
        icon_->hide();
        return;
    }
    icon_->setPixmap(QPixmap::fromImage(img));
    icon_->adjustSize();
    icon_->show();
    place();
}

// Hidden badges take no room, so the shown ones close up: with badges 0 and 2 shown and each 16 px
// high, they sit at y 36 and 36 + 16 + 2 = 54. Both the icon and the badges are raised to stay
// above the widgets in the layout.
void MiniStrip::place() {
    icon_->move(width() - icon_->width() - 2, 2);
    icon_->raise();
    int y = 36;
    for (StripLabel* b : badges_) {
        if (!b || !b->isVisibleTo(this)) continue;
        b->adjustSize();
        b->move(2, y);
        b->raise();
        y += b->height() + 2;
    }
}

void MiniStrip::resizeEvent(QResizeEvent*) {
    place();
}

void MiniStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color565(0x4AAD));
}

// A tap is a press and a release close together on the strip; the fader only passes on presses
// beside its knob (it ignores them), so those count too.
bool MiniStrip::eventFilter(QObject* o, QEvent* e) {
    auto* w = static_cast<QWidget*>(o);
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        if (o == fader_ && fader_->dragging()) break;
        pressed_ = true;
        // The position is relative to whichever widget got the event, so it is converted to strip
        // coordinates to be comparable with the release.
        press_at_ = w->mapTo(this, static_cast<QMouseEvent*>(e)->position().toPoint());
        break;
    }
    case QEvent::MouseButtonRelease: {
        // An event that a child ignores travels on to its parents, so the same release can arrive
        // again through the strip. Clearing the flag the first time keeps it to one tapped().
        if (!pressed_) break;
        pressed_ = false;
        const QPoint at = w->mapTo(this, static_cast<QMouseEvent*>(e)->position().toPoint());
        // The filter runs before the fader's own handler, so a knob drag has not been ended yet by
        // this release. The distance is the sum of both axes: 7 px across and 5 down make 12 and
        // still count as a tap, 7 and 6 do not.
        if (fader_->dragging() || (at - press_at_).manhattanLength() > TAP_SLOP_PX || !rect().contains(at))
            break;
        emit tapped();
        break;
    }
    default:
        break;
    }
    // False lets the event continue to its widget, which the fader needs in order to move its
    // knob.
    return false;
}
