// The console's top-level window. The console is laid out on a 1280 x 800 logical canvas (a
// widget tree of its own); the window shows that canvas at one uniform scale that fits it, 16:10
// kept and the rest black. The canvas is drawn through a transformed painter, so text and paths
// are drawn at the window's own resolution (and the monitor's device pixel ratio) instead of being
// stretched from a 1280 x 800 bitmap; pointer, touch, drag, wheel and keys are mapped back onto
// the canvas by Qt, so every widget is hit where it is seen, the edit box and pop-ups included.
// Also: the key table, the wheel that turns panel encoder 2, full screen and the window's place.
#pragma once

#include <QGraphicsProxyWidget>
#include <QGraphicsView>
#include <QPointer>
#include <QRect>

#include <cstdint>
#include <functional>

// Console key codes (the graphics library's): what a host key means to the console.
enum UiKey : uint32_t {
    UI_KEY_HOME = 2,
    UI_KEY_END = 3,
    UI_KEY_BACKSPACE = 8,
    UI_KEY_NEXT = 9,
    UI_KEY_ENTER = 10,
    UI_KEY_PREV = 11,
    UI_KEY_UP = 17,
    UI_KEY_DOWN = 18,
    UI_KEY_RIGHT = 19,
    UI_KEY_LEFT = 20,
    UI_KEY_ESC = 27,
    UI_KEY_DEL = 127,
};

// The key table: Qt key (with its text for printable keys) to console key; letters A..Z become
// lower case, other printable characters pass unchanged; 0 for keys without a meaning.
uint32_t host_key_to_ui_key(int qt_key, const QString& text);

// Wheel angle (eighths of a degree, as Qt reports, positive away from the user) to encoder
// steps; partial notches of high-resolution wheels accumulate in `rest`. One notch away from the
// user is -1 (the encoder convention), which the console turns into +1 for panel encoder 2.
int host_wheel_steps(int angle_delta_y, int* rest);

// The canvas's logical size.
inline constexpr int HOST_CANVAS_W = 1280;
inline constexpr int HOST_CANVAS_H = 800;

// Where the canvas lies in a window of this size: the largest 16:10 rectangle, centred.
QRectF host_canvas_rect(QSizeF window);

// The first window's size: the largest 16:10 size inside the available area of the screen
// (logical pixels, so the monitor's scaling is already in it), never below 640 x 400.
QSize host_first_window_size(QSize available);

// A remembered window place: its normal (not maximised, not full-screen) geometry and state.
struct HostWindowPlace {
    QRect geometry;
    bool maximised = false;
    bool full_screen = false;
};
// "x,y,w,h" as the settings file keeps it; false for anything else or a size below 640 x 400.
bool host_place_parse(const char* text, QRect* out);
// Whether a remembered geometry still fits: wholly inside the available area of one screen.
bool host_place_fits(const QRect& geometry, const QList<QRect>& available_areas);

class ConsoleWindow : public QGraphicsView {
    Q_OBJECT
public:
    // Shows `canvas` (a parentless widget, HOST_CANVAS_W x HOST_CANVAS_H) scaled to the window.
    // The window does not own the canvas; whoever made it deletes it after the window.
    explicit ConsoleWindow(QWidget* canvas);
    ~ConsoleWindow() override;
    QWidget* canvas() const { return canvas_; }
    // The canvas's scale and where it lies in the window (window coordinates).
    double canvas_scale() const;
    QRectF canvas_rect() const;
    // A canvas point in window coordinates, and back.
    QPointF to_window(QPointF canvas_point) const;
    QPointF to_canvas(QPointF window_point) const;

    // Desktop shortcuts, asked before the canvas sees a key (never while text is being typed);
    // true when the key was one of them.
    std::function<bool(int key, Qt::KeyboardModifiers mods)> on_shortcut;
    // Console keys not taken by a focused widget (the panel-less keyboard path).
    std::function<void(uint32_t key, bool pressed)> on_key;
    // Encoder steps of the wheel (already in encoder sign: away from the user = -1).
    std::function<void(int steps)> on_wheel;
    // Middle button: the encoder's push.
    std::function<void(bool pressed)> on_encoder_press;

    // Whether a text field of the canvas has the keyboard (the edit box of the text entry).
    bool typing() const;
    void toggle_full_screen();
    // The place to remember: the normal geometry even while maximised or full screen.
    HostWindowPlace place() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    void fit();
    void note_normal_geometry();
    QWidget* canvas_ = nullptr;
    // Goes with the canvas when the canvas is deleted first.
    QPointer<QGraphicsProxyWidget> proxy_;
    QRect normal_geometry_;
    int wheel_rest_ = 0;
};

// How the first window is sized and shown.
struct HostWindowOptions {
    QSize size;               // -size: exactly this client size (empty: fit the screen / remembered)
    bool full_screen = false; // -fullscreen
    bool remember = true;     // restore and keep the place in the settings file
};

// Creates the window around `canvas` (titled with the product name), hidden until
// host_window_show. Returns nullptr when there is no screen to show it on.
ConsoleWindow* host_window_create(QWidget* canvas, const HostWindowOptions& options = {});
// Shows the window as decided at creation (normal, maximised or full screen).
void host_window_show(ConsoleWindow* w);
// Writes the window's place to the settings file (when it is remembered); closing the window does.
void host_window_save_place(ConsoleWindow* w);
// The console's window: the last one made.
ConsoleWindow* host_window();
// The canvas: a parentless black HOST_CANVAS_W x HOST_CANVAS_H widget to build the console on.
QWidget* host_canvas_create();
