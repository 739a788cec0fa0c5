// Frequency response of one channel's equaliser: a high-pass, a low-pass and peaking bands,
// computed as digital biquads at 48 kHz and drawn as one summed curve over a logarithmic axis.
// Handles drag frequency (and gain for bands); the page sends the values to the mixer and sets
// what the mixer reports back. Responses are recomputed lazily, at most once per 100 ms.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "ui/widgets/graph_grid.h"

class QTimer;

// ---- Pure response math (no painting) ----

inline constexpr double EQ_SAMPLE_RATE = 48000.0;
inline constexpr double EQ_LN_FMIN = 2.6390573296152584; // ln 14 Hz, left edge
inline constexpr double EQ_LN_FMAX = 10.085809109330082; // ln 24000 Hz, right edge

struct EqFreqPoint {
    double f, sin_w, cos_w;
};
EqFreqPoint eq_freq_point(double f);

// |H| in dB of a peaking band (gain dB, q) at frequency f.
double eq_band_db(double freq, double gain, double q, const EqFreqPoint& p);
// One cut-filter section: q == 0 is a first-order section, else a second-order one of that Q.
struct EqSection {
    double q;
};
// Sections of a type code, high-pass (even) or low-pass (odd). Empty for flat codes
// (64..69, 32/33/36/37 and anything unknown). `known` tells a listed code from a flat fallback.
std::vector<EqSection> eq_cut_sections(int type_code, bool* known = nullptr);
// Summed |H| in dB of a cut filter (low-pass when `lowpass`) at cut-off freq.
double eq_cut_db(int type_code, bool lowpass, double freq, const EqFreqPoint& p);
// Nominal slope in dB/octave of a code (6 per order), 0 for flat codes.
int eq_cut_order(int type_code);
// The info box text shown while a handle is dragged.
QString eq_info_text(int kind, double freq, double gain, double q);

using EqGridEntry = GraphGridEntry;
std::vector<EqGridEntry> eq_default_freq_grid();
std::vector<EqGridEntry> eq_default_gain_grid();

// ---- The widget ----

class EqGraph;

enum EqFilterKind { EQ_HPF = 0, EQ_LPF = 1, EQ_BAND = 2 };

struct EqFilter {
    EqGraph* graph = nullptr;
    int kind = EQ_BAND;
    int number = 0; // band number from 1; 0 for the high-pass, 1 for the low-pass
    double freq = 1000, gain = 0, q = 1;
    int type_code = 0;
    long freq_c = 0, gain_c = 0, q_c = 0; // value x 100, rounded: changes below 0.01 are ignored
    std::vector<int16_t> response;        // 0.01 dB per plot column
    bool dirty = true;
};

enum { EQ_EVENT_SELECTED = 1, EQ_EVENT_DRAGGED = 2 };

class EqGraph : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(EqGraph*, int event, EqFilter*)>;

    // Empty grids mean the default ones.
    explicit EqGraph(QWidget* parent = nullptr, std::vector<EqGridEntry> freq_grid = {},
                     std::vector<EqGridEntry> gain_grid = {});
    ~EqGraph() override;

    void setCallback(Callback cb) { callback_ = std::move(cb); }
    void setCurveColor(QColor c);
    void setFill(bool on);
    EqFilter* addHpf(double freq, int type_code); // nullptr when one exists
    EqFilter* addLpf(double freq, int type_code);
    EqFilter* addBand(double freq, double gain, double q);
    EqFilter* hpf() const { return hpf_; }
    EqFilter* lpf() const { return lpf_; }
    EqFilter* band(int i) const;
    int bandCount() const { return static_cast<int>(bands_.size()); }

    // Setter entry points (the eq_filter_* functions): 0.01 resolution, type exact.
    void setFilterFreq(EqFilter* f, double v);
    void setFilterGain(EqFilter* f, double v);
    void setFilterQ(EqFilter* f, double v);
    void setFilterType(EqFilter* f, int code);

    // Geometry and mapping.
    QRect plotRect() const { return {plot_x_, plot_y_, plot_w_, plot_h_}; }
    int xOfFreq(double f) const;      // column inside the plot
    int heightOfGain(double g) const; // px above the plot bottom
    double gainMin() const { return gain_min_; }
    double gainMax() const { return gain_max_; }
    const std::vector<EqFreqPoint>& freqPoints() const { return points_; }
    const std::vector<int16_t>& sumPx() const { return sum_px_; }
    const std::vector<EqGridEntry>& freqGrid() const { return freq_grid_; }
    const std::vector<EqGridEntry>& gainGrid() const { return gain_grid_; }
    QPoint handleCentre(const EqFilter* f) const;
    EqFilter* hitTest(QPoint p) const;

    // Recalculation state: changes arm the 100 ms timer; recalculate() is its tick.
    bool recalcPending() const { return recalc_pending_; }
    bool recalcTimerActive() const;
    int recalcCount() const { return recalc_count_; }
    int filterRecalcCount() const { return filter_recalc_count_; }
    void recalculate();

    EqFilter* selected() const { return selected_; }
    bool dragging() const { return dragging_; }
    QString infoText() const; // of the selected filter, empty when none
    QSize sizeHint() const override { return {304, 140}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void relayout();
    void filterChanged(EqFilter* f);
    void computeResponse(EqFilter* f);
    void rebuildSum();
    int handleRadius() const { return label_h_; }

    std::vector<EqGridEntry> freq_grid_, gain_grid_;
    double gain_min_ = -12, gain_max_ = 12;
    int label_w_ = 0, label_h_ = 0, label_pad_ = 4;
    int margin_ = 2;
    int plot_x_ = 0, plot_y_ = 0, plot_w_ = 0, plot_h_ = 0, zero_y_ = 0;
    std::vector<EqFreqPoint> points_;
    EqFilter* hpf_ = nullptr;
    EqFilter* lpf_ = nullptr;
    std::vector<EqFilter*> bands_;
    int band_seq_ = 0;
    std::vector<int16_t> sum_px_;
    bool include_hpf_ = true, include_lpf_ = true;
    QColor curve_color_;
    int curve_opa_ = 102;
    bool draw_line_ = true, fill_ = true;
    EqFilter* selected_ = nullptr;
    bool dragging_ = false;
    QPoint last_point_;
    QTimer* recalc_timer_ = nullptr;
    bool recalc_pending_ = false;
    int recalc_count_ = 0, filter_recalc_count_ = 0;
    Callback callback_;
};

// The design's names.
inline EqGraph* eq_graph_create(QWidget* parent) {
    return new EqGraph(parent);
}
inline void eq_graph_set_callback(EqGraph* g, EqGraph::Callback cb) {
    g->setCallback(std::move(cb));
}
inline void eq_graph_set_color(EqGraph* g, QColor c) {
    g->setCurveColor(c);
}
inline EqFilter* eq_graph_add_hpf(EqGraph* g, double f, int code) {
    return g->addHpf(f, code);
}
inline EqFilter* eq_graph_add_lpf(EqGraph* g, double f, int code) {
    return g->addLpf(f, code);
}
inline EqFilter* eq_graph_add_band(EqGraph* g, double f, double gain, double q) {
    return g->addBand(f, gain, q);
}
inline EqFilter* eq_graph_hpf(const EqGraph* g) {
    return g->hpf();
}
inline EqFilter* eq_graph_lpf(const EqGraph* g) {
    return g->lpf();
}
inline EqFilter* eq_graph_band(const EqGraph* g, int i) {
    return g->band(i);
}
inline int eq_graph_band_count(const EqGraph* g) {
    return g->bandCount();
}
inline void eq_filter_set_freq(EqFilter* f, double v) {
    f->graph->setFilterFreq(f, v);
}
inline void eq_filter_set_gain(EqFilter* f, double v) {
    f->graph->setFilterGain(f, v);
}
inline void eq_filter_set_q(EqFilter* f, double v) {
    f->graph->setFilterQ(f, v);
}
inline void eq_filter_set_type(EqFilter* f, int code) {
    f->graph->setFilterType(f, code);
}
inline double eq_filter_get_freq(const EqFilter* f) {
    return f->freq;
}
inline double eq_filter_get_gain(const EqFilter* f) {
    return f->gain;
}

// A channel's EQ graph before its values are drawn: both filters at their ends and the bands flat
// at the given frequencies (a page shows no gains the mixer did not report).
EqGraph* eq_graph_create_channel(QWidget* parent, std::span<const double> band_hz);
