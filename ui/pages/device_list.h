// The device list: the connect page that covers the screen at start, lists the mixers found on
// the local networks and connects to one, or continues without a mixer (DEMO).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

// Shows the page (building it on first use): forgets the mixer address and any pending
// requests, then searches once 100 ms later.
void devlist_open();
bool devlist_exists();
QWidget* devlist_page();

// One mixer found by a search: address in network byte order and its name (product name for
// "unnamed").
struct DevlistEntry {
    uint32_t addr = 0;
    std::string name;
};

// The search behind REFRESH. Start-up installs the discovery code; a unicast address typed by
// the operator is passed as `unicast` (0 = broadcast search only).
using DevlistSearchFn = std::function<std::vector<DevlistEntry>(uint32_t unicast)>;
void devlist_set_search(DevlistSearchFn fn);
// What CONNECT does with the chosen address (sets the mixer address, starts a full sync).
void devlist_set_connect(std::function<void(uint32_t addr)> fn);
// What opening the page does to the link (forget the address, link down, clear pending).
void devlist_set_reset(std::function<void()> fn);

// The address field (ours): a mixer on another subnet, asked with a unicast hello on REFRESH.
void devlist_set_address(const char* dotted);
// Runs a search now and fills the list (REFRESH).
void devlist_refresh();
// List contents and actions, for tests and automation.
int devlist_count();
std::string devlist_item_text(int i);
void devlist_select(int i);
void devlist_connect();
void devlist_demo();
