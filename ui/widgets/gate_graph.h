// The noise gate's envelope as a trapezoid over time: rise to the gate level, a flat top,
// a fall back to the floor. Handles "D" (end of rise) and "T" (end of top) drag the corners;
// valueChanged fires during drags and the page reads the values back.
#pragma once

#include <QColor>
#include <QPoint>
#include <QWidget>

#include "ui/widgets/graph_grid.h"

class QTimer;

// The input page's level grid: 7 lines evenly over the gate threshold's -80..0 dB, labelled at
// -80, -40 and 0 (the lines between fall on no round dB value).
GraphGrid gate_level_grid();

class GateGraph : public QWidget {
    Q_OBJECT
public:
    // No x grid: as many entries as the y grid, 0..5000 ms evenly, no labels.
    explicit GateGraph(QWidget* parent = nullptr, GraphGrid x_grid = {}, GraphGrid y_grid = {});

    void setInteractive(bool on);
    void setLevel(float db);
    void setRise(int units_10ms);
    void setTop(int ms);
    void setFall(int ms);
    float level() const { return static_cast<float>(level_); }
    double rise() const { return rise_; }
    double top() const { return top_; }
    double fall() const { return fall_; }
    void setCurveColor(QColor c);

    QRect plotRect() const { return {plot_x_, plot_y_, plot_w_, plot_h_}; }
    QPoint point(int i) const { return pts_[i]; } // P0..P3
    int xOfTime(double ms) const;
    double timeOfX(int x) const;
    int dragging() const { return dragging_; } // 0 none, 1 P2, 2 P1
    int labelH() const { return label_h_; }
    const GraphGrid& xGrid() const { return x_grid_; }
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
    int yOfLevel(double v) const;
    double levelOfY(int y) const;

    bool interactive_ = true;
    GraphGrid x_grid_, y_grid_;
    int label_w_ = 0, label_h_ = 0;
    int plot_x_ = 0, plot_y_ = 0, plot_w_ = 0, plot_h_ = 0;
    double level_ = -40, rise_ = 80, top_ = 1000, fall_ = 1500;
    QPoint pts_[4];
    int dragging_ = 0;
    QColor curve_color_;
    QTimer* redraw_timer_ = nullptr;
};

inline GateGraph* gate_graph_create(QWidget* parent) {
    return new GateGraph(parent);
}
inline void gate_graph_set_level(GateGraph* g, float db) {
    g->setLevel(db);
}
inline void gate_graph_set_rise(GateGraph* g, int v) {
    g->setRise(v);
}
inline void gate_graph_set_top(GateGraph* g, int ms) {
    g->setTop(ms);
}
inline void gate_graph_set_fall(GateGraph* g, int ms) {
    g->setFall(ms);
}
inline float gate_graph_get_level(const GateGraph* g) {
    return g->level();
}
