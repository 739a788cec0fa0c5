/*
 * Draws a compressor's transfer curve and turns drags of its two handles into a threshold and a
 * ratio. relayout() derives the plot rectangle and grid positions from the widget size and font,
 * then computePoints() places the curve's start, threshold and ratio points. Setters and drags
 * change the values and rerun computePoints(), so painting and hit testing work from the same
 * three points. During a drag the parent's scrolling is suspended from press to release.
 */
#include "ui/widgets/dyn_graph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ui/widgets/widget_util.h"

namespace {

constexpr int LABEL_PAD = 4; // between the y labels and the plot

// The compressor threshold's own range (-80..0 dB): a grid reaching above 0 dB would let a drag
// set a threshold the mixer cannot hold.
GraphGrid default_grid() {
    GraphGrid g;
    for (int v = -80; v <= 0; v += 10)
        g.push_back({double(v), v % 20 == 0 ? QString::number(v) : QString(), 0});
    return g;
}

// The first and last entries give the axis range that xOf() and heightOf() divide by, so a grid
// with fewer than two entries is replaced.
GraphGrid sanitize(GraphGrid g) {
    if (g.size() < 2) g = default_grid();
    graph_grid_clip_labels(g);
    return g;
}

} // namespace

DynPlot dyn_plot_layout(int width, int height, int label_w, int label_h, int margin) {
    const QRect area = graph_plot_area(QSize(width, height), label_w, label_h, LABEL_PAD, margin);
    DynPlot p{area.x(), area.y(), area.width(), area.height()};
    // Equal dB scales need a square plot: shrink the longer side and keep the plot centred.
    if (p.w > p.h) {
        // An area of 280 by 200 gives d = 80: the plot moves 40 pixels right and becomes 200 by
        // 200.
        const int d = p.w - p.h;
        p.x += d / 2;
        p.w = p.h;
    } else if (p.h > p.w) {
        const int d = p.h - p.w;
        p.y += d / 2;
        p.h = p.w;
    }
    return p;
}

GraphGrid dyn_compressor_x_grid() {
    return graph_grid_even(
        -80, 10, 10, [](double v) { return int(v) % 20 == 0 || v > 0 ? QString::number(v) : QString(); });
}

GraphGrid dyn_compressor_y_grid() {
    return graph_grid_even(-80, 10, 10, [](double v) { return v > -80 ? QString::number(v) : QString(); });
}

// The ratio is the horizontal run from T to R divided by the rise. With pr_x 200, pt_x 100 and
// pt_y 150, a pointer at y 120 gives 100 / 30, cut to 3.3. At y 150 the rise is held at 1 and the
// result 100 is clamped to 20.
double dyn_ratio_from_drag(int pr_x, int pt_x, int pt_y, int y) {
    // The ratio handle stays at least one pixel above the threshold point: at or below it the
    // ratio would be infinite or negative.
    y = std::min(y, pt_y - 1);
    const int rise = pt_y - y;
    double r = static_cast<double>(pr_x - pt_x) / rise;
    r = std::trunc(r * 10) / 10;
    return std::clamp(r, 1.0, 20.0);
}

DynGraph::DynGraph(QWidget* parent, GraphGrid x_grid, GraphGrid y_grid)
    : QWidget(parent), x_grid_(sanitize(std::move(x_grid))), y_grid_(sanitize(std::move(y_grid))),
      curve_color_(palette_main(PALETTE_ORANGE)) {
    // The font comes before relayout(), which measures it. relayout() is called outright because
    // Qt holds back the resize event of a widget that is not yet shown.
    setFont(ui_font_get(12));
    redraw_timer_ = widget_redraw_throttle(this);
    resize(320, 240);
    relayout();
}

void DynGraph::setInteractive(bool on) {
    interactive_ = on;
    update();
}

void DynGraph::setThreshold(double db) {
    threshold_ = db;
    computePoints();
    update();
}

void DynGraph::setRatio(double r) {
    ratio_ = r;
    computePoints();
    update();
}

void DynGraph::setCurveColor(QColor c) {
    curve_color_ = c;
    update();
}

int DynGraph::xOf(double v) const {
    const double x0 = x_grid_.front().value, x1 = x_grid_.back().value;
    return static_cast<int>(std::lround(plot_.w * (v - x0) / (x1 - x0)));
}

// Counts pixels up from the plot's bottom edge, so callers subtract it from the bottom. Values
// outside the grid give results outside the plot, which paintEvent() clips.
int DynGraph::heightOf(double v) const {
    const double y0 = y_grid_.front().value, y1 = y_grid_.back().value;
    return static_cast<int>(std::lround(plot_.h * (v - y0) / (y1 - y0)));
}

void DynGraph::relayout() {
    const QFontMetrics fm(font());
    label_w_ = fm.horizontalAdvance(QStringLiteral("888"));
    label_h_ = fm.height();
    plot_ = dyn_plot_layout(width(), height(), label_w_, label_h_);
    for (size_t i = 0; i < x_grid_.size(); ++i)
        x_grid_[i].pos = i + 1 == x_grid_.size() ? plot_.w : xOf(x_grid_[i].value);
    for (size_t i = 0; i < y_grid_.size(); ++i)
        y_grid_[i].pos = i + 1 == y_grid_.size() ? plot_.h : heightOf(y_grid_[i].value);
    computePoints();
}

// Pixel distances can stand in for dB when both axes have the same range on the square plot. With
// -80..+10 dB on 180 pixels (2 per dB), threshold -20 and ratio 2, T lies 120 right and 120 up. R
// lies 60 further right and 60 / 2 = 30 higher, at 150, which is -5 dB out for +10 dB in.
void DynGraph::computePoints() {
    const int bottom = plot_.y + plot_.h;
    const double x_min = x_grid_.front().value, x_max = x_grid_.back().value;
    // Below the threshold the output follows the input (+ gain): in pixels a 45 degree line.
    auto below = [&](double in) { return QPoint(plot_.x + xOf(in), bottom - heightOf(in + gain_)); };
    p1_ = below(x_min);
    pt_ = below(threshold_);
    const int prx = plot_.x + xOf(x_max);
    const double pt_h = bottom - pt_.y();
    // A ratio of zero or less would divide by zero or bend the curve downwards, so it is drawn as
    // 1.
    const double r = ratio_ > 0 ? ratio_ : 1;
    pr_ = QPoint(prx, bottom - static_cast<int>(std::lround(pt_h + (prx - pt_.x()) / r)));
}

void DynGraph::resizeEvent(QResizeEvent*) {
    relayout();
}

void DynGraph::setParentScrolling(bool on) {
    if (!on)
        scroll_suspend_ = widget_suspend_parent_scroll(this);
    else
        widget_restore_parent_scroll(scroll_suspend_);
}

void DynGraph::mousePressEvent(QMouseEvent* e) {
    if (!interactive_) return;
    const QPoint pt = e->position().toPoint();
    const int r = label_h_ / 2;
    auto near = [&](QPoint c) { return std::abs(pt.x() - c.x()) <= r && std::abs(pt.y() - c.y()) <= r; };
    // T wins where both boxes cover the pointer, as they do when the threshold nears the right
    // edge.
    dragging_ = near(pt_) ? 1 : near(pr_) ? 2 : 0;
    if (!dragging_) return;
    setParentScrolling(false);
    update();
}

void DynGraph::mouseMoveEvent(QMouseEvent* e) {
    if (!interactive_ || !dragging_) return;
    QPoint pt = e->position().toPoint();
    const int x = std::clamp(pt.x(), plot_.x, plot_.x + plot_.w);
    const int y = std::clamp(pt.y(), plot_.y + 1, plot_.y + plot_.h);
    const double x_min = x_grid_.front().value, x_max = x_grid_.back().value;
    if (dragging_ == 1) {
        // On a 180 pixel plot from -80 to +10, an offset of 120 gives -80 + 120 * 90 / 180 = -20
        // dB.
        const double t = std::min(threshold_max_, x_min + (x - plot_.x) * (x_max - x_min) / plot_.w);
        // The stored value moves when its rounded tenth of a dB changes, but valueChanged below is
        // emitted for each move handled, changed or not.
        if (std::lround(t * 10) != std::lround(threshold_ * 10)) threshold_ = t;
    } else {
        const double r = dyn_ratio_from_drag(pr_.x(), pt_.x(), pt_.y(), y);
        if (std::lround(r * 10) != std::lround(ratio_ * 10)) ratio_ = r;
    }
    computePoints();
    emit valueChanged();
    // Started only when idle, so a steady run of moves does not keep pushing the timeout back.
    if (!redraw_timer_->isActive()) redraw_timer_->start();
}

void DynGraph::mouseReleaseEvent(QMouseEvent*) {
    if (!dragging_) return;
    dragging_ = 0;
    setParentScrolling(true);
    update();
}

void DynGraph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    graph_draw_background(p, rect());
    const int bottom = plot_.y + plot_.h;
    const GraphAxes axes{plot_.x, bottom, plot_.x, plot_.x + plot_.w, plot_.y, bottom, label_h_};
    graph_draw_grid(p, x_grid_, y_grid_, axes, graph_style_dynamics());
    graph_draw_labels(p, x_grid_, y_grid_, axes, LABEL_PAD, color565(0xFFFF));

    p.save();
    // One pixel wider and higher than the plot, so the curve can touch the right and bottom grid
    // lines.
    p.setClipRect(QRect(plot_.x, plot_.y, plot_.w + 1, plot_.h + 1));
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath curve;
    curve.moveTo(p1_ + QPointF(0.5, 0.5));
    curve.lineTo(pt_ + QPointF(0.5, 0.5));
    curve.lineTo(pr_ + QPointF(0.5, 0.5));
    QPainterPath area = curve;
    area.lineTo(pr_.x() + 0.5, bottom + 0.5);
    area.lineTo(p1_.x() + 0.5, bottom + 0.5);
    area.closeSubpath();
    QColor shade = curve_color_;
    shade.setAlpha(60);
    p.fillPath(area, shade);
    p.strokePath(curve, QPen(curve_color_, 2));
    p.restore();

    const QColor hc = interactive_ ? palette_main(PALETTE_ORANGE) : palette_main(PALETTE_GREY);
    const double r = label_h_ / 2.0;
    // Drawn after the clip is lifted, so a handle at the plot's edge stays whole.
    graph_draw_handle(p, pt_, r, hc, Qt::black, QStringLiteral("T"));
    graph_draw_handle(p, pr_, r, hc, Qt::black, QStringLiteral("R"));
}
