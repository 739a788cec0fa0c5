/*
 * Lets the operator choose the serial port, baud rate and diagnostic options, then copies the
 * choice into the application's global settings. debug_dialog_run lists the ports, builds the
 * dialog around them and runs it modally. On OK, options() turns the widgets into a DebugOptions
 * and debug_options_apply writes that to the globals; on cancel the globals stay as they were.
 */
#include "platform/qt/debug_dialog.h"

#include "app/app_core.h"
#include "app/protocol/transport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSerialPortInfo>
#include <QVBoxLayout>

namespace {

// A row's index is also its index in DebugDialog::boxes, and options() reads the boxes by fixed
// number. Reordering rows without changing options() would set the wrong flags.
struct OptionRow {
    const char* label;
    bool default_on;
};
// Order of the boxes; see options() for the flag each sets.
constexpr OptionRow OPTION_ROWS[8] = {
    {"禁用频谱", false}, {"禁用联机锁屏", false},     {"禁用心跳包", false},
    {"禁用重连", false}, {"打印串口发送数据", false}, {"打印串口接收数据", false},
    {"接管面板", false}, {"打印友好的写操作", true},
};

} // namespace

std::vector<std::string> debug_dialog_ports() {
    std::vector<std::string> out;
    for (const QSerialPortInfo& p : QSerialPortInfo::availablePorts())
        out.push_back(p.systemLocation().toStdString());
    return out;
}

void debug_options_apply(const DebugOptions& o) {
    // An empty port leaves the configured name in place, while the baud rate is always
    // overwritten.
    if (!o.port.empty()) serial_port_name = o.port;
    serial_baud = o.baud;
    no_spectrum_sync = o.no_spectrum_sync;
    no_online_lock = o.no_online_lock;
    heartbeat_enabled = !o.no_heartbeat;
    no_reconnect = o.no_reconnect;
    trace_send = o.trace_send;
    trace_receive = o.trace_receive;
    panel_takeover = o.panel_takeover;
    trace_writes = o.trace_writes;
}

DebugDialog::DebugDialog(const std::vector<std::string>& ports, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("启动"));
    setFixedSize(350, 560);
    auto* col = new QVBoxLayout(this);

    auto* port_row = new QHBoxLayout;
    port_row->addWidget(new QLabel(QString::fromUtf8("通信端口："), this));
    port_box = new QComboBox(this);
    // The host's real ports first; the configured default stays selectable even when absent.
    int selected = -1;
    for (const std::string& p : ports) {
        port_box->addItem(QString::fromStdString(p));
        // The match is on the exact string: a configured "ttyUSB0" does not match a listed
        // "/dev/ttyUSB0" and is added below as an entry of its own.
        if (p == serial_port_name) selected = port_box->count() - 1;
    }
    if (selected < 0) {
        port_box->addItem(QString::fromStdString(serial_port_name));
        selected = port_box->count() - 1;
    }
    port_box->setCurrentIndex(selected);
    port_row->addWidget(port_box, 1);
    col->addLayout(port_row);

    auto* baud_row = new QHBoxLayout;
    baud_row->addWidget(new QLabel(QString::fromUtf8("波特率："), this));
    baud_box = new QComboBox(this);
    baud_box->addItems({"19200", "115200", "128000"});
    // Index 2 is 128000, the same default as DebugOptions::baud. The current serial_baud is not
    // consulted.
    baud_box->setCurrentIndex(2);
    baud_row->addWidget(baud_box, 1);
    col->addLayout(baud_row);

    for (int i = 0; i < 8; ++i) {
        boxes[i] = new QCheckBox(QString::fromUtf8(OPTION_ROWS[i].label), this);
        boxes[i]->setChecked(OPTION_ROWS[i].default_on);
        col->addWidget(boxes[i]);
    }
    col->addStretch(1);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QString::fromUtf8("确认"), this);
    auto* cancel = new QPushButton(QString::fromUtf8("取消"), this);
    ok->setDefault(true);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    col->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Half of the fixed 350 by 560 size is taken off the screen's centre, so the offsets must
    // follow any change of size. Without a primary screen no position is set.
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - QPoint(175, 280));
}

DebugOptions DebugDialog::options() const {
    DebugOptions o;
    o.port = port_box->currentText().left(63).toStdString();
    // The box is not editable and holds only numbers, so the conversion cannot yield the 0 that
    // toUInt returns for other text.
    o.baud = baud_box->currentText().toUInt();
    o.no_spectrum_sync = boxes[0]->isChecked();
    o.no_online_lock = boxes[1]->isChecked();
    o.no_heartbeat = boxes[2]->isChecked();
    o.no_reconnect = boxes[3]->isChecked();
    o.trace_send = boxes[4]->isChecked();
    o.trace_receive = boxes[5]->isChecked();
    o.panel_takeover = boxes[6]->isChecked();
    o.trace_writes = boxes[7]->isChecked();
    return o;
}

bool debug_dialog_run() {
    DebugDialog d(debug_dialog_ports());
    if (d.exec() != QDialog::Accepted) return false;
    debug_options_apply(d.options());
    return true;
}
