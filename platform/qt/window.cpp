/*
 * Embeds the fixed-size canvas widget in a graphics scene and shows it through one scaled view.
 * host_window_create picks the geometry and start state, and host_window_show applies them. From
 * then on each resize or state change reruns fit(), whose transform the coordinate mappings read.
 * Keys and wheel turns that the embedded widgets leave unused go to the callbacks as console keys
 * and encoder steps. Closing writes the place back, unless remembering was switched off at
 * creation.
 */
#include "platform/qt/window.h"

#include "app/app_core.h"
#include "app/base/config.h"
#include "platform/posix/host_services.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsSceneWheelEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Set by the constructor, so a second window replaces the first here. QPointer turns null when the
// window is destroyed, and host_window() then returns nullptr instead of a dangling pointer.
QPointer<ConsoleWindow> g_window;
// Decided in host_window_create and read again on saving: a run with an explicit size neither
// restores the remembered place nor overwrites it.
bool g_remember = false;
bool g_start_maximised = false;
bool g_start_full_screen = false;

constexpr QSize MIN_WINDOW(HOST_CANVAS_W / 2, HOST_CANVAS_H / 2);
// Redraws only the widgets that changed. The scene unites an item's updates into one rectangle, so
// meters at both ends of a strip row would redraw the whole row at every meter frame. The item
// cache keeps the updated rectangles apart and paints with them as the clip: only the widgets in
// them are drawn (the cache is at the window's own resolution, so nothing is stretched).
class CanvasProxy : public QGraphicsProxyWidget {
public:
    CanvasProxy() { setCacheMode(QGraphicsItem::DeviceCoordinateCache); }
    void paint(QPainter* p, const QStyleOptionGraphicsItem* option, QWidget* w) override {
        QWidget* canvas = widget();
        // Without a canvas to render or a clip to narrow the work, the stock painting does the
        // job.
        if (!canvas || !canvas->isVisible() || !p->hasClipping()) {
            QGraphicsProxyWidget::paint(p, option, w);
            return;
        }
        QRegion dirty;
        // The clip comes back as whole-number rectangles in canvas coordinates, while the scale is
        // usually fractional. The extra pixel on each side covers edges lost to rounding; the next
        // step cuts the region back to the canvas.
        for (const QRect& r : p->clipRegion()) dirty += r.adjusted(-1, -1, 1, 1);
        dirty &= QRect(QPoint(0, 0), canvas->size());
        // render() puts the region's top-left corner at the given offset, so the offset must be
        // that same corner. With an offset of (0, 0), a change at (100, 40) would be painted in
        // the canvas's corner.
        if (!dirty.isEmpty()) canvas->render(p, dirty.boundingRect().topLeft(), dirty);
    }
};

} // namespace

uint32_t host_key_to_ui_key(int k, const QString& text) {
    switch (k) {
    case Qt::Key_Backspace:
        return UI_KEY_BACKSPACE;
    case Qt::Key_Escape:
        return UI_KEY_ESC;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return UI_KEY_ENTER;
    case Qt::Key_PageUp:
        return UI_KEY_PREV;
    case Qt::Key_PageDown:
        return UI_KEY_NEXT;
    case Qt::Key_End:
        return UI_KEY_END;
    case Qt::Key_Home:
        return UI_KEY_HOME;
    case Qt::Key_Left:
        return UI_KEY_LEFT;
    case Qt::Key_Up:
        return UI_KEY_UP;
    case Qt::Key_Right:
        return UI_KEY_RIGHT;
    case Qt::Key_Down:
        return UI_KEY_DOWN;
    case Qt::Key_Delete:
        return UI_KEY_DEL;
    default:
        break;
    }
    // Letters go by key code, not by text, and before the text test: Shift+C and Ctrl+C both give
    // 'a' + 2 = 'c', although their text would be "C" or a control character.
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return uint32_t('a' + (k - Qt::Key_A));
    if (text.size() == 1 && text.at(0).isPrint()) return text.at(0).unicode();
    return 0;
}

int host_wheel_steps(int angle_delta_y, int* rest) {
    // With a rest of 50, a delta of 80 makes 130: one notch, 10 kept, -1 returned. Division
    // truncates towards zero, so -150 gives +1 and keeps -30. With a null rest, partial notches
    // are dropped.
    int acc = (rest ? *rest : 0) + angle_delta_y;
    int notches = acc / 120;
    if (rest) *rest = acc - notches * 120;
    return -notches;
}

QRectF host_canvas_rect(QSizeF window) {
    // The tighter side sets the scale. A 1600 x 800 window gives min(1.25, 1.0) = 1.0, so the
    // canvas keeps 1280 x 800 and starts at x = 160.
    const double s = std::min(window.width() / HOST_CANVAS_W, window.height() / HOST_CANVAS_H);
    const QSizeF size(HOST_CANVAS_W * s, HOST_CANVAS_H * s);
    return QRectF(QPointF((window.width() - size.width()) / 2, (window.height() - size.height()) / 2), size);
}

QSize host_first_window_size(QSize available) {
    // To the nearest pixel: a 1366 x 768 screen gets 1229 x 768 (a hairline of the canvas's black).
    int w = std::min(available.width(), int(std::lround(available.height() * 1.6)));
    // The height follows from the width already chosen, which matters on narrow screens: 1000 x
    // 1200 gives w = 1000 and h = 625.
    int h = std::min(available.height(), int(std::lround(w / 1.6)));
    // One side being too small replaces both, so the result can be larger than the available area.
    if (w < MIN_WINDOW.width() || h < MIN_WINDOW.height()) return MIN_WINDOW;
    return QSize(w, h);
}

bool host_place_parse(const char* text, QRect* out) {
    int x = 0, y = 0, w = 0, h = 0;
    char tail = 0;
    // The final %c only serves to catch trailing characters: "10,20,800,500x" converts five fields
    // and is refused, as is text with fewer than four numbers. On failure *out stays untouched.
    if (!text || std::sscanf(text, "%d,%d,%d,%d%c", &x, &y, &w, &h, &tail) != 4) return false;
    if (w < MIN_WINDOW.width() || h < MIN_WINDOW.height()) return false;
    *out = QRect(x, y, w, h);
    return true;
}

// A geometry that straddles two screens is refused even if all of it is visible, because a single
// area has to contain it. An empty list gives false.
bool host_place_fits(const QRect& geometry, const QList<QRect>& available_areas) {
    return std::any_of(available_areas.begin(), available_areas.end(),
                       [&](const QRect& a) { return a.contains(geometry); });
}

ConsoleWindow::ConsoleWindow(QWidget* canvas) : canvas_(canvas) {
    setWindowTitle(QString::fromUtf8(cfg::PRODUCT_NAME));
    setMinimumSize(MIN_WINDOW);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setBackgroundBrush(Qt::black);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::StrongFocus);
    // Text, paths and pictures of the canvas are drawn through the scale, at the window's resolution.
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setOptimizationFlags(QGraphicsView::DontAdjustForAntialiasing);
    // Works together with CanvasProxy: small separate updates reach its paint() as a narrow clip,
    // where a full viewport update would make it render the whole canvas.
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    auto* scene = new QGraphicsScene(0, 0, HOST_CANVAS_W, HOST_CANVAS_H, this);
    scene->setBackgroundBrush(Qt::black);
    // One item: an index of items only costs time on every update.
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    setScene(scene);
    // A decorated top-level widget would get a window frame drawn inside the scene.
    canvas->hide();
    canvas->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    proxy_ = new CanvasProxy;
    proxy_->setWidget(canvas);
    scene->addItem(proxy_);
    // Shown only after embedding, so the canvas appears inside the scene and not as a desktop
    // window of its own.
    canvas->show();
    proxy_->setPos(0, 0);
    proxy_->setFocus();
    scene->setFocusItem(proxy_);
    fit();
    g_window = this;
}

ConsoleWindow::~ConsoleWindow() {
    // The canvas goes back to whoever made it: the scene would otherwise delete it with the proxy.
    if (proxy_) proxy_->setWidget(nullptr);
}

double ConsoleWindow::canvas_scale() const {
    // fit() sets nothing but a uniform scale, so the horizontal factor stands for both axes.
    return transform().m11();
}

QRectF ConsoleWindow::canvas_rect() const {
    return QRectF(to_window(QPointF(0, 0)), to_window(QPointF(HOST_CANVAS_W, HOST_CANVAS_H)));
}

QPointF ConsoleWindow::to_window(QPointF canvas_point) const {
    // The view's transform ends in viewport coordinates; mapTo adds the viewport's offset within
    // the window. to_canvas undoes the two steps in reverse order.
    return viewport()->mapTo(this, viewportTransform().map(canvas_point));
}

QPointF ConsoleWindow::to_canvas(QPointF window_point) const {
    return viewportTransform().inverted().map(viewport()->mapFrom(this, window_point));
}

void ConsoleWindow::fit() {
    const QRectF r = host_canvas_rect(QSizeF(viewport()->size()));
    const double s = r.width() / HOST_CANVAS_W;
    // A viewport without area would give scale 0, which has no inverse for to_canvas to use. The
    // previous transform stays in place instead.
    if (s > 0) setTransform(QTransform::fromScale(s, s));
    centerOn(HOST_CANVAS_W / 2.0, HOST_CANVAS_H / 2.0);
}

void ConsoleWindow::resizeEvent(QResizeEvent* e) {
    QGraphicsView::resizeEvent(e);
    fit();
    note_normal_geometry();
}

void ConsoleWindow::moveEvent(QMoveEvent* e) {
    QGraphicsView::moveEvent(e);
    note_normal_geometry();
}

void ConsoleWindow::changeEvent(QEvent* e) {
    QGraphicsView::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange) fit();
}

void ConsoleWindow::note_normal_geometry() {
    // Geometry set before the window is shown is not recorded, so place() falls back to geometry()
    // until a normal one has been noted.
    if (isVisible() && !(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        normal_geometry_ = geometry();
}

HostWindowPlace ConsoleWindow::place() const {
    HostWindowPlace p;
    p.geometry = normal_geometry_.isValid() ? normal_geometry_ : geometry();
    p.maximised = windowState() & Qt::WindowMaximized;
    p.full_screen = windowState() & Qt::WindowFullScreen;
    return p;
}

bool ConsoleWindow::typing() const {
    const QWidget* f = canvas_ ? canvas_->focusWidget() : nullptr;
    // focusWidget() can name a child that has since been hidden, hence the visibility test.
    // Accepting input-method text is what marks a widget as a text field here.
    return f && f->isVisible() && f->testAttribute(Qt::WA_InputMethodEnabled);
}

void ConsoleWindow::toggle_full_screen() {
    // Only the full-screen flag flips: a maximised window comes back maximised (showFullScreen
    // would drop the flag) and its place is saved as maximised while it is full screen.
    setWindowState(windowState() ^ Qt::WindowFullScreen);
}

void ConsoleWindow::keyPressEvent(QKeyEvent* e) {
    // Typed text belongs to the edit box: no shortcut may take a key from it.
    if (typing()) {
        QGraphicsView::keyPressEvent(e);
        return;
    }
    if (on_shortcut && on_shortcut(e->key(), e->modifiers())) {
        e->accept();
        return;
    }
    // Key events arrive marked as accepted. Clearing the mark first makes isAccepted() below tell
    // whether a canvas widget really used the key.
    e->ignore();
    if (proxy_) scene()->sendEvent(proxy_, e);
    if (e->isAccepted()) return;
    const uint32_t key = host_key_to_ui_key(e->key(), e->text());
    if (key && on_key) on_key(key, true);
    e->accept();
}

void ConsoleWindow::keyReleaseEvent(QKeyEvent* e) {
    e->ignore();
    if (proxy_) scene()->sendEvent(proxy_, e);
    // The widget gets the release before typing() is asked, so a text field sees both halves of a
    // keystroke while on_key sees neither.
    if (e->isAccepted() || typing()) return;
    const uint32_t key = host_key_to_ui_key(e->key(), e->text());
    if (key && on_key) on_key(key, false);
    e->accept();
}

void ConsoleWindow::wheelEvent(QWheelEvent* e) {
    // A widget under the pointer that scrolls takes the wheel; otherwise it turns the encoder.
    // (What QGraphicsView does, without its own scrolling as the fallback.)
    QGraphicsSceneWheelEvent we(QEvent::GraphicsSceneWheel);
    we.setWidget(viewport());
    // Events of the view arrive in viewport coordinates.
    we.setScenePos(mapToScene(e->position().toPoint()));
    we.setScreenPos(e->globalPosition().toPoint());
    we.setButtons(e->buttons());
    we.setModifiers(e->modifiers());
    // A scene wheel event carries one axis only, so the larger movement wins and a tie counts as
    // vertical: (30, 120) is sent as vertical 120.
    const bool horizontal = qAbs(e->angleDelta().x()) > qAbs(e->angleDelta().y());
    we.setDelta(horizontal ? e->angleDelta().x() : e->angleDelta().y());
    we.setPixelDelta(e->pixelDelta());
    we.setPhase(e->phase());
    we.setInverted(e->isInverted());
    we.setOrientation(horizontal ? Qt::Horizontal : Qt::Vertical);
    we.setAccepted(false);
    QCoreApplication::sendEvent(scene(), &we);
    e->accept();
    if (we.isAccepted()) return;
    // Only the vertical angle turns the encoder. The remainder lives in wheel_rest_ between
    // events, and turns taken by a widget never reach it.
    const int steps = host_wheel_steps(e->angleDelta().y(), &wheel_rest_);
    if (steps && on_wheel) on_wheel(steps);
}

void ConsoleWindow::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton && on_encoder_press) on_encoder_press(true);
    QGraphicsView::mousePressEvent(e);
}

void ConsoleWindow::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::MiddleButton && on_encoder_press) on_encoder_press(false);
    QGraphicsView::mouseReleaseEvent(e);
}

void ConsoleWindow::closeEvent(QCloseEvent* e) {
    // Saved first, while the geometry and state are still those of the open window.
    host_window_save_place(this);
    quit_requested = true;
    QGraphicsView::closeEvent(e);
}

QWidget* host_canvas_create() {
    auto* c = new QWidget;
    c->resize(HOST_CANVAS_W, HOST_CANVAS_H);
    c->setAutoFillBackground(true);
    QPalette pal = c->palette();
    pal.setColor(QPalette::Window, Qt::black);
    c->setPalette(pal);
    c->setFocusPolicy(Qt::StrongFocus);
    return c;
}

ConsoleWindow* host_window_create(QWidget* canvas, const HostWindowOptions& options) {
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !canvas) return nullptr;
    auto* w = new ConsoleWindow(canvas);
    // isEmpty() is true when either side is zero or less, so an incomplete size counts as none
    // given.
    g_remember = options.remember && options.size.isEmpty();
    g_start_full_screen = options.full_screen;
    g_start_maximised = false;
    const QRect avail = screen->availableGeometry();
    QSize size = options.size.isEmpty() ? host_first_window_size(avail.size()) : options.size;
    QRect geometry(avail.center() - QPoint(size.width() / 2, size.height() / 2), size);
    if (g_remember) {
        char text[64] = {};
        QRect saved;
        QList<QRect> areas;
        for (QScreen* s : QGuiApplication::screens()) areas.push_back(s->availableGeometry());
        // The saved state is read only if the saved geometry parses and fits a present screen;
        // otherwise the centred default stands. A full-screen option beats a saved "no".
        if (nativecfg_get("WINDOW", text, sizeof text) && host_place_parse(text, &saved) &&
            host_place_fits(saved, areas)) {
            geometry = saved;
            if (nativecfg_get("WINDOW_MAXIMISED", text, sizeof text)) g_start_maximised = text[0] == 'y';
            if (!options.full_screen && nativecfg_get("FULLSCREEN", text, sizeof text))
                g_start_full_screen = text[0] == 'y';
        }
    }
    w->setGeometry(geometry);
    return w;
}

void host_window_show(ConsoleWindow* w) {
    if (!w) return;
    // The two flags may be combined, so leaving full screen can return to a maximised window.
    Qt::WindowStates state = Qt::WindowNoState;
    if (g_start_maximised) state |= Qt::WindowMaximized;
    if (g_start_full_screen) state |= Qt::WindowFullScreen;
    w->setWindowState(state);
    w->show();
    w->setFocus(Qt::ActiveWindowFocusReason);
}

void host_window_save_place(ConsoleWindow* w) {
    if (!w || !g_remember) return;
    const HostWindowPlace p = w->place();
    char text[64];
    // Must stay in the form host_place_parse reads. Four ints of at most 11 characters, three
    // commas and the terminator need 48 bytes.
    std::snprintf(text, sizeof text, "%d,%d,%d,%d", p.geometry.x(), p.geometry.y(), p.geometry.width(),
                  p.geometry.height());
    nativecfg_set("WINDOW", text);
    nativecfg_set("WINDOW_MAXIMISED", p.maximised ? "yes" : "no");
    nativecfg_set("FULLSCREEN", p.full_screen ? "yes" : "no");
}

ConsoleWindow* host_window() {
    return g_window;
}
