// A narrow strip of the overview: the level as text, a small fader with up to two meters beside
// it, the strip's icon at the top right, four group badges down the left and a name box at the
// bottom. A tap anywhere but on the fader knob reports tapped(); a drag of the knob never does.
#pragma once

#include <QColor>
#include <QPoint>
#include <QString>
#include <QWidget>

#include <array>
#include <vector>

class Fader;
class LevelMeter;
class QLabel;
class StripLabel;

class MiniStrip : public QWidget {
    Q_OBJECT
public:
    explicit MiniStrip(QWidget* parent = nullptr);

    Fader* fader() const { return fader_; }
    void setKnobImage(const QString& path);
    // The fader at db and the label's two lines "<text>\ndB".
    void setLevel(float db, const QString& text);
    QString levelText() const;
    void setMeterCount(int n); // 0..2
    int meterCount() const { return int(meters_.size()); }
    void setMeter(int i, int value);
    int meter(int i) const;
    void setName(const QString& t);
    QString name() const;
    void setNameColor(QColor c);
    StripLabel* nameBox() const { return name_; }
    // Badge k (0..3) reads "DCA<k+1>".
    void setBadge(int k, bool shown);
    bool badge(int k) const;
    // The icon recoloured with c at opacity 204; an unchanged request costs nothing.
    void setIcon(const QString& path, QColor c);
    QString iconPath() const { return icon_path_; }
    QSize sizeHint() const override { return {96, 230}; }
    QSize minimumSizeHint() const override { return {96, 150}; }

signals:
    void tapped();

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void place();

    StripLabel* level_;
    Fader* fader_;
    QWidget* meter_box_;
    std::vector<LevelMeter*> meters_;
    StripLabel* name_;
    std::array<StripLabel*, 4> badges_{}; // null until first shown
    QLabel* icon_;
    QString icon_path_;
    QColor icon_color_;
    bool pressed_ = false;
    QPoint press_at_;
};
