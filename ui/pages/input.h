// The input channel page ("input", id 5): one input's filters and four EQ bands on a response
// graph, EQ bypass and reset, preamp gain, polarity, the stereo link with its neighbour, the ten
// sends, the channel strip, and the doors to the dynamics panel and the rename and icon panel.
#pragma once

#include <cstdint>

class ChannelStrip;
class EqGraph;
class OptionTile;
class ParamTile;
class QWidget;
class StepColumn;
class PageHost;

inline constexpr uint16_t PAGE_IN_CHARTS = 11;

// The channel the page shows (0 before the page exists).
int input_page_channel();

// The page's parts (tests, screenshots); nullptr before the page exists.
// Option tiles 0 high-pass, 1 low-pass, 2..5 bands 1..4.
OptionTile* input_page_option(int i);
ParamTile* input_page_gain();
ParamTile* input_page_phase();
// Sends 0..5 aux 1..6, 6 and 7 FX 1 and 2, 8 main left, 9 main right.
ParamTile* input_page_send(int i);
ChannelStrip* input_page_strip();
EqGraph* input_page_graph();
StepColumn* input_page_steps();
QWidget* input_page_button(const char* which); // "back", "reset", "bypass", "link", "dynamics", "rename"
QWidget* input_page_selected();                // the selected control, nullptr when none
uint16_t input_page_selected_id();             // PARAM_UNDEF when nothing is selected
PageHost* input_page_floating_host();
// Opens the dynamics panel of the channel shown, as the page's own button does.
void input_page_show_dynamics();
