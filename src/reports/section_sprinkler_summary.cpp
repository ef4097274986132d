// The sprinkler output table by area group and the output summary.
#include <cctype>

#include "engine/solver_state.h"
#include "project/areagroups.h"
#include "project/numbers.h"
#include "reports/report_frame.h"
#include "reports/report_sections.h"

namespace quella {

// Prints the flowing nodes by group from A to Z, then those without a group letter, then the grand
// totals. A node carrying both A and B is listed and summed under each of them, and so enters the
// grand totals twice.
void ComposeSprinklerOutputSection(ReportContext& ctx)
{
    const Project& p = ctx.project;
    auto& c = ctx.canvas;
    const std::string& d = ctx.DischargeWord;
    ctx.CurrentTableSection = SectionOutputSprinkler;
    OpenSection(ctx, "Fire " + d + " Output Data");
    const int peaking = p.CalculationData.AutomaticPeaking;
    if (peaking == 0)
        SectionTitleBar(ctx, "Overall " + d + " Output Data" + ctx.InputsChangedNote);
    else if (peaking == 1)
        SectionTitleBar(ctx, "Group " + ctx.CurrentPeakGroup + " Peak " + d + " Output Data" + ctx.InputsChangedNote);
    BeginBody(ctx);
    const TableHeading heading = SprinklerOutputHeading(ctx);
    PrintHeading(ctx, heading, "|||||||||;");
    const char* subtotal = "<+6400|>+1280|>+1280|>+1280";

    // The flowing-node rule of the output sums: K above 0 and a flow (so lists and totals agree).
    auto flowing = [&](int i) { return p.NodeTable[i].KFactor > 0 && p.NodeTable[i].SprinklerFlow != 0; };
    // Builds one table row and also adds the node's area and flow to the caller's sums, so it must
    // be called exactly once per printed row. The sums are in display units because they use the
    // same record as the row.
    auto rowOf = [&](int i, const std::string& letter, double& area, double& flow) {
        const NodeRecord& n = p.NodeTable[i];
        const NodeRecord& v = ctx.Si() ? ctx.ReportNodeTable[i] : n;
        area += v.Area;
        flow += v.SprinklerFlow;
        return ctx.Fmt(n.NodeNumber == InflowNodeNumber ? p.RealFirstInflowNodeNumber : n.NodeNumber, "##0") + "|" +
               letter + "|" + ctx.Fmt(v.KFactor, "##0.00") + "|" + ctx.Fmt(v.Elevation, "##0.00") + "|" +
               ctx.Fmt(v.Pressure, "##0.00") + "|" + ctx.Fmt(v.Area, "##0.00") + "|" +
               ctx.Fmt(SafeDivide(v.SprinklerFlow, v.Area), "##0.000") + "|" + ctx.Fmt(v.SprinklerFlow, "##0.00") + ";";
    };
    // The density is total flow over total area, not the mean of the row densities. Rows of 20
    // over 100 and 20 over 50 give 40 / 150 = 0.267, where the mean would be 0.300. The caller
    // passes the row ending, so a subtotal can be followed by an empty row and the last total is
    // not.
    auto sums = [&](const std::string& label, double area, double flow, const char* end) {
        return label + "|" + ctx.Fmt(area, "##0.00") + "|" + ctx.Fmt(SafeDivide(flow, area), "##0.000") + "|" +
               ctx.Fmt(flow, "##0.00") + end;
    };

    double allArea = 0, allFlow = 0;
    // Each letter scans the whole node table again, which puts the groups in alphabetical order
    // and keeps the nodes of a group in table order.
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        std::string rows;
        double area = 0, flow = 0;
        for (int i = 1; i <= p.NodeCount; ++i) {
            // A working copy, because PopGroupLetter takes letters off the string until it returns
            // an empty one.
            std::string groups = p.NodeTable[i].AreaGroup.str();
            while (true) {
                const std::string popped = PopGroupLetter(groups);
                if (popped.empty()) break;
                // A lower-case letter joins the upper-case group, but the row shows it as entered.
                // The cast to unsigned char is needed because toupper is undefined for negative
                // char values.
                if (std::toupper(static_cast<unsigned char>(popped[0])) == letter && flowing(i))
                    rows += rowOf(i, popped, area, flow);
            }
        }
        // A group without flowing nodes prints neither table nor subtotal, and its zero sums leave
        // the totals unchanged.
        if (!rows.empty()) {
            c.settings.tableBorder = 1;
            c.AddTable(heading.format, "", rows);
            c.settings.tableBorder = 0;
            c.AddTable(subtotal, "", sums(std::string("Sub Totals For Group ") + letter, area, flow, ";;"));
        }
        allArea += area;
        allFlow += flow;
    }
    std::string rows;
    double area = 0, flow = 0;
    // Picks up the flowing nodes that the letter loop cannot reach because they carry no group
    // letter.
    for (int i = 1; i <= p.NodeCount; ++i)
        if (flowing(i) && !HasGroupLetter(p.NodeTable[i].AreaGroup.str())) rows += rowOf(i, "", area, flow);
    if (!rows.empty()) {
        c.settings.tableBorder = 1;
        c.AddTable(heading.format, "", rows);
        // The flag must be read after the rows are added and before it is cleared. A value of -1
        // gives the subtotal border 2 instead of 0.
        c.settings.tableBorder = ctx.ContinuedHeadingDrawn == -1 ? 2 : 0;
        ctx.ContinuedHeadingDrawn = 0;
        c.AddTable(subtotal, "", sums("Sub Totals For Non-Group", area, flow, ";;"));
    }
    // The totals add the unrounded sums, so the last printed digit can differ from adding up the
    // printed subtotals.
    allArea += area;
    allFlow += flow;
    c.settings.tableBorder = 2;
    c.AddTable(subtotal, "", sums("Totals For All Groups", allArea, allFlow, ";"));
    ctx.CurrentTableSection.clear();
}

// Prints one page of four titled blocks: the most demanding node, the discharge summary, velocity
// and imbalance, and the network as a whole. Averages, volume and total demand are worked out in
// US units first and converted only before printing. Values taken from the report's own records
// are already in display units and must not be converted again.
void ComposeOutputSummarySection(ReportContext& ctx)
{
    const Project& p = ctx.project;
    auto& c = ctx.canvas;
    const bool si = ctx.Si();
    const std::string& D = ctx.DischargeWord;
    const SystemDataRecord& sd = p.SystemData;
    const CalculationRecord& cd = p.CalculationData;
    // Both layouts add up to 10300, so the blocks share one right edge. A change to one column
    // needs an equal change in another.
    const char* wide = "<5500|>+1000|<+3800";
    const char* narrow = "<5400|>+1000|<+3900";
    auto row = [](const std::string& label, const std::string& value, const std::string& unit) {
        return label + "|" + value + "|" + unit + ";";
    };
    auto subHeading = [&](const std::string& title, bool defaults) {
        if (defaults) {
            c.settings.lineSpacing = ctx.options.LineSpacing;
            SetDrawingDefaults(ctx);
        }
        SectionTitleBar(ctx, title);
        BeginBody(ctx);
    };

    PrintPageHeader(ctx);
    SetMainHeaderFont(ctx);
    c.settings.lineSpacing = ctx.options.LineSpacing;
    SetDrawingDefaults(ctx);
    MainTitleBar(ctx, "Fire " + D + " Output Summary" + ctx.InputsChangedNote);

    const double A = sd.AreaOfSprinklerOperation;
    // 1.3 for a dry system, exactly "Dry" when trimmed.
    const float f = PrintedText(sd.SprinklerSystemType) == "Dry" ? 1.3f : 1.0f;
    const int N = cd.FlowingSprinklers;
    const double Qs = cd.SprinklerFlow;
    const float fA = static_cast<float>(f * A);
    // Each divisor is tested first, and a zero one leaves the result at 0. For a dry system with
    // 1500 ft², 300 gpm and 15 sprinklers, the average density is 0.2 and the adjusted one 300 /
    // 1950 = 0.154. Area per sprinkler is 100, adjusted 130, and flow per sprinkler is 20.
    double average = A != 0 ? Qs / A : 0;
    // Stays 0 for a system that is not dry; the rows that use it are then left out.
    double adjusted = (A != 0 && f != 1.0f && fA != 0) ? Qs / fA : 0;
    double adjustedArea = (A != 0 && f != 1.0f && N != 0) ? A * f / N : 0;
    double areaPer = N != 0 ? A / N : 0;
    double flowPer = N != 0 ? Qs / N : 0;
    double totalDemand = cd.SprinklerFlow + cd.NonSprinklerFlow;
    double volume = 0;
    for (int j = 1; j <= p.CalcPipeCount; ++j) {
        const CalcPipeRecord& r = p.CalcPipes[j];
        // A record whose begin node text is empty is not counted as a pipe and adds no volume.
        if (r.BegNode.bytes()[0] == '\0') continue;
        const double dd = r.InsideDiameter;
        // Diameter in inches becomes a cross-section in square feet, then cubic feet over the
        // length, then gallons at 7.48052 per cubic foot. A 4 inch pipe of 100 feet gives 8.727
        // cubic feet, or 65.28 gallons.
        volume += (dd * dd * 3.14159265 / 144) * r.Length / 4 * 7.48052;
    }

    subHeading("Hydraulically Most Demanding " + D + " Node", true);
    // Measured values print from here, while the node number and the mode flags are still read
    // from the project's record.
    const CalculationRecord& cv = si ? ctx.ReportCalculationData : cd;
    c.AddTable(
        wide, "",
        row("HMD " + D + " Node Number:", ctx.Fmt(cd.HMDNode, "##0"), "") +
            row("HMD Actual Residual Pressure:", ctx.Fmt(cv.HMDResidualPressure, "##0.00"), ctx.Unit("psi", "kPa")) +
            row("HMD Actual GPM:", ctx.Fmt(cv.HMDFlow, "##0.00"), ctx.Unit("gpm", "Lpm")));

    bool dry = A != 0 && f != 1.0f;
    // These figures were computed above from US values, so they need converting here, unlike the
    // ones read from the report's records.
    if (si) {
        areaPer = ctx.ToDisplay("Area", "ft²", areaPer);
        flowPer = ctx.ToDisplay("Volumetric_Flow", "gpm", flowPer);
        average = ctx.ToDisplay("Flow_Density", "gpm/ft²", average);
        dry = f != 1.0f;
        if (dry) {
            adjusted = ctx.ToDisplay("Flow_Density", "gpm/ft²", adjusted);
            adjustedArea = ctx.ToDisplay("Area", "ft²", adjustedArea);
        }
    }
    subHeading(D + " Summary", false);
    const SystemDataRecord& sv = si ? ctx.ReportSystemData : sd;
    const std::string area = ctx.Unit("ft²", "m²"), density = ctx.Unit("gpm/ft²", "Lpm/m²"),
                      gpm = ctx.Unit("gpm", "Lpm");
    // The block is sent as several tables so that the rows for a dry system can be slipped in
    // between the common ones.
    c.AddTable(wide, "",
               row(D + " System Type:", sd.SprinklerSystemType.str(), "") +
                   row("Specified Area Of Application:", ctx.Fmt(sv.AreaOfSprinklerOperation, "##0.00"), area));
    if (dry)
        c.AddTable(wide, "",
                   row("Adjusted Area Of Application:",
                       ctx.Fmt(static_cast<float>(sv.AreaOfSprinklerOperation * f), "##0.00"), area));
    c.AddTable(wide, "",
               row("Minimum Desired Density:", ctx.Fmt(sv.MinimumDesiredDensity, "##0.000"), density) +
                   row("Application Average Density:", ctx.Fmt(average, "##0.000"), density));
    if (dry)
        c.AddTable(
            wide, "",
            row("Application Adjusted Density (not required by NFPA 13):", ctx.Fmt(adjusted, "##0.000"), density));
    c.AddTable(wide, "", row("Application Average Area Per " + D + ":", ctx.Fmt(areaPer, "##0.00"), area));
    if (dry)
        c.AddTable(
            wide, "",
            row("Adjusted Area Per " + D + " (not required by NFPA 13):", ctx.Fmt(adjustedArea, "##0.00"), area));
    c.AddTable(wide, "",
               row(D + " Flow:", ctx.Fmt(cv.SprinklerFlow, "##0.00"), gpm) +
                   row("Average " + D + " Flow:", ctx.Fmt(flowPer, "##0.00"), gpm));

    subHeading("Flow Velocity And Imbalance Summary", false);
    // Names a pipe by its two end nodes. An index outside 1 to the pipe count, such as 0 when no
    // pipe was recorded, gives "0 - 0" without touching the pipe list.
    auto ends = [&](int index) {
        if (index < 1 || index > p.CalcPipeCount) return std::string("0 - 0");
        auto node = [&](const FixedText<6>& t) {
            // The inflow node is shown by its real number; other node values are rounded to a
            // whole number before printing.
            const double v = NodeTextValue(t);
            return std::to_string(
                static_cast<long>(v == InflowNodeNumber ? p.RealFirstInflowNodeNumber : RoundHalfEven(v)));
        };
        return node(p.CalcPipes[index].BegNode) + " - " + node(p.CalcPipes[index].EndNode);
    };
    // The maximum wins when both flags are -1. With neither set the label stays empty, but the row
    // and its value still print.
    std::string label;
    if (cd.UseMaxImbalance == -1)
        label = "Allowable Maximum Nodal Pressure Imbalance:";
    else if (cd.UseAverageImbalance == -1)
        label = "Allowable Average Nodal Pressure Imbalance:";
    double velocity = ctx.Velocity.maxVelocity, vp = ctx.Velocity.maxVelocityPressure, allow = ctx.AllowableImbalance;
    // The first two are pressures and the last two flows, so each pair needs its own conversion.
    // Working on a copy leaves the project's values in US units.
    double imb[4] = {p.FinalImbalances[0], p.FinalImbalances[1], p.FinalImbalances[2], p.FinalImbalances[3]};
    if (si) {
        velocity = ctx.ToDisplay("Velocity", "ft/sec", velocity);
        vp = ctx.ToDisplay("Pressure_drop", "psi", vp);
        allow = ctx.ToDisplay("Pressure_drop", "psi", allow);
        imb[0] = ctx.ToDisplay("Pressure_drop", "psi", imb[0]);
        imb[1] = ctx.ToDisplay("Pressure_drop", "psi", imb[1]);
        imb[2] = ctx.ToDisplay("Volumetric_Flow", "gpm", imb[2]);
        imb[3] = ctx.ToDisplay("Volumetric_Flow", "gpm", imb[3]);
    }
    const std::string psi = ctx.Unit("psi", "kPa");
    c.AddTable(narrow, "",
               row("Maximum Flow Velocity ( In Pipe " + ends(ctx.Velocity.maxVelocityPipe) + " )",
                   ctx.Fmt(velocity, "##0.00"), ctx.Unit("ft/sec", "m/sec")) +
                   row("Maximum Velocity Pressure ( In Pipe " + ends(ctx.Velocity.maxVelocityPressurePipe) + " )",
                       ctx.Fmt(vp, "##0.00"), psi) +
                   ";" + row(label, ctx.Fmt(allow, "##0.0000"), psi) +
                   row("Actual Maximum Nodal Pressure Imbalance:", ctx.Fmt(imb[0], "##0.0000"), psi) +
                   row("Actual Average Nodal Pressure Imbalance:", ctx.Fmt(imb[1], "##0.0000"), psi) +
                   row("Actual Maximum Nodal Flow Imbalance:", ctx.Fmt(imb[2], "##0.0000"), gpm) +
                   row("Actual Average Nodal Flow Imbalance:", ctx.Fmt(imb[3], "##0.0000"), gpm));

    if (si) volume = ctx.units.ConvertValue("Volume", "gal", "L", volume);
    // The inflow pressure: the last solve's less the pump's constant boost, else as entered.
    double inflow =
        ctx.InflowSupplyPressureKnown ? ctx.InflowSupplyPressure - ctx.PumpDeviceLoss : cd.InflowResidualPressure[0];
    // The pump boost has been subtracted by now, so the conversion applies to the finished inflow
    // pressure. Converting earlier would mix kPa with psi.
    if (si) {
        totalDemand = ctx.ToDisplay("Volumetric_Flow", "gpm", totalDemand);
        inflow = ctx.ToDisplay("Pressure_drop", "psi", inflow);
    }
    c.settings.lineSpacing = ctx.options.LineSpacing;
    SetDrawingDefaults(ctx);
    subHeading("Overall Network Summary", false);
    // The flowing count printed here is the context's own, while the averages above divide by the
    // count in the calculation record. A lone semicolon in the text leaves an empty row between
    // groups of figures.
    std::string body = row("Number Of Unique Pipe Sections:", ctx.Fmt(p.CalcPipeCount, "##0"), "") +
                       row("Number Of Flowing " + D + "s:", ctx.Fmt(ctx.FlowingSprinklerCount, "##0"), "") + ";" +
                       row("Pipe System Water Volume:", ctx.Fmt(volume, "##0.00"), ctx.Unit("gal", "L")) + ";" +
                       row(D + " Flow:", ctx.Fmt(cv.SprinklerFlow, "##0.00"), gpm) +
                       row(ctx.NonDischargeWord + " Flow:", ctx.Fmt(cv.NonSprinklerFlow, "##0.00"), gpm) +
                       row("Total System Demand Flow:", ctx.Fmt(totalDemand, "##0.00"), gpm) + ";";
    // The flags count as set at -1. Demand mode is tested first and prints the required pressure,
    // supply mode prints the inflow pressure worked out above, and with neither set the table ends
    // at the total demand.
    if (cd.DemandMode == -1) {
        body += row("Minimum Required Residual Pressure At System Inflow Node:",
                    ctx.Fmt(cv.RequiredResidualPressure, "##0.00"), psi);
        body += row("Demand Flow At System Inflow Node:", ctx.Fmt(cv.DemandFlow, "##0.00"), gpm);
    } else if (cd.SupplyMode == -1) {
        body += row("Specified Residual Pressure At System Inflow Node:", ctx.Fmt(inflow, "##0.00"), psi);
        body += row("Demand Flow At System Inflow Node:", ctx.Fmt(cv.DemandFlow, "##0.00"), gpm);
    }
    c.AddTable(narrow, "", body);
}

// Puts a single paragraph under the usual output title. It reads no calculation results, so it can
// run when there are none.
void ComposeNoResultsSection(ReportContext& ctx)
{
    ctx.CurrentTableSection.clear();
    OpenSection(ctx, "Fire " + ctx.DischargeWord + " Output Data");
    SectionTitleBar(ctx, "No Calculation Results");
    BeginBody(ctx);
    ctx.canvas.Paragraph(NoResultsText);
}

}  // namespace quella
