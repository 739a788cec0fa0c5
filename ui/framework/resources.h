// The resource volume seen by the UI: file paths, the one UI font at the sizes the pages use,
// decoded images, the channel icons an operator can give a strip, and the channel colours.
// The volume is the Qt resource system: everything under res/ of the source tree is compiled in
// at ":/res/…" and the UI font at ":/font/…".
//
// Call ui_fonts_init() once after the QApplication exists and before any page is built; the other
// functions need a QGuiApplication only where they touch fonts or images.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QString>
#include <cstdint>
#include <string>

// --- the volume ---

// Registers the compiled-in volume (idempotent). Every function below does it on first use;
// start-up calls it explicitly where the volume is mounted.
void res_volume_mount();

// --- paths ---

// Drive-qualified path of a file inside the volume: res_path("res/common/img_back.png") →
// ":/res/common/img_back.png". A leading '/' in `path` is tolerated. Returned by value, so unlike
// a shared buffer it stays valid.
QString res_path(const char* path);
QString res_path(const QString& path);

// Full path of the first file of the volume's "font" folder whose extension is ".ttf" (any case),
// in name order; empty when there is none.
QString res_font_path();

// --- fonts ---

// The fixed UI fonts (pixel sizes as named), valid after ui_fonts_init() for the whole run.
// Default uses: toasts 16, chinfo card 18, busy overlay 20, message boxes 24.
const QFont& ui_font_10();
const QFont& ui_font_12();
const QFont& ui_font_14();
const QFont& ui_font_16();
const QFont& ui_font_18();
const QFont& ui_font_20();
const QFont& ui_font_22();
const QFont& ui_font_24();
const QFont& ui_font_30();

// Starts reading the system's font configuration (every font the text may fall back to) on a
// helper thread, so that it overlaps the rest of start-up: creating the application object and the
// window. ui_fonts_init waits for it. Call it once, as early as possible; calling it is optional.
void ui_fonts_preload();

// Loads the UI font at 10, 12, 14, 16, 18, 20, 22, 24 and 30 pixels into the fixed fonts.
// Safe to call again (the fonts are kept, nothing is loaded twice).
void ui_fonts_init();

// The UI font at `size` pixels (1..64), bold when asked. Loaded on first use and cached for the
// run by (size, bold): a bold request never gets the normal face that happened to be cached first.
// For a size outside 1..64, or when the font file cannot be loaded, returns the application's
// current font and caches nothing.
QFont ui_font_get(int size, bool bold = false);

// True when ui_font_get(size, bold) has a cached font (for tests and diagnostics).
bool ui_font_cached(int size, bool bold = false);

// Forgets every cached font and the registered font file (tests; the next call loads again).
void ui_fonts_reset();

// --- images ---

// Decodes an image file (any path QImage opens). A ".png" file is read by Qt's own PNG reader
// straight away: asking the image-format plugins first would load every one of them, a few ms of
// start-up. Anything else, or a ".png" that is not one, goes through the plugins as usual.
QImage res_image_decode(const QString& path);

// Decodes an image once into memory. `path` is a path from res_path() (":/…") or a path inside the
// volume ("res/media/img_disc_body.png"). A null QImage when the file is missing or undecodable.
// Used for images drawn many times (the spinning disc); callers keep the result.
QImage res_image_load(const QString& path);

// The image as a pixmap, decoded on first use and cached by path for the run. A null pixmap when
// missing. Use this for buttons and icons that are shown again and again.
QPixmap res_pixmap(const QString& path);

// The image recoloured: every pixel takes `color` and keeps its own alpha scaled by `opacity`
// (0..255), the way the console shows white or green icons drawn from one picture. Cached by
// (path, color, opacity).
QPixmap res_pixmap_tinted(const QString& path, const QColor& color, int opacity = 255);

// Drops the pixmap caches (tests).
void res_image_cache_reset();

// --- channel icons ---

// Lists the volume's "res/ch_icons" folder once per run: keeps every entry at least 4 characters
// long ending in ".png" (any case) and sorts the names byte-wise ("!blank.png" comes first,
// then "01.消除_Clear.png", "02.…"). Later calls do nothing.
void res_channel_icons_scan();
// The same on another folder (tests); also only the first scan of a run counts.
void res_channel_icons_scan_folder(const QString& folder);
// Forgets the scan so that the next one lists the folder again (tests).
void res_channel_icons_reset();

int res_channel_icon_count();
// File name of icon `index` ("01.消除_Clear.png"); empty when out of range.
std::string res_channel_icon_name(int index);
// ":/res/ch_icons/<name>", or the path of "!blank.png" in that folder when `index` is out of range.
QString res_channel_icon_path(int index);

// Caption of an icon file name "NN.中文_English.png": the English part when `english`, otherwise
// the Chinese part. Empty when the name does not have the shape number '.' caption '_' caption
// '.' extension, when a part is empty, the number part is longer than 31 bytes or the caption
// longer than 127 bytes.
std::string channel_icon_caption(const std::string& file_name, bool english);

// --- channel colours ---

// The nine channel colours (RGB565): 0xE5D5, 0xA26F, 0x4C3D, 0xFCC0, 0xFFE0, 0x07E0, 0xF800,
// 0x001F, 0xA514. Any index outside 0..8 gives 0xA514.
uint16_t ui_channel_color565(int index);
QColor ui_channel_color(int index);
int ui_channel_color_count();
