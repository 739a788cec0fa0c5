// The effects page ("efx", id 6): one effect unit's program and type with their two choosers, the
// two type-dependent parameters, the return EQ (filters, four bands, bypass, reset), the sends,
// the return's strip, and the channel info panel of the inputs feeding the unit.
#pragma once

#include <cstdint>

class ChannelStrip;
class ChoicePopup;
class EqGraph;
class OptionTile;
class PageHost;
class ParamTile;
class QWidget;
class StepColumn;

// The unit the page shows (0 before the page exists).
int efx_page_unit();

// The page's parts (tests, screenshots); nullptr before the page exists.
OptionTile* efx_page_option(int i); // 0 high-pass, 1 low-pass, 2..5 bands 1..4
ParamTile* efx_page_effect_tile();
ParamTile* efx_page_param_tile(int which); // 1 or 2
ParamTile* efx_page_send(int i);           // 0..5 aux 1..6, 6 main left, 7 main right
ChoicePopup* efx_page_popup(bool type);    // false: the program chooser
QWidget* efx_page_select_label();          // "选择效果": opens the program chooser
QWidget* efx_page_edit_image();            // opens the type chooser of a user program
ChannelStrip* efx_page_strip();
EqGraph* efx_page_graph();
StepColumn* efx_page_steps();
QWidget* efx_page_button(const char* which); // "back", "reset", "bypass", "info"
QWidget* efx_page_selected();
uint16_t efx_page_selected_id();
PageHost* efx_page_floating_host();
