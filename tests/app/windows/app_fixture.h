/*
 * Gives window tests a running program: one QApplication for the whole process, a pump for its
 * event queue, and ProgramRun, which owns the objects the program works on. Its constructor needs
 * the application first, then fills settings and globals, and builds the main window last from the
 * filled members. Tests steer it through dialogs and desktopOpens, and read the results from the
 * members, opened and Ini.
 */
#pragma once
// One start of the program in a temporary home: the start-up set-up and the
// main window, with scripted dialogs, as a new process has them.

#include "app/shell/startup.h"
#include "app/windows/main_window.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/screen.h"
#include "platform/profile/temp_folder.h"

#include <QApplication>

#include <memory>
#include <string>

namespace quella::testing {

inline void EnsureApplication()
{
    // QApplication keeps referring to argc and argv, so they are static and outlive this call. An
    // application that already exists is reused.
    static int argc = 1;
    static char name[] = "quella_mainwin_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

inline void Pump()
{
    // Handling one event can queue others, so several rounds are made. The fixed number also ends
    // the loop when events keep coming.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

struct ProgramRun {
    explicit ProgramRun(const TempFolder& root, std::string commandLine = {}, MenuHandlerFactories handlers = {})
        : folders(ProgramLocations(
              DesktopEnvironment{(root / "home").string(), (root / "config").string(), (root / "data").string()}))
    {
        EnsureApplication();
        DialogLocateUi ui(dialogs);
        // The main window is built whatever the result is; a test that depends on the set-up has
        // to check started.
        started =
            InitializeGlobalSettings(folders, QUELLA_SOURCE_DATA_DIR, ui, settings, project, state, session, globals);
        MainWindowContext ctx{screen,
                              dialogs,
                              folders,
                              settings,
                              project,
                              state,
                              session,
                              globals,
                              eventHome,
                              pipeLibrary,
                              fieldAttributes,
                              std::move(commandLine),
                              root.Path().string(),
                              std::move(handlers),
                              [this](const std::string& url) {
                                  // The address is recorded even when desktopOpens is false, so a
                                  // refused opening can be checked too.
                                  opened.push_back(url);
                                  return desktopOpens;
                              }};
        main = std::make_unique<MainWindow>(std::move(ctx));
    }
    ~ProgramRun()
    {
        // The window goes first, and the events it leaves behind are handled while the other
        // members still exist.
        main.reset();
        Pump();
    }
    std::string Ini(const char* section, const char* key) const
    {
        // The fallback text tells a missing key from one stored with an empty value.
        return settings.MyGetAppProfileString(section, key, "<missing>");
    }

    forms::Screen screen;
    ScriptedDialogService dialogs;
    StartupFolders folders;
    INIFileHandler settings;
    Project project;
    ProgramState state;
    ProjectSession session;
    ShellGlobals globals;
    EventPasserHome eventHome;
    PipeLibrary pipeLibrary;
    FieldAttributes fieldAttributes;
    bool started = false;
    // What the help commands handed to the desktop, and whether it took them.
    std::vector<std::string> opened;
    bool desktopOpens = true;
    std::unique_ptr<MainWindow> main;
};

}  // namespace quella::testing
