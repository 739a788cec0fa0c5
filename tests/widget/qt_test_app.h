// One QApplication for a widget test executable (offscreen platform, set by CTest).
#pragma once

#include <QApplication>

// fontconfig keeps a few bytes of its configuration until exit on purpose; that is not ours.
// (Include this header from one source per test executable.)
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n";
}

inline QApplication* qt_test_app() {
    static int argc = 1;
    static char arg0[] = "widget_test";
    static char* argv[] = {arg0, nullptr};
    if (!QApplication::instance()) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv); // lives for the whole run
    }
    return static_cast<QApplication*>(QApplication::instance());
}
