// The console's top-level window: the 1280 x 800 logical screen (Qt's device pixel ratio maps it
// to high-DPI monitors), pointer and touch through Qt's own events, the key table, and the wheel
// that turns panel encoder 2.
#pragma once

#include <QWidget>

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

class ConsoleWindow : public QWidget {
    Q_OBJECT
public:
    explicit ConsoleWindow(QWidget* parent = nullptr);
    // Console keys not taken by a focused widget (the panel-less keyboard path).
    std::function<void(uint32_t key, bool pressed)> on_key;
    // Encoder steps of the wheel (already in encoder sign: away from the user = -1).
    std::function<void(int steps)> on_wheel;
    // Middle button: the encoder's push.
    std::function<void(bool pressed)> on_encoder_press;
    // host_window_show shows it maximised.
    bool maximise = false;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    int wheel_rest_ = 0;
};

// Normal when the primary screen holds 1280 x 800, maximised otherwise.
bool host_window_should_maximise(int screen_w, int screen_h);

// Creates the window (titled with the product name), hidden until host_window_show; it will be
// maximised on a screen smaller than width x height unless fixed_size (screenshots need the
// logical size). Returns nullptr when there is no screen to show it on.
ConsoleWindow* host_window_create(int width, int height, bool fixed_size = false);
// Shows the window, maximised when host_window_create decided so.
void host_window_show(ConsoleWindow* w);
ConsoleWindow* host_window();
