#include "ui/widgets/gate_graph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ui/widgets/widget_util.h"

namespace {

GraphGrid default_y_grid() {
    GraphGrid g;
    for (int v = -80; v <= 0; v += 10) g.push_back({double(v), QString::number(v), 0});
    return g;
}

} // namespace

GateGraph::GateGraph(QWidget* parent, GraphGrid x_grid, GraphGrid y_grid)
    : QWidget(parent), x_grid_(std::move(x_grid)), y_grid_(std::move(y_grid)),
      curve_color_(palette_main(PALETTE_LIGHT_BLUE)) {
    if (y_grid_.size() < 2) y_grid_ = default_y_grid();
    if (x_grid_.size() < 2) {
        x_grid_.clear();
        const size_t n = y_grid_.size();
        for (size_t i = 0; i < n; ++i) x_grid_.push_back({double(i) * 5000.0 / double(n - 1), QString(), 0});
    }
    graph_grid_clip_labels(x_grid_);
    graph_grid_clip_labels(y_grid_);
    setFont(ui_font_get(12));
    redraw_timer_ = widget_redraw_throttle(this);
    resize(320, 240);
    relayout();
}

void GateGraph::setInteractive(bool on) {
    interactive_ = on;
    update();
}
void GateGraph::setLevel(float db) {
    level_ = db;
    computePoints();
    update();
}
void GateGraph::setRise(int v) {
    rise_ = v;
    computePoints();
    update();
}
void GateGraph::setTop(int ms) {
    top_ = ms;
    computePoints();
    update();
}
void GateGraph::setFall(int ms) {
    fall_ = ms;
    computePoints();
    update();
}
void GateGraph::setCurveColor(QColor c) {
    curve_color_ = c;
    update();
}

int GateGraph::xOfTime(double t) const {
    const double x0 = x_grid_.front().value, x1 = x_grid_.back().value;
    return plot_x_ + static_cast<int>(plot_w_ * (t - x0) / (x1 - x0));
}

double GateGraph::timeOfX(int x) const {
    const double x0 = x_grid_.front().value, x1 = x_grid_.back().value;
    return x0 + (x - plot_x_) * (x1 - x0) / plot_w_;
}

int GateGraph::yOfLevel(double v) const {
    const double y0 = y_grid_.front().value, y1 = y_grid_.back().value;
    return plot_y_ + plot_h_ - static_cast<int>(plot_h_ * (v - y0) / (y1 - y0));
}

double GateGraph::levelOfY(int y) const {
    const double y0 = y_grid_.front().value, y1 = y_grid_.back().value;
    return y0 + (plot_y_ + plot_h_ - y) * (y1 - y0) / plot_h_;
}

void GateGraph::relayout() {
    const QFontMetrics fm(font());
    label_w_ = fm.horizontalAdvance(QStringLiteral("8888"));
    label_h_ = fm.height();
    // A time axis against a level axis: no reason to square the plot as the dynamics graph does.
    plot_x_ = label_w_ + 4 + 2;
    plot_y_ = label_h_ / 2 + 2;
    plot_w_ = std::max(1, width() - label_h_ / 2 - 2 - plot_x_);
    plot_h_ = std::max(1, height() - label_h_ - 2 - plot_y_);
    for (size_t i = 0; i < x_grid_.size(); ++i)
        x_grid_[i].pos = (i + 1 == x_grid_.size() ? plot_x_ + plot_w_ : xOfTime(x_grid_[i].value)) - plot_x_;
    for (size_t i = 0; i < y_grid_.size(); ++i)
        y_grid_[i].pos = plot_y_ + plot_h_ - (i + 1 == y_grid_.size() ? plot_y_ : yOfLevel(y_grid_[i].value));
    computePoints();
}

void GateGraph::computePoints() {
    const int bottom = plot_y_ + plot_h_;
    pts_[0] = QPoint(plot_x_, bottom);
    pts_[1] = QPoint(xOfTime(rise_ * 10), yOfLevel(level_));
    pts_[2] = QPoint(xOfTime(timeOfX(pts_[1].x()) + top_), yOfLevel(level_));
    pts_[3] = QPoint(xOfTime(timeOfX(pts_[2].x()) + fall_), bottom);
}

void GateGraph::resizeEvent(QResizeEvent*) {
    relayout();
}

void GateGraph::mousePressEvent(QMouseEvent* e) {
    if (!interactive_) return;
    const QPoint pt = e->position().toPoint();
    const int r = label_h_ / 2;
    auto near = [&](QPoint c) { return std::abs(pt.x() - c.x()) <= r && std::abs(pt.y() - c.y()) <= r; };
    dragging_ = near(pts_[2]) ? 1 : near(pts_[1]) ? 2 : 0;
    if (dragging_) update();
}

void GateGraph::mouseMoveEvent(QMouseEvent* e) {
    if (!interactive_ || !dragging_) return;
    const QPoint pt = e->position().toPoint();
    const int x = std::clamp(pt.x(), plot_x_, plot_x_ + plot_w_);
    const int y = std::clamp(pt.y(), plot_y_, plot_y_ + plot_h_);
    level_ = levelOfY(y);
    if (dragging_ == 1)
        top_ = std::max(2.0, timeOfX(x) - timeOfX(pts_[1].x()));
    else
        rise_ = timeOfX(x) / 10;
    computePoints();
    emit valueChanged();
    if (!redraw_timer_->isActive()) redraw_timer_->start();
}

void GateGraph::mouseReleaseEvent(QMouseEvent*) {
    if (!dragging_) return;
    dragging_ = 0;
    update();
}

void GateGraph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(rect()), 3, 3);
    p.setRenderHint(QPainter::Antialiasing, false);

    const int bottom = plot_y_ + plot_h_;
    QPen frame(color565(0x630C), 1), inner(color565(0x4208), 1);
    inner.setDashPattern({2, 3});
    for (size_t i = 0; i < x_grid_.size(); ++i) {
        p.setPen(i == 0 || i + 1 == x_grid_.size() ? frame : inner);
        const int x = plot_x_ + x_grid_[i].pos;
        p.drawLine(x, plot_y_, x, bottom);
    }
    for (size_t i = 0; i < y_grid_.size(); ++i) {
        p.setPen(i == 0 || i + 1 == y_grid_.size() ? frame : inner);
        const int y = bottom - y_grid_[i].pos;
        p.drawLine(plot_x_, y, plot_x_ + plot_w_, y);
    }
    p.setPen(color565(0xFFFF));
    const QFontMetrics fm(font());
    for (const auto& g : x_grid_) {
        if (g.label.isEmpty()) continue;
        const int w = fm.horizontalAdvance(g.label) + 4;
        p.drawText(QRect(plot_x_ + g.pos - w / 2, bottom + 1, w, label_h_), Qt::AlignCenter, g.label);
    }
    for (const auto& g : y_grid_) {
        if (g.label.isEmpty()) continue;
        p.drawText(QRect(0, bottom - g.pos - label_h_ / 2, plot_x_ - 4, label_h_),
                   Qt::AlignRight | Qt::AlignVCenter, g.label);
    }

    p.save();
    p.setClipRect(QRect(plot_x_, plot_y_, plot_w_ + 1, plot_h_ + 1));
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(pts_[0] + QPointF(0.5, 0.5));
    for (int i = 1; i < 4; ++i) path.lineTo(pts_[i] + QPointF(0.5, 0.5));
    QPainterPath area = path;
    area.closeSubpath();
    QColor shade = curve_color_;
    shade.setAlpha(60);
    p.fillPath(area, shade);
    p.strokePath(path, QPen(curve_color_, 2));
    p.restore();

    p.setRenderHint(QPainter::Antialiasing);
    const QColor hc = interactive_ ? palette_main(PALETTE_ORANGE) : palette_main(PALETTE_GREY);
    const double r = label_h_ / 2.0;
    for (auto [c, t] : {std::pair{pts_[1], "D"}, std::pair{pts_[2], "T"}}) {
        p.setPen(Qt::NoPen);
        p.setBrush(hc);
        p.drawEllipse(QPointF(c.x() + 0.5, c.y() + 0.5), r, r);
        p.setPen(Qt::black);
        p.drawText(QRectF(c.x() + 0.5 - r, c.y() + 0.5 - r, 2 * r, 2 * r), Qt::AlignCenter,
                   QString::fromLatin1(t));
    }
}
