#include "ui/framework/resources.h"

#include "ui/framework/colors.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QPainter>
#include <QResource>
#include <algorithm>
#include <array>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <thread>
#include <vector>

namespace {

constexpr const char* FONT_FOLDER = "font";
constexpr const char* ICON_FOLDER = "res/ch_icons/";
constexpr const char* BLANK_ICON = "!blank.png";
constexpr int FONT_SIZE_MAX = 64;

// Fonts, pixmaps and the icon list live on the heap and are never freed during the run: Qt's font
// and pixmap handles must not be destroyed after the application object is gone, which a static
// QFont/QPixmap would be at exit.
struct FontState {
    bool family_tried = false;
    int font_id = -1;
    QString family;
    // Slot per pixel size 0..64 and weight (normal, bold); null when not loaded.
    std::array<std::array<std::unique_ptr<QFont>, 2>, FONT_SIZE_MAX + 1> cache;
    std::array<std::unique_ptr<QFont>, 9> fixed;
};

FontState& fonts() {
    static FontState* s = new FontState;
    return *s;
}

constexpr std::array<int, 9> FIXED_SIZES = {10, 12, 14, 16, 18, 20, 22, 24, 30};

struct ImageState {
    QHash<QString, QPixmap> plain;
    QHash<QString, QPixmap> tinted;
};

ImageState& images() {
    static ImageState* s = new ImageState;
    return *s;
}

struct IconState {
    bool scanned = false;
    std::vector<std::string> names;
};

IconState& icons() {
    static IconState* s = new IconState;
    return *s;
}

bool ends_with_ci(const std::string& s, const char* suffix) {
    const size_t n = std::char_traits<char>::length(suffix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[s.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

// The preload's thread: never destroyed, so a run that ends before the fonts are loaded does not
// end on a thread still joinable.
std::thread* g_preload = nullptr;

void preload_wait() {
    if (g_preload && g_preload->joinable()) g_preload->join();
}

// A font collection holds several faces: the UI takes the proportional one, and of a family
// made for several regions the Simplified Chinese one.
QString pick_family(const QStringList& families) {
    for (const QString& f : families)
        if (f.endsWith(QLatin1String(" SC"))) return f;
    for (const QString& f : families)
        if (!f.contains(QLatin1String("Mono")) && !f.contains(QLatin1String("Sharp"))) return f;
    return families.first();
}

// Registers the volume's TTF with the font database once; the family name or empty on failure.
const QString& font_family() {
    FontState& s = fonts();
    if (s.family_tried) return s.family;
    s.family_tried = true;
    preload_wait();
    const QString path = res_font_path();
    if (path.isEmpty()) return s.family;
    // The volume holds the file uncompressed: the font database reads it where it lies instead of
    // from a copy of several MB.
    const QResource res(path);
    QByteArray data;
    if (res.isValid() && res.compressionAlgorithm() == QResource::NoCompression) {
        data = QByteArray::fromRawData(reinterpret_cast<const char*>(res.data()), qsizetype(res.size()));
    } else {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) return s.family;
        data = f.readAll();
    }
    const int id = QFontDatabase::addApplicationFontFromData(data);
    if (id < 0) return s.family;
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        QFontDatabase::removeApplicationFont(id);
        return s.family;
    }
    s.font_id = id;
    s.family = pick_family(families);
    return s.family;
}

QString to_path(const QString& path) {
    return path.startsWith(QLatin1String(":/")) ? path : res_path(path);
}

} // namespace

// --- the volume ---

// The resource volume is compiled into libtorvika_ui.a; a static library's resource object is only
// linked and registered when something names it, so every way into the volume passes here first.
// (Declared at global scope: Q_INIT_RESOURCE declares its function in the enclosing namespace.)
static void init_volume() {
    Q_INIT_RESOURCE(torvika);
}

void res_volume_mount() {
    static const bool mounted = (init_volume(), true);
    (void)mounted;
}

// --- paths ---

QString res_path(const QString& path) {
    res_volume_mount();
    if (path.startsWith(QLatin1String(":/"))) return path;
    QString rel = path;
    while (rel.startsWith(QLatin1Char('/'))) rel.remove(0, 1);
    return QStringLiteral(":/") + rel;
}

QString res_path(const char* path) {
    return res_path(QString::fromUtf8(path ? path : ""));
}

QString res_font_path() {
    const QDir dir(res_path(FONT_FOLDER));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (ends_with_ci(name.toStdString(), ".ttf")) return dir.filePath(name);
    }
    return {};
}

// --- fonts ---

void ui_fonts_preload() {
    if (g_preload) return;
    g_preload = new std::thread([] { FcInit(); });
}

QFont ui_font_get(int size, bool bold) {
    if (size < 1 || size > FONT_SIZE_MAX) return QGuiApplication::font();
    FontState& s = fonts();
    std::unique_ptr<QFont>& slot = s.cache[size][bold ? 1 : 0];
    if (slot) return *slot;
    const QString& family = font_family();
    if (family.isEmpty()) return QGuiApplication::font();
    auto f = std::make_unique<QFont>(family);
    f->setPixelSize(size);
    f->setWeight(bold ? QFont::Bold : QFont::Normal);
    f->setStyleStrategy(QFont::PreferAntialias);
    slot = std::move(f);
    return *slot;
}

bool ui_font_cached(int size, bool bold) {
    if (size < 1 || size > FONT_SIZE_MAX) return false;
    return fonts().cache[size][bold ? 1 : 0] != nullptr;
}

void ui_fonts_init() {
    FontState& s = fonts();
    for (size_t i = 0; i < FIXED_SIZES.size(); ++i) {
        if (!s.fixed[i] || !ui_font_cached(FIXED_SIZES[i])) {
            s.fixed[i] = std::make_unique<QFont>(ui_font_get(FIXED_SIZES[i]));
        }
    }
}

void ui_fonts_reset() {
    FontState& s = fonts();
    if (s.font_id >= 0) QFontDatabase::removeApplicationFont(s.font_id);
    s.font_id = -1;
    s.family.clear();
    s.family_tried = false;
    for (auto& pair : s.cache) {
        for (auto& f : pair) f.reset();
    }
    for (auto& f : s.fixed) f.reset();
}

namespace {
const QFont& fixed_font(size_t i) {
    // Pages built before ui_fonts_init() (a test, a gallery) still get the right size.
    if (!fonts().fixed[i]) ui_fonts_init();
    return *fonts().fixed[i];
}
} // namespace

const QFont& ui_font_10() {
    return fixed_font(0);
}
const QFont& ui_font_12() {
    return fixed_font(1);
}
const QFont& ui_font_14() {
    return fixed_font(2);
}
const QFont& ui_font_16() {
    return fixed_font(3);
}
const QFont& ui_font_18() {
    return fixed_font(4);
}
const QFont& ui_font_20() {
    return fixed_font(5);
}
const QFont& ui_font_22() {
    return fixed_font(6);
}
const QFont& ui_font_24() {
    return fixed_font(7);
}
const QFont& ui_font_30() {
    return fixed_font(8);
}

// --- images ---

QImage res_image_decode(const QString& path) {
    if (path.endsWith(QLatin1String(".png"), Qt::CaseInsensitive)) {
        QImageReader png(path, "png");
        png.setAutoDetectImageFormat(false);
        QImage img = png.read();
        if (!img.isNull()) return img;
    }
    return QImage(path);
}

QImage res_image_load(const QString& path) {
    QImage img = res_image_decode(to_path(path));
    if (img.isNull()) return {};
    // Premultiplied ARGB is what the raster painter blends fastest, e.g. the rotating disc.
    return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QPixmap res_pixmap(const QString& path) {
    const QString key = to_path(path);
    auto& cache = images().plain;
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    const QImage img = res_image_load(key);
    // A missing file is not cached: it stays missing, and retrying costs nothing.
    if (img.isNull()) return {};
    const QPixmap pm = QPixmap::fromImage(img);
    cache.insert(key, pm);
    return pm;
}

QPixmap res_pixmap_tinted(const QString& path, const QColor& color, int opacity) {
    const QString file = to_path(path);
    opacity = std::clamp(opacity, 0, 255);
    const QString key = file + QLatin1Char('#') + QString::number(color.rgba(), 16) + QLatin1Char('@') +
                        QString::number(opacity);
    auto& cache = images().tinted;
    auto it = cache.constFind(key);
    if (it != cache.constEnd()) return *it;
    QImage img = res_image_load(file);
    if (img.isNull()) return {};
    QColor fill = color;
    fill.setAlpha(fill.alpha() * opacity / 255);
    {
        QPainter p(&img);
        // Source-in keeps the picture's own alpha as the mask and replaces every colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(img.rect(), fill);
    }
    const QPixmap pm = QPixmap::fromImage(img);
    cache.insert(key, pm);
    return pm;
}

void res_image_cache_reset() {
    images().plain.clear();
    images().tinted.clear();
}

// --- channel icons ---

void res_channel_icons_scan_folder(const QString& folder) {
    IconState& s = icons();
    if (s.scanned) return;
    s.scanned = true;
    s.names.clear();
    const QDir dir(folder);
    // Hidden and system entries count too: the volume's listing has no such notion.
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Unsorted)) {
        const std::string name = entry.toStdString();
        if (name.empty()) break;
        if (name.size() < 4 || !ends_with_ci(name, ".png")) continue;
        s.names.push_back(name);
    }
    // Byte-wise order, so "!blank.png" comes before the numbered icons.
    std::sort(s.names.begin(), s.names.end());
}

void res_channel_icons_scan() {
    res_channel_icons_scan_folder(res_path(ICON_FOLDER));
}

void res_channel_icons_reset() {
    icons().scanned = false;
    icons().names.clear();
}

int res_channel_icon_count() {
    return static_cast<int>(icons().names.size());
}

std::string res_channel_icon_name(int index) {
    const auto& names = icons().names;
    if (index < 0 || index >= static_cast<int>(names.size())) return {};
    return names[static_cast<size_t>(index)];
}

QString res_channel_icon_path(int index) {
    std::string name = res_channel_icon_name(index);
    if (name.empty()) name = BLANK_ICON;
    return res_path(QString::fromLatin1(ICON_FOLDER) + QString::fromStdString(name));
}

std::string channel_icon_caption(const std::string& file_name, bool english) {
    const size_t dot = file_name.find('.');
    if (dot == std::string::npos) return {};
    const size_t underscore = file_name.find('_', dot + 1);
    if (underscore == std::string::npos) return {};
    const size_t ext = file_name.rfind('.');
    if (ext == std::string::npos || ext <= underscore) return {};
    const std::string number = file_name.substr(0, dot);
    const std::string chinese = file_name.substr(dot + 1, underscore - dot - 1);
    const std::string latin = file_name.substr(underscore + 1, ext - underscore - 1);
    const std::string extension = file_name.substr(ext + 1);
    if (number.empty() || chinese.empty() || latin.empty() || extension.empty()) return {};
    if (number.size() > 31 || chinese.size() > 127 || latin.size() > 127) return {};
    return english ? latin : chinese;
}

// --- channel colours ---

namespace {
constexpr std::array<uint16_t, 9> CHANNEL_COLORS = {0xE5D5, 0xA26F, 0x4C3D, 0xFCC0, 0xFFE0,
                                                    0x07E0, 0xF800, 0x001F, 0xA514};
}

uint16_t ui_channel_color565(int index) {
    if (index < 0 || index >= static_cast<int>(CHANNEL_COLORS.size())) return CHANNEL_COLORS.back();
    return CHANNEL_COLORS[static_cast<size_t>(index)];
}

QColor ui_channel_color(int index) {
    return color565(ui_channel_color565(index));
}

int ui_channel_color_count() {
    return static_cast<int>(CHANNEL_COLORS.size());
}
