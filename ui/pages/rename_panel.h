// The rename and icon panel of the channel pages: a modal panel over the screen where the operator
// types a strip's name and picks its icon from the channel icons. Nothing is stored until OK;
// Back, and any change of page, close it storing nothing.
#pragma once

#include <string>

class QWidget;

// Creates the panel on the screen (one at a time) for strip (kind, index).
void rename_panel_open(int kind, int index);
// Deletes the panel and forgets the pending name; nothing when none is open.
void rename_panel_close();

// The panel's parts (tests, screenshots); nullptr / -1 when no panel is open.
QWidget* rename_panel_widget();
QWidget* rename_panel_button(bool ok); // OK, or Back
QWidget* rename_panel_title();         // the name tile
QWidget* rename_panel_cell(int icon);  // the cell of icon number `icon`
int rename_panel_selected_icon();
std::string rename_panel_pending_name(); // "" when no name was typed
