#include "ui/widgets/widget_util.h"

#include <QFile>
#include <QScroller>
#include <algorithm>
#include <cstdio>

QString widget_image_path(const QString& path) {
    if (path.isEmpty()) return {};
    if (path.startsWith(QLatin1String(":/"))) return path;
    if (path.startsWith(QLatin1String("0:"))) return res_path(path.mid(2));
    if (path.startsWith(QLatin1String("res/"))) return res_path(path);
    return path;
}

namespace {

// The gesture ids Qt registered for the scroller gesture kinds, learnt once from a scratch widget:
// grabbedGesture() reports the id, grabGesture() wants the kind back.
QScroller::ScrollerGestureType scroller_kind_of(Qt::GestureType id) {
    static const auto table = [] {
        std::vector<std::pair<Qt::GestureType, QScroller::ScrollerGestureType>> t;
        QWidget scratch;
        for (auto k : {QScroller::TouchGesture, QScroller::LeftMouseButtonGesture, QScroller::MiddleMouseButtonGesture,
                       QScroller::RightMouseButtonGesture}) {
            t.emplace_back(QScroller::grabGesture(&scratch, k), k);
            QScroller::ungrabGesture(&scratch);
        }
        return t;
    }();
    for (auto& [gid, kind] : table)
        if (gid == id) return kind;
    return QScroller::LeftMouseButtonGesture;
}

}  // namespace

ScrollSuspend widget_suspend_parent_scroll(QWidget* w) {
    ScrollSuspend s;
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        fprintf(stderr, "DBG %s has=%d\n", p->metaObject()->className(), QScroller::hasScroller(p));
        if (!QScroller::hasScroller(p)) continue;
        const auto type = QScroller::grabbedGesture(p);
        fprintf(stderr, "DBG type %d\n", int(type));
        if (type == Qt::GestureType(0)) continue;  // a scroller that is not grabbing
        QScroller::scroller(p)->stop();
        QScroller::ungrabGesture(p);
        s.grabbed.emplace_back(p, static_cast<int>(scroller_kind_of(type)));
        fprintf(stderr, "DBG after %d\n", int(QScroller::grabbedGesture(p)));
    }
    return s;
}

void widget_restore_parent_scroll(ScrollSuspend& s) {
    for (auto& [p, type] : s.grabbed)
        if (p) QScroller::grabGesture(p, static_cast<QScroller::ScrollerGestureType>(type));
    s.grabbed.clear();
}

QString widget_css(const QColor& c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

QImage widget_recolor(const QImage& src, const QColor& color, int recolor_opa, int zoom) {
    if (src.isNull()) return {};
    QImage img = src.convertToFormat(QImage::Format_ARGB32);
    const int k = std::clamp(recolor_opa, 0, 255);
    if (k > 0) {
        for (int y = 0; y < img.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = line[x];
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
