// The link health panel: opened by tapping the home page's link indicator. Who is at the other
// end and what the core counts about the link (app/protocol/link_stats.h), refreshed twice a
// second while it is shown, with a way to the device list.
#pragma once

#include <QString>

class QWidget;

// The panel's rows, top to bottom.
enum class HealthRow {
    Name,      // the device name the mixer gave
    Address,   // its IPv4 address
    RoundTrip, // median and worst of the last minute
    Rates,     // datagrams sent and received per second
    CrcErrors,
    FramingErrors,
    Retries,
    WritesReread,
    Unconfirmed,   // values and names the mixer has not confirmed yet
    NeverAnswered, // how many ids the mixer keeps leaving unanswered, and which
    LastFrame,     // time since the last frame
    Count,
};

void link_health_panel_open();
void link_health_panel_close();
bool link_health_panel_visible();
// One pass of the refresh timer (tests).
void link_health_panel_refresh();
// What a row shows now; the state line ("CONNECTED" / "DISCONNECTED"); the panel itself.
QString link_health_panel_value(HealthRow row);
QString link_health_panel_state();
QWidget* link_health_panel();
