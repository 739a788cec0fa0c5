// A selectable tile with a title and a coloured value bar. Its CHECKED-or-PRESSED state is
// copied to the title and the bar so that they recolour with it.
#pragma once

#include <QLabel>
#include <QWidget>

class TitleTile : public QWidget {
    Q_OBJECT
    // The properties let a radio group check the tile like a button.
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
    Q_PROPERTY(bool checkable READ isCheckable WRITE setCheckable)
public:
    explicit TitleTile(QWidget* parent = nullptr);

    void setTitle(const QString& t);
    void setValue(const QString& t); // empty hides the value label
    QString title() const;
    QString value() const;
    void setCheckable(bool on) { checkable_ = on; }
    bool isCheckable() const { return checkable_; }
    void setChecked(bool on);
    bool isChecked() const { return checked_; }
    bool isPressed() const { return pressed_; }
    bool active() const { return checked_ || pressed_; } // what the children show as CHECKED
    QLabel* titleLabel() const { return title_label_; }
    QLabel* valueLabel() const { return value_label_; }
    QWidget* valueBar() const { return value_bar_; }
    QSize sizeHint() const override { return {100, 60}; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void syncChildren();

    QWidget* title_box_;
    QLabel* title_label_;
    QWidget* value_bar_;
    QLabel* value_label_;
    bool checkable_ = false, checked_ = false, pressed_ = false;
};

inline TitleTile* title_tile_create(QWidget* parent) {
    return new TitleTile(parent);
}
inline void title_tile_set_title(TitleTile* t, const QString& s) {
    t->setTitle(s);
}
inline void title_tile_set_value(TitleTile* t, const QString& s) {
    t->setValue(s);
}
