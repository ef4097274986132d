#include "app/windows/program.h"

#include "app/shell/instance_lock.h"
#include "app/shell/startup.h"
#include "app/windows/calculation_join.h"
#include "app/windows/data_window_joins.h"
#include "app/windows/drawing_import_link.h"
#include "app/windows/explorer_window.h"
#include "app/windows/help_link.h"
#include "app/windows/main_window.h"
#include "app/windows/pipe_data_link.h"
#include "app/windows/report_link.h"
#include "app/windows/service_links.h"
#include "app/windows/splash_window.h"
#include "app/windows/update_link.h"
#include "calculators/calculator_windows.h"
#include "help/field_help_service.h"
#include "help/help_viewer.h"
#include "platform/dialogs/qt_dialog_service.h"
#include "platform/forms/screen.h"
#include "project/paths.h"
#include "pump/fire_pump_window.h"
#include "pump/pump_database_host.h"
#include "reports/windows/dxf_graph_command.h"
#include "reports/windows/network_layout_window.h"
#include "services/color_handler.h"
#include "services/wiring_report.h"
#include "settings/desktop_locations.h"
#include "settings/provisioning.h"
#include "settings/settings_write_reporter.h"
#include "units/dimso_server.h"
#include "units/ui/dimso_module.h"

#include <QApplication>
#include <QDir>

#include <memory>

namespace quella {

// Every object of the program, in the order it is built; members are destroyed
// in the reverse order, so each window goes before what it refers to. The
// main window's data windows are the exception: the main window is built
// before the fire pump window, the field help, the layouts and the calculators
// they link to, so they end first, while all of those are still there.
struct Program::Parts {
    explicit Parts(ProgramSetup s) : setup(std::move(s)), locations(setup.desktop) {}
    ~Parts()
    {
        if (mainWindow) mainWindow->EndDataWindows();
        // The windows that end from here on have no main window to tell a fault in.
        screen.setHandlerFaultReport([](const std::string&, std::exception_ptr) {});
    }
    Parts(const Parts&) = delete;
    Parts& operator=(const Parts&) = delete;

    ProgramSetup setup;
    ProgramLocations locations;
    InstanceLock lock;
    forms::Screen screen;
    Readiness readiness = Readiness::Ready;
    std::unique_ptr<OnceWriteReporter> settingsWrites;
    // The settings files are written once per user action: the set-up is one,
    // and the start from Start until the main window stands.
    ProfileBatch settingsBatch;
    ProfileBatch::Hold starting;
    std::unique_ptr<StartupFolders> folders;
    INIFileHandler settings;
    Project project;
    ProgramState state;
    ProjectSession session;
    ShellGlobals globals;
    EventPasserHome eventHome;
    PipeLibrary pipeLibrary;
    FieldAttributes fieldAttributes;
    std::filesystem::path shipped;
    FieldColors fieldColors;
    std::unique_ptr<ColorHandler> colors;
    UnitSwitchFlags unitFlags;
    std::shared_ptr<DimsoServer> unitsServer;
    std::unique_ptr<DimsoModule> dimsoModule;
    // What the project data window tells the open pipe data and calculation windows.
    ProjectDataFollowers projectDataFollowers;
    // The writer of the report's PDF file and of the DXF graph.
    FileWriter reportFiles = WriteFileThroughOwnLinks;
    std::unique_ptr<MainWindow> mainWindow;
    std::unique_ptr<ServiceWindows> services;
    std::unique_ptr<FirePumpWindow> firePump;
    std::unique_ptr<help::FieldHelpService> fieldHelp;
    std::unique_ptr<help::HelpViewer> helpViewer;
    std::unique_ptr<NetworkLayoutWindow> networkLayouts;
    std::unique_ptr<CalculatorWindows> calculators;
    // The drawing program does not run here: no edition is found or created.
    UnavailableDrawingProgramLocator drawingPrograms;
    UnavailableImportDwgFactory importLibraries;
    std::unique_ptr<DrawingImportLink> drawingImport;
    std::unique_ptr<updater::ProgramUpdateCheck> updateCheck;
    std::unique_ptr<SplashWindow> splash;

    void Build();
};

void Program::Parts::Build()
{
    DialogService& dialogs = setup.dialogs;
    if (lock.Acquire(locations.ProgramFolder() / kInstanceLockName) == InstanceLock::Result::HeldByOther) {
        dialogs.msgBox(kAlreadyRunningText, MsgButtons::OK, MessageIcon::Critical);
        readiness = Readiness::AlreadyRunning;
        return;
    }
    screen.setMousePointer(forms::Pointer::Hourglass);

    // A settings file that cannot be written is told once; the program goes on.
    settingsWrites = std::make_unique<OnceWriteReporter>(
        [&dialogs](const std::string& text) { dialogs.msgBox(text, MsgButtons::OK, MessageIcon::Exclamation); });
    folders = std::make_unique<StartupFolders>(locations);
    folders->SetWriteReporter(settingsWrites.get());
    settings.SetWriteReporter(settingsWrites.get());
    folders->SetWriteBatch(&settingsBatch);
    settings.SetWriteBatch(&settingsBatch);
    // What the set-up writes (a first start's defaults, the folders found) is one write.
    const auto settingUp = settingsBatch.Begin();
    shipped = FindShippedFilesFolder(CurrentExecutablePath(), setup.sourceDataFolder);
    DialogLocateUi locateUi(dialogs);
    if (!InitializeGlobalSettings(*folders, shipped, locateUi, settings, project, state, session, globals)) {
        screen.setMousePointer(forms::Pointer::Default);
        readiness = Readiness::SetupFailed;
        return;
    }

    // The input colours, from the settings file; the entry fields follow the text-box colour.
    InitDefaultColors(fieldColors);
    colors = std::make_unique<ColorHandler>(globals.ShowDefaultColors);
    try {
        colors->setFieldColors(&fieldColors);
        colors->SetUp(settings);
    } catch (...) {
        // An unreadable colour leaves the defaults.
    }
    // The units server and the selectors' shared module, on the shipped DIMSO.UNT.
    unitsServer = DimsoServer::Create(shipped);
    dimsoModule = std::make_unique<DimsoModule>(*unitsServer, shipped);

    MainWindowContext context{screen,
                              dialogs,
                              *folders,
                              settings,
                              project,
                              state,
                              session,
                              globals,
                              eventHome,
                              pipeLibrary,
                              fieldAttributes,
                              setup.commandLine,
                              setup.workingFolder,
                              FormMenuHandlers(screen),
                              setup.openAddress};
    mainWindow = std::make_unique<MainWindow>(std::move(context));
    MainWindow& main = *mainWindow;
    // No fault a handler throws ends the program: the main window tells it.
    screen.setHandlerFaultReport(
        [&main](const std::string& sub, std::exception_ptr fault) { main.ReportHandlerFault(sub, fault); });
    // A key a box refuses with a word is told in the status bar's free panel.
    screen.setKeyRefusalTeller([&main](const std::string& words) { main.SetPanelText(1, words); });
    screen.setKeypadDecimal(state.DecimalChar == "," ? U',' : U'.');
    main.SetInputColors(colors.get());
    services = std::make_unique<ServiceWindows>(
        ServiceContext{screen, dialogs, settings, *colors, state, project, session, globals, unitFlags}, main);
    services->Join();

    // The fire pump window: the database command, and the link the pipe rows use for a pump row.
    FirePumpWindow::Links pumpLinks;
    pumpLinks.mainWindow = [&main] { return &main.form(); };
    pumpLinks.setPanelText = [&main](int panel, const std::string& text) { main.SetPanelText(panel, text); };
    pumpLinks.forwardKeyDown = [&main](int& k, int& s) { return main.ForwardKeyDownToToolbar(k, s); };
    pumpLinks.forwardKeyUp = [&main](int& k, int& s) { return main.ForwardKeyUpToToolbar(k, s); };
    pumpLinks.joinUnitList = [&main](UnitSwitchWindow* w) { main.JoinUnitSwitchList(w); };
    pumpLinks.leaveUnitList = [&main](UnitSwitchWindow* w) { main.LeaveUnitSwitchList(w); };
    pumpLinks.activated = [&main](UnitSwitchWindow* w) { main.SetActiveUnitSwitchWindow(w); };
    pumpLinks.colors = colors.get();
    pumpLinks.setHelpContext = [&main](int context) { main.SetHelpContext(context); };
    pumpLinks.writer = WriteFileThroughOwnLinks;
    // The pipe rows and the field help are handed in below, once they are built.
    firePump =
        std::make_unique<FirePumpWindow>(FirePumpWindow::Context{screen, dialogs, project, state, unitFlags,
                                                                 *dimsoModule, fieldAttributes, globals.ProgramFolder},
                                         std::move(pumpLinks));
    FirePumpWindow& pump = *firePump;
    main.RegisterDataWindow(ToolCommand::PumpDatabase, std::make_unique<PumpDatabaseHost>(pump));
    // The field help: one service for every window's help buttons, with our help texts from the shipped files.
    fieldHelp = std::make_unique<help::FieldHelpService>(
        help::FieldHelpContext{screen, dialogs, project, pipeLibrary, state, [&main] { return main.form().Width(); },
                               [&pump] { return pump.ListedPumpNames(); },
                               [this](std::string_view q, std::string_view from, std::string_view to, double v) {
                                   return ConvertWithinQuantity(*dimsoModule, q, from, to, v);
                               }},
        shipped);
    help::FieldHelpService& help = *fieldHelp;
    // The program's help file: the Help menu's topics and each window's own by F1.
    helpViewer = std::make_unique<help::HelpViewer>(shipped / help::HelpFolderName, main.form().widget());
    JoinHelpViewer(main, *helpViewer);
    // The fire pump window's Copy asks for the copy list.
    pump.SetHelp(&help);
    help.SetKeyForwarding([&main](int& k, int& s) { return main.ForwardKeyDownToToolbar(k, s); },
                          [&main](int& k, int& s) { return main.ForwardKeyUpToToolbar(k, s); });
    const DataWindowJoin joinBase{screen, dialogs, state, fieldAttributes, fieldColors, *dimsoModule, *colors, &help};
    ProjectDataWindowLink& projectDataLink =
        JoinProjectDataWindow(main, {joinBase, project, session, unitFlags, projectDataFollowers});
    JoinPipeLibraryWindow(main,
                          {joinBase, pipeLibrary, globals.ProgramFolder, [&help] { return help.PickPipeToCopy(); }});
    pipedata::PipeDataContext pipeData{screen,      dialogs,         settings,          project,      state, unitFlags,
                                       pipeLibrary, fieldAttributes, dimsoModule.get(), colors.get(), {}};
    pipeData.links.pictureFolder = shipped;
    pipeData.links.projectReloaded = &session.ProjectReloaded;
    // The network layout printouts, opened from the builders' Display Network window.
    // They print where the print set-up last said, "Print to PDF file" included.
    NetworkLayoutLinks layoutLinks;
    layoutLinks.lastPrintSetup = [&main] { return std::optional<PrintDialogResult>(main.PrintSetup()); };
    layoutLinks.projectFilePath = [this] { return session.ProjectFilePath; };
    networkLayouts = std::make_unique<NetworkLayoutWindow>(screen, main.form(), dialogs, std::move(layoutLinks));
    NetworkLayoutWindow& layouts = *networkLayouts;
    pipeData.links.openNetworkLayout = layouts.Opener(project);
    pipeData.links.setDisplayNetworkCloser = [&layouts](std::function<void()> close) {
        layouts.SetDisplayNetworkCloser(std::move(close));
    };
    pipeData.links.help = &help;
    // The no-inflow warning is for leaving to another data window, not for the help
    // windows, calculators, previews and message boxes this window opens itself.
    pipeData.links.leftForAnotherWindow = [&main, this] { return main.IsDataWindowForm(screen.ActiveForm()); };
    pipeData.links.firePumpWindowOpen = [&pump] { return pump.IsFirePumpWindowOpen(); };
    pipeData.links.focusFirePumpWindow = [&pump] { pump.FrontFirePumpWindow(); };
    pipeData.links.rebuildEngineTables = EngineTablesRebuild(project, state, dialogs, globals.ProgramFolder);
    pipeData.links.inflowMarkMoved = [this] {
        for (ProjectDataFollower* f : projectDataFollowers.Open()) f->FollowInflowMark();
    };
    pipeData.links.networkMade = [this] {
        for (ProjectDataFollower* f : projectDataFollowers.Open()) f->FollowNewNetwork();
    };
    PipeDataWindowLink& pipeDataLink = JoinPipeDataWindow(main, std::move(pipeData), projectDataFollowers);
    // The pipe rows open the fire pump window for a "P" row; it has their rows drawn again after a hand-off.
    JoinFirePumpToPipeData(pipeDataLink, pump);
    pump.SetPipeRowsView(&PipeDataPumpRows(pipeDataLink));
    nodes::NodeEditorLink& nodeEditor = JoinNodeEditor(main, {joinBase, settings, project, pipeDataLink});
    JoinCalculationWindow({main, dialogs, project, state, session, unitFlags, fieldAttributes, fieldColors, *colors,
                           *dimsoModule, globals.ProgramFolder, projectDataLink, pipeDataLink, projectDataFollowers,
                           &help});
    // The calculators: the main window's tools open them without an asking
    // field; the help lists open them through `calculators` with one.
    CalculatorsContext calculatorsContext{screen, dialogs, state, project, pipeLibrary, fieldAttributes, *dimsoModule};
    calculatorsContext.mainWindow = [&main] { return &main.form(); };
    calculatorsContext.setPanelText = [&main](int panel, const std::string& t) { main.SetPanelText(panel, t); };
    calculatorsContext.forwardKeyDown = [&main](int& k, int& s) { return main.ForwardKeyDownToToolbar(k, s); };
    calculatorsContext.restorePlacement = [&main](forms::Form& f, const std::string& section, bool positionOnly) {
        main.RestoreFormPlacement(f, section, positionOnly);
    };
    calculatorsContext.savePlacement = [&main](forms::Form& f, const std::string& section) {
        main.SaveFormPlacement(f, section);
    };
    calculatorsContext.askingWindowOpen = [&main, &nodeEditor](const HelpRequest& r) {
        const auto starts = [&r](const char* p) { return r.key.rfind(p, 0) == 0; };
        if (starts("EEPipeData") || starts("Global")) return main.IsWindowOpen(DataWindow::PipeData);
        if (starts("GPD")) return main.IsWindowOpen(DataWindow::ProjectData);
        if (starts("NodeData")) return nodeEditor.IsNodeEditorOpen();
        return false;
    };
    calculatorsContext.help = &help;
    // The calculators take the input colours while the user has not asked for the defaults.
    calculatorsContext.paintColors = [&c = *colors](forms::Form& f) {
        if (!c.ShowDefaultColors()) c.SetFormColorsCLASS(f);
    };
    calculatorsContext.setHelpContext = [&main](int context) { main.SetHelpContext(context); };
    calculatorsContext.joinUnitList = [&main](UnitSwitchWindow* w) { main.JoinUnitSwitchList(w); };
    calculatorsContext.leaveUnitList = [&main](UnitSwitchWindow* w) { main.LeaveUnitSwitchList(w); };
    const CalculatorsContext& cc = calculatorsContext;
    const std::vector<std::string> calculatorsUnset = UnsetOf({{cc.help != nullptr, "help"},
                                                               {bool(cc.mainWindow), "mainWindow"},
                                                               {bool(cc.setPanelText), "setPanelText"},
                                                               {bool(cc.forwardKeyDown), "forwardKeyDown"},
                                                               {bool(cc.restorePlacement), "restorePlacement"},
                                                               {bool(cc.savePlacement), "savePlacement"},
                                                               {bool(cc.setHelpContext), "setHelpContext"},
                                                               {bool(cc.askingWindowOpen), "askingWindowOpen"},
                                                               {bool(cc.joinUnitList), "joinUnitList"},
                                                               {bool(cc.leaveUnitList), "leaveUnitList"},
                                                               {bool(cc.paintColors), "paintColors"}});
    calculators = std::make_unique<CalculatorWindows>(std::move(calculatorsContext));
    CalculatorWindows& calcs = *calculators;
    for (forms::Form* f : {&calcs.FittingLength().form(), &calcs.SprinklerKFactor().form(), &calcs.BranchLine().form()})
        PublishUnsetLinks(f->widget(), calculatorsUnset);
    help.SetCalculatorOpener([&calcs](help::HelpCalculator kind, const HelpRequest& request) {
        switch (kind) {
        case help::HelpCalculator::FittingLength: calcs.OpenCalculator(CalculatorKind::FittingLength, request); break;
        case help::HelpCalculator::SprinklerKFactor:
            calcs.OpenCalculator(CalculatorKind::SprinklerKFactor, request);
            break;
        case help::HelpCalculator::BranchLineKFactor:
            calcs.OpenCalculator(CalculatorKind::BranchLineKFactor, request);
            break;
        case help::HelpCalculator::None: break;
        }
    });
    main.RegisterCommand(ToolCommand::SprinklerCalculator, "ToolSprinklerCalculator",
                         [&calcs] { calcs.OpenFromTool(CalculatorKind::SprinklerKFactor); });
    main.RegisterCommand(ToolCommand::BranchLineCalculator, "ToolBranchLineCalculator",
                         [&calcs] { calcs.OpenFromTool(CalculatorKind::BranchLineKFactor); });
    ReportWindowLinks reportLinks;
    reportLinks.colors = colors.get();
    const FileWriter writeReportFile = [this](const std::filesystem::path& to, std::string_view bytes) {
        return reportFiles(to, bytes);
    };
    JoinReportWindows(main, {screen, dialogs, settings, project, state, session, unitsServer, shipped / "DIMSO.UNT",
                             globals.ProgramFolder, std::move(reportLinks), writeReportFile});
    drawingImport = JoinDrawingImport(
        main, {dialogs, project, state, session, pipeLibrary, std::filesystem::path(globals.ProgramFolder), eventHome,
               &settings, globals.IniFilePath, &drawingPrograms, &importLibraries});
    // The DXF graph: what the project data window shows is in the records first.
    main.RegisterCommand(ToolCommand::DxfGraph, "mnuFileExportToDXF_Click", [this, &main, &dialogs] {
        main.CommitWindow(DataWindow::ProjectData);
        RunDxfGraphCommand({dialogs, project, state, session, reportFiles});
    });
    main.SetOnEnded(setup.onEnded ? setup.onEnded : std::function<void()>([] { QApplication::quit(); }));
    updateCheck = JoinUpdateCheck(main, screen, locations);
    StartupFolders& startupFolders = *folders;
    JoinProjectExplorer(main, screen, dialogs, settings, session,
                        [&startupFolders] { return startupFolders.PerUserSettings(); });
}

Program::Program(ProgramSetup setup) : parts_(std::make_unique<Parts>(std::move(setup))) { parts_->Build(); }

Program::~Program() = default;

Program::Readiness Program::Ready() const { return parts_->readiness; }

MainWindow& Program::Main() { return *parts_->mainWindow; }

forms::Screen& Program::Screen() { return parts_->screen; }

const Project& Program::ProjectHeld() const { return parts_->project; }

const ProgramState& Program::StateHeld() const { return parts_->state; }

const PipeLibrary& Program::LibraryHeld() const { return parts_->pipeLibrary; }

void Program::SetReportFileWriter(FileWriter writer) { parts_->reportFiles = std::move(writer); }

void Program::Start(bool withSplash)
{
    Parts& p = *parts_;
    if (p.readiness != Readiness::Ready) return;
    MainWindow& main = *p.mainWindow;
    p.starting = p.settingsBatch.Begin();
    if (!withSplash) {
        main.Show();
        p.starting.Release();
        return;
    }
    p.splash = std::make_unique<SplashWindow>(p.screen, FindFileNoCase(p.shipped.string(), p.globals.LogoFileName),
                                              p.globals.VersionText, [&p, &main] {
                                                  main.Show();
                                                  p.starting.Release();
                                              });
    main.SetSplash(p.splash.get());
    p.splash->Show();
}

int RunQuella(int argc, char** argv, const std::string& sourceDataFolder)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QUELLA"));
    QApplication::setQuitOnLastWindowClosed(false);
    QtDialogService dialogs("QUELLA");

    // The command line is one text: the project to open.
    std::string commandLine;
    const QStringList args = QApplication::arguments();
    for (int i = 1; i < args.size(); ++i) commandLine += (i > 1 ? " " : "") + args[i].toStdString();

    Program program(
        {dialogs, DesktopEnvironment::FromProcess(), sourceDataFolder, commandLine, QDir::currentPath().toStdString()});
    switch (program.Ready()) {
    case Program::Readiness::AlreadyRunning: return 0;
    case Program::Readiness::SetupFailed: return 1;
    case Program::Readiness::Ready: break;
    }
    program.Start();
    return app.exec();
}

}  // namespace quella
