// Push/toggle button with a centred white caption, drawn as a rounded box. CHECKED and PRESSED
// share one look; a disabled button is drawn faded with a grey caption.
#pragma once

#include <QColor>
#include <QLabel>
#include <QWidget>

class Button : public QWidget {
    Q_OBJECT
    // The page framework's radio groups check and read buttons through this property.
    Q_PROPERTY(bool checked READ isChecked WRITE setChecked)
public:
    explicit Button(QWidget* parent = nullptr);

    // Creates the label on first non-empty text; an empty text hides it (and creates nothing).
    void setText(const QString& t);
    QString text() const;
    QLabel* label() const { return label_; }
    void setCheckable(bool on) { checkable_ = on; }
    bool isCheckable() const { return checkable_; }
    void setChecked(bool on);
    bool isChecked() const { return checked_; }
    bool isPressed() const { return pressed_; }
    void setColors(QColor bg, QColor active_bg); // pages recolour some buttons
    // One border for every state, instead of the faint idle / bright active pair of the default.
    void setBorder(int width, QColor c);
    void setRadius(int r);
    void setFont(const QFont& f);
    QSize sizeHint() const override { return {80, 40}; }

signals:
    void clicked();
    void toggled(bool checked);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QLabel* label_ = nullptr;
    bool checkable_ = false, checked_ = false, pressed_ = false;
    QColor bg_, active_bg_, border_, active_border_;
    int border_w_ = 1, radius_ = 4;
    QFont font_;
    bool font_set_ = false;
};

inline Button* button_create(QWidget* parent) {
    return new Button(parent);
}
inline void button_set_text(Button* b, const QString& t) {
    b->setText(t);
}
template <typename... Args>
void button_set_text_fmt(Button* b, const char* fmt, Args... args) {
    b->setText(QString::asprintf(fmt, args...));
}
