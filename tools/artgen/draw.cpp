/*
 * Turns icon names into glyph outlines and gives the image sets their vector drawing calls in
 * design units. Loading fills two global tables from the icon fonts' stylesheets; a lookup then
 * yields a glyph as a string, whose outline is scaled into a box. The canvas call creates the
 * pixel buffer and painter, and its callback paints through the helpers. Fonts must be loaded
 * before the first lookup, since a name absent from the table ends the process.
 */
#include "draw.h"

#include <QFile>
#include <QFontDatabase>
#include <QHash>
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

namespace art {

namespace {

constexpr const char* MDI_TTF =
    "/usr/share/fonts/truetype/materialdesignicons-webfont/materialdesignicons-webfont.ttf";
constexpr const char* MDI_CSS = "/usr/share/fonts-materialdesignicons-webfont/css/materialdesignicons.css";
constexpr const char* FA_TTF = "/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf";
constexpr const char* FA_CSS = "/usr/share/fonts-font-awesome/css/font-awesome.css";

struct IconFont {
    QString family;
    QHash<QString, char32_t> codes;
};
IconFont g_mdi, g_fa;

bool load(IconFont& f, const char* ttf, const char* css, const QString& prefix) {
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(ttf));
    if (id < 0 || QFontDatabase::applicationFontFamilies(id).isEmpty()) {
        std::fprintf(stderr, "artgen: cannot load %s\n", ttf);
        return false;
    }
    f.family = QFontDatabase::applicationFontFamilies(id).first();
    QFile file(QString::fromLatin1(css));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "artgen: cannot read %s\n", css);
        return false;
    }
    const QString text = QString::fromUtf8(file.readAll());
    // ".mdi-wifi-off:before {\n  content: "\F5AA";" — several selectors may share one content.
    static const QRegularExpression rule(
        QStringLiteral("((?:\\.[a-z0-9-]+:before,?\\s*)+)\\{\\s*content:\\s*\"\\\\([0-9a-fA-F]+)\""));
    // The expression above captures a run of selectors as one string, since a repeated group would
    // keep only its last match; this one splits the run into single names.
    static const QRegularExpression sel(QStringLiteral("\\.([a-z0-9-]+):before"));
    for (auto it = rule.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const char32_t code = m.captured(2).toUInt(nullptr, 16);
        for (auto s = sel.globalMatch(m.captured(1)); s.hasNext();) {
            const QString name = s.next().captured(1);
            // Names with another prefix are skipped. With prefix "mdi-", ".mdi-wifi-off:before" is
            // stored as "wifi-off", and a repeated name keeps the last code read.
            if (name.startsWith(prefix)) f.codes.insert(name.mid(prefix.size()), code);
        }
    }
    return !f.codes.isEmpty();
}

QString lookup(const IconFont& f, const char* name) {
    const auto it = f.codes.constFind(QString::fromLatin1(name));
    if (it == f.codes.constEnd()) {
        std::fprintf(stderr, "artgen: unknown icon glyph \"%s\"\n", name);
        std::abort();
    }
    // A code point above U+FFFF becomes a surrogate pair, so the returned string can hold two
    // QChars for one glyph.
    const char32_t c = *it;
    return QString::fromUcs4(&c, 1);
}

} // namespace

bool fonts_load() {
    return load(g_mdi, MDI_TTF, MDI_CSS, QStringLiteral("mdi-")) &&
           load(g_fa, FA_TTF, FA_CSS, QStringLiteral("fa-"));
}

QString mdi(const char* name) {
    return lookup(g_mdi, name);
}
QString fa(const char* name) {
    return lookup(g_fa, name);
}
const QString& mdi_family() {
    return g_mdi.family;
}
const QString& fa_family() {
    return g_fa.family;
}

QImage canvas(int w, int h, const std::function<void(QPainter&)>& draw, double dw, double dh) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    // One factor for both axes keeps shapes undistorted. A 96 × 48 image of a 100 × 100 box gives
    // min(0.96, 0.48) = 0.48, which leaves 48 pixels of width spare, so the drawing starts at x =
    // 24. That offset is in pixels and must be set before the scale.
    const double s = std::min(w / dw, h / dh);
    p.translate((w - dw * s) / 2, (h - dh * s) / 2);
    p.scale(s, s);
    p.setPen(Qt::NoPen);
    p.setBrush(WHITE);
    draw(p);
    p.end();
    return img;
}

QPen pen(double width, const QColor& c) {
    QPen q(c, width);
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
    return q;
}

void fill(QPainter& p, const QPainterPath& path, const QColor& c) {
    p.fillPath(path, c);
}

void stroke(QPainter& p, const QPainterPath& path, double width, const QColor& c) {
    p.strokePath(path, pen(width, c));
}

void line(QPainter& p, QPointF a, QPointF b, double width, const QColor& c) {
    QPainterPath path(a);
    path.lineTo(b);
    stroke(p, path, width, c);
}

void carve(QPainter& p, const QPainterPath& path, double width) {
    p.save();
    // Clear mode ignores the colour and makes covered pixels transparent. The painter state is
    // saved and restored around it, because otherwise later fills would erase too.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    if (width > 0)
        p.strokePath(path, pen(width, Qt::black));
    else
        p.fillPath(path, Qt::black);
    p.restore();
}

void carve_line(QPainter& p, QPointF a, QPointF b, double width) {
    QPainterPath path(a);
    path.lineTo(b);
    carve(p, path, width);
}

QPainterPath circle(QPointF c, double r) {
    return ellipse(c, r, r);
}

QPainterPath ellipse(QPointF c, double rx, double ry) {
    QPainterPath path;
    path.addEllipse(c, rx, ry);
    return path;
}

QPainterPath rect(double x, double y, double w, double h, double radius) {
    QPainterPath path;
    if (radius > 0)
        path.addRoundedRect(QRectF(x, y, w, h), radius, radius);
    else
        path.addRect(QRectF(x, y, w, h));
    return path;
}

QPainterPath polygon(std::initializer_list<QPointF> pts) {
    QPolygonF poly;
    for (const QPointF& pt : pts) poly << pt;
    QPainterPath path;
    path.addPolygon(poly);
    path.closeSubpath();
    return path;
}

void glyph(QPainter& p, const QString& family, const QString& text, const QRectF& box, const QColor& c) {
    QFont font(family);
    font.setPixelSize(200);
    QPainterPath path;
    path.addText(0, 0, font, text);
    const QRectF b = path.boundingRect();
    // A glyph without an outline, such as a space, has an empty box; leaving here avoids dividing
    // by zero below.
    if (b.isEmpty()) return;
    const double s = std::min(box.width() / b.width(), box.height() / b.height());
    // The call made last acts first: the outline's centre moves to the origin, is scaled there,
    // then moves to the middle of the box. Centring uses the outline itself, so the font's
    // baseline and side bearings don't shift the icon.
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(s, s);
    t.translate(-b.center().x(), -b.center().y());
    p.fillPath(t.map(path), c);
}

} // namespace art
