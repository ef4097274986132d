/*
 * Drives the project data, pipe library and calculation windows through the real main window, with
 * clicks, key presses and tools. GpdRun starts the program and joins the service windows and the
 * project data window to it; tests of the other two windows add their own join. File New opens the
 * project data window, edits go from its text boxes to the project record, while typing or through
 * CommitWindow, and the units dialog converts the windows that are open. Pump after an action lets
 * queued events take effect before the checks.
 */
#include "app_fixture.h"

#include "app/windows/calculation_join.h"
#include "app/windows/data_window_joins.h"
#include "app/windows/service_links.h"
#include "platform/profile/profile_file.h"
#include "project/projectfile.h"
#include "services/control_walk.h"
#include "units/dimso_server.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QMenu>
#include <QPixmap>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdlib>

namespace quella {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;
using testing::Pump;
using testing::TempFolder;

// The program with the project data window joined as the composition root joins it.
struct GpdRun {
    explicit GpdRun(const TempFolder& root)
        : run(root, {}, FormMenuHandlers(screen)), server(DimsoServer::Create(QUELLA_SOURCE_DATA_DIR)), units(*server)
    {
        InitFieldAttributes(run.fieldAttributes);
        InitDefaultColors(fieldColors);
        colors.SetUp(run.settings);
        // The service windows include the units dialog that the tests open through ToolUnits. They
        // take the main window by reference, so they are made after run.
        services =
            std::make_unique<ServiceWindows>(ServiceContext{run.screen, run.dialogs, run.settings, colors, run.state,
                                                            run.project, run.session, run.globals, flags},
                                             *run.main);
        services->Join();
        // The join returns a reference; link just points at that object and does not own it.
        link = &JoinProjectDataWindow(*run.main, {Base(), run.project, run.session, flags, followers});
        run.main->Show();
        Pump();
    }
    ~GpdRun()
    {
        // The service windows refer to the main window inside run, so they go while it still
        // exists.
        services.reset();
        Pump();
    }
    // The part that the project data and pipe library joins have in common, taken from this run's
    // members.
    DataWindowJoin Base()
    {
        return {run.screen, run.dialogs, run.state, run.fieldAttributes, fieldColors, units, colors};
    }
    forms::Form* Child(const std::string& name)
    {
        // Searches the main window's child forms by name. The list may hold null entries, hence
        // the test of f; the result is null when no such window is open.
        for (forms::Form* f : run.main->form().children())
            if (f && f->Name() == name) return f;
        return nullptr;
    }

    // The order of these members matters: screen is used to build run, server to build units, and
    // showDefault to build colors, so each stands before the member that needs it.
    forms::Screen screen;
    ProgramRun run;
    std::shared_ptr<DimsoServer> server;
    DimsoModule units;
    FieldColors fieldColors;
    bool showDefault = true;
    ColorHandler colors{showDefault};
    UnitSwitchFlags flags;
    ProjectDataFollowers followers;
    std::unique_ptr<ServiceWindows> services;
    ProjectDataWindowLink* link = nullptr;
};

// Gives null both when no control has this name and when the control found is not a text box.
forms::TextBox* BoxOf(forms::Form& form, const std::string& name)
{
    for (forms::Control* c : EveryControl(form))
        if (c->Name() == name) return dynamic_cast<forms::TextBox*>(c);
    return nullptr;
}

TEST(ProjectDataLink, FileNewShowsTheWindowAndTheUnitsDialogConvertsIt)
{
    TempFolder root;
    GpdRun g(root);
    EXPECT_TRUE(g.run.main->ToolAvailable("ToolGPD"));
    EXPECT_FALSE(g.link->IsOpen());
    g.run.main->Files().FileNew();
    Pump();
    ASSERT_TRUE(g.link->IsOpen());
    forms::Form* gpd = g.Child("frmGPD");
    ASSERT_NE(gpd, nullptr);
    EXPECT_TRUE(gpd->isMdiChild());
    // ASSERT rather than EXPECT, because the next line takes the first entry.
    ASSERT_EQ(g.run.main->OpenUnitSwitchWindows().size(), 1u);
    EXPECT_EQ(g.run.main->OpenUnitSwitchWindows()[0]->UnitKind(), UnitWindowKind::ProjectData);

    // The file commands store the window before they write.
    auto* title = BoxOf(*gpd, "txtProjectTitle");
    ASSERT_NE(title, nullptr);
    title->setText("Plant 7");
    g.run.main->CommitWindow(DataWindow::ProjectData);
    // The title is a padded record string, so the blanks are trimmed before comparing.
    EXPECT_EQ(g.run.project.ProjectHeader.Title.trimmed(), "Plant 7");

    // Set in the record while the window is open. Accepting the units dialog must show it
    // converted: 1500 square feet are 139.35 square metres.
    g.run.project.SystemData.AreaOfSprinklerOperation = 1500;
    g.run.main->toolbar().clickTool("ToolUnits");
    Pump();
    auto& units = *g.services->Units();
    units.OptSI().setValue(true);
    units.CmdOK().doClick();
    Pump();
    auto* area = BoxOf(*gpd, "txtAreaOfSprinklerOperation");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->Text(), "139.35");

    // The engine's demand point reaches the open window.
    g.link->ShowCalculatedDemand(64.2876, 100);
    auto* demand = BoxOf(*gpd, "txtCalculatedResidualPressure");
    ASSERT_NE(demand, nullptr);
    EXPECT_EQ(demand->Text(), "443.25");

    gpd->unload();
    // An unloaded window must leave this list, or a later change of units would still reach for
    // it.
    EXPECT_TRUE(g.run.main->OpenUnitSwitchWindows().empty());
}

TEST(PipeLibraryLink, TheToolOpensTheLibraryOnTheProgramFoldersFile)
{
    TempFolder root;
    GpdRun g(root);
    JoinPipeLibraryWindow(*g.run.main, {g.Base(), g.run.pipeLibrary, g.run.globals.ProgramFolder});
    EXPECT_TRUE(g.run.main->ToolAvailable("ToolPipeDB"));
    g.run.main->Files().FileNew();
    Pump();
    g.run.main->toolbar().clickTool("ToolPipeDB");
    Pump();
    forms::Form* lib = g.Child("frmEEPipeLibrary");
    ASSERT_NE(lib, nullptr);
    EXPECT_TRUE(lib->isLoaded());
    // File New has opened the project data window too, so the list is searched for the library
    // instead of being counted.
    bool listed = false;
    for (UnitSwitchWindow* w : g.run.main->OpenUnitSwitchWindows())
        listed |= w->UnitKind() == UnitWindowKind::PipeLibrary;
    EXPECT_TRUE(listed);
    lib->unload();
    for (UnitSwitchWindow* w : g.run.main->OpenUnitSwitchWindows())
        EXPECT_NE(w->UnitKind(), UnitWindowKind::PipeLibrary);
}

// The Edit band as the user opens it: the Undo tool's caption and state then.
struct EditMenuState {
    std::string undoCaption;
    bool undoEnabled = false;
};
EditMenuState OpenEditMenu(GpdRun& g, const char* shotName = nullptr)
{
    // The band is really opened, and the caption and state are read before it is hidden again, so
    // they are what a user would see in it.
    QMenu* m = g.run.main->toolbar().popupBandAt("Edit", QPoint(40, 40));
    Pump();
    EditMenuState e{g.run.main->toolbar()["ToolUndo"].Caption(), g.run.main->toolbar()["ToolUndo"].Enabled()};
    // A picture of the screen is saved just when the environment names a folder and the caller
    // gives a file name; the checks do not depend on it.
    if (const char* dir = std::getenv("QUELLA_GRAB_DIR"); dir && shotName)
        if (QScreen* screen = QGuiApplication::primaryScreen())
            screen->grabWindow(0).save(QString::fromUtf8(dir) + "/" + shotName);
    if (m) m->hide();
    Pump();
    return e;
}

forms::TextBox& FocusedBox(GpdRun& g, forms::Form& gpd, const char* name)
{
    forms::TextBox* box = BoxOf(gpd, name);
    EXPECT_NE(box, nullptr) << name;
    // Keyboard focus needs an active window. A real click is used instead of setFocus, so that
    // what a click does to the selection takes place as well.
    g.run.main->form().widget()->activateWindow();
    QTest::mouseClick(box->widget(), Qt::LeftButton, Qt::NoModifier, QPoint(8, box->widget()->height() / 2));
    Pump();
    return *box;
}

// The project data window of a new project, in a main window large enough to show it.
forms::Form* NewProjectWindow(GpdRun& g)
{
    g.run.main->form().Move(0, 0, 16000, 12000);
    g.run.main->Files().FileNew();
    Pump();
    return g.Child("frmGPD");
}

TEST(ProjectDataLink, UndoTakesBackTheLastTypedEditOfTheFocusedBox)
{
    TempFolder root;
    GpdRun g(root);
    forms::Form* gpd = NewProjectWindow(g);
    ASSERT_NE(gpd, nullptr);
    forms::TextBox& title = FocusedBox(g, *gpd, "txtProjectTitle");
    ASSERT_TRUE(title.hasFocus());
    EXPECT_EQ(OpenEditMenu(g).undoCaption, "Can't Undo");  // nothing typed yet
    QTest::keyClicks(title.widget(), "Plant");
    Pump();
    EXPECT_EQ(title.Text(), "Plant");
    const EditMenuState before = OpenEditMenu(g, "edit_undo_before.png");
    EXPECT_EQ(before.undoCaption, "&Undo");
    EXPECT_TRUE(before.undoEnabled);
    // One Ctrl+Z takes back the whole word, not its last letter, and then nothing is left to undo.
    QTest::keyClick(title.widget(), Qt::Key_Z, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(title.Text(), "");
    const EditMenuState after = OpenEditMenu(g, "edit_undo_after.png");
    EXPECT_EQ(after.undoCaption, "Can't Undo");
    EXPECT_FALSE(after.undoEnabled);
    g.run.main->CommitWindow(DataWindow::ProjectData);
    EXPECT_EQ(g.run.project.ProjectHeader.Title.trimmed(), "");

    // Edit > Undo does the same, and the undone text reaches the record like a typed one.
    forms::TextBox& area = FocusedBox(g, *gpd, "txtInRackSprinklerAllowance");
    // The text and the record value are kept before typing, so the test need not know the defaults
    // to see that undo restores both.
    const std::string shown = area.Text();
    const float stored = g.run.project.SystemData.InRackSprinklerAllowance;
    QTest::keyClicks(area.widget(), "250");
    Pump();
    EXPECT_EQ(area.Text(), "250");  // the click selected the whole text, so typing replaced it
    // No CommitWindow comes before this check: the typed number reaches the record straight away,
    // and the undo has to reach it the same way.
    EXPECT_FLOAT_EQ(g.run.project.SystemData.InRackSprinklerAllowance, 250.0f);
    OpenEditMenu(g);
    g.run.main->toolbar().clickTool("ToolUndo");
    Pump();
    EXPECT_EQ(area.Text(), shown);
    EXPECT_FLOAT_EQ(g.run.project.SystemData.InRackSprinklerAllowance, stored);
}

TEST(ProjectDataLink, ANumberBoxReachedByClickOrTabHasItsTextSelectedAndCtrlASelectsAll)
{
    TempFolder root;
    GpdRun g(root);
    forms::Form* gpd = NewProjectWindow(g);
    ASSERT_NE(gpd, nullptr);
    FocusedBox(g, *gpd, "txtProjectTitle");  // the window is active
    forms::TextBox& area = FocusedBox(g, *gpd, "txtInRackSprinklerAllowance");
    const int length = static_cast<int>(QString::fromStdString(area.Text()).size());
    // With an empty box the selection checks would compare 0 with 0 and prove nothing.
    ASSERT_GT(length, 0);
    EXPECT_EQ(area.SelStart(), 0);
    EXPECT_EQ(area.SelLength(), length);

    // Tab into it.
    forms::TextBox& title = FocusedBox(g, *gpd, "txtProjectTitle");
    area.widget()->setFocus(Qt::TabFocusReason);
    Pump();
    EXPECT_EQ(area.SelLength(), length);
    QTest::keyClicks(area.widget(), "250");
    // Typing replaces the selected text; without the selection the digits would be added to the
    // old number.
    EXPECT_EQ(area.Text(), "250");

    // Ctrl+A in a text box, the caret anywhere.
    FocusedBox(g, *gpd, "txtProjectTitle");
    QTest::keyClicks(title.widget(), "Plant 7");
    // The caret is put inside the word, so a selection from 0 over 7 characters cannot come from
    // where it stood.
    title.setSelStart(2);
    QTest::keyClick(title.widget(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(title.Text(), "Plant 7");
    EXPECT_EQ(title.SelStart(), 0);
    EXPECT_EQ(title.SelLength(), 7);
}

// A project just made or opened, untouched, asks nothing when it is left:
// what the windows write at load (the 500 gpm exterior hose) is no change.
TEST(ProjectDataLink, AProjectJustMadeOrOpenedAsksNoSaveQuestion)
{
    TempFolder root;
    GpdRun g(root);
    g.run.main->Files().FileNew();
    Pump();
    forms::Form* gpd = g.Child("frmGPD");
    ASSERT_NE(gpd, nullptr);
    forms::TextBox& title = FocusedBox(g, *gpd, "txtProjectTitle");
    // Records made so far are dropped, so the counts below start with the Open command.
    g.run.dialogs.clearRecords();
    const fs::path projects = fs::path(g.run.session.ProjectFolder);
    const fs::path plant = projects / "Plant.qlw";
    {
        // The file is written from a project of its own, which leaves the running one untouched.
        // Its hose flow is 0, so the 500 found after opening shows that the window wrote to the
        // record.
        Project p;
        ProgramState st;
        SetNewProjectDefaults(p, st);
        p.SystemData.ExteriorHoseFlow = 0;
        CollectingMessageSink sink;
        ASSERT_TRUE(WriteProjectFile(p, st, plant, sink).ok);
    }
    // The answer has to be queued before the key press, because the file dialog opens while the
    // key is being handled.
    g.run.dialogs.queueFile(plant.string());
    QTest::keyClick(title.widget(), Qt::Key_O, Qt::ControlModifier);  // File New, then Ctrl+O
    Pump();
    ASSERT_FALSE(g.run.dialogs.records().empty());
    EXPECT_EQ(g.run.dialogs.records()[0].kind, ScriptedDialogService::Kind::Open);
    // One record, the Open dialog itself, means that no save question came before it. The count
    // must stay at 1 through File New and Exit.
    EXPECT_EQ(g.run.dialogs.records().size(), 1u) << g.run.dialogs.last().text;
    ASSERT_EQ(g.run.session.ProjectFilePath, plant.string());
    EXPECT_FLOAT_EQ(g.run.project.SystemData.ExteriorHoseFlow, 500.0f);

    // The opened project, touched by nothing: New and Exit ask nothing either.
    g.run.main->Files().FileNew();
    Pump();
    EXPECT_EQ(g.run.dialogs.records().size(), 1u) << g.run.dialogs.last().text;
    EXPECT_TRUE(g.run.main->Exit());
    EXPECT_EQ(g.run.dialogs.records().size(), 1u) << g.run.dialogs.last().text;
}

// Pictures of the main window with the data windows open, to look at (run by hand
// with --gtest_also_run_disabled_tests; QUELLA_SHOT_DIR names the folder).
TEST(ProjectDataLink, DISABLED_ShowForScreenshot)
{
    TempFolder root;
    GpdRun g(root);
    JoinPipeLibraryWindow(*g.run.main, {g.Base(), g.run.pipeLibrary, g.run.globals.ProgramFolder});
    const char* dir = std::getenv("QUELLA_SHOT_DIR");
    const std::string out = dir ? dir : "/tmp";
    g.run.main->form().Move(0, 0, 16000, 12000);
    g.run.main->Files().FileNew();
    Pump();
    // Goes through both unit systems, and the number ends up in the file name: main_gpd_0.png,
    // then main_gpd_1.png. The state is set before the refill, so that both name the same system.
    for (int si : {0, 1}) {
        g.run.state.UnitSystem = static_cast<std::int16_t>(si);
        g.run.main->RefillWindow(DataWindow::ProjectData, si);
        g.run.main->toolbar().clickTool("ToolGPD");
        Pump();
        g.run.main->form().widget()->grab().save(
            QString::fromStdString(out + "/main_gpd_" + std::to_string(si) + ".png"));
        g.run.main->toolbar().clickTool("ToolPipeDB");
        Pump();
        g.run.main->form().widget()->grab().save(
            QString::fromStdString(out + "/main_lib_" + std::to_string(si) + ".png"));
    }
}

// The calculation window joined the same way: its tool, the file commands and the units dialog.
TEST(CalculationLink, TheToolOpensTheWindowAndTheFileCommandsAndUnitsReachIt)
{
    TempFolder root;
    GpdRun c(root);
    QuietPipeDataWindow pipeData;
    // Needs the link of the project data window, so it comes after GpdRun's own join; both joins
    // get the same flags and followers.
    JoinCalculationWindow({*c.run.main, c.run.dialogs, c.run.project, c.run.state, c.run.session, c.flags,
                           c.run.fieldAttributes, c.fieldColors, c.colors, c.units, c.run.globals.ProgramFolder,
                           *c.link, pipeData, c.followers});
    EXPECT_TRUE(c.run.main->ToolAvailable("ToolCalculation"));
    c.run.main->Files().FileNew();
    Pump();
    c.run.project.CalculationData.MinHMDPressure = 7;
    // Cleared before the window opens: if loading it counted as an edit, the check further down
    // would not find 0.
    c.run.state.InputsChanged = 0;
    c.run.main->DispatchTool("ToolCalculation");
    Pump();
    forms::Form* calc = c.Child("frmCalculation");
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->Caption(), "Calculation");
    EXPECT_TRUE(c.run.main->IsWindowOpen(DataWindow::Calculation));
    EXPECT_EQ(c.run.state.InputsChanged, 0);
    // Kept as a reference to the main window's list, so the last check sees the entry gone after
    // the unload.
    const auto& open = c.run.main->OpenUnitSwitchWindows();
    EXPECT_TRUE(std::any_of(open.begin(), open.end(),
                            [](UnitSwitchWindow* w) { return w->UnitKind() == UnitWindowKind::Calculation; }));
    forms::TextBox* hmd = nullptr;
    hmd = BoxOf(*calc, "txtMinPressureAtHMDNode");
    ASSERT_NE(hmd, nullptr);
    EXPECT_EQ(hmd->Text(), "7");

    // The units dialog converts the open window; the record stays in psi.
    c.run.main->toolbar().clickTool("ToolUnits");
    Pump();
    c.services->Units()->OptSI().setValue(true);
    c.services->Units()->CmdOK().doClick();
    Pump();
    // 7 psi x 6.89476 = 48.263 kPa, shown with two decimals.
    EXPECT_EQ(hmd->Text(), "48.26");
    EXPECT_EQ(c.run.project.CalculationData.MinHMDPressure, 7.0f);
    // The file commands commit it before they write.
    c.run.main->CommitWindow(DataWindow::Calculation);
    // Converting the shown 48.26 back would give about 6.9995. Exactly 7 means that committing an
    // unedited box does not write its rounded text over the record.
    EXPECT_EQ(c.run.project.CalculationData.MinHMDPressure, 7.0f);

    calc->unload();
    EXPECT_FALSE(c.run.main->IsWindowOpen(DataWindow::Calculation));
    EXPECT_TRUE(std::none_of(open.begin(), open.end(),
                             [](UnitSwitchWindow* w) { return w->UnitKind() == UnitWindowKind::Calculation; }));
}

}  // namespace
}  // namespace quella
