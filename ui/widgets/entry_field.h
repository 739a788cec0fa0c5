// A tappable value field of the settings screens: white background, radius 6, padding 4, dark plain
// text. A tap (press and release inside) emits clicked. A secret field holds its text and shows one
// "*" per character; the text is wiped when cleared.
#pragma once

#include <QLabel>

#include <string>

class EntryField : public QLabel {
    Q_OBJECT
public:
    explicit EntryField(QWidget* parent = nullptr, bool secret = false);
    ~EntryField() override;
    void setValue(const std::string& v);
    const std::string& value() const { return value_; }
    void clearValue();

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    bool secret_;
    bool pressed_ = false;
    std::string value_;
};
