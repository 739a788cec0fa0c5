// The vertical mixer strip of the console pages: level readout, the four tag buttons, pan,
// name, a fader with one, two or four meters spanning its scale, the number label and an icon.
// Every operator action raises the callback with a code; the page maps codes to parameters.
#pragma once

#include <QColor>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

#include "ui/widgets/fader.h"
#include "ui/widgets/level_meter.h"
#include "ui/widgets/pan_slider.h"
#include "ui/widgets/strip_label.h"
#include "ui/widgets/tag_button.h"

class SourceMap;

enum ChannelStripCode {
    STRIP_CODE_ENTER = 1,
    STRIP_CODE_MUTE = 2,
    STRIP_CODE_SOLO = 3,
    STRIP_CODE_PHANTOM = 4,
    STRIP_CODE_NUMBER = 5,
    STRIP_CODE_PAN = 6,
    STRIP_CODE_FADER = 7,
};

// "L 37%", "L = R", "R 100%".
QString channel_strip_pan_text(int v);

struct MeterSlot {
    int x, w;
};
// Meter x positions and widths inside the meter box for mode 0/1/2 (box width in px).
std::vector<MeterSlot> channel_strip_meter_slots(int mode, int box_w);

class ChannelStrip : public QWidget {
    Q_OBJECT
public:
    using Callback = std::function<void(ChannelStrip*, int code)>;

    explicit ChannelStrip(QWidget* parent = nullptr);

    void setCallback(Callback cb) { callback_ = std::move(cb); }
    void setLevel(float db);
    float level() const;
    void setMute(bool on);
    void setSolo(bool on);
    void setPhantom(bool on);
    bool mute() const;
    bool solo() const;
    bool phantom() const;
    void setPan(int v);
    int pan() const;
    void setName(const QString& t);
    void setNumber(const QString& t);
    void setNumberColor(QColor bg); // layer pages colour the number label per strip kind
    void setBackground(QColor c);   // default 0xFFFF; the layer page uses 0x3186
    void setTextColor(QColor c);    // pan text and name
    void setBorderVisible(bool on); // 1 px frame (default on)
    void setMeters(int mode);       // 0 one, 1 two, 2 four
    int meterMode() const { return meter_mode_; }
    int meterCount() const { return static_cast<int>(meters_.size()); }
    void setMeterRange(int index, int min, int max); // index -1 = all
    void setMeter(int index, int value);             // index -1 = all
    int meter(int index) const;                      // 0 when there is no such meter
    LevelMeter* meterWidget(int index) const;
    void setMeterVisible(int index, bool on);
    void hidePhantom();
    void showPhantom();
    void hidePan();
    void showPan();
    // Icon from a resource path; recolour opacity 0..255 with `recolor`; zoom 256 = 1:1.
    void setIcon(const QString& path, int recolor_opa, QColor recolor, int zoom = 256);
    QString iconPath() const { return icon_path_; }
    void showSources();
    void setSources(uint32_t mask_lo, uint32_t mask_hi);
    SourceMap* sourceMap() const { return source_map_; }
    void showInfo();
    void setInfoText(const QString& t);
    StripLabel* infoLabel() const { return info_label_; }

    Fader* fader() const { return fader_; }
    PanSlider* panSlider() const { return pan_; }
    TagButton* tagEnter() const { return tag_enter_; }
    TagButton* tagMute() const { return tag_mute_; }
    TagButton* tagSolo() const { return tag_solo_; }
    TagButton* tagPhantom() const { return tag_phantom_; }
    StripLabel* levelLabel() const { return level_label_; }
    StripLabel* panText() const { return pan_text_; }
    StripLabel* nameLabel() const { return name_label_; }
    StripLabel* numberLabel() const { return number_label_; }
    QWidget* meterBox() const { return meter_box_; }
    QSize sizeHint() const override { return {100, 260}; }

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void raise(int code);
    void layoutMeters();
    void placeOverlays();

    StripLabel* level_label_;
    TagButton *tag_enter_, *tag_mute_, *tag_solo_, *tag_phantom_;
    StripLabel* pan_text_;
    PanSlider* pan_;
    StripLabel* name_label_;
    Fader* fader_;
    QWidget* meter_box_;
    std::vector<LevelMeter*> meters_;
    StripLabel* number_label_;
    QLabel* icon_;
    QString icon_path_;
    int icon_opa_ = -1, icon_zoom_ = 256;
    QColor icon_color_;
    SourceMap* source_map_ = nullptr;
    StripLabel* info_label_ = nullptr;
    int meter_mode_ = 0;
    QColor bg_, number_color_;
    bool border_ = true;
    Callback callback_;
};

// The design's names.
inline ChannelStrip* channel_strip_create(QWidget* parent) {
    return new ChannelStrip(parent);
}
inline void channel_strip_set_callback(ChannelStrip* s, ChannelStrip::Callback cb) {
    s->setCallback(std::move(cb));
}
inline void channel_strip_set_level(ChannelStrip* s, float db) {
    s->setLevel(db);
}
inline float channel_strip_get_level(const ChannelStrip* s) {
    return s->level();
}
inline void channel_strip_set_mute(ChannelStrip* s, bool on) {
    s->setMute(on);
}
inline void channel_strip_set_solo(ChannelStrip* s, bool on) {
    s->setSolo(on);
}
inline void channel_strip_set_phantom(ChannelStrip* s, bool on) {
    s->setPhantom(on);
}
inline bool channel_strip_get_mute(const ChannelStrip* s) {
    return s->mute();
}
inline bool channel_strip_get_solo(const ChannelStrip* s) {
    return s->solo();
}
inline bool channel_strip_get_phantom(const ChannelStrip* s) {
    return s->phantom();
}
inline void channel_strip_set_pan(ChannelStrip* s, int v) {
    s->setPan(v);
}
inline int channel_strip_get_pan(const ChannelStrip* s) {
    return s->pan();
}
inline void channel_strip_set_name(ChannelStrip* s, const QString& t) {
    s->setName(t);
}
inline void channel_strip_set_number(ChannelStrip* s, const QString& t) {
    s->setNumber(t);
}
inline void channel_strip_set_meters(ChannelStrip* s, int mode) {
    s->setMeters(mode);
}
inline void channel_strip_set_meter_range(ChannelStrip* s, int i, int min, int max) {
    s->setMeterRange(i, min, max);
}
inline void channel_strip_set_meter(ChannelStrip* s, int i, int v) {
    s->setMeter(i, v);
}
inline int channel_strip_get_meter(const ChannelStrip* s, int i) {
    return s->meter(i);
}
inline void channel_strip_hide_phantom(ChannelStrip* s) {
    s->hidePhantom();
}
inline void channel_strip_show_phantom(ChannelStrip* s) {
    s->showPhantom();
}
inline void channel_strip_hide_pan(ChannelStrip* s) {
    s->hidePan();
}
inline void channel_strip_set_icon(ChannelStrip* s, const QString& path, int opa, QColor c, int zoom) {
    s->setIcon(path, opa, c, zoom);
}
inline void channel_strip_show_sources(ChannelStrip* s) {
    s->showSources();
}
inline void channel_strip_set_sources(ChannelStrip* s, uint32_t lo, uint32_t hi) {
    s->setSources(lo, hi);
}
// The layer and output pages' "channel picker" selection: the mask shown by the source map
// (show it first with channel_strip_show_sources).
inline void channel_strip_picker_select(ChannelStrip* s, uint32_t lo, uint32_t hi) {
    s->setSources(lo, hi);
}
inline void channel_strip_show_info(ChannelStrip* s) {
    s->showInfo();
}
inline void channel_strip_set_info_text(ChannelStrip* s, const QString& t) {
    s->setInfoText(t);
}
