/*
 * Drives the column unit selectors of a real pipe data window and checks two sides of each change:
 * the text in the boxes, and what PipeDataRows or the encoded project bytes hold. Elevations and
 * lengths stay in feet in the records whichever unit is shown, so a picked unit may change the
 * picture but not the data. Several tests scroll off the six-row page, which forces the boxes to
 * be filled from the records again. Unit system 0 returns to US base units on a fill, while 1
 * keeps the picked ones.
 */
#include <gtest/gtest.h>

#include "pipedata/pipedata_unit_switch.h"
#include "pipedata/window_fixture.h"
#include "project/pipetotals.h"
#include "project/projectfile.h"
#include "services/unit_switch.h"
#include "units/ui/dimso.h"

namespace quella::pipedata {
namespace {

using testing::Pump;
using testing::WindowRun;

// The result follows the numeric order of UnitColumn, so a list compared with it must be written
// in that same order.
std::vector<std::string> SelectorUnits(PipeDataWindow& w)
{
    std::vector<std::string> out;
    for (int i = 0; i < UnitColumnCount; ++i) out.push_back(w.ColumnSelector(static_cast<UnitColumn>(i))->DimsoUnits());
    return out;
}

TEST(RowUnits, SiElevationTypedInMetresStoresFeetAndComesBack)
{
    WindowRun run(1);
    run.AddPipes(20);
    auto& w = run.Open();
    EXPECT_EQ(w.ColumnSelector(UnitColumn::Elevation)->DimsoUnits(), "m");
    w.Box(RowBox::BElevation, 2).setText("3.5");
    EXPECT_NEAR(run.project.PipeDataRows[2].BegElevation, 11.48294, 1e-4);
    // Pipe 15 lies off the first page of six rows, so coming back to 1 refills row 2 from its
    // record. The text must survive the trip 3.5 m / 0.3048 = 11.48294 ft and back, not merely
    // stay in the box.
    w.PipeScrollBar().setValue(15);
    w.PipeScrollBar().setValue(1);
    EXPECT_EQ(w.Box(RowBox::BElevation, 2).Text(), "3.5");
}

TEST(RowUnits, UsShowsBaseUnitsAfterEveryFill)
{
    WindowRun run(0);
    run.AddPipes(20);
    // A remembered name is planted before the window opens, to check that in US units it does not
    // win over the base unit. The scroll further down checks the same for a unit picked by hand.
    run.project.PipeRowUnitNames[2] = "m";
    auto& w = run.Open();
    const std::vector<std::string> base = {"inch", "ft", "ft", "ft", "ft²", "gpm", "ft", "K", "psi", "psi"};
    EXPECT_EQ(SelectorUnits(w), base);
    w.ColumnSelector(UnitColumn::Elevation)->ConvertUnits("m");
    w.PipeScrollBar().setValue(15);
    EXPECT_EQ(SelectorUnits(w), base);
}

TEST(RowUnits, PickedUnitsRedrawTheColumnFromTheRecordsAndKeepTheBytes)
{
    for (const char* dc : {".", ","}) {
        // Each decimal character gets its own run, because the window and the project from the
        // first pass already carry picked units.
        WindowRun run(0);
        run.state.DecimalChar = dc;
        run.AddPipes(12);
        run.project.PipeDataRows[2].BegElevation = 12.5f;
        // These three records hold something other than a plain number: two K-factor words, and a
        // negative meter loss that the window shows as a curve. A unit conversion must not turn
        // them into converted numbers.
        run.project.PipeDataRows[3].BegKFactor = "Dflt";
        run.project.PipeDataRows[4].EndKFactor = "Inact";
        run.project.PipeDataRows[5].Material = 54;
        run.project.PipeDataRows[5].MeterLoss = -4.0f;
        GetTotalNumOfPipes(run.project);
        auto& w = run.Open();
        // The snapshot is taken before any unit is picked and is the reference for the byte
        // comparison at the end of the pass.
        const auto before = EncodeProjectFile(run.project, run.state);
        EXPECT_EQ(w.Box(RowBox::BElevation, 2).Text(), std::string("12") + dc + "5");
        w.ColumnSelector(UnitColumn::Elevation)->ConvertUnits("m");
        // 12.5 ft * 0.3048 = 3.81 m, drawn from the record and not from the text that was in the
        // box.
        EXPECT_EQ(w.Box(RowBox::BElevation, 2).Text(), std::string("3") + dc + "81");
        EXPECT_EQ(run.project.PipeRowUnitNames[2], "m") << "a picked unit is remembered";
        w.ColumnSelector(UnitColumn::KFactor)->ConvertUnits("Km");
        w.ColumnSelector(UnitColumn::MeterLoss)->ConvertUnits("kPa");
        EXPECT_EQ(w.Box(RowBox::MeterLoss, 5).Text(), "Curve");
        // Record 4 holds a word here, yet the box shows a zero. The byte comparison below would
        // fail if storing the row wrote that zero over the word.
        EXPECT_EQ(w.Box(RowBox::KFactENode, 4).Text(), std::string("0") + dc + "0");
        // "Set Units": a change without conversion also shows the record in the new unit.
        w.ColumnSelector(UnitColumn::Elevation)->setDimsoUnits("ft");
        EXPECT_EQ(w.Box(RowBox::BElevation, 2).Text(), std::string("12") + dc + "5");
        w.ColumnSelector(UnitColumn::Elevation)->setDimsoUnits("m");
        EXPECT_EQ(w.Box(RowBox::BElevation, 2).Text(), std::string("3") + dc + "81");

        // A hundred changes on every column store nothing.
        PipeRowUnits probe(run.module.DefaultData());
        for (int n = 0; n < 100; ++n)
            for (int i = 0; i < UnitColumnCount; ++i) {
                const auto c = static_cast<UnitColumn>(i);
                // Odd rounds pick unit 0 of the column's group and even rounds unit 1, so the last
                // round, n = 99, leaves each column on unit 0. Errors from repeated rounding would
                // add up over the hundred rounds if the boxes were converted from their own text.
                w.ColumnSelector(c)->ConvertUnits(probe.GroupUnit(c, n % 2 ? 0 : 1));
            }
        for (int r = 1; r <= w.RowsPerPage(); ++r) w.StoreRow(r, RowColumn::WholeRow);
        // Picking units changes the remembered names as intended, so they are reset to leave the
        // comparison to the remaining project data.
        run.project.PipeRowUnitNames = {};
        EXPECT_TRUE(*before == *EncodeProjectFile(run.project, run.state)) << dc;
    }
}

TEST(RowUnits, RememberedUnitsLastInSiAndAProjectStartsWithout)
{
    WindowRun run(1);
    run.AddPipes(30);
    auto& w = run.Open();
    w.ColumnSelector(UnitColumn::Diameter)->ConvertUnits("inch");
    EXPECT_EQ(w.Box(RowBox::PipeDiameter, 1).Text(), "1.0");
    // The scroll refills the page. In SI the picked inch has to survive that, where US units would
    // go back to the base.
    w.PipeScrollBar().setValue(20);
    EXPECT_EQ(w.ColumnSelector(UnitColumn::Diameter)->DimsoUnits(), "inch");
    w.SendCommand("UpdateAutoSizedDiameter");
    w.Close();
    // The fixture reuses its existing window, so the reference w stays valid across Close and this
    // second Open.
    run.Open();
    EXPECT_EQ(w.ColumnSelector(UnitColumn::Diameter)->DimsoUnits(), "inch");
    // The current row may differ after reopening. Pipes 1 to 30 all have diameter 1, so the
    // expected text holds for whichever of them is current.
    EXPECT_EQ(w.Box(RowBox::PipeDiameter, w.CurrentRow).Text(), "1.0");
    SetNewProjectDefaults(run.project, run.state);
    EXPECT_EQ(run.project.PipeRowUnitNames[0], "");
}

TEST(RowUnits, HintsFollowTheFocusedColumn)
{
    WindowRun run(0);
    run.AddPipes(6);
    InitFieldAttributes(run.fieldAttributes);
    std::map<int, std::string> panels;
    auto ctx = run.Context();
    ctx.links.setPanelText = [&](int panel, const std::string& text) { panels[panel] = text; };
    // The panel link has to be in the context before the window is built. Open then finds
    // run.window already set and does not make one with the plain context.
    run.window = std::make_unique<PipeDataWindow>(ctx);
    auto& w = run.Open();
    w.Box(RowBox::EElevation, 4).SetFocus();
    Pump();
    w.ColumnSelector(UnitColumn::Elevation)->ConvertUnits("m");
    EXPECT_EQ(panels[2], "Range: -998.67 to 998.67");
    EXPECT_EQ(panels[3], "Units: m");
    w.Box(RowBox::KFactBNode, 4).SetFocus();
    Pump();
    // With the focus now in a K-factor box, converting the elevation column must leave the panels
    // alone; the cleared map shows any write at all.
    panels.clear();
    w.ColumnSelector(UnitColumn::Elevation)->ConvertUnits("ft");
    EXPECT_TRUE(panels.empty());
}

TEST(RowUnits, ALengthTypedInSiRedrawsThePageFromTheRecords)
{
    WindowRun run(1);
    run.AddPipes(6);
    // The factor 3.28083989501312 is feet per metre, so the records hold exactly the metre values
    // 2 and 0.12345. The redraw shows them as 2.0 and 0.123, while the box being edited keeps all
    // its typed digits.
    run.project.PipeDataRows[3].BegElevation = 2 * 3.28083989501312f;
    run.project.PipeDataRows[4].EndElevation = static_cast<float>(0.12345 * 3.28083989501312);
    run.project.PipeDataRows[5].BegKFactor = "Dflt";
    auto& w = run.Open();
    w.Box(RowBox::PipeLength, 2).setText("7.12345");
    EXPECT_EQ(w.Box(RowBox::PipeLength, 2).Text(), "7.12345") << "the edited box keeps its text";
    EXPECT_EQ(w.Box(RowBox::BElevation, 3).Text(), "2.0");
    EXPECT_EQ(w.Box(RowBox::EElevation, 4).Text(), "0.123");
    // The fixture's default K-factor of 5.6 appears as 80.73 in SI, a factor of about 14.416.
    EXPECT_EQ(w.Box(RowBox::KFactBNode, 5).Text(), "80.73") << "a shown default K stays as it was";
}

TEST(RowUnits, ASwitchThereAndBackKeepsThePageAndTheRecords)
{
    WindowRun run(0);
    run.AddPipes(1000);
    GetTotalNumOfPipes(run.project);
    auto& w = run.Open();
    // Near the end of the 1000 pipes the last page starts at pipe 995, whose first node is 995 *
    // 10 = 9950. That is the text expected in row 1 after both switches.
    w.PipeScrollBar().setValue(998);
    const int pipe = w.CurrentPipeNumber, row = w.CurrentRow;
    const auto before = EncodeProjectFile(run.project, run.state);
    PipeDataUnitSwitch unitWindow(w);
    UnitSystemSwitch sw(run.settings, run.state, run.project, run.unitFlags);
    sw.Apply(true, true, {&unitWindow});
    EXPECT_EQ(run.state.UnitSystem, 1);
    // 10 ft is 3.048 m, shown with two decimals. Had the way back started from the shown 3.05, the
    // length would no longer be exactly 10 and the bytes would differ.
    EXPECT_EQ(w.Box(RowBox::PipeLength, row).Text(), "3.05");
    EXPECT_EQ(w.ColumnSelector(UnitColumn::Length)->DimsoUnits(), "m");
    sw.Apply(true, false, {&unitWindow});
    EXPECT_EQ(w.Box(RowBox::PipeLength, row).Text(), "10.0");
    EXPECT_EQ(w.CurrentPipeNumber, pipe);
    EXPECT_EQ(w.CurrentRow, row);
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, 1).Text(), "9950");
    EXPECT_TRUE(*before == *EncodeProjectFile(run.project, run.state));
}

}  // namespace
}  // namespace quella::pipedata
