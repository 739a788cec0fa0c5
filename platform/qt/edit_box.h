// The native single-line edit box the text entry lays over the object being edited.
// Enter commits, Escape cancels, no context menu. The text never grows past its byte limit of
// UTF-8 (31 unless told: what a name holds on the mixer), cut on whole characters for typing,
// pasting and input methods alike.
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
    // The limit until the next change; LONG_BYTES is the most the text entry hands over.
    static constexpr int LONG_BYTES = 255;
    void setMaxBytes(int n) { max_bytes_ = n; }
    int maxBytes() const { return max_bytes_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    int max_bytes_ = MAX_BYTES;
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
