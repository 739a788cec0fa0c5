/*
 * Runs one reusable dialog from question to progress to result. Opening compares the show with the
 * mixer and either explains by toast why nothing can be sent, or builds the widgets on first use
 * and shows the counts. OK starts the send, a timer polls its status for the bar, and the callback
 * ended() puts the confirmed counts in their place. Widgets and state live in g, so opening must
 * reset what an earlier send left behind.
 */
#include "ui/pages/show_send_dialog.h"

#include "app/model/lang.h"
#include "app/protocol/show_send.h"
#include "app/show_file.h"
#include "ui/framework/colors.h"
#include "ui/framework/dialogs.h"
#include "ui/framework/ui_util.h"
#include "ui/widgets/button.h"
#include "ui/widgets/overlay_panel.h"

#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QProgressBar>
#include <QTimer>

namespace {

constexpr int PROGRESS_MS = 100;

// The raw pointers belong to the tree built under cover, so they may be used only while cover is
// not null.
struct SendDialog {
    QPointer<UiBox> cover;
    QLabel* text = nullptr;
    QProgressBar* bar = nullptr;
    Button* ok = nullptr;
    Button* cancel = nullptr;
    QTimer* timer = nullptr;
    bool ended = false;
};
SendDialog g;

void set_text(const QString& text, uint16_t color) {
    g.text->setText(text);
    ui_label_color(g.text, color);
}

void show_progress() {
    const ShowSendStatus st = show_send_status();
    const int total = st.values_total + st.names_total, done = st.values_done + st.names_done;
    // A range of 0 to 0 would turn QProgressBar into a busy indicator, hence at least 1. With 30
    // of 40 values and 2 of 10 names done, the bar stands at 32 of 50.
    g.bar->setRange(0, total > 0 ? total : 1);
    g.bar->setValue(done);
    set_text(QString::asprintf(tr("正在发送到调音台... %d/%d"), done, total), 0xFFFF);
}

void ended(const ShowSendStatus& st) {
    if (!g.cover) return;
    g.timer->stop();
    g.ended = true;
    const int total = st.values_total + st.names_total;
    g.bar->setRange(0, total > 0 ? total : 1);
    // The bar fills even if some items were not confirmed; the colour tells that. 40/40 values but
    // 9/10 names gives red.
    g.bar->setValue(total);
    const bool all = st.values_confirmed == st.values_total && st.names_confirmed == st.names_total;
    // Whatever the mixer did not confirm is said plainly: the operator decides whether to send again.
    set_text(QString::asprintf(tr("调音台已确认 %d/%d 个值, %d/%d 个名称."), st.values_confirmed,
                               st.values_total, st.names_confirmed, st.names_total),
             all ? COLOR565_GREEN : COLOR565_RED);
    g.ok->setText(QString::fromUtf8(tr("确认")));
    g.ok->show();
}

// One button with two meanings: it starts the send, and closes the dialog once g.ended is set. The
// content is read again at the press, so the show is sent as it stands then, not as it was
// compared at opening.
void ok_pressed() {
    if (g.ended) return show_send_dialog_close();
    // The single door to the mixer: show_send_begin.
    if (!show_send_begin(show_content(), ended)) return show_send_dialog_close();
    g.ok->hide();
    g.cancel->hide();
    g.bar->show();
    show_progress();
    g.timer->start();
}

void build() {
    g.cover = overlay_cover_create(ui_top_layer());
    UiBox* box = overlay_box_create(g.cover, 24);
    g.text = overlay_label(box, QString());
    g.text->setAlignment(Qt::AlignCenter);
    g.bar = new QProgressBar(box);
    g.bar->setTextVisible(false);
    g.bar->setFixedSize(420, 16);
    g.bar->setStyleSheet("QProgressBar { background: #424142; border: none; border-radius: 4px; }"
                         " QProgressBar::chunk { background: #2196F3; border-radius: 4px; }");
    ui_flex_add(g.bar);
    if (box->layout()) box->layout()->setAlignment(g.bar, Qt::AlignHCenter);
    UiBox* row = overlay_row_create(box, 24);
    ui_set_size(row, UI_PCT(80), UI_SIZE_CONTENT);
    g.ok = overlay_button(row, QString::fromUtf8(tr("确认")), 0, 48);
    g.cancel = overlay_button(row, QString::fromUtf8(tr("取消")), 0, 48);
    // As a child of cover it is deleted with it, so it does not tick on deleted widgets.
    g.timer = new QTimer(g.cover);
    g.timer->setInterval(PROGRESS_MS);
    QObject::connect(g.timer, &QTimer::timeout, g.timer, show_progress);
    QObject::connect(g.ok, &Button::clicked, g.ok, ok_pressed);
    QObject::connect(g.cancel, &Button::clicked, g.cancel, show_send_dialog_close);
}

} // namespace

void show_send_dialog_open() {
    if (show_where() == ShowWhere::None || show_send_running()) return;
    if (!show_send_ready()) return (void)toast_show(tr("尚未与调音台同步, 请稍候!"), COLOR565_YELLOW, 2000);
    const ShowDiff diff = show_diff(show_content());
    if (diff.empty()) return (void)toast_show(tr("与调音台相同, 无需发送."), COLOR565_GREEN, 2000);
    if (!g.cover) build();
    g.ended = false;
    set_text(QString::asprintf(tr("与调音台不同: %d 个值, %d 个名称.\n发送到调音台?"),
                               int(diff.values.size()), int(diff.names.size())),
             0xFFFF);
    g.bar->hide();
    g.ok->setText(QString::fromUtf8(tr("确认")));
    g.ok->show();
    g.cancel->show();
    g.cover->show();
    g.cover->raise();
}

// Ignored while a send is running, so the dialog stays up during it.
void show_send_dialog_close() {
    // A running send goes on to its end; only the dialog goes.
    if (!g.cover || show_send_running()) return;
    g.timer->stop();
    g.cover->hide();
}

// Closing hides cover without deleting it, so visibility decides whether the dialog is open, here
// and in the getters below.
QWidget* show_send_dialog_text() {
    return g.cover && g.cover->isVisible() ? g.text : nullptr;
}
QWidget* show_send_dialog_ok() {
    return g.cover && g.cover->isVisible() ? g.ok : nullptr;
}
QWidget* show_send_dialog_cancel() {
    return g.cover && g.cover->isVisible() ? g.cancel : nullptr;
}
QWidget* show_send_dialog_progress() {
    return g.cover && g.cover->isVisible() ? g.bar : nullptr;
}
