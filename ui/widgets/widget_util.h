// Small helpers shared by the widget sources (not part of any widget's interface).
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
#include <QScrollerProperties>
#include <QString>
#include <QWidget>
#include <vector>

#include "ui/framework/colors.h"
#include "ui/framework/resources.h"

// A resource path in any of the forms pages pass ("res/…", "0:res/…", "0:/res/…", ":/res/…",
// or a plain file) as something QImage can open.
QString widget_image_path(const QString& path);

// Suspends / restores touch scrolling of every ancestor while a control is dragged, so the page
// does not move under the operator's finger. Returns what was suspended, for the restore.
struct ScrollSuspend {
    struct Held {
        QPointer<QWidget> target;
        QScrollerProperties saved;
    };
    std::vector<Held> held;
};
ScrollSuspend widget_suspend_parent_scroll(QWidget* w);
void widget_restore_parent_scroll(ScrollSuspend& s);

// A single-shot timer that repaints `w` once `ms` after it is started; a drag starts it only when
// it is not running, so a graph repaints at most once per period however fast the pointer moves.
class QTimer;
QTimer* widget_redraw_throttle(QWidget* w, int ms = 100);

// "rgba(r, g, b, a)" for style sheets.
QString widget_css(const QColor& c);
// The image mixed towards `color` by recolor_opa/255, keeping its alpha; zoom 256 = 1:1.
QImage widget_recolor(const QImage& src, const QColor& color, int recolor_opa, int zoom = 256);
// The same for an image file, decoded and recoloured once per (path, colour, opacity, zoom) for the
// run: every strip of a page shows one of a few icons and knobs. A null image when unreadable.
QImage widget_recolored_file(const QString& path, const QColor& color, int recolor_opa, int zoom = 256);
// An image file decoded once for the run (fader knobs); a null image when unreadable.
QImage widget_image_file(const QString& path);
