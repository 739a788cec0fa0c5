// The system page "set_sys" (id 20): the mixer's device name (editable) and firmware version, the
// console's version, and the entries to the password, lock and factory reset overlays.
#pragma once

#include <string>

class QWidget;

// The mixer's answers (DEVNAME, FW_VER); nothing before the page exists.
void system_page_set_device_name(const std::string& name);
void system_page_set_firmware(const std::string& version);
// Installs the two setters and the overlays' hooks.
void set_sys_install_hooks();

// Parts (tests, pictures): 0 name field, 1 password button, 2 lock button, 3 reset button,
// 4 UI version, 5 firmware version.
QWidget* set_sys_part(int i);
