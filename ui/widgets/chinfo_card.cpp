/*
 * Builds a compact card from nested layouts: a header with name and badge, a row of level texts, a
 * body of bars and meters, and a caption. Setters push values straight into the child widgets.
 * Levels pass through the raw send unit before being shown, and meter readings pass through a fall
 * limiter that uses the meter's own value as its state. The second level text and bar do not exist
 * until the card is first switched to stereo, so the methods that touch them check for that first.
 */
#include "ui/widgets/chinfo_card.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/model/param_attr.h"
#include "app/model/param_format.h"
#include "ui/widgets/level_meter.h"
#include "ui/widgets/widget_util.h"

namespace {

constexpr int UNIT_SEND = 16; // send level words

// The card's level bars: a thin vertical bar with a white hairline frame.
QProgressBar* make_bar(QWidget* parent) {
    auto* b = new QProgressBar(parent);
    b->setOrientation(Qt::Vertical);
    b->setRange(0, 100);
    b->setValue(50);
    b->setTextVisible(false);
    b->setFixedWidth(8);
    b->setStyleSheet(
        QStringLiteral("QProgressBar{border:1px solid rgba(255,255,255,76);background:transparent;}"
                       "QProgressBar::chunk{background:%1;}")
            .arg(widget_css(color565(0x9EDF))));
    return b;
}

// Goes from dB to the raw word and back to text, so the label shows the value the parameter can
// hold rather than the exact float passed in.
QString level_text(float db) {
    return QString::fromStdString(
        format_value(UNIT_SEND, static_cast<uint16_t>(display_to_raw(UNIT_SEND, db))));
}

} // namespace

// From 60, a target of 20 gives 55, a target of 58 gives 58 (not below the target), and a target
// of 90 gives 90 at once.
int chinfo_meter_next(int current, int target) {
    return std::max(current - 5, target);
}

ChinfoCard::ChinfoCard(QWidget* parent) : QWidget(parent), color_(color565(0x9556)) {
    auto* col = new QVBoxLayout(this);
    col->setContentsMargins(2, 2, 2, 2);
    col->setSpacing(2);

    auto* header = new QWidget(this);
    header->setAttribute(Qt::WA_StyledBackground);
    header->setStyleSheet(QStringLiteral("background:black;"));
    // Mouse events over the header go to the card itself, so a tap on the name still counts as a
    // tap on the card.
    header->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* hrow = new QHBoxLayout(header);
    hrow->setContentsMargins(2, 2, 2, 2);
    hrow->setSpacing(2);
    name_label_ = new QLabel(QStringLiteral("CH1"), header);
    // Plain text keeps a name containing markup characters literal; the label's default format
    // would detect and render rich text.
    name_label_->setTextFormat(Qt::PlainText);
    name_label_->setWordWrap(true);
    name_label_->setFont(ui_font_get(14));
    name_label_->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    hrow->addWidget(name_label_, 1);
    p_badge_ = new QLabel(QStringLiteral("P"), header);
    p_badge_->setAlignment(Qt::AlignCenter);
    p_badge_->setMinimumWidth(14);
    p_badge_->setFont(ui_font_get(12));
    p_badge_->setStyleSheet(
        QStringLiteral("color:white;background:%1;padding:0 2px;").arg(widget_css(color565(0xF800))));
    p_badge_->hide();
    hrow->addWidget(p_badge_, 0, Qt::AlignTop);
    col->addWidget(header);

    level_row_ = new QWidget(this);
    // Stacked: two "-119.9dB" texts at 18 px do not fit side by side on a 100 px card.
    auto* lrow = new QVBoxLayout(level_row_);
    lrow->setContentsMargins(0, 0, 0, 0);
    lrow->setSpacing(2);
    level_label_ = new QLabel(QStringLiteral("-119.9dB"), level_row_);
    level_label_->setFont(ui_font_get(18));
    level_label_->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    lrow->addWidget(level_label_);
    col->addWidget(level_row_);

    body_ = new QWidget(this);
    auto* brow = new QHBoxLayout(body_);
    brow->setContentsMargins(0, 0, 0, 0);
    brow->setSpacing(2);
    bar1_ = make_bar(body_);
    brow->addWidget(bar1_);
    meter1_ = new LevelMeter(body_);
    meter2_ = new LevelMeter(body_);
    for (LevelMeter* m : {meter1_, meter2_}) {
        m->setRange(0, 120);
        m->setValue(20);
        m->setFixedWidth(8);
        m->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        brow->addWidget(m);
    }
    // The second meter exists from the start and is only hidden; setStereo() does not touch it,
    // showSecondMeter() does.
    meter2_->hide();
    brow->addStretch(1);
    col->addWidget(body_, 1);

    mode_label_ = new QLabel(QStringLiteral("CUSTOM"), this);
    mode_label_->setTextFormat(Qt::PlainText);
    mode_label_->setFont(ui_font_get(14));
    mode_label_->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
    col->addWidget(mode_label_);
    resize(100, 140);
}

void ChinfoCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), color_);
}

void ChinfoCard::mouseReleaseEvent(QMouseEvent* e) {
    // A press that slides off the card and is released outside is not a click.
    if (rect().contains(e->position().toPoint())) emit clicked();
}

void ChinfoCard::setName(const QString& t) {
    name_label_->setText(t);
}
void ChinfoCard::setMode(const QString& t) {
    mode_label_->setText(t);
}

void ChinfoCard::setColor(const QColor& c) {
    if (color_ == c) return;
    color_ = c;
    update();
}

void ChinfoCard::setP(bool on) {
    p_badge_->setVisible(on);
}

// The early return also protects the pointers below, which are null until the first
// setStereo(true). Back in mono the second bar and text keep their last values, and updates for
// them are dropped.
void ChinfoCard::setLevel(bool second, float db) {
    if (second && !stereo_) return;
    const uint16_t raw = static_cast<uint16_t>(display_to_raw(UNIT_SEND, db));
    QProgressBar* bar = second ? bar2_ : bar1_;
    QLabel* label = second ? level_label2_ : level_label_;
    bar->setValue(param_percent(UNIT_SEND, raw));
    label->setText(level_text(db));
}

// Gives -1 while the second bar has never been created; after a return to mono it still reports
// that bar's last value.
int ChinfoCard::barValue(bool second) const {
    const QProgressBar* b = second ? bar2_ : bar1_;
    return b ? b->value() : -1;
}

// Each call is one step of the fall, so the fall speed depends on how often the caller delivers
// readings: from 60 down to a steady target of 20 takes eight calls. Works on the second meter
// even while it is hidden.
void ChinfoCard::setMeter(bool second, uint8_t raw) {
    LevelMeter* m = second ? meter2_ : meter1_;
    m->setValue(chinfo_meter_next(m->value(), meter_level(raw) * 10));
}

void ChinfoCard::setStereo(bool on) {
    // Created once, on the first switch to stereo; later switches only show or hide the same
    // widgets. The casts rely on the layout types the constructor gave level_row_ and body_.
    if (on && !level_label2_) {
        level_label2_ = new QLabel(QStringLiteral("-119.9dB"), level_row_);
        level_label2_->setFont(ui_font_get(18));
        level_label2_->setStyleSheet(QStringLiteral("color:white;background:transparent;"));
        static_cast<QVBoxLayout*>(level_row_->layout())->addWidget(level_label2_);
        bar2_ = make_bar(body_);
        // Index 1 puts the bar right after the first one and before the meters.
        static_cast<QHBoxLayout*>(body_->layout())->insertWidget(1, bar2_);
    }
    stereo_ = on;
    if (level_label2_) level_label2_->setVisible(on);
    if (bar2_) bar2_->setVisible(on);
}

void ChinfoCard::showSecondMeter(bool on) {
    meter2_->setVisible(on);
}
