// A flat text box (background, optional 1 px border, padding, aligned text) painted directly.
// The strip shows several per channel and a page shows dozens of strips: style sheets cost too
// much per repaint for that.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class StripLabel : public QWidget {
    Q_OBJECT
public:
    explicit StripLabel(const QString& text = {}, QWidget* parent = nullptr);

    void setText(const QString& t);
    QString text() const { return text_; }
    void setColors(QColor bg, QColor fg);
    void setBorder(int width, QColor c);
    void setPadding(int px);
    void setAlignment(Qt::Alignment a);
    void setRadius(int r);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString text_;
    QColor bg_{0, 0, 0, 0}, fg_{Qt::white}, border_;
    int border_w_ = 0, pad_ = 0, radius_ = 0;
    Qt::Alignment align_ = Qt::AlignCenter;
};
