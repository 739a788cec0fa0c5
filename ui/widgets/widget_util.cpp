/*
 * Gathers image loading, scroll holding and repaint limiting for the widgets. The image helpers
 * build on each other: a recoloured image is made from the decoded one, which is read from the
 * normalised path, and both results stay cached until exit. What the scroll suspend returns has to
 * reach the restore, or the ancestors stay held.
 */
#include "ui/widgets/widget_util.h"

#include <QFile>
#include <QHash>
#include <QScroller>
#include <QTimer>
#include <algorithm>

QString widget_image_path(const QString& path) {
    if (path.isEmpty()) return {};
    if (path.startsWith(QLatin1String(":/"))) return path;
    // "0:res/a.png" and "res/a.png" both reach res_path() as "res/a.png".
    if (path.startsWith(QLatin1String("0:"))) return res_path(path.mid(2));
    if (path.startsWith(QLatin1String("res/"))) return res_path(path);
    return path;
}

ScrollSuspend widget_suspend_parent_scroll(QWidget* w) {
    ScrollSuspend s;
    // The search starts at the parent, so a scroller on w itself is left alone; a null w gives an
    // empty result.
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        // Asked first because QScroller::scroller() would create a scroller for a widget that has
        // none.
        if (!QScroller::hasScroller(p)) continue;
        QScroller* sc = QScroller::scroller(p);
        sc->stop();
        // Ungrabbing the gesture from inside its own event delivery does not take; a drag
        // threshold no finger can reach holds the scroller still just as well.
        const QScrollerProperties saved = sc->scrollerProperties();
        QScrollerProperties held = saved;
        held.setScrollMetric(QScrollerProperties::DragStartDistance, 10.0); // metres
        sc->setScrollerProperties(held);
        s.held.push_back({p, saved});
    }
    return s;
}

void widget_restore_parent_scroll(ScrollSuspend& s) {
    // The QPointer is null if the widget was destroyed during the drag.
    for (auto& h : s.held)
        if (h.target) QScroller::scroller(h.target)->setScrollerProperties(h.saved);
    s.held.clear();
}

QString widget_css(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QImage widget_recolor(const QImage& src, const QColor& color, int recolor_opa, int zoom) {
    if (src.isNull()) return {};
    // This format is not premultiplied, so colours can be mixed without touching alpha.
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    const int k = std::clamp(recolor_opa, 0, 255);
    if (k > 0) {
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = line[x];
                // With k = 128, a red of 200 mixed towards 0 gives 200 * 127 / 255 = 99.
                const int r = (qRed(p) * (255 - k) + color.red() * k) / 255;
                const int g = (qGreen(p) * (255 - k) + color.green() * k) / 255;
                const int b = (qBlue(p) * (255 - k) + color.blue() * k) / 255;
                line[x] = qRgba(r, g, b, qAlpha(p));
            }
        }
    }
    if (zoom > 0 && zoom != 256)
        img = img.scaled(img.width() * zoom / 256, img.height() * zoom / 256, Qt::KeepAspectRatio,
                         Qt::SmoothTransformation);
    return img;
}

QImage widget_image_file(const QString& path) {
    static QHash<QString, QImage> cache;
    auto it = cache.find(path);
    // A null image is cached as well, so an unreadable file is not tried again.
    if (it == cache.end()) it = cache.insert(path, res_image_decode(widget_image_path(path)));
    return *it;
}

QImage widget_recolored_file(const QString& path, const QColor& color, int recolor_opa, int zoom) {
    static QHash<QString, QImage> cache;
    // The key must hold every input that changes the result.
    const QString key = QStringLiteral("%1|%2|%3|%4").arg(path).arg(color.rgba()).arg(recolor_opa).arg(zoom);
    auto it = cache.find(key);
    if (it == cache.end())
        it = cache.insert(key, widget_recolor(widget_image_file(path), color, recolor_opa, zoom));
    return *it;
}

QTimer* widget_redraw_throttle(QWidget* w, int ms) {
    // Owned by w and returned stopped; restarting it while it runs would put the repaint off.
    auto* t = new QTimer(w);
    t->setSingleShot(true);
    t->setInterval(ms);
    QObject::connect(t, &QTimer::timeout, w, [w] { w->update(); });
    return t;
}
