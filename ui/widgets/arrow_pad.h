// The arrow pad of the editing pages: a vertical drag steps the selected value, one step per
// drag distance of travel (up = +1), the arrows lit while pressed.
#pragma once

#include <QPixmap>
#include <QWidget>

#include <functional>

// Whole steps in `travel_up` pixels of upward travel (negative: downward) at `drag_px` pixels a
// step, truncated toward zero. A distance below 1 counts as 1, so there is always an end.
int arrow_pad_steps(int travel_up, int drag_px);

class ArrowPad : public QWidget {
    Q_OBJECT
public:
    explicit ArrowPad(QWidget* parent = nullptr);
    // Asked at every press: the drag distance of what is selected, 0 when nothing is (the pad
    // then stays inert: no light, no steps).
    void setDragSource(std::function<int()> drag_px) { drag_px_ = std::move(drag_px); }
    bool lit() const { return lit_; }
    QSize sizeHint() const override { return {100, 200}; }

signals:
    void step(int direction);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    void end();

    std::function<int()> drag_px_;
    int px_ = 0;     // distance of this press, 0 when inert
    int anchor_ = 0; // y from which the next step is measured
    bool lit_ = false;
    QPixmap up_, down_, up_lit_, down_lit_, drag_;
};
