// Small helpers shared by the widget sources (not part of any widget's interface).
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointer>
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
    std::vector<std::pair<QPointer<QWidget>, int>> grabbed;  // target, gesture type
};
ScrollSuspend widget_suspend_parent_scroll(QWidget* w);
void widget_restore_parent_scroll(ScrollSuspend& s);
