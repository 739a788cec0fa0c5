/*
 * Keeps the envelope as level, rise, top and fall, and derives four corner points in pixels from
 * them. Value setters, resizes and drags all run computePoints(), and painting and hit testing
 * take the corners from there, so a change that skips it would leave the handles at their old
 * places. The plot rectangle from relayout() has to be set first, because the conversions between
 * pixels and units use it.
 */
#include "ui/widgets/gate_graph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "ui/widgets/widget_util.h"

namespace {

constexpr int LABEL_PAD = 4; // between the y labels and the plot
constexpr int MARGIN = 2;

GraphGrid default_y_grid() {
    return graph_grid_even(-80, 0, 9, [](double v) { return QString::number(v); });
}

} // namespace

GraphGrid gate_level_grid() {
    // The cast drops the fraction before the test: -66.67 becomes -66, whose remainder is -26, so
    // that line stays unlabelled, while -40 leaves 0.
    return graph_grid_even(-80, 0, 7,
                           [](double v) { return int(v) % 40 == 0 ? QString::number(v) : QString(); });
}

GateGraph::GateGraph(QWidget* parent, GraphGrid x_grid, GraphGrid y_grid)
    : QWidget(parent), x_grid_(std::move(x_grid)), y_grid_(std::move(y_grid)),
      curve_color_(palette_main(PALETTE_LIGHT_BLUE)) {
    // The conversions divide by last minus first, so a grid with fewer than two entries is
    // replaced. The y grid goes first because its size sets the default x grid's count.
    if (y_grid_.size() < 2) y_grid_ = default_y_grid();
    if (x_grid_.size() < 2) x_grid_ = graph_grid_even(0, 5000, int(y_grid_.size()), nullptr);
    graph_grid_clip_labels(x_grid_);
    graph_grid_clip_labels(y_grid_);
    setFont(ui_font_get(12));
    redraw_timer_ = widget_redraw_throttle(this);
    resize(320, 240);
    // Qt holds the resize event back until the widget is shown, so the first layout is done by
    // hand.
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
    // With 0 to 5000 ms across 250 px, 805 ms gives 40.25 and so pixel 40. Times past the grid
    // land outside the plot, where the curve is clipped.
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
    const QRect area = graph_plot_area(size(), label_w_, label_h_, LABEL_PAD, MARGIN);
    plot_x_ = area.x(), plot_y_ = area.y(), plot_w_ = area.width(), plot_h_ = area.height();
    // Each pos is an offset from the plot's left or bottom edge. The last entry takes the full
    // extent directly, so truncation cannot leave it a pixel short.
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
    // Starts from the time of P1's pixel, not the unrounded rise, to match how a drag measures the
    // top between two pixels.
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
    // P2 is tested first, so it wins where the handles overlap; it is also drawn last and lies on
    // top.
    dragging_ = near(pts_[2]) ? 1 : near(pts_[1]) ? 2 : 0;
    if (dragging_) update();
}

void GateGraph::mouseMoveEvent(QMouseEvent* e) {
    if (!interactive_ || !dragging_) return;
    const QPoint pt = e->position().toPoint();
    const int x = std::clamp(pt.x(), plot_x_, plot_x_ + plot_w_);
    const int y = std::clamp(pt.y(), plot_y_, plot_y_ + plot_h_);
    level_ = levelOfY(y);
    // Dragging P2 left of P1 stops at a 2 ms top. Dragging P1 keeps top and fall, so the later
    // corners shift along.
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
    graph_draw_background(p, rect());
    const int bottom = plot_y_ + plot_h_;
    const GraphAxes axes{plot_x_, bottom, plot_x_, plot_x_ + plot_w_, plot_y_, bottom, label_h_};
    graph_draw_grid(p, x_grid_, y_grid_, axes, graph_style_dynamics());
    graph_draw_labels(p, x_grid_, y_grid_, axes, LABEL_PAD, color565(0xFFFF));

    p.save();
    // The right and bottom edge lines lie one pixel beyond a rectangle of the plain plot size,
    // hence the + 1.
    p.setClipRect(QRect(plot_x_, plot_y_, plot_w_ + 1, plot_h_ + 1));
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.moveTo(pts_[0] + QPointF(0.5, 0.5));
    for (int i = 1; i < 4; ++i) path.lineTo(pts_[i] + QPointF(0.5, 0.5));
    QPainterPath area = path;
    // Only the copy is closed, for the fill; the outline stays open so no curve line runs back
    // along the floor.
    area.closeSubpath();
    QColor shade = curve_color_;
    shade.setAlpha(60);
    p.fillPath(area, shade);
    p.strokePath(path, QPen(curve_color_, 2));
    p.restore();

    const QColor hc = interactive_ ? palette_main(PALETTE_ORANGE) : palette_main(PALETTE_GREY);
    const double r = label_h_ / 2.0;
    graph_draw_handle(p, pts_[1], r, hc, Qt::black, QStringLiteral("D"));
    graph_draw_handle(p, pts_[2], r, hc, Qt::black, QStringLiteral("T"));
}
