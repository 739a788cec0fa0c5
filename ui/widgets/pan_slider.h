// Bipolar horizontal pan control: two wedges meeting at the centre form the track, the part
// between centre and value is lit, the knob sits at the value.
#pragma once

#include <QWidget>

// Value for a pointer x over a content area starting at x1, `width` px wide.
int pan_slider_value_at(int x, int content_x1, int width, int min, int max);

class PanSlider : public QWidget {
    Q_OBJECT
    // The property lets a radio group check the slider like a tile (the editing pages select it).
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
public:
    explicit PanSlider(QWidget* parent = nullptr);

    void setRange(int min, int max); // clamps the value
    void setValue(int v);            // clamps, redraws, no signal
    int value() const { return value_; }
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    void setChecked(bool on);
    bool isChecked() const { return checked_; }
    void setClickable(bool on) { clickable_ = on; }
    void setOpacity(int opa);
    bool dragging() const { return dragging_; }
    QSize sizeHint() const override { return {100, 36}; }

signals:
    void valueChanged(int v); // operator changes only

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void applyPoint(QPoint p);

    int min_ = -100, max_ = 100, value_ = 0;
    bool dragging_ = false, checked_ = false, clickable_ = true;
    int opacity_ = 255;
};

inline void pan_slider_set_range(PanSlider* s, int min, int max) {
    s->setRange(min, max);
}
inline void pan_slider_set_value(PanSlider* s, int v) {
    s->setValue(v);
}
inline int pan_slider_get_value(const PanSlider* s) {
    return s->value();
}
