// Text entry: the native single-line edit box laid over the object being edited, a full-screen
// catcher that ends the edit on a tap elsewhere, and the small "edit" icon beside editable fields.
#pragma once

#include <QRect>

#include <cstdint>
#include <functional>
#include <string>

class QWidget;

// flags: bit 15 a tap outside commits (else cancels), bit 14 an empty text is delivered too,
// low byte = `kind` handed back to the callback.
inline constexpr uint16_t TEXT_ENTRY_TAP_COMMITS = 0x8000;
inline constexpr uint16_t TEXT_ENTRY_ALLOW_EMPTY = 0x4000;
// Bit 13: a secret (password, key): typed characters show as dots, nothing can be copied out, and
// the typed text is wiped from the edit box and the entry's buffers when the entry closes.
inline constexpr uint16_t TEXT_ENTRY_SECRET = 0x2000;
// Bit 12: a long text (a Wi-Fi key: WPA takes up to 63 characters): up to 255 bytes instead of the
// 31 of a name.
inline constexpr uint16_t TEXT_ENTRY_LONG = 0x1000;

using TextEntryDoneCb =
    std::function<void(QWidget* target, uint16_t tag, uint8_t kind, void* user, const char* text)>;
using TextEntryIconCb = std::function<void(QWidget* parent, uint16_t a, uint16_t b, void* user)>;

// Opens the edit box over area (screen coordinates; null = the target's own rectangle) with the
// initial text selected. Opening while editing replaces the requester and moves the box.
void text_entry_open(TextEntryDoneCb done_cb, const QRect* area, QWidget* target, uint16_t tag,
                     uint16_t flags, void* user, const char* initial_text);
// Takes the text (at most 255 bytes, carriage returns removed) to the requester, then closes.
void text_entry_commit();
// Closes without calling the requester.
void text_entry_cancel();
// Closes without calling the requester, only when the open entry was opened with this user
// pointer (a page cancels its own entry when it hides, never another page's).
void text_entry_cancel_for(const void* user);
bool text_entry_active();

// Shows the edit icon at the right end of area (or of parent's rectangle), at its top. on_screen:
// the icon floats on the screen; otherwise it is a child of parent. A tap calls icon_cb.
void text_entry_show_icon(TextEntryIconCb icon_cb, const QRect* area, QWidget* parent, uint16_t a, uint16_t b,
                          void* user, bool on_screen);
void text_entry_hide_icon();

// The cleaning the commit applies: every carriage return removed, at most 255 bytes kept
// (never cutting a UTF-8 sequence).
std::string text_entry_clean(const std::string& text);

// Widgets of the entry (tests, screenshots): the native edit box, the catcher, the icon.
QWidget* text_entry_edit_box();
QWidget* text_entry_catcher();
QWidget* text_entry_icon();
// Drops module state (tests that delete their screen).
void text_entry_reset();
