// The console's UI images: icons of the pages (white, so that pages can recolour them), the fader
// knobs, the spinning record and the media sources.
#include "draw.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <cmath>

namespace art {

namespace {

Image mono(const char* path, int size, const std::function<void(QPainter&)>& draw) {
    return {path, canvas(size, size, draw)};
}

Image mdi_icon(const char* path, int size, const char* name, double margin = 4) {
    return mono(path, size, [name, margin](QPainter& p) { mdi_glyph(p, name, full_box(margin)); });
}

// --- fader knobs: a moulded cap seen from the front, lit from above, with grip ribs and the
// white index line that marks the level ---

struct KnobColor {
    const char* name;
    QColor base;
};

const KnobColor KNOB_COLORS[] = {
    {"black", QColor(0x30, 0x30, 0x34)}, {"blue", QColor(0x1E, 0x7B, 0xE0)},
    {"gold", QColor(0xD9, 0xA4, 0x2B)},  {"green", QColor(0x3C, 0xB0, 0x4C)},
    {"grey", QColor(0x8A, 0x8E, 0x94)},  {"orange", QColor(0xF0, 0x7A, 0x1E)},
    {"red", QColor(0xD8, 0x33, 0x30)},
};

QImage knob(int w, int h, const QColor& base) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(0.5, 0.5, w - 1, h - 1);
    const double r = std::max(2.0, h / 8.0);
    QLinearGradient g(0, 0, 0, h);
    g.setColorAt(0.0, base.lighter(150));
    g.setColorAt(0.45, base);
    g.setColorAt(0.55, base.darker(115));
    g.setColorAt(1.0, base.darker(190));
    p.setPen(QPen(base.darker(260), 1));
    p.setBrush(g);
    p.drawRoundedRect(body, r, r);
    // Grip ribs: a dark groove with a light edge below it, mirrored about the centre.
    const double cy = h / 2.0;
    const int ribs = h >= 20 ? 3 : 2;
    const double step = (h / 2.0 - r - 1) / (ribs + 0.5);
    for (int i = 1; i <= ribs; ++i) {
        for (int side : {-1, 1}) {
            const double y = cy + side * (step * i + 1.5);
            p.setPen(QPen(QColor(0, 0, 0, 90), 1));
            p.drawLine(QPointF(3, y), QPointF(w - 3, y));
            p.setPen(QPen(QColor(255, 255, 255, 60), 1));
            p.drawLine(QPointF(3, y + 1), QPointF(w - 3, y + 1));
        }
    }
    // The index line at the exact centre: the fader's level reads here.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawRect(QRectF(1, cy - 2, w - 2, 4));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(1, cy - 1, w - 2, 2));
    p.end();
    return img;
}

// --- the record: body (rotates), mask (fixed sheen over it) and the tone arm ---

constexpr int DISC = 88;

QImage disc_body() {
    QImage img(DISC, DISC, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(DISC / 2.0, DISC / 2.0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x12, 0x12, 0x14));
    p.drawEllipse(c, DISC / 2.0 - 0.5, DISC / 2.0 - 0.5);
    // Grooves: fine rings of slightly varying grey so the vinyl reads as vinyl.
    p.setBrush(Qt::NoBrush);
    for (double r = 15; r < DISC / 2.0 - 2; r += 2.0) {
        const int v = 0x26 + static_cast<int>(std::fmod(r * 7.0, 13.0));
        p.setPen(QPen(QColor(v, v, v + 3), 0.7));
        p.drawEllipse(c, r, r);
    }
    p.setPen(QPen(QColor(0x44, 0x44, 0x48), 1.2));
    p.drawEllipse(c, DISC / 2.0 - 1.2, DISC / 2.0 - 1.2);
    // Label with an off-centre mark, so that the turning is visible.
    p.setPen(Qt::NoPen);
    QRadialGradient lg(c, 14);
    lg.setColorAt(0, QColor(0xFF, 0x8A, 0x3D));
    lg.setColorAt(1, QColor(0xD8, 0x4A, 0x1A));
    p.setBrush(lg);
    p.drawEllipse(c, 13.5, 13.5);
    p.setBrush(QColor(0xFF, 0xE0, 0x82));
    p.drawPie(QRectF(c.x() - 13.5, c.y() - 13.5, 27, 27), 60 * 16, 50 * 16);
    p.setBrush(QColor(0x12, 0x12, 0x14));
    p.drawEllipse(c, 2.2, 2.2);
    p.end();
    return img;
}

QImage disc_mask() {
    QImage img(DISC, DISC, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF c(DISC / 2.0, DISC / 2.0);
    const double r = DISC / 2.0 - 1;
    // Two opposite light wedges: the reflection of a lamp, which stays still while the disc turns.
    QRadialGradient g(c, r);
    g.setColorAt(0.3, QColor(255, 255, 255, 0));
    g.setColorAt(0.75, QColor(255, 255, 255, 46));
    g.setColorAt(1.0, QColor(255, 255, 255, 10));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    const QRectF box(c.x() - r, c.y() - r, 2 * r, 2 * r);
    p.drawPie(box, 30 * 16, 40 * 16);
    p.drawPie(box, 210 * 16, 40 * 16);
    // Spindle.
    p.setBrush(QColor(0xD0, 0xD0, 0xD4));
    p.drawEllipse(c, 2.0, 2.0);
    p.end();
    return img;
}

QImage disc_tonearm() {
    // 24 × 64: the pivot at the top (a round bearing), the arm running down and slightly left to
    // the head shell that carries the stylus.
    QImage img(24, 64, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient metal(0, 0, 24, 0);
    metal.setColorAt(0, QColor(0x9A, 0x9E, 0xA6));
    metal.setColorAt(0.5, QColor(0xEE, 0xEF, 0xF2));
    metal.setColorAt(1, QColor(0x86, 0x8A, 0x92));
    QPainterPath arm(QPointF(14, 10));
    arm.lineTo(14, 40);
    arm.quadTo(14, 48, 8, 53);
    p.strokePath(arm, QPen(QBrush(metal), 3.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Head shell.
    p.setPen(QPen(QColor(0x40, 0x40, 0x44), 0.8));
    p.setBrush(QColor(0x30, 0x30, 0x34));
    p.save();
    p.translate(7, 56);
    p.rotate(35);
    p.drawRoundedRect(QRectF(-4, -5, 8, 11), 1.5, 1.5);
    p.restore();
    // Bearing with its counterweight.
    p.setPen(QPen(QColor(0x50, 0x52, 0x58), 1));
    p.setBrush(metal);
    p.drawEllipse(QPointF(14, 9), 7, 7);
    p.setBrush(QColor(0x30, 0x30, 0x34));
    p.drawEllipse(QPointF(14, 9), 2.5, 2.5);
    p.end();
    return img;
}

// --- media sources, large pictures on the source panels ---

void coaxial(QPainter& p) {
    // An RCA (cinch) plug seen from the front: shell, gap, centre pin, plus its cable stub.
    fill(p, circle(QPointF(50, 44), 34));
    carve(p, circle(QPointF(50, 44), 24));
    fill(p, circle(QPointF(50, 44), 19), white(120));
    carve(p, circle(QPointF(50, 44), 12));
    fill(p, circle(QPointF(50, 44), 6));
    fill(p, rect(42, 76, 16, 20, 4));
}

void optical(QPainter& p) {
    // A TOSLINK socket: the square jack with bevelled top corners and the light in the middle.
    QPainterPath jack = polygon({{22, 26}, {34, 14}, {66, 14}, {78, 26}, {78, 86}, {22, 86}});
    fill(p, jack);
    carve(p, polygon({{32, 32}, {40, 24}, {60, 24}, {68, 32}, {68, 76}, {32, 76}}));
    fill(p, circle(QPointF(50, 50), 10));
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        line(p, QPointF(50 + 14 * std::cos(a), 50 + 14 * std::sin(a)),
             QPointF(50 + 19 * std::cos(a), 50 + 19 * std::sin(a)), 2.5, white(170));
    }
}

void usb_audio(QPainter& p) {
    mdi_glyph(p, "usb", QRectF(6, 10, 50, 80));
    mdi_glyph(p, "music-note", QRectF(52, 30, 42, 56));
}

void usb_music(QPainter& p) {
    // A USB stick with a note on it: plug at the top, body below.
    fill(p, rect(34, 6, 32, 22, 2), white(200));
    carve(p, rect(40, 12, 7, 6));
    carve(p, rect(53, 12, 7, 6));
    fill(p, rect(24, 28, 52, 66, 8));
    QPainterPath note;
    carve(p, circle(QPointF(44, 76), 8));
    carve(p, rect(48, 46, 5, 31));
    carve(p, polygon({{48, 44}, {62, 50}, {62, 57}, {48, 51}}));
}

void pc_connection(QPainter& p) {
    mdi_glyph(p, "laptop", QRectF(4, 30, 56, 50));
    mdi_glyph(p, "tune-vertical", QRectF(62, 34, 34, 42));
    line(p, QPointF(40, 20), QPointF(72, 20), 4);
    line(p, QPointF(66, 14), QPointF(72, 20), 4);
    line(p, QPointF(66, 26), QPointF(72, 20), 4);
    line(p, QPointF(30, 88), QPointF(62, 88), 4);
    line(p, QPointF(36, 82), QPointF(30, 88), 4);
    line(p, QPointF(36, 94), QPointF(30, 88), 4);
}

// Phase symbol Ø over a small sine: the normal one thin and calm, the reversed one bold with the
// wave turned over.
void phase(QPainter& p, bool reversed) {
    const double w = reversed ? 9 : 6;
    stroke(p, circle(QPointF(50, 50), 30), w, reversed ? WHITE : white(200));
    line(p, QPointF(24, 86), QPointF(76, 14), w, reversed ? WHITE : white(200));
    if (reversed) {
        QPainterPath wave(QPointF(32, 50));
        for (double x = 32; x <= 68; x += 1) wave.lineTo(x, 50 + 10 * std::sin((x - 32) / 36 * 2 * M_PI));
        stroke(p, wave, 4);
    }
}

} // namespace

std::vector<Image> ui_images() {
    std::vector<Image> out;
    // Root of the volume.
    out.push_back(mdi_icon("res/png_icon_back.png", 48, "arrow-left"));
    out.push_back(mono("res/png_pc_conn.png", 96, pc_connection));
    // Arrow pad.
    out.push_back(mdi_icon("res/assets/arrow/img_arrow_up.png", 64, "chevron-up", 2));
    out.push_back(mdi_icon("res/assets/arrow/img_arrow_down.png", 64, "chevron-down", 2));
    // Fader knobs in two sizes.
    for (const KnobColor& k : KNOB_COLORS) {
        out.push_back(
            {std::string("res/assets/slider/normal/img_slider_") + k.name + ".png", knob(40, 24, k.base)});
        out.push_back(
            {std::string("res/assets/slider/small/img_slider_") + k.name + ".png", knob(28, 16, k.base)});
    }
    // Common.
    out.push_back(mdi_icon("res/common/img_back.png", 40, "arrow-left"));
    out.push_back(mdi_icon("res/common/img_fullscreen.png", 32, "fullscreen"));
    out.push_back(mdi_icon("res/common/img_home.png", 32, "home", 2));
    out.push_back(mdi_icon("res/common/img_offline.png", 40, "lan-disconnect"));
    out.push_back(mdi_icon("res/common/img_online.png", 40, "lan-connect"));
    out.push_back({"res/common/img_slider_normal.png", knob(40, 24, QColor(0xB8, 0xBC, 0xC4))});
    out.push_back({"res/common/img_slider_small.png", knob(28, 16, QColor(0xB8, 0xBC, 0xC4))});
    out.push_back(mdi_icon("res/common/img_edit.png", 24, "pencil", 2));
    out.push_back(mdi_icon("res/common/img_undo.png", 32, "undo", 2));
    out.push_back(mdi_icon("res/common/img_redo.png", 32, "redo", 2));
    out.push_back(mdi_icon("res/common/img_arrow_left.png", 48, "chevron-left", 2));
    out.push_back(mdi_icon("res/common/img_arrow_right.png", 48, "chevron-right", 2));
    out.push_back(mono("res/common/img_link.png", 24, [](QPainter& p) {
        p.translate(50, 50);
        p.rotate(45);
        p.translate(-50, -50);
        mdi_glyph(p, "link-variant", full_box(4));
    }));
    out.push_back(mono("res/common/img_phase_normal.png", 32, [](QPainter& p) { phase(p, false); }));
    out.push_back(mono("res/common/img_phase_reverse.png", 32, [](QPainter& p) { phase(p, true); }));
    out.push_back(mdi_icon("res/common/img_drag.png", 32, "drag"));
    // Media player.
    out.push_back({"res/media/img_disc_body.png", disc_body()});
    out.push_back({"res/media/img_disc_mask.png", disc_mask()});
    out.push_back({"res/media/img_disc_tonearm.png", disc_tonearm()});
    out.push_back(mono("res/media/img_usb_music.png", 32, usb_music));
    out.push_back(mono("res/media/img_usb_music_small.png", 20, usb_music));
    out.push_back(mdi_icon("res/media/png_icon_leave_folder.png", 40, "folder-upload"));
    out.push_back(mdi_icon("res/media/png_icon_pageup.png", 40, "chevron-double-up"));
    out.push_back(mdi_icon("res/media/png_icon_pagedown.png", 40, "chevron-double-down"));
    out.push_back(mdi_icon("res/media/png_icon_play.png", 48, "play"));
    out.push_back(mdi_icon("res/media/png_icon_pause.png", 48, "pause"));
    out.push_back(mdi_icon("res/media/png_icon_next_song.png", 48, "skip-next"));
    out.push_back(mdi_icon("res/media/png_icon_prev_song.png", 48, "skip-previous"));
    // The refresh icon turns about its centre while a scan runs, so the glyph must sit centred.
    out.push_back(mdi_icon("res/media/png_icon_refresh.png", 32, "refresh"));
    out.push_back(mdi_icon("res/media/png_icon_repeat_all.png", 40, "repeat"));
    out.push_back(mdi_icon("res/media/png_icon_repeat_one.png", 40, "repeat-once"));
    out.push_back(mdi_icon("res/media/img_bluetooth.png", 96, "bluetooth-audio"));
    out.push_back(mdi_icon("res/media/img_record_small.png", 20, "record", 0));
    out.push_back(mono("res/media/img_coaxial.png", 96, coaxial));
    out.push_back(mono("res/media/img_usbaudio.png", 96, usb_audio));
    out.push_back(mono("res/media/img_optical.png", 96, optical));
    // Settings menu and status.
    out.push_back(mdi_icon("res/setting/png_icon_copy.png", 32, "content-copy"));
    out.push_back(mdi_icon("res/setting/png_icon_group.png", 32, "account-multiple"));
    out.push_back(mdi_icon("res/setting/png_icon_lang.png", 32, "translate"));
    out.push_back(mdi_icon("res/setting/png_icon_mode.png", 32, "layers"));
    out.push_back(mdi_icon("res/setting/png_icon_ok.png", 32, "check"));
    out.push_back(mdi_icon("res/setting/png_icon_setting.png", 32, "settings", 2));
    out.push_back(mdi_icon("res/setting/png_icon_dca.png", 32, "tune-vertical"));
    out.push_back(mdi_icon("res/setting/png_icon_network.png", 32, "lan"));
    out.push_back(mdi_icon("res/setting/png_icon_wifi_conn.png", 32, "wifi"));
    out.push_back(mdi_icon("res/setting/png_icon_wifi_disconn.png", 32, "wifi-off"));
    out.push_back(mdi_icon("res/setting/png_icon_mute.png", 32, "volume-off"));
    return out;
}

std::vector<QImage> loading_frames() {
    // A 60-degree arc running once round a faint ring per second (12 frames).
    std::vector<QImage> frames;
    for (int i = 0; i < 12; ++i) {
        frames.push_back(canvas(48, 48, [i](QPainter& p) {
            stroke(p, circle(QPointF(50, 50), 36), 10, white(90));
            QPainterPath arc;
            const QRectF box(14, 14, 72, 72);
            arc.arcMoveTo(box, 90 - i * 30);
            arc.arcTo(box, 90 - i * 30, -60);
            stroke(p, arc, 10);
        }));
    }
    return frames;
}

} // namespace art
