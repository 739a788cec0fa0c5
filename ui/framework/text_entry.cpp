/*
 * Runs a single text edit above the whole screen, plus a pencil icon that calls back when tapped.
 * Opening raises a transparent catcher, shows the shared edit box over the field and stores the
 * callback with its arguments in g. A commit or cancel, coming from the edit box or from a tap on
 * the catcher, goes through close_entry, which puts that state back. The icon keeps its own fields
 * in g, so ending an edit leaves it alone.
 */
#include "ui/framework/text_entry.h"

#include "platform/qt/edit_box.h"
#include "ui/framework/ui_util.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

namespace {

// Full-screen, transparent: a tap anywhere but the edit box ends the edit.
class Catcher : public QWidget {
public:
    explicit Catcher(QWidget* parent) : QWidget(parent) {
        setGeometry(parent->rect());
        // No layout sizes the catcher, so it watches its parent for resizes; the filter returns
        // false to let the parent handle the event too.
        parent->installEventFilter(this);
    }
    std::function<void()> on_click;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == parentWidget() && e->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
    // Accepting the press keeps it from passing on to the parent and makes the release arrive
    // here.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        if (on_click) on_click();
    }
};

// The small white pencil beside editable fields.
class EditIcon : public QWidget {
public:
    explicit EditIcon(QWidget* parent) : QWidget(parent) {
        QPixmap src(":/res/common/img_edit.png");
        if (!src.isNull()) {
            // Recoloured white at full opacity.
            QPixmap white(src.size());
            white.fill(Qt::transparent);
            QPainter p(&white);
            p.drawPixmap(0, 0, src);
            // Source-in keeps the picture's alpha as the mask, so just the drawn parts turn white.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(white.rect(), Qt::white);
            pix_ = white;
            setFixedSize(src.size());
        } else {
            setFixedSize(32, 32);
        }
        setCursor(Qt::PointingHandCursor);
    }
    std::function<void()> on_click;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (!pix_.isNull()) {
            p.drawPixmap(0, 0, pix_);
            return;
        }
        // No image in the resources: a drawn pencil.
        p.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(8, 24), QPointF(24, 8));
        p.drawLine(QPointF(6, 26), QPointF(10, 25));
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override {
        e->accept();
        // The release comes here even when the finger has slid off the icon; that counts as no
        // tap.
        if (rect().contains(e->position().toPoint()) && on_click) on_click();
    }

private:
    QPixmap pix_;
};

// The guarded pointers turn null when Qt deletes a widget along with its parent, so the next use
// makes a new one instead of touching a dead one.
struct EntryState {
    QPointer<Catcher> catcher;
    QPointer<EditIcon> icon;
    TextEntryDoneCb done_cb;
    QPointer<QWidget> target;
    uint16_t tag = 0;
    uint16_t flags = 0;
    void* user = nullptr;
    bool active = false;

    TextEntryIconCb icon_cb;
    QPointer<QWidget> icon_parent;
    uint16_t icon_a = 0, icon_b = 0;
    void* icon_user = nullptr;
};
EntryState g;

bool ensure_init() {
    QWidget* screen = ui_screen();
    if (!screen) return false;
    if (!g.catcher) {
        g.catcher = new Catcher(screen);
        g.catcher->setProperty("ui_ignore_layout", true);
        g.catcher->hide();
        g.catcher->on_click = [] {
            // Read at tap time, so the one handler follows the flags of whichever edit is open.
            if (g.flags & TEXT_ENTRY_TAP_COMMITS)
                text_entry_commit();
            else
                text_entry_cancel();
        };
    }
    HostEdit* edit = host_edit_create(screen);
    edit->on_commit = [] { text_entry_commit(); };
    edit->on_cancel = [] { text_entry_cancel(); };
    return true;
}

// Writes through volatile, since the compiler may drop a plain clear of memory that is not read
// again.
void wipe(char* p, size_t n) {
    volatile char* v = p;
    for (size_t i = 0; i < n; ++i) v[i] = 0;
}

// Drops the done callback without calling it, so a cancel is silent. The flags must still be those
// of the open edit here, hence they are cleared last.
void close_entry() {
    host_edit_hide();
    if (g.flags & TEXT_ENTRY_SECRET) {
        // setText also drops the edit box's undo history, which would still hold the secret.
        if (HostEdit* edit = host_edit()) {
            edit->setText(QString());
            edit->setEchoMode(QLineEdit::Normal);
        }
    }
    if (g.catcher) g.catcher->hide();
    g.done_cb = nullptr;
    g.flags = 0;
    g.active = false;
}

} // namespace

std::string text_entry_clean(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r') out.push_back(c);
    if (out.size() > 255) {
        // Steps back to the start of a UTF-8 character so that none is split: if a three-byte one
        // starts at byte 254, byte 255 is a continuation byte, n becomes 254 and the whole
        // character goes.
        size_t n = 255;
        while (n > 0 && (uint8_t(out[n]) & 0xC0) == 0x80) --n;
        out.resize(n);
    }
    return out;
}

// The area is in screen coordinates and wins over the target's own rectangle. Opening over an
// unfinished edit replaces its callback, which is then not called.
void text_entry_open(TextEntryDoneCb done_cb, const QRect* area, QWidget* target, uint16_t tag,
                     uint16_t flags, void* user, const char* initial_text) {
    if (!ensure_init()) return;
    QWidget* screen = ui_screen();
    g.catcher->show();
    g.catcher->raise();
    QRect r;
    if (area)
        r = *area;
    else if (target)
        r = QRect(target->mapTo(screen, QPoint(0, 0)), target->size());
    // Set before the box is shown, so that a secret initial text does not appear in clear.
    if (HostEdit* edit = host_edit()) {
        edit->setEchoMode(flags & TEXT_ENTRY_SECRET ? QLineEdit::Password : QLineEdit::Normal);
        edit->setMaxBytes(flags & TEXT_ENTRY_LONG ? HostEdit::LONG_BYTES : HostEdit::MAX_BYTES);
    }
    host_edit_show(r.x(), r.y(), r.width(), r.height(), initial_text);
    g.done_cb = std::move(done_cb);
    g.target = target;
    g.tag = tag;
    g.flags = flags;
    g.user = user;
    g.active = true;
}

void text_entry_commit() {
    char buf[256];
    host_edit_get_text(buf, sizeof buf);
    std::string text = text_entry_clean(buf);
    // Taken out first: the callback may open the next edit.
    TextEntryDoneCb cb = std::move(g.done_cb);
    // Null if the widget was deleted during the edit; the text is then dropped.
    QWidget* target = g.target;
    uint16_t tag = g.tag, flags = g.flags;
    void* user = g.user;
    close_entry();
    // The callback gets the low eight flag bits and a pointer that holds just for the call, so it
    // must copy the text it keeps.
    if (cb && target && (!text.empty() || (flags & TEXT_ENTRY_ALLOW_EMPTY)))
        cb(target, tag, uint8_t(flags & 0xFF), user, text.c_str());
    // Tests the local copy, because g.flags is by now cleared or belongs to an edit the callback
    // opened.
    if (flags & TEXT_ENTRY_SECRET) {
        wipe(buf, sizeof buf);
        wipe(text.data(), text.size());
    }
}

void text_entry_cancel() {
    close_entry();
}

void text_entry_cancel_for(const void* user) {
    // The active test matters: close_entry leaves g.user set, so a finished edit would still
    // match.
    if (g.active && g.user == user) close_entry();
}

bool text_entry_active() {
    return g.active;
}

void text_entry_show_icon(TextEntryIconCb icon_cb, const QRect* area, QWidget* parent, uint16_t a, uint16_t b,
                          void* user, bool on_screen) {
    QWidget* screen = ui_screen();
    if (!screen) return;
    QWidget* host = on_screen || !parent ? screen : parent;
    if (!g.icon) {
        g.icon = new EditIcon(host);
        g.icon->setProperty("ui_ignore_layout", true);
        g.icon->on_click = [] {
            if (g.icon_cb) g.icon_cb(g.icon_parent, g.icon_a, g.icon_b, g.icon_user);
        };
    } else if (g.icon->parentWidget() != host) {
        g.icon->setParent(host);
    }
    QRect r;
    if (area)
        r = host == screen ? *area : QRect(host->mapFrom(screen, area->topLeft()), area->size());
    else if (parent)
        r = host == screen ? QRect(parent->mapTo(screen, QPoint(0, 0)), parent->size())
                           : parent->contentsRect();
    // QRect::right() is left + width - 1, hence the + 1: a field at x 100, 200 wide, with a 32
    // pixel icon puts it at 268, flush with the right edge.
    g.icon->move(r.right() + 1 - g.icon->width(), r.top());
    // Needed after a change of parent as well, since setParent hides the widget.
    g.icon->show();
    g.icon->raise();
    g.icon_cb = std::move(icon_cb);
    g.icon_parent = parent;
    g.icon_a = a;
    g.icon_b = b;
    g.icon_user = user;
}

void text_entry_hide_icon() {
    if (g.icon) g.icon->hide();
    g.icon_cb = nullptr;
    g.icon_parent = nullptr;
    g.icon_user = nullptr;
}

QWidget* text_entry_edit_box() {
    return host_edit();
}
QWidget* text_entry_catcher() {
    return g.catcher;
}
QWidget* text_entry_icon() {
    return g.icon;
}

// Deletes the widgets before g is replaced, as g holds the pointers to them; a pending edit ends
// without its callback.
void text_entry_reset() {
    if (g.catcher) delete g.catcher.data();
    if (g.icon) delete g.icon.data();
    host_edit_reset();
    g = EntryState{};
}
