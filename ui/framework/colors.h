// Colour helpers shared by every widget and page: the console's colours are written as RGB565
// words and the graphics palette by name; both become QColor here so that the whole UI converts
// them the same way.
#pragma once

#include <QColor>
#include <cstdint>

// RGB565 → 8-bit channels, bit-replicated so that full scale stays full scale (0x1F → 0xFF) and
// black stays black: r8 = r5 << 3 | r5 >> 2, g8 = g6 << 2 | g6 >> 4, b8 = b5 << 3 | b5 >> 2.
// Returned as 0xRRGGBB. Pure, usable without a QGuiApplication.
constexpr uint32_t rgb565_to_rgb888(uint16_t c) {
    const uint32_t r5 = (c >> 11) & 0x1F, g6 = (c >> 5) & 0x3F, b5 = c & 0x1F;
    const uint32_t r8 = (r5 << 3) | (r5 >> 2), g8 = (g6 << 2) | (g6 >> 4), b8 = (b5 << 3) | (b5 >> 2);
    return (r8 << 16) | (g8 << 8) | b8;
}

// The nearest RGB565 word of an 8-bit colour (truncating, as a 16-bit frame buffer stores it).
constexpr uint16_t rgb888_to_rgb565(uint32_t rgb) {
    const uint32_t r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

// The plain colours of the console's messages: done, warning, failed, neutral.
inline constexpr uint16_t COLOR565_GREEN = 0x07E0, COLOR565_YELLOW = 0xFFE0, COLOR565_RED = 0xF800,
                          COLOR565_WHITE = 0xFFFF;

// Opaque QColor of an RGB565 word.
QColor color565(uint16_t c);
// The same with an opacity 0..255 (the console's "opacity 127", "opacity 204" …).
QColor color565(uint16_t c, int opacity);

// The built-in palette of the graphics library: the Material Design palette.
enum PaletteName {
    PALETTE_RED,
    PALETTE_PINK,
    PALETTE_PURPLE,
    PALETTE_DEEP_PURPLE,
    PALETTE_INDIGO,
    PALETTE_BLUE,
    PALETTE_LIGHT_BLUE,
    PALETTE_CYAN,
    PALETTE_TEAL,
    PALETTE_GREEN,
    PALETTE_LIGHT_GREEN,
    PALETTE_LIME,
    PALETTE_YELLOW,
    PALETTE_AMBER,
    PALETTE_ORANGE,
    PALETTE_DEEP_ORANGE,
    PALETTE_BROWN,
    PALETTE_BLUE_GREY,
    PALETTE_GREY,
    PALETTE_COUNT
};

// "palette NAME": the main colour (shade 500), 0xRRGGBB. Out-of-range names give black.
uint32_t palette_main_rgb(PaletteName p);
// "lightened n", n = 1..5 → shade 400/300/200/100/50; "darkened n", n = 1..4 → 600/700/800/900.
// n outside the range is clamped into it; n = 0 gives the main colour.
uint32_t palette_lighten_rgb(PaletteName p, int n);
uint32_t palette_darken_rgb(PaletteName p, int n);

QColor palette_main(PaletteName p);
QColor palette_lighten(PaletteName p, int n);
QColor palette_darken(PaletteName p, int n);
