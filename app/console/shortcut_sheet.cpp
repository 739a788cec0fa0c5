// The F1 sheet: every row of the shortcut table, key and caption, on a dimmed screen.
#include "app/console/shortcuts.h"

#include "app/model/lang.h"
#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Both handlers accept the event, so it does not travel on to the page beneath. They hide at once
// and delete later, because the sheet must not be destroyed inside its own event handler.
class Sheet : public UiBox {
public:
    explicit Sheet(QWidget* parent) : UiBox(parent) {}

protected:
    void mousePressEvent(QMouseEvent* e) override {
        e->accept();
        deleteLater();
        hide();
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (e->key() != Qt::Key_Escape) return UiBox::keyPressEvent(e);
        e->accept();
        deleteLater();
        hide();
    }
};

// The pointer clears itself when the sheet is destroyed, also when its parent deletes it, so no
// path that closes the sheet has to reset it.
QPointer<Sheet> g_sheet;

// Plain text is forced because a label would otherwise guess, and could read a "<" in a key name
// as markup.
QLabel* text(const QString& s, QWidget* parent, int size, const QColor& color) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(s);
    l->setFont(ui_font_get(size));
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

} // namespace

// A tapped sheet lives on, hidden, until its deferred deletion runs; the visibility test keeps
// callers from taking it for an open one.
QWidget* shortcut_sheet() {
    return g_sheet && g_sheet->isVisible() ? g_sheet.data() : nullptr;
}

void shortcut_sheet_toggle() {
    if (g_sheet) {
        g_sheet->hide();
        g_sheet->deleteLater();
        // Cleared by hand since deleteLater has not run yet; the next toggle then builds a new
        // sheet.
        g_sheet = nullptr;
        return;
    }
    QWidget* screen = ui_screen();
    if (!screen) return;
    auto* back = new Sheet(screen);
    // Alpha 204 of 255 leaves the page behind showing through at 20 %.
    back->bg = QColor(0, 0, 0, 204);
    back->setGeometry(screen->rect());
    back->setProperty("ui_ignore_layout", true);
    auto* outer = new QVBoxLayout(back);
    auto* panel = new UiBox(back);
    panel->bg = ui_color(0x2124);
    panel->radius = 8;
    panel->border_width = 1;
    panel->border_color = ui_color(0x632C);
    outer->addWidget(panel, 0, Qt::AlignCenter);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(40, 24, 40, 24);
    col->setSpacing(16);
    const bool en = ui_is_english();
    col->addWidget(text(QString::fromUtf8(en ? "Keyboard shortcuts" : "快捷键"), panel, 30, Qt::white), 0,
                   Qt::AlignHCenter);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(40);
    grid->setVerticalSpacing(6);
    int row = 0;
    for (const Shortcut& s : shortcuts()) {
        const QString key = QKeySequence(s.key).toString(QKeySequence::NativeText);
        grid->addWidget(text(key, panel, 20, ui_color(0x07E0)), row, 0);
        grid->addWidget(text(QString::fromUtf8(en ? s.caption_en : s.caption_zh), panel, 20, Qt::white), row,
                        1);
        ++row;
    }
    col->addLayout(grid);
    col->addWidget(text(QString::fromUtf8(en ? "F1 or a tap closes this list" : "按 F1 或轻触关闭"), panel,
                        16, ui_color(0xA514)),
                   0, Qt::AlignHCenter);
    back->show();
    back->raise();
    // Without the focus, Escape would not reach keyPressEvent.
    back->setFocus(Qt::OtherFocusReason);
    g_sheet = back;
}
