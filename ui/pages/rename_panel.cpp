/*
 * Lets the operator rename a strip and pick its icon in a modal panel over the screen, holding
 * both choices until OK. rename_panel_open closes an earlier panel, creates the shared Panel
 * record, has build make the widgets, then fills in the strip's present name and icon. Taps on
 * cells and the text entry change that record alone; store writes it to the strip and closes. The
 * widgets belong to the dimming layer and the record to g_panel, so rename_panel_close lets go of
 * both.
 */
#include "ui/pages/rename_panel.h"

#include "app/model/lang.h"
#include "app/model/strips.h"
#include "app/model/utf8_text.h"
#include "app/protocol/datacenter.h"
#include "app/protocol/panel.h"
#include "app/protocol/strip_state.h"
#include "app/protocol/undo_journal.h"
#include "ui/framework/colors.h"
#include "ui/framework/open_names.h"
#include "ui/framework/resources.h"
#include "ui/framework/text_entry.h"
#include "ui/framework/ui_util.h"
#include "ui/widgets/button.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/image_button.h"
#include "ui/widgets/title_tile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The typed name is kept up to this many bytes (the mixer's store keeps fewer: 31).
constexpr size_t PENDING_NAME_MAX = 64;
constexpr int CELL_W = 86;
constexpr int PANEL_MARGIN = 40; // space kept free above and below the panel

// Calls fn for a press and release inside the watched widget.
class TapFilter : public QObject {
public:
    // The watched widget becomes the parent, so the filter is deleted along with it and needs no
    // other owner.
    TapFilter(QWidget* w, std::function<void()> fn) : QObject(w), fn_(std::move(fn)) {
        w->installEventFilter(this);
    }

protected:
    // Remembers a press and fires on the release if the pointer is still inside; dragging out
    // before letting go cancels the tap. Returning false lets the widget handle the events too.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::MouseButtonPress) pressed_ = true;
        if (e->type() == QEvent::MouseButtonRelease && pressed_) {
            pressed_ = false;
            auto* w = static_cast<QWidget*>(o);
            if (w->rect().contains(static_cast<QMouseEvent*>(e)->position().toPoint())) fn_();
        }
        return false;
    }

private:
    std::function<void()> fn_;
    bool pressed_ = false;
};

// The dimming layer: the screen's size, swallowing every tap that misses the panel.
class Layer : public UiBox {
public:
    explicit Layer(QWidget* screen) : UiBox(screen) {
        setGeometry(screen->rect());
        screen->installEventFilter(this);
        bg = QColor(0, 0, 0, 127);
        setAttribute(Qt::WA_NoMousePropagation);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }

protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

// One icon choice. icon is the number that gets stored, which for cell 0 can differ from the
// picture shown; bar is the marker that mark_selected colours.
struct Cell {
    int icon;
    UiBox* box;
    UiBox* bar;
};

// What the open panel knows. The buttons and cells belong to the layer's widget tree; the layer
// itself is held by a QPointer, which turns null if the layer is deleted with the screen.
// name_pending is kept apart from pending_name because an empty typed name is an answer, different
// from no answer.
struct Panel {
    int kind = 0, index = 0;
    QPointer<Layer> layer;
    TitleTile* title = nullptr;
    ImageButton* back = nullptr;
    Button* ok = nullptr;
    std::vector<Cell> cells;
    int selected_icon = 0;
    std::string pending_name;
    bool name_pending = false;
};

std::unique_ptr<Panel> g_panel;

QString qtr(const char* text) {
    return QString::fromUtf8(tr(text));
}

void mark_selected(Panel* p) {
    for (const Cell& c : p->cells) {
        c.bar->bg = color565(c.icon == p->selected_icon ? 0x07E0 : 0xAD55);
        c.bar->update();
    }
}

// Cell 0 stands for "no icon" and wears the first icon's picture and caption (the clear icon);
// the first icon's own cell is then left out, so the picture is offered once.
UiBox* build_cell(Panel* p, QWidget* parent, int icon) {
    // With five icons, cell 0 shows picture 1; with a single icon there is no picture 1, so it
    // shows picture 0.
    const int shown = icon == 0 && res_channel_icon_count() > 1 ? 1 : icon;
    UiBox* box = ui_obj_create(parent);
    box->setFixedWidth(CELL_W);
    ui_set_border(box, 1, 0x07E0);
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(2, 4, 2, 4);
    col->setSpacing(4);
    auto* image = new QLabel(box);
    image->setPixmap(res_pixmap_tinted(res_channel_icon_path(shown), QColor(255, 255, 255), 153));
    image->setAlignment(Qt::AlignCenter);
    col->addWidget(image);
    auto* caption = new QLabel(box);
    caption->setTextFormat(Qt::PlainText);
    caption->setText(
        QString::fromStdString(channel_icon_caption(res_channel_icon_name(shown), ui_is_english())));
    caption->setAlignment(Qt::AlignCenter);
    caption->setStyleSheet("QLabel { color: #ffffff; }");
    caption->setFont(ui_font_get(14));
    col->addWidget(caption);
    UiBox* bar = ui_obj_create(box);
    bar->setFixedSize(CELL_W * 9 / 10, 8);
    bar->radius = 4;
    ui_set_border(bar, 2, 0x0000, 204);
    col->addWidget(bar, 0, Qt::AlignHCenter);
    // Records icon rather than shown: a tap on the first cell must select 0, though it wears
    // picture 1.
    p->cells.push_back({icon, box, bar});
    new TapFilter(box, [p, icon] {
        p->selected_icon = icon;
        mark_selected(p);
    });
    return box;
}

QScrollArea* build_icons(Panel* p, int width) {
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");
    auto* inner = new QWidget;
    auto* flow = new FlowLayout(inner, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int icon = 0; icon < res_channel_icon_count(); ++icon)
        if (icon != 1 || res_channel_icon_count() <= 1) flow->addWidget(build_cell(p, inner, icon));
    // Qt wants the layout in place before the scroll area takes the widget, or the contents would
    // not show.
    area->setWidget(inner);
    // As tall as the icons need, scrolling when the screen is too small for them.
    const int screen_h = p->layer->height();
    // The 120 makes room for the top row, 80 high, and 32 of margins and spacing. On a screen 600
    // high the limit is 600 - 80 - 120 = 400, so icons needing 500 scroll; on one 250 high the
    // limit of 50 is raised to 100.
    area->setFixedHeight(
        std::min(flow->heightForWidth(width), std::max(100, screen_h - 2 * PANEL_MARGIN - 120)));
    return area;
}

QWidget* boxed(QWidget* parent, QWidget* child, int w) {
    UiBox* box = ui_obj_create(parent);
    box->bg = color565(0x3186);
    box->radius = 6;
    box->setFixedSize(w, 64);
    auto* lay = new QVBoxLayout(box);
    lay->setContentsMargins(0, 0, 0, 0);
    child->setParent(box);
    lay->addWidget(child);
    return box;
}

void type_name(Panel* p) {
    const std::string now = strip_display_name(p->kind, p->index);
    text_entry_open(
        [p](QWidget*, uint16_t, uint8_t, void*, const char* text) {
            // An answer that arrives after this panel was closed or replaced is dropped before p
            // is used.
            if (g_panel.get() != p) return;
            const std::string typed = text ? text : "";
            // A null text counts as empty, and utf8_fit decides how many bytes to keep under the
            // limit. An empty name stays empty in the record while the title shows the strip's
            // default name.
            p->pending_name = typed.substr(0, utf8_fit(typed.data(), typed.size(), PENDING_NAME_MAX));
            p->name_pending = true;
            p->title->setValue(QString::fromStdString(
                p->pending_name.empty() ? strip_default_name(p->kind, p->index) : p->pending_name));
        },
        nullptr, p->title->valueLabel(), 0, TEXT_ENTRY_ALLOW_EMPTY, p, now.c_str());
}

// The icon is written on each OK, the name only if one was typed, so an untouched name is not sent
// again. step stays alive across both writes. The closing call deletes the record, so nothing may
// use p after it.
void store(Panel* p) {
    UndoGroup step("重命名", strip_number(p->kind, p->index));
    strip_icon_set(p->kind, p->index, uint16_t(p->selected_icon));
    if (p->name_pending) strip_name_set_notify(strip_number(p->kind, p->index), p->pending_name.c_str());
    rename_panel_close();
}

void build(Panel* p, QWidget* screen) {
    // Comes first: it is the parent of the panel, and build_icons reads its height.
    p->layer = new Layer(screen);
    auto* centre = new QVBoxLayout(p->layer);
    centre->setContentsMargins(0, PANEL_MARGIN, 0, PANEL_MARGIN);
    UiBox* panel = ui_obj_create(p->layer);
    panel->bg = color565(0x4208);
    panel->radius = 12;
    ui_set_border(panel, 2, 0xFFFF);
    const int width = screen->width() * 76 / 100;
    panel->setFixedWidth(width);
    centre->addWidget(panel, 0, Qt::AlignCenter);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(12, 12, 12, 12);
    col->setSpacing(8);

    auto* top = new QHBoxLayout;
    p->back = new ImageButton("res/common/img_back.png", 0x051F);
    top->addWidget(boxed(panel, p->back, 100));
    top->addStretch(1);
    p->title = new TitleTile(panel);
    p->title->setFixedSize(200, 80);
    p->title->setTitle(qtr("重命名"));
    top->addWidget(p->title);
    top->addStretch(1);
    p->ok = new Button(panel);
    p->ok->setText(qtr("确认"));
    p->ok->setColors(color565(0x3186), color565(0xFD67));
    p->ok->setFixedSize(100, 64);
    top->addWidget(p->ok);
    col->addLayout(top);
    col->addWidget(build_icons(p, width - 24));

    QObject::connect(p->back, &ImageButton::clicked, p->layer, [] { rename_panel_close(); });
    QObject::connect(p->ok, &Button::clicked, p->layer, [p] { store(p); });
    QObject::connect(p->title, &TitleTile::clicked, p->layer, [p] { type_name(p); });
}

// -open rename:STRIP: the panel over the strip's own page (input, effects, output or DCA page), as
// an operator renaming a strip sees it: what is named is the channel shown behind the panel.
const OpenName rename_open_name = {"rename", 0, 63, [](int strip) {
                                       uint8_t kind = 0, index = 0;
                                       if (!strip_lookup(strip, &kind, &index)) return;
                                       // The page has to open first, because a change of page
                                       // closes the rename panel.
                                       open_strip_page(kind, index);
                                       rename_panel_open(kind, index);
                                   }};
OPEN_NAME_REGISTER(rename_open_name);

} // namespace

void rename_panel_open(int kind, int index) {
    QWidget* screen = ui_screen();
    // Checked before anything is closed: with no screen or an invalid strip, a panel already open
    // stays as it is.
    if (!screen || !strip_index_valid(kind, index)) return;
    rename_panel_close();
    g_panel = std::make_unique<Panel>();
    Panel* p = g_panel.get();
    p->kind = kind;
    p->index = index;
    build(p, screen);
    // The title and the cells exist only after build, so the present name and icon are filled in
    // here.
    p->title->setValue(QString::fromUtf8(strip_display_name(kind, index)));
    p->selected_icon = strip_icon_get(kind, index);
    mark_selected(p);
    p->layer->show();
    p->layer->raise();
}

void rename_panel_close() {
    if (!g_panel) return;
    // Done while the record still exists: its address is the key that type_name gave the text
    // entry.
    text_entry_cancel_for(g_panel.get());
    // Closing runs inside the click of one of the panel's own buttons: the panel goes once that
    // event is over.
    if (Layer* layer = g_panel->layer) {
        layer->hide();
        layer->deleteLater();
    }
    g_panel.reset();
}

QWidget* rename_panel_widget() {
    return g_panel ? g_panel->layer.data() : nullptr;
}

QWidget* rename_panel_button(bool ok) {
    if (!g_panel) return nullptr;
    return ok ? static_cast<QWidget*>(g_panel->ok) : static_cast<QWidget*>(g_panel->back);
}

QWidget* rename_panel_title() {
    return g_panel ? g_panel->title : nullptr;
}

// Searches by stored number, so with more than one icon asking for 1 gives nullptr: cell 0 offers
// that picture.
QWidget* rename_panel_cell(int icon) {
    if (!g_panel) return nullptr;
    for (const Cell& c : g_panel->cells)
        if (c.icon == icon) return c.box;
    return nullptr;
}

int rename_panel_selected_icon() {
    return g_panel ? g_panel->selected_icon : -1;
}

std::string rename_panel_pending_name() {
    return g_panel && g_panel->name_pending ? g_panel->pending_name : std::string();
}
