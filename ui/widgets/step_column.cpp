/*
 * Stacks two step boxes around an arrow pad and chains their signals to its own, so a page needs
 * one connection for all three.
 */
#include "ui/widgets/step_column.h"

#include <QVBoxLayout>

#include "ui/widgets/arrow_pad.h"
#include "ui/widgets/step_box.h"

StepColumn::StepColumn(QWidget* parent)
    : QWidget(parent), plus_(new StepBox(1, this)), pad_(new ArrowPad(this)), minus_(new StepBox(-1, this)) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(8);
    lay->addWidget(plus_);
    // Only the pad has a stretch factor, so it takes the spare height.
    lay->addWidget(pad_, 1);
    lay->addWidget(minus_);
    plus_->setMinimumHeight(64);
    minus_->setMinimumHeight(64);
    for (auto* box : {plus_, minus_}) connect(box, &StepBox::step, this, &StepColumn::step);
    connect(pad_, &ArrowPad::step, this, &StepColumn::step);
}

void StepColumn::setDragSource(std::function<int()> drag_px) {
    pad_->setDragSource(std::move(drag_px));
}
