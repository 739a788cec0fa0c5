// A value field that opens the text entry when tapped: white rounded box with the text, grey
// (0x8410) and deaf while disabled. A secret field keeps its real text and shows one "*" per
// character.
#pragma once

#include <QString>
#include <QWidget>

class EntryField : public QWidget {
    Q_OBJECT
public:
    explicit EntryField(QWidget* parent = nullptr);
    void setText(const QString& t);
    QString text() const { return text_; }
    // What the field shows: the text, or its stars.
    QString shownText() const;
    void setSecret(bool on);
    bool isSecret() const { return secret_; }
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QString text_;
    bool secret_ = false, pressed_ = false;
};
