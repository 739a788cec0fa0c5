/*
 * Builds evenly spaced grids, works out the plot rectangle, and paints the background, lines,
 * labels and round handles of a graph. A new grid holds values and labels with every pos at 0; the
 * line and label painters read pos as a pixel offset from the axis origin, so it has to be filled
 * in before they run. Giving both the same GraphAxes keeps labels on their lines. Each painter
 * restores the state it changes.
 */
#include "ui/widgets/graph_grid.h"

#include "ui/framework/colors.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>

GraphGrid graph_grid_even(double first, double last, int n, const std::function<QString(double)>& label) {
    GraphGrid g;
    // At least two entries, since the step divides by n - 1.
    n = std::max(n, 2);
    for (int i = 0; i < n; ++i) {
        // The last entry is `last` exactly, not the sum of n - 1 rounded steps.
        const double v = i + 1 == n ? last : first + (last - first) * i / (n - 1);
        g.push_back({v, label ? label(v) : QString(), 0});
    }
    graph_grid_clip_labels(g);
    return g;
}

// Half a label of room at the top lets the highest y label sit centred on its line; a full label
// height below holds the x labels. A 320 x 240 widget with 28 x 15 labels, pad 4 and margin 2 gets
// a plot at 34, 9 of 277 x 214.
QRect graph_plot_area(QSize size, int label_w, int label_h, int label_pad, int margin) {
    const int x = label_w + label_pad + margin;
    const int y = label_h / 2 + margin;
    // Kept at 1 or more so that callers can divide by the plot size even in a tiny widget.
    const int w = std::max(1, size.width() - label_h / 2 - margin - x);
    const int h = std::max(1, size.height() - label_h - margin - y);
    return {x, y, w, h};
}

GraphGridStyle graph_style_dynamics() {
    return {color565(0x630C), color565(0x4208), {2, 3}, 0};
}

void graph_draw_background(QPainter& p, QRect r) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawRoundedRect(QRectF(r), 3, 3);
    p.restore();
}

void graph_draw_grid(QPainter& p, const GraphGrid& x, const GraphGrid& y, const GraphAxes& a,
                     const GraphGridStyle& s) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen frame(s.frame, 1), inner(s.inner, 1);
    if (!s.dash.isEmpty()) inner.setDashPattern(s.dash);
    for (size_t i = 0; i < x.size(); ++i) {
        p.setPen(i == 0 || i + 1 == x.size() ? frame : inner);
        const double px = a.x0 + x[i].pos + 0.5;
        p.drawLine(QPointF(px, a.top + 0.5), QPointF(px, a.bottom + 0.5));
    }
    for (size_t i = 0; i < y.size(); ++i) {
        const bool edge = i == 0 || i + 1 == y.size();
        p.setPen(edge ? frame : inner);
        const int ext = edge ? s.frame_ext : 0;
        // Positions count upwards from the origin while screen y grows downwards, hence the minus.
        const double py = a.y0 - y[i].pos + 0.5;
        p.drawLine(QPointF(a.left - ext + 0.5, py), QPointF(a.right + ext + 0.5, py));
    }
    p.restore();
}

void graph_draw_labels(QPainter& p, const GraphGrid& x, const GraphGrid& y, const GraphAxes& a, int label_pad,
                       QColor color) {
    p.save();
    p.setPen(color);
    const QFontMetrics fm(p.font());
    for (const auto& g : x) {
        if (g.label.isEmpty()) continue;
        // A little spare width, as drawText clips to its rectangle.
        const int w = fm.horizontalAdvance(g.label) + 4;
        p.drawText(QRect(a.x0 + g.pos - w / 2, a.bottom + 1, w, a.label_h), Qt::AlignCenter, g.label);
    }
    for (const auto& g : y) {
        if (g.label.isEmpty()) continue;
        p.drawText(QRect(0, a.y0 - g.pos - a.label_h / 2, a.x0 - label_pad, a.label_h),
                   Qt::AlignRight | Qt::AlignVCenter, g.label);
    }
    p.restore();
}

void graph_draw_handle(QPainter& p, QPoint c, double r, QColor fill, QColor text_color, const QString& text) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QPointF(c.x() + 0.5, c.y() + 0.5), r, r);
    p.setPen(text_color);
    p.drawText(QRectF(c.x() + 0.5 - r, c.y() + 0.5 - r, 2 * r, 2 * r), Qt::AlignCenter, text);
    p.restore();
}
