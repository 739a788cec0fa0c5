// The strip's small rounded buttons ("进入", "静音", "监听", "+48V"): padding 8, radius 4,
// sized to its one centred label. Checkable buttons toggle CHECKED on click.
#pragma once

#include "ui/widgets/strip_label.h"
#include <QColor>
#include <QWidget>

class TagButton : public QWidget {
    Q_OBJECT
public:
    explicit TagButton(const QString& text, QWidget* parent = nullptr);

    void setText(const QString& t);
    QString text() const;
    void setCheckable(bool on) { checkable_ = on; }
    bool isCheckable() const { return checkable_; }
    void setChecked(bool on);
    bool isChecked() const { return checked_; }
    bool isPressed() const { return pressed_; }
    // Looks: background normal / checked-or-pressed, border (width 0 = none), text colour.
    void setColors(QColor bg, QColor active_bg, QColor text);
    void setBorder(int width, QColor c);
    void setClickable(bool on) { clickable_ = on; }
    void setOpacity(int opa); // 0..255; 0 hides the look but keeps the space
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    StripLabel* label_;
    bool checkable_ = false, checked_ = false, pressed_ = false, clickable_ = true;
    QColor bg_, active_bg_, text_, border_color_;
    int border_w_ = 0, opacity_ = 255;
};
