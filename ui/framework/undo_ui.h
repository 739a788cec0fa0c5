// What the operator sees of undo, redo and the safety snapshots: the toast that names the strip
// and parameter of the step, the offer to undo a scene recall, and the bar that shows a snapshot
// being written back.
#pragma once

#include <cstdint>
#include <string>

class QWidget;

// One step back / forward, with its toast (also when there is nothing to undo or redo).
void undo_ui_undo();
void undo_ui_redo();

// Below the recall's result toast: the settings before it are kept, with the "撤销调用" button,
// shown for ms.
void undo_ui_recall_offer(uint32_t ms);
// Takes the last recall back: writes the snapshot taken before it, with the progress bar.
void undo_ui_undo_recall();
// Installs the core's hook for the recall offer.
void undo_ui_install_hooks();

// Tests and screenshots: the bar at the bottom of the screen (offer or progress), its button,
// whether it shows progress, and the progress bar's value 0..100.
QWidget* undo_ui_bar();
QWidget* undo_ui_bar_button();
bool undo_ui_restoring();
int undo_ui_progress();
void undo_ui_reset();
