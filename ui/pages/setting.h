// The setting page ("setting", id 10): the menu of the six configuration pages on the left and,
// on the right, their title and the host that shows one of them (ids 15..20, the menu's order).
#pragma once

#include <cstdint>

class QWidget;

inline constexpr uint16_t PAGE_SET_SCENE = 15;
inline constexpr uint16_t PAGE_SET_COPY = 16;
inline constexpr uint16_t PAGE_SET_MUTE_GROUP = 17;
inline constexpr uint16_t PAGE_NETWORK = 18;
inline constexpr uint16_t PAGE_SET_LANG = 19;
inline constexpr uint16_t PAGE_SET_SYS = 20;

// Opens the setting page on the sub-page `id` (15..20): its menu row selected, its title shown.
void setting_page_open(uint16_t id);
// The sub-page the host shows (0 before the page exists); the menu row of sub-page id (tests).
uint16_t setting_page_current();
QWidget* setting_page_menu_row(uint16_t id);
// Re-translates the header, the menu and the title (the language page after a change).
void setting_page_retranslate();
