#include "app/windows/program.h"

#include "app/settings/desktop_locations.h"
#include "app/settings/provisioning.h"
#include "app/settings/settings_write_reporter.h"
#include "app/shell/instance_lock.h"
#include "app/shell/startup.h"
#include "app/services/color_handler.h"
#include "app/windows/calculation_join.h"
#include "calculators/calculator_windows.h"
#include "app/windows/main_window.h"
#include "app/windows/data_window_joins.h"
#include "app/windows/pipe_data_link.h"
#include "app/windows/report_link.h"
#include "app/windows/service_links.h"
#include "app/windows/update_link.h"
#include "app/windows/explorer_window.h"
#include "app/windows/splash_window.h"
#include "app/windows/drawing_import_link.h"
#include "help/field_help_service.h"
#include "platform/dialogs/qt_dialog_service.h"
#include "platform/forms/screen.h"
#include "project/paths.h"
#include "pump/fire_pump_window.h"
#include "pump/pump_database_host.h"
#include "reports/windows/dxf_graph_command.h"
#include "reports/windows/network_layout_window.h"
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

    // A settings file that cannot be written is told once; the program goes on.
    OnceWriteReporter settingsWrites(
        [&dialogs](const std::string& text) { dialogs.msgBox(text, MsgButtons::OK, MsgIcon::Exclamation); });
    StartupFolders folders(locations);
    folders.SetWriteReporter(&settingsWrites);
    INIFileHandler settings;
    settings.SetWriteReporter(&settingsWrites);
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
    // What the project data window tells the open pipe data and calculation windows.
    ProjectDataFollowers projectDataFollowers;
    MainWindow mainWindow(std::move(context));
    mainWindow.SetInputColors(&colors);
    ServiceWindows services({screen, dialogs, settings, colors, state, project, session, globals, unitFlags},
                            mainWindow);
    services.Join();

    // The fire pump window: the database command, and the link the pipe rows use for a pump row.
    FirePumpWindow::Links pumpLinks;
    pumpLinks.mainWindow = [&mainWindow] { return &mainWindow.form(); };
    pumpLinks.setPanelText = [&mainWindow](int panel, const std::string& text) { mainWindow.SetPanelText(panel, text); };
    pumpLinks.forwardKeyDown = [&mainWindow](int& k, int& s) { return mainWindow.ForwardKeyDownToToolbar(k, s); };
    pumpLinks.forwardKeyUp = [&mainWindow](int& k, int& s) { return mainWindow.ForwardKeyUpToToolbar(k, s); };
    pumpLinks.joinUnitList = [&mainWindow](UnitSwitchWindow* w) { mainWindow.JoinUnitSwitchList(w); };
    pumpLinks.leaveUnitList = [&mainWindow](UnitSwitchWindow* w) { mainWindow.LeaveUnitSwitchList(w); };
    pumpLinks.activated = [&mainWindow](UnitSwitchWindow* w) { mainWindow.SetActiveUnitSwitchWindow(w); };
    pumpLinks.colors = &colors;
    FirePumpWindow firePump({screen, dialogs, project, state, unitFlags, dimsoModule, fieldAttributes,
                             globals.ProgramFolder},
                            std::move(pumpLinks));
    mainWindow.RegisterDataWindow(ToolCommand::PumpDatabase, std::make_unique<PumpDatabaseHost>(firePump));
    // The field help: one service for every window's help buttons, with our help texts from the shipped files.
    help::FieldHelpService fieldHelp({screen, dialogs, project, pipeLibrary, state,
                                      [&mainWindow] { return mainWindow.form().Width(); },
                                      [&firePump] { return firePump.ListedPumpNames(); }},
                                     shipped);
    // The fire pump window's Copy asks for the copy list.
    firePump.SetHelp(&fieldHelp);
    fieldHelp.SetKeyForwarding([&mainWindow](int& k, int& s) { return mainWindow.ForwardKeyDownToToolbar(k, s); },
                               [&mainWindow](int& k, int& s) { return mainWindow.ForwardKeyUpToToolbar(k, s); });
    const DataWindowJoin joinBase{screen, dialogs, state, fieldAttributes, fieldColors, dimsoModule, colors, &fieldHelp};
    ProjectDataWindowLink& projectDataLink =
        JoinProjectDataWindow(mainWindow, {joinBase, project, session, unitFlags, projectDataFollowers});
    JoinPipeLibraryWindow(mainWindow,
                          {joinBase, pipeLibrary, globals.ProgramFolder, [&fieldHelp] { return fieldHelp.PickPipeToCopy(); }});
    pipedata::PipeDataContext pipeData{screen,      dialogs,         settings,     project, state, unitFlags,
                                       pipeLibrary, fieldAttributes, &dimsoModule, &colors, {}};
    pipeData.links.pictureFolder = shipped;
    // The network layout printouts, opened from the builders' Display Network window.
    NetworkLayoutWindow networkLayouts(screen, mainWindow.form(), dialogs);
    pipeData.links.openNetworkLayout = networkLayouts.Opener(project);
    pipeData.links.setDisplayNetworkCloser = [&networkLayouts](std::function<void()> close) {
        networkLayouts.SetDisplayNetworkCloser(std::move(close));
    };
    pipeData.links.help = &fieldHelp;
    // The no-inflow warning is for leaving to another data window, not for the help
    // windows, calculators, previews and message boxes this window opens itself.
    pipeData.links.leftForAnotherWindow = [&mainWindow, &screen] {
        return mainWindow.IsDataWindowForm(screen.ActiveForm());
    };
    pipeData.links.firePumpWindowOpen = [&firePump] { return firePump.IsFirePumpWindowOpen(); };
    pipeData.links.focusFirePumpWindow = [&firePump] { firePump.FrontFirePumpWindow(); };
    pipeData.links.rebuildEngineTables = EngineTablesRebuild(project, state, dialogs, globals.ProgramFolder);
    PipeDataWindowLink& pipeDataLink = JoinPipeDataWindow(mainWindow, std::move(pipeData), projectDataFollowers);
    // The pipe rows open the fire pump window for a "P" row; it has their rows drawn again after a hand-off.
    JoinFirePumpToPipeData(pipeDataLink, firePump);
    firePump.SetPipeRowsView(&PipeDataPumpRows(pipeDataLink));
    nodes::NodeEditorLink& nodeEditor = JoinNodeEditor(mainWindow, {joinBase, settings, project, pipeDataLink});
    JoinCalculationWindow({mainWindow, dialogs, project, state, session, unitFlags, fieldAttributes, fieldColors,
                           colors, dimsoModule, globals.ProgramFolder, projectDataLink, pipeDataLink,
                           projectDataFollowers, &fieldHelp});
    // The calculators: the main window's tools open them without an asking
    // field; the help lists open them through `calculators` with one.
    CalculatorsContext calculatorsContext{screen, dialogs, state, project, pipeLibrary, fieldAttributes, dimsoModule};
    calculatorsContext.mainWindow = [&mainWindow] { return &mainWindow.form(); };
    calculatorsContext.setPanelText = [&mainWindow](int panel, const std::string& t) { mainWindow.SetPanelText(panel, t); };
    calculatorsContext.forwardKeyDown = [&mainWindow](int& k, int& s) { return mainWindow.ForwardKeyDownToToolbar(k, s); };
    calculatorsContext.restorePlacement = [&mainWindow](forms::Form& f, const std::string& section, bool positionOnly) {
        mainWindow.RestoreFormPlacement(f, section, positionOnly);
    };
    calculatorsContext.savePlacement = [&mainWindow](forms::Form& f, const std::string& section) {
        mainWindow.SaveFormPlacement(f, section);
    };
    calculatorsContext.askingWindowOpen = [&mainWindow, &nodeEditor](const HelpRequest& r) {
        const auto starts = [&r](const char* p) { return r.key.rfind(p, 0) == 0; };
        if (starts("EEPipeData") || starts("Global")) return mainWindow.IsWindowOpen(DataWindow::PipeData);
        if (starts("GPD")) return mainWindow.IsWindowOpen(DataWindow::ProjectData);
        if (starts("NodeData")) return nodeEditor.IsNodeEditorOpen();
        return false;
    };
    calculatorsContext.help = &fieldHelp;
    // The calculators take the input colours while the user has not asked for the defaults.
    calculatorsContext.paintColors = [&colors](forms::Form& f) {
        if (!colors.ShowDefaultColors()) colors.SetFormColorsCLASS(f);
    };
    calculatorsContext.joinUnitList = [&mainWindow](UnitSwitchWindow* w) { mainWindow.JoinUnitSwitchList(w); };
    calculatorsContext.leaveUnitList = [&mainWindow](UnitSwitchWindow* w) { mainWindow.LeaveUnitSwitchList(w); };
    CalculatorWindows calculators(std::move(calculatorsContext));
    fieldHelp.SetCalculatorOpener([&calculators](help::HelpCalculator kind, const HelpRequest& request) {
        switch (kind) {
        case help::HelpCalculator::FittingLength: calculators.OpenCalculator(CalculatorKind::FittingLength, request); break;
        case help::HelpCalculator::SprinklerKFactor:
            calculators.OpenCalculator(CalculatorKind::SprinklerKFactor, request);
            break;
        case help::HelpCalculator::BranchLineKFactor:
            calculators.OpenCalculator(CalculatorKind::BranchLineKFactor, request);
            break;
        case help::HelpCalculator::None: break;
        }
    });
    mainWindow.RegisterCommand(ToolCommand::SprinklerCalculator, "ToolSprinklerCalculator",
                               [&calculators] { calculators.OpenFromTool(CalculatorKind::SprinklerKFactor); });
    mainWindow.RegisterCommand(ToolCommand::BranchLineCalculator, "ToolBranchLineCalculator",
                               [&calculators] { calculators.OpenFromTool(CalculatorKind::BranchLineKFactor); });
    JoinReportWindows(mainWindow, {screen, dialogs, settings, project, state, session, unitsServer,
                                   shipped / "DIMSO.UNT", globals.ProgramFolder, {}});
    // The drawing program does not run here: no edition is found or created.
    const UnavailableDrawingProgramLocator drawingPrograms;
    const UnavailableImportDwgFactory importLibraries;
    const auto drawingImport = JoinDrawingImport(
        mainWindow,
        {dialogs, project, state, session, pipeLibrary, std::filesystem::path(globals.ProgramFolder), eventHome,
         &settings, globals.IniFilePath, &drawingPrograms, &importLibraries});
    // The DXF graph: what the project data window shows is in the records first.
    mainWindow.RegisterCommand(ToolCommand::DxfGraph, "mnuFileExportToDXF_Click", [&] {
        mainWindow.CommitWindow(DataWindow::ProjectData);
        RunDxfGraphCommand({dialogs, project, state, session});
    });
    mainWindow.SetOnEnded([] { QApplication::quit(); });
    const auto updateCheck = JoinUpdateCheck(mainWindow, screen, locations);
    JoinProjectExplorer(mainWindow, screen, dialogs, settings, session, [&folders] { return folders.PerUserSettings(); });

    SplashWindow splash(screen, FindFileNoCase(shipped.string(), globals.LogoFileName), globals.VersionText,
                        [&mainWindow] { mainWindow.Show(); });
    mainWindow.SetSplash(&splash);
    splash.Show();
    return app.exec();
}

}  // namespace quella
