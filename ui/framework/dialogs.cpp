/*
 * Builds three kinds of overlay as child widgets that cover a parent, with ScreenLayer keeping the
 * cover at the parent's size. The toast and the busy overlay are single instances held in
 * file-level state and reused from call to call, while a message box is built for each request and
 * deleted on closing. Qt deletes these widgets together with their parent, so the state holds
 * QPointers that then read null, and the show functions build the widgets again. Toast expiry is
 * polled by a timer that compares tick_ms with the start time.
 */
#include "ui/framework/dialogs.h"

#include "platform/posix/host_services.h"
#include "ui/framework/ui_util.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <vector>

namespace {

QFont px_font(int px) {
    QFont f;
    f.setPixelSize(px);
    return f;
}

// --- toast ---

struct Toast {
    QPointer<UiBox> container;
    QPointer<QLabel> label;
    QPointer<QTimer> timer;
    // Milliseconds, counted from start, which is the tick_ms value at the latest toast_show.
    uint32_t duration = 0;
    uint32_t start = 0;
};
Toast g_toast;

// A full-screen layer that keeps itself the size of the screen.
class ScreenLayer : public UiBox {
public:
    // parent must not be null: its rectangle is read at once and its resize events are watched
    // from here on.
    explicit ScreenLayer(QWidget* parent) : UiBox(parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
        setProperty("ui_ignore_layout", true);
    }
    // Returning false lets the parent still handle the event itself; this filter only copies the
    // new size.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
};

} // namespace

QWidget* toast_show(const char* text, uint16_t text_color, uint32_t duration_ms, const QFont* font,
                    bool block_input) {
    QWidget* top = ui_top_layer();
    // Container and label are made together, and the label is the container's child, so testing
    // the container covers both. The font is set only in this branch, so a reused toast keeps its
    // first one.
    if (!g_toast.container) {
        if (!top) return nullptr;
        auto* c = new ScreenLayer(top);
        auto* label = new QLabel(c);
        label->setTextFormat(Qt::PlainText);
        label->setFont(font ? *font : px_font(16));
        label->setAlignment(Qt::AlignCenter);
        g_toast.container = c;
        g_toast.label = label;
    }
    QLabel* label = g_toast.label;
    label->setStyleSheet(QString("QLabel { color: %1; background-color: %2; border: 1px solid #ffffff;"
                                 " border-radius: 12px; padding: 16px 48px 16px 48px; }")
                             .arg(ui_color(text_color).name(), ui_color(0x2104).name()));
    label->setText(QString::fromUtf8(text ? text : ""));
    // The size must be settled before the move, because centring uses it: a 300 px label in a 1280
    // px container lands at x = 490.
    label->adjustSize();
    label->move((g_toast.container->width() - label->width()) / 2,
                (g_toast.container->height() - label->height()) / 2);
    g_toast.duration = duration_ms;
    // Restarting the clock here gives a replacing toast its full duration even though the running
    // timer is kept.
    g_toast.start = tick_ms();
    // toast_hide deletes the timer, so a toast shown after that needs a new one. As a child of the
    // container it also goes when the container does.
    if (!g_toast.timer) {
        auto* t = new QTimer(g_toast.container);
        t->setInterval(100);
        QObject::connect(t, &QTimer::timeout, t, [] { toast_timer_pass(); });
        t->start();
        g_toast.timer = t;
    }
    // Without blocking, clicks pass through to the page below.
    g_toast.container->setAttribute(Qt::WA_TransparentForMouseEvents, !block_input);
    g_toast.container->show();
    g_toast.container->raise();
    return g_toast.container;
}

void toast_timer_pass() {
    if (!g_toast.container || g_toast.container->isHidden()) return;
    // Unsigned subtraction stays right when the tick counter wraps: start 0xFFFFFFF0 and now 0x10
    // give 32 ms. Since the check runs every 100 ms, a toast can outlast its duration by about
    // that much.
    if (uint32_t(tick_ms() - g_toast.start) >= g_toast.duration) {
        g_toast.duration = 0;
        toast_hide();
    }
}

// Container and label survive hidden for the next toast_show; with no toast yet, this does
// nothing.
void toast_hide() {
    if (g_toast.timer) delete g_toast.timer.data();
    if (g_toast.container) g_toast.container->hide();
}

QLabel* toast_label() {
    return g_toast.label;
}
// isHidden looks at the container's own flag, so a toast counts as up even while the window around
// it is not on screen.
bool toast_visible() {
    return g_toast.container && !g_toast.container->isHidden();
}

// --- busy overlay ---

namespace {

// The spinner: a 60-degree arc turning once a second.
class Spinner : public QWidget {
public:
    // The loop count of -1 repeats the turn without end; the show and hide events decide when it
    // runs, so a hidden spinner causes no repaints.
    explicit Spinner(QWidget* parent) : QWidget(parent) {
        setFixedSize(64, 64);
        anim_.setStartValue(0.0);
        anim_.setEndValue(360.0);
        anim_.setDuration(1000);
        anim_.setLoopCount(-1);
        QObject::connect(&anim_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            angle_ = v.toDouble();
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { anim_.start(); }
    void hideEvent(QHideEvent*) override { anim_.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 8 px pen reaches 4 px beyond the outline, so an inset of 5 keeps the ring inside the
        // 64 px widget.
        QRectF r = QRectF(rect()).adjusted(5, 5, -5, -5);
        p.setPen(QPen(ui_color(0x4208), 8));
        p.drawEllipse(r);
        p.setPen(QPen(QColor(0x21, 0x96, 0xF3), 8, Qt::SolidLine, Qt::RoundCap));
        // drawArc counts sixteenths of a degree, counter-clockwise when positive. The negated
        // angle therefore turns the arc clockwise: at 90 degrees it starts at -1440 and spans 960.
        p.drawArc(r, int(-angle_ * 16), 60 * 16);
    }

private:
    QVariantAnimation anim_;
    double angle_ = 0;
};

// These are plain pointers, good only while g_busy_alive is set; showing and hiding test that
// first.
BusyOverlay g_busy;
QPointer<QWidget> g_busy_alive; // the backdrop goes with its screen

} // namespace

// Does nothing without a screen or while a backdrop exists, so repeated calls are harmless; once
// the screen has taken the backdrop with it, a call builds a new one.
void busy_overlay_init() {
    QWidget* screen = ui_screen();
    if (!screen || g_busy_alive) return;
    auto* b = new ScreenLayer(screen);
    b->bg = QColor(0, 0, 0, 178);
    ui_flex(b, UiFlow::Column, UiAlign::Center, UiAlign::Center, UiAlign::Center, 24);
    auto* sp = new Spinner(b);
    ui_flex_add(sp);
    auto* label = new QLabel(b);
    label->setTextFormat(Qt::PlainText);
    label->setFont(px_font(20));
    label->setStyleSheet(QString("QLabel { color: #ffffff; background-color: %1; padding: 12px;"
                                 " border-radius: 8px; }")
                             .arg(ui_color(0x4208).name()));
    ui_flex_add(label);
    b->hide();
    g_busy = {b, sp, label};
    g_busy_alive = b;
}

// All three pointers are null until busy_overlay_init has built the widgets, and again after
// dialogs_reset.
BusyOverlay& busy_overlay() {
    return g_busy;
}

void busy_overlay_show(const char* text, uint16_t color) {
    if (!g_busy_alive) busy_overlay_init();
    // Still null here means there is no screen to draw on, so the request is dropped.
    if (!g_busy_alive) return;
    g_busy.label->setText(QString::fromUtf8(text));
    g_busy.label->setStyleSheet(
        QString("QLabel { color: %1; background-color: %2; padding: 12px; border-radius: 8px; }")
            .arg(ui_color(color).name(), ui_color(0x4208).name()));
    // Showing the backdrop also shows its children, and the spinner's show event starts the
    // animation; hiding stops it the same way.
    g_busy.backdrop->show();
    g_busy.backdrop->raise();
}

void busy_overlay_hide() {
    if (g_busy_alive) g_busy.backdrop->hide();
}

// --- message box ---

namespace {

constexpr int MSGBOX_SHADOW = 20;

class MsgBox : public UiBox {
public:
    using UiBox::UiBox;
    QLabel* text = nullptr;
    std::vector<QPushButton*> buttons;
    MsgboxCb cb;
    int value = 0;
};

} // namespace

QWidget* msgbox_create(QWidget* parent, const char* text, const char* const* buttons, MsgboxCb cb,
                       int value) {
    if (!parent) parent = ui_screen();
    if (!parent) return nullptr;
    auto* backdrop = new ScreenLayer(parent);
    backdrop->bg = QColor(0, 0, 0, 102);
    auto* box = new MsgBox(backdrop);
    box->bg = ui_color(0x630C);
    box->radius = 4;
    // The white glow is drawn inside the widget, around the body: it adds half its width a side.
    box->shadow_width = MSGBOX_SHADOW;
    box->shadow_color = Qt::white;
    box->cb = std::move(cb);
    box->value = value;
    // 24 px of visible padding plus the 10 px the glow takes on each side, 34 in all.
    constexpr int pad = 24 + MSGBOX_SHADOW / 2;
    box->setContentsMargins(pad, pad, pad, pad);
    box->setFont(px_font(24));
    FlexLayout* fl = ui_flex(box, UiFlow::RowWrap, UiAlign::Center, UiAlign::Center, UiAlign::Center, 16);
    // Widens only the spacing along a row; the 16 passed above remains between the text and the
    // buttons, as the height sum below counts it.
    fl->gap_main = 48;
    box->text = new QLabel(QString::fromUtf8(text ? text : ""), box);
    box->text->setTextFormat(Qt::PlainText);
    box->text->setStyleSheet("QLabel { color: #ffffff; }");
    box->text->setAlignment(Qt::AlignCenter);
    ui_flex_add(box->text);
    // The list ends at the first null or empty caption; a null list gives a box with text alone.
    for (int i = 0; buttons && buttons[i] && buttons[i][0]; ++i) {
        auto* b = new QPushButton(QString::fromUtf8(buttons[i]), box);
        b->setFixedSize(120, 52);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet("QPushButton { background: #ffffff; color: #000000; border: none;"
                         " border-radius: 0; } QPushButton:pressed { background: #c0c0c0; }");
        // Makes the first button begin a new row, so that a short text does not share its line
        // with the buttons.
        if (i == 0) b->setProperty("ui_new_track", true);
        ui_flex_add(b);
        box->buttons.push_back(b);
        QObject::connect(b, &QPushButton::clicked, box, [box, b] {
            if (box->cb) box->cb(box, b, box->value);
        });
    }
    // Text above a centred row of buttons: the wrap layout needs a width to break at.
    int row_w = 0;
    // The gap is added only from the second button on: two buttons give 120 + 48 + 120 = 288. With
    // a narrower text the box becomes 288 + 68 = 356 wide, unless the parent's width less 40 is
    // smaller.
    for (auto* b : box->buttons) row_w += b->width() + (row_w ? fl->gap_main : 0);
    int w = std::max(box->text->sizeHint().width(), row_w) + 2 * pad;
    box->setFixedWidth(std::min(w, parent->width() - 40));
    // A text 30 px high with buttons gives 30 + 68 + 68 = 166; without buttons the last 68 drops
    // out.
    int h = box->text->sizeHint().height() + 2 * pad + (box->buttons.empty() ? 0 : 52 + 16);
    box->setFixedHeight(h);
    box->move((backdrop->width() - box->width()) / 2, (backdrop->height() - box->height()) / 2);
    backdrop->show();
    backdrop->raise();
    // Keep the box centred when the screen changes size.
    struct Centre : QObject {
        QWidget* box;
        explicit Centre(QWidget* b) : QObject(b), box(b) {}
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Resize) {
                auto* p = static_cast<QWidget*>(o);
                box->move((p->width() - box->width()) / 2, (p->height() - box->height()) / 2);
            }
            return false;
        }
    };
    // A screen resize reaches the box in two steps: ScreenLayer resizes the backdrop, whose own
    // resize event then triggers the centring. The filter is the box's child and is deleted with
    // it.
    backdrop->installEventFilter(new Centre(box));
    return box;
}

// Takes the box returned by msgbox_create, whose parent is the backdrop; deleting that removes the
// box, its buttons and its callback.
void msgbox_close(QWidget* box) {
    if (!box) return;
    QWidget* backdrop = box->parentWidget();
    backdrop->hide();
    // Closing from the box's own click handler: delete once the click has unwound.
    backdrop->deleteLater();
}

// Null or a widget that is not a message box counts as having no buttons.
int msgbox_button_count(QWidget* box) {
    auto* m = dynamic_cast<MsgBox*>(box);
    return m ? int(m->buttons.size()) : 0;
}

QWidget* msgbox_button(QWidget* box, int i) {
    auto* m = dynamic_cast<MsgBox*>(box);
    if (!m || i < 0 || i >= int(m->buttons.size())) return nullptr;
    return m->buttons[size_t(i)];
}

// Deleting each container takes its children along, the toast's timer included. Clearing the
// structs afterwards lets the next call start from nothing. Message boxes are not tracked here and
// stay with their parent.
void dialogs_reset() {
    if (g_toast.container) delete g_toast.container.data();
    g_toast = Toast{};
    if (g_busy_alive) delete g_busy_alive.data();
    g_busy = BusyOverlay{};
}
