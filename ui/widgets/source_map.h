// Read-only panel of the channels that feed a bus: IN, OUT and EFX sections whose channel labels
// are shown only when their bit is set in a 64-bit strip mask.
#pragma once

#include <QColor>
#include <QWidget>
#include <cstdint>
#include <vector>

class StripLabel;

// Labels are painted boxes (StripLabel), not style-sheeted QLabels: a layer page holds several
// maps of 56 labels each, and style sheets made building them the slowest part of start-up.
class SourceMap : public QWidget {
    Q_OBJECT
public:
    explicit SourceMap(QWidget* parent = nullptr);

    // Bit i (0..63; 32..63 from the high word) = strip slot i.
    void set(uint32_t lo, uint32_t hi);
    // Re-reads the channel labels (after links or names changed).
    void refreshLabels();
    bool sectionVisible(int section) const; // 0 IN, 1 OUT, 2 EFX
    bool labelVisible(int section, int index) const;
    StripLabel* label(int section, int index) const;
    uint32_t maskLo() const { return lo_; }
    uint32_t maskHi() const { return hi_; }
    void setFrameStyle(int border_w, QColor c); // the strip's picker frame
    void setFill(QColor c);                     // background (default none)
    QSize sizeHint() const override { return {128, 200}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* rows_[3];
    StripLabel* titles_[3];
    std::vector<StripLabel*> labels_[3];
    uint32_t lo_ = 0, hi_ = 0;
    int border_w_ = 0;
    QColor border_, fill_{0, 0, 0, 0};
};

inline SourceMap* source_map_create(QWidget* parent) {
    return new SourceMap(parent);
}
inline void source_map_set(SourceMap* m, uint32_t lo, uint32_t hi) {
    m->set(lo, hi);
}
