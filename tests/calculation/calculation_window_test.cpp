// The calculation window on real widgets: what it shows after loading, the
// field handlers as a user types, the four-node network calculated through the
// Calculate button, and the mailbox.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <QTableWidget>
#include <QTest>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "app/windows/progress_window.h"
#include "calculation/calculation_window.h"
#include "calculation/window_parts.h"
#include "engine/headless_run.h"
#include "engine/solve_network.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/keys.h"
#include "platform/forms/screen.h"
#include "platform/profile/temp_folder.h"
#include "project/messagesink.h"
#include "project/numbers.h"
#include "project/projectfile.h"

namespace quella::testing {
namespace {

namespace field = calc::field;
namespace result = calc::result;

// The main window as the engine and the command see it; DoEvents runs a hook.
class TestMain final : public MainWindowLink {
public:
    // Code that asks which child is in front is told that it is the calculation window.
    std::string ActiveChildName() const override { return "frmCalculation"; }
    void SetBusyPointer() override {}
    void SetDefaultPointer() override { ++defaultPointers; }
    void DoEvents() override
    {
        // Raised before the hooks run, so everyDoEvents receives 1 at the first yield.
        ++doEvents;
        if (onDoEvents) {
            // Taken out and cleared before the call, so the hook runs once even if it leads to
            // another DoEvents. The explicit nullptr is needed because a moved-from std::function
            // is left in an unspecified state.
            auto hook = std::move(onDoEvents);
            onDoEvents = nullptr;
            hook();
        }
        // Both hooks run before processEvents, so events they post are handled within the same
        // yield.
        if (everyDoEvents) everyDoEvents(doEvents);
        QApplication::processEvents();
    }
    // Runs at the next yield only; a test sets it again for each run that needs it. everyDoEvents
    // stays until it is cleared, so one that captures locals must not outlive them.
    std::function<void()> onDoEvents;
    std::function<void(int)> everyDoEvents;
    int doEvents = 0;
    int defaultPointers = 0;
};

// The four-node network: a 2 in riser from the inflow node 1 to node 2, and
// two 1 in branches to the sprinklers 3 and 4 (K 5.6), material 4.
void MakeFourNodeProject(Project& p)
{
    p.ProjectHeader.ProgramVersion = ProgramVersionNumber();
    p.SystemData.PrimaryTypeOfDischarge = "Sprinkler";
    p.SystemData.DefaultKFactor = 5.6f;
    p.SystemData.DefaultPipeMaterial = 4;
    // Rows are counted from 1. Every pipe ends at elevation 10, and the row is returned so that
    // the caller can mark the inflow.
    auto row = [&](int i, const char* b, const char* e, float diameter, float length, float begElevation,
                   const char* endK) -> PipeDataRow& {
        PipeDataRow& r = p.PipeDataRows[i];
        r.BegNode = b;
        r.EndNode = e;
        r.BegKFactor = "None";
        r.EndKFactor = endK;
        r.BegElevation = begElevation;
        r.EndElevation = 10;
        // Yes is stored as -1 here and in the calculation record below.
        r.Active = -1;
        r.Material = 4;
        r.Diameter = diameter;
        r.DiameterGiven = -1;
        r.Length = length;
        return r;
    };
    row(1, "1", "2", 2, 20, 0, "None").BegIsInflow = 1;
    // The two branches differ only in length, 10 against 15. The longer one loses more pressure,
    // which makes node 4 the most demanding sprinkler; the tests rely on that.
    row(2, "2", "3", 1, 10, 10, "5.6");
    row(3, "2", "4", 1, 15, 10, "5.6");
    // Has to reach the last row used. A blank row below this count refuses the run, as
    // RefusedRunsSayWhyAndBringTheirTab shows.
    p.PipeCount = 3;
    CalculationRecord& cd = p.CalculationData;
    cd.DemandMode = -1;
    cd.MinHMDPressure = 7;
    cd.UseMaxImbalance = -1;
    cd.MaxNodePressureImbalance = 0.0005;
    cd.InitialDampingFactor = 5;
    cd.MinimumDampingFactor = 2;
}

// The screen, host, dialogs, project, state and session come from CalculationWindowParts. A test
// first prepares project and state and then calls Open, because the window fills its boxes from
// them as it opens.
class CalculationWindowTest : public ::testing::Test, public CalculationWindowParts {
protected:
    CalculationWindowTest() { host.Show(); }
    ~CalculationWindowTest() override
    {
        // The window goes before the parts it refers to. Running the events afterwards lets its
        // pending deletions finish while the host window is still there.
        window.reset();
        QApplication::processEvents();
    }

    // The context is put together from the members as they are now, so help and programFolder must
    // be set before this call. A second Open builds the new window before the old one is released;
    // tests that must not have both alive reset window first.
    void Open()
    {
        CalculationWindowContext c{screen,     host,   dialogs, project,       state, session, flags,
                                   attributes, colors, units,   programFolder, main,  progress};
        // The callbacks capture the fixture and only record what they are told, so the fixture has
        // to outlive the window.
        c.setStatusPanel = [this](int panel, const std::string& text) { panels[panel] = text; };
        c.popupBand = [this](const std::string& band) { popups.push_back(band); };
        c.help = help;
        c.savePlacement = [this](forms::Form&, const std::string& section) { placementsSaved.push_back(section); };
        c.focusProgress = [this] { ++progressFocused; };
        window = std::make_unique<CalculationWindow>(std::move(c));
        window->Open();
        QApplication::processEvents();
    }

    // The four-node network saved as a project file and read back as File Open does.
    std::filesystem::path SaveAndReadFourNodes(const TempFolder& folder)
    {
        // A separate project is written and the member project is read, so what the test then
        // calculates is only what the file carries.
        const auto file = folder.Path() / "FOURNODE.qlw";
        Project stored;
        ProgramState storedState;
        MakeFourNodeProject(stored);
        QuietMessageSink sink;
        EXPECT_TRUE(WriteProjectFile(stored, storedState, file, sink));
        EXPECT_TRUE(ReadProjectFile(project, state, file, sink));
        return file;
    }

    forms::TextBox& Box(int f) { return window->Box(f); }
    // Selects the box's text and types over it, as the user does.
    void TypeInto(int f, const char* keys)
    {
        // Real key events go through the box's own key and change handlers, one character at a
        // time. Setting the text directly would not show what is refused at each key.
        forms::TextBox& box = Box(f);
        box.SetFocus();
        box.setSelStart(0);
        box.setSelLength(static_cast<int>(box.Text().size()));
        QTest::keyClicks(box.widget(), keys);
    }
    // Takes the same field number as Box, so a box and its stored value can be compared side by
    // side.
    double Member(int f) const { return calc::MemberValue(project.CalculationData, f); }
    std::string Panel(int n) { return panels[n]; }

    TestMain main;
    ProgressWindow progress{screen, state, {}};
    // Null unless a test supplies one before Open; without it the help pictures are disabled.
    HelpService* help = nullptr;
    // Keeps the latest text of each status bar panel.
    std::map<int, std::string> panels;
    std::vector<std::string> popups;
    std::filesystem::path programFolder = QUELLA_SOURCE_DATA_DIR;
    std::vector<std::string> placementsSaved;
    int progressFocused = 0;
    // Declared last, so it would also be destroyed first, before the progress window and the maps
    // its callbacks write to.
    std::unique_ptr<CalculationWindow> window;
};

TEST_F(CalculationWindowTest, OpeningShowsTheRecordInTheUnitsShownAndChangesNothing)
{
    MakeFourNodeProject(project);
    project.CalculationData.MinDesiredDensity = 0.15f;
    project.CalculationData.MaxDiameterForTypeGroup[3] = 2.067;
    // 0 means nothing to save and -1 means changed. Starting from 0 shows whether filling the
    // boxes is mistaken for typing.
    state.InputsChanged = 0;
    Open();
    EXPECT_EQ(window->form().Caption(), "Calculation");
    EXPECT_EQ(state.InputsChanged, 0);
    EXPECT_EQ(Box(field::MinHMDPressure).Text(), "7");
    EXPECT_EQ(Box(field::MaximumImbalance).Text(), "0.0005");
    EXPECT_EQ(Box(field::AverageImbalance).Text(), "");
    // Diameters show two decimals, so 2.067 reads "2.07" while the record keeps the full value.
    EXPECT_EQ(Box(field::TypeGroupMax(3)).Text(), "2.07");
    EXPECT_EQ(window->LabelNamed("lblSystemInflowNodeNumber").Caption(), "1");
    EXPECT_EQ(window->LabelNamed("Label11").Caption(), "Maximum Allowable Frictional Loss Per 100' of Pipe");
    EXPECT_FALSE(window->LabelNamed("lblRequired").Visible());
    EXPECT_FALSE(Box(field::InflowResidualPressure1).Enabled());
    // The trailing spaces are part of the heading and count in the comparison.
    EXPECT_EQ(window->ResultsGrid().TextMatrix(0, 2), "Elevation   ft        ");
    // Every help picture shows disabled until the field help exists.
    EXPECT_FALSE(window->HelpPicture("cmdMinHMDResPress").Enabled());
    window->Close();

    // In SI the boxes show SI values; an unsaved project stays unsaved.
    state.UnitSystem = 1;
    state.InputsChanged = -1;
    // The old window is released first, so the SI units are taken up by a window that starts
    // afresh.
    window.reset();
    Open();
    EXPECT_EQ(state.InputsChanged, -1);
    EXPECT_EQ(window->Selector(calc::OptionSelector::MinPressureAtHMDNode).DimsoUnits(), "kPa");
    // 7 psi times 6.894757 is 48.263, shown as "48.26". For the diameter, 2.067 in times 25.4 is
    // 52.50, and the last zero is dropped.
    EXPECT_EQ(Box(field::MinHMDPressure).Text(), "48.26");
    EXPECT_EQ(Box(field::TypeGroupMax(3)).Text(), "52.5");
    EXPECT_EQ(window->LabelNamed("Label11").Caption(), "Maximum Allowable Frictional Loss Per 30.48 m of Pipe");
    EXPECT_EQ(window->ResultsGrid().TextMatrix(0, 2), "Elevation   (m)");
    // Showing SI converts only the text; the record stays in psi.
    EXPECT_EQ(project.CalculationData.MinHMDPressure, 7.0f);
}

// The title, the status line and the state of the Display button exist only while the run is going
// on, so the first yield copies them into locals. Everything else is read after the run has ended.
TEST_F(CalculationWindowTest, TheFourNodeNetworkCalculatesThroughTheButton)
{
    TempFolder folder;
    SaveAndReadFourNodes(folder);
    Open();
    std::string title, status;
    bool displayEnabled = false;
    main.onDoEvents = [&] {
        title = progress.Title();
        status = progress.StatusText();
        displayEnabled = window->DisplayButton().Enabled();
    };
    EXPECT_EQ(window->ClickCalculate(), calc::CalculateOutcome::Calculated)
        << (dialogs.records().empty() ? "" : dialogs.last().text);
    EXPECT_EQ(title, "Calculating...");
    EXPECT_EQ(status, "Please Wait ...");
    EXPECT_FALSE(progress.IsOpen());
    // A successful run brings the results tab to the front.
    EXPECT_EQ(window->Tabs().Tab(), 2);
    EXPECT_TRUE(session.CalculatedThisSession);
    EXPECT_EQ(state.CalculationInProgress, 0);
    EXPECT_EQ(window->ResultBox(result::HMDActualResidualPressure).Text(), "7.000");
    // The demanding sprinkler needs 7 psi and lies 10 ft above the inflow, which adds about 4.33
    // psi. The remaining 1.32 psi or so is lost in the pipes.
    EXPECT_NEAR(TextToDouble(window->ResultBox(result::MinReqdResidPressAtSysInflowNode).Text()), 12.65, 0.01);
    // Node 4 gives 5.6 times the square root of 7, about 14.82 gpm. Node 3, on the shorter branch,
    // has slightly more pressure and gives the other 15.17 or so.
    EXPECT_NEAR(TextToDouble(window->ResultBox(result::DemandFlowAtSystemInflowNode).Text()), 29.99, 0.01);
    EXPECT_EQ(window->LabelNamed("lblMinReqdResidPressAtSysInflowNodeLabel").Caption(),
              "Demand Resid Press At Sys Inflow Node:");
    EXPECT_EQ(window->LabelNamed("lblHMDSprinklerNodeNumber").Caption(), "4");
    EXPECT_EQ(window->LabelNamed("lblNumberOfFlowingSprinklers").Caption(), "2");
    // Storing results does not count as a change of the inputs.
    EXPECT_EQ(state.InputsChanged, 0);
    EXPECT_TRUE(displayEnabled);
    // The result boxes only show: a paste or a deletion changes neither box nor record.
    forms::TextBox& hmd = window->ResultBox(result::HMDActualResidualPressure);
    hmd.paste("5");
    hmd.setSelStart(0);
    hmd.setSelLength(5);
    QTest::keyClick(hmd.widget(), Qt::Key_Delete);
    EXPECT_EQ(hmd.Text(), "7.000");
    window->MyData_Put();
    // The box shows three decimals, so a value read back from it could be off by half of the last
    // one; the tolerance allows for just that.
    EXPECT_NEAR(project.CalculationData.HMDResidualPressure, 7.0, 0.0005);
}

TEST_F(CalculationWindowTest, TheGridShowsTheSectionsInTheUnitsShown)
{
    TempFolder folder;
    SaveAndReadFourNodes(folder);
    state.UnitSystem = 1;
    Open();
    ASSERT_EQ(window->ClickCalculate(), calc::CalculateOutcome::Calculated);
    forms::Grid& g = window->ResultsGrid();
    // One heading row and four rows for each of the three pipes: 1 + 3 * 4 = 13.
    EXPECT_EQ(g.Rows(), 13);
    EXPECT_EQ(g.TextMatrix(0, 2), "Elevation   (m)");
    EXPECT_EQ(g.TextMatrix(0, 4), "Residual pressure (kPa)");
    EXPECT_EQ(g.TextMatrix(0, 5), "Nom-Dia Inside-Dia   (mm)       C-VAL");
    EXPECT_EQ(g.TextMatrix(0, 6), "Q (L/min) Velocity (m/sec)");
    EXPECT_EQ(g.TextMatrix(0, 9), "Fric. Loss Elev. Loss Velo. Loss (kPa)");
    EXPECT_EQ(g.TextMatrix(1, 0), "1");
    EXPECT_EQ(g.TextMatrix(1, 2), "0.00");
    // The first two rows of a section carry its beginning and end nodes. 10 ft is 3.048 m, shown
    // as "3.05".
    EXPECT_EQ(g.TextMatrix(2, 2), "3.05");
    // The fourth row of a section stays blank and separates it from the next.
    for (int c = 0; c < 10; ++c) EXPECT_EQ(g.TextMatrix(4, c), "");
    EXPECT_FALSE(window->LabelNamed("lblMaximumFlowVelocityIdx").Caption().empty());

    // Back to US: the fill's formats and headings, from the same stored results.
    window->ConvertSelectors(0);
    EXPECT_EQ(g.TextMatrix(0, 2), "Elevation   ft        ");
    EXPECT_EQ(g.TextMatrix(2, 2), "10.00");
}

TEST_F(CalculationWindowTest, UnitSwitchesNeverChangeTheSavedProject)
{
    TempFolder folder;
    const auto file = SaveAndReadFourNodes(folder);
    // Put straight into the record, so it never passed through a box before the switches; it has
    // to come back exactly.
    project.CalculationData.InflowResidualPressure[0] = 1500;
    Open();
    ASSERT_EQ(window->ClickCalculate(), calc::CalculateOutcome::Calculated);
    QuietMessageSink sink;
    // Commits the boxes first, as a save does, and returns the file's bytes. Comparing those
    // catches a change in any stored value, not only in the fields named below.
    auto save = [&] {
        window->MyData_Put();
        EXPECT_TRUE(WriteProjectFile(project, state, file, sink));
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Taken after one commit, so a later difference can come only from the unit switches.
    const std::string first = save();
    const CalculationRecord before = project.CalculationData;
    TempFolder iniFolder;
    INIFileHandler ini;
    // The switch is given settings of its own in a temporary folder, so no real settings file is
    // touched.
    ini.SetAppProfileFileName((iniFolder.Path() / "QUELLA.ini").string());
    UnitSystemSwitch unitSwitch(ini, state, project, flags);
    // The second argument chooses SI. Ten rounds there and back would let a rounding error add up
    // until it shows.
    for (int i = 0; i < 10; ++i) {
        unitSwitch.Apply(true, true, {window.get()});
        unitSwitch.Apply(true, false, {window.get()});
    }
    EXPECT_EQ(project.CalculationData.InflowResidualPressure[0], 1500);
    // A unit picked before the switches is still shown after them.
    window->Selector(calc::OptionSelector::MinPressureAtHMDNode).setDimsoUnits("bar");
    unitSwitch.Apply(true, true, {window.get()});
    unitSwitch.Apply(true, false, {window.get()});
    EXPECT_EQ(window->Selector(calc::OptionSelector::MinPressureAtHMDNode).DimsoUnits(), "bar");
    // 7 psi is 0.4826 bar, shown as "0.48". The selector below was never picked by hand and simply
    // returns to psi.
    EXPECT_EQ(Box(field::MinHMDPressure).Text(), "0.48");
    EXPECT_EQ(window->Selector(calc::OptionSelector::AverageNodalPressure).DimsoUnits(), "psi");
    // The picked unit is kept in the project, so it goes back to psi before the file is compared.
    window->Selector(calc::OptionSelector::MinPressureAtHMDNode).setDimsoUnits("psi");
    EXPECT_EQ(project.CalculationData.MaxNodePressureImbalance, before.MaxNodePressureImbalance);
    EXPECT_EQ(project.CalculationData.HMDResidualPressure, before.HMDResidualPressure);
    EXPECT_EQ(Box(field::MinHMDPressure).Text(), "7");
    EXPECT_EQ(save(), first);
}

TEST_F(CalculationWindowTest, CancelInTheFirstYieldEndsTheRunAndKeepsTheFile)
{
    TempFolder folder;
    const auto file = SaveAndReadFourNodes(folder);
    auto bytes = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string before = bytes();
    Open();
    // Starting from tab 1 shows that a cancelled run moves neither to the results nor to the first
    // tab.
    window->ShowTab(1);
    // The progress window is open by the first yield, so its Cancel button can be pressed there,
    // before results are stored.
    main.onDoEvents = [&] { progress.ClickCancel(); };
    EXPECT_EQ(window->ClickCalculate(), calc::CalculateOutcome::Cancelled);
    EXPECT_EQ(state.CalculationError, 1);
    EXPECT_EQ(window->Tabs().Tab(), 1);
    EXPECT_FALSE(session.CalculatedThisSession);
    EXPECT_FALSE(progress.IsOpen());
    EXPECT_EQ(state.CalculationInProgress, 0);
    EXPECT_EQ(project.CalculationData.HMDResidualPressure, 0);
    // Calculating writes nothing to the project file, whether or not the run completes.
    EXPECT_EQ(bytes(), before);
}

TEST_F(CalculationWindowTest, RefusedRunsSayWhyAndBringTheirTab)
{
    MakeFourNodeProject(project);
    project.PipeDataRows[5] = project.PipeDataRows[3];  // row 4 blank between pipes
    project.PipeDataRows[5].EndNode = "5";
    // Counts up to row 5, so the blank row 4 lies inside the network.
    project.PipeCount = 5;
    Open();
    bool progressSeen = false;
    // A refused run never yields, so the hook is still waiting afterwards. It fires in the second
    // run below, where progressSeen is no longer read.
    main.onDoEvents = [&] { progressSeen = true; };
    EXPECT_EQ(window->ClickCalculate(), calc::CalculateOutcome::BlankRows);
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.last().text, calc::BlankRowsText);
    EXPECT_EQ(dialogs.last().title, "QUELLA");
    EXPECT_FALSE(progressSeen);
    EXPECT_FALSE(progress.IsOpen());

    // Supply without a residual pressure: the engine's own check.
    project.PipeDataRows[5] = PipeDataRow{};
    // With row 5 emptied as well, this is the valid three-pipe network again, and only the missing
    // pressure can stop the run.
    project.PipeCount = 3;
    window->SupplyOption().setValue(true);
    // Starts on the results tab, so the move to tab 0, where the missing value is entered, can be
    // seen.
    window->ShowTab(2);
    // Makes records()[0] the first message of this run.
    dialogs.clearRecords();
    EXPECT_EQ(window->ClickCalculate(), calc::CalculateOutcome::Failed);
    ASSERT_FALSE(dialogs.records().empty());
    EXPECT_EQ(dialogs.records()[0].text,
              "You must specify positive Residual Pressure for Inflow Node 1 to perform Supply Mode calculation.");
    EXPECT_EQ(dialogs.records()[0].title, "Input Data Error");
    EXPECT_EQ(window->Tabs().Tab(), 0);
    EXPECT_EQ(state.CalculationInProgress, 0);
}

// Our own run message of a solve whose flows do not balance, in an SI session:
// the figures in the units the session shows flows in, not in gpm.
TEST_F(CalculationWindowTest, TheFlowBalanceMessageGivesItsFlowsInTheSessionsUnit)
{
    TempFolder folder;
    SaveAndReadFourNodes(folder);
    state.UnitSystem = 1;
    Open();
    // Replaces the engine's solve step with one that solves properly and then spoils a single
    // figure. The network itself is sound, so the balance check is all that can fail.
    window->engine()->SetNetworkSolve([](SolverContext& c, const std::function<int()>& size) {
        // The real solve must come first, since the imbalance written below has to be what the
        // engine finds afterwards. Nodes are looked up by number because their place in the table
        // is not the same thing.
        SolveNetwork(c, size);
        for (int k = 1; k <= c.project.NodeCount; ++k)
            if (c.project.NodeTable[k].NodeNumber == 3) c.project.NodeTable[k].FlowImbalance = -5;
    });
    EXPECT_EQ(window->ClickCalculate(), calc::CalculateOutcome::Failed);
    ASSERT_FALSE(dialogs.records().empty());
    // Only the beginning and the end of the sentence are compared. rfind at position 0 tests for a
    // prefix and leaves the allowed figure in between open.
    const std::string told = dialogs.records()[0].text;
    // -5 gpm is -18.93 L/min.
    EXPECT_EQ(
        told.rfind("The calculated flows do not balance: at node 3 they differ by -18.93 L/min, more than the ", 0), 0u)
        << told;
    EXPECT_NE(told.find(" L/min a solution may leave there."), std::string::npos) << told;
    EXPECT_EQ(told.find("gpm"), std::string::npos) << told;
}

TEST_F(CalculationWindowTest, TypedValuesAreStoredAtOnceWithinTheirLimits)
{
    MakeFourNodeProject(project);
    // Switches the limit in use from the maximum to the average imbalance, whose box is the one
    // typed into below.
    project.CalculationData.UseMaxImbalance = 0;
    project.CalculationData.UseAverageImbalance = -1;
    project.CalculationData.AverageNodePressureImbalance = 0.5;
    Open();

    // Every key stores the text's value; the box keeps the text and the caret.
    forms::TextBox& average = Box(field::AverageImbalance);
    average.SetFocus();
    // Selects all three characters of "0.5", so the first key replaces them.
    average.setSelStart(0);
    average.setSelLength(3);
    std::vector<double> stored;
    // "0", "0.", "0.0" and "0.00" each store 0, although the minimum is higher. The minimum is
    // applied only when the box is left; otherwise 0.001 could not be typed at all.
    for (const char* key : {"0", ".", "0", "0", "1"}) {
        QTest::keyClicks(average.widget(), key);
        stored.push_back(Member(field::AverageImbalance));
    }
    EXPECT_EQ(stored, (std::vector<double>{0, 0, 0, 0, 0.001}));
    EXPECT_EQ(average.Text(), "0.001");
    EXPECT_EQ(average.SelStart(), 5);
    EXPECT_EQ(state.InputsChanged, -1);

    // Deleting the point of 0.5 would leave 5, above the maximum 1.
    TypeInto(field::AverageImbalance, "0.5");
    // Delete with the caret at 1 and Backspace with the caret at 2 aim at the same decimal point
    // from either side, and both are refused.
    average.setSelStart(1);
    QTest::keyClick(average.widget(), Qt::Key_Delete);
    average.setSelStart(2);
    QTest::keyClick(average.widget(), Qt::Key_Backspace);
    EXPECT_EQ(average.Text(), "0.5");
    EXPECT_EQ(Member(field::AverageImbalance), 0.5);
    // Only the regional decimal character: the other convention's separator is
    // refused (and "05" then goes past the maximum 1).
    TypeInto(field::AverageImbalance, "0,5,");
    EXPECT_EQ(average.Text(), "0");

    // A paste goes in whole or not at all.
    TypeInto(field::AverageImbalance, "0.2");
    average.setSelStart(0);
    average.setSelLength(3);
    average.paste("0.75");
    EXPECT_EQ(average.Text(), "0.75");
    EXPECT_EQ(Member(field::AverageImbalance), 0.75);
    average.setSelStart(0);
    average.setSelLength(4);
    // The refused paste also leaves the selected text in place, so the box keeps 0.75 instead of
    // becoming empty.
    average.paste("7.5");  // above the maximum 1
    EXPECT_EQ(average.Text(), "0.75");
    EXPECT_EQ(Member(field::AverageImbalance), 0.75);

    // Left empty: the minimum with the message.
    TypeInto(field::AverageImbalance, "1");
    // An empty box stores 0 for the moment, just as a half-typed number does.
    QTest::keyClick(average.widget(), Qt::Key_Backspace);
    EXPECT_EQ(Member(field::AverageImbalance), 0);
    dialogs.clearRecords();
    Box(field::MaximumVelocity).SetFocus();
    QApplication::processEvents();
    // The handler is called directly as well, so the check does not depend on the platform
    // delivering the focus change.
    average.LostFocus();
    ASSERT_FALSE(dialogs.records().empty());
    EXPECT_EQ(dialogs.last().text, "Value is too low.  Entry has been set to minimum allowed value.");
    EXPECT_EQ(average.Text(), "1E-07");
    EXPECT_FLOAT_EQ(static_cast<float>(Member(field::AverageImbalance)), 1e-7f);

    // 150 is above the damping maximum; 40 above the density maximum.
    TypeInto(field::InitialDampingFactor, "150");
    // "1" and "15" are accepted as they are typed. The last key would make 150, so it is dropped
    // and 15 stays stored.
    EXPECT_EQ(Box(field::InitialDampingFactor).Text(), "15");
    EXPECT_EQ(project.CalculationData.InitialDampingFactor, 15);
    TypeInto(field::MinimumDesiredDensity, "40");
    EXPECT_EQ(Box(field::MinimumDesiredDensity).Text(), "4");
    EXPECT_FLOAT_EQ(project.CalculationData.MinDesiredDensity, 4);
    // The comment takes 50 characters.
    window->CommentBox().SetFocus();
    // The 51st character is dropped and the first 50 remain.
    QTest::keyClicks(window->CommentBox().widget(), QString(51, 'x'));
    EXPECT_EQ(window->CommentBox().Text(), std::string(50, 'x'));

    // Supply greys the Demand boxes and shows "Required".
    window->SupplyOption().setValue(true);
    // Choosing the option takes effect at once, with no need to leave the tab or commit the boxes.
    EXPECT_FALSE(Box(field::MinHMDPressure).Enabled());
    EXPECT_FALSE(Box(field::MinimumDesiredDensity).Enabled());
    EXPECT_EQ(Box(field::MinHMDPressure).BackColor(), 0xC0C0C0);
    EXPECT_TRUE(Box(field::InflowResidualPressure1).Enabled());
    EXPECT_TRUE(window->LabelNamed("lblRequired").Visible());
    // The sizing check box stores at its click.
    window->Check("chkDoNotIncrSize").setValue(1);
    EXPECT_EQ(project.CalculationData.NoDiameterIncreaseDownstream, 1);
}

TEST_F(CalculationWindowTest, SIValuesAreStoredConvertedAndPickedUnitsStay)
{
    MakeFourNodeProject(project);
    project.CalculationData.UseMaxImbalance = 0;
    project.CalculationData.UseAverageImbalance = -1;
    project.CalculationData.MinDiameterForTypeGroup[0] = 1;
    state.UnitSystem = 1;
    Open();
    TypeInto(field::AverageImbalance, "0.0003");
    // 0.0003 kPa divided by 6.894757 is 4.351e-05 psi. The box keeps what was typed and is not
    // rewritten from the converted value.
    EXPECT_NEAR(Member(field::AverageImbalance), 4.351e-05, 5e-9);
    EXPECT_EQ(Box(field::AverageImbalance).Text(), "0.0003");

    // A unit the user picks on the diameter selector stays through every edit.
    Dimso& diameter = window->Selector(calc::OptionSelector::Diameter);
    diameter.setDimsoUnits("ft");
    // The picked unit is kept in the project under the selector's number. 1 in is 0.0833 ft, so
    // the box shows "0.08".
    EXPECT_EQ(project.CalculationUnitNames[int(calc::OptionSelector::Diameter)], "ft");
    EXPECT_EQ(Box(field::TypeGroupMin(0)).Text(), "0.08");
    TypeInto(field::MinHMDPressure, "60");
    TypeInto(field::TypeGroupMax(2), "0.25");
    EXPECT_EQ(diameter.DimsoUnits(), "ft");
    EXPECT_EQ(Box(field::TypeGroupMin(0)).Text(), "0.08");
    // What is typed is read in the picked unit: 0.25 ft is 3 in. Likewise 60 kPa is stored as
    // 8.702 psi.
    EXPECT_NEAR(project.CalculationData.MaxDiameterForTypeGroup[2], 3, 1e-5);
    EXPECT_NEAR(project.CalculationData.MinHMDPressure, 8.702, 0.001);
    // The range hint is in the unit shown.
    Box(field::MinHMDPressure).SetFocus();
    Box(field::MinHMDPressure).GotFocus();
    EXPECT_EQ(Panel(3), "Units: kPa");
}

TEST_F(CalculationWindowTest, EnterAndArrowsMoveAlongTheSizingMap)
{
    MakeFourNodeProject(project);
    Open();
    window->ShowTab(1);
    // Qt gives keyboard focus only within the active window, and ActiveControl below depends on
    // that focus.
    window->form().widget()->activateWindow();
    QApplication::processEvents();
    struct Case {
        int from;
        Qt::Key key;
        int to;
    };
    // The moves follow the layout of the sizing boxes and not the group numbers: Enter goes from
    // the maximum of group 3 to the minimum of group 4, but Right goes from the maximum of group
    // 10 to the minimum of group 2.
    const Case cases[] = {
        {field::TypeGroupMax(3), Qt::Key_Return, field::TypeGroupMin(4)},
        {field::TypeGroupMax(10), Qt::Key_Right, field::TypeGroupMin(2)},
        {field::TypeGroupMin(0), Qt::Key_Left, field::TypeGroupMax(8)},
    };
    for (const Case& c : cases) {
        forms::TextBox& from = Box(c.from);
        from.SetFocus();
        QApplication::processEvents();
        // An arrow leaves the box only when the caret has nowhere to go in it. Right therefore
        // starts with the whole text selected, and Left with the caret at the start.
        if (c.key == Qt::Key_Right) {
            from.setSelStart(0);
            from.setSelLength(static_cast<int>(from.Text().size()));
        }
        if (c.key == Qt::Key_Left) from.setSelStart(0);
        QTest::keyClick(from.widget(), c.key);
        QApplication::processEvents();
        EXPECT_EQ(window->form().ActiveControl(), &Box(c.to)) << calc::Field(c.from).box << calc::Field(c.from).index;
    }
}

TEST_F(CalculationWindowTest, TheMailboxAndAHelpValue)
{
    MakeFourNodeProject(project);
    struct RecordingHelp final : HelpService {
        // Keeps each request instead of opening help, so the test can answer it later as the help
        // window would.
        void Request(const HelpRequest& r) override { asked.push_back(r); }
        std::vector<HelpRequest> asked;
    } service;
    // Set before Open, which passes the pointer on to the window; this is what enables the help
    // pictures.
    help = &service;
    auto& asked = service.asked;
    state.UnitSystem = 1;
    Open();
    window->Command("updatlabel");
    window->Command("");
    EXPECT_EQ(window->LabelNamed("Label11").Caption(), "Maximum Allowable Frictional Loss Per 30.48 m of Pipe");
    // The window's words are case-sensitive. With US units now set, "updatlabel" leaves the SI
    // caption standing and only "Updatlabel" refreshes it.
    state.UnitSystem = 0;
    window->Command("updatlabel");
    EXPECT_EQ(window->LabelNamed("Label11").Caption(), "Maximum Allowable Frictional Loss Per 30.48 m of Pipe");
    window->Command("Updatlabel");
    EXPECT_EQ(window->LabelNamed("Label11").Caption(), "Maximum Allowable Frictional Loss Per 100' of Pipe");
    // The word above refreshed the captions only. This brings the selectors to US units as well,
    // so the 4 picked below is taken in inches.
    window->ConvertSelectors(0);

    // A value from the list help of group 7's maximum lands there only.
    state.InputsChanged = 0;
    forms::PictureBox& max7 = window->HelpPicture("cmdSizingTypeGroupMax", 7);
    ASSERT_TRUE(max7.Enabled());
    max7.Click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].key, "CalculationDataMaxPipeSizingConstraintForTypeGroup");
    EXPECT_EQ(asked[0].typeGroup, 7);
    EXPECT_EQ(asked[0].boxName, "txtSizingTypeGroupMax");
    EXPECT_EQ(asked[0].reply, window.get());
    // The value is left first and the word sent after it, since the word applies whatever is
    // waiting. The spaces around the 4 are removed on the way.
    window->SetHelpPickedValue(" 4 ");
    window->Command("UpdateCalculationDataFromHelpWindow");
    EXPECT_EQ(Box(field::TypeGroupMax(7)).Text(), "4");
    EXPECT_EQ(project.CalculationData.MaxDiameterForTypeGroup[7], 4);
    // The minimum box of the same group is a separate field and must not pick up the value.
    EXPECT_EQ(project.CalculationData.MinDiameterForTypeGroup[7], 0);
    EXPECT_EQ(Box(field::TypeGroupMin(7)).Text(), "0");
    EXPECT_EQ(state.InputsChanged, -1);
    // A second word without a new value changes nothing.
    window->Command("UpdateCalculationDataFromHelpWindow");
    EXPECT_EQ(Box(field::TypeGroupMax(7)).Text(), "4");
    EXPECT_EQ(project.CalculationData.MaxDiameterForTypeGroup[7], 4);
    // The reply carries its request: a value for group 2's minimum lands there.
    HelpRequest group2 = asked[0];
    group2.key = "CalculationDataMinPipeSizingConstraintForTypeGroup";
    group2.typeGroup = 2;
    // Here the target comes from the request that is passed along, so it does not matter that
    // group 7 was the last one asked about.
    window->ApplyHelpValue(group2, "1.5");
    EXPECT_EQ(project.CalculationData.MinDiameterForTypeGroup[2], 1.5);
    EXPECT_EQ(project.CalculationData.MaxDiameterForTypeGroup[7], 4);
}

TEST_F(CalculationWindowTest, TheTabStripPopsUpTheProjectMenu)
{
    MakeFourNodeProject(project);
    Open();
    int key = forms::Key::Apps;
    window->Tabs().KeyDown(key, 0);
    // Button 2 is the right one and button 1 the left. The Apps key and the right button each open
    // the menu and the left does not, hence two entries.
    window->Tabs().MouseDown(2, 0, 10, 10);
    window->Tabs().MouseDown(1, 0, 10, 10);
    EXPECT_EQ(popups, (std::vector<std::string>{"Project", "Project"}));
}

TEST_F(CalculationWindowTest, TheLiveDisplayFollowsTheRunAndItsBoxesReachTheSolver)
{
    TempFolder folder;
    SaveAndReadFourNodes(folder);
    Open();
    IterationDisplayWindow& live = window->LiveDisplay();
    std::string title, subTitle, firstRow;
    std::string typedDuringRun;
    // Types into the window and opens the display within the first yield, while the run holds the
    // rest of the window disabled.
    main.onDoEvents = [&] {
        // Only the live display and its button take input during the run.
        QTest::keyClicks(Box(field::MinHMDPressure).widget(), "9");
        typedDuringRun = Box(field::MinHMDPressure).Text();
        QTest::mouseClick(window->DisplayButton().widget(), Qt::LeftButton);
    };
    // The display closes with the run, so its texts are copied at each yield while it is open. The
    // first row is kept only when filled, since a yield may come before the first iteration is
    // shown.
    main.everyDoEvents = [&](int) {
        if (!live.IsOpen()) return;
        title = live.Title();
        subTitle = live.SubTitle();
        if (!live.Cell(1, 0).empty()) firstRow = live.Cell(1, 0);
    };
    ASSERT_EQ(window->ClickCalculate(), calc::CalculateOutcome::Calculated)
        << (dialogs.records().empty() ? "" : dialogs.last().text);
    EXPECT_EQ(typedDuringRun, "7");
    EXPECT_EQ(title, "Employing Demand Mode With 3 Pipes and 4 Nodes");
    // The subtitle is the number of the most demanding node, the same node 4 the results give.
    EXPECT_EQ(subTitle, "4");
    EXPECT_EQ(firstRow, "1");
    EXPECT_FALSE(live.IsOpen());  // closed with the run
    EXPECT_EQ(placementsSaved, (std::vector<std::string>{"Displaying"}));
    EXPECT_EQ(window->ResultBox(result::HMDActualResidualPressure).Text(), "7.000");

    // Supply shows "-" for the HMD node.
    main.everyDoEvents = nullptr;
    window->Close();
    // Supply mode is refused without a positive residual pressure at the inflow, so one is given
    // before the mode is changed.
    project.CalculationData.InflowResidualPressure[0] = 50;
    project.CalculationData.DemandMode = 0;
    project.CalculationData.SupplyMode = -1;
    // The reference live came from this window, so from here on the display is fetched again from
    // the new one.
    window.reset();
    Open();
    main.onDoEvents = [&] { window->DisplayButton().Click(); };
    main.everyDoEvents = [&](int) {
        if (window->LiveDisplay().IsOpen()) subTitle = window->LiveDisplay().SubTitle();
    };
    ASSERT_EQ(window->ClickCalculate(), calc::CalculateOutcome::Calculated);
    EXPECT_EQ(subTitle, "-");

    // An emptied minimum damping box gives 2 in the box, the record and this window.
    main.everyDoEvents = nullptr;
    window->LiveDisplay().Open();
    forms::TextBox& minimum = window->LiveDisplay().MinimumDampingBox();
    minimum.SetFocus();
    minimum.setSelStart(0);
    minimum.setSelLength(static_cast<int>(minimum.Text().size()));
    // Emptying the box puts the minimum back at once, without waiting for the focus to leave.
    QTest::keyClick(minimum.widget(), Qt::Key_Backspace);
    EXPECT_EQ(minimum.Text(), "2");
    EXPECT_EQ(project.CalculationData.MinimumDampingFactor, 2);
    EXPECT_EQ(Box(field::MinimumDampingFactor).Text(), "2");
    // Typing the initial factor writes this window's box and the record at every key.
    forms::TextBox& initial = window->LiveDisplay().InitialDampingBox();
    initial.SetFocus();
    initial.setSelStart(0);
    initial.setSelLength(static_cast<int>(initial.Text().size()));
    QTest::keyClicks(initial.widget(), "8");
    EXPECT_EQ(project.CalculationData.InitialDampingFactor, 8);
    EXPECT_EQ(Box(field::InitialDampingFactor).Text(), "8");
    // Below its limits the initial factor is taken as 1, never as 0.
    initial.setSelStart(0);
    initial.setSelLength(static_cast<int>(initial.Text().size()));
    QTest::keyClicks(initial.widget(), "0");
    EXPECT_EQ(project.CalculationData.InitialDampingFactor, 1);
    EXPECT_FALSE(window->LiveDisplay().LimitTyped());
    window->LiveDisplay().Close();
    EXPECT_EQ(progressFocused, 0);  // no progress window was open
}

TEST_F(CalculationWindowTest, OpeningTheLiveDisplayChangesNoResult)
{
    TempFolder library;
    WriteTestLibrary(library.Path());
    programFolder = library.Path();
    // Runs the same network from a fresh start each time and returns its results, so the runs
    // differ only in what is done with the display.
    auto calculate = [&](bool withDisplay, bool closeMidRun) {
        Project fresh;
        project = fresh;
        MakeTreeProject(project, 36, 26, false);  // 973 pipes: a tree of 1000 has a node too many
        // Together with the fresh project this removes everything an earlier run left behind,
        // which could otherwise change the starting point of the solve.
        state = ProgramState{};
        window.reset();
        Open();
        int opened = 0;
        main.onDoEvents = nullptr;
        // Back to 0, so that the yields numbered 1 and 40 below are those of this run.
        main.doEvents = 0;
        main.everyDoEvents = [&](int n) {
            if (withDisplay && n == 1) window->DisplayButton().Click();
            if (window->LiveDisplay().IsOpen()) ++opened;
            // Waits until yield 40, so the display has been following the solve for a while before
            // it goes away.
            if (closeMidRun && n == 40 && window->LiveDisplay().IsOpen()) window->LiveDisplay().Close();
        };
        EXPECT_EQ(window->ClickCalculate(), calc::CalculateOutcome::Calculated)
            << (dialogs.records().empty() ? "" : dialogs.last().text);
        main.everyDoEvents = nullptr;
        // Confirms that the display really was open, or stayed closed, as asked. Without this,
        // equal results would prove nothing.
        EXPECT_EQ(opened > 0, withDisplay);
        // Results are counted from 1, so the range takes one more than the count to include the
        // last one. It is copied because the next run replaces the project.
        return std::vector<PipeResultRecord>(
            project.PipeResults.begin(),
            project.PipeResults.begin() + project.CalculationData.UniquePipeSectionCount + 1);
    };
    const auto closed = calculate(false, false);
    // Makes sure that a large set of results is compared, and not two lists that match because
    // they are nearly empty.
    ASSERT_GT(closed.size(), 900u);
    const auto open = calculate(true, false);
    EXPECT_EQ(CompareResults(closed, open), "");
    // Cleared so that the counts below belong to the last run alone.
    placementsSaved.clear();
    progressFocused = 0;
    const auto closedMidRun = calculate(true, true);
    EXPECT_EQ(CompareResults(closed, closedMidRun), "");
    EXPECT_EQ(placementsSaved, (std::vector<std::string>{"Displaying"}));
    // Closing the display during a run hands the focus back to the progress window, once.
    EXPECT_EQ(progressFocused, 1);
}

TEST_F(CalculationWindowTest, ACommaLocaleKeepsTheValuesThroughSavesAndUnitPicks)
{
    MakeFourNodeProject(project);
    // Set before Open, because the boxes are filled with the decimal character in force at that
    // moment.
    state.DecimalChar = ",";
    project.CalculationData.MaxVelocity = 12.345;
    Open();
    EXPECT_EQ(window->ResultBox(result::MaximumFlowVelocity).Text(), "12,345");
    EXPECT_EQ(Box(field::MaximumImbalance).Text(), "0,0005");
    // A save commits and refills; a unit picked and picked back converts values, not texts.
    session.SavingProject = true;
    window->MyData_Put();
    window->Refill();
    session.SavingProject = false;
    Dimso& imbalance = window->Selector(calc::OptionSelector::MaximumNodePressureImbalance);
    imbalance.setDimsoUnits("kPa");
    // 0.0005 psi times 6.894757 is 0.00344738, shown as "0,0034474".
    EXPECT_EQ(Box(field::MaximumImbalance).Text(), "0,0034474");
    imbalance.setDimsoUnits("psi");
    EXPECT_EQ(Box(field::MaximumImbalance).Text(), "0,0005");
    window->MyData_Put();
    // Compared exactly on purpose. Reading the kPa text back would give about 0.000500003, so
    // equality shows that the stored value was used and not the shown one.
    EXPECT_EQ(project.CalculationData.MaxNodePressureImbalance, 0.0005);
    EXPECT_EQ(project.CalculationData.MaxVelocity, 12.345);
    EXPECT_EQ(window->ResultBox(result::MaximumFlowVelocity).Text(), "12,345");
    // With its box focused, a unit change shows the range in the new unit.
    Box(field::MaximumImbalance).SetFocus();
    QApplication::processEvents();
    imbalance.setDimsoUnits("kPa");
    EXPECT_EQ(Panel(3), "Units: kPa");
}

TEST_F(CalculationWindowTest, ASmallWindowScrollsAndTheBackgroundOpensTheProjectMenu)
{
    MakeFourNodeProject(project);
    // Room for the whole window: it opens no larger than the main window's area.
    host.widget()->resize(1500, 1000);
    QApplication::processEvents();
    Open();
    auto* hBar = dynamic_cast<forms::ScrollBar*>(window->Find("View_Hscr"));
    auto* vBar = dynamic_cast<forms::ScrollBar*>(window->Find("View_Vscr"));
    auto* view = dynamic_cast<forms::PictureBox*>(window->Find("View"));
    auto* port = dynamic_cast<forms::PictureBox*>(window->Find("View_Port"));
    ASSERT_TRUE(hBar && vBar && view && port);
    EXPECT_FALSE(hBar->Visible());
    EXPECT_FALSE(vBar->Visible());
    // The arguments are left, top, width and height. Only the size changes, to one too small for
    // the contents.
    window->form().Move(window->form().Left(), window->form().Top(), 6000, 4000);
    QApplication::processEvents();
    EXPECT_TRUE(hBar->Visible());
    EXPECT_TRUE(vBar->Visible());
    // Each bar's range is the part of the view that does not fit its port, so its far end brings
    // the last edge into sight.
    EXPECT_NEAR(hBar->Max(), view->Width() - port->Width(), 20);
    EXPECT_NEAR(vBar->Max(), view->Height() - port->Height(), 20);
    window->ResetToFullSize();
    QApplication::processEvents();
    EXPECT_FALSE(hBar->Visible());
    EXPECT_FALSE(vBar->Visible());
    view->MouseDown(2, 0, 100, 100);
    view->MouseDown(1, 0, 100, 100);
    // A right press on a text box must not open the project menu. Of the three presses only the
    // first, on the background, counts.
    Box(field::MinHMDPressure).MouseDown(2, 0, 10, 10);
    EXPECT_EQ(popups, (std::vector<std::string>{"Project"}));
}

// The friction column is a loss per length: psi/ft in US, kPa/m in SI; the
// stored value stays in psi/ft.
TEST_F(CalculationWindowTest, TheFrictionColumnIsAPressurePerLength)
{
    MakeFourNodeProject(project);
    project.CalculationData.UniquePipeSectionCount = 1;
    // Results are counted from 1, so the list needs at least two places before the first one can
    // be filled by hand.
    if (project.PipeResults.size() < 2) project.PipeResults.resize(2);
    PipeResultRecord& r = project.PipeResults[1];
    r.ResultBegNode = 1;
    r.ResultEndNode = 2;
    r.ResultKind = 1;
    r.ResultFrictionLossPerFoot = 0.01628;
    struct Case {
        int unitSystem;
        const char* heading;
        const char* cell;
    };
    // In SI, 0.01628 psi/ft times 6.894757 is 0.11225 kPa per foot, and divided by 0.3048 that is
    // 0.36826 kPa per metre. Converting the pressure alone would show 0.11225.
    for (const Case& c : {Case{0, "Fri.-Loss/ft Fittings Type-Group", "0.01628"},
                          Case{1, "Fri.-Loss (kPa/m) Fittings Type-Group", "0.36826"}}) {
        state.UnitSystem = static_cast<std::int16_t>(c.unitSystem);
        // Each case gets a new window, so headings and cells are built for the unit system set
        // just above.
        window.reset();
        Open();
        forms::Grid& g = window->ResultsGrid();
        EXPECT_EQ(g.TextMatrix(0, 7), c.heading);
        EXPECT_EQ(g.TextMatrix(1, 7), c.cell);
        window->Close();
        EXPECT_EQ(project.PipeResults[1].ResultFrictionLossPerFoot, 0.01628);
    }
}

// Maximised, the results grid takes the room the window gives it, the boxes
// below it move down with it, and every heading's words show whole.
TEST_F(CalculationWindowTest, TheResultsGridGrowsWithTheWindowAndItsHeadingsFit)
{
    TempFolder library;
    WriteTestLibrary(library.Path());
    programFolder = library.Path();
    MakeTreeProject(project, 6, 5, false);
    host.widget()->resize(1500, 1000);
    host.Show();
    QApplication::processEvents();
    Open();
    ASSERT_EQ(window->ClickCalculate(), calc::CalculateOutcome::Calculated)
        << (dialogs.records().empty() ? "" : dialogs.last().text);
    forms::Grid& g = window->ResultsGrid();
    forms::TextBox& below = window->ResultBox(result::MaximumFlowVelocity);
    // Sizes at normal window size, kept for both comparisons: the growth when maximised and the
    // return afterwards.
    const double gridHeight = g.Height(), gridWidth = g.Width(), belowTop = below.Top();

    window->form().setWindowState(forms::WindowState::Maximized);
    QApplication::processEvents();
    QApplication::processEvents();
    auto* tabs = &window->Tabs();
    auto* view = dynamic_cast<forms::PictureBox*>(window->Find("View"));
    ASSERT_TRUE(view);
    // What the view has gained in height. The grid must grow by the same amount and the boxes
    // under it move down by it, or they would overlap or leave a gap.
    const double grownBy = view->Height() - 7440;
    EXPECT_GT(grownBy, 3000);
    EXPECT_NEAR(g.Height(), gridHeight + grownBy, 30);
    EXPECT_GT(g.Width(), gridWidth + 3000);
    EXPECT_NEAR(below.Top(), belowTop + grownBy, 30);
    // Everything stays inside the tab and the window shows no scroll bar.
    EXPECT_LE(below.Top() + below.Height(), tabs->Height());
    EXPECT_FALSE(window->Find("View_Vscr")->Visible());
    EXPECT_FALSE(window->Find("View_Hscr")->Visible());
    // As many sections as the height holds: each takes four rows.
    const auto sections = [&g](double height) { return (height - g.RowHeight(0)) / g.RowHeight(1) / 4; };
    EXPECT_GE(sections(g.Height()), 2 * sections(gridHeight));

    auto* table = qobject_cast<QTableWidget*>(g.widget());
    ASSERT_TRUE(table);
    for (int c = 0; c < 10; ++c) {
        const QTableWidgetItem* item = table->item(0, c);
        ASSERT_TRUE(item);
        const QFontMetrics fm(item->font());
        // A word as wide as its column would be cut or broken, so each has to fit by itself.
        // Wrapping can help only between words.
        for (const QString& word : item->text().split(' ', Qt::SkipEmptyParts))
            EXPECT_LT(fm.horizontalAdvance(word), table->columnWidth(c)) << c << " " << word.toStdString();
        // Lays the heading out as wrapped text in the column's width less a small margin. The
        // height of 10000 puts no limit on it, so the result is the height the heading truly
        // needs.
        const QRect wrapped =
            fm.boundingRect(QRect(0, 0, table->columnWidth(c) - 8, 10000), Qt::TextWordWrap, item->text());
        EXPECT_LE(wrapped.height(), table->rowHeight(0)) << c;
    }
    if (const char* dir = std::getenv("QUELLA_SCREENSHOT_DIR"))
        host.widget()->grab().save(QString("%1/calculation-maximised.png").arg(dir), "PNG");
    // The columns fill the grid's width.
    int total = 0;
    for (int c = 0; c < 10; ++c) total += table->columnWidth(c);
    // Column widths are whole pixels, so their sum may miss the grid's width by a pixel or two.
    EXPECT_NEAR(total, table->viewport()->width(), 2);

    // Back to normal, the window is the designed size again and scrolls nothing.
    window->form().setWindowState(forms::WindowState::Normal);
    QApplication::processEvents();
    // Follows the return to the normal state, so that the sizes can be compared with those noted
    // at the start.
    window->ResetToFullSize();
    QApplication::processEvents();
    EXPECT_NEAR(g.Height(), gridHeight, 30);
    EXPECT_NEAR(below.Top(), belowTop, 30);
}

// Another project in the same window: nothing of the last one's results stays.
TEST_F(CalculationWindowTest, AnotherProjectStartsTheResultsTabAfresh)
{
    TempFolder folder;
    SaveAndReadFourNodes(folder);
    Open();
    ASSERT_EQ(window->ClickCalculate(), calc::CalculateOutcome::Calculated);
    EXPECT_FALSE(window->LabelNamed("lblMaximumFlowVelocityIdx").Caption().empty());
    EXPECT_EQ(window->ResultsGrid().Rows(), 13);
    window->Close();

    // A new project, as File New makes it.
    project = Project{};
    // The defaults go into an empty project, so no pipe, result or count of the calculated one
    // remains.
    SetNewProjectDefaults(project, state);
    Open();
    EXPECT_EQ(window->LabelNamed("lblMaximumFlowVelocityIdx").Caption(), "");
    EXPECT_EQ(window->LabelNamed("lblHMDSprinklerNodeNumber").Caption(), "0");
    // Compares only the beginning of the caption, which shows that the new project starts with the
    // wording for demand.
    EXPECT_EQ(window->LabelNamed("lblMinReqdResidPressAtSysInflowNodeLabel").Caption().rfind("Demand Resid Press", 0),
              0u);
    forms::Grid& g = window->ResultsGrid();
    EXPECT_EQ(g.TextMatrix(0, 0).rfind("BEG-Node END-Node", 0), 0u);
    for (int r = 1; r < g.Rows(); ++r)
        for (int c = 0; c < 10; ++c) EXPECT_EQ(g.TextMatrix(r, c), "") << r << "," << c;
    // Compared as numbers, so the check does not depend on how many decimals a box shows for zero.
    for (int r = 0; r < result::Count; ++r)
        EXPECT_EQ(TextToDouble(window->ResultBox(r).Text()), 0.0) << window->ResultBox(r).Text();
}

// The Display button can be pressed before a run as well as during it; a
// display opened before a quick run keeps that run's iterations to read.
TEST_F(CalculationWindowTest, TheLiveDisplayCanBeOpenedBeforeAQuickRun)
{
    TempFolder folder;
    SaveAndReadFourNodes(folder);
    Open();
    EXPECT_TRUE(window->DisplayButton().Enabled());
    QTest::mouseClick(window->DisplayButton().widget(), Qt::LeftButton);
    IterationDisplayWindow& live = window->LiveDisplay();
    ASSERT_TRUE(live.IsOpen());
    // Opening the display put it in front, so the calculation window is shown again before the run
    // is started from it.
    window->form().Show();
    ASSERT_EQ(window->ClickCalculate(), calc::CalculateOutcome::Calculated);
    // A display opened during a run closes with it; one that was already open stays, with the rows
    // of that run.
    EXPECT_TRUE(live.IsOpen());
    EXPECT_EQ(live.Title(), "Employing Demand Mode With 3 Pipes and 4 Nodes");
    EXPECT_EQ(live.Cell(1, 0), "1");
    EXPECT_TRUE(window->DisplayButton().Enabled());
    live.Close();
    // Activated again without a run, the button stays enabled.
    window->form().Show();
    QApplication::processEvents();
    EXPECT_TRUE(window->DisplayButton().Enabled());
}

// With QUELLA_SCREENSHOT_DIR set, pictures of the three tabs after a calculation.
TEST_F(CalculationWindowTest, Screenshots)
{
    const char* dir = std::getenv("QUELLA_SCREENSHOT_DIR");
    // Skipped rather than passed without the variable, so the test report shows that no pictures
    // were made.
    if (!dir) GTEST_SKIP() << "QUELLA_SCREENSHOT_DIR not set";
    {
        // The network as a project file, to open in the program.
        Project stored;
        ProgramState storedState;
        MakeFourNodeProject(stored);
        QuietMessageSink sink;
        WriteProjectFile(stored, storedState, std::filesystem::path(dir) / "FOURNODE.qlw", sink);
    }
    MakeFourNodeProject(project);
    // The mere presence of QUELLA_SCREENSHOT_SI chooses SI; its value is not read, so even "0"
    // does.
    state.UnitSystem = std::getenv("QUELLA_SCREENSHOT_SI") ? 1 : 0;
    host.widget()->resize(1000, 820);
    Open();
    // The display opens at the first yield, and the sixth takes the picture, when the run has had
    // time to put something in it.
    main.onDoEvents = [&] { window->DisplayButton().Click(); };
    main.everyDoEvents = [&](int n) {
        if (n == 6) host.widget()->grab().save(QString("%1/calculation-live.png").arg(dir), "PNG");
    };
    window->ClickCalculate();
    // Cleared once the run is over, so the event handling during the tab pictures cannot overwrite
    // the live one.
    main.everyDoEvents = nullptr;
    for (int t = 0; t < 3; ++t) {
        window->ShowTab(t);
        QApplication::processEvents();
        const QPixmap picture = host.widget()->grab();
        EXPECT_TRUE(picture.save(QString("%1/calculation-tab%2.png").arg(dir).arg(t), "PNG"))
            << picture.width() << "x" << picture.height();
    }
}

}  // namespace
}  // namespace quella::testing
