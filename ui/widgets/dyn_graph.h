// A compressor's static transfer curve (output over input level, equal dB scales on a square
// plot) with a threshold handle "T" and a ratio handle "R". valueChanged fires during drags;
// the page reads threshold and ratio back.
#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

#include "ui/widgets/graph_grid.h"
#include "ui/widgets/widget_util.h"

class QTimer;

struct DynPlot {
    int x = 0, y = 0, w = 0, h = 0; // square plot rectangle
};
// Plot rectangle for a widget size and the label box ("888"); square and centred.
DynPlot dyn_plot_layout(int width, int height, int label_w, int label_h, int margin = 2);
// Ratio from a drag of the R handle to pointer y: one decimal (truncated), clamped 1..20.
double dyn_ratio_from_drag(int pr_x, int pt_x, int pt_y, int y);
// The compressors' grids: -80..+10 dB in steps of 10 on both axes, x labelled every 20 dB and at
// +10, y labelled from -70 up (-80 would touch the x labels in the corner).
GraphGrid dyn_compressor_x_grid();
GraphGrid dyn_compressor_y_grid();

class DynGraph : public QWidget {
    Q_OBJECT
public:
    explicit DynGraph(QWidget* parent = nullptr, GraphGrid x_grid = {}, GraphGrid y_grid = {});

    void setInteractive(bool on);
    bool interactive() const { return interactive_; }
    void setThreshold(double db);
    // The highest threshold a drag sets (a grid may reach above what the compressor takes).
    void setThresholdMax(double db) { threshold_max_ = db; }
    void setRatio(double r);
    double threshold() const { return threshold_; }
    double ratio() const { return ratio_; }
    void setCurveColor(QColor c); // the page's indicator colour

    DynPlot plot() const { return plot_; }
    QPoint p1() const { return p1_; }
    QPoint pt() const { return pt_; }
    QPoint pr() const { return pr_; }
    int dragging() const { return dragging_; } // 0 none, 1 threshold, 2 ratio
    int labelH() const { return label_h_; }
    QSize sizeHint() const override { return {320, 240}; }

signals:
    void valueChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void relayout();
    void computePoints();
    int xOf(double v) const;
    int heightOf(double v) const;
    void setParentScrolling(bool on);

    bool interactive_ = true;
    GraphGrid x_grid_, y_grid_;
    int label_w_ = 0, label_h_ = 0;
    DynPlot plot_;
    double threshold_ = -20, ratio_ = 2, gain_ = 0;
    double threshold_max_ = 1e9;
    QPoint p1_, pt_, pr_;
    int dragging_ = 0;
    QColor curve_color_;
    QTimer* redraw_timer_ = nullptr;
    ScrollSuspend scroll_suspend_;
};

inline DynGraph* dyn_graph_create(QWidget* parent) {
    return new DynGraph(parent);
}
inline void dyn_graph_set_interactive(DynGraph* g, bool on) {
    g->setInteractive(on);
}
inline void dyn_graph_set_threshold(DynGraph* g, double db) {
    g->setThreshold(db);
}
inline void dyn_graph_set_ratio(DynGraph* g, double r) {
    g->setRatio(r);
}
inline double dyn_graph_get_threshold(const DynGraph* g) {
    return g->threshold();
}
inline double dyn_graph_get_ratio(const DynGraph* g) {
    return g->ratio();
}
