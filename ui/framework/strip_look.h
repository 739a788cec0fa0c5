// How a strip of each kind looks on the mixing pages: the colour of its number (or name) box and
// the coloured fader knob, so that the layer page and the overview tell kinds apart the same way.
#pragma once

#include <QColor>
#include <QString>

// Number box of a layer strip / name box of an overview strip: green for a fixed stereo input,
// grey for a mono input, gold for an effect, red for the main bus, blue for another bus, orange
// for a DCA group.
QColor strip_number_color(int kind, int index, bool stereo);
// The fader knob in the kind's colour: "res/assets/slider/normal/…" or, small, ".../small/…".
// Stereo inputs have the green knob only when small (the overview); the layer page keeps grey.
QString strip_knob_image(int kind, int index, bool stereo, bool small);
