// A custom-drawn tile showing a parameter's title and value, optionally a level bar, an image,
// a small badge and the polarity "P" badge. CHECKED = selected.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

inline constexpr int PARAM_TILE_KIND = 100;
inline constexpr int PARAM_TILE_TEXT_MAX = 23;

// Keeps at most `max_chars` characters (code points, so a Chinese title is never cut mid-character).
QString widget_truncate(const QString& s, int max_chars);

class ParamTile : public QWidget {
    Q_OBJECT
    // The properties let a radio group check the tile like a button.
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
    Q_PROPERTY(bool checkable READ isCheckable WRITE setCheckable)
public:
    explicit ParamTile(QWidget* parent = nullptr);
    static constexpr int kind() { return PARAM_TILE_KIND; }

    void setTitle(const QString& t); // first 23 characters
    void setValue(const QString& t); // first 23 characters
    QString title() const { return title_; }
    QString value() const { return value_; }
    void setBadge(const QString& t);
    QString badge() const { return badge_; }
    void setP(bool on); // shows the P badge, red when on
    void setPShown(bool shown);
    bool pShown() const { return show_p_; }
    bool pOn() const { return p_on_; }
    void setLevel(int percent); // -1 = no bar
    int level() const { return level_; }
    void setImage(const QString& path); // same path does nothing
    QString imagePath() const { return image_path_; }
    void setTitleColor(QColor c);
    void setCheckable(bool on) { checkable_ = on; }
    bool isCheckable() const { return checkable_; }
    void setChecked(bool on);
    bool isChecked() const { return checked_; }
    bool isPressed() const { return pressed_; }
    QRect titleBand() const;
    QRect valueArea() const;
    QRect pBadge() const; // where the P badge is drawn when shown
    QSize sizeHint() const override { return {120, 80}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QRect titleTextArea(const QFontMetrics& fm) const;
    QSize badgeSize() const;

    QString title_ = QStringLiteral("title"), value_ = QStringLiteral("value"), badge_;
    int level_ = -1;
    bool show_p_ = false, p_on_ = false;
    QString image_path_;
    QImage image_;
    QColor title_color_;
    bool checkable_ = true, checked_ = false, pressed_ = false;
};

inline ParamTile* param_tile_create(QWidget* parent) {
    return new ParamTile(parent);
}
inline void param_tile_set_title(ParamTile* t, const QString& s) {
    t->setTitle(s);
}
inline void param_tile_set_value(ParamTile* t, const QString& s) {
    t->setValue(s);
}
inline void param_tile_set_badge(ParamTile* t, const QString& s) {
    t->setBadge(s);
}
inline void param_tile_set_p(ParamTile* t, bool on) {
    t->setP(on);
}
inline void param_tile_set_level(ParamTile* t, int percent) {
    t->setLevel(percent);
}
inline void param_tile_set_image(ParamTile* t, const QString& path) {
    t->setImage(path);
}
