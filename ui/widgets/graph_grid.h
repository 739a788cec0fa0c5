// What the graphs (equaliser, dynamics, gate) share: axis grid tables (a value, an optional label
// and its pixel position), the plot area left by the labels, and the drawing of the background,
// grid lines, axis labels and round lettered handles.
#pragma once

#include <QColor>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

struct GraphGridEntry {
    double value = 0;
    QString label; // empty = no label (at most 15 characters are kept)
    int pos = 0;   // pixel position, computed at layout
};
using GraphGrid = std::vector<GraphGridEntry>;

// Keeps at most 15 characters of every label.
inline void graph_grid_clip_labels(GraphGrid& g) {
    for (auto& e : g) e.label = e.label.left(15);
}

// n entries evenly from first to last (n >= 2); label(value) gives an entry's label, "" for none.
GraphGrid graph_grid_even(double first, double last, int n, const std::function<QString(double)>& label);

// The plot rectangle of a graph of `size`: y labels (label_w wide, label_pad clear of the plot) on
// the left, x labels (label_h high) below, half a label height free above and on the right for the
// labels of the last lines, and `margin` all round.
QRect graph_plot_area(QSize size, int label_w, int label_h, int label_pad, int margin);

// Where a grid lies in the widget: the pixel of position 0 on each axis (grid entries' pos count
// right from x0 and up from y0), the ends of the lines, and the label height.
struct GraphAxes {
    int x0 = 0, y0 = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
    int label_h = 0;
};

struct GraphGridStyle {
    QColor frame, inner; // the first and last lines of each axis, the lines between
    QList<qreal> dash;   // the inner lines' dash pattern (in pen widths)
    int frame_ext = 0;   // the first and last horizontal lines reach this far past the others
};
// The dynamics and gate graphs' grid.
GraphGridStyle graph_style_dynamics();

// The graph's black rounded background.
void graph_draw_background(QPainter& p, QRect r);
// The grid lines of both axes.
void graph_draw_grid(QPainter& p, const GraphGrid& x, const GraphGrid& y, const GraphAxes& a,
                     const GraphGridStyle& s);
// The labels: x labels centred under their line below the lines' bottom, y labels right-aligned
// `label_pad` left of x0, each centred on its line.
void graph_draw_labels(QPainter& p, const GraphGrid& x, const GraphGrid& y, const GraphAxes& a, int label_pad,
                       QColor color);
// A round handle of radius r at c, filled, with its letter or number in `text_color`.
void graph_draw_handle(QPainter& p, QPoint c, double r, QColor fill, QColor text_color, const QString& text);
