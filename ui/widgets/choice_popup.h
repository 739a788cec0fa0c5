// A full-screen chooser of one among a few (sixteen unless told): a grid of buttons, four to a row
// unless told, with "取消" and "确认" below it. At most one button is chosen. "确认" with a choice reports
// it; "确认" without one, "取消" and a tap on the backdrop beside the grid close the chooser and report
// nothing.
#pragma once

#include <QStringList>
#include <QWidget>

#include <vector>

class Button;

class ChoicePopup : public QWidget {
    Q_OBJECT
public:
    static constexpr int COUNT = 16;
    static constexpr int COLUMNS = 4;

    // Covers its parent and follows its size; hidden until open().
    explicit ChoicePopup(QWidget* parent, int count = COUNT, int columns = COLUMNS);
    int count() const { return int(buttons_.size()); }

    void setText(int i, const QString& t); // i outside 0..count-1 is ignored
    QString text(int i) const;
    // -1 (or anything outside 0..count-1) chooses nothing.
    void setSelected(int i);
    int selected() const { return selected_; }
    // Shows the chooser above its siblings with `preselect` chosen (-1: none).
    void open(int preselect);
    void close();
    // Re-translates the two action buttons (the language is chosen at start).
    void retranslate();

    Button* button(int i) const;
    Button* okButton() const { return ok_; }
    Button* cancelButton() const { return cancel_; }
    QWidget* grid() const { return grid_; }

signals:
    void chosen(int i); // "确认" with button i chosen; the chooser has closed
    void closed();      // closed without a choice

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void accept();
    void dismiss();

    QWidget* grid_;
    std::vector<Button*> buttons_;
    Button* ok_;
    Button* cancel_;
    int selected_ = -1;
    bool backdrop_pressed_ = false;
};
