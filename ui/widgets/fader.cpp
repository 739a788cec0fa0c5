/*
 * Draws a vertical mixer fader and lets the user drag its knob. Levels in dB and positions in
 * permille of the travel convert both ways through one table, and layout turns the permille into
 * pixels. The geometry and a pixmap holding background, track and scale are cached; setters
 * invalidate what they affect, and the next paint or mouse event rebuilds it through
 * faderGeometry(). Fill and knob are painted live over that pixmap from the current dB value. A
 * drag runs the chain backwards, from pointer y to permille to dB, and then emits valueChanged.
 */
#include "ui/widgets/fader.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/widgets/widget_util.h"

// The dB value at equally spaced knob positions, bottom to top. Steps are 10 dB at the bottom and
// only 0.5 to 0.6 dB just below 0, which gives fine control there. The values must keep rising,
// because the lookup searches for the pair that encloses a level.
const float FADER_LAW[FADER_LAW_POINTS] = {
    -120.0f, -110.0f, -100.0f, -90.0f, -80.0f, -70.0f, -60.0f, -50.0f, -48.3f, -46.7f, -45.0f, -43.3f, -41.7f,
    -40.0f,  -38.6f,  -37.1f,  -35.7f, -34.3f, -32.9f, -31.4f, -30.0f, -28.3f, -26.7f, -25.0f, -23.3f, -21.7f,
    -20.0f,  -18.3f,  -16.7f,  -15.0f, -13.3f, -11.7f, -10.0f, -9.3f,  -8.6f,  -7.9f,  -7.1f,  -6.4f,  -5.7f,
    -5.0f,   -4.4f,   -3.9f,   -3.3f,  -2.8f,  -2.2f,  -1.7f,  -1.1f,  -0.6f,  0.0f,   0.7f,   1.4f,   2.1f,
    2.9f,    3.6f,    4.3f,    5.0f,   6.0f,   7.0f,   8.0f,   9.0f,   10.0f,
};

namespace {

// How faint an unconfirmed value's fill and knob are drawn.
constexpr qreal UNCONFIRMED_OPACITY = 0.35;

// Index of the top entry and also the number of segments, so one segment covers 1000 / LAST
// permille.
constexpr int LAST = FADER_LAW_POINTS - 1;
} // namespace

// Finds the table segment around db and interpolates within it. For example, -55 lies between
// entry 6 (-60) and entry 7 (-50), so the position is 6.5 / 60 * 1000, cut to 108. Levels outside
// the table stick to 0 or 1000.
int fader_db_to_permille(double db) {
    if (db <= FADER_LAW[0]) return 0;
    if (db >= FADER_LAW[LAST]) return 1000;
    int e = 0;
    for (int i = 1; i <= LAST; ++i) {
        if (FADER_LAW[i - 1] <= db && db <= FADER_LAW[i]) {
            // Nearer of the two neighbours; a tie goes to the upper one.
            e = (db - FADER_LAW[i - 1] < FADER_LAW[i] - db) ? i - 1 : i;
            break;
        }
    }
    // An exact table level is converted in integers alone: 0 dB is entry 48 and gives 48 * 1000 /
    // 60 = 800.
    if (db == static_cast<double>(FADER_LAW[e])) return e * 1000 / LAST;
    int lo = e, hi = e;
    if (db < FADER_LAW[e])
        lo = e - 1;
    else
        hi = e + 1;
    // lo and hi stay inside the table because levels at or beyond either end have already
    // returned.
    const double pos =
        (lo + (db - FADER_LAW[lo]) / (static_cast<double>(FADER_LAW[hi]) - FADER_LAW[lo])) / LAST * 1000.0;
    return std::clamp(static_cast<int>(pos), 0, 1000);
}

// Inverse of the lookup above, but permille is whole, so a round trip can shift a level slightly:
// -55 dB becomes 108, which reads back as about -55.2.
float fader_permille_to_db(int p) {
    p = std::clamp(p, 0, 1000);
    const int g = LAST * p / 1000;
    // The top position has no segment above it, so reading entry g + 1 would run past the table.
    if (g >= LAST) return FADER_LAW[LAST];
    return FADER_LAW[g] +
           (FADER_LAW[g + 1] - FADER_LAW[g]) * static_cast<float>(p - g * 1000.0f / LAST) / (1000.0f / LAST);
}

// y grows downwards, so 0 permille is travel_bottom. With a travel of 10 to 110, 500 permille
// gives 110 - 101 * 500 / 1000 = 60.
int fader_permille_to_y(int permille, int travel_top, int travel_bottom) {
    return travel_bottom - (travel_bottom - travel_top + 1) * permille / 1000;
}

int fader_y_to_permille(int y, int travel_top, int travel_bottom) {
    const int span = travel_bottom - travel_top;
    // A widget too short for its knob has no travel; this also keeps the division below from
    // dividing by zero.
    if (span <= 0) return 0;
    return std::clamp((travel_bottom - y) * 1000 / span, 0, 1000);
}

// The mode only chooses which marks are shown. Mode 1 leaves out those above 0 dB, yet the travel
// still reaches +10 dB.
std::vector<int> fader_marks_db(int scale_mode) {
    if (scale_mode == 1) return {-120, -50, -40, -30, -20, -10, -5, 0};
    return {-120, -50, -40, -30, -20, -10, -5, 0, 5, 10};
}

FaderGeometry fader_layout(const FaderLayoutInput& in) {
    FaderGeometry g{};
    // Middle of the space to the right of the labels: width 130, labels 20 and gap 4 give 77, the
    // centre of 24 to 130.
    const int centre = (in.label_w + in.width + in.label_gap) / 2;
    const int x1 = centre - in.track_w / 2;
    g.track = QRect(QPoint(x1, in.pad_top), QPoint(x1 + in.track_w - 1, in.height - in.pad_bottom - 1));
    g.track_centre_x = (g.track.left() + g.track.right() + 1) / 2;
    if (in.tick_gap >= 0) {
        g.tick_gap_used = in.tick_gap;
    } else {
        // A negative gap asks for one derived from the knob: width 30, tick 8 and track 6 give 8.
        // Results below 5 become 4, so the ticks never touch the track.
        g.tick_gap_used = (in.knob_w - in.tick_len - in.track_w) / 2;
        if (g.tick_gap_used < 5) g.tick_gap_used = 4;
    }
    // The travel is that of the knob's centre, so it stops half a knob short of the padding at
    // both ends.
    g.travel_top = in.knob_h / 2 + in.pad_top;
    g.travel_bottom = in.height - in.pad_bottom - in.knob_h / 2;
    return g;
}

// ---------------------------------------------------------------------------------------------

Fader::Fader(QWidget* parent)
    : QWidget(parent), track_color_(color565(0x0000)), fill_color_(color565(0x57EF)),
      tick_color_(color565(0xB5B6)), text_color_(palette_darken(PALETTE_GREY, 4)) {
    // The scale numbers are small print beside the track; 12 px stays legible at 1x.
    setFont(ui_font_get(12));
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    marks_.clear();
    for (int db : fader_marks_db(0)) marks_.push_back(fader_db_to_permille(db));
    resize(130, 130);
    relayout();
}

void Fader::setScaleMode(int mode) {
    if (mode == 0 || mode == 1) scale_mode_ = mode;
    // Marks are kept as permille, so resizing needs no new table lookup. They must match
    // fader_marks_db(scale_mode_) in order, since paintScale() pairs the two by index. An unknown
    // mode keeps the previous one.
    marks_.clear();
    for (int db : fader_marks_db(scale_mode_)) marks_.push_back(fader_db_to_permille(db));
    relayout();
    update();
}

// Does not emit valueChanged, so showing a reported value cannot echo back to its sender. The
// value is stored unclamped; only the drawn position is limited.
void Fader::setDb(float db) {
    value_db_ = db;
    value_int_ = static_cast<int>(std::lround(db));
    update();
}

void Fader::setKnobImage(const QString& path) {
    // Back to the built-in knob size first, so an empty path or a failed load ends with a drawable
    // knob.
    knob_path_.clear();
    knob_image_ = QImage();
    knob_w_ = 30;
    knob_h_ = 18;
    if (!path.isEmpty()) {
        knob_path_ = path;
        // Every strip of a page has one of a few knobs: decoded once for the run.
        const QImage img = widget_image_file(path);
        if (!img.isNull()) {
            knob_w_ = img.width();
            knob_h_ = img.height();
            knob_image_ = img;
        }
        // An unreadable picture keeps the drawn knob: a fader without a knob cannot be moved.
    }
    relayout();
    update();
}

QRect Fader::knobRect() const {
    // Called for its side effect: it brings geo_ up to date before the lines below read it.
    faderGeometry();
    const int y = fader_permille_to_y(fader_db_to_permille(value_db_), geo_.travel_top, geo_.travel_bottom);
    return QRect(geo_.track_centre_x - knob_w_ / 2, y - knob_h_ / 2, knob_w_, knob_h_);
}

void Fader::setTickLen(int v) {
    tick_len_ = v;
    relayout();
    update();
}
void Fader::setTickGap(int v) {
    tick_gap_ = v;
    relayout();
    update();
}
void Fader::setTickColor(QColor c) {
    tick_color_ = c;
    // Colour changes leave the geometry alone, so only the cached pixmap is dropped. Setters that
    // alter sizes call relayout() instead.
    scale_ = QPixmap();
    update();
}
void Fader::setTrackColor(QColor c) {
    track_color_ = c;
    scale_ = QPixmap();
    update();
}
void Fader::setFillColor(QColor c) {
    // The fill is painted live, outside the cached pixmap, so a repaint is enough.
    fill_color_ = c;
    update();
}
void Fader::setShowLabels(bool on) {
    show_labels_ = on;
    relayout();
    update();
}
void Fader::setDrawTrack(bool on) {
    draw_track_ = on;
    scale_ = QPixmap();
    update();
}
void Fader::setDrawFill(bool on) {
    draw_fill_ = on;
    update();
}
void Fader::setPadding(int px) {
    padding_ = px;
    relayout();
    update();
}
void Fader::setBackgroundVisible(bool on) {
    background_ = on;
    scale_ = QPixmap();
    update();
}
void Fader::setTextColor(QColor c) {
    text_color_ = c;
    scale_ = QPixmap();
    update();
}

const FaderGeometry& Fader::faderGeometry() const {
    if (geo_size_ == size()) return geo_;
    geo_size_ = size();
    scale_ = QPixmap();
    FaderLayoutInput in;
    in.width = width();
    in.height = height();
    // Wide enough for a minus and two digits; -120 is printed as -∞ and needs no third digit.
    in.label_w = show_labels_ ? fontMetrics().horizontalAdvance(QStringLiteral("-00")) : 0;
    in.pad_top = in.pad_bottom = padding_;
    in.knob_w = knob_w_;
    in.knob_h = knob_h_;
    in.track_w = track_w_;
    in.tick_len = tick_len_;
    in.tick_gap = tick_gap_;
    in.label_gap = label_gap_;
    geo_ = fader_layout(in);
    return geo_;
}

// The geometry waits for its next use: a page builds dozens of faders and sets each up one setter
// at a time, and every setter would otherwise measure the scale's text again.
void Fader::relayout() const {
    // A default QSize is -1 x -1, which no widget size equals, so the next faderGeometry() call
    // must recompute.
    geo_size_ = QSize();
    scale_ = QPixmap();
}

void Fader::resizeEvent(QResizeEvent*) {
    relayout();
}

void Fader::changeEvent(QEvent* e) {
    // The label width depends on the font, and with it the position of the track.
    if (e->type() == QEvent::FontChange) relayout();
    QWidget::changeEvent(e);
}

// Background, track and scale do not move with the value: drawn once per size and look.
void Fader::paintScale(QPainter& p) const {
    if (background_) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(palette_lighten(PALETTE_GREY, 2), 2));
        p.setBrush(color565(0xFFFF));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
        p.setRenderHint(QPainter::Antialiasing, false);
    }
    // Reads geo_ directly, so the caller must have run faderGeometry() first, as paintEvent()
    // does.
    const QRect& t = geo_.track;
    p.setRenderHint(QPainter::Antialiasing);
    if (draw_track_) {
        p.setPen(Qt::NoPen);
        p.setBrush(track_color_);
        const QRectF tr(t.left(), t.top(), t.width(), t.height());
        p.drawRoundedRect(tr, t.width() / 2.0, t.width() / 2.0);
    }
    // Ticks and numbers.
    p.setRenderHint(QPainter::Antialiasing, false);
    const int gap = geo_.tick_gap_used;
    const std::vector<int> dbs = fader_marks_db(scale_mode_);
    const QFontMetrics fm = fontMetrics();
    p.setFont(font());
    for (size_t i = 0; i < marks_.size(); ++i) {
        const int y = fader_permille_to_y(marks_[i], geo_.travel_top, geo_.travel_bottom);
        p.setPen(QPen(tick_color_, 1));
        const int lx0 = t.left() - gap - tick_len_, lx1 = t.left() - gap;
        p.drawLine(lx0, y, lx1, y);
        p.drawLine(t.right() + gap + 1, y, t.right() + gap + tick_len_, y);
        if (show_labels_ && i < dbs.size()) {
            const QString txt = dbs[i] == -120 ? QStringLiteral("-∞") : QString::number(dbs[i]);
            const QRect box(0, y - fm.height() / 2, lx0 - label_gap_, fm.height());
            p.drawText(box, Qt::AlignRight | Qt::AlignVCenter, txt);
        }
    }
}

void Fader::setUnconfirmed(bool on) {
    if (on == unconfirmed_) return;
    unconfirmed_ = on;
    update();
}

void Fader::paintEvent(QPaintEvent*) {
    // Must come before the cache test, because a stale geometry also clears scale_.
    faderGeometry();
    const qreal dpr = devicePixelRatioF();
    // A move to a screen of another pixel ratio rebuilds the pixmap at that density, which keeps
    // text and ticks sharp.
    if (scale_.isNull() || scale_.devicePixelRatio() != dpr) {
        scale_ = QPixmap(size() * dpr);
        scale_.setDevicePixelRatio(dpr);
        scale_.fill(Qt::transparent);
        QPainter sp(&scale_);
        paintScale(sp);
    }
    QPainter p(this);
    p.drawPixmap(0, 0, scale_);
    // Set after the scale is drawn, so only fill and knob fade.
    if (unconfirmed_) p.setOpacity(UNCONFIRMED_OPACITY);
    const QRect& t = geo_.track;
    const int ky = fader_permille_to_y(fader_db_to_permille(value_db_), geo_.travel_top, geo_.travel_bottom);
    if (draw_fill_ && ky < t.bottom()) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(fill_color_);
        // Runs from the knob's centre to the track's end; the + 1 is there because QRect::bottom()
        // is the last row inside.
        const QRectF fr(t.left(), ky, t.width(), t.bottom() + 1 - ky);
        p.drawRoundedRect(fr, t.width() / 2.0, t.width() / 2.0);
    }
    if (knob_w_ <= 0 || knob_h_ <= 0) return; // a 0 x 0 knob image draws nothing
    const QRect k = knobRect();
    if (!knob_image_.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(k, knob_image_);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient grad(k.topLeft(), k.bottomLeft());
    grad.setColorAt(0, color565(0xA514, 178));
    grad.setColorAt(1, color565(0x3186, 178));
    p.setBrush(grad);
    p.setPen(QPen(color565(0xFFFF, 127), 1));
    p.drawRoundedRect(QRectF(k).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The grip line spans 60% of the knob, 18 of 30 px, with a lighter line directly below it.
    const int gw = knob_w_ * 60 / 100;
    const int gx = k.left() + (knob_w_ - gw) / 2;
    const int cy = k.top() + knob_h_ / 2;
    p.setPen(QPen(color565(0x2104, 178), 1));
    p.drawLine(gx, cy, gx + gw - 1, cy);
    p.setPen(QPen(color565(0x7BCF, 204), 1));
    p.drawLine(gx, cy + 1, gx + gw - 1, cy + 1);
}

void Fader::mousePressEvent(QMouseEvent* e) {
    const QPoint pt = e->position().toPoint();
    last_point_ = pt;
    const QRect k = knobRect();
    // Inclusive on all four edges; the knob never jumps to a press beside it. A knob of no size
    // (an empty picture) is not drawn and cannot be grabbed.
    if (knob_w_ > 0 && knob_h_ > 0 && pt.x() >= k.left() && pt.x() <= k.left() + k.width() &&
        pt.y() >= k.top() && pt.y() <= k.top() + k.height()) {
        dragging_ = true;
        setParentScrolling(false);
        update();
        e->accept();
        return;
    }
    // Ignoring the press lets Qt offer it to the parent widget.
    e->ignore();
}

void Fader::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return;
    const QPoint pt = e->position().toPoint();
    if (pt == last_point_) return;
    last_point_ = pt;
    const FaderGeometry& g = faderGeometry();
    // The knob's centre follows the pointer's y. With a travel of 9 to 121, y = 65 gives 500
    // permille, which is -13.3 dB.
    const int permille = fader_y_to_permille(pt.y(), g.travel_top, g.travel_bottom);
    const float v = fader_permille_to_db(permille);
    if (v != value_db_) {
        // Stored before the signal, so a slot reading the fader sees the new level, and a slot
        // calling setDb() has the last word.
        value_db_ = v;
        value_int_ = static_cast<int>(std::lround(v));
        emit valueChanged(v);
        update();
    }
}

void Fader::mouseReleaseEvent(QMouseEvent*) {
    if (!dragging_) return;
    dragging_ = false;
    setParentScrolling(true);
    update();
}

// scroll_suspend_ carries what was suspended from press to release, so each suspend needs its
// matching restore.
void Fader::setParentScrolling(bool on) {
    if (!on)
        scroll_suspend_ = widget_suspend_parent_scroll(this);
    else
        widget_restore_parent_scroll(scroll_suspend_);
}
