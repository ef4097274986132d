/*
 * Runs the program's main window from its making to its close. A tool click or a forwarded key
 * reaches DispatchTool, which finds the command and has Execute run it, through the file commands,
 * a joined command or a registered data window. Loading and unloading go through ordered steps
 * whose failures are swallowed one by one, so a broken step does not stop the rest. The file
 * commands call back into this window for messages, questions, progress and the state of the data
 * windows. Data windows, tools and the settings are shared by these paths, so their order matters
 * in both the load and the close.
 */
#include "app/windows/main_window.h"
#include "services/wiring_report.h"

#include "project/pumpdatabase.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <stdexcept>
#include <system_error>

#include "app/shell/placement.h"
#include "app/shell/startup_open.h"
#include "app/windows/about_box.h"
#include "app/windows/menu_layout.h"
#include "app/windows/recovery_dialog.h"
#include "app/windows/splash_window.h"
#include "formhelpers/placement_math.h"
#include "platform/files/safe_files.h"
#include "platform/forms/ole_color.h"
#include "platform/forms/screen.h"
#include "platform/forms/twips.h"
#include "platform/pictures/picture_file.h"
#include "project/numbers.h"
#include "project/paths.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <filesystem>
#include <stdexcept>

namespace quella {

namespace {

// Addresses of the maker's web pages and the support mailbox.
constexpr const char* kWebFreeSoftware = "https://www.norvanesoftware.example/demos";
constexpr const char* kWebHomePage = "https://www.norvanesoftware.example/";
constexpr const char* kWebNewsRoom = "https://www.norvanesoftware.example/news";
constexpr const char* kWebProgramUpdates = "https://www.norvanesoftware.example/updates";
constexpr const char* kWebTrainingServices = "https://www.norvanesoftware.example/training";
constexpr const char* kSupportMailbox = "support@norvanesoftware.example";

constexpr const char* kLauncherMessage =
    "The Norvane Toolbar gives you quick access to all of Norvane Software's programs for Windows.  "
    "Please contact Norvane Software to find out more about it.";

// ToolAvailable ties these names to the edit menu handler, and CreateMenuHandlers enables them
// once that handler exists. A tool the handler answers but that is missing here would not be
// greyed while there is no handler.
const std::set<std::string>& EditTools()
{
    static const std::set<std::string> tools = {"ToolUndo",  "ToolCut",    "ToolCopy",
                                                "ToolPaste", "ToolDelete", "ToolSelectAll"};
    return tools;
}

const std::set<std::string>& WindowTools()
{
    static const std::set<std::string> tools = {"ToolArrangeIcons",   "ToolCascade",        "ToolTileHorizontal",
                                                "ToolTileVertical",   "ToolMinimizeWindow", "ToolRestoreWindow",
                                                "ToolMaximizeWindow", "ToolCloseWindow"};
    return tools;
}

ToolCommand CommandOf(DataWindow w)
{
    // Calculation leaves the switch and shares the final return, so a value outside the three
    // cases also leads to the Calculation command.
    switch (w) {
    case DataWindow::ProjectData: return ToolCommand::ProjectData;
    case DataWindow::PipeData: return ToolCommand::PipeData;
    case DataWindow::Calculation: break;
    }
    return ToolCommand::Calculation;
}

std::string SupportMailLink()
{
    // "QUELLA 6.00.300 Technical Support": the minor version in two digits.
    std::string major = "6", minor = "0", revision = "0";
    // The text is cut at its first two dots: "6.0.300" gives "6", "0" and "300", and the padding
    // below turns the minor part into "00". A text with fewer than two dots keeps the defaults,
    // which come out as 6.00.0.
    const std::string v = VersionText;
    const auto a = v.find('.');
    const auto b = v.find('.', a + 1);
    if (a != std::string::npos && b != std::string::npos) {
        major = v.substr(0, a);
        minor = v.substr(a + 1, b - a - 1);
        revision = v.substr(b + 1);
    }
    if (minor.size() < 2) minor = std::string(2 - minor.size(), '0') + minor;
    return std::string("mailto:") + kSupportMailbox + "?subject=QUELLA " + major + "." + minor + "." + revision +
           " Technical Support";
}

}  // namespace

// ---------------------------------------------------------------------------

void DialogLocateUi::ShowExclamation(const std::string& title, const std::string& text)
{
    dialogs_.msgBox(text, MsgButtons::OK, MessageIcon::Exclamation, title);
}

std::optional<std::filesystem::path> DialogLocateUi::LocateFile(const LocateFileRequest& request)
{
    FileDialogRequest r;
    r.title = request.dialogTitle;
    r.fileName = request.fileName;
    r.defaultExt = request.defaultExt;
    r.filter = request.filter;
    r.filterIndex = request.filterIndex;
    r.initialDir = request.initialDir;
    const auto result = dialogs_.showOpen(r);
    // An accepted dialog with an empty name counts as cancelled, so the caller gets either nothing
    // or a path that is not empty.
    if (!result.accepted || result.fileName.empty()) return std::nullopt;
    return std::filesystem::path(result.fileName);
}

// ---------------------------------------------------------------------------
// Drops, the right click on the client area and the background's resize.

class MainWindow::EventFilter final : public QObject {
public:
    explicit EventFilter(MainWindow& w) : w_(w) {}

protected:
    // One filter object is installed on both the main window and the viewport of its MDI area, so
    // drags and drops work over either, while the other cases compare watched with the viewport
    // first. Returning true ends the event here; a break passes it on to the base class.
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::DragEnter: {
            auto* d = static_cast<QDragEnterEvent*>(e);
            if (d->mimeData() && d->mimeData()->hasUrls()) {
                d->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::DragMove: {
            auto* d = static_cast<QDragMoveEvent*>(e);
            if (d->mimeData() && d->mimeData()->hasUrls()) {
                d->acceptProposedAction();
                return true;
            }
            break;
        }
        case QEvent::Drop: {
            auto* d = static_cast<QDropEvent*>(e);
            if (!d->mimeData() || !d->mimeData()->hasUrls()) break;
            // Drags are accepted for any kind of URL, but only local files are collected here. A
            // drop of web links alone therefore gives an empty list, which DropFiles ignores
            // without a message. The list is captured by value because the drop event is gone by
            // the time the timer fires.
            std::vector<std::string> files;
            for (const QUrl& u : d->mimeData()->urls())
                if (u.isLocalFile()) files.push_back(u.toLocalFile().toStdString());
            d->acceptProposedAction();
            // Opening a project shows dialogs; not inside the drop itself.
            QTimer::singleShot(0, w_.form_.widget(), [this, files] { w_.DropFiles(files); });
            return true;
        }
        case QEvent::MouseButtonPress: {
            auto* m = static_cast<QMouseEvent*>(e);
            if (watched == w_.form_.mdiArea()->viewport() && m->button() == Qt::RightButton) {
                w_.ClientAreaRightClick();
                return true;
            }
            break;
        }
        case QEvent::Resize:
            // A resize falls through to the Show case on purpose: both can leave a maximised child
            // at the wrong size. The background is repainted only for the viewport and only once
            // the form is loaded.
            if (watched == w_.form_.mdiArea()->viewport() && w_.form_.isLoaded()) w_.DrawBackground(true);
            [[fallthrough]];
        case QEvent::Show:
            if (watched == w_.form_.mdiArea()->viewport()) {
                // A data window maximised while the area was not shown yet keeps
                // the size it had: maximised again, it takes the whole area.
                QMdiArea* area = w_.form_.mdiArea();
                // Put off until the current event is done, so the geometry compared is the one
                // after the resize. Children that already fill the viewport are skipped, so an
                // ordinary resize does not restore and maximise them again.
                QTimer::singleShot(0, area, [area] {
                    for (QMdiSubWindow* sub : area->subWindowList())
                        if (sub->isVisible() && sub->isMaximized() && sub->geometry() != area->viewport()->rect()) {
                            sub->showNormal();
                            sub->showMaximized();
                        }
                });
            }
            break;
        default: break;
        }
        return QObject::eventFilter(watched, e);
    }

private:
    MainWindow& w_;
};

// ---------------------------------------------------------------------------

MainWindow::MainWindow(MainWindowContext context)
    : ctx_(std::move(context)),
      form_(ctx_.screen, "frmMDI"),
      store_(ctx_.settings),
      files_(ctx_.project, ctx_.state, ctx_.session, store_, *this),
      progress_(ctx_.screen, ctx_.state, [this](int k, int s) { return ForwardKeyDownToToolbar(k, s); })
{
    // The context has been moved into ctx_, so from here on only ctx_ may be read and not the
    // parameter. The file commands hold a reference to this window as their user interface, and
    // the progress window forwards its keys the same way the main form does.
    BuildWindow();
}

MainWindow::~MainWindow()
{
    // The data windows close first, while the panels, menus and form they
    // still reach as they go are all there.
    EndDataWindows();
    // The edit watch, the event connection and the event filter each lead back to this window.
    // They are cut while it still stands, because a call arriving later would reach members
    // already destroyed. After a normal unload the event connection is empty already, so its test
    // fails.
    ctx_.screen.setEditBeginWatch(nullptr);
    if (eventPasser_) eventPasser_.Disconnect(*this);
    if (filter_) {
        form_.mainWindow()->removeEventFilter(filter_.get());
        form_.mdiArea()->viewport()->removeEventFilter(filter_.get());
    }
}

void MainWindow::BuildWindow()
{
    form_.setCaption(ProgramCaption);
    QMainWindow* mw = form_.mainWindow();
    BuildMainMenuLayout(toolbar_);
    toolbar_.attach(mw);
    toolbar_.addToolClickListener([this](toolbar::Tool& t) { DispatchTool(t.Name()); });
    form_.setKeyOfferer([this](int k, int s) { return ForwardKeyDownToToolbar(k, s); });

    auto* bar = new QStatusBar(mw);
    // The first panel takes the spare width through its stretch of 1, and the other two keep to
    // their minimum of 160. Object names count from 1, as PanelText and SetPanelText do.
    for (int i = 0; i < 3; ++i) {
        auto* panel = new QLabel(bar);
        panel->setObjectName(QStringLiteral("panel%1").arg(i + 1));
        panel->setMinimumWidth(i == 0 ? 200 : 160);
        bar->addWidget(panel, i == 0 ? 1 : 0);
        panels_.push_back(panel);
    }
    mw->setStatusBar(bar);

    filter_ = std::make_unique<EventFilter>(*this);
    mw->setAcceptDrops(true);
    mw->installEventFilter(filter_.get());
    form_.mdiArea()->viewport()->setAcceptDrops(true);
    form_.mdiArea()->viewport()->installEventFilter(filter_.get());

    tips_ = std::make_unique<TipWindow>(ctx_.screen, ctx_.settings,
                                        FindFileNoCase(ctx_.globals.ShippedFolder.string(), kTipsFileName));
    tips_->SetOwner(&form_);

    // The timer is only prepared here; OnLoad starts it and OnUnload stops it. The main window is
    // its parent and deletes it.
    autoSaveTimer_ = new QTimer(mw);
    autoSaveTimer_->setInterval(AutoSaveTimerIntervalMs);
    QObject::connect(autoSaveTimer_, &QTimer::timeout, mw, [this] { files_.AutoSaveTick(); });
    ctx_.screen.setEditBeginWatch([this](const forms::Control& box) { NoteEditBegins(box); });

    form_.Load += [this] { OnLoad(); };
    form_.QueryUnload += [this](int& cancel, forms::UnloadMode mode) { OnQueryUnload(cancel, mode); };
    form_.Unload += [this](int& cancel) { OnUnload(cancel); };

    // The saved layout replaces the built-in one as the window is made.
    builtInBands_ = toolbar::CurrentBandLayout(toolbar_);
    // The built-in bands have to be captured before this call, because the Customize dialog is
    // given them and afterwards the toolbar may hold the user's layout. ApplyAvailability follows
    // last, so a tool that nothing answers yet is greyed whatever the layout brought.
    LoadToolbarLayout();
    ApplyAvailability();
}

void MainWindow::LoadToolbarLayout()
{
    const std::string path = ProgramFolderFile(kToolbarLayoutFile);
    std::error_code ec;
    // symlink_status looks at the entry itself, so a link that leads nowhere still counts as
    // present and goes on to be read. A missing file is the normal case of a user without a saved
    // layout and says nothing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return;
    std::string error;
    if (!toolbar_.loadLayout(path, &error)) {
        KeepUnreadableLayoutAside(path, error);
        return;
    }
    // After a layout is read the project tools are set again from the session. A project path made
    // of blanks only counts as no project.
    if (!Trim(ctx_.session.ProjectFilePath).empty())
        EnableActiveBarTools();
    else
        DisableActiveBarTools();
}

void MainWindow::KeepUnreadableLayoutAside(const std::string& path, const std::string& reason)
{
    // Moved out of the way rather than written over at the exit, so the user's
    // tools can still be got back from it; the next start no longer finds it
    // and says nothing more.
    const std::string aside = ctx_.globals.ProgramFolder + kUnreadableToolbarLayoutFile;
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    // True when the rename failed and the unreadable file still stands under its own name.
    // OnUnload then skips its save, which would write over the user's file. The flag falls again
    // once CustomizeToolbar has saved a layout. A successful rename replaces an earlier file kept
    // aside under the same name.
    layoutKeptInPlace_ = static_cast<bool>(ec);
    // Told when the window stands (the layout is read while it is made).
    deferredMessages_.push_back(UserMessage{
        UnreadableToolbarLayoutText(path, reason, ec ? std::string() : aside), {}, MessageIcon::Exclamation});
}

FileResult MainWindow::SaveToolbarLayout()
{
    return WriteFileThroughOwnLinks(ProgramFolderFile(kToolbarLayoutFile), toolbar_.layoutText());
}

bool MainWindow::CommandAvailable(ToolCommand c) const
{
    using C = ToolCommand;
    // The listed commands are the ones Execute runs in cases of its own. A case added there must
    // be listed here too, or its tool is greyed and DispatchTool drops its click. The remaining
    // commands exist only once something has registered them.
    switch (c) {
    case C::FileNew:
    case C::FileOpen:
    case C::ConvertOlderProject:
    case C::SaveToOlderProject:
    case C::FileClose:
    case C::FileSave:
    case C::FileSaveAs:
    case C::FileExit:
    case C::PrinterSetup:
    case C::LauncherProgram:
    case C::SystemCalculator:
    case C::AlignTop:
    case C::AlignLeft:
    case C::AlignRight:
    case C::AlignBottom:
    case C::CustomizeToolbar:
    case C::Readme:
    case C::Tutorial:
    case C::TipOfTheDay:
    case C::SupportMail:
    case C::AboutQuella:
    case C::WebFreeSoftware:
    case C::WebNewsRoom:
    case C::WebProgramUpdates:
    case C::WebTrainingServices:
    case C::WebHomePage: return true;
    default: return dataWindows_.count(c) > 0 || commands_.count(c) > 0;
    }
}

bool MainWindow::ToolAvailable(const std::string& toolName) const
{
    // The tests go from the command table to the name groups, and the first that matches decides.
    // The rfind call with position 0 is a prefix test, so "RecentFile" followed by anything is
    // available.
    if (const auto c = LookupToolCommand(toolName)) return CommandAvailable(*c);
    if (toolName.rfind("RecentFile", 0) == 0) return true;
    if (EditTools().count(toolName)) return editMenuHandler_ != nullptr;
    if (WindowTools().count(toolName)) return windowMenuHandler_ != nullptr;
    // Menu titles and sub-menus.
    return true;
}

// This only ever disables. Enabling is left to the registrations, the menu handlers and the
// project state, so calling it again cannot light a tool that one of them has turned off.
void MainWindow::ApplyAvailability()
{
    for (const auto& name : toolbar_.toolNames()) {
        if (ToolAvailable(name)) continue;
        if (auto* t = toolbar_.tool(name)) t->setEnabled(false);
    }
}

// Registering a command a second time replaces the first closure. The table is walked to its end
// because more than one tool may stand for the same command. The name is what RunCommand puts into
// the error message when the closure throws.
void MainWindow::RegisterCommand(ToolCommand command, const char* name, std::function<void()> run)
{
    commands_[command] = JoinedCommand{name, std::move(run)};
    for (const auto& e : ToolDispatchTable())
        if (e.command == command)
            if (auto* t = toolbar_.tool(e.tool)) t->setEnabled(true);
}

void MainWindow::EndDataWindows()
{
    while (!dataWindows_.empty()) {
        // The host is taken out of the map before it is destroyed. Whatever its window calls while
        // closing, such as IsWindowOpen or IsDataWindowForm, then finds no entry instead of a host
        // half gone. Hosts go in reverse order of their commands.
        auto last = dataWindows_.extract(std::prev(dataWindows_.end()));
        last.mapped().reset();
    }
}

void MainWindow::RegisterDataWindow(ToolCommand command, std::unique_ptr<DataWindowHost> host)
{
    dataWindows_[command] = std::move(host);
    for (const auto& e : ToolDispatchTable())
        if (e.command == command)
            if (auto* t = toolbar_.tool(e.tool)) t->setEnabled(true);
    // Project tools follow whether a project is open.
    if (ctx_.session.ProjectOpen)
        EnableActiveBarTools();
    else if (form_.isLoaded())
        DisableActiveBarTools();
}

void MainWindow::JoinUnitSwitchList(UnitSwitchWindow* window)
{
    // Null and windows already in the list are ignored, so joining twice is harmless. The list
    // does not own its windows: each has to leave before it is destroyed.
    if (window && std::find(unitSwitchWindows_.begin(), unitSwitchWindows_.end(), window) == unitSwitchWindows_.end())
        unitSwitchWindows_.push_back(window);
}

void MainWindow::LeaveUnitSwitchList(UnitSwitchWindow* window)
{
    unitSwitchWindows_.erase(std::remove(unitSwitchWindows_.begin(), unitSwitchWindows_.end(), window),
                             unitSwitchWindows_.end());
    // The active pointer is cleared along with the list entry, or it would go on pointing at a
    // window that has left.
    if (activeUnitSwitchWindow_ == window) activeUnitSwitchWindow_ = nullptr;
}

void MainWindow::SetActiveUnitSwitchWindow(UnitSwitchWindow* window) { activeUnitSwitchWindow_ = window; }

// ---------------------------------------------------------------------------
// Load

void MainWindow::Show() { form_.Show(); }

// The order of the steps carries meaning. Units, libraries and field limits come before the
// startup open, which may show project windows that use them. Messages raised meanwhile are held
// back until the splash window is gone. The work posted with a zero delay runs only after this
// method has returned to the event loop, in the order it was posted: held messages, then the tip,
// then the update question.
void MainWindow::OnLoad()
{
    auto step = [](const std::function<void()>& f) {
        // Every step of the load runs; a failing one is skipped.
        try {
            f();
        } catch (...) {}
    };
    step([&] { SetBusyPointer(true); });
    step([&] { RestoreFormPlacement(form_, "MDIForm", false); });
    step([&] { files_.Recent().UpdateRecentFilesOnFileMenu(); });
    step([&] { CreateMenuHandlers(); });
    step([&] { ctx_.state.UnitSystem = ctx_.settings.MyGetAppProfileBoolean("Units", "Metric", false) ? 1 : 0; });
    // The pipe library and the field limits are in place before any project window opens.
    step([&] {
        // What killed writes of the program folder's files left goes as they are opened.
        for (const char* name : {PipeLibraryFileName, PumpDatabaseFileName, kToolbarLayoutFile})
            RemoveSaveLeftovers(ProgramFolderFile(name));
        const auto r = ReadPipeLibraryFile(ctx_.pipeLibrary, ctx_.globals.ProgramFolder);
        // Told when the window stands: a library with more materials than the program reads.
        if (r.ok && !r.message.empty())
            deferredMessages_.push_back(UserMessage{r.message, {}, MessageIcon::Information});
    });
    step([&] { InitFieldAttributes(ctx_.fieldAttributes); });
    // From here until the flag falls, Show queues its messages. Ask is not held back: a question
    // needs its answer at once, so a recovery or save question during the startup open appears
    // over the splash window.
    deferMessages_ = true;
    step([&] { RunStartupOpen(); });
    step([&] { forms::DoEvents(); });
    step([&] { DrawBackground(true); });
    step([&] {
        if (splash_) splash_->Unload();
    });
    deferMessages_ = false;
    step([&] {
        if (deferredMessages_.empty()) return;
        QTimer::singleShot(0, form_.widget(), [this] {
            // The list is moved out and cleared before the first message is shown. A message box
            // runs an event loop of its own, and a message added during it would otherwise change
            // the list being walked.
            auto messages = std::move(deferredMessages_);
            deferredMessages_.clear();
            for (const auto& m : messages) Show(m);
        });
    });
    step([&] {
        // Without a stored setting the default of 1 opens the explorer. Its host must have been
        // registered before the load, or the step does nothing.
        if (ctx_.settings.MyGetAppProfileInteger("Options", "Show Explorer at Startup", 1) == 1 &&
            dataWindows_.count(ToolCommand::ProjectExplorer))
            OpenDataWindow(ToolCommand::ProjectExplorer);
    });
    step([&] {
        // Shown once the main window is up, so the tip stands in front of it.
        if (ctx_.settings.MyGetAppProfileInteger("Options", "Show Tips at Startup", 1) == 1)
            QTimer::singleShot(0, form_.widget(), [this] { tips_->Show(); });
    });
    // Both flags stay up through the startup open and the opening of the explorer, so code that
    // reads either of them still sees a start in progress there. They are cleared together because
    // the globals and the session each hold one.
    ctx_.globals.StartingUp = false;
    ctx_.session.StartingUp = false;
    step([&] {
        // Asked once the main window stands, centred over it; after the tip, so
        // the question is in front.
        if (startupUpdateCheck_)
            QTimer::singleShot(0, form_.widget(), [this] {
                try {
                    startupUpdateCheck_();
                } catch (...) {}
                // The question answered, the tip in front takes the keys, not
                // the window the question happened to stand over.
                if (tips_ && tips_->IsOpen()) tips_->Show();
            });
    });
    step([&] {
        publicFunctions_ = std::make_unique<PublicFunctions>(ctx_.eventHome);
        eventPasser_ = publicFunctions_->CommonEventPasser();
        eventPasser_.Connect(*this);
    });
    step([&] {
        // Asked only after RunStartupOpen, because the decision depends on whether a project was
        // opened or recovered there.
        if (ShouldStartNewProject(ctx_.session.ProjectOpen,
                                  ctx_.settings.MyGetAppProfileInteger("Options", "OpenLastProject", 0)))
            files_.FileNew();
    });
    // Started as the last step, so no tick can save while the load is still opening or creating a
    // project.
    step([&] { autoSaveTimer_->start(); });
    SetBusyPointer(false);
}

// Each handler comes from an optional factory. With no factory, a null result or a factory that
// throws, the pointer stays null and ToolAvailable goes on reporting its tools as unavailable. The
// handlers are attached one by one, so a failure of the edit menu does not cost the user the
// window menu.
void MainWindow::CreateMenuHandlers()
{
    if (ctx_.menuHandlers.editMenu) {
        try {
            editMenuHandler_ = ctx_.menuHandlers.editMenu();
            if (editMenuHandler_) editMenuHandler_->AttachToToolbar(toolbar_, form_);
        } catch (...) {}
    }
    if (ctx_.menuHandlers.windowMenu) {
        try {
            windowMenuHandler_ = ctx_.menuHandlers.windowMenu();
            if (windowMenuHandler_) windowMenuHandler_->AttachToToolbar(toolbar_, form_);
        } catch (...) {}
    }
    // The tools were disabled while no handler answered them; from here on
    // each handler keeps its own tools' states.
    auto enable = [this](const std::set<std::string>& tools) {
        for (const auto& name : tools)
            if (auto* t = toolbar_.tool(name)) t->setEnabled(true);
    };
    if (editMenuHandler_) enable(EditTools());
    if (windowMenuHandler_) enable(WindowTools());
}

void MainWindow::RunStartupOpen()
{
    StartupOpenInputs in;
    in.commandLine = ctx_.commandLine;
    in.workingFolder = ctx_.workingFolder;
    in.projectFolder = ctx_.session.ProjectFolder;
    // Told by the projects folder's judged listing, as every lookup there is.
    const auto untitled = FindEntryIgnoringCase(ctx_.session.ProjectFolder, UntitledWorkingName);
    // Only a regular file counts as left work; a folder or any other entry with that name offers
    // no recovery.
    in.untitledWorkingCopyExists = untitled && untitled->regularFile;
    const auto plan = DecideStartupOpen(in, [](const std::string& p) { return FileExists(p); });
    const bool projectFollows = plan.kind == StartupOpenPlan::Kind::OpenProject;
    // Left untitled work comes first: recovered, it is the project of this session.
    if (plan.offerUntitledRecovery && files_.OfferUntitledRecovery(projectFollows)) return;
    if (projectFollows) {
        // FileOpen takes no argument, so the path is handed to it through the session. The
        // recent-list flag is lowered first so that a value left from before does not mark this
        // open as one from the list.
        ctx_.session.OpenFromRecentList = false;
        ctx_.session.mvProjectFileName = plan.path;
        files_.FileOpen();
    } else if (!ctx_.session.ProjectOpen) {
        // Reached when nothing is to be opened. FileOpen has no such call after it here, as the
        // file commands report the project state through EnableProjectTools.
        DisableActiveBarTools();
    }
}

// ---------------------------------------------------------------------------
// Close

bool MainWindow::Exit()
{
    // The unload raises OnQueryUnload and then, unless that cancels, OnUnload; this guard spans
    // both, so the settings they change are written together. A result of false means the window
    // is still open.
    const auto writes = ctx_.settings.HoldWrites();
    SetBusyPointer(true);
    const bool ended = form_.unload(forms::UnloadMode::FormCode);
    SetBusyPointer(false);
    return ended;
}

void MainWindow::OnQueryUnload(int& cancel, forms::UnloadMode)
{
    const auto writes = ctx_.settings.HoldWrites();
    try {
        // Whatever was typed into a data window is in the records before the save question.
        LeaveBoxesOfWindowsGoing(true);
        for (auto& [command, host] : dataWindows_)
            if (host && host->IsOpen()) host->Commit();
        // The boxes are left and the windows committed before this call, because the save question
        // and the save work on the records and not on text still standing in a box. A cancel of 1
        // keeps the window open.
        if (!files_.ExitProgram()) cancel = 1;
        SaveFormPlacement(form_, "MDIForm");
        // The open windows are noted here and not in OnUnload, where UnloadProjectWindows closes
        // them and the flags could end up "0". A window open now is stored as "-1". The placement
        // and the flags are written even when the user cancels the close.
        auto flag = [&](DataWindow w) { return IsWindowOpen(w) ? "-1" : "0"; };
        ctx_.settings.MyWriteAppProfileString("GPDForm", "TabOnTop", flag(DataWindow::ProjectData));
        ctx_.settings.MyWriteAppProfileString("EnterEditPipeData", "TabOnTop", flag(DataWindow::PipeData));
        ctx_.settings.MyWriteAppProfileString("Calculation", "TabOnTop", flag(DataWindow::Calculation));
    } catch (...) {
        SetBusyPointer(false);
    }
}

void MainWindow::OnUnload(int&)
{
    const auto writes = ctx_.settings.HoldWrites();
    auto step = [](const std::function<void()>& f) {
        try {
            f();
        } catch (...) {}
    };
    // Stopped before everything else, so no tick can write a working copy again after
    // RemoveWorkingCopiesAtEnd has cleared them.
    step([&] { autoSaveTimer_->stop(); });
    step([&] {
        if (!layoutKeptInPlace_) SaveToolbarLayout();
    });
    step([&] { files_.RemoveWorkingCopiesAtEnd(); });
    step([&] {
        // The connection is cut before the object that supplied it is torn down. The reference is
        // then emptied, which lets the destructor see that nothing is left to disconnect.
        if (eventPasser_) eventPasser_.Disconnect(*this);
        if (publicFunctions_) publicFunctions_->TearDown(true);
        publicFunctions_.reset();
        eventPasser_ = EventPasserRef();
    });
    step([&] {
        editMenuHandler_.reset();
        windowMenuHandler_.reset();
    });
    step([&] { UnloadProjectWindows(); });
    step([&] { progress_.Close(); });
    step([&] {
        // The callback is copied into the timer and tied to no window, so it runs from the event
        // loop after the unload has returned and does not depend on this object still being there.
        if (onEnded_) QTimer::singleShot(0, [f = onEnded_] { f(); });
    });
}

// ---------------------------------------------------------------------------
// Dispatch

void MainWindow::DispatchTool(const std::string& toolName)
{
    // One command, one write of the settings however many it changes.
    const auto writes = ctx_.settings.HoldWrites();
    if (const auto command = LookupToolCommand(toolName)) {
        // Checked again although such a tool is normally greyed: a loaded layout or another caller
        // may have enabled it, and Execute would then find nothing to run.
        if (!CommandAvailable(*command)) return;
        Execute(*command);
        return;
    }
    // Recent files are not commands of the table; their number is taken from the tool's name, and
    // a number below 1 is ignored. A name that matches neither way gets no answer here.
    if (const auto n = RecentFileToolNumber(toolName)) {
        if (*n < 1) return;
        RunCommand("mnuFileOpen_Click", [&] { files_.OpenRecentFile(*n); });
    }
}

void MainWindow::RunCommand(const char* name, const std::function<void()>& body)
{
    // A command may switch the unit system while it works. If it throws halfway, the value from
    // before is put back, so a session that was in 1 does not go on in 0. Changes to the records
    // are not undone. No exception leaves this method, which lets callers reset the pointer after
    // it without a guard. Commands that Execute calls directly, such as FileSave, do not pass
    // through here.
    const std::int16_t unitSystem = ctx_.state.UnitSystem;
    try {
        body();
    } catch (const std::exception& e) {
        progress_.Close();
        ctx_.state.UnitSystem = unitSystem;
        SetBusyPointer(false);
        ShowMessage(std::string(ProgramCaption) + " encountered an error while in Sub " + name + "\n\n" + e.what(),
                    MessageIcon::Critical, "Program Error");
    } catch (...) {
        progress_.Close();
        ctx_.state.UnitSystem = unitSystem;
        SetBusyPointer(false);
        ShowMessage(std::string(ProgramCaption) + " encountered an error while in Sub " + name, MessageIcon::Critical,
                    "Program Error");
    }
}

namespace {

// The number a fault is told by: a system error's own, else the run-time
// error number of its kind (7 out of memory, 9 out of range, 51 any other).
int ErrorNumberOf(std::exception_ptr fault, std::string& what)
{
    // The fault must not be null, as rethrowing a null pointer is undefined. The derived kinds
    // have to be caught before std::exception, which would otherwise take them all and give 51. A
    // system error with code 2 is told as 2; a thrown value that is no std::exception gives 51 and
    // leaves what untouched.
    try {
        std::rethrow_exception(fault);
    } catch (const std::system_error& e) {
        what = e.what();
        return e.code().value();
    } catch (const std::bad_alloc& e) {
        what = e.what();
        return 7;
    } catch (const std::out_of_range& e) {
        what = e.what();
        return 9;
    } catch (const std::exception& e) {
        what = e.what();
        return 51;
    } catch (...) {
        return 51;
    }
}

}  // namespace

void MainWindow::ReportHandlerFault(const std::string& sub, std::exception_ptr fault)
{
    // As at a crash: what the user has done so far is kept in the working copy first.
    if (ctx_.session.ProjectOpen && !ctx_.session.WorkingFilePath.empty()) files_.WriteWorkingCopy();
    // The progress window and the hourglass go before the message is shown, because the message
    // box waits for the user and the interrupted work will not close them.
    progress_.Close();
    SetBusyPointer(false);
    std::string what;
    const int number = ErrorNumberOf(fault, what);
    std::string text = std::string(ProgramCaption) + " encountered an error while in Sub " + sub +
                       "\nError = " + std::to_string(number);
    if (!what.empty()) text += "\n\n" + what;
    ShowMessage(text, MessageIcon::Exclamation, "Program Error");
}

void MainWindow::Execute(ToolCommand c)
{
    using C = ToolCommand;
    switch (c) {
    case C::FileNew: files_.FileNew(); return;
    case C::FileOpen: files_.FileOpen(); return;
    case C::ConvertOlderProject: files_.ConvertOlderProject(); return;
    case C::SaveToOlderProject: files_.SaveToOlderProject(); return;
    case C::FileClose: files_.FileClose(); return;
    case C::FileSave: files_.FileSave(); return;
    case C::FileSaveAs: files_.FileSaveAs(); return;
    case C::FileExit:
        // The close runs after the click has returned, so the menu is gone first.
        QTimer::singleShot(0, form_.widget(), [this] { Exit(); });
        return;
    case C::PrinterSetup: RunCommand("mnuFilePrintSetup_Click", [&] { PrinterSetup(); }); return;
    case C::LauncherProgram: ShowMessage(kLauncherMessage, MessageIcon::Information); return;
    case C::SystemCalculator: {
        SetBusyPointer(true);
        const bool started = StartDesktopCalculator();
        SetBusyPointer(false);
        if (!started) ShowMessage("Cannot find Window's Calculator.", MessageIcon::Exclamation);
        return;
    }
    case C::CustomizeToolbar: RunCommand("mnuToolbarCustomizeToolbar_Click", [&] { CustomizeToolbar(); }); return;
    case C::AlignTop: AlignToolbar(1); return;
    case C::AlignBottom: AlignToolbar(2); return;
    case C::AlignLeft: AlignToolbar(4); return;
    case C::AlignRight: AlignToolbar(8); return;
    case C::Readme: ShowReadme(); return;
    case C::Tutorial: ShowMessage("The Help File Is Not Available Yet", MessageIcon::None); return;
    case C::TipOfTheDay: tips_->Show(); return;
    case C::SupportMail: OpenAssociatedProgram(SupportMailLink()); return;
    case C::AboutQuella: ShowAboutBox(); return;
    case C::WebFreeSoftware: OpenAssociatedProgram(kWebFreeSoftware); return;
    case C::WebNewsRoom: OpenAssociatedProgram(kWebNewsRoom); return;
    case C::WebProgramUpdates: OpenAssociatedProgram(kWebProgramUpdates); return;
    case C::WebTrainingServices: OpenAssociatedProgram(kWebTrainingServices); return;
    case C::WebHomePage: OpenAssociatedProgram(kWebHomePage); return;
    // Joined commands are looked up first, so a command registered both ways runs its closure and
    // its data window is not opened from here.
    default:
        if (auto it = commands_.find(c); it != commands_.end()) {
            RunCommand(it->second.name, it->second.run);
            return;
        }
        OpenDataWindow(c);
        return;
    }
}

void MainWindow::OpenDataWindow(ToolCommand c)
{
    auto it = dataWindows_.find(c);
    if (it == dataWindows_.end() || !it->second) return;
    DataWindowHost& host = *it->second;
    SetBusyPointer(true);
    RunCommand("OpenDataWindow", [&] {
        // Three cases: a minimised window goes back to normal size, a closed one is opened, and
        // one already open is shown again to bring it forward. The pointer can be reset after the
        // call without a guard because RunCommand lets no exception out.
        forms::Form* f = host.Form();
        if (host.IsOpen() && f && f->windowState() == forms::WindowState::Minimized)
            f->setWindowState(forms::WindowState::Normal);
        else if (!host.IsOpen())
            host.Open();
        else if (f && f->widget())
            f->Show();
    });
    SetBusyPointer(false);
}

void MainWindow::CustomizeToolbar()
{
    toolbar::CustomizeDialog dialog(toolbar_, builtInBands_, form_.widget());
    // A runner set from outside takes the place of the dialog's own loop. When the dialog is not
    // confirmed, nothing is written and the layout file stays as it was.
    const bool ok = customizeRunner_ ? customizeRunner_(dialog) : dialog.Run();
    if (!ok) return;
    // Kept at once, so the next start shows the bands as they are now.
    if (const FileResult r = SaveToolbarLayout(); !r) {
        ShowMessage(ToolbarLayoutNotSavedText + ("\n" + r.message), MessageIcon::Exclamation);
        return;
    }
    // The file now holds a layout written by the program, so OnUnload may save over it again.
    // After a failed save this line is not reached and the earlier protection stays as it was.
    layoutKeptInPlace_ = false;
}

bool MainWindow::StartDesktopCalculator()
{
    // The programs are tried in this order. One that is missing or fails to start leads on to the
    // next, and false is returned only when none of them started.
    for (const char* program : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(program));
        if (path.isEmpty()) continue;
        if (QProcess::startDetached(path, {})) return true;
    }
    return false;
}

bool MainWindow::ForwardKeyDownToToolbar(int& keyCode, int& shift)
{
    // ForwardingKeyToToolbar reports this flag, which lets a command tell its shortcut key from a
    // mouse click. It is lowered after the try block, so a command that throws does not leave it
    // up.
    forwardingKeyToToolbar_ = true;
    bool used = false;
    try {
        used = toolbar_.offerKeyDown(keyCode, shift);
    } catch (...) {}
    forwardingKeyToToolbar_ = false;
    // A used key is zeroed for callers that pass their own variables, so nothing after them acts
    // on the same key again. The key offerers pass copies and rely on the returned value.
    if (used) keyCode = shift = 0;
    return used;
}

bool MainWindow::ForwardKeyUpToToolbar(int&, int&) { return false; }

std::function<bool(int, int)> MainWindow::KeyOfferer()
{
    return [this](int k, int s) { return ForwardKeyDownToToolbar(k, s); };
}

void MainWindow::SetProjectTool(const char* band, const char* tool, bool enabled)
{
    (void)band;  // one state per tool, wherever it is placed
    // Enabling also asks ToolAvailable, so opening a project does not light a tool that has
    // nothing behind it yet. Disabling takes effect in either case.
    if (auto* t = toolbar_.tool(tool)) t->setEnabled(enabled && ToolAvailable(tool));
}

void MainWindow::EnableActiveBarTools()
{
    for (const auto& bt : ProjectTools(true)) SetProjectTool(bt.band, bt.tool, true);
}

void MainWindow::DisableActiveBarTools()
{
    for (const auto& bt : ProjectTools(false)) SetProjectTool(bt.band, bt.tool, false);
}

// ---------------------------------------------------------------------------
// Commands

void MainWindow::PrinterSetup()
{
    // Lowered before the dialog and raised only when it is accepted, which is how RunPrintSetup
    // learns the outcome. A cancelled dialog leaves the printer chosen earlier in place.
    printSetupConfirmed_ = false;
    PrintDialogRequest r;
    r.title = "Print Setup";
    r.flags = PrintFlags::PrintSetup;
    // The form opens with what was chosen last.
    r.printerName = printSetup_.printerName;
    r.paperName = printSetup_.paperName;
    r.copies = printSetup_.copies;
    r.orientation = printSetup_.orientation;
    r.owner = form_.widget();
    const auto result = ctx_.dialogs.showPrinter(r);
    if (result.accepted) {
        printSetupConfirmed_ = true;
        printSetup_ = result;
    }
    SetBusyPointer(false);
}

std::optional<PrintDialogResult> MainWindow::RunPrintSetup()
{
    const PrintDialogResult kept = printSetup_;
    PrinterSetup();
    // The flag decides and not a comparison of the settings, since a user may accept the dialog
    // without changing anything. Nothing is returned after a cancel, so the caller can give up
    // printing.
    if (!printSetupConfirmed_) {
        printSetup_ = kept;
        return std::nullopt;
    }
    return printSetup_;
}

void MainWindow::AlignToolbar(int area)
{
    // The areas are coded 1 for top, 2 for bottom, 4 for left and 8 for right, as Execute passes
    // them; another value ends up at the top. Adding a tool bar the main window already holds
    // moves it, and the call to show brings it back if it was hidden. Without the band or its tool
    // bar nothing happens.
    auto* band = toolbar_.band(kMainToolbarBand);
    if (!band || !band->toolBar()) return;
    Qt::ToolBarArea a = Qt::TopToolBarArea;
    if (area == 2) a = Qt::BottomToolBarArea;
    if (area == 4) a = Qt::LeftToolBarArea;
    if (area == 8) a = Qt::RightToolBarArea;
    form_.mainWindow()->addToolBar(a, band->toolBar());
    band->toolBar()->show();
}

// Address is filled in whether or not the document opens, because the callers name it in their
// message. A false result covers a refused file, a missing one, a failed start and an exception
// alike.
bool MainWindow::TryAssociatedProgram(const std::string& document, std::string& address)
{
    QUrl url;
    bool found = true;
    if (document.rfind("http://", 0) == 0 || document.rfind("https://", 0) == 0 || document.rfind("mailto:", 0) == 0) {
        url = QUrl(QString::fromStdString(document));
    } else {
        // Documents are opened only from the install folder or the program folder.
        const std::filesystem::path p(document);
        std::error_code ec;
        // Links and ".." parts are resolved before the folder is compared, so the test applies to
        // where the file really lies and not to how its path is written.
        const auto file = std::filesystem::weakly_canonical(p, ec);
        found = false;
        // The file must lie directly in one of the two folders: a README.txt in the program folder
        // passes, the same file in a folder below it does not. The comparison asks the file system
        // whether both are the same folder, so a trailing slash or another spelling makes no
        // difference.
        for (const std::filesystem::path& allowed :
             {ctx_.globals.ShippedFolder, std::filesystem::path(ctx_.globals.ProgramFolder)})
            if (!allowed.empty() && std::filesystem::equivalent(file.parent_path(), allowed, ec)) found = true;
        found = found && std::filesystem::is_regular_file(file, ec);
        if (found) url = QUrl::fromLocalFile(QString::fromStdString(file.string()));
    }
    address = url.isEmpty() ? document : url.toString().toStdString();
    if (!found) return false;
    try {
        // An opener supplied in the context takes the place of the desktop's own, and its result
        // is returned in the same way.
        return ctx_.openAddress ? ctx_.openAddress(address) : QDesktopServices::openUrl(url);
    } catch (...) {
        return false;
    }
}

void MainWindow::OpenAssociatedProgram(const std::string& document)
{
    std::string address;
    if (!TryAssociatedProgram(document, address))
        ShowMessage("No program is set up to open " + address + ".", MessageIcon::Information);
}

void MainWindow::ShowReadme()
{
    // The user's copy; the shipped one only where the program folder lacks it.
    std::string readme = ProgramFolderFile("README.txt");
    std::error_code ec;
    if (!std::filesystem::is_regular_file(readme, ec))
        readme = FindFileNoCase(ctx_.globals.ShippedFolder.string(), "README.txt");
    std::string address;
    // The associated program is tried first, then the document viewer joined to this window, and
    // the message comes last. The viewer is used only if one was set and the file exists.
    if (TryAssociatedProgram(readme, address)) return;
    if (showDocument_ && std::filesystem::is_regular_file(readme, ec)) {
        showDocument_(readme);
        return;
    }
    ShowMessage("No program is set up to open " + address + ".", MessageIcon::Information);
}

void MainWindow::ShowAboutBox()
{
    SetBusyPointer(true);
    std::function<bool(int, int)> keys = KeyOfferer();
    // Worked out before the box is made, because the key forwarding is moved into it and could not
    // be tested afterwards.
    const std::vector<std::string> unset = UnsetOf({{bool(keys), "keyOfferer"}, {colors_ != nullptr, "colors"}});
    AboutBox box(ctx_.screen, &form_, FindFileNoCase(ctx_.globals.ShippedFolder.string(), "QuellaAbout.bmp"),
                 ctx_.globals.VersionText, std::move(keys));
    box.SetColors(colors_);
    PublishUnsetLinks(box.form().widget(), unset);
    box.ShowModal();
    SetBusyPointer(false);
}

void MainWindow::ShowMessage(const std::string& text, MessageIcon icon, const std::string& title)
{
    ctx_.dialogs.msgBox(text, MsgButtons::OK, icon, title, MsgDefault::First, form_.widget());
}

std::string MainWindow::ProgramFolderFile(const char* name) const
{
    return FindFileNoCase(ctx_.globals.ProgramFolder, name);
}

// ---------------------------------------------------------------------------
// Placement, drops, status bar

void MainWindow::RestoreFormPlacement(forms::Form& form, const std::string& section, bool positionOnly)
{
    const double W = ctx_.screen.Width(), H = ctx_.screen.Height();
    const auto p = ReadFormPlacement(ctx_.folders, section, W, H);
    if (positionOnly) {
        // A child's work area is the main window's area, once that is shown.
        double areaWidth = W, areaHeight = H;
        // A child is placed within the viewport of the MDI area, measured in twips. While that
        // area is not visible its size means nothing yet, so the screen's size stands in.
        const QWidget* area = form.isMdiChild() && form.mdiHost() ? form.mdiHost()->mdiArea()->viewport() : nullptr;
        if (area && area->isVisible()) {
            areaWidth = forms::twipsFromPixelsX(area->width());
            areaHeight = forms::twipsFromPixelsY(area->height());
        }
        // Its own place is the one a missing section gives: the area's top-left corner.
        const formhelpers::FormBox own{0, 0, form.Width(), form.Height()};
        // Only the corner is taken from the stored placement. The form's own width and height are
        // passed in for both boxes, so a child that cannot be sized keeps the size it was built
        // with.
        const formhelpers::FormBox b =
            formhelpers::PlacementReadBack(own, {p.left, p.top, own.width, own.height}, 0, 0, areaWidth, areaHeight);
        form.Move(b.left, b.top);
    } else {
        // Saved as the outer rectangle; the window's own is the top-left corner
        // and half the screen, as when nothing is stored.
        const QSize least = form.widget() ? form.widget()->minimumSizeHint() : QSize();
        // On a screen of 15360 by 11520 twips this fallback box is 7680 by 5760, placed at the
        // corner.
        const formhelpers::FormBox own{0, 0, std::floor(W / 2), std::floor(H / 2)};
        // The size hint may be invalid, which Qt gives as -1 by -1, so it is raised to 0 before it
        // is turned into the least width and height.
        const formhelpers::FormBox b = formhelpers::PlacementReadBack(
            own, {p.left, p.top, p.width, p.height}, forms::twipsFromPixelsX(std::max(0, least.width())),
            forms::twipsFromPixelsY(std::max(0, least.height())), W, H);
        form.MoveOuter(b.left, b.top, b.width, b.height);
    }
    // The state is applied after the rectangle, so the window already has its normal place when it
    // is maximised or minimised.
    const auto state = static_cast<forms::WindowState>(p.windowState);
    // A child opened into the main window's maximised area keeps to it: it takes the room.
    if (state == forms::WindowState::Normal && form.isMdiChild() && form.windowState() == forms::WindowState::Maximized)
        return;
    form.setWindowState(state);
}

void MainWindow::SaveFormPlacement(forms::Form& form, const std::string& section)
{
    FormPlacement p;
    p.windowState = static_cast<int>(form.windowState());
    p.left = form.Left();
    p.top = form.Top();
    p.width = form.Width();
    p.height = form.Height();
    const auto writes = ctx_.settings.HoldWrites();
    WriteFormPlacement(ctx_.folders, section, p);
}

void MainWindow::DropFiles(const std::vector<std::string>& paths)
{
    // Several files are refused as a whole: of two dropped files neither is opened. An empty list
    // ends silently, which is the case of a drop without local files.
    if (paths.size() > 1) {
        ShowMessage("Only one file may be dropped into QUELLA at a time.", MessageIcon::Information,
                    "Too Many Files Dropped");
        return;
    }
    if (paths.empty()) return;
    RunCommand("OLEDragDrop", [&] { files_.OpenDroppedFiles(std::vector<std::string>{Trim(paths.front())}); });
}

void MainWindow::ClientAreaRightClick() { toolbar_.popupBandAt("File", QCursor::pos()); }

std::string MainWindow::PanelText(int panel) const
{
    // Panels are numbered from 1, so panel 2 is the entry at index 1. The range is tested before
    // the cast to an unsigned index, where 0 would turn into a huge number. A panel out of range
    // reads as empty, and setting one does nothing.
    if (panel < 1 || panel > static_cast<int>(panels_.size()) || !panels_[static_cast<std::size_t>(panel - 1)])
        return {};
    return panels_[static_cast<std::size_t>(panel - 1)]->text().toStdString();
}

void MainWindow::SetPanelText(int panel, const std::string& text)
{
    if (panel < 1 || panel > static_cast<int>(panels_.size()) || !panels_[static_cast<std::size_t>(panel - 1)]) return;
    panels_[static_cast<std::size_t>(panel - 1)]->setText(QString::fromStdString(text));
}

// ---------------------------------------------------------------------------
// Background

QColor MainWindow::BackgroundColor() const { return form_.mdiArea()->background().color(); }

void MainWindow::DrawBackground(bool actual)
{
    if (!actual) return;  // the preview is drawn by the Options dialog
    // The pointer found is put back at the end instead of the default one, because this also runs
    // during the load, while the hourglass is already up. The catch block below lets that happen
    // after a failure too.
    const int previousPointer = ctx_.screen.MousePointer();
    ctx_.screen.setMousePointer(forms::Pointer::Hourglass);
    QMdiArea* area = form_.mdiArea();
    const QPalette& palette = area->palette();
    const QColor workspace = toQColor(kAppWorkspaceColor, palette).value_or(palette.color(QPalette::Dark));
    try {
        BackgroundSettings b = ReadBackgroundSettings(ctx_.settings);
        // A setting the program does not know gives the plain background, silently.
        if (b.mode < 0 || b.mode > 2) b.mode = 0;
        backgroundHasPicture_ = false;
        if (b.mode == 0 || b.mode == 1) {
            // Mode 0 takes the system's workspace colour, mode 1 the user's own and mode 2 the
            // picture. A colour that cannot be read falls back to the workspace colour, which
            // itself falls back to the palette's dark one.
            const QColor c = b.mode == 0 ? workspace : toQColor(b.customColor, palette).value_or(workspace);
            area->setBackground(QBrush(c));
        } else {
            const QColor surround = toQColor(b.surroundColor, palette).value_or(workspace);
            const QSize size = area->viewport()->size();
            // Read as the project's files are: never through another user's link.
            const QImage picture = FileExists(b.pictureFile) ? ReadPictureFile(b.pictureFile) : QImage();
            if (picture.isNull() || size.isEmpty()) {
                // No picture: the window keeps the colour it had.
                area->setBackground(QBrush(area->background().color()));
            } else {
                const auto layout = LayoutWallpaper(b.placement, size.width(), size.height(), picture.width(),
                                                    picture.height(), 1.0, form_.mainWindow()->width(), 100);
                // The picture is painted onto a canvas of exactly the viewport's size, surround
                // included. It fits only that size, which is why the event filter has the
                // background drawn again at each resize.
                QImage canvas(size, QImage::Format_RGB32);
                canvas.fill(surround);
                if (!layout.supported) {
                    // A placement the program does not know: the plain background.
                    canvas.fill(workspace);
                } else {
                    QPainter painter(&canvas);
                    painter.setRenderHint(QPainter::SmoothPixmapTransform);
                    for (const auto& r : layout.rects) painter.drawImage(QRectF(r.x, r.y, r.w, r.h), picture);
                    backgroundHasPicture_ = true;
                }
                QBrush brush(canvas);
                // A brush made from an image carries black as its colour. The surround is set on
                // it because BackgroundColor reads the brush's colour, and a later draw that finds
                // no picture keeps that colour.
                brush.setColor(surround);
                area->setBackground(brush);
            }
        }
    } catch (...) {}
    ctx_.screen.setMousePointer(previousPointer);
}

// ---------------------------------------------------------------------------
// FileCommandWindows

void MainWindow::Show(const UserMessage& m)
{
    // During the load the splash still stands and the window is not up yet:
    // the message waits until the window is shown.
    if (deferMessages_) {
        deferredMessages_.push_back(m);
        return;
    }
    ShowMessage(m.text, m.icon, m.title);
}

// Only OK, Yes and No are answers of their own; each other result, such as a dialog closed without
// a choice, becomes Cancel. Callers must therefore handle Cancel even after a question with only
// Yes and No.
Answer MainWindow::Ask(const UserQuestion& q)
{
    const MsgButtons buttons = q.buttons == QuestionButtons::OKCancel ? MsgButtons::OKCancel
                               : q.buttons == QuestionButtons::YesNo  ? MsgButtons::YesNo
                                                                      : MsgButtons::YesNoCancel;
    const MessageIcon icon = q.icon;
    const MsgDefault def = q.secondIsDefault ? MsgDefault::Second : MsgDefault::First;
    switch (ctx_.dialogs.msgBox(q.text, buttons, icon, q.title, def, form_.widget())) {
    case MsgResult::OK: return Answer::OK;
    case MsgResult::Yes: return Answer::Yes;
    case MsgResult::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

std::optional<std::string> MainWindow::ChooseFile(const FileChoice& c)
{
    FileDialogRequest r;
    r.title = c.title;
    r.filter = c.filter;
    r.fileName = c.fileName;
    r.defaultExt = c.defaultExt;
    r.initialDir = c.initialDir;
    r.flags = (c.overwritePrompt ? FileFlags::OverwritePrompt : 0) | (c.hideReadOnly ? FileFlags::HideReadOnly : 0);
    r.owner = form_.widget();
    const auto result = c.save ? ctx_.dialogs.showSave(r) : ctx_.dialogs.showOpen(r);
    // As in LocateFile, an empty name counts as a cancel, for saving as well as for opening.
    if (!result.accepted || result.fileName.empty()) return std::nullopt;
    return result.fileName;
}

RecoveryChoice MainWindow::ChooseRecovery(const RecoveryQuestion& question)
{
    return AskRecoveryChoice(ctx_.screen, &form_, question, colors_);
}

std::vector<forms::Form*> MainWindow::WindowsGoing(bool withKept) const
{
    // The windows come from two sources that overlap: the registered hosts and the form's loaded
    // children. Kept windows are remembered in spared, since the second loop would otherwise add
    // them as children, and the search keeps a form from being listed twice. With withKept set, as
    // at the program's end, the kept windows are included.
    std::vector<forms::Form*> going;
    std::set<forms::Form*> spared;
    for (const auto& [command, host] : dataWindows_) {
        if (!host) continue;
        auto* f = host->Form();
        if (!f) continue;
        if (host->StaysOpenWithProjects() && !withKept)
            spared.insert(f);
        else if (host->IsOpen())
            going.push_back(f);
    }
    for (forms::Form* child : form_.children())
        if (child && child->isLoaded() && !spared.count(child) &&
            std::find(going.begin(), going.end(), child) == going.end())
            going.push_back(child);
    return going;
}

void MainWindow::LeaveBoxesOfWindowsGoing(bool withKept)
{
    // A window that is going raises no LostFocus: each box that holds a
    // window's focus is left first, while every window still stands, so what
    // a save that follows keeps is what leaving the box keeps.
    for (forms::Form* f : WindowsGoing(withKept))
        if (f->isLoaded()) forms::leaveFocusedBox(f, false);
}

void MainWindow::UnloadProjectWindows()
{
    LeaveBoxesOfWindowsGoing(false);
    // The boxes have been left while all windows still stand. The first loop closes the project
    // windows of the hosts and notes the forms of those that stay; the second closes children that
    // belong to no host and would close the kept ones too without this set.
    std::set<forms::Form*> spared;
    for (auto& [command, host] : dataWindows_) {
        if (!host) continue;
        if (host->StaysOpenWithProjects()) {
            if (auto* f = host->Form()) spared.insert(f);
            continue;
        }
        if (host->IsOpen())
            if (auto* f = host->Form()) f->unload();
    }
    for (forms::Form* child : form_.children())
        if (child && child->isLoaded() && !spared.count(child)) child->unload();
    if (tips_) tips_->Close();
    // Run last, so the callbacks find the project windows and the tip already closed.
    for (const auto& run : projectWindowsUnloaded_) run();
}

bool MainWindow::IsWindowOpen(DataWindow w)
{
    // Looked up with find and not with the index operator, which would add an empty entry.
    // CommandAvailable counts entries, so merely asking would make a command look available.
    auto it = dataWindows_.find(CommandOf(w));
    return it != dataWindows_.end() && it->second && it->second->IsOpen();
}

bool MainWindow::IsDataWindowForm(const forms::Form* form) const
{
    if (!form) return false;
    for (const auto& [command, host] : dataWindows_)
        if (host && host->IsOpen() && host->Form() == form) return true;
    return false;
}

void MainWindow::CommitWindow(DataWindow w)
{
    auto it = dataWindows_.find(CommandOf(w));
    if (it != dataWindows_.end() && it->second && it->second->IsOpen()) it->second->Commit();
}

void MainWindow::LeaveFocusedBox() { forms::leaveFocusedBox(nullptr, true); }

void MainWindow::NoteEditBegins(const forms::Control& box)
{
    // Only a data window's box holds a field of the records.
    if (!IsDataWindowForm(box.form()) || !box.widget()) return;
    // An entry is dropped when its widget no longer leads to a control, when it belongs to the box
    // now being edited, or when its box has no edit under way any more. A box thus has at most one
    // entry, and the list stays as short as the number of edits still open.
    const auto gone = [&box](const EditBegun& e) {
        const forms::Control* c = e.box ? forms::controlOf(e.box) : nullptr;
        return !c || c == &box || !c->EditedSinceEntered();
    };
    editsBegun_.erase(std::remove_if(editsBegun_.begin(), editsBegun_.end(), gone), editsBegun_.end());
    // Called as an edit begins, so the records paired with the box are those from before its text
    // reaches them.
    editsBegun_.push_back({box.widget(), {ctx_.project, ctx_.state}});
}

const ProjectRecords* MainWindow::RecordsBeforeFocusedEdit()
{
    // The program's own focus: the box its main window would give the keys
    // back to, which a message box, a modal dialog or another program being
    // the active window leaves where it is.
    QWidget* focus = form_.mainWindow()->focusWidget();
    const forms::Control* box = focus ? forms::controlOf(focus) : nullptr;
    if (!box) box = forms::focusedControl();
    // Nothing is returned unless the box is a text or combo box whose text has changed since it
    // was entered, so a caller must be ready for null in the ordinary case of no edit.
    if (!box || (box->kind() != forms::ControlKind::TextBox && box->kind() != forms::ControlKind::ComboBox) ||
        !box->EditedSinceEntered())
        return nullptr;
    // The pointer returned leads into editsBegun_, which NoteEditBegins erases from and adds to.
    // It has to be used before another edit begins.
    for (const EditBegun& e : editsBegun_)
        if (e.box && forms::controlOf(e.box) == box) return &e.before;
    return nullptr;
}

void MainWindow::RefillWindow(DataWindow w, int unitSystem)
{
    auto it = dataWindows_.find(CommandOf(w));
    if (it != dataWindows_.end() && it->second && it->second->IsOpen()) it->second->Refill(unitSystem);
}

void MainWindow::ShowWindow(DataWindow w)
{
    auto it = dataWindows_.find(CommandOf(w));
    // Unlike OpenDataWindow this calls Open whatever state the window is in and does not go
    // through RunCommand, so an exception reaches the caller.
    if (it != dataWindows_.end() && it->second) it->second->Open();
}

void MainWindow::SetCaption(const std::string& caption) { form_.setCaption(caption); }

void MainWindow::RefreshExplorer()
{
    // Once the file command that changed the folder has finished: what the
    // explorer shows of a project (open or not) is then as it stays, and several
    // changes of one command are followed once.
    if (explorerRefreshPending_) return;
    explorerRefreshPending_ = true;
    QTimer::singleShot(0, form_.widget(), [this] {
        // Lowered before the refresh, so a change of the folder made during it is followed by
        // another one. The host is looked up only now, because the explorer may have been closed
        // since the request.
        explorerRefreshPending_ = false;
        auto it = dataWindows_.find(ToolCommand::ProjectExplorer);
        if (it != dataWindows_.end() && it->second && it->second->IsOpen()) it->second->Refresh();
    });
}

void MainWindow::EnableProjectTools(bool enable)
{
    if (enable)
        EnableActiveBarTools();
    else
        DisableActiveBarTools();
    // The callbacks run after the toolbar has been set, so they see the tools in their new state.
    for (const auto& run : projectToolsEnabled_) run(enable);
}

void MainWindow::SetBusyPointer(bool busy)
{
    // The busy state is not counted: the first call with false ends the hourglass, however many
    // calls with true came before. Code that may run inside a longer task has to save and restore
    // the pointer itself, as DrawBackground does.
    ctx_.screen.setMousePointer(busy ? forms::Pointer::Hourglass : forms::Pointer::Default);
}

// The status text lives in panel 2, the entry at index 1 that StatusText reads back.
void MainWindow::SetStatusText(const std::string& text) { SetPanelText(2, text); }

std::string MainWindow::StatusText()
{
    return panels_.size() >= 2 && panels_[1] ? panels_[1]->text().toStdString() : std::string();
}

void MainWindow::ProcessPendingEvents() { forms::DoEvents(); }

void MainWindow::ShowProgress(const std::string& caption, const std::string& label, float value)
{
    // Title, label and value are set before the window is shown, so it does not appear with the
    // texts of an earlier task. The refresh at the end draws it at once, as the work that follows
    // may not return to the event loop for a while.
    progress_.SetTitle(caption);
    progress_.SetStatus(label);
    progress_.SetValue(value);
    progress_.Show();
    progress_.BringToFront();
    progress_.Refresh();
}

void MainWindow::SetProgress(float value)
{
    progress_.SetValue(value);
    progress_.Refresh();
}

void MainWindow::CloseProgress() { progress_.Close(); }

void MainWindow::ShowRecentFiles(const std::vector<RecentFileTool>& tools)
{
    for (const auto& t : tools) {
        auto* tool = toolbar_.tool(t.name);
        if (!tool) continue;
        // A tool about to be hidden keeps its old caption, since nobody sees it. Names the toolbar
        // does not hold are skipped.
        if (t.visible) tool->setCaption(t.caption);
        tool->setVisible(t.visible);
    }
}

// ---------------------------------------------------------------------------
// Event passer and engine links

void MainWindow::MainSetFocus()
{
    if (auto* w = form_.widget()) w->activateWindow();
}

void MainWindow::StatusZorder(std::int16_t& position)
{
    // Position 0 brings the progress window to the front, and each other value sends it to the
    // back.
    if (position == 0)
        progress_.BringToFront();
    else
        progress_.SendToBack();
}

void MainWindow::SwitchToThisWindow(bool& windowIsMain, std::int32_t&, std::int32_t&)
{
    if (windowIsMain) MainSetFocus();
}

void MainWindow::ShowWindow(bool& windowIsMain, std::int32_t& nCmdShow, std::int32_t&)
{
    // Requests meant for another window are ignored. The numbers group into three states: 2, 6 and
    // 7 minimise, 3 maximises, 1 and 9 restore. One outside these, such as 5, leaves the window as
    // it is.
    if (!windowIsMain) return;
    switch (nCmdShow) {
    case 2:
    case 6:
    case 7: form_.setWindowState(forms::WindowState::Minimized); break;
    case 3: form_.setWindowState(forms::WindowState::Maximized); break;
    case 1:
    case 9: form_.setWindowState(forms::WindowState::Normal); break;
    default: break;
    }
}

std::string MainWindow::ActiveChildName() const
{
    forms::Form* child = form_.ActiveMdiChild();
    // An empty name means that no child window is active.
    return child ? child->Name() : std::string();
}

}  // namespace quella
