// A minimal animated-GIF writer: Qt reads GIF but cannot write it, and the volume's loading
// animation is a GIF. Frames are quantised to one fixed palette, with index 0 transparent.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <vector>

namespace art {

// Encodes `frames` (all the same size) as a looping GIF shown `delay_cs` hundredths of a second
// each. Pixels whose alpha is below 64 become transparent; the others are blended over `matte`
// (the background the animation is meant for) and mapped to the nearest of 255 grey-to-white levels.
QByteArray gif_encode(const std::vector<QImage>& frames, int delay_cs, const QColor& matte);

} // namespace art
