#include "ui/framework/strip_look.h"

#include "app/model/strips.h"
#include "ui/framework/colors.h"

namespace {

struct Look {
    const char* knob; // colour part of the knob image's name
    uint16_t box;     // RGB565; 0 = the palette's green
};

Look look_of(int kind, int index, bool stereo) {
    switch (kind) {
    case STRIP_INPUT:
        return stereo ? Look{"green", 0} : Look{"grey", 0x8410};
    case STRIP_FX:
        return {"gold", 0xF567};
    case STRIP_BUS:
        return index == BUS_MAIN_L || index == BUS_MAIN_R ? Look{"red", 0xE002} : Look{"blue", 0x7458};
    case STRIP_DCA:
        return {"orange", 0xF42C};
    default:
        return {"grey", 0x8410};
    }
}

} // namespace

QColor strip_number_color(int kind, int index, bool stereo) {
    const Look l = look_of(kind, index, stereo);
    return l.box == 0 ? palette_main(PALETTE_GREEN) : color565(l.box);
}

QString strip_knob_image(int kind, int index, bool stereo, bool small) {
    // The layer page draws a stereo input with the grey knob, like a mono one.
    const char* colour = look_of(kind, index, stereo && small).knob;
    return QStringLiteral("res/assets/slider/%1/img_slider_%2.png")
        .arg(small ? QStringLiteral("small") : QStringLiteral("normal"), QString::fromLatin1(colour));
}
