/*
 * Checks the text grid of calculated pipe sections, its headings and the maximum velocity caption.
 * The fixture stores three sections in the project, the middle one a fire pump, and the units to
 * show them in. ResultGridCells turns these into a heading row and then four rows a section:
 * beginning, end, a third line and a blank separator. The tests therefore reach a cell by row
 * number, and change a copy of the units to see hose and SI output.
 */
#include <gtest/gtest.h>

#include "calculation/core/results_grid.h"

namespace quella::calc {
namespace {

// Makes a plain pipe section in base units. Most values have more decimals than the grid shows, or
// fewer, so that both rounding and padding are seen.
PipeResultRecord Pipe(std::int16_t b, std::int16_t e, int group)
{
    PipeResultRecord r;
    r.ResultBegNode = b;
    r.ResultEndNode = e;
    r.ResultKind = 1;
    r.ResultBegKFactor = 5.6;
    r.ResultBegElevation = 10;
    r.ResultBegPressure = 12.345;
    r.ResultEndPressure = 7;
    r.ResultNominalDiameter = 1;
    r.ResultInsideDiameter = 1.049;
    r.ResultCValue = 120;
    r.ResultFlowRate = 14.816;
    r.ResultVelocity = 5.5;
    r.ResultFrictionLossPerFoot = 0.123456;
    r.ResultStdFittings = " ET ";
    r.ResultPipeType = static_cast<std::int16_t>(group);
    r.ResultLength = 10;
    r.ResultFittingLength = 2.5;
    r.ResultTotalLength = 12.5;
    r.ResultFrictionLoss = 1.5;
    r.ResultElevationPressure = 4.33;
    r.ResultVelocityPressure = 0.2;
    return r;
}

struct GridFixture : ::testing::Test {
    Project project;
    GridUnits us;
    GridFixture()
    {
        // Taken by position, so the order must be that of the column selectors, with an entry for
        // each column.
        const char* units[] = {"ft", "gpm", "psi", "inch", "ft/sec", "psi", "K"};
        for (std::size_t k = 0; k < us.columns.size(); ++k) us.columns[k].unit = units[k];
        project.CalculationData.UniquePipeSectionCount = 3;
        project.PipeResults[1] = Pipe(1, 2, 0);
        // Starts as a pipe with flow, lengths and friction, so the device test can show which of
        // these cells are left empty.
        PipeResultRecord pump = Pipe(2, 3, 4);
        pump.ResultKind = 2;
        pump.ResultDeviceLoss = 5;
        project.PipeResults[2] = pump;
        project.PipeResults[3] = Pipe(3, 4, 3);
        // The rows name the pump by its material.
        project.PipeDataRows[2].BegNode = "3";
        // The row runs from 3 to 2 while the section runs from 2 to 3: the name must be found in
        // either direction.
        project.PipeDataRows[2].EndNode = "2";
        project.PipeDataRows[2].Material = MaterialFirePump;
    }
};

TEST_F(GridFixture, ThreeLinesASectionAndASeparator)
{
    const GridCells cells = ResultGridCells(project, us);
    // One heading row and 3 sections of 4 rows: 1 + 3 * 4 = 13.
    ASSERT_EQ(cells.size(), 13u);
    for (int blank : {4, 8, 12})
        for (const std::string& cell : cells[static_cast<std::size_t>(blank)]) EXPECT_EQ(cell, "") << blank;
    // The first section takes rows 1 to 3: the beginning node, the end node and the third line.
    const auto& a = cells[1];
    const auto& b = cells[2];
    const auto& c = cells[3];
    EXPECT_EQ(a[0], "1");
    EXPECT_EQ(b[0], "2");
    EXPECT_EQ(a[1], "5.60");
    EXPECT_EQ(a[2], "10.00");
    EXPECT_EQ(a[3], "0.00");
    EXPECT_EQ(a[4], "12.35");
    EXPECT_EQ(a[5], "1.000");
    EXPECT_EQ(b[5], "1.049");
    EXPECT_EQ(c[5], "120.00");
    EXPECT_EQ(a[6], "14.82");
    EXPECT_EQ(b[6], "5.50");
    EXPECT_EQ(a[7], "0.12346");
    EXPECT_EQ(b[7], "ET");
    EXPECT_EQ(c[7], "");  // type group 0
    // Row 11 is the third line of the third section, 1 + 2 * 4 + 2, and its type group is 3.
    EXPECT_EQ(cells[11][7], "3");
    EXPECT_EQ(a[8], "10.000");
    EXPECT_EQ(b[8], "2.500");
    EXPECT_EQ(c[8], "12.50");
    EXPECT_EQ(a[9], "1.500");
    EXPECT_EQ(b[9], "4.330");
    EXPECT_EQ(c[9], "0.200");
    EXPECT_EQ(c[0], "");
}

TEST_F(GridFixture, ADeviceShowsItsNameAndLossAndNoPipeCells)
{
    const GridCells cells = ResultGridCells(project, us);
    // The second section starts at 1 + 4 = 5.
    const auto& a = cells[5];
    const auto& b = cells[6];
    const auto& c = cells[7];
    EXPECT_EQ(a[1], "Fire Pump");
    // The device loss stands in the K-factor column, below the name.
    EXPECT_EQ(b[1], "5.00 psi");
    EXPECT_EQ(a[6], "14.82");  // the flow stays
    EXPECT_EQ(b[9], "4.330");
    EXPECT_EQ(c[9], "0.200");
    // Diameters, C value, velocity, friction per foot, fittings, type group, lengths and friction
    // loss all stay empty, although the record holds values for most of them.
    for (const std::string& cell : {a[5], b[5], c[5], b[6], a[7], b[7], c[7], a[8], b[8], c[8], a[9]})
        EXPECT_EQ(cell, "");
    // The last matching row names it; a named device by its long abbreviation.
    project.PipeDataRows[7].BegNode = "2";
    project.PipeDataRows[7].EndNode = "3";
    // Rows 2 and 7 both join nodes 2 and 3. Row 7 comes later, so its device gives the name.
    project.PipeDataRows[7].Material = MaterialMeter + 2;
    project.CpldLongAbbreviation = "Alarm CV";
    EXPECT_EQ(DeviceNameOf(project, project.PipeResults[2]), "Alarm CV");
    // In SI the loss follows the meter-loss unit.
    GridUnits si = us;
    si.unitSystem = 1;
    si.deviceLossUnit = "kPa";
    si.deviceLossFromPsi = [](double psi) { return psi * 6.894757; };
    // 5 psi * 6.894757 = 34.4738, shown with two decimals and the device's own unit.
    EXPECT_EQ(ResultGridCells(project, si)[6][1], "34.47 kPa");
}

TEST_F(GridFixture, HeadingsInTheUnitsShown)
{
    const auto us0 = ResultGridHeadings(us);
    // Unconverted units keep fixed headings, some without brackets; the spacing is part of the
    // text compared.
    EXPECT_EQ(us0[2], "Elevation   ft        ");
    EXPECT_EQ(us0[4], "Residual pressure (psi)");
    // A hose project's flow column is the hoses'.
    GridUnits hose = us;
    hose.hose = true;
    EXPECT_EQ(ResultGridHeadings(hose)[3], "Hose Flow (gpm)        ");
    GridUnits si = us;
    const char* units[] = {"m", "L/min", "kPa", "mm", "m/sec", "kPa", "Km"};
    for (std::size_t k = 0; k < si.columns.size(); ++k) {
        si.columns[k].unit = units[k];
        // The flag changes the heading, which then puts the unit in brackets.
        si.columns[k].converted = true;
    }
    const auto h = ResultGridHeadings(si);
    EXPECT_EQ(h[0], "BEG-Node END-Node        ");
    EXPECT_EQ(h[1], "Nodal K-Factor (Km)");
    EXPECT_EQ(h[2], "Elevation   (m)");
    EXPECT_EQ(h[3], "Sprinkler Flow       (L/min)");
    EXPECT_EQ(h[4], "Residual pressure (kPa)");
    EXPECT_EQ(h[5], "Nom-Dia Inside-Dia   (mm)       C-VAL");
    EXPECT_EQ(h[6], "Q (L/min) Velocity (m/sec)");
    EXPECT_EQ(h[7], "Fri.-Loss (kPa) Fittings Type-Group");
    EXPECT_EQ(h[8], "Nom.-Len Fitting-Len Total-Len (m)");
    EXPECT_EQ(h[9], "Fric. Loss Elev. Loss Velo. Loss (kPa)");
    // Converted columns take their selector's format.
    si.columns[static_cast<std::size_t>(GridSelector::ResidualPressure)].fromBase = [](double p) {
        return p * 6.894757;
    };
    // Row 2 is the end of the first section: 7 psi * 6.894757 = 48.2633, now with three decimals
    // where the psi column shows two.
    EXPECT_EQ(ResultGridCells(project, si)[2][4], "48.263");
}

TEST_F(GridFixture, TheMaximumVelocityCaptionShowsTheInflowNodeByItsNumber)
{
    project.RealFirstInflowNodeNumber = 5;
    project.CalculationData.MaxVelocityPipe = 3;
    project.CalcPipes[3].BegNode = "12";
    // 10000 stands in the calculation rows for the first inflow node, and the caption must show
    // its real number, 5.
    project.CalcPipes[3].EndNode = "10000";
    EXPECT_EQ(MaximumVelocityCaption(project), "(in pipe 12 - 5)");
    project.CalcPipes[3].BegNode = "10000";
    project.CalcPipes[3].EndNode = "12";
    EXPECT_EQ(MaximumVelocityCaption(project), "(in pipe 5 - 12)");
    // 0 means that no pipe is chosen, so the caption is empty.
    project.CalculationData.MaxVelocityPipe = 0;
    EXPECT_EQ(MaximumVelocityCaption(project), "");
    // Without sections only the headings.
    project.CalculationData.UniquePipeSectionCount = 0;
    EXPECT_EQ(ResultGridCells(project, us).size(), 1u);
}

}  // namespace
}  // namespace quella::calc
