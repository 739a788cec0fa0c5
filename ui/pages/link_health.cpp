/*
 * Shows the state of the mixer link in a small panel that is built on first opening and reused
 * afterwards. Opening fills it once and starts a timer that refreshes it every half second;
 * closing stops the timer and hides the box. The ROWS table pairs each caption with the function
 * that formats its value, and its order ties together the labels, the refresh and the lookup by
 * HealthRow. Everything works on the single Panel g, whose box pointer clears itself if the box is
 * destroyed with its parent.
 */
#include "ui/pages/link_health.h"

#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/protocol/dc_confirm.h"
#include "app/protocol/link_state.h"
#include "app/protocol/link_stats.h"
#include "app/protocol/text_cmd.h"
#include "app/protocol/transport.h"
#include "platform/posix/host_services.h"
#include "ui/framework/colors.h"
#include "ui/framework/open_names.h"
#include "ui/framework/page.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"
#include "ui/pages/device_list.h"
#include "ui/pages/home.h"
#include "ui/widgets/button.h"
#include "ui/widgets/close_button.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include <arpa/inet.h>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

constexpr int REFRESH_MS = 500;
constexpr int PANEL_W = 470;
constexpr int MARGIN = 8;
constexpr int BAR_H = 64; // the home page's navigation bar: the panel opens just below it

using Text = std::array<char, 320>; // the never-answered row names a few ids

// Stands for a value that is not known yet. The formatters return Text by value, so each result
// owns its characters and no shared buffer is overwritten by the next row.
Text dash() {
    Text t{};
    std::snprintf(t.data(), t.size(), "-");
    return t;
}

Text count(uint64_t n) {
    Text t{};
    std::snprintf(t.data(), t.size(), "%llu", static_cast<unsigned long long>(n));
    return t;
}

Text name(const LinkHealth&) {
    Text t{};
    std::snprintf(t.data(), t.size(), "%s", text_device_name().empty() ? "-" : text_device_name().c_str());
    return t;
}

Text address(const LinkHealth&) {
    // Loaded once, so the test for zero and the printed address use the same value even if it
    // changes in between.
    uint32_t ip = device_ip.load();
    if (ip == 0) return dash();
    Text t{};
    in_addr a{};
    // in_addr holds network byte order and nothing is swapped here, so device_ip has to be stored
    // in that order.
    a.s_addr = ip;
    inet_ntop(AF_INET, &a, t.data(), socklen_t(t.size()));
    return t;
}

Text round_trip(const LinkHealth& h) {
    if (!h.rtt_known) return dash();
    Text t{};
    std::snprintf(t.data(), t.size(), tr("中位 %u ms, 最差 %u ms"), unsigned(h.rtt_median_ms),
                  unsigned(h.rtt_worst_ms));
    return t;
}

Text rates(const LinkHealth& h) {
    Text t{};
    std::snprintf(t.data(), t.size(), tr("发送 %.1f, 接收 %.1f"), h.sent_per_s, h.received_per_s);
    return t;
}

Text last_frame(const LinkHealth& h) {
    if (!h.heard) return dash();
    Text t{};
    // Dividing by 1000.0 keeps the fraction: 2340 ms is shown as 2.3.
    std::snprintf(t.data(), t.size(), tr("%.1f 秒"), h.since_last_frame_ms / 1000.0);
    return t;
}

// The count, then the first few ids by label, one a line.
Text never_answered(const LinkHealth& h) {
    constexpr int NAMED = 4;
    Text t{};
    // snprintf returns the length the full text would have had, so n can run past the buffer.
    // Every later write first checks n < t.size(), which also keeps t.size() - n from wrapping
    // around.
    size_t n = size_t(std::snprintf(t.data(), t.size(), "%d", h.never_answered));
    ParamId ids[NAMED];
    // The total may be larger than the array; only the first NAMED entries are used. With a total
    // of 6, four labels are listed and the last line reports 2 more.
    int total = dc_unanswered_ids(ids, NAMED);
    for (int i = 0; i < std::min(total, NAMED) && n < t.size(); ++i) {
        char label[64];
        param_label(ids[i], label, sizeof label);
        n += size_t(std::snprintf(t.data() + n, t.size() - n, "\n%s", label));
    }
    if (total > NAMED && n < t.size()) {
        std::snprintf(t.data() + n, t.size() - n, "\n");
        n += 1;
        if (n < t.size()) std::snprintf(t.data() + n, t.size() - n, tr("另有%d个"), total - NAMED);
    }
    return t;
}

// The caption is kept untranslated and passed through tr() when the panel is built. The value
// functions capture nothing, so lambdas fit the plain function pointer.
struct RowDef {
    const char* caption; // Chinese source text
    Text (*value)(const LinkHealth& h);
};

// In HealthRow order.
const RowDef ROWS[] = {
    {"设备名称:", name},
    {"IP地址:", address},
    {"往返时间:", round_trip},
    {"数据包/秒:", rates},
    {"校验错误:", [](const LinkHealth& h) { return count(h.crc_errors); }},
    {"帧错误:", [](const LinkHealth& h) { return count(h.framing_errors); }},
    {"重发:", [](const LinkHealth& h) { return count(h.retries); }},
    {"写入失败后回读:", [](const LinkHealth& h) { return count(h.writes_reread); }},
    {"未确认的读取:", [](const LinkHealth& h) { return count(uint64_t(h.unconfirmed)); }},
    {"从未应答:", never_answered},
    {"距上一帧:", last_frame},
};
// Catches a missing or extra row, but not two rows in the wrong order; that would put values under
// the wrong HealthRow.
static_assert(sizeof ROWS / sizeof ROWS[0] == size_t(HealthRow::Count), "one definition per row");

// The label pointers belong to children of the box and are good only while box is set, so the
// functions using them test box first.
struct Panel {
    QPointer<UiBox> box;
    QLabel* state = nullptr;
    std::array<QLabel*, size_t(HealthRow::Count)> values{};
    QPointer<QTimer> timer;
};
Panel g;

QLabel* plain_label(QWidget* parent, const QString& text, const QColor& color, const QFont& font) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText); // the device name comes from the mixer
    l->setText(text);
    l->setFont(font);
    l->setStyleSheet(QString("QLabel { color: %1; background: transparent; }").arg(color.name()));
    return l;
}

// Builds the box with empty value labels and stores it in g; the caller fills, sizes and shows it.
// The handlers use the box as their context and end with it.
void build(QWidget* parent) {
    auto* box = new UiBox(parent);
    box->setProperty("ui_ignore_layout", true);
    box->bg = color565(0x2104);
    box->radius = 12;
    box->border_width = 1;
    box->border_color = color565(0xA514);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(20, 12, 12, 16);
    col->setSpacing(10);

    auto* head = new QHBoxLayout;
    head->addWidget(plain_label(box, QString::fromUtf8(tr("链路状态")), Qt::white, ui_font_20()));
    head->addSpacing(12);
    g.state = plain_label(box, QString(), Qt::white, ui_font_16());
    head->addWidget(g.state);
    head->addStretch(1);
    auto* close = new CloseButton(box);
    close->setFixedSize(40, 40);
    QObject::connect(close, &CloseButton::clicked, box, [] { link_health_panel_close(); });
    head->addWidget(close);
    col->addLayout(head);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(6);
    for (size_t r = 0; r < g.values.size(); ++r) {
        // Captions sit at the top of a row that runs over several lines.
        grid->addWidget(
            plain_label(box, QString::fromUtf8(tr(ROWS[r].caption)), color565(0xA514), ui_font_16()), int(r),
            0, Qt::AlignTop);
        // The grid row, the ROWS index and the index into g.values are the same number, which
        // link_health_panel_refresh relies on.
        g.values[r] = plain_label(box, QString(), Qt::white, ui_font_16());
        grid->addWidget(g.values[r], int(r), 1, Qt::AlignTop);
    }
    grid->setColumnStretch(1, 1);
    col->addLayout(grid);

    auto* devices = new Button(box);
    devices->setText(QString::fromUtf8(tr("设备列表")));
    devices->setFont(ui_font_16());
    devices->setFixedSize(140, 44);
    QObject::connect(devices, &Button::clicked, box, [] {
        // The panel sits on the top layer, so it is closed before the dialog or the device list
        // opens.
        link_health_panel_close();
        if (home_actions().open_connection_dialog)
            home_actions().open_connection_dialog();
        else
            devlist_open();
    });
    col->addWidget(devices, 0, Qt::AlignRight);

    // Only created here; link_health_panel_open starts it, so a hidden panel costs no refreshes.
    auto* timer = new QTimer(box);
    timer->setInterval(REFRESH_MS);
    QObject::connect(timer, &QTimer::timeout, box, [] { link_health_panel_refresh(); });
    g.box = box;
    g.timer = timer;
}

} // namespace

// May be called while the panel is already open: it then refreshes, repositions and raises the
// same box.
void link_health_panel_open() {
    // On the top layer: above the page tree, which raises its pages as they change.
    QWidget* parent = ui_screen() ? ui_screen() : static_cast<QWidget*>(page_root());
    if (!parent) return;
    if (!g.box) build(parent);
    // The width is fixed and the texts are filled in before adjustSize, so only the height follows
    // the content.
    g.box->setFixedWidth(PANEL_W);
    link_health_panel_refresh();
    g.box->adjustSize();
    // Against the right edge: on a parent 1280 wide the box starts at 1280 - 470 - 8 = 802, and
    // its top is at 64 + 8 = 72.
    g.box->move(parent->width() - PANEL_W - MARGIN, BAR_H + MARGIN);
    g.box->show();
    g.box->raise();
    g.timer->start();
}

void link_health_panel_close() {
    if (!g.box) return;
    g.timer->stop();
    g.box->hide();
}

bool link_health_panel_visible() {
    return g.box && g.box->isVisible();
}

void link_health_panel_refresh() {
    if (!g.box) return;
    // One snapshot serves every row and the colour below, so the counters in it belong to the same
    // moment.
    LinkHealth h = link_health(tick_ms());
    for (size_t r = 0; r < g.values.size(); ++r)
        g.values[r]->setText(QString::fromUtf8(ROWS[r].value(h).data()));
    // On opening, the box is still hidden at this point and link_health_panel_open sizes it
    // itself.
    if (g.box->isVisible()) g.box->adjustSize(); // the never-answered row grows and shrinks
    // The indicator's three looks, in words.
    g.state->setText(QString::fromUtf8(tr(link_alive ? "已连接" : "未连接")));
    // A lost link wins over everything else. With the link up and 3 reads unconfirmed, the text
    // still says connected but turns amber.
    QColor color = !link_alive         ? color565(0xF800)
                   : h.unconfirmed > 0 ? palette_main(PALETTE_AMBER)
                                       : color565(0x57EF);
    g.state->setStyleSheet(QString("QLabel { color: %1; background: transparent; }").arg(color.name()));
}

// Gives the text of the last refresh, not a new measurement. Without a panel, or for
// HealthRow::Count and beyond, the result is an empty string.
QString link_health_panel_value(HealthRow row) {
    size_t r = size_t(row);
    return g.box && r < g.values.size() ? g.values[r]->text() : QString();
}

QString link_health_panel_state() {
    return g.box ? g.state->text() : QString();
}

QWidget* link_health_panel() {
    return g.box;
}

namespace {
const OpenName LINK_HEALTH_OPEN{"link_health", -1, -1, [](int) { link_health_panel_open(); }};
OPEN_NAME_REGISTER(LINK_HEALTH_OPEN);
} // namespace
