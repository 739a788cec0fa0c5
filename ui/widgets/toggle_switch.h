// An on/off switch: a rounded track with a knob, green when on. A tap only reports the click;
// the page writes the parameter and the switch follows the value that comes back.
#pragma once

#include <QWidget>

class ToggleSwitch : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    void setChecked(bool on);
    bool isChecked() const { return checked_; }
    QRect knobRect() const;
    QSize sizeHint() const override { return {64, 32}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    bool checked_ = false, pressed_ = false;
};
