#include "platform/qt/edit_box.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPointer>

#include <algorithm>
#include <cstring>

namespace {
QPointer<HostEdit> g_edit;
} // namespace

HostEdit::HostEdit(QWidget* parent) : QLineEdit(parent) {
    setAlignment(Qt::AlignCenter);
    setContextMenuPolicy(Qt::NoContextMenu);
    QFont f = font();
    f.setPixelSize(24);
    setFont(f);
    setStyleSheet("QLineEdit { background: #ffffff; color: #000000; border: 1px solid #808080;"
                  " selection-background-color: #3399ff; }");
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
    bool editing = k == Qt::Key_Backspace || k == Qt::Key_Delete || k == Qt::Key_Left || k == Qt::Key_Right ||
                   k == Qt::Key_Home || k == Qt::Key_End || e->matches(QKeySequence::Copy) ||
                   e->matches(QKeySequence::Undo) || e->text() == ".";
    bool types = !e->text().isEmpty() && e->text().at(0).isPrint();
    // Names and values on the mixer hold 31 characters; refuse more instead of truncating later.
    if (!editing && (types || e->matches(QKeySequence::Paste)) && text().size() >= MAX_CHARS &&
        !hasSelectedText())
        return;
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
