#pragma once
// One QApplication for the whole test executable, made on first use.

#include <QApplication>

namespace quella::components_ui_testing {

inline QApplication& app()
{
    static int argc = 1;
    static char name[] = "quella_components_ui_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: at exit, Qt's own statics (the test input devices) may
    // already be gone, and tearing the application down after them crashes.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

}  // namespace quella::components_ui_testing
