/*
 * Builds one mixer channel as a column of level text, tags, pan, fader with meters, and number
 * label. Operator actions go through raise() to one callback, with a code for the part used; the
 * receiver can read the new value from the strip it is given. Setters carry values the other way.
 * The layout places the column, while meters, source map, info label and icon are positioned by
 * hand from the fader, the phantom tag, the pan slider and the strip's size. layoutMeters and
 * placeOverlays must therefore run again when those change, which resizeEvent and eventFilter see
 * to.
 */
#include "ui/widgets/channel_strip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/model/lang.h"
#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "ui/widgets/source_map.h"
#include "ui/widgets/widget_util.h"

namespace {

constexpr int UNIT_FADER = 15; // level words

QString trq(const char* s) {
    return QString::fromUtf8(tr(s));
}

} // namespace

QString channel_strip_pan_text(int v) {
    if (v < 0) return QString::asprintf("L %d%%", -v);
    if (v > 0) return QString::asprintf("R %d%%", v);
    return QStringLiteral("L = R");
}

// Gives x and width of the bars inside a box box_w wide. Mode 1 with 16 px gives 6 px bars at 0
// and 10. Mode 2 with 24 px gives 4 px bars at 0, 6, 14 and 20, the last ending at 24. A narrow
// box can give a width of 0 or less, which layoutMeters raises to 1.
std::vector<MeterSlot> channel_strip_meter_slots(int mode, int box_w) {
    if (mode == 1) {
        const int w = (box_w - 4) / 2;
        return {{0, w}, {w + 4, w}};
    }
    if (mode == 2) {
        // Two stereo pairs: 2 px inside a pair, 4 px between the pairs.
        const int w = (box_w - 8) / 4;
        return {{0, w}, {w + 2, w}, {2 * w + 6, w}, {3 * w + 8, w}};
    }
    return {{4, box_w - 8}};
}

// The order in which widgets are added is their order in the column. The setters at the end must
// come last because they use the labels, fader and meter box made before them.
ChannelStrip::ChannelStrip(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground, false);
    bg_ = color565(0xFFFF);
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(8, 8, 8, 8);
    col->setSpacing(8);

    level_label_ = new StripLabel(QString(), this);
    level_label_->setFont(ui_font_get(16));
    level_label_->setPadding(8);
    level_label_->setColors(color565(0x422A), color565(0xFFE0));
    level_label_->setBorder(1, color565(0x1BD0));
    col->addWidget(level_label_);

    tag_enter_ = new TagButton(trq("进入"), this);
    tag_enter_->setColors(color565(0x738E), palette_main(PALETTE_LIGHT_BLUE), color565(0xFFFF));
    tag_mute_ = new TagButton(trq("静音"), this);
    tag_solo_ = new TagButton(trq("监听"), this);
    tag_phantom_ = new TagButton(QStringLiteral("+48V"), this);
    for (TagButton* t : {tag_mute_, tag_solo_, tag_phantom_}) {
        t->setColors(color565(0x4A49), color565(0xF800), color565(0xFFFF));
        t->setBorder(1, color565(0x0000));
        t->setCheckable(true);
    }
    for (TagButton* t : {tag_enter_, tag_mute_, tag_solo_, tag_phantom_}) {
        QSizePolicy sp(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // A hidden tag keeps its row, so the column does not jump and the overlays still have its
        // place to go by.
        sp.setRetainSizeWhenHidden(true);
        t->setSizePolicy(sp);
        col->addWidget(t);
    }
    connect(tag_enter_, &TagButton::clicked, this, [this] { raise(STRIP_CODE_ENTER); });
    connect(tag_mute_, &TagButton::clicked, this, [this] { raise(STRIP_CODE_MUTE); });
    connect(tag_solo_, &TagButton::clicked, this, [this] { raise(STRIP_CODE_SOLO); });
    connect(tag_phantom_, &TagButton::clicked, this, [this] { raise(STRIP_CODE_PHANTOM); });

    pan_text_ = new StripLabel(channel_strip_pan_text(0), this);
    pan_text_->setFont(ui_font_get(14));
    pan_ = new PanSlider(this);
    pan_->setFixedHeight(30);
    for (QWidget* w : {static_cast<QWidget*>(pan_text_), static_cast<QWidget*>(pan_)}) {
        QSizePolicy sp = w->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        w->setSizePolicy(sp);
        col->addWidget(w);
    }
    connect(pan_, &PanSlider::valueChanged, this, [this](int v) {
        pan_text_->setText(channel_strip_pan_text(v));
        raise(STRIP_CODE_PAN);
    });

    auto* body = new QWidget(this);
    auto* body_col = new QVBoxLayout(body);
    body_col->setContentsMargins(0, 0, 0, 0);
    body_col->setSpacing(0);
    name_label_ = new StripLabel(QStringLiteral("CH"), body);
    name_label_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    name_label_->setFont(ui_font_get(14));
    body_col->addWidget(name_label_);
    auto* fader_row = new QWidget(body);
    auto* row = new QHBoxLayout(fader_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    fader_ = new Fader(fader_row);
    fader_->setPadding(16);
    fader_->setBackgroundVisible(false);
    fader_->setTextColor(color565(0xFFFF));
    fader_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    row->addWidget(fader_, 1);
    meter_box_ = new QWidget(fader_row);
    meter_box_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(meter_box_);
    body_col->addWidget(fader_row, 1);
    col->addWidget(body, 1);
    connect(fader_, &Fader::valueChanged, this, [this](float db) {
        // The text is made from the raw level word and not from db directly, so it shows the value
        // as that word can hold it.
        level_label_->setText(QString::fromStdString(
            format_value(UNIT_FADER, static_cast<uint16_t>(display_to_raw(UNIT_FADER, db)))));
        raise(STRIP_CODE_FADER);
    });
    // From here on a move or resize of the watched widgets ends in placeOverlays, which reads
    // icon_, so nothing may force a layout before icon_ exists.
    fader_->installEventFilter(this);
    meter_box_->installEventFilter(this);
    // The overlays follow the phantom tag and the pan slider wherever the layout puts them.
    tag_phantom_->installEventFilter(this);
    pan_->installEventFilter(this);

    number_label_ = new StripLabel(QStringLiteral("CH"), this);
    number_label_->setFont(ui_font_get(16));
    number_label_->setPadding(4);
    number_color_ = color565(0x7458);
    number_label_->setColors(number_color_, color565(0xFFFF));
    number_label_->installEventFilter(this);
    col->addWidget(number_label_);

    icon_ = new QLabel(this);
    icon_->setAttribute(Qt::WA_TransparentForMouseEvents);
    icon_->hide();

    setTextColor(color565(0x0000));
    setMeters(0);
    setLevel(0);
    resize(100, 260);
}

// Does nothing while no callback is set. This is not QWidget::raise(), which the overlays call by
// its full name for stacking.
void ChannelStrip::raise(int code) {
    if (callback_) callback_(this, code);
}

void ChannelStrip::setBackground(QColor c) {
    bg_ = c;
    if (source_map_) source_map_->setFill(c);
    update();
}

void ChannelStrip::setTextColor(QColor c) {
    pan_text_->setColors(QColor(0, 0, 0, 0), c);
    name_label_->setColors(QColor(0, 0, 0, 0), c);
}

void ChannelStrip::setBorderVisible(bool on) {
    border_ = on;
    update();
}

void ChannelStrip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), bg_);
    if (border_) {
        p.setPen(QPen(palette_main(PALETTE_BLUE), 1));
        // A 1 px outline from drawRect reaches one pixel past the rectangle on the right and
        // bottom. For a strip 100 px wide the shrunk one ends at column 99, still inside.
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

void ChannelStrip::setLevel(float db) {
    fader_->setDb(db);
    level_label_->setText(QString::fromStdString(
        format_value(UNIT_FADER, static_cast<uint16_t>(display_to_raw(UNIT_FADER, db)))));
}

float ChannelStrip::level() const {
    return fader_->db();
}

void ChannelStrip::setMute(bool on) {
    tag_mute_->setChecked(on);
}
void ChannelStrip::setSolo(bool on) {
    tag_solo_->setChecked(on);
}
void ChannelStrip::setPhantom(bool on) {
    tag_phantom_->setChecked(on);
}
bool ChannelStrip::mute() const {
    return tag_mute_->isChecked();
}
bool ChannelStrip::solo() const {
    return tag_solo_->isChecked();
}
bool ChannelStrip::phantom() const {
    return tag_phantom_->isChecked();
}

void ChannelStrip::setPan(int v) {
    pan_->setValue(v);
    // Read back from the slider, so the text matches the value it holds even if that differs from
    // v.
    pan_text_->setText(channel_strip_pan_text(pan_->value()));
}

int ChannelStrip::pan() const {
    return pan_->value();
}

void ChannelStrip::setName(const QString& t) {
    name_label_->setText(t);
}
void ChannelStrip::setNumber(const QString& t) {
    number_label_->setText(t);
}

void ChannelStrip::setNumberColor(QColor bg) {
    number_color_ = bg;
    number_label_->setColors(bg, color565(0xFFFF));
}

// Modes 0, 1 and 2 give 1, 2 and 4 meters; another mode leaves the present ones as they are.
void ChannelStrip::setMeters(int mode) {
    if (mode < 0 || mode > 2) return;
    meter_mode_ = mode;
    const size_t want = mode == 0 ? 1 : mode == 1 ? 2 : 4;
    // Meters go from the end, so those that stay keep their range and value: from mode 2 to mode 0
    // the last three are deleted.
    while (meters_.size() > want) {
        delete meters_.back();
        meters_.pop_back();
    }
    while (meters_.size() < want) {
        auto* m = new LevelMeter(meter_box_);
        m->setRange(0, 100);
        // Silent until the meter service feeds the mixer's levels: never show signal that is not there.
        m->setValue(0);
        m->show();
        meters_.push_back(m);
    }
    layoutMeters();
}

void ChannelStrip::layoutMeters() {
    const int box_w = std::max(0, width() * (meter_mode_ == 2 ? 24 : 16) / 100);
    // A new width causes a resize, which comes back here through eventFilter; leaving an equal
    // width alone ends that loop.
    if (meter_box_->width() != box_w) meter_box_->setFixedWidth(box_w);
    // One pixel past the fader's travel at both ends: travel from 20 to 180 gives top 19 and
    // height 162.
    const int top = fader_->travelTop() - 1;
    const int h = fader_->travelBottom() - fader_->travelTop() + 2;
    // The meter box sits beside the fader in the same row, so fader y = box y.
    const int dy = fader_->y() - meter_box_->y();
    const auto places = channel_strip_meter_slots(meter_mode_, box_w);
    for (size_t i = 0; i < meters_.size() && i < places.size(); ++i)
        meters_[i]->setGeometry(places[i].x, top + dy, std::max(1, places[i].w), std::max(1, h));
}

// A negative index means every meter present now; one past the end changes nothing. Meters added
// later start with the range 0 to 100 again.
void ChannelStrip::setMeterRange(int index, int min, int max) {
    for (size_t i = 0; i < meters_.size(); ++i)
        if (index < 0 || size_t(index) == i) meters_[i]->setRange(min, max);
}

void ChannelStrip::setMeter(int index, int value) {
    for (size_t i = 0; i < meters_.size(); ++i)
        if (index < 0 || size_t(index) == i) meters_[i]->setValue(value);
}

int ChannelStrip::meter(int index) const {
    if (index < 0 || size_t(index) >= meters_.size()) return 0;
    return meters_[size_t(index)]->value();
}

LevelMeter* ChannelStrip::meterWidget(int index) const {
    if (index < 0 || size_t(index) >= meters_.size()) return nullptr;
    return meters_[size_t(index)];
}

// Here a negative index finds no meter and changes nothing, unlike in setMeter.
void ChannelStrip::setMeterVisible(int index, bool on) {
    if (LevelMeter* m = meterWidget(index)) m->setVisible(on);
}

void ChannelStrip::hidePhantom() {
    tag_phantom_->setVisible(false);
}
void ChannelStrip::showPhantom() {
    tag_phantom_->setVisible(true);
}

void ChannelStrip::hidePan() {
    pan_text_->setVisible(false);
    pan_->setVisible(false);
}

void ChannelStrip::showPan() {
    pan_text_->setVisible(true);
    pan_->setVisible(true);
}

void ChannelStrip::setIcon(const QString& path, int recolor_opa, QColor recolor, int zoom) {
    // The same icon again costs no reload. The four values are kept even when the image fails to
    // load, so an equal call then returns here too.
    if (path == icon_path_ && recolor_opa == icon_opa_ && recolor == icon_color_ && zoom == icon_zoom_)
        return;
    icon_path_ = path;
    icon_opa_ = recolor_opa;
    icon_color_ = recolor;
    icon_zoom_ = zoom;
    const QImage img = widget_recolored_file(path, recolor, recolor_opa, zoom);
    if (img.isNull()) {
        icon_->hide();
        return;
    }
    // The icon is a watermark behind the fader: drawn at 60 % so the scale stays readable.
    QImage faded(img.size(), QImage::Format_ARGB32_Premultiplied);
    faded.fill(Qt::transparent);
    QPainter p(&faded);
    p.setOpacity(153 / 255.0);
    p.drawImage(0, 0, img);
    // The painter must let go of the image before it is turned into a pixmap.
    p.end();
    icon_->setPixmap(QPixmap::fromImage(faded));
    icon_->resize(faded.size());
    icon_->show();
    // Must follow show(), because placeOverlays skips a hidden icon.
    placeOverlays();
}

// The map takes over the rows of the phantom tag and the pan, which are hidden but keep their
// size. Of the meters, the first is hidden.
void ChannelStrip::showSources() {
    if (!source_map_) {
        source_map_ = new SourceMap(this);
        source_map_->setFrameStyle(1, color565(0x630C));
        source_map_->setFill(bg_);
    }
    tag_phantom_->setVisible(false);
    pan_text_->setVisible(false);
    pan_->setVisible(false);
    setMeterVisible(0, false);
    source_map_->show();
    source_map_->QWidget::raise();
    placeOverlays();
}

void ChannelStrip::setSources(uint32_t lo, uint32_t hi) {
    if (!source_map_) {
        source_map_ = new SourceMap(this);
        source_map_->setFill(bg_);
        // Sources may arrive before the map is wanted; it stays hidden until showSources.
        source_map_->hide();
    }
    source_map_->set(lo, hi);
    // No source means no frame: lo = 0 and hi = 1 gives a 1 px frame, both 0 gives none.
    source_map_->setFrameStyle((lo | hi) ? 1 : 0, color565(0x630C));
}

void ChannelStrip::showInfo() {
    if (!info_label_) {
        info_label_ = new StripLabel(QString(), this);
        info_label_->setFont(ui_font_get(14));
        info_label_->setPadding(2);
        info_label_->setRadius(4);
        info_label_->setColors(palette_main(PALETTE_LIGHT_GREEN), Qt::black);
    }
    info_label_->show();
    info_label_->QWidget::raise();
    placeOverlays();
}

void ChannelStrip::setInfoText(const QString& t) {
    showInfo();
    info_label_->setText(t);
    // Placed again because the label's height depends on the new text.
    placeOverlays();
}

// Skips overlays that are hidden or still to be created. isHidden() is used because it also gives
// the right answer before the strip itself is shown.
void ChannelStrip::placeOverlays() {
    const QRect ph = tag_phantom_->geometry();
    if (source_map_ && !source_map_->isHidden()) {
        const QRect pan = pan_->geometry();
        source_map_->setGeometry(
            QRect(ph.topLeft(), QPoint(std::max(ph.right(), pan.right()), pan.bottom())));
    }
    if (info_label_ && !info_label_->isHidden()) {
        // Centred at 90 %: in a 200 px strip, 180 px wide at x = 10, and at least as tall as the
        // phantom tag.
        const int w = width() * 90 / 100;
        const int h = std::max(info_label_->sizeHint().height(), ph.height());
        info_label_->setGeometry((width() - w) / 2, ph.top(), w, h);
    }
    if (!icon_->isHidden()) {
        // Inside the padding, 32 px up from the content's bottom: clear of the strip's edge and
        // sitting on the number label rather than slipping under it.
        const QMargins m = layout()->contentsMargins();
        // With the 8 px margin, a 40 px icon in a 260 px strip goes to 260 - 8 - 32 - 40 = 180.
        icon_->move(m.left(), height() - m.bottom() - 32 - icon_->height());
        icon_->lower(); // a watermark behind the fader, not over it
    }
}

void ChannelStrip::resizeEvent(QResizeEvent*) {
    // Tags, pan and picker are 90 % of the strip's width.
    const int w = width() * 90 / 100;
    for (QWidget* t :
         {static_cast<QWidget*>(tag_enter_), static_cast<QWidget*>(tag_mute_),
          static_cast<QWidget*>(tag_solo_), static_cast<QWidget*>(tag_phantom_), static_cast<QWidget*>(pan_)})
        t->setFixedWidth(w);
    layoutMeters();
    placeOverlays();
}

// Moves and resizes are watched but passed on, so the widgets still handle them. Press and release
// on the number label are consumed: a release inside raises its code, one outside is dropped.
bool ChannelStrip::eventFilter(QObject* o, QEvent* e) {
    if ((o == fader_ || o == meter_box_ || o == tag_phantom_ || o == pan_) &&
        (e->type() == QEvent::Resize || e->type() == QEvent::Move)) {
        layoutMeters();
        placeOverlays();
    }
    if (o == number_label_ && e->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(e);
        if (number_label_->rect().contains(me->position().toPoint())) raise(STRIP_CODE_NUMBER);
        return true;
    }
    if (o == number_label_ && e->type() == QEvent::MouseButtonPress) return true;
    return QWidget::eventFilter(o, e);
}
