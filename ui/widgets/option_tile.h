// A custom-drawn tile with a title and up to three selectable items (e.g. filter kinds).
#pragma once

#include <QFontMetrics>
#include <QRect>
#include <QString>
#include <QWidget>
#include <cstdint>

inline constexpr int OPTION_TILE_KIND = 101;
inline constexpr int OPTION_TILE_TEXT_MAX = 15;

class OptionTile : public QWidget {
    Q_OBJECT
    // The properties let a radio group check the tile like a button.
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
public:
    explicit OptionTile(QWidget* parent = nullptr);
    static constexpr int kind() { return OPTION_TILE_KIND; }

    void setTitle(const QString& t); // first 15 characters
    QString title() const { return title_; }
    void setItem(int i, const QString& t); // i outside 0..2 is ignored
    QString item(int i) const;
    void setItemValue(int i, int v);
    int itemValue(int i) const;
    void setItemFlag(int i, uint8_t flag);
    uint8_t itemFlag(int i) const;
    void setSelected(int i); // clamped to -1..2
    int selected() const { return selected_; }
    QRect itemArea(int i) const; // hit rectangle; empty outside 0..2
    void setChecked(bool on);
    bool isChecked() const { return checked_; }
    QSize sizeHint() const override { return {136, 80}; }

signals:
    void itemSelected(int i); // operator presses only

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;

private:
    int titleHeight() const;

    struct Item {
        QString text;
        int value = -1;
        uint8_t flag = 0;
    };
    QString title_ = QStringLiteral("title");
    Item items_[3];
    int selected_ = -1;
    bool checked_ = false;
};

// Where item i (0..2) lies in a tile of `size` under its title band of `title_h`: three rows
// across the tile's width while each row still holds a text line of `line_h` with room around it,
// otherwise three columns side by side (a short, wide tile). The rectangles touch, so every point
// below the title band hits an item. Empty outside 0..2.
QRect option_tile_item_rect(QSize size, int title_h, int line_h, int i);

// An item's text as drawn in `width` px: each of its lines (some translations break a filter
// type's name in two) shows whole, or its start and an ellipsis, never a glyph cut in half.
QString option_tile_fit_text(const QString& text, const QFontMetrics& fm, int width);

inline OptionTile* option_tile_create(QWidget* parent) {
    return new OptionTile(parent);
}
inline void option_tile_set_title(OptionTile* t, const QString& s) {
    t->setTitle(s);
}
inline void option_tile_set_item(OptionTile* t, int i, const QString& s) {
    t->setItem(i, s);
}
inline void option_tile_set_item_value(OptionTile* t, int i, int v) {
    t->setItemValue(i, v);
}
inline void option_tile_set_item_flag(OptionTile* t, int i, uint8_t f) {
    t->setItemFlag(i, f);
}
inline void option_tile_set_selected(OptionTile* t, int i) {
    t->setSelected(i);
}
inline int option_tile_get_selected(const OptionTile* t) {
    return t->selected();
}
inline QRect option_tile_item_area(const OptionTile* t, int i) {
    return t->itemArea(i);
}
