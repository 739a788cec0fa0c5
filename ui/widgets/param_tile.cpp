/*
 * Paints a parameter tile from stored state and turns a press and release inside it into a click.
 * The setters store a field and call update(), and paintEvent draws everything from those fields,
 * so no drawing happens outside it. The geometry helpers build on each other: titleBand fixes the
 * split, valueArea takes what is below it, and pBadge and titleTextArea fit themselves into the
 * band. A change to the band height therefore moves all of them.
 */
#include "ui/widgets/param_tile.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/framework/ui_util.h"
#include "ui/widgets/widget_util.h"

QString widget_truncate(const QString& s, int max_chars) {
    const auto ucs4 = s.toUcs4();
    // The limit is compared with the UTF-32 length, so a character outside the basic plane, two
    // units in a QString, counts once and is kept whole.
    if (ucs4.size() <= max_chars) return s;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(ucs4.constData()), max_chars);
}

ParamTile::ParamTile(QWidget* parent) : QWidget(parent), title_color_(color565(0xFFFF)) {
    ui_set_kind(this, PARAM_TILE_KIND);
    setFont(ui_font_get(16));
    resize(120, 80);
}

void ParamTile::setTitle(const QString& t) {
    title_ = widget_truncate(t, PARAM_TILE_TEXT_MAX);
    update();
}

void ParamTile::setValue(const QString& t) {
    value_ = widget_truncate(t, PARAM_TILE_TEXT_MAX);
    update();
}

void ParamTile::setBadge(const QString& t) {
    badge_ = t;
    update();
}

void ParamTile::setP(bool on) {
    // Setting the state also shows the badge; setPShown(false) hides it again and leaves p_on_ as
    // it was.
    show_p_ = true;
    p_on_ = on;
    update();
}

void ParamTile::setPShown(bool shown) {
    show_p_ = shown;
    update();
}

void ParamTile::setLevel(int percent) {
    // Any negative level becomes -1, which draws no bar, while 0 still draws the dim background of
    // an empty one.
    level_ = percent < 0 ? -1 : std::min(percent, 100);
    update();
}

void ParamTile::setImage(const QString& path) {
    // Compares the path as given, before widget_image_path, and returns without reading the image
    // again.
    if (path == image_path_) return;
    image_path_ = path;
    image_ = path.isEmpty() ? QImage() : QImage(widget_image_path(path));
    update();
}

void ParamTile::setTitleColor(QColor c) {
    title_color_ = c;
    update();
}

void ParamTile::setChecked(bool on) {
    checked_ = on;
    update();
}

QRect ParamTile::titleBand() const {
    // A short tile (a row of sends) gives the title no more than half its height, so the value
    // below keeps a whole line.
    const int line = fontMetrics().height();
    // With a 19 px line, an 80 px tile gets min(34, 40) = 34, and a 40 px tile gets min(34,
    // max(21, 20)) = 21. The line + 2 floor keeps the title whole even where that is over half the
    // height.
    const int h = std::min(std::max(line, 32) + 2, std::max(line + 2, height() / 2));
    return QRect(0, 0, width(), std::min(h, height()));
}

QRect ParamTile::pBadge() const {
    const int side = std::clamp(titleBand().height() - 6, 12, 22);
    return QRect(4, 4, side, side);
}

QRect ParamTile::titleTextArea(const QFontMetrics& fm) const {
    // The title stays centred on the tile unless that would run it under a corner badge; then it
    // is centred in the part of the band right of the badge.
    int corner = 0;
    // QRect::right() is the last pixel inside, so the + 1 gives the first free column.
    if (show_p_) corner = pBadge().right() + 1;
    if (!badge_.isEmpty()) corner = std::max(corner, 2 + badgeSize().width());
    const QRect band = titleBand().adjusted(4, 0, -4, 0);
    // Centred text needs the badge's room on both sides. In a 120 px tile with a 22 px P badge,
    // corner is 26, so a title up to 64 px stays centred; a longer one gets an area starting at x
    // = 28.
    if (corner == 0 || fm.horizontalAdvance(title_) <= width() - 2 * (corner + 2)) return band;
    return band.adjusted(corner + 2 - band.left(), 0, 0, 0);
}

QSize ParamTile::badgeSize() const {
    // Must be the font paintEvent uses for the badge text, or the box would not fit it.
    const QFontMetrics fm(ui_font_get(10));
    return {fm.horizontalAdvance(badge_) + 6, fm.height() + 2};
}

QRect ParamTile::valueArea() const {
    const QRect t = titleBand();
    return QRect(2, t.bottom() + 1, width() - 4, std::max(0, height() - t.height() - 2));
}

void ParamTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool active = checked_ || pressed_;
    const QRectF outer = QRectF(rect()).adjusted(1, 1, -1, -1);
    // Main part: transparent normally; CHECKED fills it and draws the accent border.
    p.setPen(QPen(active ? color565(0xFA08) : color565(0x52CB), 2));
    p.setBrush(active ? color565(0xA965) : QColor(0, 0, 0, 0));
    p.drawRoundedRect(outer, 4, 4);

    const QRect va = valueArea();
    p.setPen(Qt::NoPen);
    // The value area keeps its colour when checked; only its text takes the accent.
    p.setBrush(color565(0x39E8));
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), 3, 3);
    // The clip rounds the corners of the plain rectangle, which would otherwise cover the rounded
    // frame.
    p.save();
    p.setClipPath(clip);
    p.drawRect(va);
    p.restore();

    if (level_ >= 0) {
        const QRect bar = va.adjusted(2, 2, -2, -2);
        QColor dim = palette_main(PALETTE_GREEN);
        dim.setAlpha(51);
        p.fillRect(bar, dim);
        p.fillRect(QRect(bar.left(), bar.top(), bar.width() * level_ / 100, bar.height()),
                   palette_main(PALETTE_GREEN));
    }
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(color565(0x52CB), 1));
    p.drawLine(2, va.top() - 1, width() - 3, va.top() - 1);

    if (!image_.isNull()) {
        // QRect::center() rounds down, which the + 1 makes up for: an area 116 px wide at x = 2
        // has its centre at 59, so a 40 px image starts at 40 and leaves 38 px on each side.
        const QPoint tl(va.center().x() - image_.width() / 2 + 1, va.center().y() - image_.height() / 2 + 1);
        p.drawImage(tl, image_);
    }
    // Narrow tiles elide what does not fit rather than spill over their frame.
    const QFontMetrics fm = fontMetrics();
    p.setPen(title_color_);
    const QRect ta = titleTextArea(fm);
    p.drawText(ta, Qt::AlignCenter, fm.elidedText(title_, Qt::ElideRight, ta.width()));
    p.setPen(active ? color565(0xFA08) : color565(0xFFFF));
    p.drawText(va, Qt::AlignCenter, fm.elidedText(value_, Qt::ElideRight, va.width() - 4));

    if (!badge_.isEmpty()) {
        p.setFont(ui_font_get(10));
        const QRect b(QPoint(2, 2), badgeSize());
        p.setPen(QPen(palette_main(PALETTE_GREY), 1));
        p.setBrush(Qt::NoBrush);
        // A 1 px outline is drawn one pixel past the rectangle's width and height, so the box is
        // shrunk by one to stay inside b.
        p.drawRect(b.adjusted(0, 0, -1, -1));
        p.setPen(palette_main(PALETTE_YELLOW));
        p.drawText(b, Qt::AlignCenter, badge_);
        // Puts the tile's own font back for the P drawn below.
        p.setFont(font());
    }
    if (show_p_) {
        const QRect b = pBadge();
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(p_on_ ? palette_main(PALETTE_RED) : palette_main(PALETTE_GREY));
        p.drawRoundedRect(b, 3, 3);
        p.setPen(Qt::white);
        p.drawText(b, Qt::AlignCenter, QStringLiteral("P"));
    }
}

void ParamTile::mousePressEvent(QMouseEvent*) {
    pressed_ = true;
    update();
}

void ParamTile::mouseReleaseEvent(QMouseEvent* e) {
    if (!pressed_) return;
    pressed_ = false;
    // Letting go outside the tile cancels the tap: nothing toggles and clicked is not emitted.
    if (!rect().contains(e->position().toPoint())) {
        update();
        return;
    }
    // Toggled before the signal, so a slot on clicked already reads the new state. A tile that is
    // not checkable still emits it.
    if (checkable_) checked_ = !checked_;
    update();
    emit clicked();
}
