// Transient UI that belongs to no page: the toast, the busy overlay and the modal message box.
// All of them live on the screen's top layer (ui_top_layer). Colours are RGB565.
#pragma once

#include <cstdint>
#include <functional>

class QFont;
class QLabel;
class QWidget;

// Shows (or replaces) the one toast for duration_ms, measured with tick_ms from this call.
// font: used when the toast is first created (16-px UI font when null). block_input: swallow
// clicks anywhere while the toast is up. Returns the toast container.
QWidget* toast_show(const char* text, uint16_t text_color, uint32_t duration_ms, const QFont* font = nullptr,
                    bool block_input = false);
void toast_hide();
// The toast's label and whether it is up (tests, screenshots).
QLabel* toast_label();
bool toast_visible();
// Runs one pass of the toast's 100-ms timer (tests drive it with a fake clock).
void toast_timer_pass();

// The busy overlay: dimmed screen with a spinner and a line of text. Callers set the label's
// text (and colour), show the backdrop and raise it; hide it when the operation ends.
struct BusyOverlay {
    QWidget* backdrop = nullptr;
    QWidget* spinner = nullptr;
    QLabel* label = nullptr;
};
void busy_overlay_init();
BusyOverlay& busy_overlay();
// Convenience: set the text and show / hide the overlay.
void busy_overlay_show(const char* text, uint16_t color = 0xFFFF);
void busy_overlay_hide();

// A modal message box: text and a row of buttons (captions up to the first null or empty
// string). A click calls cb(box, button, value); the box stays until msgbox_close.
using MsgboxCb = std::function<void(QWidget* box, QWidget* button, int value)>;
QWidget* msgbox_create(QWidget* parent, const char* text, const char* const* buttons, MsgboxCb cb, int value);
void msgbox_close(QWidget* box);
// The buttons of a box in order (tests).
int msgbox_button_count(QWidget* box);
QWidget* msgbox_button(QWidget* box, int i);

// Drops the overlays' module state (tests that delete their screen).
void dialogs_reset();
