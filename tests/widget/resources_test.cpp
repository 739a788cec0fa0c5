// The resource volume as the pages see it: paths, every image the volume lists, the UI font at its
// sizes, the channel icon scan and captions, channel colours and the RGB565 conversion.
#include "tests/widget/qt_test_app.h"
#include "ui/framework/colors.h"
#include "ui/framework/resources.h"

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImageReader>
#include <QRawFont>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Compares colour conversion, path mapping, image loading and tinting, font lookup and channel
// icon naming with literal expected values. Tests that load images, fonts or icon lists run on
// this fixture, which resets the fonts, the icon list and the image cache before each one, so no
// result depends on which test ran earlier. The pure conversions, from path or file name to text
// and from colour to colour, use plain TEST and need no application.
class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        // The application has to exist before fonts and pixmaps are touched, because Qt supports
        // neither without one. Later calls find the existing instance.
        qt_test_app();
        ui_fonts_reset();
        res_channel_icons_reset();
        res_image_cache_reset();
    }
};

// --- colours ---

struct Rgb565Row {
    const char* name;
    uint16_t c565;
    // Expected 0xRRGGBB without an alpha byte, which is why the QColor result is masked with
    // 0xFFFFFF before it is compared.
    uint32_t rgb;
};

// Each channel is widened by repeating its top bits in the free low ones: 5 bits v become v<<3 |
// v>>2, and 6 bits become v<<2 | v>>4. For 0x8410 the channels are 16, 32 and 16, which give 0x84,
// 0x82 and 0x84. Full scale reaches 255 and zero stays 0, which a plain shift would not give for
// white.
TEST(Colors, Rgb565ExpandsByBitReplication) {
    const Rgb565Row rows[] = {
        {"black", 0x0000, 0x000000},        {"white", 0xFFFF, 0xFFFFFF},
        {"red", 0xF800, 0xFF0000},          {"green", 0x07E0, 0x00FF00},
        {"blue", 0x001F, 0x0000FF},         {"grey 0x8410", 0x8410, 0x848284},
        {"panel 0x4208", 0x4208, 0x424142}, {"dark 0x3186", 0x3186, 0x313031},
        {"soft 0xA514", 0xA514, 0xA5A2A5},  {"lowest bits", 0x0821, 0x080408},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(rgb565_to_rgb888(r.c565), r.rgb);
        const QColor q = color565(r.c565);
        EXPECT_EQ(q.rgb() & 0xFFFFFFu, r.rgb);
        EXPECT_EQ(q.alpha(), 255);
    }
    EXPECT_EQ(color565(0xF800, 127).alpha(), 127);
    // Alpha above 255 is clamped; cut to eight bits, 300 would come out as 44.
    EXPECT_EQ(color565(0xF800, 300).alpha(), 255);
}

// Widening only fills low bits, so the top 5, 6 and 5 bits of each channel still hold the original
// value and cutting back to them loses nothing.
TEST(Colors, EveryRgb565WordSurvivesTheRoundTrip) {
    // The counter is wider than the 16-bit colour: a uint16_t would wrap from 0xFFFF to 0 and the
    // loop would not end.
    for (uint32_t c = 0; c <= 0xFFFF; ++c) {
        ASSERT_EQ(rgb888_to_rgb565(rgb565_to_rgb888(static_cast<uint16_t>(c))), c) << std::hex << c;
    }
}

// Besides sample shades, the rows fix the edges of the lookup: a lighten level above 5 gives the
// level 5 shade, darken level 0 gives the main colour, and PALETTE_COUNT, one past the last name,
// gives black instead of reading outside the table.
TEST(Colors, PaletteShades) {
    struct Row {
        const char* name;
        uint32_t got;
        uint32_t want;
    } rows[] = {
        {"red main", palette_main_rgb(PALETTE_RED), 0xF44336},
        {"pink main", palette_main_rgb(PALETTE_PINK), 0xE91E63},
        {"green main", palette_main_rgb(PALETTE_GREEN), 0x4CAF50},
        {"light blue main", palette_main_rgb(PALETTE_LIGHT_BLUE), 0x03A9F4},
        {"blue grey main", palette_main_rgb(PALETTE_BLUE_GREY), 0x607D8B},
        {"grey main", palette_main_rgb(PALETTE_GREY), 0x9E9E9E},
        {"grey lighten 2", palette_lighten_rgb(PALETTE_GREY, 2), 0xE0E0E0},
        {"grey darken 4", palette_darken_rgb(PALETTE_GREY, 4), 0x212121},
        {"blue lighten 1 (400)", palette_lighten_rgb(PALETTE_BLUE, 1), 0x42A5F5},
        {"blue lighten 5 (50)", palette_lighten_rgb(PALETTE_BLUE, 5), 0xE3F2FD},
        {"orange darken 1 (600)", palette_darken_rgb(PALETTE_ORANGE, 1), 0xFB8C00},
        {"lighten beyond 5 stays at 50", palette_lighten_rgb(PALETTE_RED, 9), 0xFFEBEE},
        {"darken 0 is the main colour", palette_darken_rgb(PALETTE_TEAL, 0), 0x009688},
        {"unknown name", palette_main_rgb(PALETTE_COUNT), 0x000000},
    };
    for (const auto& r : rows) EXPECT_EQ(r.got, r.want) << r.name;
    EXPECT_EQ(palette_main(PALETTE_AMBER).rgb() & 0xFFFFFFu, 0xFFC107u);
}

TEST(Colors, ChannelColourTable) {
    const uint16_t want[] = {0xE5D5, 0xA26F, 0x4C3D, 0xFCC0, 0xFFE0, 0x07E0, 0xF800, 0x001F, 0xA514};
    ASSERT_EQ(ui_channel_color_count(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(ui_channel_color565(i), want[i]) << i;
        EXPECT_EQ(ui_channel_color(i), color565(want[i])) << i;
    }
    // An index outside 0 to 8 on either side falls back to the colour of the last entry, 0xA514,
    // so a bad stored number still yields a drawable colour.
    for (int outside : {-1, 9, 64, 1000}) EXPECT_EQ(ui_channel_color565(outside), 0xA514) << outside;
}

// --- paths and images ---

TEST(ResPath, DriveQualifiesVolumePaths) {
    // The mapping accepts a bare path, one with a leading slash and one already qualified, and
    // gives the same result for all three. A path may therefore pass through it twice without
    // gaining a second prefix. Empty and null input both give the root.
    struct Row {
        const char* in;
        const char* want;
    } rows[] = {
        {"res/common/img_back.png", ":/res/common/img_back.png"},
        {"/res/common/img_back.png", ":/res/common/img_back.png"},
        {":/res/common/img_back.png", ":/res/common/img_back.png"},
        {"font", ":/font"},
        {"", ":/"},
    };
    for (const auto& r : rows) EXPECT_EQ(res_path(r.in), QString::fromUtf8(r.want)) << r.in;
    EXPECT_EQ(res_path(nullptr), QStringLiteral(":/"));
}

// Every image the resource volume lists, by the names the pages use.
const char* const VOLUME_IMAGES[] = {
    "res/png_icon_back.png",
    "res/png_pc_conn.png",
    "res/assets/arrow/img_arrow_down.png",
    "res/assets/arrow/img_arrow_up.png",
    "res/common/img_back.png",
    "res/common/img_fullscreen.png",
    "res/common/img_home.png",
    "res/common/img_offline.png",
    "res/common/img_online.png",
    "res/common/img_slider_normal.png",
    "res/common/img_slider_small.png",
    "res/common/img_edit.png",
    "res/common/img_arrow_left.png",
    "res/common/img_arrow_right.png",
    "res/common/img_link.png",
    "res/common/img_phase_reverse.png",
    "res/common/img_phase_normal.png",
    "res/common/img_drag.png",
    "res/media/img_disc_body.png",
    "res/media/img_disc_mask.png",
    "res/media/img_disc_tonearm.png",
    "res/media/img_usb_music.png",
    "res/media/img_usb_music_small.png",
    "res/media/png_icon_leave_folder.png",
    "res/media/png_icon_next_song.png",
    "res/media/png_icon_pagedown.png",
    "res/media/png_icon_pageup.png",
    "res/media/png_icon_pause.png",
    "res/media/png_icon_play.png",
    "res/media/png_icon_prev_song.png",
    "res/media/png_icon_refresh.png",
    "res/media/png_icon_repeat_all.png",
    "res/media/png_icon_repeat_one.png",
    "res/media/img_bluetooth.png",
    "res/media/img_record_small.png",
    "res/media/img_coaxial.png",
    "res/media/img_usbaudio.png",
    "res/media/img_optical.png",
    "res/setting/png_icon_copy.png",
    "res/setting/png_icon_group.png",
    "res/setting/png_icon_lang.png",
    "res/setting/png_icon_mode.png",
    "res/setting/png_icon_ok.png",
    "res/setting/png_icon_setting.png",
    "res/setting/png_icon_dca.png",
    "res/setting/png_icon_network.png",
    "res/setting/png_icon_wifi_conn.png",
    "res/setting/png_icon_wifi_disconn.png",
    "res/setting/png_icon_mute.png",
};

// Colour part of the knob file names. The decoding test combines it with both size folders, which
// adds 14 paths, and the size test uses it to compare each coloured knob with the plain one.
const char* const KNOB_COLOURS[] = {"black", "blue", "gold", "green", "grey", "orange", "red"};

// Stops at the first pixel with any alpha at all. A null image has no rows, so it counts as
// showing nothing.
bool has_visible_pixels(const QImage& img) {
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qAlpha(img.pixel(x, y)) > 0) return true;
    return false;
}

TEST_F(Resources, EveryListedImageDecodesAndShowsSomething) {
    std::vector<std::string> paths(std::begin(VOLUME_IMAGES), std::end(VOLUME_IMAGES));
    for (const char* size : {"normal", "small"})
        for (const char* colour : KNOB_COLOURS)
            paths.push_back(std::string("res/assets/slider/") + size + "/img_slider_" + colour + ".png");
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // The image is loaded by its qualified path and the pixmap below by the bare one, so both
        // forms are exercised. Pixels are inspected as well because a fully transparent picture
        // decodes without an error.
        const QImage img = res_image_load(res_path(path.c_str()));
        ASSERT_FALSE(img.isNull());
        EXPECT_TRUE(has_visible_pixels(img));
        EXPECT_FALSE(res_pixmap(QString::fromStdString(path)).isNull());
    }
}

TEST_F(Resources, ImagesThatShareAPlaceShareASize) {
    // The knobs of one size must be interchangeable: the fader takes its travel
    // from the knob size.
    const QSize normal = res_image_load("res/common/img_slider_normal.png").size();
    const QSize small = res_image_load("res/common/img_slider_small.png").size();
    for (const char* colour : KNOB_COLOURS) {
        EXPECT_EQ(
            res_image_load(QStringLiteral("res/assets/slider/normal/img_slider_%1.png").arg(colour)).size(),
            normal)
            << colour;
        EXPECT_EQ(
            res_image_load(QStringLiteral("res/assets/slider/small/img_slider_%1.png").arg(colour)).size(),
            small)
            << colour;
    }
    EXPECT_GT(normal.width(), small.width());
    // The mask lies centred over the turning disc body; the refresh icon turns
    // about its centre.
    EXPECT_EQ(res_image_load("res/media/img_disc_mask.png").size(),
              res_image_load("res/media/img_disc_body.png").size());
    const QSize refresh = res_image_load("res/media/png_icon_refresh.png").size();
    EXPECT_EQ(refresh.width(), refresh.height());
    EXPECT_LE(res_image_load("res/media/img_disc_body.png").width(),
              96); // the disc widget is 96 x 96
}

TEST_F(Resources, LoadingAnimationIsALoopingGif) {
    // Written by our own encoder (Qt cannot write GIF), so read it back with Qt's decoder.
    QImageReader reader(QStringLiteral(TORVIKA_SOURCE_DIR "/res/common/img_loading.gif"));
    ASSERT_TRUE(reader.canRead()) << reader.errorString().toStdString();
    EXPECT_EQ(reader.format(), QByteArray("gif"));
    EXPECT_EQ(reader.imageCount(), 12);
    EXPECT_EQ(reader.loopCount(), -1); // forever
    std::vector<QImage> frames;
    // read() returns a null image after the last frame but also on a decoding error, so the loop
    // cannot tell the two apart. The frame count asserted next does: a file broken halfway would
    // leave fewer than 12. It also protects the indexing of frames 0 and 1.
    for (QImage img = reader.read(); !img.isNull(); img = reader.read()) frames.push_back(img);
    ASSERT_EQ(frames.size(), 12u);
    EXPECT_NE(frames[0], frames[1]);
    for (const QImage& f : frames) {
        EXPECT_EQ(f.size(), QSize(48, 48));
        EXPECT_EQ(qAlpha(f.pixel(0, 0)), 0);   // corner: transparent
        EXPECT_EQ(qAlpha(f.pixel(24, 24)), 0); // centre of the ring: transparent
        EXPECT_TRUE(has_visible_pixels(f));
    }
}

// Absence is reported by a null result, not by a placeholder picture, through each of the loaders
// and for a qualified as well as a bare path. The tinted variant must also cope with having no
// source to colour.
TEST_F(Resources, MissingImagesAreNullAndNotCached) {
    EXPECT_TRUE(res_image_load(res_path("res/common/no_such.png")).isNull());
    EXPECT_TRUE(res_image_load("res/common/no_such.png").isNull());
    EXPECT_TRUE(res_pixmap("res/common/no_such.png").isNull());
    EXPECT_TRUE(res_pixmap_tinted("res/common/no_such.png", Qt::white).isNull());
}

TEST_F(Resources, TintedPixmapTakesTheColourAndKeepsTheShape) {
    const QImage plain = res_image_load("res/common/img_home.png");
    // A pixmap may store premultiplied colour, in which full red at alpha 153 reads as 153.
    // Converting to ARGB32 divides the alpha out again, so red is back near 255 and can be
    // compared with the tint itself.
    const QImage tinted = res_pixmap_tinted("res/common/img_home.png", color565(0xF800), 153)
                              .toImage()
                              .convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(tinted.size(), plain.size());
    int opaque = 0, wrong = 0;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
            const QRgb a = plain.pixel(x, y), b = tinted.pixel(x, y);
            if (qAlpha(a) == 0) {
                wrong += qAlpha(b) != 0;
            } else if (qAlpha(a) == 255) {
                ++opaque;
                // An opaque source pixel must end with the tint's alpha, within 1, and its colour,
                // within a few steps, since premultiplying and dividing back both round.
                // Half-transparent edge pixels are left out of the judgement.
                wrong += std::abs(qAlpha(b) - 153) > 1 || qRed(b) < 250 || qGreen(b) > 4 || qBlue(b) > 4;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    // Guards against an empty pass: with hardly any opaque pixels, zero wrong ones would prove
    // nothing about the colour.
    EXPECT_GT(opaque, 20);
    // Shown again and again, so drawn once: the second call returns the same
    // cached pixmap.
    EXPECT_EQ(res_pixmap_tinted("res/common/img_home.png", color565(0xF800), 153).cacheKey(),
              res_pixmap_tinted("res/common/img_home.png", color565(0xF800), 153).cacheKey());
    // The colour is part of what identifies a cached picture; keyed by path alone, the second
    // request would return the red one.
    EXPECT_NE(res_pixmap_tinted("res/common/img_home.png", color565(0xF800), 153).cacheKey(),
              res_pixmap_tinted("res/common/img_home.png", color565(0x07E0), 153).cacheKey());
}

// --- fonts ---

TEST_F(Resources, FontPathNamesTheEmbeddedTtf) {
    const QString path = res_font_path();
    ASSERT_TRUE(path.startsWith(QStringLiteral(":/font/"))) << path.toStdString();
    EXPECT_TRUE(path.endsWith(QStringLiteral(".ttf"), Qt::CaseInsensitive));
    EXPECT_TRUE(QFile::exists(path));
}

TEST_F(Resources, FixedFontsHaveTheirPixelSizesAndCoverChineseAndLatin) {
    ui_fonts_init();
    const struct {
        const QFont& font;
        int px;
    } rows[] = {{ui_font_10(), 10}, {ui_font_12(), 12}, {ui_font_14(), 14},
                {ui_font_16(), 16}, {ui_font_18(), 18}, {ui_font_20(), 20},
                {ui_font_22(), 22}, {ui_font_24(), 24}, {ui_font_30(), 30}};
    int last_height = 0;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.px);
        EXPECT_EQ(r.font.pixelSize(), r.px);
        EXPECT_FALSE(r.font.bold());
        const QFontMetrics m(r.font);
        // The pages' texts are Chinese source texts: the UI font must really be the
        // one that has them.
        EXPECT_TRUE(m.inFont(QChar(0x4E3B))); // 主
        EXPECT_TRUE(m.inFont(QChar(0x9759))); // 静
        // Latin texts and numbers in the same face, not in whatever the system falls back to.
        const QRawFont face = QRawFont::fromFont(r.font);
        // QRawFont answers for one physical face, without the fallback fonts Qt may merge in for
        // missing glyphs, so a character borrowed from another font fails here.
        for (QChar c : QStringLiteral("主静AZaz09.-+%dBHz"))
            EXPECT_TRUE(face.supportsCharacter(c)) << QString(c).toStdString();
        // QFontInfo reports the font actually matched, while QFont only holds the request.
        // Comparing the two catches a silent substitution.
        EXPECT_EQ(QFontInfo(r.font).family(), ui_font_get(r.px).family());
        // The rows run from the smallest size to the largest, so each line height must exceed the
        // one before; two sizes served by the same font would fail.
        EXPECT_GT(m.height(), last_height);
        last_height = m.height();
        EXPECT_TRUE(ui_font_cached(r.px));
    }
}

// Sizes 1 to 64 are served and cached; anything outside returns the application font and leaves no
// cache entry.
TEST_F(Resources, FontCacheBySizeAndWeight) {
    const QFont app_font = QApplication::font();
    for (int outside : {0, -3, 65, 200}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(ui_font_get(outside, false), app_font);
        EXPECT_FALSE(ui_font_cached(outside));
    }
    // These two checks must come before the requests below, since asking for a font is what puts
    // it in the cache.
    EXPECT_FALSE(ui_font_cached(1));
    EXPECT_FALSE(ui_font_cached(64));
    EXPECT_EQ(ui_font_get(1).pixelSize(), 1);
    EXPECT_EQ(ui_font_get(64).pixelSize(), 64);

    // A bold request after a normal one of the same size must still be bold, and
    // the other way round.
    const QFont normal = ui_font_get(18, false);
    const QFont bold = ui_font_get(18, true);
    EXPECT_FALSE(normal.bold());
    EXPECT_TRUE(bold.bold());
    EXPECT_FALSE(ui_font_get(18, false).bold());
    EXPECT_TRUE(ui_font_cached(18, false));
    EXPECT_TRUE(ui_font_cached(18, true));
    // Size and weight together form the key, and a query adds nothing: bold 19 was never
    // requested, so it is reported as absent.
    EXPECT_FALSE(ui_font_cached(19, true));
}

// --- channel icons ---

TEST_F(Resources, ChannelIconsOfTheVolume) {
    res_channel_icons_scan();
    const int n = res_channel_icon_count();
    ASSERT_GE(n, 2);
    // '!' sorts before the digits, so the blank icon takes index 0 and pushes file "01." to index
    // 1. Without it every numbered icon would sit one place too low.
    EXPECT_EQ(res_channel_icon_name(0), "!blank.png");
    EXPECT_EQ(res_channel_icon_name(1), "01.消除_Clear.png");
    // Icon numbers are positions in the sorted list: file "NN." must sit at index
    // NN, or a strip's stored icon number would show another picture. Input
    // strips default to icon 23.
    ASSERT_GT(n, 23);
    // Starts at 1 because the blank icon has neither number nor captions, and because each name is
    // compared with its predecessor.
    for (int i = 1; i < n; ++i) {
        SCOPED_TRACE(res_channel_icon_name(i));
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "%02d.", i);
        // rfind with start position 0 can match only at the beginning, so this is a prefix test:
        // index 7 needs a name starting with "07.". The leading zero matters, as names sort as
        // text and "10." would come before "2.".
        EXPECT_EQ(res_channel_icon_name(i).rfind(prefix, 0), 0u);
        EXPECT_LT(res_channel_icon_name(i - 1), res_channel_icon_name(i));
        EXPECT_EQ(res_channel_icon_name(i).find(' '), std::string::npos);
        EXPECT_FALSE(channel_icon_caption(res_channel_icon_name(i), true).empty());
        EXPECT_FALSE(channel_icon_caption(res_channel_icon_name(i), false).empty());
    }
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(res_channel_icon_name(i));
        const QImage img = res_image_load(res_channel_icon_path(i));
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), QSize(48, 48));
        // The icons are recoloured on screen: they must be pure white so the tint
        // is the only colour.
        bool all_white = true;
        const QImage argb = img.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < 48 && all_white; ++y)
            for (int x = 0; x < 48 && all_white; ++x) {
                const QRgb px = argb.pixel(x, y);
                // Pixels with alpha 16 or less are skipped because their colour hardly shows on
                // screen.
                if (qAlpha(px) > 16 && (qRed(px) < 250 || qGreen(px) < 250 || qBlue(px) < 250))
                    all_white = false;
            }
        EXPECT_TRUE(all_white);
        EXPECT_EQ(has_visible_pixels(img), i != 0); // only the blank icon is empty
    }
    const QString blank = QStringLiteral(":/res/ch_icons/!blank.png");
    // An index on either side of the list yields the blank icon's path, so a caller can still load
    // a picture, while the name for such an index is an empty string.
    EXPECT_EQ(res_channel_icon_path(-1), blank);
    EXPECT_EQ(res_channel_icon_path(n), blank);
    EXPECT_EQ(res_channel_icon_name(n), "");
    EXPECT_EQ(res_channel_icon_path(1), QString::fromUtf8(":/res/ch_icons/01.消除_Clear.png"));
}

TEST_F(Resources, IconScanFiltersSortsAndListsOnce) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // ASSERT_TRUE returns only from this lambda: a failed open marks the test as failed but does
    // not stop it. The file is closed when f goes out of scope.
    auto touch = [&](const char* name) {
        QFile f(dir.filePath(QString::fromUtf8(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    };
    for (const char* name : {"b.png", "A.PNG", "x.txt", ".png", "ab.pn", "png", "!blank.png",
                             "10.底鼓_Kick.png", "2.军鼓_Snare.png", "notes.png.bak"})
        touch(name);
    res_channel_icons_scan_folder(dir.path());
    // Six of the ten names remain. The ending ".png" is matched in any case and may be the whole
    // name, while "png", "ab.pn" and "notes.png.bak" drop out. The order is by byte value: '!',
    // '.', digits, capitals, then small letters, which puts "10." before "2." and "A.PNG" before
    // "b.png".
    const std::vector<std::string> want = {"!blank.png",       ".png",  "10.底鼓_Kick.png",
                                           "2.军鼓_Snare.png", "A.PNG", "b.png"};
    std::vector<std::string> got;
    for (int i = 0; i < res_channel_icon_count(); ++i) got.push_back(res_channel_icon_name(i));
    EXPECT_EQ(got, want);

    // Once per run: a file added later, or a second scan of another folder,
    // changes nothing.
    touch("c.png");
    res_channel_icons_scan_folder(dir.path());
    res_channel_icons_scan();
    EXPECT_EQ(res_channel_icon_count(), static_cast<int>(want.size()));
    // Only a reset lets the folder be read again; the next scan then finds c.png too and the count
    // goes from 6 to 7.
    res_channel_icons_reset();
    res_channel_icons_scan_folder(dir.path());
    EXPECT_EQ(res_channel_icon_count(), static_cast<int>(want.size()) + 1);
}

// A name splits at its first dot, the first underscore after it and the dot before the extension:
// "05.底鼓_Kick_In.png" gives 底鼓 and Kick_In, the second underscore staying in the English part. If
// the number, either caption or the extension is empty or absent, both captions come back empty,
// never just one.
TEST(ChannelIconCaption, SplitsNumberChineseAndEnglish) {
    // Each pair lies on both sides of a limit: 31 digits are accepted and 32 refused, and a
    // caption of 127 characters is accepted and one of 128 refused. A part that is too long
    // rejects the whole name instead of being cut.
    const std::string long_number(32, '1'), ok_number(31, '1');
    const std::string long_caption(128, 'x'), ok_caption(127, 'x');
    struct Row {
        std::string name;
        std::string zh;
        std::string en;
    } rows[] = {
        {"01.消除_Clear.png", "消除", "Clear"},
        {"23.话筒_Mic.png", "话筒", "Mic"},
        {"05.底鼓_Kick_In.png", "底鼓", "Kick_In"},
        {"07.人声_Lead Vox.PNG", "人声", "Lead Vox"},
        {"!blank.png", "", ""},
        {"abc_def", "", ""},
        {"01.abc.png", "", ""},
        {"01._Clear.png", "", ""},
        {"01.消除_.png", "", ""},
        {".消除_Clear.png", "", ""},
        {"01.消除_Clear.", "", ""},
        {"01.消除_Clear", "", ""},
        {long_number + ".a_b.png", "", ""},
        {ok_number + ".a_b.png", "a", "b"},
        {"01." + long_caption + "_b.png", "", ""},
        {"01." + ok_caption + "_b.png", ok_caption, "b"},
        {"01.a_" + long_caption + ".png", "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(channel_icon_caption(r.name, false), r.zh);
        EXPECT_EQ(channel_icon_caption(r.name, true), r.en);
    }
}

} // namespace
