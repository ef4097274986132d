/*
 * Runs the whole program against a temporary folder and checks the main window from first start to
 * exit: menus, command dispatch, dropped files, placement, background, recovery of untitled work
 * and the data windows it hosts. A test builds a ProgramRun, usually shows the main window and
 * pumps events, because part of the start-up work waits for the event loop. Answers to dialogs are
 * queued beforehand, and the recorded dialogs are then compared. State passes between runs through
 * the settings file and the projects folder under the shared root, so a test often does one short
 * run first and edits the settings once it has ended.
 */
#include "app_fixture.h"

#include "app/windows/menu_layout.h"
#include "platform/profile/profile_file.h"
#include "project/projectfile.h"

#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace quella {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::Pump;
using testing::TempFolder;

// Gives a test its own root folder, which can serve several runs one after another. The paths
// below name the places under that root where the program keeps its settings and projects.
class MainWindowTest : public ::testing::Test {
protected:
    TempFolder root;
    fs::path Ini() const { return root / "data" / "quella" / "QUELLA.ini"; }
    fs::path Projects() const { return root / "home" / "Documents" / "Quella Projects"; }
    // The shipped template, as a project of the user's.
    fs::path MakeProject(const std::string& name) const
    {
        // The projects folder must already exist, since copying a file does not create folders. A
        // program run on this root makes it, so call this during or after one.
        const fs::path p = Projects() / name;
        fs::copy_file(fs::path(QUELLA_SOURCE_DATA_DIR) / "AUTOLOAD.QLW", p, fs::copy_options::overwrite_existing);
        return p;
    }
};

TEST_F(MainWindowTest, FirstStartShowsTheMainWindowWithItsMenusAndNoProject)
{
    ProgramRun run(root);
    ASSERT_TRUE(run.started);
    run.main->Show();
    Pump();
    EXPECT_TRUE(run.main->form().Visible());
    EXPECT_EQ(run.main->form().Caption(), "QUELLA");
    // Start-up counts as finished only after the event loop has run, so this is read after Pump.
    EXPECT_FALSE(run.session.StartingUp);
    EXPECT_FALSE(run.session.ProjectOpen);
    EXPECT_EQ(run.Ini("Options", "OpenLastProject"), "0");
    EXPECT_EQ(run.Ini("Options", "Show Tips at Startup"), "1");
    EXPECT_TRUE(run.main->Tips().IsOpen());  // the first start shows a tip
    // The tip window is not a dialog of the scripted service, so it can be open while no question
    // has been recorded.
    EXPECT_TRUE(run.dialogs.records().empty()) << "asked " << run.dialogs.last().text;

    QMainWindow* mw = run.main->form().mainWindow();
    QStringList titles;
    for (QAction* a : mw->menuBar()->actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"&File", "&Edit", "&Project", "&Reports", "&Tools", "&Window", "&Help"}));
    auto* bar = run.main->toolbar().band(kMainToolbarBand);
    // Both the band and its tool bar are checked before the next line uses them; an assertion
    // stops the test here instead of letting it follow a null pointer.
    ASSERT_TRUE(bar && bar->toolBar());
    EXPECT_TRUE(bar->toolBar()->isVisible());

    auto& tb = run.main->toolbar();
    EXPECT_TRUE(tb["ToolNew"].Enabled());
    EXPECT_TRUE(tb["ToolOpen"].Enabled());
    EXPECT_TRUE(tb["ToolAboutQUELLA"].Enabled());
    EXPECT_FALSE(tb["ToolSave"].Enabled());  // no project
    EXPECT_FALSE(tb["ToolClose"].Enabled());
    EXPECT_FALSE(tb["ToolGPD"].Enabled());  // its window is not part of this build yet
    EXPECT_FALSE(tb["ToolCut"].Enabled());
    EXPECT_FALSE(tb["RecentFile1"].Visible());

    // Saves pictures of the window and three of its menus when a folder is named in the
    // environment; nothing is checked here.
    if (const char* dir = std::getenv("QUELLA_GRAB_DIR")) {
        mw->grab().save(QString::fromUtf8(dir) + "/main_offscreen.png");
        for (const char* band : {"File", "Help", "Tools"}) {
            QMenu* m = tb.popupBandAt(band, QPoint(0, 0));
            Pump();
            m->grab().save(QString::fromUtf8(dir) + "/menu_" + band + ".png");
            m->hide();
        }
    }
}

TEST_F(MainWindowTest, FirstStartAsksAboutUpdatesOverTheShownMainWindowWithTheTipInFrontOfIt)
{
    ProgramRun run(root);
    bool asked = false, mainShown = false, tipOpen = false;
    // The state is copied at the moment the question is asked. Read after Pump, it would not show
    // whether the window and the tip were there before the question.
    run.main->SetStartupUpdateCheck([&] {
        asked = true;
        mainShown = run.main->form().Visible() && run.main->form().widget()->isVisible();
        tipOpen = run.main->Tips().IsOpen();
    });
    run.main->Show();
    // Show returns before the check has run; the check waits for the event loop, which Pump then
    // turns.
    EXPECT_FALSE(asked);  // not while the window is still loading
    Pump();
    EXPECT_TRUE(asked);
    EXPECT_TRUE(mainShown);
    EXPECT_TRUE(tipOpen);
    ASSERT_NE(run.main->Tips().form(), nullptr);
    // The main form owns the tip window, and that ownership is what keeps the tip in front of it.
    EXPECT_EQ(run.main->Tips().form()->owner(), &run.main->form());
}

TEST_F(MainWindowTest, EveryDispatchedToolRunsItsCommandOrIsDisabled)
{
    ProgramRun run(root);
    run.main->Show();
    Pump();
    auto& tb = run.main->toolbar();
    // Walks the dispatch table itself, so a command added there is covered without changing this
    // test.
    for (const auto& e : ToolDispatchTable()) {
        auto* tool = tb.tool(e.tool);
        if (std::string(e.tool) == "ToolNorvaneToolbar" || std::string(e.tool) == "ToolTutorial" ||
            std::string(e.tool) == "ToolCalculator") {
            // In the tool collection (or on no band at all), not on a built-in band.
            if (std::string(e.tool) == "ToolCalculator") {
                // The calculator has an entry in the dispatch table but no tool object, so the
                // lookup gives null. The other two exceptions may have a tool and are not required
                // to.
                EXPECT_EQ(tool, nullptr);
            }
        } else {
            ASSERT_NE(tool, nullptr) << e.tool;
        }
        // The check works in one direction: a command that is not available must have a disabled
        // tool. An available command may still be disabled, for example Save while no project is
        // open.
        if (tool && !run.main->CommandAvailable(e.command)) {
            EXPECT_FALSE(tool->Enabled()) << e.tool << " has no window yet and must be disabled";
        }
    }

    // Commands that answer with a message.
    struct Case {
        const char* tool;
        const char* text;
        const char* title;
        MessageIcon icon;
    } cases[] = {
        {"ToolTutorial", "The Help File Is Not Available Yet", "QUELLA", MessageIcon::None},
        {"ToolCalculator", "Cannot find Window's Calculator.", "QUELLA", MessageIcon::Exclamation},
    };
    // No desktop calculator on the search path.
    const QByteArray path = qgetenv("PATH");
    // The search path names a folder that does not exist, so the calculator command gives its
    // message whatever is installed. The old path is put back after the loop.
    qputenv("PATH", (root / "no-programs").string().c_str());
    for (const auto& c : cases) {
        run.dialogs.clearRecords();
        run.main->DispatchTool(c.tool);
        ASSERT_EQ(run.dialogs.records().size(), 1u) << c.tool;
        EXPECT_EQ(run.dialogs.last().text, c.text);
        EXPECT_EQ(run.dialogs.last().title, c.title);
        EXPECT_EQ(run.dialogs.last().icon, c.icon);
    }
    qputenv("PATH", path);
    // The help entries go to the desktop: the README copied into the program
    // folder, the support mailbox, the web pages.
    const fs::path readmeCopy = fs::path(run.globals.ProgramFolder) / "README.txt";
    // The copy in the program folder must be there first, because the expected address is made
    // from its real path.
    ASSERT_TRUE(fs::exists(readmeCopy));
    // The path is resolved in full before it becomes a URL, so links or relative parts in the
    // temporary folder's path do not make equal files look different.
    const std::string readme =
        QUrl::fromLocalFile(QString::fromStdString(fs::weakly_canonical(readmeCopy).string())).toString().toStdString();
    struct Address {
        const char* tool;
        std::string url;
    };
    const Address addresses[] = {
        {"ToolReadme", readme},
        {"ToolSendMailToTechSupport",
         "mailto:support@norvanesoftware.example?subject=QUELLA 6.00.300 Technical Support"},
        {"ToolNorvaneHomePage", "https://www.norvanesoftware.example/"},
    };
    for (const auto& a : addresses) {
        // Each address is tried twice: once with a desktop that opens it, which must stay silent,
        // and once with one that refuses, which must give a message. In both cases exactly one
        // address is handed over.
        for (bool opens : {true, false}) {
            run.dialogs.clearRecords();
            run.opened.clear();
            run.desktopOpens = opens;
            run.main->DispatchTool(a.tool);
            ASSERT_EQ(run.opened.size(), 1u) << a.tool;
            // Both sides are compared as URLs, not as text, so a difference only in how the spaces
            // of the mail subject are encoded does not matter.
            EXPECT_EQ(QUrl(QString::fromStdString(run.opened[0])), QUrl(QString::fromStdString(a.url))) << a.tool;
            if (opens) {
                EXPECT_TRUE(run.dialogs.records().empty()) << a.tool;
            } else {
                ASSERT_EQ(run.dialogs.records().size(), 1u) << a.tool;
                // The message quotes the address exactly as it was handed to the desktop, so the
                // expected text is built from the recorded one.
                EXPECT_EQ(run.dialogs.last().text, "No program is set up to open " + run.opened[0] + ".");
                EXPECT_EQ(run.dialogs.last().title, "QUELLA");
                EXPECT_EQ(run.dialogs.last().icon, MessageIcon::Information);
            }
        }
    }
    run.desktopOpens = true;

    run.dialogs.clearRecords();
    run.main->DispatchTool("ToolNorvaneToolbar");
    ASSERT_EQ(run.dialogs.records().size(), 1u);
    EXPECT_EQ(run.dialogs.last().icon, MessageIcon::Information);

    // Printer set-up: the set-up form of the printer dialog; cancelled leaves it unconfirmed.
    run.dialogs.clearRecords();
    // No answer is queued for this first call, so the dialog counts as cancelled and the print
    // set-up stays unconfirmed.
    run.main->DispatchTool("ToolPrinterSetup");
    ASSERT_EQ(run.dialogs.records().size(), 1u);
    EXPECT_EQ(run.dialogs.last().kind, ScriptedDialogService::Kind::Printer);
    EXPECT_EQ(run.dialogs.last().flags, PrintFlags::PrintSetup);
    EXPECT_EQ(run.dialogs.last().title, "Print Setup");
    EXPECT_FALSE(run.main->PrintSetupConfirmed());
    // An accepted answer is queued for the second call; its paper, orientation and copies must
    // reach the main window's print set-up unchanged.
    PrintDialogResult ok;
    ok.accepted = true;
    ok.paperName = "A4";
    ok.orientation = PageOrientation::Landscape;
    ok.copies = 2;
    run.dialogs.queuePrinter(ok);
    run.main->DispatchTool("ToolPrinterSetup");
    EXPECT_TRUE(run.main->PrintSetupConfirmed());
    EXPECT_EQ(run.main->PrintSetup().paperName, "A4");
    EXPECT_EQ(run.main->PrintSetup().orientation, PageOrientation::Landscape);
    EXPECT_EQ(run.main->PrintSetup().copies, 2);

    // Docking the toolbar.
    QToolBar* bar = tb.band(kMainToolbarBand)->toolBar();
    // Left and bottom come before top, so every step moves the bar to a new side and none passes
    // just because it was already there.
    run.main->DispatchTool("ToolAlignLeft");
    EXPECT_EQ(run.main->form().mainWindow()->toolBarArea(bar), Qt::LeftToolBarArea);
    run.main->DispatchTool("ToolAlignBottom");
    EXPECT_EQ(run.main->form().mainWindow()->toolBarArea(bar), Qt::BottomToolBarArea);
    run.main->DispatchTool("ToolAlignTop");
    EXPECT_EQ(run.main->form().mainWindow()->toolBarArea(bar), Qt::TopToolBarArea);

    // Near misses run nothing.
    run.dialogs.clearRecords();
    // Tool names must match exactly: other capitals or a trailing space make an unknown name. The
    // last entries are names that exist elsewhere in the menus or look like tools but have no
    // command to run here.
    for (const char* name : {"toolnew", "ToolNew ", "TOOLTUTORIAL", "mnuFile", "ToolsToolbar", "RecentFile1"})
        run.main->DispatchTool(name);
    EXPECT_TRUE(run.dialogs.records().empty());
    EXPECT_FALSE(run.session.ProjectOpen);

    // File New through its shortcut, from whichever window has the key.
    int key = 'N', shift = 2;
    EXPECT_TRUE(run.main->ForwardKeyDownToToolbar(key, shift));
    // A key set to 0 tells the calling window that the toolbar has used it and that it must not be
    // handled again.
    EXPECT_EQ(key, 0);
    EXPECT_TRUE(run.session.ProjectOpen);
    EXPECT_EQ(run.main->form().Caption(), "Quella - (UNTITLED)");
    EXPECT_TRUE(tb["ToolSave"].Enabled());
    EXPECT_TRUE(tb["ToolClose"].Enabled());
    EXPECT_FALSE(tb["ToolGPD"].Enabled());  // a project is open, but the window is not there yet
    run.main->DispatchTool("ToolClose");
    EXPECT_FALSE(run.session.ProjectOpen);
    EXPECT_FALSE(tb["ToolSave"].Enabled());
}

TEST_F(MainWindowTest, DroppingTwoFilesIsRefused)
{
    ProgramRun run(root);
    run.main->Show();
    Pump();
    run.dialogs.clearRecords();
    // The projects can be copied at this point because the run above has already made the projects
    // folder. Two files are refused together, and neither of them is opened.
    run.main->DropFiles({MakeProject("A.qlw").string(), MakeProject("B.qlw").string()});
    ASSERT_EQ(run.dialogs.records().size(), 1u);
    EXPECT_EQ(run.dialogs.last().text, "Only one file may be dropped into QUELLA at a time.");
    EXPECT_EQ(run.dialogs.last().title, "Too Many Files Dropped");
    EXPECT_EQ(run.dialogs.last().icon, MessageIcon::Information);
    EXPECT_FALSE(run.session.ProjectOpen);

    // A single file that is not a project is passed over and leaves no project open.
    run.main->DropFiles({(root / "notes.txt").string()});
    EXPECT_FALSE(run.session.ProjectOpen);
    // One project file is accepted, and its full path becomes the path of the open project.
    run.main->DropFiles({MakeProject("Plant.qlw").string()});
    EXPECT_TRUE(run.session.ProjectOpen);
    EXPECT_EQ(run.session.ProjectFilePath, (Projects() / "Plant.qlw").string());
}

TEST_F(MainWindowTest, PlacementIsClampedAndAMaximisedWindowReopensMaximised)
{
    {
        // The three runs share one root, so each starts with the placement the one before it left
        // in the settings.
        ProgramRun first(root);
        first.main->Show();
        Pump();
        first.main->form().setWindowState(forms::WindowState::Maximized);
        Pump();
        EXPECT_TRUE(first.main->Exit());
    }
    // The stored window state is a number kept as text: 2 for maximised, and 0 for normal, as the
    // third run uses it.
    EXPECT_EQ(ProfileFile(Ini()).ReadString("MDIForm", "WindowState", "?"), "2");
    {
        ProgramRun second(root);
        second.main->Show();
        Pump();
        EXPECT_EQ(second.main->form().windowState(), forms::WindowState::Maximized);
        // Exit stores the state the window has at that moment, so it is set back to normal before
        // the second run ends.
        second.main->form().setWindowState(forms::WindowState::Normal);
        EXPECT_TRUE(second.main->Exit());
    }
    // The values are written after the second run has ended, because its own Exit writes this
    // section and would replace them.
    ProfileFile(Ini()).Write("MDIForm", "Left", "-5");
    ProfileFile(Ini()).Write("MDIForm", "Top", "300");
    ProfileFile(Ini()).Write("MDIForm", "WindowState", "0");
    {
        ProgramRun third(root);
        third.main->Show();
        Pump();
        EXPECT_EQ(third.main->form().windowState(), forms::WindowState::Normal);
        EXPECT_NEAR(third.main->form().Left(), 0, 15);
        EXPECT_NEAR(third.main->form().Top(), 300, 15);
    }
}

TEST_F(MainWindowTest, ExitAsksAboutAChangedProjectAndRemembersIt)
{
    // The lambda's run ends on return, but the project is copied while it is still alive, after
    // its start has made the folders. Only the path outlives it.
    const fs::path plant = [&] {
        ProgramRun setup(root);  // the first start makes the folders
        return MakeProject("Plant.qlw");
    }();
    // Tips are switched off between runs, so the next start opens the project without a tip
    // window.
    ProfileFile(Ini()).Write("Options", "Show Tips at Startup", "0");
    {
        ProgramRun run(root, plant.string());
        run.main->Show();
        Pump();
        ASSERT_TRUE(run.session.ProjectOpen);
        EXPECT_EQ(run.session.ProjectFilePath, plant.string());
        EXPECT_FALSE(run.main->Tips().IsOpen());
        // The value -1 marks the inputs as changed, and this is what makes Exit ask about saving.
        run.state.InputsChanged = -1;
        run.dialogs.clearRecords();
        run.dialogs.queueMessage(MsgResult::Cancel);
        // Cancel makes Exit return false and leaves the main form loaded, so the program goes on
        // with the project still open.
        EXPECT_FALSE(run.main->Exit());
        // The first record is the one that matters here, so it is checked by index; the list only
        // has to be non-empty.
        ASSERT_FALSE(run.dialogs.records().empty());
        EXPECT_EQ(run.dialogs.records()[0].text, "The project file has changed.  Do you wish to save this project?");
        EXPECT_EQ(run.dialogs.records()[0].title, "Project has changed");
        EXPECT_TRUE(run.main->form().isLoaded());
        // The close's settings are written all the same.
        EXPECT_EQ(run.Ini("GPDForm", "TabOnTop"), "0");
        // A stored 0 says that the data window was not open at the close. An open one is stored as
        // -1, as a later test shows.
        EXPECT_EQ(run.Ini("Calculation", "TabOnTop"), "0");
        EXPECT_NE(run.Ini("MDIForm", "WindowState"), "<missing>");

        // Answering No lets the program end without saving, and the temporary copy of the project
        // must be gone afterwards.
        run.dialogs.queueMessage(MsgResult::No);
        EXPECT_TRUE(run.main->Exit());
        EXPECT_EQ(run.Ini("RecentFiles", "LastOpened"), "");
        EXPECT_FALSE(fs::exists(Projects() / "Plant.tmp"));
        EXPECT_TRUE(fs::exists(root / "data" / "quella" / kToolbarLayoutFile));
    }
    // "Start a new project upon opening program": the start ends with File New.
    ProfileFile(Ini()).Write("Options", "OpenLastProject", "1");
    // A last project is named on purpose: the start must still make a new untitled one instead of
    // opening this file.
    ProfileFile(Ini()).Write("RecentFiles", "LastOpened", plant.string());
    {
        ProgramRun run(root);
        run.main->Show();
        Pump();
        EXPECT_TRUE(run.session.ProjectOpen);
        EXPECT_EQ(run.session.ProjectFilePath, (Projects() / "Untitled.hid").string());
        EXPECT_TRUE(run.dialogs.records().empty());
        // Loading the saved toolbar layout could bring back old enabled states, so Save is checked
        // after it to show that the open project decides.
        EXPECT_TRUE(run.main->toolbar()["ToolSave"].Enabled());  // after the saved layout was loaded
    }
}

TEST_F(MainWindowTest, CancelAtTheExitQuestionStillWritesTheLastProjectAndItsFolder)
{
    const fs::path plant = [&] {
        ProgramRun setup(root);
        return MakeProject("Plant.qlw");
    }();
    ProfileFile(Ini()).Write("Options", "Show Tips at Startup", "0");
    ProgramRun run(root, plant.string());
    run.main->Show();
    Pump();
    // Values that cannot come from this run are planted after the start, so what is read later can
    // only have been written by Exit.
    run.settings.MyWriteAppProfileString("RecentFiles", "LastOpened", "/gone/Old.qlw");
    run.settings.MyWriteAppProfileString("Paths", "ProjectPath", "/gone/");
    run.state.InputsChanged = -1;
    run.dialogs.queueMessage(MsgResult::Cancel);
    EXPECT_FALSE(run.main->Exit());
    // A cancelled Exit has already replaced both planted values, although the project stays open:
    // the last project is emptied and the folder becomes the session's own.
    EXPECT_EQ(run.Ini("RecentFiles", "LastOpened"), "");
    EXPECT_EQ(run.Ini("Paths", "ProjectPath"), run.session.ProjectFolder);
    EXPECT_TRUE(run.session.ProjectOpen);
}

TEST_F(MainWindowTest, ShowExplorerAtStartupReadsOneWhenTheKeyIsMissing)
{
    {
        // An empty run is enough to create the settings file, which the next lines then change.
        ProgramRun setup(root);
    }
    ProfileFile(Ini()).Write("Options", "Show Tips at Startup", "0");
    // The key is removed rather than set, so the start must fall back on its default, which is to
    // open the explorer.
    ProfileFile(Ini()).DeleteKey("Options", "Show Explorer at Startup");
    // Counts how often it is opened. The main window takes ownership of the host, so the count
    // lives in the test and is held here by reference.
    struct CountingHost final : DataWindowHost {
        explicit CountingHost(int& n) : opened(n) {}
        bool IsOpen() const override { return false; }
        forms::Form* Form() override { return nullptr; }
        void Open() override { ++opened; }
        int& opened;
    };
    int opened = 0;
    ProgramRun run(root);
    // The host is registered before Show, because the start-up work that follows opens the
    // explorer. The counter is declared before the run, so it is still there when the host is
    // destroyed with it.
    run.main->RegisterDataWindow(ToolCommand::ProjectExplorer, std::make_unique<CountingHost>(opened));
    run.main->Show();
    Pump();
    EXPECT_EQ(opened, 1);
}

// Untitled work left by a crash is offered at every start, before a project
// named on the command line; its copy goes at Exit only when the untitled
// project was the one open or the offer was declined.
class LeftUntitledWorkTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        {
            // This run only makes the folders and the settings file. It ends with its block,
            // before the settings are edited and the left copy is written.
            ProgramRun setup(root);
        }
        ProfileFile(Ini()).Write("Options", "Show Tips at Startup", "0");
        plant = MakeProject("Plant.qlw");
        // A complete project with a title of its own is written as the temporary file, so that
        // recovery can be recognised later by that title. A failed write stops the test here.
        Project lost;
        ProgramState state;
        SetNewProjectDefaults(lost, state);
        lost.ProjectHeader.Title = "Lost untitled work";
        CollectingMessageSink sink;
        ASSERT_TRUE(WriteProjectFile(lost, state, Untitled(), sink).ok);
    }
    fs::path Untitled() const { return Projects() / "Untitled.tmp"; }
    // Starts with Plant.qlw on the command line; the offer gets `answer`.
    std::unique_ptr<ProgramRun> Start(MsgResult answer, bool withPlant = true)
    {
        // The answer is queued before Show, because the offer comes while the start-up work is
        // running and there is no later chance to give it.
        auto run = std::make_unique<ProgramRun>(root, withPlant ? plant.string() : std::string());
        run->dialogs.queueMessage(answer);
        // The lambda keeps a plain pointer because the owning pointer is handed to the caller; the
        // object itself stays where it is.
        ProgramRun* r = run.get();
        run->dialogs.onMessage = [this, r](const ScriptedDialogService::Record& m) {
            // Notes which project was open when the offer appeared, which cannot be told once the
            // start is over. An empty string means none.
            if (m.title == "Unsaved Temporary File Exists") openAtOffer.push_back(r->session.ProjectFilePath);
        };
        run->main->Show();
        Pump();
        // The hook serves the start only. It is cleared so that questions at Exit do not call it.
        run->dialogs.onMessage = nullptr;
        return run;
    }
    fs::path plant;
    std::vector<std::string> openAtOffer;  // what was open when the offer came
};

TEST_F(LeftUntitledWorkTest, DeclinedTheNamedProjectOpensAndExitRemovesTheLeftCopy)
{
    auto run = Start(MsgResult::Cancel);
    ASSERT_FALSE(run->dialogs.records().empty());
    EXPECT_EQ(run->dialogs.records()[0].title, "Unsaved Temporary File Exists");
    EXPECT_EQ(run->dialogs.records()[0].buttons, MsgButtons::OKCancel);
    // One entry shows that the offer came once, and its empty text that Plant.qlw had not been
    // opened yet.
    EXPECT_EQ(openAtOffer, std::vector<std::string>{""});  // the offer came before anything opened
    EXPECT_EQ(run->session.ProjectFilePath, plant.string());
    EXPECT_TRUE(fs::exists(Untitled()));  // until the program ends
    // Declining settles the left copy, so this Exit may remove it, although the project open now
    // is a different one.
    EXPECT_TRUE(run->main->Exit());
    EXPECT_FALSE(fs::exists(Untitled()));
    // The count is still one: Exit asked nothing, since the named project had not been changed.
    EXPECT_EQ(run->dialogs.records().size(), 1u) << run->dialogs.last().text;
}

TEST_F(LeftUntitledWorkTest, AcceptedTheUntitledProjectIsOpenAndAskedAboutAtExit)
{
    auto run = Start(MsgResult::OK);
    EXPECT_EQ(openAtOffer, std::vector<std::string>{""});
    EXPECT_TRUE(run->session.ProjectOpen);
    EXPECT_EQ(run->session.ProjectFilePath, (Projects() / "Untitled.hid").string());
    // The title is trimmed before comparing, so padding in the stored field does not matter.
    EXPECT_EQ(run->project.ProjectHeader.Title.trimmed(), "Lost untitled work");
    EXPECT_EQ(run->main->form().Caption(), "Quella - (UNTITLED)");
    // The recovered work is in no saved project: Exit asks, and Cancel keeps it.
    run->dialogs.clearRecords();
    run->dialogs.queueMessage(MsgResult::Cancel);
    // The recovered project counts as changed from the start; the test sets no flag of its own
    // before this Exit.
    EXPECT_FALSE(run->main->Exit());
    ASSERT_EQ(run->dialogs.records().size(), 1u);
    EXPECT_EQ(run->dialogs.records()[0].title, "Project has changed");
    EXPECT_TRUE(fs::exists(Untitled()));
    run->dialogs.queueMessage(MsgResult::No);
    // No at the question gives the recovered work up, and its temporary copy goes with it. The
    // Cancel before this had left the copy in place.
    EXPECT_TRUE(run->main->Exit());
    EXPECT_FALSE(fs::exists(Untitled()));
}

TEST_F(LeftUntitledWorkTest, TheOfferComesAlsoWithTheNewProjectOptionAndWithNothingNamed)
{
    // This option normally ends the start with a new project, which here would replace the work
    // that has just been recovered.
    ProfileFile(Ini()).Write("Options", "OpenLastProject", "1");
    {
        // Nothing is named on the command line, so the offer itself must bring up the project.
        auto run = Start(MsgResult::OK, false);
        EXPECT_EQ(run->dialogs.records().size(), 1u);
        // No File New over the recovered work.
        EXPECT_EQ(run->project.ProjectHeader.Title.trimmed(), "Lost untitled work");
        // Cancel stops the Exit, and the block then destroys the run. This imitates a program cut
        // off in mid-work, with its temporary copy left on disk.
        run->dialogs.queueMessage(MsgResult::Cancel);
        EXPECT_FALSE(run->main->Exit());
    }
    // The left copy is still there after that run was cut off; declined with nothing named, a new project starts.
    ASSERT_TRUE(fs::exists(Untitled()));
    ProfileFile(Ini()).Write("Options", "OpenLastProject", "0");
    auto run = Start(MsgResult::Cancel, false);
    // The option is 0 here, yet a project is open: declining the offer with nothing else named
    // leads to a new project. A plain first start with the same setting opens none.
    EXPECT_TRUE(run->session.ProjectOpen);
    EXPECT_EQ(run->project.ProjectHeader.Title.trimmed(), "");
}

TEST_F(LeftUntitledWorkTest, ACopyNobodyWasAskedAboutOutlivesExit)
{
    // Without the left copy there is nothing to offer, so the OK queued by Start is never used and
    // the record list stays empty.
    fs::remove(Untitled());
    auto run = Start(MsgResult::OK);
    EXPECT_TRUE(run->dialogs.records().empty());
    EXPECT_EQ(run->session.ProjectFilePath, plant.string());
    // Untitled work that was never settled (left behind while this project is open).
    fs::copy_file(plant, Untitled());
    EXPECT_TRUE(run->main->Exit());
    // Exit removes the copy only for an open untitled project or a declined offer. Neither holds
    // here, so the file must survive for the next start to offer.
    EXPECT_TRUE(fs::exists(Untitled()));
}

TEST_F(MainWindowTest, OpenLastProjectOneStartsANewProjectWhenNothingElseOpens)
{
    {
        ProgramRun setup(root);
    }
    ProfileFile(Ini()).Write("Options", "OpenLastProject", "1");
    ProfileFile(Ini()).Write("Options", "Show Tips at Startup", "0");
    ProgramRun run(root);
    run.main->Show();
    Pump();
    EXPECT_TRUE(run.session.ProjectOpen);
    // A new project already has a path under the projects folder, although the user has not saved
    // it under a name.
    EXPECT_EQ(run.session.ProjectFilePath, (Projects() / "Untitled.hid").string());
}

TEST_F(MainWindowTest, BackgroundFollowsItsSettingsAndABadOneFallsBackSilently)
{
    {
        ProgramRun setup(root);
    }
    ProfileFile(Ini()).Write("Options", "Show Tips at Startup", "0");
    ProfileFile(Ini()).Write("Miscellaneous", "WallpaperPictureOrColorOption", "1");
    ProfileFile(Ini()).Write("Miscellaneous", "WallpaperLastCustomColorSelected", "255");
    ProgramRun run(root);
    run.main->Show();
    Pump();
    // The stored colour has red in its lowest byte, so 255 gives red 255 with green and blue 0.
    EXPECT_EQ(run.main->BackgroundColor(), QColor(255, 0, 0));

    ProfileFile(Ini()).Write("Miscellaneous", "WallpaperPictureOrColorOption", "2");
    ProfileFile(Ini()).Write("Miscellaneous", "WallpaperPictureFilename", (root / "gone.png").string());
    // The settings were changed in the file behind the running program; this call makes the window
    // read them again and redraw.
    run.main->DrawBackground(true);
    EXPECT_FALSE(run.main->BackgroundHasPicture());
    EXPECT_EQ(run.main->BackgroundColor(), QColor(255, 0, 0));  // keeps the colour it had

    // A small real picture is written, so this step differs from the one before it only in that
    // the file exists.
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(Qt::green);
    img.save(QString::fromStdString((root / "tile.png").string()));
    ProfileFile(Ini()).Write("Miscellaneous", "WallpaperPictureFilename", (root / "tile.png").string());
    ProfileFile(Ini()).Write("Miscellaneous", "WallPaperCenterTileStretchOrFit", "1");
    run.main->DrawBackground(true);
    EXPECT_TRUE(run.main->BackgroundHasPicture());

    run.dialogs.clearRecords();
    ProfileFile(Ini()).Write("Miscellaneous", "WallpaperPictureOrColorOption", "3");
    run.main->DrawBackground(true);
    // The resize can cause a redraw of its own, so an unknown setting must stay silent there as
    // well as in the direct calls.
    run.main->form().mainWindow()->resize(500, 400);
    Pump();
    run.main->DrawBackground(true);
    // A setting the program does not know: the plain background, and no message.
    EXPECT_TRUE(run.dialogs.records().empty());
    EXPECT_FALSE(run.main->BackgroundHasPicture());
}

// What a new user meets at start-up: a project named on the command line that
// will not open is reported over the main window, naming the file and why; a
// deleted projects folder is made again and the named project still opens.
TEST_F(MainWindowTest, StartUpOpenErrorsComeOverTheWindowAndAGoneProjectsFolderComesBack)
{
    {
        ProgramRun setup(root);
    }
    ProfileFile(Ini()).Write("Options", "Show Tips at Startup", "0");
    const fs::path damaged = root / "damaged.qlw";
    {
        // Five thousand plain letters make a file that exists and can be read but is not a
        // project, so the error must come from its contents and not from a missing file.
        std::ofstream(damaged, std::ios::binary) << std::string(5000, 'x');
    }
    {
        ProgramRun run(root, damaged.string());
        bool windowUp = false;
        // The visibility is noted when the message comes. Checked later, it would also be true if
        // the message had appeared before the window.
        run.dialogs.onMessage = [&](const ScriptedDialogService::Record&) { windowUp = run.main->form().Visible(); };
        run.main->Show();
        Pump();
        ASSERT_EQ(run.dialogs.records().size(), 1u);
        EXPECT_TRUE(windowUp);
        EXPECT_EQ(run.dialogs.last().title, "Project File Open Error");
        // Only the path and the word for the reason are looked for, so the rest of the wording may
        // change without breaking the test.
        EXPECT_NE(run.dialogs.last().text.find(damaged.string()), std::string::npos);
        EXPECT_NE(run.dialogs.last().text.find("damaged"), std::string::npos);
        // The hook writes to a local that is destroyed before the run, so it is cleared in case a
        // message comes while the run is closing.
        run.dialogs.onMessage = nullptr;
    }

    fs::remove_all(Projects());
    // The job file lies in the root and not in the projects folder, so it survives the removal
    // above and does not depend on the folder being made again.
    const fs::path job = root / "job.qlw";
    fs::copy_file(fs::path(QUELLA_SOURCE_DATA_DIR) / "AUTOLOAD.QLW", job);
    ProgramRun run(root, job.string());
    ASSERT_TRUE(run.started);
    // The folder and its template are back before Show, so they are restored while the program is
    // being set up.
    EXPECT_TRUE(fs::is_regular_file(Projects() / "AUTOLOAD.QLW"));
    run.main->Show();
    Pump();
    EXPECT_TRUE(run.dialogs.records().empty()) << run.dialogs.last().text;
    EXPECT_TRUE(run.session.ProjectOpen);
    EXPECT_EQ(run.session.ProjectFilePath, job.string());
}

}  // namespace
}  // namespace quella

namespace quella {
namespace {

// A data window of a later part of the program, as the main window sees it.
class FakeDataWindow final : public DataWindowHost {
public:
    // The log and the dialog service are held by reference, because the main window owns the fake
    // while the test reads what it wrote.
    FakeDataWindow(std::vector<std::string>& log, ScriptedDialogService& dialogs) : log_(log), dialogs_(dialogs) {}
    bool IsOpen() const override { return open_; }
    forms::Form* Form() override { return form; }
    void Open() override
    {
        log_.push_back("open");
        // The failing case first opens the progress window and changes the unit system, then
        // throws, so the caller has something to undo. Both pointers may be null, and that part is
        // then skipped.
        if (failOpen) {
            if (progress) progress->SetStatus("half way");
            if (state) state->UnitSystem = 1;
            throw std::runtime_error("Error 9");
        }
        // The window counts as open only when nothing was thrown, so a failed Open leaves it
        // closed.
        open_ = true;
    }
    void Commit() override
    {
        // The entry holds the number of dialogs shown so far, which lets a test tell whether the
        // commit came before or after a question.
        log_.push_back("commit after " + std::to_string(dialogs_.records().size()) + " questions");
    }
    bool failOpen = false;
    forms::Form* form = nullptr;
    ProgressWindow* progress = nullptr;
    ProgramState* state = nullptr;

private:
    std::vector<std::string>& log_;
    ScriptedDialogService& dialogs_;
    bool open_ = false;
};

TEST_F(MainWindowTest, DataWindowsCommitBeforeTheExitQuestionAndAFailedCommandCleansUp)
{
    {
        ProgramRun setup(root);
    }
    ProfileFile(Ini()).Write("Options", "Show Tips at Startup", "0");
    ProgramRun run(root);
    std::vector<std::string> log;
    auto host = std::make_unique<FakeDataWindow>(log, run.dialogs);
    // Ownership moves to the main window at registration, so a plain pointer is kept to look at
    // the fake afterwards. It is valid as long as the main window keeps that host.
    FakeDataWindow* fake = host.get();
    run.main->RegisterDataWindow(ToolCommand::ProjectData, std::move(host));
    run.main->Show();
    Pump();
    auto& tb = run.main->toolbar();
    EXPECT_FALSE(tb["ToolGPD"].Enabled());  // no project yet
    // Opening a project enables the tool and also shows its window, without a separate command for
    // it.
    run.main->DispatchTool("ToolNew");
    EXPECT_TRUE(tb["ToolGPD"].Enabled());
    ASSERT_TRUE(fake->IsOpen());  // File New shows the project data window

    // A command that fails half way: progress window closed, units as shown before, the user told.
    FakeDataWindow* failing = nullptr;
    {
        auto h = std::make_unique<FakeDataWindow>(log, run.dialogs);
        failing = h.get();
        failing->failOpen = true;
        failing->progress = &run.main->Progress();
        failing->state = &run.state;
        run.main->RegisterDataWindow(ToolCommand::Calculation, std::move(h));
    }
    run.dialogs.clearRecords();
    // The exception thrown by Open must not leave DispatchTool; it becomes one message for the
    // user.
    run.main->DispatchTool("ToolCalculation");
    EXPECT_FALSE(run.main->Progress().IsOpen());
    // The fake had set the unit system to 1 before it failed, so 0 shows that the earlier value
    // was restored.
    EXPECT_EQ(run.state.UnitSystem, 0);
    ASSERT_EQ(run.dialogs.records().size(), 1u);
    EXPECT_EQ(run.dialogs.last().title, "Program Error");
    // A search from position 0 that must match at 0 tests only the start of the text, so the name
    // that follows may vary.
    EXPECT_EQ(run.dialogs.last().text.rfind("QUELLA encountered an error while in Sub ", 0), 0u);

    // Both lists are emptied, so the counts below begin at the Exit. The first entry must then be
    // a commit made while no question had been shown.
    run.dialogs.clearRecords();
    log.clear();
    run.state.InputsChanged = -1;
    run.dialogs.queueMessage(MsgResult::No);
    EXPECT_TRUE(run.main->Exit());
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "commit after 0 questions");
    // The project data window is still open at Exit, so -1 is stored, where a run without that
    // window stores 0.
    EXPECT_EQ(run.Ini("GPDForm", "TabOnTop"), "-1");
}

TEST_F(MainWindowTest, OnlyOpenDataWindowsCountAsDataWindowForms)
{
    {
        ProgramRun setup(root);
    }
    ProfileFile(Ini()).Write("Options", "Show Tips at Startup", "0");
    ProgramRun run(root);
    std::vector<std::string> log;
    forms::Form dataForm(run.screen, "frmData");
    forms::Form popup(run.screen, "frmPopup");
    auto host = std::make_unique<FakeDataWindow>(log, run.dialogs);
    FakeDataWindow* fake = host.get();
    fake->form = &dataForm;
    run.main->RegisterDataWindow(ToolCommand::ProjectData, std::move(host));
    // Registration alone is not enough: the form belongs to a known host, but that host is not
    // open yet.
    EXPECT_FALSE(run.main->IsDataWindowForm(&dataForm));  // not open yet
    // The fake is opened directly, without a project or a tool, so nothing but its open state
    // changes between the two checks.
    fake->Open();
    EXPECT_TRUE(run.main->IsDataWindowForm(&dataForm));
    EXPECT_FALSE(run.main->IsDataWindowForm(&popup));
    EXPECT_FALSE(run.main->IsDataWindowForm(&run.main->form()));
    // A null form is accepted and is simply not a data window, even though a host without a form
    // also returns null.
    EXPECT_FALSE(run.main->IsDataWindowForm(nullptr));
}

}  // namespace
}  // namespace quella
