// A drop-down chooser: a box showing the chosen option and an arrow that turns over while the
// list is open. The list opens below the box, above everything else in the window; tapping an
// option chooses it, tapping anywhere else closes the list. Options are operator or mixer texts
// and are drawn as plain text.
#pragma once

#include <QColor>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class DropDown : public QWidget {
    Q_OBJECT
public:
    explicit DropDown(QWidget* parent = nullptr);
    ~DropDown() override;
    // Keeps the selection while it is still in range, otherwise selects nothing.
    void setOptions(const QStringList& options);
    QStringList options() const { return options_; }
    // Selects without the chosen signal; out of range selects nothing.
    void setSelected(int i);
    int selected() const { return selected_; }
    QString selectedText() const;

    void open();
    void close();
    bool isOpen() const;
    // The open list (nullptr when closed) and where option i lies in it.
    QWidget* list() const;
    QRect optionRect(int i) const;
    int rowHeight() const { return row_h_; }

    void setColors(QColor bg, QColor text);
    QSize sizeHint() const override { return {200, 48}; }

signals:
    void chosen(int i); // the operator chose option i; the list has closed

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    friend class DropDownList;
    void pick(int i);

    QStringList options_;
    int selected_ = -1;
    int row_h_ = 44;
    bool pressed_ = false;
    QColor bg_, text_;
    // The list is a child of the window, which may go first when everything is torn down.
    QPointer<class DropDownList> list_;
};

// Where an arrow pointing down turns while the list is open (degrees).
inline int drop_down_arrow_angle(bool open) {
    return open ? 180 : 0;
}
