// A thin vertical level bar lit from the bottom in green, yellow and red zones with soft
// transitions. Both looks are rendered once per size and range into images that all meters of that
// size share; a value change costs one update and two image copies. No peak hold or decay: it shows
// the last value set.
#pragma once

#include <QImage>
#include <QWidget>

// Zone heights in px for a meter H px high (bottom green g, middle yellow y, top red r).
// valid is false when any zone would be <= 0 px (the meter then draws nothing).
struct MeterZones {
    int green = 0, yellow = 0, red = 0;
    int blend_ry = 0; // D: half-height of the red->yellow band
    int blend_yg = 0; // I: half-height of the yellow->green band
    bool valid = false;
};
MeterZones level_meter_zones(int height, int min, int max, int yellow_from, int red_from);
// Rows 0..level_y-1 show unlit, level_y..H-1 lit.
int level_meter_level_y(int height, int min, int max, int value);

class LevelMeter : public QWidget {
    Q_OBJECT
public:
    explicit LevelMeter(QWidget* parent = nullptr);

    void setRange(int min, int max); // ignored unless min < max; thresholds at 7/12 and 11/12
    void setValue(int v);            // clamped; an unchanged value costs nothing
    int value() const { return value_; }
    int minimum() const { return min_; }
    int maximum() const { return max_; }
    int yellowFrom() const { return yellow_from_; }
    int redFrom() const { return red_from_; }
    const QImage& unlitImage() const { return unlit_; }
    const QImage& litImage() const { return lit_; }
    int imageBuilds() const { return image_builds_; } // how often it took images for a new size
    QSize sizeHint() const override { return {8, 100}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void rebuildImages();

    int min_ = 0, max_ = 120, value_ = 0;
    int yellow_from_ = 70, red_from_ = 110;
    QImage unlit_, lit_;
    int image_builds_ = 0;
    QSize built_size_;
};

inline LevelMeter* level_meter_create(QWidget* parent) {
    return new LevelMeter(parent);
}
inline void level_meter_set_range(LevelMeter* m, int min, int max) {
    m->setRange(min, max);
}
inline void level_meter_set_value(LevelMeter* m, int v) {
    m->setValue(v);
}
inline int level_meter_get_value(const LevelMeter* m) {
    return m->value();
}
