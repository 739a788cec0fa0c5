/*
 * Shows the outcome of undo and redo as toasts, and runs a bar that first offers to undo a recall
 * and then follows the restore. The protocol side calls the offer through a hook; tapping the
 * button starts the restore, and a timer polls its progress until it has finished. All of this
 * shares g_bar, whose widgets are built on first use and again after their screen was deleted. Its
 * restoring flag keeps the hide timeout and new offers from disturbing a running restore.
 */
#include "ui/framework/undo_ui.h"

#include "app/model/lang.h"
#include "app/protocol/safety_snapshot.h"
#include "app/protocol/ui_hooks.h"
#include "app/protocol/undo_journal.h"
#include "ui/framework/colors.h"
#include "ui/framework/dialogs.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int POLL_MS = 100;
constexpr int BAR_W = 560, BAR_H = 72, BAR_BOTTOM = 96;

// The translated text serves as the printf format, so each translation must keep the source's
// placeholders in type and order. Results are cut at 255 bytes.
std::string format(const char* source, const std::string& a) {
    char buf[256];
    std::snprintf(buf, sizeof buf, tr(source), a.c_str());
    return buf;
}

std::string format(const char* source, int a, int b = 0) {
    char buf[256];
    std::snprintf(buf, sizeof buf, tr(source), a, b);
    return buf;
}

// Values that were left alone add a second line and turn the toast yellow, with more time to read
// it.
void show_result(const UndoResult& r, bool undo) {
    if (!r.done) {
        toast_show(tr(undo ? "没有可撤销的操作" : "没有可重做的操作"), COLOR565_YELLOW, 1200);
        return;
    }
    std::string text = format(undo ? "撤销: %s" : "重做: %s", r.what);
    if (r.skipped > 0)
        text += "\n" +
                format(undo ? "%d个值已在调音台上改变, 未撤销" : "%d个值已在调音台上改变, 未重做", r.skipped);
    toast_show(text.c_str(), r.skipped > 0 ? COLOR565_YELLOW : COLOR565_GREEN, r.skipped > 0 ? 2500 : 1500);
}

// The bar at the bottom of the screen: a line of text with either a button (the recall offer)
// or a progress bar (a snapshot being written back).
struct Bar {
    // Only the box is tracked. The raw pointers below are its children, so they are valid just as
    // long as box is not null.
    QPointer<UiBox> box;
    QLabel* label = nullptr;
    QPushButton* button = nullptr;
    QProgressBar* progress = nullptr;
    QTimer* hide_timer = nullptr;
    QTimer* poll = nullptr;
    bool restoring = false;
};
Bar g_bar;

// On a 1280 x 800 screen this gives x = 360 and y = 632.
void place() {
    QWidget* top = g_bar.box->parentWidget();
    g_bar.box->setGeometry((top->width() - BAR_W) / 2, top->height() - BAR_BOTTOM - BAR_H, BAR_W, BAR_H);
}

void poll_restore();

bool ensure_bar() {
    if (g_bar.box) return true;
    g_bar = Bar{}; // a screen that was deleted took the old bar and its timers with it
    QWidget* top = ui_top_layer();
    if (!top) return false;
    auto* box = new UiBox(top);
    // Makes a flex layout on the screen skip the bar, which place() positions instead.
    box->setProperty("ui_ignore_layout", true);
    box->bg = ui_color(0x2104);
    box->radius = 12;
    box->border_width = 1;
    box->border_color = Qt::white;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(24, 8, 16, 8);
    row->setSpacing(16);
    g_bar.label = new QLabel(box);
    g_bar.label->setTextFormat(Qt::PlainText);
    g_bar.label->setFont(ui_font_get(16));
    row->addWidget(g_bar.label, 1);
    g_bar.progress = new QProgressBar(box);
    g_bar.progress->setRange(0, 100);
    g_bar.progress->setTextVisible(false);
    g_bar.progress->setFixedSize(200, 16);
    row->addWidget(g_bar.progress);
    g_bar.button = new QPushButton(box);
    g_bar.button->setFont(ui_font_get(16));
    // A tap on the button must not take the keyboard focus from the page.
    g_bar.button->setFocusPolicy(Qt::NoFocus);
    g_bar.button->setStyleSheet("QPushButton { color: white; background: #2196F3; border: none;"
                                " border-radius: 6px; padding: 8px 16px; }");
    QObject::connect(g_bar.button, &QPushButton::clicked, box, [] { undo_ui_undo_recall(); });
    row->addWidget(g_bar.button);
    g_bar.hide_timer = new QTimer(box);
    g_bar.hide_timer->setSingleShot(true);
    QObject::connect(g_bar.hide_timer, &QTimer::timeout, box, [] {
        // A timeout from the earlier offer must not hide the bar while it shows progress.
        if (!g_bar.restoring) g_bar.box->hide();
    });
    g_bar.poll = new QTimer(box);
    g_bar.poll->setInterval(POLL_MS);
    QObject::connect(g_bar.poll, &QTimer::timeout, box, poll_restore);
    g_bar.box = box;
    return true;
}

void bar_text(const std::string& text, uint16_t color) {
    g_bar.label->setText(QString::fromUtf8(text.c_str()));
    ui_label_color(g_bar.label, color);
}

void show_bar() {
    place();
    g_bar.box->show();
    g_bar.box->raise();
}

// Stops the polling before anything else is shown, so each restore reports its end once.
void restore_ended(const RestoreProgress& p) {
    g_bar.restoring = false;
    g_bar.poll->stop();
    g_bar.box->hide();
    if (p.given_up > 0)
        toast_show(format("恢复未完成: 调音台未确认 %d 个参数", p.given_up).c_str(), COLOR565_RED, 2500);
    else
        toast_show(tr("已恢复调用前的设置"), COLOR565_GREEN, 1500);
}

void poll_restore() {
    const RestoreProgress p = snapshot_restore_poll();
    if (p.finished) return restore_ended(p);
    if (p.waiting) {
        bar_text(tr("正在读取调音台, 请稍候..."), COLOR565_WHITE);
        g_bar.progress->setValue(0);
        return;
    }
    bar_text(format("正在恢复 %d/%d", p.done, p.total), COLOR565_WHITE);
    // 30 of 120 gives 25; a total of 0 counts as complete and avoids a division by zero.
    g_bar.progress->setValue(p.total > 0 ? p.done * 100 / p.total : 100);
}

} // namespace

void undo_ui_undo() {
    show_result(undo_undo(), true);
}

void undo_ui_redo() {
    show_result(undo_redo(), false);
}

void undo_ui_recall_offer(uint32_t ms) {
    // During a restore the bar belongs to the progress display, so a new offer is dropped.
    if (!ensure_bar() || g_bar.restoring) return;
    bar_text(tr("调用前的设置已保存"), COLOR565_WHITE);
    g_bar.progress->hide();
    g_bar.button->setText(QString::fromUtf8(tr("撤销调用")));
    g_bar.button->show();
    show_bar();
    g_bar.hide_timer->start(int(ms));
}

void undo_ui_undo_recall() {
    if (!ensure_bar()) return;
    switch (snapshot_undo_recall()) {
    case RestoreStart::NoSnapshot:
        g_bar.box->hide();
        toast_show(tr("没有可用的快照"), COLOR565_YELLOW, 1500);
        return;
    // A restore is already running and the bar is showing it, so only a toast is added.
    case RestoreStart::Busy:
        toast_show(tr("正在恢复, 请稍候"), COLOR565_YELLOW, 1500);
        return;
    case RestoreStart::Started:
    case RestoreStart::Waiting:
        break;
    }
    g_bar.restoring = true;
    g_bar.hide_timer->stop();
    g_bar.button->hide();
    g_bar.progress->show();
    show_bar();
    // The first poll fills in the text at once instead of after 100 ms. It may already find the
    // restore finished and clear the flag, and then the timer must not start.
    poll_restore();
    if (g_bar.restoring) g_bar.poll->start();
}

void undo_ui_install_hooks() {
    ui_hooks().recall_undo_offer = undo_ui_recall_offer;
}

QWidget* undo_ui_bar() {
    return g_bar.box;
}

QWidget* undo_ui_bar_button() {
    // Once the box is gone the button pointer dangles, hence the test on box.
    return g_bar.box ? g_bar.button : nullptr;
}

bool undo_ui_restoring() {
    return g_bar.restoring;
}

int undo_ui_progress() {
    return g_bar.box ? g_bar.progress->value() : 0;
}

void undo_ui_reset() {
    // Deleting the box takes its labels and timers along; the fresh Bar then clears the pointers
    // to them and the restoring flag.
    delete g_bar.box.data();
    g_bar = Bar{};
}
