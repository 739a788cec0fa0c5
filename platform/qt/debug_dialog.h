// The debug options dialog, shown before the console starts when nativecfg.ini says DEBUG=yes:
// serial port and baud rate for the serial link, and the eight diagnostic options.
#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;

// What the dialog sets; applied to the application flags and serial settings on OK.
struct DebugOptions {
    std::string port;
    uint32_t baud = 128000;
    bool no_spectrum_sync = false;
    bool no_online_lock = false;
    bool no_heartbeat = false; // the box reads "disable heartbeat"
    bool no_reconnect = false;
    bool trace_send = false;
    bool trace_receive = false;
    bool panel_takeover = false;
    bool trace_writes = true;
};

// Applies options to the flags (heartbeat_enabled = !no_heartbeat) and the serial settings.
void debug_options_apply(const DebugOptions& o);

// The host's serial ports (device paths), for the port list.
std::vector<std::string> debug_dialog_ports();

class DebugDialog : public QDialog {
    Q_OBJECT
public:
    explicit DebugDialog(const std::vector<std::string>& ports, QWidget* parent = nullptr);
    DebugOptions options() const;
    QComboBox* port_box = nullptr;
    QComboBox* baud_box = nullptr;
    QCheckBox* boxes[8] = {};
};

// Shows the dialog modally; true (and the options applied) when the operator pressed OK.
bool debug_dialog_run();
