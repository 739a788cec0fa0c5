// The stepping column of the editing pages: a "+" box, the arrow pad and a "-" box stacked, all
// reporting their steps through one signal (up = +1).
#pragma once

#include <QWidget>

#include <functional>

class ArrowPad;
class StepBox;

class StepColumn : public QWidget {
    Q_OBJECT
public:
    explicit StepColumn(QWidget* parent = nullptr);
    // The arrow pad's drag distance of what is selected (0: nothing is, the pad stays inert).
    void setDragSource(std::function<int()> drag_px);
    StepBox* plus() const { return plus_; }
    StepBox* minus() const { return minus_; }
    ArrowPad* pad() const { return pad_; }

signals:
    void step(int direction);

private:
    StepBox* plus_;
    ArrowPad* pad_;
    StepBox* minus_;
};
