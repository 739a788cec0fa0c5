#include "ui/widgets/level_meter.h"

#include <QHash>
#include <QPainter>
#include <algorithm>

#include "ui/widgets/widget_util.h"

namespace {
constexpr uint16_t GREEN = 0x0406, YELLOW = 0xBD20, RED = 0xD0A2, OFF = 0x0000;
}

MeterZones level_meter_zones(int height, int min, int max, int yellow_from, int red_from) {
    MeterZones z;
    const int span = max - min;
    if (height <= 0 || span <= 0) return z;
    z.green = (yellow_from - min) * height / span;
    z.yellow = (red_from - yellow_from) * height / span;
    z.red = height - z.green - z.yellow;
    if (z.green <= 0 || z.yellow <= 0 || z.red <= 0) return z;
    z.blend_ry = std::min({z.red, z.yellow, 24}) / 2;
    z.blend_yg = std::min({z.yellow, z.green, 24}) / 2;
    z.valid = true;
    return z;
}

int level_meter_level_y(int height, int min, int max, int value) {
    const int span = max - min;
    if (span <= 0) return height;
    return height - (value - min) * height / span;
}

LevelMeter::LevelMeter(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(8, 100);
}

void LevelMeter::setRange(int min, int max) {
    if (!(min < max)) return;
    min_ = min;
    max_ = max;
    value_ = std::clamp(value_, min_, max_);
    const int span = max - min;
    // Offset by the minimum so the zones stay inside any range (for 0..N it is span * 7/12).
    yellow_from_ = min + span * 7 / 12;
    red_from_ = min + span * 11 / 12;
    update();
}

void LevelMeter::setValue(int v) {
    v = std::clamp(v, min_, max_);
    if (v == value_) return;
    value_ = v;
    update();
}

void LevelMeter::resizeEvent(QResizeEvent*) {
    rebuildImages();
}

// The two looks of a meter of one size and range. Every strip of a page has meters of the same
// size, so the looks are rendered once per (size, density, range) for the run and shared.
namespace {
std::pair<QImage, QImage> meter_looks(int W, int H, qreal dpr, int min, int max, int yellow_from,
                                      int red_from) {
    const MeterZones z = level_meter_zones(H, min, max, yellow_from, red_from);
    if (!z.valid) return {};
    std::pair<QImage, QImage> looks; // unlit, lit
    for (int lit = 0; lit < 2; ++lit) {
        // Kept in the backing store's own format so that the draw-time copies are plain blits
        // (a 16-bit image would be converted on every copy).
        QImage img(qRound(W * dpr), qRound(H * dpr), QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(dpr);
        img.fill(Qt::black);
        const QColor red = color565(lit ? RED : OFF), yellow = color565(lit ? YELLOW : OFF),
                     green = color565(lit ? GREEN : OFF);
        QPainter p(&img);
        const int mid_top = z.red, bottom_top = z.red + z.yellow;
        p.fillRect(QRect(0, 0, W, z.red), red);
        p.fillRect(QRect(0, mid_top, W, z.yellow), yellow);
        p.fillRect(QRect(0, bottom_top, W, z.green), green);
        // Soft transitions: red->yellow spans 2D+2 rows, yellow->green 2I rows.
        const int b1_top = mid_top - z.blend_ry, b1_bottom = mid_top + z.blend_ry + 1;
        QLinearGradient g1(0, b1_top, 0, b1_bottom + 1);
        g1.setColorAt(0, red);
        g1.setColorAt(1, yellow);
        p.fillRect(QRect(0, b1_top, W, b1_bottom - b1_top + 1), g1);
        const int b2_top = bottom_top - z.blend_yg, b2_bottom = bottom_top + z.blend_yg - 1;
        QLinearGradient g2(0, b2_top, 0, b2_bottom + 1);
        g2.setColorAt(0, yellow);
        g2.setColorAt(1, green);
        p.fillRect(QRect(0, b2_top, W, b2_bottom - b2_top + 1), g2);
        p.end();
        (lit ? looks.second : looks.first) = img;
    }
    return looks;
}
} // namespace

void LevelMeter::rebuildImages() {
    if (built_size_ == size()) return;
    built_size_ = size();
    unlit_ = QImage();
    lit_ = QImage();
    const int W = width(), H = height();
    if (W <= 0 || H <= 0) return;
    // Rendered at the screen's pixel density so the bands stay crisp at 2x.
    const qreal dpr = devicePixelRatioF();
    static QHash<QString, std::pair<QImage, QImage>> cache;
    const QString key = QStringLiteral("%1x%2@%3:%4..%5/%6/%7")
                            .arg(W)
                            .arg(H)
                            .arg(dpr)
                            .arg(min_)
                            .arg(max_)
                            .arg(yellow_from_)
                            .arg(red_from_);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, meter_looks(W, H, dpr, min_, max_, yellow_from_, red_from_));
    if (it->first.isNull()) return;
    unlit_ = it->first;
    lit_ = it->second;
    ++image_builds_;
}

void LevelMeter::paintEvent(QPaintEvent*) {
    // A resize that happened while hidden is only announced at show time; catch it here.
    if (built_size_ != size()) rebuildImages();
    if (unlit_.isNull() || lit_.isNull()) return;
    const int W = width(), H = height();
    const int level_y = std::clamp(level_meter_level_y(H, min_, max_, value_), 0, H);
    QPainter p(this);
    const qreal dpr = unlit_.devicePixelRatio();
    const int sy = qRound(level_y * dpr);
    if (level_y > 0) p.drawImage(QRect(0, 0, W, level_y), unlit_, QRect(0, 0, unlit_.width(), sy));
    if (level_y < H)
        p.drawImage(QRect(0, level_y, W, H - level_y), lit_, QRect(0, sy, lit_.width(), lit_.height() - sy));
}
