// The root page "main" (id 1) and the home page "home" (id 2): the navigation bar with the layer
// buttons and their mini level bars, the link indicator and the host of the working pages 3..10.
#pragma once

#include <cstdint>

class PageObj;
class PageHost;
class QWidget;

inline constexpr uint16_t PAGE_MAIN = 1;
inline constexpr uint16_t PAGE_HOME = 2;
inline constexpr uint16_t PAGE_BRIEF = 3;
inline constexpr uint16_t PAGE_LAYER = 4;
inline constexpr uint16_t PAGE_INPUT = 5;
inline constexpr uint16_t PAGE_EFX = 6;
inline constexpr uint16_t PAGE_OUTPUT = 7;
inline constexpr uint16_t PAGE_DCA = 8;
inline constexpr uint16_t PAGE_PLAYER = 9;
inline constexpr uint16_t PAGE_SETTING = 10;

// Builds the root page on the screen: full size, its host with "home" added and shown, home
// showing `first_page` of its working pages. Sets page_root() and (through home's create)
// page_home(). Returns the root page.
PageObj* main_page_build(QWidget* screen, uint16_t first_page = PAGE_LAYER);
// The host the root page owns.
PageHost* main_page_host();

// Online: the online image, amber while the mixer has not confirmed every value yet (their number
// in the tooltip), green once it has; offline: red offline image. Nothing before home exists.
// Tapping the indicator opens the link health panel (ui/pages/link_health.h).
void home_show_link_state(bool online);
bool home_link_online(); // what the indicator shows (tests)
enum class HomeLinkLook { Offline, Unconfirmed, Confirmed };
HomeLinkLook home_link_look();
// The number drawn on the indicator: ids the mixer never answers (0 when none or not amber).
int home_link_badge();
// Looks at the unconfirmed count again (the indicator's timer does, every 250 ms).
void home_link_refresh();

// Undo and redo on the bar: greyed (disabled) while the journal has nothing to undo / redo.
// The bar looks again every 250 ms and after each of its own taps; tests call it directly.
void home_undo_refresh();
QWidget* home_undo_button(bool redo);

// The working page home shows when it is created (the layer page unless set before).
void home_set_first_page(uint16_t id);

// The home page's parts (tests, hardware panel): working-page host, layer buttons, mini bars.
PageHost* home_host();
int home_layer_button_count();
QWidget* home_layer_button(int i);
int home_layer_bar_count(int layer);
// Mini bar of a strip (0..63), nullptr when the strip has none; its value is 0..100.
QWidget* home_bar_of_strip(int strip);
int home_bar_value(int strip);       // -1 when the strip has no bar
QWidget* home_nav_button(int which); // 0 home, 1 media, 2 system
QWidget* home_link_button();

// Installed by the panel code: opens the overview (no strip) and refreshes the panel; select a
// layer. Until installed, home navigates itself (page 3, or page 4 with on_open(0, -1)).
struct HomeActions {
    void (*open_overview)(int strip) = nullptr;
    void (*select_layer)(int layer) = nullptr;
    void (*panel_refresh)() = nullptr;
    void (*open_connection_dialog)() = nullptr;
    // Closes the strip rename/icon pop-up of the channel pages; called on every page change.
    void (*close_rename_popup)() = nullptr;
};
HomeActions& home_actions();
