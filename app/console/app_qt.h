// The console's start-up on Qt: the order the system comes up in, the main loop step, the
// options that are ours (-connect, -demo, -offline, -screenshot, -quit-after, -open, -v, -size,
// -fullscreen) and the wiring of the core's hooks to the pages.
#pragma once

#include <cstdint>
#include <string>

class ConsoleWindow;
class QWidget;

struct AppOptions {
    std::string connect; // -connect ADDRESS: straight to this mixer, no device list
    bool demo = false;   // -demo: no mixer, no device list
    bool offline =
        false; // -offline [FILE]: no mixer; the console runs on a show file (a new one without FILE)
    std::string show_file;  // that FILE
    std::string screenshot; // -screenshot FILE: PNG of the window after the first full sync
    int quit_after_ms = -1; // -quit-after MS: end with 0 then, or once the screenshot asked for is written
    std::string open;       // -open PAGE[:INDEX]: that page after the first full sync (see open_names.h)
    bool verbose = false;   // -v: the link health summary in the log every 10 s
    int width = 0;          // -size WxH: the window's client size (0: fit the screen, or as remembered)
    int height = 0;
    bool full_screen = false; // -fullscreen
};

// Takes our options out of argv (so the command line of the core never sees them). Returns false
// with a message in *error when one of them lacks its value, the address is not IPv4, -offline
// comes with -connect, or the size is not WxH within 640x400 .. 7680x4800.
bool app_options_take(int* argc, char** argv, AppOptions* out, std::string* error);

// Process entry: returns 0 on a normal end and when the debug dialog is cancelled, -1 when the
// window cannot be created, 1 for a bad option or a show file -offline cannot open (its reason is
// logged), 2 for a page -open does not know.
int app_main(int argc, char** argv);

// Builds the system once the window (screen) exists: model, link, overlays, root and home pages,
// then the device list (unless the options say otherwise), the wheel and the housekeeping timer.
void app_init(int argc, char** argv, QWidget* screen, const AppOptions& options);
// One pass of the main loop: wait for the link at most 20 ms, run Qt's events, poll the link.
void main_loop_step();
// The end of a run, after the main loop: the player let go, the link closed, and the scene file
// reads and writes still running finished (the process must not end halfway through a file).
void app_quit();
// The hooks from the core to the pages (also used by tests that build pages without app_init).
void app_install_ui_hooks();
// Writes the widget (the canvas, or the whole window) as PNG; false when it cannot be written.
bool app_screenshot(QWidget* window, const std::string& path);
// What -screenshot writes: the canvas at its logical size, or the window when -size was given.
QWidget* app_screenshot_source(const AppOptions& options);
