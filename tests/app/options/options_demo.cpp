// Shows the Options dialog on its own, to look at (not a test).
// quella_options_demo [tab] [settings file]
#include <QApplication>
#include <QTimer>
#include <string>

#include "app/options/options_dialog.h"
#include "platform/dialogs/qt_dialog_service.h"
#include "platform/forms/screen.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    using namespace quella;
    // The first argument is a tab index. std::stoi throws when the text does not begin with a
    // number, and nothing here catches it, so such an argument ends the program.
    const int tab = argc > 1 ? std::stoi(argv[1]) : 0;
    INIFileHandler ini;
    ini.SetAppProfileFileName(argc > 2 ? argv[2] : "/tmp/quella_options_demo.ini");
    QtDialogService dialogs;
    forms::Screen screen;
    bool showDefault = true;
    ColorHandler colors(showDefault);
    colors.SetUp(ini);
    ColorPickerShared shared(dialogs);
    ProgramState state;
    Project project;
    OptionsDialog dialog(screen, dialogs, ini, colors, shared, state, project, {});
    dialog.ShowOptionsDialog(nullptr);
    dialog.TabOptions().setTab(tab);
    // The zero timer leaves the quit to the running event loop, so the form's unload finishes
    // before QApplication::quit is called.
    dialog.form().Unloaded += [] { QTimer::singleShot(0, [] { QApplication::quit(); }); };
    return app.exec();
}
