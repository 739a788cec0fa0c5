/*
 * Computes and draws the frequency response of a high-pass, a low-pass and a set of bands, and
 * lets their handles be dragged. Adding or changing a filter marks it dirty and starts a timer;
 * recalculate() then refreshes the stale responses, sums them into one pixel height per column and
 * stops the timer. A resize rebuilds the columns and recalculates at once. Drags go through the
 * same setters as outside callers and are reported to callback_. The free functions hold the
 * filter arithmetic and need no widget.
 */
#include "ui/widgets/eq_graph.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <complex>

#include "ui/widgets/widget_util.h"

namespace {

// The mixer computes 2*pi in single precision; the curves use the same constant.
constexpr double TWO_PI = 6.2831854820251465;
constexpr double HANDLE_FMIN = 19.7, HANDLE_FMAX = 20000.0;
constexpr double HPF_OFF_MAX = 19.6;  // a high-pass at or below this is bypassed
constexpr double LPF_OFF_MIN = 20001; // a low-pass at or above this is bypassed

// Coefficients of (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2). Since a0 is divided out, the
// denominator starts with a plain 1.
struct Biquad {
    double b0, b1, b2, a1, a2; // normalised by a0
};

// The point carries its sine and cosine, so evaluating a filter at a column needs no trigonometry.
// std::norm is the squared magnitude, hence 10 and not 20 times the logarithm: a squared magnitude
// of 4 gives about 6 dB.
double biquad_db(const Biquad& c, const EqFreqPoint& p) {
    // z^-1 = cos w - j sin w, z^-2 = cos 2w - j sin 2w
    const std::complex<double> z1(p.cos_w, -p.sin_w);
    const std::complex<double> z2 = z1 * z1;
    const std::complex<double> num = c.b0 + c.b1 * z1 + c.b2 * z2;
    const std::complex<double> den = 1.0 + c.a1 * z1 + c.a2 * z2;
    const double mag2 = std::norm(num) / std::norm(den);
    // The negated test catches NaN as well as zero. The huge negative level is later limited by
    // computeResponse().
    if (!(mag2 > 0)) return -1e9;
    return 10.0 * std::log10(mag2);
}

Biquad section(double freq, double q, bool lowpass) {
    // The angle is rounded to single precision on purpose, then used in double.
    const double w0 = static_cast<float>(TWO_PI * freq / EQ_SAMPLE_RATE);
    const double cw = std::cos(w0), sw = std::sin(w0);
    Biquad c{};
    // Exactly 1.0 is a marker for a first-order section, not a Q. A second-order section with a Q
    // close to 1 must therefore differ from it, however slightly.
    if (q == 1.0) {
        // First order.
        const double k = cw / (1 + sw);
        if (lowpass)
            c = {(1 - k) / 2, (1 - k) / 2, 0, -k, 0};
        else
            c = {(1 + k) / 2, -(1 + k) / 2, 0, -k, 0};
        return c;
    }
    const double alpha = sw / (2 * q), a0 = 1 + alpha;
    if (lowpass)
        c = {(1 - cw) / 2 / a0, (1 - cw) / a0, (1 - cw) / 2 / a0, -2 * cw / a0, (1 - alpha) / a0};
    else
        c = {(1 + cw) / 2 / a0, -(1 + cw) / a0, (1 + cw) / 2 / a0, -2 * cw / a0, (1 - alpha) / a0};
    return c;
}

// One filter type as the Q values of sections run in series, listed separately for the high-pass
// and low-pass forms. The code must be even, because the lookup clears the lowest bit before
// comparing.
struct CodeRow {
    int code; // the high-pass code; its low-pass twin is code + 1
    std::vector<double> hp, lp;
};

// Q of each section; 1 stands for a first-order section.
constexpr double BW2_H = 0.707106544800711, BW2_L = 0.7071446287005226;
constexpr double BE_H = 0.5773504926818718, BE_L = 0.5774155654292669;
// Close to 1 but deliberately not equal to it: written as 1, these second-order sections would be
// taken for first-order ones.
constexpr double Q1_H = 0.9999992045996837, Q1_L = 0.9997589510477013;
constexpr double BW4A_H = 1.3065644940070889, BW4B_H = 0.5411964065845227;
constexpr double BW4A_L = 1.3067514717803075, BW4B_L = 0.5411366136198881;

// Built on the first call and kept. The lookup scans for a matching code, so the rows need no
// particular order.
const std::vector<CodeRow>& code_table() {
    static const std::vector<CodeRow> t = {
        {8, {BW2_H}, {BW2_L}},
        {10, {BE_H}, {BE_L}},
        {12, {1, 1}, {1, 1}},
        {14, {1, Q1_H}, {1, Q1_L}},
        {16, {1, BE_H}, {1, BE_L}},
        {18, {1, BW2_H}, {1, BW2_L}},
        {20, {BW4A_H, BW4B_H}, {BW4A_L, BW4B_L}},
        {22, {BE_H, BE_H}, {BE_L, BE_L}},
        {24, {BW2_H, BW2_H}, {BW2_L, BW2_L}},
        {46, {1, 1.6180339888271817, 0.6180339887902606}, {1, 1.6180339888271817, 0.6180339887902606}},
        {48, {1, BE_H, BE_H}, {1, BE_L, BE_L}},
        {50, {1, Q1_H, BW2_H}, {1, Q1_L, BW2_L}},
        {52, {0.5176381882164414, BW2_H, 1.931851489633714}, {0.5175921050402528, BW2_L, 1.9314301856396467}},
        {54, {BE_H, BE_H, BE_H}, {BE_L, BE_L, BE_L}},
        {56, {1, 1, Q1_H, Q1_H}, {1, 1, Q1_L, Q1_L}},
        {58,
         {1, 0.8019377357999808, 0.5549581321144866, 2.246979603823764},
         {1, 0.8019377357999808, 0.5549581321144866, 2.246979603823764}},
        {60, {1, BE_H, BE_H, BE_H}, {1, BE_L, BE_L, BE_L}},
        {62, {1, Q1_H, BW4A_H, BW4B_H}, {1, Q1_L, BW4A_L, BW4B_L}},
        {26,
         {0.8999759830684372, 2.5629186436560953, 0.5097956299341924, 0.6013447988467182},
         {0.9000991248190391, 2.563485122055519, 0.509862408694738, 0.6013821034084735}},
        {28, {BE_H, BE_H, BE_H, BE_H}, {BE_L, BE_L, BE_L, BE_L}},
        // 48 dB/oct Linkwitz-Riley is the 24 dB Butterworth pair squared: both sections twice.
        {30, {BW4A_H, BW4B_H, BW4A_H, BW4B_H}, {BW4A_L, BW4B_L, BW4A_L, BW4B_L}},
        {40, {1}, {1}},
        {42, {1}, {1}},
        {44, {1}, {1}},
    };
    return t;
}

} // namespace

// Works out sine and cosine once per frequency, so that all filters can share them for a plot
// column.
EqFreqPoint eq_freq_point(double f) {
    const double w = TWO_PI * f / EQ_SAMPLE_RATE;
    return {f, std::sin(w), std::cos(w)};
}

// A peaking filter whose gain at the centre is A squared. For 12 dB, A is about 1.995 and its
// square about 3.98, which is 12 dB again. At 0 dB, A is 1, numerator and denominator match, and
// the band is flat. Here a Q of 1 is an ordinary value, and q must not be zero.
double eq_band_db(double freq, double gain, double q, const EqFreqPoint& p) {
    const double A = std::pow(10.0f, static_cast<float>(gain / 40.0));
    const double w0 = static_cast<float>(TWO_PI * freq / EQ_SAMPLE_RATE);
    const double alpha = std::sin(w0) / (2 * q);
    const double cw = std::cos(w0);
    const double a0 = 1 + alpha / A;
    const Biquad c{(1 + alpha * A) / a0, -2 * cw / a0, (1 - alpha * A) / a0, -2 * cw / a0,
                   (1 - alpha / A) / a0};
    return biquad_db(c, p);
}

// The lowest bit picks the low-pass list: code 9 uses the lp values of row 8. In the result a q of
// 0 marks a first-order section, replacing the table's 1.0. An empty result means flat, and
// `known` tells a flat type from an unknown code.
std::vector<EqSection> eq_cut_sections(int type_code, bool* known) {
    const bool lowpass = (type_code & 1) != 0;
    const int hp_code = type_code & ~1;
    for (const CodeRow& r : code_table()) {
        if (r.code != hp_code) continue;
        if (known) *known = true;
        std::vector<EqSection> out;
        for (double q : lowpass ? r.lp : r.hp) out.push_back({q == 1.0 ? 0.0 : q});
        return out;
    }
    // 64..69 are flat by definition; 32, 33, 36, 37 and unknown codes are drawn flat as well
    // rather than guessed.
    if (known) *known = type_code >= 64 && type_code <= 69;
    return {};
}

// A first-order section counts 1, the others 2: code 50 has one first-order and two second-order
// sections, so its order is 5.
int eq_cut_order(int type_code) {
    int order = 0;
    for (const EqSection& s : eq_cut_sections(type_code)) order += s.q == 0 ? 1 : 2;
    return order;
}

// Sections in series multiply, so their dB values add. `lowpass` decides the shape while the
// code's lowest bit decides the Q values, so a high-pass should carry an even code and a low-pass
// an odd one. The small tolerance keeps a frequency computed as 19.6 or 20001 on the bypassed
// side.
double eq_cut_db(int type_code, bool lowpass, double freq, const EqFreqPoint& p) {
    if (!lowpass && freq <= HPF_OFF_MAX + 1e-9) return 0;
    if (lowpass && freq >= LPF_OFF_MIN - 1e-9) return 0;
    double total = 0;
    for (const EqSection& s : eq_cut_sections(type_code))
        total += biquad_db(section(freq, s.q == 0 ? 1.0 : s.q, lowpass), p);
    return total;
}

QString eq_info_text(int kind, double freq, double gain, double q) {
    // "OFF" only when the filter really is bypassed, so the box never contradicts the curve
    // (a high-pass at 19.7 Hz is active and must not read "OFF").
    const bool off =
        (kind == EQ_HPF && freq <= HPF_OFF_MAX + 1e-9) || (kind == EQ_LPF && freq >= LPF_OFF_MIN - 1e-9);
    // The format follows the size: 63.4 gives "F:63.4", 440 gives "F:440", 2300 gives "F:2.3k" and
    // 12500 gives "F:12.5k".
    QString f;
    if (off)
        f = QStringLiteral("OFF");
    else if (freq < 100)
        f = QString::asprintf("F:%.1f", freq);
    else if (freq < 1000)
        f = QString::asprintf("F:%d", static_cast<int>(std::lround(freq)));
    else if (freq < 10000)
        f = QString::asprintf("F:%.2gk", freq / 1000);
    else
        f = QString::asprintf("F:%.1fk", freq / 1000);
    // A cut filter yields one line and a band three; paintEvent() tells them apart by the line
    // break.
    if (kind != EQ_BAND) return f;
    return f + QString::asprintf("\nG:%.1f\n", gain) + QString::asprintf("Q:%.2g", q);
}

std::vector<EqGridEntry> eq_default_freq_grid() {
    const std::pair<double, const char*> rows[] = {
        {14, ""},     {20, "20"},   {30, ""},   {40, ""},       {50, "50"},     {60, ""},
        {70, ""},     {80, ""},     {90, ""},   {100, "100"},   {200, "200"},   {300, ""},
        {400, ""},    {500, "500"}, {600, ""},  {700, ""},      {800, ""},      {900, ""},
        {1000, "1K"}, {2000, "2K"}, {3000, ""}, {4000, ""},     {5000, "5K"},   {6000, ""},
        {7000, ""},   {8000, ""},   {9000, ""}, {10000, "10K"}, {20000, "20K"}, {24000, ""},
    };
    std::vector<EqGridEntry> g;
    for (auto& [v, l] : rows) g.push_back({v, QString::fromLatin1(l), 0});
    return g;
}

std::vector<EqGridEntry> eq_default_gain_grid() {
    const std::pair<double, const char*> rows[] = {{-12, "-12"}, {-9, ""},  {-6, "-6"}, {-3, ""},   {0, "0"},
                                                   {3, ""},      {6, "+6"}, {9, ""},    {12, "+12"}};
    std::vector<EqGridEntry> g;
    for (auto& [v, l] : rows) g.push_back({v, QString::fromLatin1(l), 0});
    return g;
}

// ---------------------------------------------------------------------------------------------

EqGraph::EqGraph(QWidget* parent, std::vector<EqGridEntry> freq_grid, std::vector<EqGridEntry> gain_grid)
    : QWidget(parent), freq_grid_(freq_grid.empty() ? eq_default_freq_grid() : std::move(freq_grid)),
      gain_grid_(gain_grid.size() < 2 ? eq_default_gain_grid() : std::move(gain_grid)),
      curve_color_(palette_main(PALETTE_RED)) {
    // A grid of one entry passes the empty test above, but relayout() needs a first and a last
    // line.
    if (freq_grid_.size() < 2) freq_grid_ = eq_default_freq_grid();
    graph_grid_clip_labels(freq_grid_);
    graph_grid_clip_labels(gain_grid_);
    gain_min_ = gain_grid_.front().value;
    gain_max_ = gain_grid_.back().value;
    setFont(ui_font_get(12));
    // Qt no longer clears the widget before painting, so paintEvent() has to cover the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The timer must exist before relayout(), which runs recalculate() and stops it.
    recalc_timer_ = new QTimer(this);
    recalc_timer_->setInterval(100);
    connect(recalc_timer_, &QTimer::timeout, this, &EqGraph::recalculate);
    recalc_timer_->start();
    resize(304, 140);
    relayout();
}

// The graph owns its filters. Pointers handed out by the add functions and band() end with it.
EqGraph::~EqGraph() {
    delete hpf_;
    delete lpf_;
    for (EqFilter* b : bands_) delete b;
}

void EqGraph::setCurveColor(QColor c) {
    curve_color_ = c;
    update();
}

void EqGraph::setFill(bool on) {
    fill_ = on;
    update();
}

static EqFilter* new_filter(EqGraph* g, int kind, int number, double freq, double gain, double q, int code) {
    auto* f = new EqFilter;
    f->graph = g;
    f->kind = kind;
    f->number = number;
    f->freq = freq;
    f->gain = gain;
    f->q = q;
    f->type_code = code;
    return f;
}

// Values are kept in hundredths as well, so the setters compare integers: 440.001 and 440.004 Hz
// both become 44000 and count as unchanged.
static void store_filter(EqFilter* f) {
    f->freq_c = std::lround(f->freq * 100);
    f->gain_c = std::lround(f->gain * 100);
    f->q_c = std::lround(f->q * 100);
}

EqFilter* EqGraph::addHpf(double freq, int type_code) {
    if (hpf_) return nullptr;
    hpf_ = new_filter(this, EQ_HPF, 0, freq, 0, 0.707, type_code);
    store_filter(hpf_);
    filterChanged(hpf_);
    return hpf_;
}

EqFilter* EqGraph::addLpf(double freq, int type_code) {
    if (lpf_) return nullptr;
    lpf_ = new_filter(this, EQ_LPF, 1, freq, 0, 0.707, type_code);
    store_filter(lpf_);
    filterChanged(lpf_);
    return lpf_;
}

EqFilter* EqGraph::addBand(double freq, double gain, double q) {
    auto* b = new_filter(this, EQ_BAND, ++band_seq_, freq, gain, q, 0);
    store_filter(b);
    bands_.push_back(b);
    filterChanged(b);
    return b;
}

EqFilter* EqGraph::band(int i) const {
    return i >= 0 && i < bandCount() ? bands_[static_cast<size_t>(i)] : nullptr;
}

void EqGraph::setFilterFreq(EqFilter* f, double v) {
    const long c = std::lround(v * 100);
    if (!f || c == f->freq_c) return;
    f->freq = v;
    f->freq_c = c;
    filterChanged(f);
}

void EqGraph::setFilterGain(EqFilter* f, double v) {
    const long c = std::lround(v * 100);
    if (!f || c == f->gain_c) return;
    f->gain = v;
    f->gain_c = c;
    filterChanged(f);
}

void EqGraph::setFilterQ(EqFilter* f, double v) {
    const long c = std::lround(v * 100);
    if (!f || c == f->q_c) return;
    f->q = v;
    f->q_c = c;
    filterChanged(f);
}

void EqGraph::setFilterType(EqFilter* f, int code) {
    if (!f || code == f->type_code) return;
    f->type_code = code;
    filterChanged(f);
}

// Several changes within one interval cost a single recalculation. A running timer is not
// restarted, because a continuous drag would then keep postponing the update.
void EqGraph::filterChanged(EqFilter* f) {
    f->dirty = true;
    recalc_pending_ = true;
    if (!recalc_timer_->isActive()) recalc_timer_->start();
}

bool EqGraph::recalcTimerActive() const {
    return recalc_timer_->isActive();
}

void EqGraph::computeResponse(EqFilter* f) {
    f->response.assign(points_.size(), 0);
    for (size_t i = 0; i < points_.size(); ++i) {
        double db = 0;
        if (f->kind == EQ_BAND)
            db = eq_band_db(f->freq, f->gain, f->q, points_[i]);
        else
            db = eq_cut_db(f->type_code, f->kind == EQ_LPF, f->freq, points_[i]);
        // Stored as hundredths of a dB in 16 bits, so levels are limited to about 327 dB either
        // way and the -1e9 of a fully blocked frequency becomes -32767.
        f->response[i] = static_cast<int16_t>(std::max(-32767.0, std::min(32767.0, std::round(db * 100))));
    }
    f->dirty = false;
    ++filter_recalc_count_;
}

// Needs each response to have as many entries as points_, which recalculate() ensures first. The
// result is pixels above the bottom row: on a -12..+12 dB grid 120 pixels high, a total of 600 is
// 6 dB and gives (6 + 12) * 120 / 24 = 90.
void EqGraph::rebuildSum() {
    sum_px_.assign(points_.size(), 0);
    const double span = gain_max_ - gain_min_;
    for (size_t i = 0; i < points_.size(); ++i) {
        long total = 0;
        if (hpf_ && include_hpf_) total += hpf_->response[i];
        if (lpf_ && include_lpf_) total += lpf_->response[i];
        for (const EqFilter* b : bands_) total += b->response[i];
        const double px = std::round((total / 100.0 - gain_min_) * plot_h_ / span);
        sum_px_[i] = static_cast<int16_t>(std::clamp(px, -32767.0, 32767.0));
    }
}

// Responses come before the sum that reads them. The size test also catches a filter whose
// response was made for another plot width. Stopping the timer leaves an unchanged graph idle.
void EqGraph::recalculate() {
    for (EqFilter* f : {hpf_, lpf_})
        if (f && (f->dirty || f->response.size() != points_.size())) computeResponse(f);
    for (EqFilter* b : bands_)
        if (b->dirty || b->response.size() != points_.size()) computeResponse(b);
    rebuildSum();
    ++recalc_count_;
    recalc_pending_ = false;
    recalc_timer_->stop();
    update();
}

// A logarithmic scale, counted from the plot's left edge. The frequency must be above zero.
int EqGraph::xOfFreq(double f) const {
    return static_cast<int>(std::floor(plot_w_ * (std::log(f) - EQ_LN_FMIN) / (EQ_LN_FMAX - EQ_LN_FMIN)));
}

int EqGraph::heightOfGain(double g) const {
    return static_cast<int>(std::lround((g - gain_min_) * plot_h_ / (gain_max_ - gain_min_)));
}

void EqGraph::relayout() {
    const QFontMetrics fm(font());
    label_w_ = fm.horizontalAdvance(QStringLiteral("888"));
    label_h_ = fm.height();
    const QRect area = graph_plot_area(size(), label_w_, label_h_, label_pad_, margin_);
    plot_x_ = area.x(), plot_y_ = area.y(), plot_w_ = area.width(), plot_h_ = area.height();
    zero_y_ = heightOfGain(0);
    // The end entries form the frame and are pushed a pixel outwards: the last goes to plot_w_,
    // just past the final column plot_w_ - 1.
    for (size_t i = 0; i < freq_grid_.size(); ++i) {
        if (i == 0)
            freq_grid_[i].pos = xOfFreq(freq_grid_[i].value) - 1;
        else if (i + 1 == freq_grid_.size())
            freq_grid_[i].pos = plot_w_;
        else
            freq_grid_[i].pos = xOfFreq(freq_grid_[i].value);
    }
    for (size_t i = 0; i < gain_grid_.size(); ++i) {
        if (i == 0)
            gain_grid_[i].pos = -1;
        else if (i + 1 == gain_grid_.size())
            gain_grid_[i].pos = plot_h_;
        else
            gain_grid_[i].pos = heightOfGain(gain_grid_[i].value);
    }
    // One point per pixel column, holding the frequency that xOfFreq() maps there: this is its
    // inverse, so curve and grid share one scale.
    points_.resize(static_cast<size_t>(plot_w_));
    for (int i = 0; i < plot_w_; ++i)
        points_[static_cast<size_t>(i)] = eq_freq_point(
            std::exp(EQ_LN_FMIN + static_cast<double>(i) / plot_w_ * (EQ_LN_FMAX - EQ_LN_FMIN)));
    // New columns: every response is stale. Done at once so sizes never disagree while painting.
    for (EqFilter* f : {hpf_, lpf_})
        if (f) f->dirty = true;
    for (EqFilter* b : bands_) b->dirty = true;
    recalculate();
}

void EqGraph::resizeEvent(QResizeEvent*) {
    relayout();
}

QPoint EqGraph::handleCentre(const EqFilter* f) const {
    const int bottom = plot_y_ + plot_h_ - 1;
    // Cut filters have no gain, so their handles ride on the 0 dB line. The lower limit of 1 Hz
    // below keeps the logarithm defined.
    const int h = f->kind == EQ_BAND ? heightOfGain(f->gain) : zero_y_;
    return {plot_x_ + xOfFreq(std::max(f->freq, 1.0)), bottom - h};
}

// The first match wins. The high-pass is tested first and is also painted over the low-pass and
// the bands, so a tap on overlapping handles gets the one on top.
EqFilter* EqGraph::hitTest(QPoint p) const {
    std::vector<EqFilter*> order;
    if (hpf_) order.push_back(hpf_);
    if (lpf_) order.push_back(lpf_);
    for (EqFilter* b : bands_) order.push_back(b);
    for (EqFilter* f : order) {
        const QPoint c = handleCentre(f);
        const int r = handleRadius() + 16; // the circle's box, enlarged for a finger
        if (p.x() >= c.x() - r && p.x() <= c.x() + r && p.y() >= c.y() - r && p.y() <= c.y() + r) return f;
    }
    return nullptr;
}

QString EqGraph::infoText() const {
    if (!selected_) return {};
    return eq_info_text(selected_->kind, selected_->freq, selected_->gain, selected_->q);
}

void EqGraph::mousePressEvent(QMouseEvent* e) {
    last_point_ = e->position().toPoint();
    selected_ = hitTest(last_point_);
    dragging_ = selected_ != nullptr;
    if (selected_ && callback_) callback_(this, EQ_EVENT_SELECTED, selected_);
    update();
}

void EqGraph::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_ || !selected_ || plot_w_ <= 0) return;
    const QPoint pt = e->position().toPoint();
    last_point_ = pt;
    const int bottom = plot_y_ + plot_h_ - 1;
    // Clamping to existing columns keeps the index into points_ valid when the pointer leaves the
    // plot.
    const int col = std::clamp(pt.x() - plot_x_, 0, plot_w_ - 1);
    const int h = std::clamp(bottom - pt.y(), 0, plot_h_ - 1);
    double freq = points_[static_cast<size_t>(col)].f;
    double gain = 0;
    EqFilter* f = selected_;
    if (f->kind == EQ_BAND) {
        // The inverse of heightOfGain(): 90 of 120 pixels on a -12..+12 dB grid gives 6 dB.
        gain = gain_min_ + (gain_max_ - gain_min_) * h / plot_h_;
        freq = std::clamp(freq, HANDLE_FMIN, HANDLE_FMAX);
    } else if (f->kind == EQ_LPF) {
        freq = std::clamp(freq, HANDLE_FMIN, LPF_OFF_MIN);
    } else {
        freq = std::clamp(freq, HPF_OFF_MAX, HANDLE_FMAX);
    }
    // Report only what this move changed: the filter stays dirty until the next recalculation,
    // so its flag alone would repeat the report for moves that change nothing.
    const long freq_before = f->freq_c, gain_before = f->gain_c;
    setFilterFreq(f, freq);
    if (f->kind == EQ_BAND) setFilterGain(f, gain);
    const bool changed = f->freq_c != freq_before || f->gain_c != gain_before;
    if (changed && callback_) callback_(this, EQ_EVENT_DRAGGED, f);
    update();
}

// A selection lasts as long as the press. Releasing drops it and sends no event to the callback.
void EqGraph::mouseReleaseEvent(QMouseEvent*) {
    selected_ = nullptr;
    dragging_ = false;
    update();
}

void EqGraph::paintEvent(QPaintEvent*) {
    QPainter p(this);
    graph_draw_background(p, rect());

    // The frame lines lie just outside the plot (the curve never covers them).
    const int bottom = plot_y_ + plot_h_ - 1;
    const GraphAxes axes{plot_x_, bottom, plot_x_ - 1, plot_x_ + plot_w_, plot_y_ - 1, bottom + 1, label_h_};
    // Frame lines solid, inner lines dashed 4 on / 5 off.
    graph_draw_grid(p, freq_grid_, gain_grid_, axes, {color565(0x738E), color565(0x4A49), {4, 5}, 1});

    // Curves, clipped to the plot.
    p.save();
    p.setClipRect(QRect(plot_x_, plot_y_, plot_w_, plot_h_));
    p.setRenderHint(QPainter::Antialiasing);
    // Draws one point per column. When filled, `opa` applies to the shading between the curve and
    // the 0 dB line and the stroke keeps the colour's own alpha; otherwise it applies to the
    // stroke.
    auto curve = [&](const std::vector<int16_t>& px, QColor c, int opa, bool fill) {
        if (px.empty()) return;
        QPainterPath line;
        for (size_t i = 0; i < px.size(); ++i) {
            const QPointF pt(plot_x_ + i + 0.5, bottom - px[i] + 0.5);
            if (i == 0)
                line.moveTo(pt);
            else
                line.lineTo(pt);
        }
        if (fill) {
            QPainterPath area = line;
            const double zy = bottom - zero_y_ + 0.5;
            area.lineTo(plot_x_ + px.size() - 0.5, zy);
            area.lineTo(plot_x_ + 0.5, zy);
            area.closeSubpath();
            QColor fc = c;
            fc.setAlpha(opa);
            p.fillPath(area, fc);
        }
        if (draw_line_) {
            QColor lc = c;
            if (!fill) lc.setAlpha(opa);
            p.strokePath(line, QPen(lc, 1.5));
        }
    };
    // During a drag the selected filter's own response is drawn beneath the sum. The size test
    // keeps the loop within a response made for the current columns.
    if (dragging_ && selected_ && selected_->response.size() == points_.size()) {
        std::vector<int16_t> own(points_.size());
        const double span = gain_max_ - gain_min_;
        for (size_t i = 0; i < own.size(); ++i)
            own[i] = static_cast<int16_t>(
                std::lround((selected_->response[i] / 100.0 - gain_min_) * plot_h_ / span));
        curve(own, color565(0x4A49), 127, false);
    }
    curve(sum_px_, curve_color_, curve_opa_, fill_);
    p.restore();

    graph_draw_labels(p, freq_grid_, gain_grid_, axes, label_pad_, color565(0xFFFF));

    // Handles.
    p.save();
    p.setClipRect(QRect(plot_x_, plot_y_, plot_w_, plot_h_));
    p.setRenderHint(QPainter::Antialiasing);
    auto handle = [&](const EqFilter* f) {
        const QPoint c = handleCentre(f);
        QColor bg;
        QString txt;
        if (f->kind == EQ_HPF)
            bg = color565(0xF800), txt = QStringLiteral("H");
        else if (f->kind == EQ_LPF)
            bg = color565(0x001F), txt = QStringLiteral("L");
        else
            bg = color565(0xFB37, 153), txt = QString::number(f->number);
        if (f == selected_) bg = color565(0x07E0, 153);
        graph_draw_handle(p, c, handleRadius(), bg, color565(0xFFFF), txt);
    };
    // Later handles cover earlier ones, and the selected one is painted again at the end so that
    // it is on top.
    for (const EqFilter* b : bands_) handle(b);
    if (lpf_) handle(lpf_);
    if (hpf_) handle(hpf_);
    if (selected_) handle(selected_);
    p.restore();

    // Info box while dragging.
    if (dragging_ && selected_) {
        const QString txt = infoText();
        const QPoint c = handleCentre(selected_);
        const int bw = 64, bh = 3 * label_h_;
        // Half a label height clear of the handle's edge, on whichever side has room.
        const int clear = handleRadius() + label_h_ / 2;
        int bx = c.x() + clear;
        int by = c.y() - bh / 2;
        if (bx + bw > width()) bx = c.x() - clear - bw;
        // The bottom edge is handled before the top, so in a widget lower than the box the first
        // line stays visible.
        if (by + bh > height()) by = height() - bh;
        if (by < 0) by = 0;
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color565(0xFB37, 76));
        p.drawRoundedRect(QRectF(bx, by, bw, bh), 3, 3);
        p.setPen(color565(0xFFFF));
        const bool single = !txt.contains(QLatin1Char('\n'));
        p.drawText(QRect(bx + 4, by, bw - 4, bh), Qt::AlignLeft | (single ? Qt::AlignVCenter : Qt::AlignTop),
                   txt);
    }
}

// Both cut filters start inside their active range, with code 8 and its low-pass twin 9. The bands
// start flat at 0 dB with a Q of 1 and are numbered in the order of band_hz.
EqGraph* eq_graph_create_channel(QWidget* parent, std::span<const double> band_hz) {
    auto* g = new EqGraph(parent);
    g->addHpf(23, 8);
    g->addLpf(16000, 9);
    for (double hz : band_hz) g->addBand(hz, 0, 1);
    return g;
}
