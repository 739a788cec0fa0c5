// The "+" and "-" boxes beside a page's arrow pad: a tap steps once, holding steps repeatedly.
#pragma once

#include <QWidget>

class QTimer;

// Holding starts repeating after this long, then steps at this period.
inline constexpr int STEP_BOX_HOLD_MS = 400;
inline constexpr int STEP_BOX_REPEAT_MS = 100;

class StepBox : public QWidget {
    Q_OBJECT
public:
    // direction +1 draws "+", -1 draws "-".
    explicit StepBox(int direction, QWidget* parent = nullptr);
    int direction() const { return direction_; }
    bool isPressed() const { return pressed_; }
    bool repeating() const { return repeating_; }
    QSize sizeHint() const override { return {100, 64}; }

signals:
    // One step: once for a tap, once per repeat while held (a release after repeating adds none).
    void step(int direction);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void stop();

    int direction_;
    bool pressed_ = false, repeating_ = false;
    QTimer* timer_;
};
