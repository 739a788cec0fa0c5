// The headphone volume pop-up: shown by the dispatcher when the mixer reports a new volume.
#include "ui/pages/headphone_popup.h"

#include "app/model/lang.h"
#include "app/model/param_format.h"
#include "app/protocol/param_live.h"
#include "ui/framework/colors.h"
#include "ui/framework/page.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int REFRESH_MS = 100;
constexpr int TICKS_SHOWN = 20; // about two seconds after the last change

// Label and timer are children of the box, so deleting the box clears all three pointers.
QPointer<UiBox> g_box;
QPointer<QLabel> g_label;
QPointer<QTimer> g_timer;
int g_ticks = 0;

// Formats the stored value anew at each call, so the text follows further changes while the pop-up
// is up. The label is sized before the box and the box before it is centred, because each step
// uses the size from the one before.
void set_text() {
    char buf[96];
    std::snprintf(buf, sizeof buf, tr("耳机音量: %s"), format_param(PARAM_HEADPHONE_VOLUME).c_str());
    g_label->setText(QString::fromUtf8(buf));
    g_label->adjustSize();
    g_box->adjustSize();
    if (QWidget* p = g_box->parentWidget())
        g_box->move((p->width() - g_box->width()) / 2, (p->height() - g_box->height()) / 2);
}

} // namespace

void headphone_volume_popup_show() {
    if (!g_box) {
        QWidget* parent = page_root() ? static_cast<QWidget*>(page_root()) : ui_screen();
        // With neither a page root nor a screen there is nowhere to show it, and the call does
        // nothing.
        if (!parent) return;
        auto* box = new UiBox(parent);
        box->setProperty("ui_ignore_layout", true);
        box->bg = color565(0x2104);
        box->radius = 12;
        box->border_width = 1;
        box->border_color = color565(0xFFFF);
        auto* label = new QLabel(box);
        label->setFont(ui_font_30());
        label->setStyleSheet(QString("QLabel { color: %1; }").arg(palette_main(PALETTE_ORANGE).name()));
        label->setAlignment(Qt::AlignCenter);
        label->move(16, 16);
        box->setContentsMargins(16, 16, 16, 16);
        auto* lay = new QHBoxLayout(box);
        lay->setContentsMargins(16, 16, 16, 16);
        lay->addWidget(label);
        g_box = box;
        g_label = label;
    }
    g_box->show();
    set_text();
    g_box->raise();
    // The timer exists only while the pop-up is up: headphone_popup_timer_pass deletes it on
    // hiding, so the next show makes a new one.
    if (!g_timer) {
        auto* t = new QTimer(g_box);
        t->setInterval(REFRESH_MS);
        QObject::connect(t, &QTimer::timeout, t, [] { headphone_popup_timer_pass(); });
        t->start();
        g_timer = t;
    }
    // Each call starts the count again, so repeated changes keep the pop-up up.
    g_ticks = 0;
}

void headphone_popup_timer_pass() {
    if (!g_box || g_box->isHidden()) return;
    set_text();
    // The 20th pass after the last change hides it: 20 x 100 ms = 2 s.
    if (++g_ticks >= TICKS_SHOWN) {
        if (g_timer) delete g_timer.data();
        g_box->hide();
        g_ticks = 0;
    }
}

bool headphone_popup_visible() {
    return g_box && !g_box->isHidden();
}
QLabel* headphone_popup_label() {
    return g_label;
}

// Deleting the box takes its label and timer along, and the next show builds them anew.
void headphone_popup_reset() {
    if (g_box) delete g_box.data();
    g_ticks = 0;
}
