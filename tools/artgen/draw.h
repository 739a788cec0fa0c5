// Drawing helpers shared by the art generator's image sets: a canvas in design units, white
// strokes and fills, carving (erasing) details out of a shape, and glyphs of the Debian icon fonts
// looked up by their CSS names.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <functional>
#include <string>
#include <vector>

namespace art {

// One generated file: its path below the source tree's res/ folder and its pixels.
struct Image {
    std::string path; // e.g. "res/common/img_back.png"
    QImage image;
};

// Loads the icon fonts and their name → code point tables; false (with a message) when missing.
bool fonts_load();

// Material Design Icons / Font Awesome 4 glyph by CSS name ("wifi-off", "music"); aborts on an
// unknown name so that a typo never ships a blank icon.
QString mdi(const char* name);
QString fa(const char* name);
const QString& mdi_family();
const QString& fa_family();

// An image of w × h pixels drawn in a design box of dw × dh units (scaled uniformly, centred),
// transparent, antialiased. The painter's pen and brush start white.
QImage canvas(int w, int h, const std::function<void(QPainter&)>& draw, double dw = 100, double dh = 100);

inline const QColor WHITE{255, 255, 255};
// A softer white for secondary details that should read behind the main shape.
inline QColor white(int alpha) {
    return QColor(255, 255, 255, alpha);
}

QPen pen(double width, const QColor& c = WHITE);
void fill(QPainter& p, const QPainterPath& path, const QColor& c = WHITE);
void stroke(QPainter& p, const QPainterPath& path, double width, const QColor& c = WHITE);
void line(QPainter& p, QPointF a, QPointF b, double width, const QColor& c = WHITE);
// Erases the path (its fill, or its outline when width > 0) from what is already drawn.
void carve(QPainter& p, const QPainterPath& path, double width = 0);
void carve_line(QPainter& p, QPointF a, QPointF b, double width);

QPainterPath circle(QPointF c, double r);
QPainterPath ellipse(QPointF c, double rx, double ry);
QPainterPath rect(double x, double y, double w, double h, double radius = 0);
QPainterPath polygon(std::initializer_list<QPointF> pts);

// A glyph of `family` scaled to fit `box` (aspect kept, centred).
void glyph(QPainter& p, const QString& family, const QString& text, const QRectF& box,
           const QColor& c = WHITE);
inline void mdi_glyph(QPainter& p, const char* name, const QRectF& box, const QColor& c = WHITE) {
    glyph(p, mdi_family(), mdi(name), box, c);
}
inline void fa_glyph(QPainter& p, const char* name, const QRectF& box, const QColor& c = WHITE) {
    glyph(p, fa_family(), fa(name), box, c);
}
// The whole 100 × 100 design box with a small margin.
inline QRectF full_box(double margin = 6) {
    return QRectF(margin, margin, 100 - 2 * margin, 100 - 2 * margin);
}

// --- the image sets ---
std::vector<Image> ui_images();
// Frames of the loading animation (written as a GIF).
std::vector<QImage> loading_frames();
struct ChannelIcon {
    int number;          // 1..; 0 for "!blank.png"
    const char* chinese; // caption halves of the file name
    const char* english;
    std::function<void(QPainter&)> draw; // in the 100 × 100 design box
};
std::vector<ChannelIcon> channel_icons();
inline constexpr int CHANNEL_ICON_SIZE = 48;

} // namespace art
