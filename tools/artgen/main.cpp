// torvika-artgen: writes every image of the resource volume below <source>/res/ and a contact sheet
// of all of them to <source>/docs/icons.png. Usage: torvika-artgen [source-dir]
#include "draw.h"
#include "gif.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr const char* UI_FONT = "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";

// Missing folders are created first. Canvas pixels are premultiplied while PNG stores straight
// alpha, hence the conversion before writing.
bool save(const QString& root, const art::Image& img) {
    const QString path = root + QLatin1Char('/') + QString::fromStdString(img.path);
    QDir().mkpath(QFileInfo(path).path());
    if (!img.image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG")) {
        std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// In the file name '.' ends the number and '_' divides the captions, so neither may occur inside a
// caption or the name could not be split again. Number 0 skips these checks, and a bad caption
// ends the whole run.
QString icon_file_name(const art::ChannelIcon& icon) {
    if (icon.number == 0) return QStringLiteral("!blank.png");
    for (const char* part : {icon.chinese, icon.english}) {
        const QString text = QString::fromUtf8(part);
        if (text.isEmpty() || text.contains(QLatin1Char('.')) || text.contains(QLatin1Char('_')) ||
            text.contains(QLatin1Char(' '))) {
            std::fprintf(stderr,
                         "artgen: icon %d: caption \"%s\" must be non-empty without '.', '_' or ' '\n",
                         icon.number, part);
            std::exit(1);
        }
    }
    // The number is padded to two digits, so 3 gives "03." and 12 gives "12.". Both captions go in
    // through one arg call, so a "%3" inside the first is not taken for a placeholder.
    return QStringLiteral("%1.%2_%3.png")
        .arg(icon.number, 2, 10, QLatin1Char('0'))
        .arg(QString::fromUtf8(icon.chinese), QString::fromUtf8(icon.english));
}

// The contact sheet: every UI image at its own size on the console's dark grey, then every channel
// icon white (as the rename panel shows it) and tinted with a channel colour (as a strip shows it).
QImage contact_sheet(const std::vector<art::Image>& ui, const std::vector<art::Image>& icons,
                     const std::vector<QString>& captions, const QString& family) {
    constexpr int W = 1280, UI_CELL_W = 128, UI_CELL_H = 132, IC_CELL_W = 128, IC_CELL_H = 110;
    const int ui_cols = W / UI_CELL_W, ic_cols = W / IC_CELL_W;
    // Rounds up to whole rows: with 10 columns, 61 images give (61 + 9) / 10 = 7 rows, while 60
    // give 6.
    const int ui_rows = static_cast<int>((ui.size() + ui_cols - 1) / ui_cols);
    const int ic_rows = static_cast<int>((icons.size() + ic_cols - 1) / ic_cols);
    const int H = 40 + ui_rows * UI_CELL_H + 40 + ic_rows * IC_CELL_H + 10;
    QImage sheet(W, H, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0x20, 0x20, 0x20));
    QPainter p(&sheet);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    QFont title(family);
    title.setPixelSize(20);
    QFont small(family);
    small.setPixelSize(11);
    p.setPen(Qt::white);
    p.setFont(title);
    p.drawText(12, 28, QStringLiteral("UI images (actual size)"));
    p.setFont(small);
    int y0 = 40;
    for (size_t i = 0; i < ui.size(); ++i) {
        const int col = static_cast<int>(i) % ui_cols, row = static_cast<int>(i) / ui_cols;
        const QRect cell(col * UI_CELL_W, y0 + row * UI_CELL_H, UI_CELL_W, UI_CELL_H);
        p.fillRect(cell.adjusted(3, 3, -3, -3), QColor(0x42, 0x41, 0x42));
        const QImage& img = ui[i].image;
        // Centres the image in a 96-pixel band that starts 8 pixels below the cell's top, so a
        // 24-pixel icon sits at 8 + 36 = 44 and the captions stay on one level.
        p.drawImage(QPoint(cell.center().x() - img.width() / 2, cell.top() + 8 + (96 - img.height()) / 2),
                    img);
        QString name = QFileInfo(QString::fromStdString(ui[i].path)).fileName();
        // Drops the leading "res/", so "res/common" reads "common". An image directly in res/ gets
        // an empty folder line.
        const QString folder = QFileInfo(QString::fromStdString(ui[i].path)).path().mid(4);
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.drawText(QRect(cell.left() + 4, cell.top() + 102, cell.width() - 8, 15), Qt::AlignCenter, folder);
        p.setPen(Qt::white);
        p.drawText(QRect(cell.left() + 4, cell.top() + 115, cell.width() - 8, 15), Qt::AlignCenter, name);
    }
    y0 += ui_rows * UI_CELL_H + 40;
    p.setFont(title);
    p.drawText(
        12, y0 - 12,
        QStringLiteral("Channel icons (white at opacity 153 as in the icon panel; tinted as on a strip)"));
    p.setFont(small);
    const QColor tints[] = {QColor(0xE6, 0xBA, 0xAD), QColor(0xA5, 0x4D, 0x7B), QColor(0x4A, 0x86, 0xEF),
                            QColor(0xFF, 0x9A, 0x00), QColor(0xFF, 0xFF, 0x00), QColor(0x00, 0xFF, 0x00)};
    for (size_t i = 0; i < icons.size(); ++i) {
        const int col = static_cast<int>(i) % ic_cols, row = static_cast<int>(i) / ic_cols;
        const QRect cell(col * IC_CELL_W, y0 + row * IC_CELL_H, IC_CELL_W, IC_CELL_H);
        p.fillRect(cell.adjusted(3, 3, -3, -3), QColor(0x42, 0x41, 0x42));
        p.setOpacity(153 / 255.0);
        p.drawImage(QPoint(cell.left() + 10, cell.top() + 10), icons[i].image);
        p.setOpacity(1);
        // Painting on this copy detaches it, so the white icon in the list keeps its pixels.
        QImage tinted = icons[i].image;
        {
            // The inner block ends this painter before the tinted image is drawn onto the sheet.
            QPainter t(&tinted);
            // SourceIn takes the colour from the fill and scales its alpha by the icon's, so the
            // soft edges survive and transparent pixels stay clear.
            t.setCompositionMode(QPainter::CompositionMode_SourceIn);
            t.fillRect(tinted.rect(), tints[i % 6]);
        }
        p.setOpacity(204 / 255.0);
        // Both copies fit side by side: in a 128-pixel cell, a 48-pixel icon covers columns 10 to
        // 57 on the left and 69 to 116 on the right.
        p.drawImage(QPoint(cell.right() - 10 - tinted.width(), cell.top() + 10), tinted);
        p.setOpacity(1);
        p.setPen(Qt::white);
        p.drawText(QRect(cell.left() + 2, cell.top() + 64, cell.width() - 4, 40),
                   Qt::AlignCenter | Qt::TextWordWrap, captions[i]);
    }
    p.end();
    return sheet;
}

} // namespace

int main(int argc, char** argv) {
    // Qt reads this variable when the application object is built, so it must be set first;
    // offscreen lets the tool run without a display. The application must in turn exist before
    // fonts are loaded.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString root = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(TORVIKA_SOURCE_DIR);
    if (!art::fonts_load()) return 1;
    const int font_id = QFontDatabase::addApplicationFont(QString::fromLatin1(UI_FONT));
    // This font only letters the contact sheet, so failing to load it is not fatal: the family
    // stays empty and Qt picks a default.
    const QString family =
        font_id >= 0 ? QFontDatabase::applicationFontFamilies(font_id).value(0) : QString();

    int written = 0;
    bool ok = true;
    std::vector<art::Image> ui = art::ui_images();
    for (const art::Image& img : ui) {
        // The save call stands first so that it still runs after an earlier failure; one bad file
        // does not stop the rest, but ok stays false.
        ok = save(root, img) && ok;
        ++written;
    }
    {
        // The one animated image; 12 frames of 8 cs make the one-second turn of the busy spinner.
        const std::vector<QImage> frames = art::loading_frames();
        // Opening a file for writing creates no folders; this relies on the images saved above
        // having created res/common.
        QFile gif(root + QStringLiteral("/res/common/img_loading.gif"));
        ok = gif.open(QIODevice::WriteOnly) &&
             gif.write(art::gif_encode(frames, 8, QColor(0x31, 0x30, 0x31))) > 0 && ok;
        ++written;
        ui.push_back({"res/common/img_loading.gif", frames.front()});
    }

    // Start the icon folder afresh so that a renamed icon leaves no stale file behind.
    QDir icon_dir(root + QStringLiteral("/res/ch_icons"));
    // This must come before the loop below, or it would delete the new icons. Only PNG files
    // directly in the folder are removed.
    if (icon_dir.exists()) {
        for (const QString& f : icon_dir.entryList({QStringLiteral("*.png")}, QDir::Files))
            icon_dir.remove(f);
    }
    std::vector<art::Image> icons;
    std::vector<QString> captions;
    for (const art::ChannelIcon& icon : art::channel_icons()) {
        const QString name = icon_file_name(icon);
        art::Image img{"res/ch_icons/" + name.toStdString(),
                       art::canvas(art::CHANNEL_ICON_SIZE, art::CHANNEL_ICON_SIZE, icon.draw)};
        ok = save(root, img) && ok;
        ++written;
        // Cuts off ".png". Captions and icons grow together, since the sheet pairs them by index.
        captions.push_back(name.chopped(4));
        icons.push_back(std::move(img));
    }

    const QString sheet_path = root + QStringLiteral("/docs/icons.png");
    QDir().mkpath(root + QStringLiteral("/docs"));
    ok = contact_sheet(ui, icons, captions, family).save(sheet_path, "PNG") && ok;
    std::printf("artgen: %d images below %s/res, contact sheet %s\n", written, qPrintable(root),
                qPrintable(sheet_path));
    return ok ? 0 : 1;
}
