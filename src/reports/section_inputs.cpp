// The input tables: nodes, pipes and the fire pump's curve.
#include <map>
#include <vector>

#include "engine/solver_state.h"
#include "project/numbers.h"
#include "project/pipelibrary.h"
#include "project/pumpdatabase.h"
#include "reports/report_frame.h"
#include "reports/report_prepare.h"
#include "reports/report_sections.h"

namespace quella {

// Prints one row per node of the built table. The inflow node is shown under its real number, so
// its row is formed first and held back until a larger node number comes up. That puts it in
// numeric place as long as the table ascends: with nodes 3, 8 and 10000 and a real number of 5,
// the rows come out as 3, 5, 8.
void ComposeNodeInputSection(ReportContext& ctx)
{
    const Project& p = ctx.project;
    auto& c = ctx.canvas;
    // Stays set while the table runs and is cleared at the end of the function; a return added in
    // between would leave it set for the next section.
    ctx.CurrentTableSection = SectionInputNodeData;
    OpenSection(ctx, "Fire " + ctx.DischargeWord + " Input Data");
    SectionTitleBar(ctx, "Node Input Data" + ctx.InputsChangedNote);
    BeginBody(ctx);
    const TableHeading heading = NodeInputHeading(ctx);
    PrintHeading(ctx, heading);

    // Without built tables there are no rows to print.
    const int count = p.NodeCount;
    const int inflowReal = p.RealFirstInflowNodeNumber;
    std::string held;
    auto rowOf = [&](int i) {
        const NodeRecord& n = p.NodeTable[i];
        // v supplies the printed figures in display units, while the tests on the kind of node
        // stay on the US record n.
        const NodeRecord& v = ctx.Si() ? ctx.ReportNodeTable[i] : n;
        const int shown = n.NodeNumber == InflowNodeNumber ? inflowReal : n.NodeNumber;
        const std::string groups = JoinGroupLetters(n.AreaGroup.str());
        std::string cells = ctx.Fmt(shown, "##0") + "|";
        // A positive K-factor decides first: such a node prints as a discharge with zero in the
        // last column, whatever NonSprinklerFlow it carries. Other nodes show N/A for K and their
        // own flow.
        if (n.KFactor > 0) {
            cells += ctx.DischargeWord + "|" + groups + "|" + ctx.Fmt(v.KFactor, "##0.00") + "|" +
                     ctx.Fmt(v.Pressure, "##0.00") + "|" + ctx.Fmt(v.Elevation, "##0.00") + "|0" + ctx.DecimalChar() +
                     "00";
        } else {
            cells += (n.NonSprinklerFlow > 0 ? ctx.NonDischargeWord : std::string("No Discharge")) + "|" + groups +
                     "|N/A|" + ctx.Fmt(v.Pressure, "##0.00") + "|" + ctx.Fmt(v.Elevation, "##0.00") + "|" +
                     ctx.Fmt(v.NonSprinklerFlow, "##0.00");
        }
        return ";" + cells + ";";
    };
    auto print = [&](const std::string& row) {
        // The first row after a continued heading gets border 3, all others 1. The mark is cleared
        // before the row is added, so a -1 set while adding it would still hold for the next row.
        c.settings.tableBorder = ctx.ContinuedHeadingDrawn == -1 ? 3 : 1;
        ctx.ContinuedHeadingDrawn = 0;
        c.AddTable(heading.format, "", row);
    };
    for (int i = 1; i <= count; ++i)
        if (p.NodeTable[i].NodeNumber == InflowNodeNumber) held = rowOf(i);
    for (int i = 1; i <= count; ++i) {
        const NodeRecord& n = p.NodeTable[i];
        if (n.NodeNumber == InflowNodeNumber) continue;
        if (!held.empty() && n.NodeNumber > inflowReal) {
            print(held);
            held.clear();
        }
        print(rowOf(i));
    }
    // No node had a number above the real inflow number, so the held row goes last.
    if (!held.empty()) print(held);
    ctx.CurrentTableSection.clear();
}

// Prints one row per calculation pipe. Node numbers follow the input row where there is one, while
// material, sizes and lengths come from the pipe's record. Without calculation pipes only the
// title and the heading appear.
void ComposePipeInputSection(ReportContext& ctx)
{
    Project& p = ctx.project;
    auto& c = ctx.canvas;
    ctx.CurrentTableSection = SectionInputPipeData;
    OpenSection(ctx, "Fire " + ctx.DischargeWord + " Input Data");
    SectionTitleBar(ctx, "Pipe Input Data" + ctx.InputsChangedNote);
    BeginBody(ctx);
    const TableHeading heading = PipeInputHeading(ctx);
    PrintHeading(ctx, heading);

    // The tables carry the first inflow node as 10000, the rows as entered
    // carry its real number (or 10000 once a build numbered them): both are
    // matched and shown under the real number.
    auto real = [&](double v) { return v == InflowNodeNumber ? double(p.RealFirstInflowNodeNumber) : v; };
    auto shownNode = [&](const std::string& text) { return ctx.Fmt(real(NodeTextValue(text)), "##0"); };
    // The run's pipes in the order of the rows that name them, each shown as
    // its row writes it; a pipe no row names any more as its record does.
    bool autosized = false;
    // Smaller number first, so 12 to 7 and 7 to 12 both give (7, 12).
    auto key = [](double a, double b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
    // The first result between two nodes, either way round.
    std::map<std::pair<double, double>, int> results;
    // Counting down lets the lowest index be written last and win: of results 4 and 9 between the
    // same nodes, 4 remains. The start is held to the size of PipeResults, and with an empty list
    // it is -1, so the loop does not run.
    for (int i = std::min<int>(p.CalcPipeCount, static_cast<int>(p.PipeResults.size()) - 1); i >= 1; --i)
        results[key(p.PipeResults[i].ResultBegNode, p.PipeResults[i].ResultEndNode)] = i;
    if (p.CalcPipeCount > 0) {
        for (const RunPipe& run : RunPipeOrder(p)) {
            const int j = run.pipe;
            const CalcPipeRecord& r = p.CalcPipes[j];
            const PipeDataRow* row = run.row != 0 ? &p.PipeDataRows[run.row] : nullptr;
            const std::string rb = row ? Trim(row->BegNode) : PrintedText(r.BegNode);
            const std::string re = row ? Trim(row->EndNode) : PrintedText(r.EndNode);
            const double b = real(NodeTextValue(rb)), e = real(NodeTextValue(re));
            const CalcPipeRecord& v = ctx.Si() ? ctx.ReportCalcPipes[j] : r;
            const int m = r.Material;
            std::string text = ";" + shownNode(rb) + "|" + shownNode(re) + "|";
            // The material number picks the form of the row: a library pipe with size, lengths and
            // C, a device with its name and loss, or just the two nodes with empty cells.
            if (m >= 1 && m <= PipeLibraryMaterials) {
                std::string description;
                if (ctx.Library) description = PrintedText(ctx.Library->Materials[m].Description);
                // No given diameter means the run sized the pipe. Its diameter gets a star, its
                // lengths print with one decimal instead of two, and the footnote follows the
                // table.
                const bool sized = r.DiameterGiven == 0;
                if (sized) autosized = true;
                const char* len = sized ? "##0.0" : "##0.00";
                // The C of this pipe's own result (the library's for a sized pipe).
                double cValue = r.CValue;
                // A result C of zero is passed over: a record with 120 shows 100 when its result
                // says 100, but stays at 120 when the result holds 0.
                if (auto res = results.find(key(b, e));
                    res != results.end() && p.PipeResults[res->second].ResultCValue != 0)
                    cValue = p.PipeResults[res->second].ResultCValue;
                text += description + "|" + ctx.Fmt(v.NominalDiameter, "##0.000") + (sized ? "*" : "") + "|" +
                        ctx.Fmt(r.PipeType, "##0") + "|" + Trim(r.StdFittings) + "|" + ctx.Fmt(v.Length, len) + "|" +
                        ctx.Fmt(v.FittingLength, len) + "|" + ctx.Fmt(v.TotalLength, len) + "|" +
                        ctx.Fmt(cValue, "##0") + ";";
            } else if (m >= MaterialMeter && m <= MaterialFirePump) {
                // The last arm takes whatever is left of the range, so a device number added
                // between the meter and the fire pump would print as a fire pump until it is named
                // here.
                const std::string name = m == MaterialMeter               ? "Meter"
                                         : m == MaterialBackflowPreventer ? "Backflo Prev"
                                         : m == MaterialNamedDevice       ? p.CpldName
                                                                          : "Fire Pump";
                // A run leaves the boost it found in a curve pump's loss; its row kept the curve mark.
                const bool onCurve = m == MaterialFirePump && (r.DeviceLoss == PumpCurveMarker || ctx.PumpOnCurve);
                const std::string loss = onCurve ? "" : ctx.Fmt(v.DeviceLoss, "##0.000");
                text += name + "|" + loss + "|" + (m == MaterialFirePump ? "Pump" : "Loss") + "|||||";
            } else {
                text += "|||||||;";
            }
            c.settings.tableBorder = ctx.ContinuedHeadingDrawn == -1 ? 3 : 1;
            ctx.ContinuedHeadingDrawn = 0;
            c.AddTable(heading.format, "", text);
        }
    }
    if (autosized) c.Paragraph("* Indicates the pipe section was autosized.");
    ctx.CurrentTableSection.clear();
}

// Prints the chosen pump's end nodes, name and five curve points. The section ends after its title
// bar when no pump was picked (-1), the database cannot be read, or the index does not fit it.
void ComposePumpCurveSection(ReportContext& ctx)
{
    const Project& p = ctx.project;
    auto& c = ctx.canvas;
    OpenSection(ctx, "Fire " + ctx.DischargeWord + " Input Data");
    SectionTitleBar(ctx, "Pump Curve Input Data" + ctx.InputsChangedNote);
    c.settings.tableBorder = 0;
    const int index = p.CalculationData.PumpListIndex;
    if (index == -1) return;
    // The pump the calculation window picked, by its place in the database.
    std::vector<PumpRecord> pumps;
    // The index is a place in a file that is read anew here, so it is checked against the list
    // just filled before it is used.
    if (!ReadPumpDatabase(PumpDatabasePath(ctx.ProgramFolder), pumps) || index < 0 ||
        index >= static_cast<int>(pumps.size()))
        return;
    const PumpRecord& record = pumps[static_cast<std::size_t>(index)];
    std::string pumpName = record.PumpName.str();
    // The fixed-length name may carry NULs; blanks in their place keep them out of the table text.
    for (char& ch : pumpName)
        if (ch == '\0') ch = ' ';
    BeginBody(ctx);
    auto shown = [&](const std::string& text) {
        const std::string t = Trim(text);
        return NodeTextValue(t) == InflowNodeNumber ? std::to_string(p.RealFirstInflowNodeNumber) : t;
    };
    // The first pipe with the pump material gives the end nodes. If there is none, these two rows
    // are left out and the name and curve still print.
    for (int j = 1; j <= p.CalcPipeCount; ++j) {
        const CalcPipeRecord& r = p.CalcPipes[j];
        if (r.Material != MaterialFirePump) continue;
        c.AddTable("<2000|<8800", "", "Pump Begin Node:|" + shown(r.BegNode.str()));
        c.AddTable("<2000|<8800", "", "Pump End Node:|" + shown(r.EndNode.str()));
        break;
    }
    c.AddTable("<2000|<8800", "", "Pump Name:|" + pumpName);
    c.Paragraph("");
    const std::string fu = ctx.Si() ? "L/min" : "gpm", pu = ctx.Si() ? "kPa" : "psi";
    // The curve comes from the database in US units, so it is converted here rather than taken
    // from a prepared copy. A value of zero prints as an empty cell: a point at 0 gpm and 80 psi
    // shows its pressure alone.
    for (int i = 1; i <= 5; ++i) {
        double flow = record.Flow[i - 1], pressure = record.Pressure[i - 1];
        if (ctx.Si()) {
            flow = ctx.ToDisplay("Volumetric_Flow", "gpm", flow);
            pressure = ctx.ToDisplay("Pressure_drop", "psi", pressure);
        }
        const std::string n = std::to_string(i);
        c.AddTable("<2000|<2000|<2000|<4800", "",
                   "Flow (" + fu + ") " + n + ":|" + (flow > 0 ? ctx.Fmt(flow, "Fixed") : "") + "|Pressure (" + pu +
                       ") " + n + ":|" + (pressure > 0 ? ctx.Fmt(pressure, "Fixed") : ""));
    }
}

}  // namespace quella
