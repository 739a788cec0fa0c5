// The console's vertical level fader: a 61-point position law from -120 dB ("-∞") to +10 dB,
// a dB scale with ticks on both sides, a fill below the knob and a knob that is dragged, never
// jumped to. It only reports operator moves (valueChanged); sending to the mixer is the page's job.
#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>
#include <vector>

#include "ui/widgets/widget_util.h"

// ---- Pure law and geometry (no painting; tests call these directly) ----

inline constexpr int FADER_LAW_POINTS = 61;
// dB at position i/60 of the travel, stored as single precision with one decimal.
extern const float FADER_LAW[FADER_LAW_POINTS];

// dB -> position in permille of the travel (0 bottom, 1000 top), as the marks and knob use it.
int fader_db_to_permille(double db);
// Permille of travel -> dB along the law (what a drag produces). Clamps to 0..1000.
float fader_permille_to_db(int permille);
// Knob-centre y for a permille, truncating like the drawing does.
int fader_permille_to_y(int permille, int travel_top, int travel_bottom);
// Pointer y -> permille while dragging (integer, clamped to 0..1000).
int fader_y_to_permille(int y, int travel_top, int travel_bottom);
// Scale marks in dB: mode 0 reaches +10, mode 1 stops at 0 (any other mode: mode 0's marks).
std::vector<int> fader_marks_db(int scale_mode);

struct FaderGeometry {
    QRect track;        // x1,y1,x2,y2 inclusive, widget coordinates
    int track_centre_x; // (x1 + x2 + 1) / 2
    int tick_gap_used;
    int travel_top; // knob-centre y range
    int travel_bottom;
};
struct FaderLayoutInput {
    int width = 130, height = 130;
    int label_w = 0; // width of "-00" in the fader's font, 0 without labels
    int pad_top = 16, pad_bottom = 16;
    int knob_w = 30, knob_h = 18;
    int track_w = 4, tick_len = 10, tick_gap = -1, label_gap = 4;
};
FaderGeometry fader_layout(const FaderLayoutInput& in);

// ---- The widget ----

class QPainter;

class Fader : public QWidget {
    Q_OBJECT
public:
    explicit Fader(QWidget* parent = nullptr);

    void setScaleMode(int mode); // 0: up to +10 dB, 1: up to 0 dB; other values only rebuild
    int scaleMode() const { return scale_mode_; }
    void setDb(float db); // no signal
    float db() const { return value_db_; }
    int valueInt() const { return value_int_; }
    // Resource path ("res/...", "0:res/...", ":/res/..." or a file); empty = the drawn knob.
    void setKnobImage(const QString& path);
    int travelTop() const { return faderGeometry().travel_top; }
    int travelBottom() const { return faderGeometry().travel_bottom; }
    // Up to date with the current size even before Qt delivers the resize event.
    const FaderGeometry& faderGeometry() const;
    QRect knobRect() const; // inclusive hit area of the knob at the current value
    bool dragging() const { return dragging_; }
    // A value the mixer has not confirmed yet: fill and knob drawn faint.
    void setUnconfirmed(bool on);
    bool unconfirmed() const { return unconfirmed_; }

    // Direct settings used by pages (the brief page: tick_len 6, tick_gap 6, tick colour 0xFFFF).
    void setTickLen(int v);
    void setTickGap(int v); // -1 = automatic
    void setTickColor(QColor c);
    void setTrackColor(QColor c);
    void setFillColor(QColor c);
    void setShowLabels(bool on);
    void setDrawTrack(bool on);
    void setDrawFill(bool on);
    void setPadding(int px);            // all four sides (default 16)
    void setBackgroundVisible(bool on); // the strip shows the fader on its own background
    void setTextColor(QColor c);
    QSize sizeHint() const override { return {130, 130}; }

signals:
    void valueChanged(float db); // only while the operator drags

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void changeEvent(QEvent*) override;

private:
    void relayout() const;
    void paintScale(QPainter& p) const;
    QPixmap sharedScale(qreal dpr) const;
    void setParentScrolling(bool on);

    int scale_mode_ = 0;
    std::vector<int> marks_; // permille
    QString knob_path_;
    QImage knob_image_;
    mutable QPixmap scale_; // background, track and scale at the current size; null = redraw
    int knob_w_ = 30, knob_h_ = 18;
    mutable FaderGeometry geo_{};
    mutable QSize geo_size_;
    QColor track_color_, fill_color_, tick_color_, text_color_;
    int track_w_ = 4, tick_len_ = 10, tick_gap_ = -1, label_gap_ = 4, padding_ = 16;
    bool show_labels_ = true, draw_track_ = true, draw_fill_ = true, background_ = true;
    bool dragging_ = false;
    bool unconfirmed_ = false;
    QPoint last_point_;
    ScrollSuspend scroll_suspend_;
    float value_db_ = 0.0f;
    int value_int_ = 0;
};

// The design's names.
inline Fader* fader_create(QWidget* parent) {
    return new Fader(parent);
}
inline void fader_set_scale_mode(Fader* f, int mode) {
    f->setScaleMode(mode);
}
inline void fader_set_db(Fader* f, float db) {
    f->setDb(db);
}
inline float fader_get_db(const Fader* f) {
    return f->db();
}
inline void fader_set_knob_image(Fader* f, const char* path) {
    f->setKnobImage(path ? QString::fromUtf8(path) : QString());
}
inline int fader_travel_top(const Fader* f) {
    return f->travelTop();
}
inline int fader_travel_bottom(const Fader* f) {
    return f->travelBottom();
}
