// A clickable image (the pages' back arrow): drawn as is, recoloured while pressed.
#pragma once

#include <QPixmap>
#include <QWidget>

class ImageButton : public QWidget {
    Q_OBJECT
public:
    // path: a resource path ("res/common/img_back.png"); pressed_rgb565: the tint while held.
    ImageButton(const char* path, uint16_t pressed_rgb565, QWidget* parent = nullptr);
    bool isPressed() const { return pressed_; }
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QPixmap normal_, pressed_pm_;
    bool pressed_ = false;
};
