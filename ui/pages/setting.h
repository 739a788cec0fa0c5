// The settings page "setting" (id 10): a menu of six rows on the left and, on the right, a title
// and the host of the six sub-pages ("set_scene" 15, "set_copy" 16, "set_mute_group" 17,
// "network" 18, "set_lang" 19, "set_sys" 20).
#pragma once

#include <QString>

#include <cstdint>

class QWidget;

inline constexpr uint16_t PAGE_SET_SCENE = 15;
inline constexpr uint16_t PAGE_SET_COPY = 16;
inline constexpr uint16_t PAGE_SET_MUTE_GROUP = 17;
inline constexpr uint16_t PAGE_NETWORK = 18;
inline constexpr uint16_t PAGE_SET_LANG = 19;
inline constexpr uint16_t PAGE_SET_SYS = 20;
inline constexpr int SETTING_ROWS = 6;

// Opens the settings page with menu row 0..5 (its sub-page shown).
void setting_page_open(int row);
// Re-translates the menu and the title (the language page calls it after a choice).
void setting_page_retranslate();
// The menu row widgets, the back header and the title (tests, pictures); nullptr before creation.
QWidget* setting_page_row(int row);
QWidget* setting_page_back();
QString setting_page_title();
