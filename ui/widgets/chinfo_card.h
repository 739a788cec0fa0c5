// A compact read-only card summarising one source channel: name, P badge, send level as text
// and bar (two for stereo), one or two meters with a gentle fall, and a mode caption.
#pragma once

#include <QLabel>
#include <QWidget>
#include <cstdint>

class LevelMeter;
class QProgressBar;

// Next meter value: falls by at most 5 per update, jumps up at once.
int chinfo_meter_next(int current, int target);

class ChinfoCard : public QWidget {
    Q_OBJECT
public:
    explicit ChinfoCard(QWidget* parent = nullptr);

    void setName(const QString& t);
    void setMode(const QString& t);
    void setLevel(bool second, float db); // second is ignored on a mono card
    void setMeter(bool second, uint8_t raw);
    void setStereo(bool on);
    bool stereo() const { return stereo_; }
    void showSecondMeter(bool on);
    void setP(bool on); // the polarity / "P" mark of the send
    // The card's background: the channel info page paints each kind of source its own colour.
    void setColor(const QColor& c);
    QColor color() const { return color_; }

    QLabel* nameLabel() const { return name_label_; }
    QLabel* modeLabel() const { return mode_label_; }
    QLabel* levelLabel(bool second) const { return second ? level_label2_ : level_label_; }
    int barValue(bool second) const;
    LevelMeter* meter(bool second) const { return second ? meter2_ : meter1_; }
    QWidget* pBadge() const { return p_badge_; }
    QSize sizeHint() const override { return {100, 140}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QLabel* name_label_;
    QLabel* p_badge_;
    QLabel* level_label_;
    QLabel* level_label2_ = nullptr;
    QProgressBar* bar1_;
    QProgressBar* bar2_ = nullptr;
    LevelMeter* meter1_;
    LevelMeter* meter2_;
    QLabel* mode_label_;
    QWidget* body_;
    QWidget* level_row_;
    QColor color_;
    bool stereo_ = false;
};

inline ChinfoCard* chinfo_card_create(QWidget* parent) {
    return new ChinfoCard(parent);
}
inline void chinfo_card_set_name(ChinfoCard* c, const QString& t) {
    c->setName(t);
}
inline void chinfo_card_set_mode(ChinfoCard* c, const QString& t) {
    c->setMode(t);
}
inline void chinfo_card_set_level(ChinfoCard* c, bool second, float db) {
    c->setLevel(second, db);
}
inline void chinfo_card_set_meter(ChinfoCard* c, bool second, uint8_t raw) {
    c->setMeter(second, raw);
}
inline void chinfo_card_set_stereo(ChinfoCard* c, bool on) {
    c->setStereo(on);
}
inline void chinfo_card_set_color(ChinfoCard* c, const QColor& color) {
    c->setColor(color);
}
inline void chinfo_card_show_second_meter(ChinfoCard* c, bool on) {
    c->showSecondMeter(on);
}
