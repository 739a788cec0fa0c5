// The layer page ("layer", id 4): the mixing surface. One sideways-scrolling row of channel strips
// per fader layer, one row shown at a time; each strip mirrors and writes its channel's fader,
// mute, solo, pan and phantom power, shows its meters and opens the channel's own page.
#pragma once

class ChannelStrip;
class QWidget;
class ScrollRow;

// The panel's layer key. Before the page exists: the current layer is selected as a layer button
// does. On the layer page: the next layer becomes current, and with it the view, the panel's
// lights and its fader table (the keys and motor faders then act on the layer the screen shows).
// On any other page: back to the layer page, same layer.
void layer_page_next_bank();

// The page's parts (tests, benchmarks); nullptr / -1 before the page exists.
int layer_page_current_view();
ScrollRow* layer_page_view(int layer);
// The strip widget of strip number 0..63 (any layer), nullptr when no layer shows it.
ChannelStrip* layer_page_strip(int strip);
// Link marks shown on the current view, and the strip each stands right of.
int layer_page_link_marks_shown();
QWidget* layer_page_number_selected(); // the number label the encoder steps the pan of
int layer_page_member_refreshes();     // redraws of the DCA member pickers so far
