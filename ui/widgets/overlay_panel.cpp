/*
 * Creates the parts of an overlay and keeps them sized through a small event-filter object. The
 * cover follows its parent and the box follows the cover, so one resize of the parent passes down
 * to both. Rows, labels and buttons are then arranged by the flex helpers.
 */
#include "ui/widgets/overlay_panel.h"

#include "ui/framework/resources.h"
#include "ui/framework/ui_util.h"
#include "ui/widgets/button.h"

#include <QEvent>
#include <QLabel>

namespace {

// Keeps the cover at its parent's size and the box centred in it.
class Follow : public QObject {
public:
    // Owned by the widget it watches, so it needs no other owner and is deleted with it.
    Follow(QWidget* watched, QWidget* cover, QWidget* box) : QObject(watched), cover_(cover), box_(box) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show) place(static_cast<QWidget*>(o));
        return false;
    }
    // Serves both uses: the pointer passed as null is skipped. The box gets the middle half in
    // each direction, so a cover of 800 x 480 puts it at 200, 120 with size 400 x 240.
    void place(QWidget* w) {
        if (cover_ && w == cover_->parentWidget()) cover_->setGeometry(w->rect());
        if (box_ && w == box_->parentWidget())
            box_->setGeometry(w->width() / 4, w->height() / 4, w->width() / 2, w->height() / 2);
    }

private:
    QWidget* cover_;
    QWidget* box_;
};

} // namespace

UiBox* overlay_cover_create(QWidget* parent) {
    UiBox* cover = new UiBox(parent);
    cover->bg = ui_color(0x3186);
    // Sized at once, since the filter acts just on a later resize or show of the parent.
    cover->setGeometry(parent->rect());
    cover->hide();
    new Follow(parent, cover, nullptr);
    return cover;
}

UiBox* overlay_box_create(QWidget* cover, int gap) {
    UiBox* box = new UiBox(cover);
    box->bg = ui_color(0x2104);
    box->radius = 12;
    ui_set_pad(box, 12);
    ui_flex(box, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, gap);
    auto* f = new Follow(cover, nullptr, box);
    f->place(cover);
    return box;
}

UiBox* overlay_row_create(QWidget* parent, int gap) {
    UiBox* row = ui_obj_create(parent);
    ui_set_size(row, UI_SIZE_CONTENT, UI_SIZE_CONTENT);
    ui_flex(row, UiFlow::Row, UiAlign::Center, UiAlign::Center, UiAlign::Center, gap);
    return row;
}

QLabel* overlay_label(QWidget* parent, const QString& text, int width, uint16_t color) {
    auto* l = new QLabel(text, parent);
    // Plain text keeps QLabel from interpreting markup in the string.
    l->setTextFormat(Qt::PlainText);
    l->setFont(ui_font_get(20));
    ui_label_color(l, color);
    if (width > 0) l->setFixedWidth(width);
    ui_flex_add(l);
    return l;
}

Button* overlay_button(QWidget* parent, const QString& text, int w, int h) {
    Button* b = button_create(parent);
    ui_flex_add(b);
    if (w > 0)
        ui_set_size(b, w, h);
    else {
        ui_set_size(b, -1, h);
        ui_set_grow(b, 1);
    }
    b->setText(text);
    return b;
}
