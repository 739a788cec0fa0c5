// The aux volume link panel ("outlink", id 13): which of the aux buses 1..6 follow the main
// fader, in the output page's floating host.
#pragma once

class QWidget;

// Button k (0..5) for aux bus k + 1; nullptr before the panel exists.
QWidget* outlink_button(int k);
QWidget* outlink_close_button();
