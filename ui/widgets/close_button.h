// The round close button of sub-pages and panels: a light-grey cross, red while pressed.
#pragma once

#include <QWidget>

class CloseButton : public QWidget {
    Q_OBJECT
public:
    explicit CloseButton(QWidget* parent = nullptr);
    bool isPressed() const { return pressed_; }
    QSize sizeHint() const override { return {48, 48}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    bool pressed_ = false;
};
