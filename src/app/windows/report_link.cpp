/*
 * Connects the report preview, the report options window and printing to the main window's
 * commands. The join first fills the context's links with calls back into the main window, then
 * moves the context into one shared ReportWindows object, which the registered handlers hold in
 * common. Preview, options and print therefore work on the same service and the same settings. The
 * two windows are created when a command first needs them, and handlers for project changes and
 * the main window's unload keep an open options window in step.
 */
#include "app/windows/report_link.h"

#include "app/windows/main_window.h"
#include "reports/windows/preview_window.h"
#include "reports/windows/report_options_window.h"
#include "reports/windows/report_service.h"
#include "services/wiring_report.h"

namespace quella {

namespace {

// What the join left empty of the report windows' shared links, for the check of the whole composition.
std::vector<std::string> UnsetLinks(const ReportWindowLinks& l)
{
    // Pairs whether a link is set with the name to report for it; a new link in the struct needs
    // its own entry here.
    return UnsetOfEvery<ReportWindowLinks>({{bool(l.commitOpenDataWindows), "commitOpenDataWindows"},
                                            {bool(l.calculate), "calculate"},
                                            {bool(l.printSetup), "printSetup"},
                                            {bool(l.lastPrintSetup), "lastPrintSetup"},
                                            {bool(l.makePrinter), "makePrinter"},
                                            {bool(l.forwardKeyDown), "forwardKeyDown"},
                                            {bool(l.forwardKeyUp), "forwardKeyUp"},
                                            {bool(l.joinUnitSwitchList), "joinUnitSwitchList"},
                                            {bool(l.leaveUnitSwitchList), "leaveUnitSwitchList"},
                                            {bool(l.setActiveUnitSwitchWindow), "setActiveUnitSwitchWindow"},
                                            {l.mdiHost != nullptr, "mdiHost"},
                                            {l.owner != nullptr, "owner"},
                                            {l.colors != nullptr, "colors"}});
}

// Lives as long as the main window's commands: the service, the context it
// holds on to and the one preview window.
struct ReportWindows {
    // The service is built on the member ctx, not on the parameter, which has been moved from by
    // then. This works because ctx is declared before service, and that order has to stay.
    explicit ReportWindows(ReportWindowsContext c) : ctx(std::move(c)), service(ctx) {}
    ReportWindowsContext ctx;
    ReportService service;
    std::unique_ptr<PreviewWindow> preview;
    std::unique_ptr<ReportOptionsWindow> options;
    std::function<void(int)> setHelpContext;
    static constexpr int PreviewHelpContext = 7;
    void HelpContext(int context) const
    {
        if (setHelpContext) setHelpContext(context);
    }

    void ShowPreview(bool composeAgain)
    {
        // Read before Open changes it. A closed preview is just opened; one already open is also
        // recomposed, but only when composeAgain is set, as it is when the options window asks.
        const bool wasOpen = preview && preview->IsOpen();
        if (!preview) {
            preview = std::make_unique<PreviewWindow>(service);
            PublishUnsetLinks(preview->form().widget(), UnsetLinks(ctx.links));
            // Sets the topic again when the user comes back to the preview from another window;
            // the call below covers the first opening.
            preview->form().Activate += [this] { HelpContext(PreviewHelpContext); };
        }
        HelpContext(PreviewHelpContext);
        preview->Open();
        if (wasOpen && composeAgain) preview->Recompose(true);
    }
};

// Gives the first open window of that kind, or null when there is none.
UnitSwitchWindow* OpenWindowOfKind(MainWindow& main, UnitWindowKind kind)
{
    for (UnitSwitchWindow* w : main.OpenUnitSwitchWindows())
        if (w->UnitKind() == kind) return w;
    return nullptr;
}

}  // namespace

void JoinReportWindows(MainWindow& main, ReportWindowsContext ctx)
{
    // The links must be complete before the context is moved into ReportWindows below; anything
    // set through this reference later would not reach the windows.
    ReportWindowLinks& l = ctx.links;
    l.commitOpenDataWindows = [&main] {
        // The report shows what leaving the box would keep, as a save stores.
        main.LeaveFocusedBox();
        // Windows that are not open are passed over, so a report can be made with none of them
        // showing.
        for (DataWindow w : {DataWindow::ProjectData, DataWindow::PipeData, DataWindow::Calculation})
            if (main.IsWindowOpen(w)) main.CommitWindow(w);
    };
    l.calculate = [&main] {
        // The calculation window's mailbox word, the window opened first when it is not.
        if (!OpenWindowOfKind(main, UnitWindowKind::Calculation)) main.DispatchTool("ToolCalculation");
        // Looked up afresh, as the tool may just have opened it. If it is still not there, nothing
        // is posted.
        if (UnitSwitchWindow* w = OpenWindowOfKind(main, UnitWindowKind::Calculation)) w->PostCommand("Calculate");
    };
    l.printSetup = [&main] { return main.RunPrintSetup(); };
    l.lastPrintSetup = [&main]() -> std::optional<PrintDialogResult> {
        // An empty paper name counts as no print set-up made yet.
        if (main.PrintSetup().paperName.empty()) return std::nullopt;
        return main.PrintSetup();
    };
    l.forwardKeyDown = [&main](int& k, int& s) { return main.ForwardKeyDownToToolbar(k, s); };
    l.forwardKeyUp = [&main](int& k, int& s) { return main.ForwardKeyUpToToolbar(k, s); };
    l.joinUnitSwitchList = [&main](UnitSwitchWindow* w) { main.JoinUnitSwitchList(w); };
    l.leaveUnitSwitchList = [&main](UnitSwitchWindow* w) { main.LeaveUnitSwitchList(w); };
    l.setActiveUnitSwitchWindow = [&main](UnitSwitchWindow* w) { main.SetActiveUnitSwitchWindow(w); };
    l.mdiHost = &main.form();
    l.owner = main.form().widget();

    // The handlers below each hold a share, so the object lives until the last of them is dropped.
    // It refers to the main window by reference and holds no share of itself, which would keep it
    // alive for good.
    auto windows = std::make_shared<ReportWindows>(std::move(ctx));
    windows->setHelpContext = [&main](int context) { main.SetHelpContext(context); };
    // Passes false: a preview already open comes up without a request to compose it again.
    main.RegisterCommand(ToolCommand::QuickPreview, "mnuFilePrintPreview_Click",
                         [windows] { windows->ShowPreview(false); });
    main.RegisterCommand(ToolCommand::ReportOptions, "mnuReportOptions_Click", [windows, &main] {
        // A closed window is made anew, reading the options again.
        if (!windows->options || !windows->options->IsOpen()) {
            ReportOptionsLinks links;
            // With no project open there is nothing to preview.
            links.showPreview = [w = windows.get()] {
                if (w->ctx.session.ProjectOpen) w->ShowPreview(true);
            };
            links.setHelpContext = windows->setHelpContext;
            // The names are gathered before the links are moved into the window, after which the
            // local copies no longer tell what was set.
            std::vector<std::string> unset = UnsetLinks(windows->ctx.links);
            for (std::string& name : UnsetOfEvery<ReportOptionsLinks>({{bool(links.showPreview), "showPreview"},
                                                                       {bool(links.closing), "closing"},
                                                                       {bool(links.setHelpContext), "setHelpContext"}}))
                unset.push_back(std::move(name));
            windows->options = std::make_unique<ReportOptionsWindow>(windows->service, std::move(links));
            PublishUnsetLinks(windows->options->form().widget(), unset);
        }
        // Reached for a new window and for one already open, which keeps its present state.
        windows->options->Open(main.form().widget());
    });
    // The options window shows the project's pages: they go with the project.
    main.OnProjectWindowsUnloaded([windows] {
        if (windows->options && windows->options->IsOpen()) windows->options->LetProjectGo();
    });
    main.OnProjectToolsEnabled([windows](bool projectOpen) {
        if (windows->options && windows->options->IsOpen()) windows->options->EnableReportTools(projectOpen);
    });
    // Closing the program closes the options window, which stores its options.
    main.form().Unload += [windows](int& cancel) {
        // A nonzero cancel means the close has been called off, so the options window stays open
        // along with the program.
        if (!cancel && windows->options && windows->options->IsOpen()) windows->options->Close();
    };
    // Prints through the shared service, with no preview window needed.
    main.RegisterCommand(ToolCommand::QuickPrint, "mnuFilePrint_Click",
                         [windows] { PrintReportCommand(windows->service); });
}

}  // namespace quella
