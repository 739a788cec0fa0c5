// The network settings page ("network", id 18): the mixer's wired LAN and its Wi-Fi, as an access
// point or as a station, read from the mixer on every show and sent back one section at a time.
#pragma once

#include <QString>

#include <array>
#include <string>
#include <vector>

class Button;
class EntryField;
class QCheckBox;
class QLabel;
class QRadioButton;
class QWidget;

// Called from the device link (through the hooks start-up installs); nothing before the page
// exists.
// One KEY=value of a text answer: the widget that shows it follows.
void network_page_apply_key(const std::string& key, const std::string& value);
// The mixer's answer to the Wi-Fi list request: one row per name, after the rows already there.
void network_page_set_wifi_list(const std::vector<std::string>& names);
// The mixer answered a settings block (refused: the keys it did not take) or never answered it.
void network_saved_notice(const std::vector<std::string>& refused, bool answered);

// The page's parts (tests, screenshots); nullptr before the page exists.
struct NetworkPageParts {
    QCheckBox* lan_dhcp;
    std::array<EntryField*, 4> lan; // address, mask, gateway, DNS
    Button* lan_ok;
    QRadioButton* ap;
    QRadioButton* station;
    QWidget* wifi_state;
    EntryField* ap_ssid;
    EntryField* ap_key;
    Button* ap_ok;
    QLabel* ap_ip;
    QLabel* ap_url;
    QLabel* sta_ssid;
    QCheckBox* sta_dhcp;
    std::array<EntryField*, 4> sta;
    Button* sta_ok;
    QWidget* list_dialog;
    Button* list_refresh;
    std::vector<Button*> list_rows;
    EntryField* list_key;
    Button* list_cancel;
    Button* list_ok;
    QWidget* warning; // shown before wired or station addresses are sent
    Button* warning_ok;
    Button* warning_cancel;
};
const NetworkPageParts* network_page_parts();
bool network_page_wifi_up();   // the state icon shows "connected"
QString network_page_notice(); // the notice on screen, "" when none
