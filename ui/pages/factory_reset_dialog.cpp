/*
 * Asks for confirmation, starts the reset and counts the seconds on screen while it runs. The
 * widgets hang under one cover that is built on first use and afterwards only shown and hidden.
 * This code does not decide when a reset has ended: the hooks, which must be installed beforehand,
 * close the dialog or bring the question back. The raw pointers in g_reset are valid only while
 * cover is not null, so cover is tested first.
 */
#include "ui/pages/factory_reset_dialog.h"

#include "app/model/lang.h"
#include "app/protocol/device_actions.h"
#include "app/protocol/ui_hooks.h"
#include "ui/framework/ui_util.h"
#include "ui/widgets/button.h"
#include "ui/widgets/overlay_panel.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace {

struct ResetDialog {
    QPointer<UiBox> cover;
    QLabel* question = nullptr;
    QLabel* progress = nullptr; // progress, or the failure in red
    UiBox* buttons = nullptr;
    Button* ok = nullptr;
    Button* cancel = nullptr;
    QTimer* timer = nullptr;
    unsigned count = 0;
};
ResetDialog g_reset;

void set_progress(const QString& text, uint16_t color) {
    g_reset.progress->setText(text);
    ui_label_color(g_reset.progress, color);
    g_reset.progress->show();
}

// The first text shows 0 at once and the timer then adds one each second. The translated text
// serves as the format string, so a translation must keep exactly one %u.
void tick() {
    set_progress(QString::asprintf(tr("正在恢复出厂设置.\n请稍候...(%u)"), g_reset.count++), 0xFFFF);
}

void ask() {
    g_reset.timer->stop();
    g_reset.question->show();
    g_reset.buttons->show();
    g_reset.progress->hide();
}

// If the reset cannot be started, the question simply stays. While one runs the buttons are
// hidden, so it can be neither repeated nor cancelled here.
void ok_pressed() {
    if (!factory_reset_start()) return; // one reset at a time
    g_reset.question->hide();
    g_reset.buttons->hide();
    g_reset.count = 0;
    tick();
    g_reset.timer->start();
}

void build() {
    g_reset.cover = overlay_cover_create(ui_top_layer());
    UiBox* box = overlay_box_create(g_reset.cover, 32);
    g_reset.question = overlay_label(box, QString::fromUtf8(tr("确认要恢复出厂设置?")));
    g_reset.progress = overlay_label(box, QString::fromUtf8(tr("正在恢复出厂设置.\n请稍候.")));
    g_reset.progress->setAlignment(Qt::AlignCenter);
    g_reset.buttons = overlay_row_create(box, 24);
    ui_set_size(g_reset.buttons, UI_PCT(80), UI_SIZE_CONTENT);
    ui_set_pad(g_reset.buttons, 8);
    g_reset.ok = overlay_button(g_reset.buttons, QString::fromUtf8(tr("确认")), 0, 48);
    g_reset.cancel = overlay_button(g_reset.buttons, QString::fromUtf8(tr("取消")), 0, 48);
    g_reset.timer = new QTimer(g_reset.cover);
    g_reset.timer->setInterval(1000);
    QObject::connect(g_reset.timer, &QTimer::timeout, g_reset.timer, tick);
    QObject::connect(g_reset.ok, &Button::clicked, g_reset.ok, ok_pressed);
    QObject::connect(g_reset.cancel, &Button::clicked, g_reset.cancel, factory_reset_dialog_close);
}

} // namespace

void factory_reset_dialog_open() {
    if (!g_reset.cover) build();
    ask();
    g_reset.cover->show();
    g_reset.cover->raise();
}

void factory_reset_dialog_close() {
    if (!g_reset.cover) return;
    g_reset.timer->stop();
    g_reset.cover->hide();
}

bool factory_reset_dialog_visible() {
    return g_reset.cover && g_reset.cover->isVisible();
}

void factory_reset_dialog_install_hooks() {
    ui_hooks().factory_reset_dialog_close = factory_reset_dialog_close;
    ui_hooks().factory_reset_failed = [](const std::string& text) {
        if (!g_reset.cover) return;
        // ask() hides the progress label, so it has to come before the failure text is set and
        // shown.
        ask();
        set_progress(QString::fromStdString(text), 0xF800);
    };
}

QWidget* factory_reset_ok() {
    return g_reset.cover ? g_reset.ok : nullptr;
}
QWidget* factory_reset_cancel() {
    return g_reset.cover ? g_reset.cancel : nullptr;
}
QWidget* factory_reset_text() {
    return g_reset.cover ? g_reset.progress : nullptr;
}
