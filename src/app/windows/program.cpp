#include "app/windows/program.h"

#include "app/settings/desktop_locations.h"
#include "app/settings/provisioning.h"
#include "app/shell/instance_lock.h"
#include "app/shell/startup.h"
#include "app/services/color_handler.h"
#include "app/windows/main_window.h"
#include "app/windows/service_links.h"
#include "app/windows/splash_window.h"
#include "pipedata/pipedata_host.h"
#include "platform/dialogs/qt_dialog_service.h"
#include "platform/forms/screen.h"
#include "project/paths.h"
#include "project/projectfile.h"
#include "units/dimso_server.h"
#include "units/ui/dimso_module.h"

#include <QApplication>
#include <QDir>

#include <memory>

namespace quella {

int RunQuella(int argc, char** argv, const std::string& sourceDataFolder)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QUELLA"));
    QApplication::setQuitOnLastWindowClosed(false);
    QtDialogService dialogs("QUELLA");

    const ProgramLocations locations(DesktopEnvironment::FromProcess());
    InstanceLock lock;
    if (lock.Acquire(locations.ProgramFolder() / kInstanceLockName) == InstanceLock::Result::HeldByOther) {
        dialogs.msgBox(kAlreadyRunningText, MsgButtons::OK, MsgIcon::Critical);
        return 0;
    }

    forms::Screen screen;
    screen.setMousePointer(forms::Pointer::Hourglass);

    StartupFolders folders(locations);
    INIFileHandler settings;
    Project project;
    ProgramState state;
    ProjectSession session;
    ShellGlobals globals;
    EventPasserHome eventHome;
    PipeLibrary pipeLibrary;
    FieldAttributes fieldAttributes;
    const auto shipped = FindShippedFilesFolder(CurrentExecutablePath(), sourceDataFolder);
    DialogLocateUi locateUi(dialogs);
    if (!InitializeGlobalSettings(folders, shipped, locateUi, settings, project, state, session, globals)) {
        screen.setMousePointer(forms::Pointer::Default);
        return 1;
    }

    // The input colours, from the settings file; the entry fields follow the text-box colour.
    FieldColors fieldColors;
    InitDefaultColors(fieldColors);
    ColorHandler colors(globals.ShowDefaultColors);
    try {
        colors.setFieldColors(&fieldColors);
        colors.SetUp(settings);
    } catch (...) {
        // An unreadable colour leaves the defaults.
    }
    UnitSwitchFlags unitFlags;
    // The units server and the selectors' shared module, on the shipped DIMSO.UNT.
    const std::shared_ptr<DimsoServer> unitsServer = DimsoServer::Create(shipped);
    DimsoModule dimsoModule(*unitsServer, shipped);

    // The command line is one text: the project to open.
    std::string commandLine;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) commandLine += (i > 1 ? " " : "") + args[i].toStdString();

    MainWindowContext context{screen,  dialogs,     folders,         settings,
                              project, state,       session,         globals,
                              eventHome, pipeLibrary, fieldAttributes, commandLine,
                              QDir::currentPath().toStdString(), FormMenuHandlers(screen)};
    MainWindow mainWindow(std::move(context));
    ServiceWindows services({screen, dialogs, settings, colors, state, project, session, globals, unitFlags},
                            mainWindow);
    services.Join();

    // The pipe data window, for the program run.
    std::unique_ptr<pipedata::PipeDataUnitSwitch> pipeUnitSwitch;
    pipedata::PipeDataContext pipeContext{screen,      dialogs,         settings,     project, state, unitFlags,
                                          pipeLibrary, fieldAttributes, &dimsoModule, &colors, {}};
    {
        auto& l = pipeContext.links;
        l.host = &mainWindow.form();
        l.restorePlacement = [&mainWindow](forms::Form& f, const std::string& section, bool positionOnly) {
            mainWindow.RestoreFormPlacement(f, section, positionOnly);
        };
        l.savePlacement = [&mainWindow](forms::Form& f, const std::string& section) {
            mainWindow.SaveFormPlacement(f, section);
        };
        l.setPanelText = [&mainWindow](int panel, const std::string& text) { mainWindow.SetPanelText(panel, text); };
        l.popupBand = [&mainWindow](const std::string& band) { mainWindow.toolbar().popupBand(band); };
        l.keyOfferer = mainWindow.KeyOfferer();
        l.forwardKeyUp = [&mainWindow](int& key, int& shift) { return mainWindow.ForwardKeyUpToToolbar(key, shift); };
        l.writeProjectFile = [&project, &state, &session, &mainWindow] {
            WriteProjectFile(project, state, session.WorkingFilePath, mainWindow);
        };
        l.pictureFolder = shipped;
        l.joinUnitSwitch = [&mainWindow, &pipeUnitSwitch](bool open) {
            if (open)
                mainWindow.JoinUnitSwitchList(pipeUnitSwitch.get());
            else
                mainWindow.LeaveUnitSwitchList(pipeUnitSwitch.get());
        };
    }
    pipedata::PipeDataWindow pipeDataWindow(std::move(pipeContext));
    pipeUnitSwitch = std::make_unique<pipedata::PipeDataUnitSwitch>(pipeDataWindow);
    // What the engine asks of the pipe data window (the calculation hands it on).
    pipedata::PipeDataEngineLink pipeDataLink(pipeDataWindow);
    mainWindow.RegisterDataWindow(ToolCommand::PipeData, std::make_unique<pipedata::PipeDataHost>(pipeDataWindow));
    mainWindow.SetOnEnded([] { QApplication::quit(); });

    SplashWindow splash(screen, FindFileNoCase(shipped.string(), globals.LogoFileName), globals.VersionText,
                        [&mainWindow] { mainWindow.Show(); });
    mainWindow.SetSplash(&splash);
    splash.Show();
    return app.exec();
}

}  // namespace quella
