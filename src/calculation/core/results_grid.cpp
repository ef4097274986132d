/*
 * Turns the pipe results into a text grid of ten columns: a heading row, then four rows per
 * result, of which the fourth stays blank as a separator. ResultGridCells drives this, taking the
 * headings from ResultGridHeadings and the names of devices from DeviceNameOf. GridUnits decides
 * for each quantity both the conversion and the wording, so headings and cells agree as long as
 * they use the same selector for a column. MaximumVelocityCaption stands apart and names the pipe
 * with the highest velocity.
 */
#include "calculation/core/results_grid.h"

#include "project/numbers.h"

namespace quella::calc {

namespace {

const GridColumnUnit& Column(const GridUnits& u, GridSelector s) { return u.columns[static_cast<std::size_t>(s)]; }

double Shown(const GridUnits& u, GridSelector s, double v)
{
    const GridColumnUnit& c = Column(u, s);
    // Without a conversion function the value is shown in its base unit.
    return c.fromBase ? c.fromBase(v) : v;
}

bool SameNode(const std::string& text, std::int16_t node)
{
    const std::string t = Trim(text);
    // Nodes are compared as numbers, so "007" matches node 7. The test for empty text keeps a
    // blank cell from matching node 0.
    return !t.empty() && TextToDouble(t) == static_cast<double>(node);
}

}  // namespace

std::string DeviceNameOf(const Project& project, const PipeResultRecord& r)
{
    std::string name;
    const int rows = std::min<int>(MaxPipes, static_cast<int>(project.PipeDataRows.size()) - 1);
    for (int i = 1; i <= rows; ++i) {
        const PipeDataRow& row = project.PipeDataRows[i];
        if (Trim(row.BegNode).empty() || Trim(row.EndNode).empty()) continue;
        // A result may run against the direction its row was entered in, so both orders of the end
        // nodes count.
        const bool match = (SameNode(row.BegNode, r.ResultBegNode) && SameNode(row.EndNode, r.ResultEndNode)) ||
                           (SameNode(row.BegNode, r.ResultEndNode) && SameNode(row.EndNode, r.ResultBegNode));
        // The search goes on after a match, so the last matching row with a device material gives
        // the name. A matching row of another material leaves an earlier name in place, and with
        // no device row the name is empty.
        if (!match) continue;
        switch (row.Material) {
        case MaterialMeter: name = "Meter"; break;
        case MaterialMeter + 1: name = "Bckflo Prev"; break;
        case MaterialMeter + 2: name = project.CpldLongAbbreviation; break;
        case MaterialFirePump: name = "Fire Pump"; break;
        default: break;
        }
    }
    return name;
}

std::string MaximumVelocityCaption(const Project& project)
{
    const int k = project.CalculationData.MaxVelocityPipe;
    // An index outside the records, such as 0 when no pipe is set, gives an empty caption.
    if (k < 1 || k > 1000 || k >= static_cast<int>(project.CalcPipes.size())) return {};
    auto shown = [&](const FixedText<6>& t) {
        const std::string s = BlankTrimmed(t);
        // Node 10000 is replaced by the real number of the first inflow node: with that number at
        // 5, a pipe from 10000 to 12 reads "(in pipe 5 - 12)".
        return TextToDouble(s) == 10000 ? DoubleToText(project.RealFirstInflowNodeNumber) : s;
    };
    const CalcPipeRecord& e = project.CalcPipes[static_cast<std::size_t>(k)];
    return "(in pipe " + shown(e.BegNode) + " - " + shown(e.EndNode) + ")";
}

// Where a quantity is not converted, most headings carry fixed US wording; the elevation heading
// takes its unit from the table either way.
std::array<std::string, 10> ResultGridHeadings(const GridUnits& u)
{
    using S = GridSelector;
    const std::string blanks(8, ' ');
    auto unit = [&](S s) { return Column(u, s).unit; };
    auto converted = [&](S s) { return Column(u, s).converted; };
    std::array<std::string, 10> h;
    h[0] = "BEG-Node END-Node" + blanks;
    h[1] = converted(S::KFactor) ? "Nodal K-Factor (" + unit(S::KFactor) + ")" : "Nodal K-Factor (K)" + blanks;
    h[2] = converted(S::Elevation) ? "Elevation   (" + unit(S::Elevation) + ")"
                                   : "Elevation   " + unit(S::Elevation) + blanks;
    const std::string flow = u.hose ? "Hose Flow" : "Sprinkler Flow";
    h[3] = converted(S::FlowRate) ? flow + "       (" + unit(S::FlowRate) + ")" : flow + " (gpm)" + blanks;
    h[4] = converted(S::ResidualPressure) ? "Residual pressure (" + unit(S::ResidualPressure) + ")"
                                          : "Residual pressure (psi)";
    h[5] = converted(S::SolDia) ? "Nom-Dia Inside-Dia   (" + unit(S::SolDia) + ")       C-VAL"
                                : "Nom-Dia Inside-Dia C-VAL";
    // Two quantities share this heading, so converting either one switches to the form that names
    // both units.
    h[6] = converted(S::FlowRate) || converted(S::SolVelocity)
               ? "Q (" + unit(S::FlowRate) + ") Velocity (" + unit(S::SolVelocity) + ")"
               : "Q(gpm) Velocity(fps)" + blanks;
    h[7] = converted(S::Loss) ? "Fri.-Loss (" + unit(S::Loss) + ") Fittings Type-Group"
                              : "Fri.-Loss/ft Fittings Type-Group";
    // The length columns follow the elevation selector, as do their cells in ResultGridCells.
    h[8] = converted(S::Elevation) ? "Nom.-Len Fitting-Len Total-Len (" + unit(S::Elevation) + ")"
                                   : "Nom.-Len Fitting-Len Total-Len";
    h[9] = converted(S::ResidualPressure) ? "Fric. Loss Elev. Loss Velo. Loss (" + unit(S::ResidualPressure) + ")"
                                          : "PF-psi PE-psi PV-psi";
    return h;
}

GridCells ResultGridCells(const Project& project, const GridUnits& u, const std::string& dc)
{
    using S = GridSelector;
    // A negative count is treated as 0, which leaves just the heading row.
    const int n = std::max<int>(0, project.CalculationData.UniquePipeSectionCount);
    // Two results need 4 * 2 + 1 = 9 rows: the second fills rows 5, 6 and 7, and row 8 stays
    // blank.
    GridCells cells(static_cast<std::size_t>(4 * n + 1));
    cells[0] = ResultGridHeadings(u);
    // A column shown in another unit takes the format of its selector's conversion.
    auto fmt = [&](S s, double v, const char* fill, const char* converted) {
        // The format depends on the converted flag and the value on fromBase, so the two must be
        // set together in GridUnits.
        return FormatNumber(Shown(u, s, v), Column(u, s).converted ? converted : fill, dc);
    };
    // The grid is sized from the count, but filling stops at the end of PipeResults; rows beyond
    // it stay empty.
    for (int i = 1; i <= n && i < static_cast<int>(project.PipeResults.size()); ++i) {
        const PipeResultRecord& r = project.PipeResults[static_cast<std::size_t>(i)];
        const bool device = r.ResultKind == 2;
        auto& a = cells[static_cast<std::size_t>(4 * i - 3)];
        auto& b = cells[static_cast<std::size_t>(4 * i - 2)];
        auto& c = cells[static_cast<std::size_t>(4 * i - 1)];
        a[0] = DoubleToText(r.ResultBegNode, dc);
        b[0] = DoubleToText(r.ResultEndNode, dc);
        // Column 1 serves two purposes: K-factors for kind 1, name and loss for a device. For
        // another kind it stays empty while the other columns are still filled.
        if (r.ResultKind == 1) {
            a[1] = fmt(S::KFactor, r.ResultBegKFactor, "###0.00", "###0.00");
            b[1] = fmt(S::KFactor, r.ResultEndKFactor, "###0.00", "###0.00");
        } else if (device) {
            a[1] = DeviceNameOf(project, r);
            // The converted loss needs both unit system 1 and a conversion function; otherwise the
            // loss is written in psi.
            if (u.unitSystem == 1 && u.deviceLossFromPsi)
                b[1] = FormatNumber(u.deviceLossFromPsi(r.ResultDeviceLoss), "###0.00", dc) + " " + u.deviceLossUnit;
            else
                b[1] = FormatNumber(r.ResultDeviceLoss, "###0.00", dc) + " psi";
        }
        a[2] = fmt(S::Elevation, r.ResultBegElevation, "###0.00", "###0.00");
        b[2] = fmt(S::Elevation, r.ResultEndElevation, "###0.00", "###0.00");
        a[3] = fmt(S::FlowRate, r.ResultBegSprinklerFlow, "#0.00", "###0.00");
        b[3] = fmt(S::FlowRate, r.ResultEndSprinklerFlow, "#0.00", "###0.00");
        // Pressures gain a third decimal when converted, while the diameters and the single
        // lengths below lose theirs.
        a[4] = fmt(S::ResidualPressure, r.ResultBegPressure, "###0.00", "###0.000");
        b[4] = fmt(S::ResidualPressure, r.ResultEndPressure, "###0.00", "###0.000");
        a[6] = fmt(S::FlowRate, r.ResultFlowRate, "###0.00", "###0.00");
        b[9] = fmt(S::ResidualPressure, r.ResultElevationPressure, "###0.000", "###0.000");
        c[9] = fmt(S::ResidualPressure, r.ResultVelocityPressure, "###0.000", "###0.000");
        // Cells a device should show must be set above this point. Its elevation and velocity
        // pressures are, so column 9 is partly filled, while columns 5, 7 and 8 stay empty.
        if (device) continue;  // no diameters, velocity, friction, fittings or lengths
        a[5] = fmt(S::SolDia, r.ResultNominalDiameter, "###0.000", "###0.00");
        b[5] = fmt(S::SolDia, r.ResultInsideDiameter, "###0.000", "###0.00");
        c[5] = FormatNumber(r.ResultCValue, "###0.00", dc);
        b[6] = fmt(S::SolVelocity, r.ResultVelocity, "###0.00", "###0.00");
        // The loss per foot has its own selector, whereas the total friction loss in column 9
        // follows the pressure unit.
        a[7] = fmt(S::Loss, r.ResultFrictionLossPerFoot, "###0.00000", "###0.00000");
        b[7] = Trim(r.ResultStdFittings);
        c[7] = FormatNumber(r.ResultPipeType, "##", dc);
        a[8] = fmt(S::Elevation, r.ResultLength, "###0.000", "###0.00");
        b[8] = fmt(S::Elevation, r.ResultFittingLength, "###0.000", "###0.00");
        c[8] = fmt(S::Elevation, r.ResultTotalLength, "###0.00", "###0.00");
        a[9] = fmt(S::ResidualPressure, r.ResultFrictionLoss, "###0.000", "###0.000");
    }
    return cells;
}

}  // namespace quella::calc
