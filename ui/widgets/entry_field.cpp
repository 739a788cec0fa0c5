/*
 * Shows a text value, or asterisks for a secret one, and reports a left-button tap released inside
 * the field. Values pass through clearValue() before being replaced or destroyed.
 */
#include "ui/widgets/entry_field.h"

#include "app/model/utf8_text.h"

#include <QMouseEvent>

EntryField::EntryField(QWidget* parent, bool secret) : QLabel(parent), secret_(secret) {
    setTextFormat(Qt::PlainText);
    // Grey (0x8410) while disabled: the network page's address fields under DHCP.
    setStyleSheet("QLabel { background: white; color: #202020; border-radius: 6px; padding: 4px; }"
                  "QLabel:disabled { background: #848284; }");
    setMinimumHeight(36);
}

EntryField::~EntryField() {
    clearValue();
}

void EntryField::setValue(const std::string& v) {
    // Assigning straight over the old value could release its buffer with the text still in it.
    clearValue();
    value_ = v;
    // Counted in characters, not bytes: a two-byte UTF-8 letter shows one asterisk.
    setText(secret_ ? QString(int(utf8_length(v)), QChar('*')) : QString::fromStdString(v));
}

void EntryField::clearValue() {
    // A password does not linger in freed memory.
    std::fill(value_.begin(), value_.end(), '\0');
    value_.clear();
    setText(QString());
}

void EntryField::mousePressEvent(QMouseEvent* e) {
    pressed_ = e->button() == Qt::LeftButton;
}

void EntryField::mouseReleaseEvent(QMouseEvent* e) {
    const bool inside = rect().contains(e->position().toPoint());
    if (pressed_ && inside) emit clicked();
    pressed_ = false;
}
