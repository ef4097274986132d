// The pipe rows after a calculation and the smaller tools around them: what a
// shown result leaves in the records at the row's next store, the fire pump
// window a "P" row asks for, the node editor's refresh, the status help, the
// diameter picker of a device row, Delete Pipe, the named-device dialog, and
// the unit selectors of the Global Edit and builder tabs.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QTest>
#include <algorithm>
#include <functional>
#include <map>

#include "pipedata/builder_tabs.h"
#include "pipedata/global_edit_tab.h"
#include "pipedata/window_fixture.h"
#include "platform/forms/form.h"
#include "project/fieldattributes.h"
#include "services/help_service.h"
#include "units/ui/dimso.h"

namespace quella::pipedata {
namespace {

using testing::Pump;
using testing::WindowRun;

struct RecordingHelp final : HelpService {
    std::vector<HelpRequest> requests;
    void Request(const HelpRequest& r) override { requests.push_back(r); }
};

// The window fixture with its outgoing links replaced by counters and recorders, so a test sees
// what the window asked for without a fire pump window, node editor or engine tables behind it.
// OpenWindow has to come before Calculated, Focus and Type, which all use the window.
struct RowsRun : WindowRun {
    explicit RowsRun(int unitSystem = 0) : WindowRun(unitSystem) { InitFieldAttributes(fieldAttributes); }
    PipeDataWindow& OpenWindow(forms::MdiForm* host = nullptr)
    {
        PipeDataContext c = Context();
        c.links.host = host;
        c.links.help = &help;
        c.links.setPanelText = [this](int panel, const std::string& text) { panels[panel] = text; };
        c.links.openFirePumpForRow = [this] { ++firePumpOpened; };
        c.links.refreshNodeEditor = [this](bool refreshing) { nodeEditorRefreshes.push_back(refreshing); };
        c.links.rebuildEngineTables = [this] { ++tableBuilds; };
        window = std::make_unique<PipeDataWindow>(c);
        auto& w = Open();
        // Keyboard focus depends on the window being active. The result is dropped, so where the
        // platform does not activate it the test still goes on after the wait.
        static_cast<void>(QTest::qWaitForWindowActive(w.form().widget()));
        return w;
    }
    forms::TextBox& Focus(RowBox b, int row)
    {
        forms::TextBox& box = window->Box(b, row);
        box.SetFocus();
        Pump();
        return box;
    }
    // Sends one key at a time to the focused box and does not select the old text first; a test
    // that must replace the text selects it itself.
    void Type(RowBox b, int row, const char* keys)
    {
        forms::TextBox& box = Focus(b, row);
        for (const char* k = keys; *k; ++k) QTest::keyClick(box.widget(), *k);
        Pump();
    }
    PipeDataRow& Pipe(int i) { return project.PipeDataRows[i]; }
    // What a completed run leaves: node 20's pressure solved, pipe 1 sized.
    void Calculated()
    {
        // The first node goes by 10 in the pipes but by InflowNodeNumber in the solved table, and
        // this field links the two.
        project.RealFirstInflowNodeNumber = 10;
        project.NodeCount = 2;
        project.NodeTable[1].NodeNumber = InflowNodeNumber;
        project.NodeTable[1].Pressure = 60;
        project.NodeTable[2].NodeNumber = 20;
        project.NodeTable[2].Pressure = 45.678;
        // DiameterGiven is left as it is: sizing a pipe changes the value but does not make it a
        // given one.
        Pipe(1).Diameter = 1.25f;
        // Node 20 joins the two pipes, so its pressure goes to the end of pipe 1 and the start of
        // pipe 2.
        Pipe(1).BegPressureEstimate = 60;
        Pipe(1).EndPressureEstimate = 45.678f;
        Pipe(2).BegPressureEstimate = 45.678f;
        // The records were changed without the window taking part; these two commands make it show
        // the new pressures and diameter.
        window->SendCommand("UpdatePressure");
        window->SendCommand("UpdateAutoSizedDiameter");
        Pump();
    }

    RecordingHelp help;
    std::map<int, std::string> panels;
    int firePumpOpened = 0;
    // One entry per refresh call, holding the flag it was given, so a test can tell the two kinds
    // apart.
    std::vector<bool> nodeEditorRefreshes;
    int tableBuilds = 0;
};

// ---------------------------------------------------------------------------
// A sized diameter and a solved pressure are shown, not typed.

TEST(AfterCalculation, ASizedDiameterAndASolvedPressureSurviveEveryStoreOfTheirRow)
{
    struct Store {
        const char* what;
        std::function<void(RowsRun&)> run;
    };
    // Four ways to make the window write row 1 back to its record while the result boxes hold text
    // nobody typed.
    const Store stores[] = {
        {"a key in another box of the row", [](RowsRun& r) { r.Type(RowBox::BElevation, 1, "5"); }},
        {"a status click",
         [](RowsRun& r) {
             r.window->StatusButton(1).doClick();
             r.window->StatusButton(1).doClick();
         }},
        {"a toolbar command",
         [](RowsRun& r) {
             r.Focus(RowBox::BNodeNumber, 1);
             r.window->DispatchTool("ToolUnmarkInflowNode");
         }},
        {"the commit of File Save", [](RowsRun& r) { r.window->Commit(); }},
    };
    for (const Store& s : stores) {
        RowsRun run;
        run.AddPipes(2);  // 10-20, 20-30
        // Zero in both fields leaves pipe 1 to be sized. Its box is red and stays red after
        // sizing, until a diameter is given.
        run.Pipe(1).DiameterGiven = 0;
        run.Pipe(1).Diameter = 0;
        auto& w = run.OpenWindow();
        EXPECT_EQ(w.Box(RowBox::PipeDiameter, 1).BackColor(), ColorRed);
        run.Calculated();
        // The shown 45.68 is shorter than the recorded 45.678. A store that read the box back
        // would leave 45.68 in the record, and the checks after the store would fail.
        ASSERT_EQ(w.Box(RowBox::PipeDiameter, 1).Text(), "1.25") << s.what;
        ASSERT_EQ(w.Box(RowBox::EPressEstimate, 1).Text(), "45.68") << s.what;
        s.run(run);
        EXPECT_EQ(run.Pipe(1).DiameterGiven, 0) << s.what;
        EXPECT_FLOAT_EQ(run.Pipe(1).Diameter, 1.25f) << s.what;
        EXPECT_FLOAT_EQ(run.Pipe(1).EndPressureEstimate, 45.678f) << s.what << ": the estimate keeps its digits";
        EXPECT_FLOAT_EQ(run.Pipe(2).BegPressureEstimate, 45.678f) << s.what;
        EXPECT_EQ(w.Box(RowBox::PipeDiameter, 1).BackColor(), ColorRed) << s.what;
    }
}

// Typing and picking are the two ways tried to take over a sized diameter. Either has to set
// DiameterGiven to -1, and after typing the box must also be white.
TEST(AfterCalculation, ADiameterTypedOrPickedOverASizedOneIsGiven)
{
    {
        RowsRun run;
        run.AddPipes(2);
        run.Pipe(1).DiameterGiven = 0;
        auto& w = run.OpenWindow();
        run.Calculated();
        auto& box = run.Focus(RowBox::PipeDiameter, 1);
        // With all of 1.25 selected, the key 2 replaces it; without the selection it would be
        // added to the old digits.
        box.setSelStart(0);
        box.setSelLength(static_cast<int>(box.Text().size()));
        QTest::keyClick(box.widget(), '2');
        EXPECT_EQ(run.Pipe(1).DiameterGiven, -1);
        EXPECT_FLOAT_EQ(run.Pipe(1).Diameter, 2.0f);
        EXPECT_EQ(w.Box(RowBox::PipeDiameter, 1).BackColor(), ColorWhite);
    }
    {
        RowsRun run;
        run.AddPipes(2);
        run.Pipe(1).DiameterGiven = 0;
        auto& w = run.OpenWindow();
        run.Calculated();
        w.Pickers(RowBox::PipeDiameter).at(1).doClick();
        ASSERT_FALSE(run.help.requests.empty());
        // The picker's answer comes in two steps, first the value and then the closing of the
        // list.
        HelpRequest r = run.help.requests.back();
        r.reply->ApplyHelpValue(r, "1.5");
        r.reply->HelpClosed(r);
        EXPECT_EQ(run.Pipe(1).DiameterGiven, -1);
        EXPECT_FLOAT_EQ(run.Pipe(1).Diameter, 1.5f);
    }
}

TEST(AfterCalculation, APressureShownInAnotherUnitKeepsTheRecordsValue)
{
    // Unit system 1 shows the pressure in another unit. Converting the shown text back on Commit
    // could miss 45.678, so the record has to keep its own value.
    RowsRun run(1);
    run.AddPipes(2);
    auto& w = run.OpenWindow();
    run.Calculated();
    EXPECT_NE(w.Box(RowBox::EPressEstimate, 1).Text(), "45.68");
    w.Commit();
    EXPECT_FLOAT_EQ(run.Pipe(1).EndPressureEstimate, 45.678f);
}

// ---------------------------------------------------------------------------
// A "P" row asks for the fire pump window.

TEST(PumpRows, TypedThePickersRowAndTheMaterialListOpenTheFirePumpWindow)
{
    RowsRun run;
    run.AddPipes(3);
    run.Pipe(2).Material = MaterialFirePump;
    run.Pipe(2).MeterLoss = 1;
    auto& w = run.OpenWindow();

    run.Type(RowBox::PipeMaterial, 1, "P");
    EXPECT_EQ(run.dialogs.messageTexts().size(), 1u) << "pipe 2 is the pump already";
    EXPECT_EQ(run.firePumpOpened, 0);

    // The loss picker of the pump's row.
    w.Pickers(RowBox::MeterLoss).at(2).doClick();
    EXPECT_EQ(run.firePumpOpened, 1);
    EXPECT_TRUE(run.help.requests.empty()) << "a pump row's loss opens no help text";

    // A pipe typed into a pump: the window comes up once the row shows "P".
    run.Pipe(2).Material = 1;
    // Pipe 2 stopped being a pump in the record alone, so the page is refilled before pipe 3 is
    // made the only pump.
    w.RefillPage();
    run.Type(RowBox::PipeMaterial, 3, "P");
    EXPECT_EQ(w.Box(RowBox::PipeMaterial, 3).Text(), "P");
    EXPECT_EQ(run.Pipe(3).Material, MaterialFirePump);
    // One opening came from the loss picker and one from this P; the refused P in row 1 added
    // none.
    EXPECT_EQ(run.firePumpOpened, 2);
}

TEST(PumpRows, APumpPickedFromTheMaterialListOpensTheWindowWhenTheListCloses)
{
    RowsRun run;
    run.AddPipes(2);
    auto& w = run.OpenWindow();
    w.Pickers(RowBox::PipeMaterial).at(2).doClick();
    ASSERT_EQ(run.help.requests.size(), 1u);
    HelpRequest r = run.help.requests.back();
    EXPECT_EQ(r.key, "EEPipeDataPipeMaterial");
    // Applying the value writes the record at once, while the pump window waits for HelpClosed,
    // after which MaterialFromHelp is off again.
    r.reply->ApplyHelpValue(r, "P");
    EXPECT_EQ(run.firePumpOpened, 0) << "not while the list is still closing";
    EXPECT_EQ(run.Pipe(2).Material, MaterialFirePump);
    r.reply->HelpClosed(r);
    EXPECT_EQ(run.firePumpOpened, 1);
    EXPECT_FALSE(w.MaterialFromHelp);
}

// ---------------------------------------------------------------------------
// The node editor grows only when nodes or pipes changed.

TEST(NodeEditorRefresh, OnlyNodeNumbersAndPipeCommandsLetTheEditorGrow)
{
    RowsRun run;
    run.AddPipes(2);
    // Turns off the question before a deletion, so the test needs no answer for it.
    run.settings.MyWriteAppProfileString("Options", "ConfirmPipeDeletion", "0");
    auto& w = run.OpenWindow();
    struct Case {
        const char* what;
        std::function<void()> act;
        bool refreshing;
    };
    // The deletion stands last because it removes pipe 2, which the two cases before it type into.
    const Case cases[] = {
        {"an elevation", [&] { run.Type(RowBox::BElevation, 1, "7"); }, false},
        {"a K-factor", [&] { run.Type(RowBox::KFactENode, 1, "5"); }, false},
        {"a sprinkler area", [&] { run.Type(RowBox::ESprinklerArea, 2, "9"); }, false},
        {"a node number", [&] { run.Type(RowBox::ENodeNumber, 2, "5"); }, true},
        {"a deleted pipe",
         [&] {
             run.Focus(RowBox::BNodeNumber, 2);
             w.DispatchTool("ToolDeletePipe");
         },
         true},
    };
    for (const Case& c : cases) {
        run.nodeEditorRefreshes.clear();
        c.act();
        ASSERT_FALSE(run.nodeEditorRefreshes.empty()) << c.what;
        const auto& seen = run.nodeEditorRefreshes;
        // A single true among the calls is enough, and a case expected to be false must have none.
        // The check for an empty list makes sure that the editor is told in each case.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), true) > 0, c.refreshing) << c.what;
    }
}

// ---------------------------------------------------------------------------
// The smaller tools.

TEST(PipeTools, TheStatusHelpShowsItsTextBelowTheFirstStatusButtonAndMovesNothing)
{
    RowsRun run;
    run.AddPipes(3);
    auto& w = run.OpenWindow();
    auto& elevation = run.Focus(RowBox::BElevation, 2);
    const int pipe = w.CurrentPipeNumber;
    ASSERT_TRUE(w.StatusHelpButton().Enabled());
    w.StatusHelpButton().doClick();
    ASSERT_EQ(run.help.requests.size(), 1u);
    HelpRequest r = run.help.requests.back();
    EXPECT_EQ(r.key, "EEPipeDataActive");
    // Despite the name, this is the button's own top left corner in screen coordinates, and the
    // help is anchored there.
    const QPoint below = w.StatusButton(1).widget()->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(r.anchorLeft, below.x());
    EXPECT_EQ(r.anchorTop, below.y());
    EXPECT_EQ(w.CurrentRow, 2);
    EXPECT_EQ(w.CurrentPipeNumber, pipe);
    EXPECT_TRUE(elevation.hasFocus());
    ASSERT_NE(r.reply, nullptr);
    r.reply->HelpClosed(r);
    Pump();
    EXPECT_TRUE(elevation.hasFocus()) << "closing the help gives no focus back";
}

TEST(PipeTools, ADeviceRowsDiameterPickerLeavesTheFocusOnItsStatusButton)
{
    RowsRun run;
    run.AddPipes(3);
    run.Pipe(2).Material = 51;
    auto& w = run.OpenWindow();
    // Row 1 is made current first, so the later CurrentRow of 2 comes from the picker click.
    run.Focus(RowBox::BElevation, 1);
    w.Pickers(RowBox::PipeDiameter).at(2).doClick();
    Pump();
    EXPECT_TRUE(run.help.requests.empty());
    EXPECT_EQ(w.CurrentRow, 2);
    EXPECT_TRUE(w.StatusButton(2).hasFocus());
}

TEST(PipeTools, DeletePipeBuildsTheEngineTablesAgain)
{
    RowsRun run;
    run.AddPipes(2);
    run.settings.MyWriteAppProfileString("Options", "ConfirmPipeDeletion", "0");
    auto& w = run.OpenWindow();
    run.Focus(RowBox::BNodeNumber, 2);
    w.DispatchTool("ToolDeletePipe");
    // Pipe 2 is the last pipe, so no other pipe can move up into its slot and the slot ends up
    // blank.
    EXPECT_TRUE(run.Pipe(2).BegNode.empty());
    EXPECT_EQ(run.tableBuilds, 1);
}

TEST(PipeTools, TheNamedDeviceDialogIsADocumentWindowOfTheMainWindow)
{
    RowsRun run;
    run.AddPipes(1);
    // Locals are destroyed in reverse order, so this host goes before run and its window. That is
    // why the dialog is unloaded and the window closed at the end of the test.
    forms::MdiForm main(run.screen, "frmMain");
    main.Show();
    auto& w = run.OpenWindow(&main);
    w.DispatchTool("CPLD");
    Pump();
    forms::Form* cpld = nullptr;
    for (forms::Form* f : main.children())
        if (f && f->Name() == "frmCPLD") cpld = f;
    ASSERT_NE(cpld, nullptr);
    EXPECT_EQ(cpld->mdiHost(), &main);
    EXPECT_EQ(cpld->Caption(), "Alternative CPLD");
    // The size may be off by up to 15 because a window is sized in whole pixels.
    EXPECT_NEAR(cpld->Width(), 5960, 15) << "to the pixel";
    EXPECT_NEAR(cpld->Height(), 4640, 15);
    w.DispatchTool("CPLD");  // to the front, not a second one
    int count = 0;
    for (forms::Form* f : main.children()) count += f && f->Name() == "frmCPLD";
    EXPECT_EQ(count, 1);
    cpld->unload();
    w.Close();
    Pump();
}

// ---------------------------------------------------------------------------
// The tabs' unit selectors.

TEST(TabUnits, GlobalEditInACommaLocaleConvertsTheNumberAsTheLocaleWritesIt)
{
    struct Case {
        const char* text;
        const char* shown;
    };
    // The figures are feet turned into metres: 2,5 * 0,3048 = 0,762, and 2 * 0,3048 = 0,6096,
    // shown as 0,610. Two decimals typed give four, so 2,25 becomes 0,6858.
    const Case cases[] = {{"2,5", "0,762"}, {"2", "0,610"}, {"2,25", "0,6858"}};
    for (const Case& c : cases) {
        RowsRun run;
        run.state.DecimalChar = ",";
        auto& w = run.OpenWindow();
        w.SwitchTab(1);
        Pump();
        GlobalEditTab& tab = w.GlobalEdit();
        tab.Check("chkGlobalNewLength").setValue(1);
        forms::TextBox& box = tab.Box("txtGlobalCurrentLength");
        box.setText(c.text);
        tab.Selector("dimsoGlobalCurrentLength")->ConvertUnits("m");
        EXPECT_EQ(box.Text(), c.shown) << c.text;
    }
}

// Panel 3 names the unit and panel 2 depends on it, so both have to be written anew on a unit
// change although the focus has not moved.
TEST(TabUnits, BuilderHintsFollowAUnitChangeWhileTheBoxKeepsTheFocus)
{
    RowsRun run;
    auto& w = run.OpenWindow();
    w.SwitchTab(2);
    Pump();
    BuilderTabs& b = w.Builders();
    forms::TextBox& box = *b.FindBox("txtcrossdiameter");
    box.SetFocus();
    Pump();
    ASSERT_TRUE(box.hasFocus());
    EXPECT_EQ(run.panels[3], "Units: inch");
    const std::string inchRange = run.panels[2];
    b.SelectorOf(box)->ConvertUnits("mm");
    EXPECT_EQ(run.panels[3], "Units: mm");
    EXPECT_NE(run.panels[2], inchRange);
    // Another box has the focus: its hints stay.
    forms::TextBox& other = *b.FindBox("txtTreeElevation");
    other.SetFocus();
    Pump();
    // A copy of all panel texts, because converting a box that lacks the focus must leave each of
    // them as it is.
    const auto hints = run.panels;
    b.SelectorOf(box)->ConvertUnits("inch");
    EXPECT_EQ(run.panels, hints);
}

}  // namespace
}  // namespace quella::pipedata
