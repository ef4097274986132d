#pragma once
// One QApplication for a test executable, made on first use.

#include <QApplication>

namespace quella::testing {

inline QApplication& qtApp()
{
    static int argc = 1;
    static char name[] = "quella_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: tearing Qt down in the exit handlers crashes offscreen runs.
    static QApplication* app =
        QApplication::instance() ? static_cast<QApplication*>(QApplication::instance()) : new QApplication(argc, argv);
    return *app;
}

}  // namespace quella::testing
