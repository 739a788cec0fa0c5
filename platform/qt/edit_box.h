// The native single-line edit box the text entry lays over the object being edited.
// Enter commits, Escape cancels, no context menu. The text never grows past 31 bytes of UTF-8
// (what a name or value holds on the mixer), cut on whole characters for typing, pasting and
// input methods alike.
#pragma once

#include <QLineEdit>

#include <cstddef>
#include <functional>

class HostEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit HostEdit(QWidget* parent);
    std::function<void()> on_commit;
    std::function<void()> on_cancel;
    static constexpr int MAX_BYTES = 31;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
};

// Created on first use as a hidden child of `window` (the screen).
HostEdit* host_edit_create(QWidget* window);
HostEdit* host_edit();
// Moves and sizes the box (at least one text line high), sets the text, selects all, focuses.
void host_edit_show(int x, int y, int w, int h, const char* text);
void host_edit_hide();
// Copies at most size - 1 bytes of UTF-8 and a NUL; returns the number of bytes copied.
size_t host_edit_get_text(char* buf, size_t size);
void host_edit_reset();
