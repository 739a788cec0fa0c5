// The operator's side of show files: open, save, save as, the question about unsaved edits, and
// the window title. The show itself lives in the core (app/show_file.h); this only asks for file
// names and answers, and shows what happened.
#pragma once

#include <functional>
#include <string>

class QString;
class QWidget;

// Open: asks about unsaved edits first, then for a file. A refused file is reported with its
// reason and changes nothing.
void show_ui_open();
// Save to the show's file (save as when it has none yet). `saved` runs once the file is written.
void show_ui_save(std::function<void()> saved = nullptr);
void show_ui_save_as(std::function<void()> saved = nullptr);
// Runs `then` once the show has no unsaved edits left: at once when it has none, else after the
// operator chose save (and the save worked) or discard. Cancel runs nothing.
void show_ui_settle(std::function<void()> then);

// "sunday.scn[*] - TORVIKA" for QWidget::setWindowTitle with setWindowModified; the product name
// alone while no show is open.
QString show_ui_window_title();
// The show's file name for the screen ("未命名" translated for a show never saved), "" for none.
std::string show_ui_file_label();

// Where a file name comes from: the system's dialog, or a test's answer. `chosen` gets the path,
// or is not called when the operator cancels.
using ShowFileChooser = std::function<void(bool save, std::function<void(const std::string& path)> chosen)>;
void show_ui_set_chooser(ShowFileChooser chooser); // nullptr: the system dialog
// Runs after every open and save the operator made (the scenes page refreshes its show row).
void show_ui_set_changed(std::function<void()> changed);

// The open question about unsaved edits (buttons: save, don't save, cancel), nullptr when none.
QWidget* show_ui_prompt();
