/*
 * Prints the pipe output section: a heading, then one block for each pipe result, taken in index
 * order from 1. A block is a table with the begin-node and end-node rows, a second table with
 * material figures, and warning rows where a limit is exceeded. Under SI the measured values come
 * from the report's converted records, while node numbers, fittings and the C value are read from
 * the project's record in both unit systems. The canvas settings are shared by these calls, so
 * each table's border has to be set just before that table is added.
 */
#include <map>

#include "engine/solver_state.h"
#include "project/numbers.h"
#include "reports/report_frame.h"
#include "reports/report_sections.h"

namespace quella {

void ComposePipeOutputSection(ReportContext& ctx)
{
    Project& p = ctx.project;
    auto& c = ctx.canvas;
    const bool si = ctx.Si();
    // Set before the section opens and cleared on the last line, so the name stands for as long as
    // this section draws.
    ctx.CurrentTableSection = SectionOutputPipeData;
    OpenSection(ctx, "Fire " + ctx.DischargeWord + " Output Data");
    const int peaking = p.CalculationData.AutomaticPeaking;
    // A value other than 0 or 1 prints no title bar, but the heading and the pipes still follow.
    if (peaking == 0)
        SectionTitleBar(ctx, "Overall Pipe Output Data" + ctx.InputsChangedNote);
    else if (peaking == 1)
        SectionTitleBar(ctx, "Group " + ctx.CurrentPeakGroup + " Peak Pipe Output Data" + ctx.InputsChangedNote);
    BeginBody(ctx);
    const TableHeading heading = PipeOutputHeading(ctx);
    PrintHeading(ctx, heading);
    const char* materialLayout = ">+740|^+3210|>+1070|>+1100|>+1070|>+1070|>+1070|>+1070";
    const char* warningLayout = "+340|<+10000";

    // The last node record of a number counts; none gives 0.
    std::map<int, double> nonSprinklerFlows;
    for (int i = 1; i <= p.NodeCount; ++i)
        nonSprinklerFlows[p.NodeTable[i].NodeNumber] = p.NodeTable[i].NonSprinklerFlow;
    // Looks up with find instead of the index operator, so asking for an unknown node adds no
    // entry to the map.
    auto nonSprinkler = [&](int node) {
        auto it = nonSprinklerFlows.find(node);
        return it == nonSprinklerFlows.end() ? 0.0 : it->second;
    };
    // Limits and compared values are both cut to float, so a pipe that equals its limit to float
    // precision gives no warning.
    const float vmax = static_cast<float>(si ? ctx.ReportCalculationData.MaxAllowableWaterVelocity
                                             : p.CalculationData.MaxAllowableWaterVelocity);
    const float fmax = static_cast<float>(si ? ctx.ReportCalculationData.MaxAllowableFrictionLoss
                                             : p.CalculationData.MaxAllowableFrictionLoss);
    // Scales the loss per unit of length to the loss over 100 feet, which is 30.48 metres: 0.05
    // psi per foot becomes 5.
    const double factor = si ? 30.48 : 100;

    // Index 0 is skipped, and a result list shorter than the count ends the loop early. Under SI
    // the converted list is read at the same index, so it must reach as far.
    for (int i = 1; i <= p.CalcPipeCount && i < static_cast<int>(p.PipeResults.size()); ++i) {
        const PipeResultRecord& r = p.PipeResults[i];
        const PipeResultRecord& v = si ? ctx.ReportPipeResults[i] : r;
        std::string fittings = Trim(r.ResultStdFittings);
        if (fittings.empty()) fittings = "-----";
        std::string body;
        const bool device = r.ResultKind == 2;
        if (!device) {
            // These flows are held in gpm and must be converted before they are added to the
            // sprinkler flow, which is already in display units. A sprinkler flow of 20 and
            // another flow of 5 print as 25.00.
            double begFlow = nonSprinkler(r.ResultBegNode), endFlow = nonSprinkler(r.ResultEndNode);
            if (si) {
                begFlow = ctx.ToDisplay("Volumetric_Flow", "gpm", begFlow);
                endFlow = ctx.ToDisplay("Volumetric_Flow", "gpm", endFlow);
            }
            body = ";" + ctx.Fmt(r.ResultBegNode, "##0") + "|" + ctx.Fmt(v.ResultBegKFactor, "##0.00") + "|" +
                   ctx.Fmt(v.ResultBegElevation, "##0.00") + "|" +
                   ctx.Fmt(v.ResultBegSprinklerFlow + begFlow, "##0.00") + "|" +
                   ctx.Fmt(v.ResultBegPressure, "##0.00") + "|" + ctx.Fmt(v.ResultNominalDiameter, "##0.00") + "|" +
                   ctx.Fmt(v.ResultFlowRate, "##0.00") + "|" + ctx.Fmt(v.ResultFrictionLossPerFoot, "##0.00000") + "|" +
                   ctx.Fmt(v.ResultLength, "##0.00") + "|" + ctx.Fmt(v.ResultFrictionLoss, "##0.000") + ";";
            // The ten cells match the begin-node row, so each column stacks two values: nominal
            // over inside diameter, flow over velocity, friction loss per foot over fittings, pipe
            // length over fitting length.
            body +=
                ctx.Fmt(r.ResultEndNode, "##0") + "|" + ctx.Fmt(v.ResultEndKFactor, "##0.00") + "|" +
                ctx.Fmt(v.ResultEndElevation, "##0.00") + "|" + ctx.Fmt(v.ResultEndSprinklerFlow + endFlow, "##0.00") +
                "|" + ctx.Fmt(v.ResultEndPressure, "##0.00") + "|" + ctx.Fmt(v.ResultInsideDiameter, "##0.000") + "|" +
                ctx.Fmt(v.ResultVelocity, "##0.00") + "|" + fittings + "|" + ctx.Fmt(v.ResultFittingLength, "##0.00") +
                "|" + ctx.Fmt(v.ResultElevationPressure, "##0.000") + ";";
        } else {
            body = ";";
            // The device of the run's calculation pipe between the two nodes.
            auto shown = [&](const FixedText<6>& t) {
                // Brings a pipe's inflow node to its real number first, because the match below
                // compares against the node numbers in the result.
                const double n = NodeTextValue(t);
                return n == InflowNodeNumber ? double(p.RealFirstInflowNodeNumber) : n;
            };
            for (int k = 1; k <= p.CalcPipeCount && k < static_cast<int>(p.CalcPipes.size()); ++k) {
                const CalcPipeRecord& pipe = p.CalcPipes[k];
                const double b = shown(pipe.BegNode), e = shown(pipe.EndNode);
                // The pipe may have been entered in the opposite direction to the result, so both
                // orders count as a match.
                const bool match =
                    (b == r.ResultBegNode && e == r.ResultEndNode) || (b == r.ResultEndNode && e == r.ResultBegNode);
                // The range test needs the device materials to have neighbouring values. A new one
                // inside the range would be labelled "Fire Pump" below unless it gets its own
                // case. The loop has no break, so two devices between the same nodes print two
                // rows.
                if (!match || pipe.Material < MaterialMeter || pipe.Material > MaterialFirePump) continue;
                const std::string label = pipe.Material == MaterialMeter               ? "Meter"
                                          : pipe.Material == MaterialBackflowPreventer ? "Backflo Prev"
                                          : pipe.Material == MaterialNamedDevice       ? p.CpldShortAbbreviation
                                                                                       : "Fire Pump";
                body += ctx.Fmt(r.ResultBegNode, "##0") + "|" + label + "|" + ctx.Fmt(v.ResultBegElevation, "##0.00") +
                        "||" + ctx.Fmt(v.ResultBegPressure, "##0.00") + "||" + ctx.Fmt(v.ResultFlowRate, "##0.00") +
                        "|||;";
            }
            // Added once after the loop, so the end node and the device loss print even when no
            // calculation pipe matched.
            body += ctx.Fmt(r.ResultEndNode, "##0") + "|" + ctx.Fmt(v.ResultDeviceLoss, "##0.00") +
                    (si ? " kPa" : " psi") + "|" + ctx.Fmt(v.ResultEndElevation, "##0.00") + "||" +
                    ctx.Fmt(v.ResultEndPressure, "##0.00") + "|||||;";
        }
        c.settings.tableBorder = 0;
        c.AddTable(heading.format, "", body);
        ctx.ContinuedHeadingDrawn = 0;

        // A description list that is too short gives a blank cell instead of a read past its end.
        const std::string material =
            device
                ? "||||||||;"
                : "|" +
                      Trim(i < static_cast<int>(ctx.ResultMaterialDescriptions.size())
                               ? ctx.ResultMaterialDescriptions[i]
                               : std::string()) +
                      "||" + ctx.Fmt(r.ResultCValue, "##0") + "||" + ctx.Fmt(r.ResultPipeType, "##0") + "|" +
                      ctx.Fmt(v.ResultTotalLength, "##0.00") + "|" + ctx.Fmt(v.ResultVelocityPressure, "##0.000") + ";";
        const float velocity = static_cast<float>(v.ResultVelocity);
        const float friction = static_cast<float>(factor * v.ResultFrictionLossPerFoot);
        // A limit of 0 turns the check off, and devices are not checked.
        const bool velocityWarning = !device && vmax > 0 && velocity > vmax;
        const bool frictionWarning =
            !device && fmax > 0 && friction > fmax && p.CalculationData.WarnNonAutosizedFrictionLoss != 0;
        // Border 1 goes to whichever table ends the block. With both warnings the borders run 0,
        // 0, 1; with none the material table itself gets 1.
        c.settings.tableBorder = (velocityWarning || frictionWarning) ? 0 : 1;
        c.AddTable(materialLayout, "", material);
        if (velocityWarning) {
            c.settings.tableBorder = frictionWarning ? 0 : 1;
            c.AddTable(warningLayout, "", "|WARNING: Maximum velocity exceeded for this pipe;");
        }
        if (frictionWarning) {
            c.settings.tableBorder = 1;
            c.AddTable(warningLayout, "", "|WARNING: Maximum friction loss exceeded for this pipe;");
        }
        // Keep the next block together.
        const double limit = GetPrintableHeight(ctx) + 600;
        // With 900 or less left before the limit, the position jumps to the limit. For a limit of
        // 15000, a block ending at 14100 jumps and one ending at 14099 stays.
        if (c.CurrentY + 900 >= limit) c.CurrentY = limit;
    }
    ctx.CurrentTableSection.clear();
}

}  // namespace quella
