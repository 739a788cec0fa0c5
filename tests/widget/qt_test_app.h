// One QApplication for a widget test executable (offscreen platform, set by CTest).
#pragma once

#include <QApplication>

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
