// Decorative record player of the media page: the disc turns while playing and the tonearm
// swings onto the record when playback starts and off when it stops.
#pragma once

#include <QWidget>

class QTimer;
class QVariantAnimation;

// One spin tick: +2 degrees (0.1 degree units), wrapping, with 0 replaced by 1.
int spin_disc_next_angle(int angle);

class SpinDisc : public QWidget {
    Q_OBJECT
public:
    explicit SpinDisc(QWidget* parent = nullptr);

    void play();
    void stop();
    bool playing() const { return playing_; }
    int discAngle() const { return disc_angle_; } // 0.1 degree
    int armAngle() const { return arm_angle_; }   // 0.1 degree, 3400 off the record, 3600 on it
    bool spinning() const;                        // the spin timer runs
    void tick();                                  // the spin timer's step
    bool armMoving() const;
    void finishAnimation(); // jumps the arm to the end of its swing (tests)
    QSize sizeHint() const override { return {96, 96}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void animateArm(int to);

    int disc_angle_ = 0, arm_angle_ = 3400;
    bool playing_ = false;
    QTimer* spin_timer_;
    QVariantAnimation* arm_anim_;
};

inline SpinDisc* spin_disc_create(QWidget* parent) {
    return new SpinDisc(parent);
}
inline void spin_disc_play(SpinDisc* d) {
    d->play();
}
inline void spin_disc_stop(SpinDisc* d) {
    d->stop();
}
