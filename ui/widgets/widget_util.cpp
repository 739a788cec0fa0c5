#include "ui/widgets/widget_util.h"

#include <QFile>
#include <QScroller>

QString widget_image_path(const QString& path) {
    if (path.isEmpty()) return {};
    if (path.startsWith(QLatin1String(":/"))) return path;
    if (path.startsWith(QLatin1String("0:"))) return res_path(path.mid(2));
    if (path.startsWith(QLatin1String("res/"))) return res_path(path);
    return path;
}

ScrollSuspend widget_suspend_parent_scroll(QWidget* w) {
    ScrollSuspend s;
    for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (!QScroller::hasScroller(p)) continue;
        const auto type = QScroller::grabbedGesture(p);
        if (type == Qt::CustomGesture) continue;
        QScroller::scroller(p)->stop();
        QScroller::ungrabGesture(p);
        s.grabbed.emplace_back(p, static_cast<int>(type));
    }
    return s;
}

void widget_restore_parent_scroll(ScrollSuspend& s) {
    for (auto& [p, type] : s.grabbed)
        if (p) QScroller::grabGesture(p, static_cast<QScroller::ScrollerGestureType>(type));
    s.grabbed.clear();
}
