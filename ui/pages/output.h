// The output bus page ("output", id 7): one bus's filters and seven EQ bands on a response graph,
// EQ bypass and reset, delay, polarity, feedback suppression, the bus strip, and the doors to the
// bus compressor, the channel info panel and (main buses) the aux volume link, all three in the
// page's floating host.
#pragma once

#include <cstdint>

class ChannelStrip;
class EqGraph;
class OptionTile;
class PageHost;
class ParamTile;
class QWidget;
class ScrollRow;
class StepColumn;

inline constexpr uint16_t PAGE_OUTLINK = 13;
inline constexpr uint16_t PAGE_OUTCOMP = 14;

// The bus the page shows, 0 before the page exists.
int output_page_bus();
// Hides the floating host (the sub-pages close themselves with it).
void output_page_close_panel();
// Opens sub-page 12, 13 or 14 for the bus shown, as the page's own boxes do.
void output_page_show_panel(uint16_t id);

// The page's parts (tests, screenshots); nullptr before the page exists.
// Option tiles 0 high-pass, 1 low-pass, 2..8 bands 1..7.
OptionTile* output_page_option(int i);
ParamTile* output_page_tile(const char* which); // "delay", "phase", "fbc"
ScrollRow* output_page_band_row();
ChannelStrip* output_page_strip();
EqGraph* output_page_graph();
StepColumn* output_page_steps();
// "back", "reset", "bypass", "rename", "comp", "info", "link"
QWidget* output_page_button(const char* which);
QWidget* output_page_selected();
uint16_t output_page_selected_id();
PageHost* output_page_floating_host();
