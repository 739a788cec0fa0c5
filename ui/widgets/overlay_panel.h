// The building blocks of the settings overlays (password dialog, lock screen, factory reset): a
// full-size opaque cover that follows its parent's size, a centred dialog box, white labels and
// borderless buttons.
#pragma once

#include <QString>

#include <cstdint>

class QLabel;
class QWidget;
class Button;
class UiBox;

// Full-size, opaque 0x3186, kept at the parent's size; created hidden.
UiBox* overlay_cover_create(QWidget* parent);
// Centred box 50 % x 50 % of the cover, padding 12, 0x2104, radius 12, a centred column with gap.
UiBox* overlay_box_create(QWidget* cover, int gap);
// A row inside a column (flex row, items centred) with the gap.
UiBox* overlay_row_create(QWidget* parent, int gap);
// A white plain-text label (fixed width when width > 0), joined to the parent's flex layout.
QLabel* overlay_label(QWidget* parent, const QString& text, int width = 0, uint16_t color = 0xFFFF);
// A borderless button of that size (w 0: grows) with its caption.
Button* overlay_button(QWidget* parent, const QString& text, int w, int h);
