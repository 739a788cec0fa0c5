/*
 * Paints a record that turns in timed steps and an arm that swings between two rest angles.
 * Playing starts the arm's swing, and the spin timer starts only when that swing ends on the
 * record; stopping halts the timer at once and swings the arm back. The timer and the animation
 * only change the two angles, held in tenths of a degree, and ask for a repaint.
 */
#include "ui/widgets/spin_disc.h"

#include <QPainter>
#include <QTimer>
#include <QVariantAnimation>

#include "ui/widgets/widget_util.h"

namespace {

// 3600 is a full turn, so the arm is drawn unrotated, hanging straight down; 3400 turns it 20
// degrees anticlockwise, its lower end out to the right.
constexpr int ARM_OFF = 3400, ARM_ON = 3600;

// Decoded once and shared by every disc.
struct DiscArt {
    QImage body, mask, arm;
};
const DiscArt& art() {
    // Loaded on the first paint. An image that comes back null stays null for the run, and
    // paintEvent() draws plain shapes in its place.
    static const DiscArt a{res_image_load(QStringLiteral("res/media/img_disc_body.png")),
                           res_image_load(QStringLiteral("res/media/img_disc_mask.png")),
                           res_image_load(QStringLiteral("res/media/img_disc_tonearm.png"))};
    return a;
}

} // namespace

int spin_disc_next_angle(int angle) {
    // From 3580 the sum wraps to 0 and 1 is returned; after that the angles run 21, 41 up to 3581
    // and back to 1.
    const int a = (angle + 20) % 3600;
    return a == 0 ? 1 : a;
}

SpinDisc::SpinDisc(QWidget* parent) : QWidget(parent) {
    spin_timer_ = new QTimer(this);
    spin_timer_->setInterval(80);
    connect(spin_timer_, &QTimer::timeout, this, &SpinDisc::tick);
    arm_anim_ = new QVariantAnimation(this);
    arm_anim_->setDuration(500);
    connect(arm_anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        arm_angle_ = v.toInt();
        update();
    });
    // Stopping an animation midway does not emit finished, so a swing cut short by animateArm()
    // never gets here.
    connect(arm_anim_, &QVariantAnimation::finished, this, [this] {
        // Only a finished swing onto the record starts the spin; a stop in between wins.
        if (playing_ && arm_angle_ == ARM_ON) spin_timer_->start();
    });
    resize(96, 96);
}

bool SpinDisc::spinning() const {
    return spin_timer_->isActive();
}

void SpinDisc::tick() {
    disc_angle_ = spin_disc_next_angle(disc_angle_);
    update();
}

void SpinDisc::animateArm(int to) {
    arm_anim_->stop();
    // Starting from the current angle keeps a reversal in mid-swing from jumping.
    arm_anim_->setStartValue(arm_angle_);
    arm_anim_->setEndValue(to);
    arm_anim_->start();
}

void SpinDisc::play() {
    if (playing_) return;
    playing_ = true;
    animateArm(ARM_ON);
}

void SpinDisc::stop() {
    playing_ = false;
    spin_timer_->stop();
    animateArm(ARM_OFF);
}

void SpinDisc::finishAnimation() {
    if (arm_anim_->state() != QAbstractAnimation::Running) return;
    // Reaching the end time emits the last value and finished before this returns, so the disc may
    // already be spinning.
    arm_anim_->setCurrentTime(arm_anim_->duration());
}

bool SpinDisc::armMoving() const {
    return arm_anim_->state() == QAbstractAnimation::Running;
}

void SpinDisc::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c(width() / 2.0, height() / 2.0);
    const DiscArt& a = art();
    p.save();
    p.translate(c);
    p.rotate(disc_angle_ / 10.0);
    if (!a.body.isNull()) {
        p.drawImage(QPointF(-a.body.width() / 2.0, -a.body.height() / 2.0), a.body);
    } else {
        p.setBrush(QColor(20, 20, 20));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPointF(0, 0), 44, 44);
        p.setBrush(palette_main(PALETTE_DEEP_ORANGE));
        p.drawEllipse(QPointF(0, 0), 14, 14);
    }
    p.restore();
    if (!a.mask.isNull()) p.drawImage(c - QPointF(a.mask.width() / 2.0, a.mask.height() / 2.0), a.mask);
    // The tonearm turns about its pivot (the round base at the top of the picture).
    const QSizeF arm = a.arm.isNull() ? QSizeF(24, 64) : QSizeF(a.arm.size());
    // With the 24 px fallback arm in a 96 px widget the pivot is (48 + 42 - 12, 2 + 12) = (78,
    // 14).
    const QPointF pivot(c.x() + 42 - arm.width() / 2.0, 2 + arm.width() / 2.0);
    p.save();
    p.translate(pivot);
    p.rotate(arm_angle_ / 10.0);
    if (!a.arm.isNull()) {
        p.drawImage(QPointF(-arm.width() / 2.0, -arm.width() / 2.0), a.arm);
    } else {
        p.setPen(QPen(QColor(220, 220, 220), 3));
        p.drawLine(QPointF(0, 0), QPointF(0, arm.height() - 16));
        p.fillRect(QRectF(-4, arm.height() - 20, 8, 12), QColor(60, 60, 60));
    }
    p.restore();
}
