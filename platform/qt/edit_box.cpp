#include "platform/qt/edit_box.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QValidator>

#include <algorithm>
#include <cstring>

namespace {
QPointer<HostEdit> g_edit;

// Removes the code point that ends at pos (a surrogate pair counts as one).
int remove_before(QString& s, int pos) {
    int n = pos >= 2 && s[pos - 1].isLowSurrogate() && s[pos - 2].isHighSurrogate() ? 2 : 1;
    s.remove(pos - n, n);
    return n;
}

// Keeps the text within the mixer's byte limit on whole characters. What was just typed, pasted
// or composed sits before the cursor, so that is what gets shortened; text that was already there
// stays as it is.
class ByteLimit : public QValidator {
public:
    explicit ByteLimit(HostEdit* edit) : QValidator(edit), edit_(edit) {}
    State validate(QString& s, int& pos) const override {
        while (s.toUtf8().size() > edit_->maxBytes()) {
            if (pos > 0)
                pos -= remove_before(s, pos);
            else
                remove_before(s, int(s.size()));
        }
        return Acceptable;
    }

private:
    HostEdit* edit_;
};

} // namespace

HostEdit::HostEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignCenter);
    setContextMenuPolicy(Qt::NoContextMenu);
    QFont f = font();
    f.setPixelSize(24);
    setFont(f);
    setStyleSheet("QLineEdit { background: #ffffff; color: #000000; border: 1px solid #808080;"
                  " selection-background-color: #3399ff; }");
    setValidator(new ByteLimit(this));
    hide();
}

void HostEdit::keyPressEvent(QKeyEvent* e) {
    int k = e->key();
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (on_commit) on_commit();
        return;
    }
    if (k == Qt::Key_Escape) {
        if (on_cancel) on_cancel();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void HostEdit::contextMenuEvent(QContextMenuEvent* e) {
    e->accept();
}

HostEdit* host_edit_create(QWidget* window) {
    if (!g_edit && window) g_edit = new HostEdit(window);
    return g_edit;
}

HostEdit* host_edit() {
    return g_edit;
}

void host_edit_show(int x, int y, int w, int h, const char* text) {
    if (!g_edit) return;
    int min_h = g_edit->fontMetrics().height() + 8;
    g_edit->setGeometry(x, y, w, std::max(h, min_h));
    g_edit->setText(QString::fromUtf8(text ? text : ""));
    g_edit->show();
    g_edit->raise();
    g_edit->selectAll();
    g_edit->setFocus(Qt::OtherFocusReason);
}

void host_edit_hide() {
    if (g_edit) g_edit->hide();
}

size_t host_edit_get_text(char* buf, size_t size) {
    if (!buf || size == 0) return 0;
    buf[0] = 0;
    if (!g_edit) return 0;
    QByteArray u = g_edit->text().toUtf8();
    size_t n = std::min(size_t(u.size()), size - 1);
    // Never end in the middle of a UTF-8 sequence.
    while (n > 0 && n < size_t(u.size()) && (uint8_t(u[qsizetype(n)]) & 0xC0) == 0x80) --n;
    std::memcpy(buf, u.constData(), n);
    buf[n] = 0;
    return n;
}

void host_edit_reset() {
    if (g_edit) delete g_edit.data();
    g_edit = nullptr;
}
