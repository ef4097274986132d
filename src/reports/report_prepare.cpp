/*
 * Readies a project copy and a ReportContext for printing. TakeStoredResults and
 * RebuildReportTables settle which node and pipe tables the copy holds; the other functions read
 * those tables, so they have to come afterwards. RunPipeOrder pairs the calculation's pipes with
 * the rows the user entered, and RunPipeRows turns that order into printable rows.
 * PrepareReportFigures derives totals, pump ends and material texts, while ConvertResultsForReport
 * fills separate tables in display units and leaves the project's own figures unconverted. The
 * tables are counted from 1.
 */
#include "reports/report_prepare.h"

#include "reports/report_frame.h"

#include <map>
#include <set>

#include "engine/engine.h"
#include "engine/solver_state.h"
#include "project/calculation_results.h"
#include "project/messagesink.h"
#include "project/numbers.h"
#include "project/pipelibrary.h"
#include "project/projectfile.h"

namespace quella {

// Fills in answers from the working copy on disk when nothing was calculated this session. If the
// path is empty, is no regular file or cannot be read, `copy` keeps what it has.
void TakeStoredResults(Project& copy, const ProgramState& state, const ReportSession& session)
{
    if (!session.CalculatedThisSession && !session.WorkingCopyPath.empty()) {
        Project scratch;
        // Reading goes into a scratch project and a copied state, so a failed or partial read
        // reaches neither the caller's state nor `copy`.
        ProgramState scratchState = state;
        QuietMessageSink sink;
        std::error_code ec;
        if (std::filesystem::is_regular_file(session.WorkingCopyPath, ec) &&
            ReadProjectFile(scratch, scratchState, session.WorkingCopyPath, sink)) {
            // Tables and their counts move together, since later loops use the counts as bounds.
            // The input rows of `copy` are not replaced, which is why RunPipeOrder has to cope
            // with rows that no longer match the records.
            copy.NodeTable = std::move(scratch.NodeTable);
            copy.NodeCount = scratch.NodeCount;
            copy.CalcPipes = std::move(scratch.CalcPipes);
            copy.CalcPipeCount = scratch.CalcPipeCount;
            copy.PipeResults = std::move(scratch.PipeResults);
            copy.FinalImbalances = scratch.FinalImbalances;
            copy.RealFirstInflowNodeNumber = scratch.RealFirstInflowNodeNumber;
        }
    }
}

void RebuildReportTables(Project& copy, const ProgramState& state, Engine& engine)
{
    // Stands before both returns, so it runs even when the tables are kept.
    CopyActivePipeRowsForCalculation(copy);
    // A run's answers print on the network they were found on: its tables
    // stay as the run left them, whatever the rows say since.
    const bool built = copy.NodeCount > 0 || copy.CalcPipeCount > 0;
    if (built && HasCalculationResults(copy)) return;
    // Without answers, tables already built are kept while InputsChanged is 0. With both counts at
    // 0 there is nothing to keep, and the build goes ahead whatever the flag says.
    if (state.InputsChanged == 0 && built) return;
    engine.BuildNodeAndPipeTables();
}

// Lists the calculation's pipes in the order of the user's rows, each with its row number or 0 if
// no row names it. Say records 1, 2, 3 join 5-7, 7-5, 8-9 and rows 1, 2, 3 read 7-5, 10-11, 5-7.
// Row 1 takes record 1, row 2 finds none and row 3 takes record 2. Record 3 is left over and fills
// row 2's place, giving {1,1}, {3,0}, {2,3}.
std::vector<RunPipe> RunPipeOrder(const Project& p)
{
    // Records can hold InflowNodeNumber where a row has the real node number; replacing it on both
    // sides lets the two match.
    auto real = [&](double v) { return v == InflowNodeNumber ? double(p.RealFirstInflowNodeNumber) : v; };
    auto key = [](double a, double b) { return std::make_pair(std::min(a, b), std::max(a, b)); };
    // Slot 0 is unused, so the last index is the size less one. An empty vector gives -1, which
    // skips the loops and is why `taken` is sized with std::max.
    const int pipes = std::min<int>(p.CalcPipeCount, static_cast<int>(p.CalcPipes.size()) - 1);
    // The calculation records between two nodes, either way round; a row takes
    // the first its pair has left.
    std::map<std::pair<double, double>, std::vector<int>> records;
    for (int j = 1; j <= pipes; ++j)
        records[key(real(NodeTextValue(p.CalcPipes[j].BegNode)), real(NodeTextValue(p.CalcPipes[j].EndNode)))]
            .push_back(j);
    std::vector<char> taken(std::size_t(std::max(pipes, 0)) + 1, 0);
    // Every row in use, active or not, by slot: the record it names, or 0.
    std::vector<std::pair<int, int>> slots;
    const int rows = std::min<int>(MaxPipes, static_cast<int>(p.PipeDataRows.size()) - 1);
    for (int k = 1; k <= rows; ++k) {
        const PipeDataRow& row = p.PipeDataRows[k];
        const std::string rb = Trim(row.BegNode), re = Trim(row.EndNode);
        // A row missing either end makes no slot, so no leftover record can take its place.
        if (rb.empty() || re.empty()) continue;
        int named = 0;
        if (const auto found = records.find(key(real(NodeTextValue(rb)), real(NodeTextValue(re))));
            found != records.end())
            for (int j : found->second)
                if (!taken[std::size_t(j)]) {
                    // Marking the record lets a second row with the same two nodes take the next
                    // parallel pipe instead of the same one again.
                    taken[std::size_t(j)] = 1;
                    named = j;
                    break;
                }
        slots.emplace_back(k, named);
    }
    // A record no row names any more (its row renumbered or emptied) takes the
    // place of a row that names none, in order; the rest follow the rows.
    std::vector<int> unnamed;
    // Records with a blank beginning node are left out of the leftovers.
    for (int j = 1; j <= pipes; ++j)
        if (!taken[std::size_t(j)] && !PrintedText(p.CalcPipes[j].BegNode).empty()) unnamed.push_back(j);
    std::size_t next = 0;
    std::vector<RunPipe> order;
    for (const auto& [k, named] : slots) {
        // A slot that names no record adds nothing once the leftovers are used up, so unmatched
        // rows leave no gap in the order.
        if (named != 0)
            order.push_back({named, k});
        else if (next < unnamed.size())
            order.push_back({unnamed[next++], 0});
    }
    for (; next < unnamed.size(); ++next) order.push_back({unnamed[next], 0});
    return order;
}

// Builds MaxPipes + 1 rows with the run's pipes packed from index 1; the remaining rows stay as
// constructed. Values come from the calculation records, not from the entered rows, so edits made
// since the run do not show.
std::vector<CalcPipeRow> RunPipeRows(const Project& p)
{
    std::vector<CalcPipeRow> rows(std::size_t(MaxPipes) + 1);
    std::map<int, const NodeRecord*> nodes;
    // emplace keeps the first record if a node number occurs twice. Nodes absent from the map get
    // a K-factor of 0 below.
    for (int i = 1; i <= p.NodeCount && i < static_cast<int>(p.NodeTable.size()); ++i)
        nodes.emplace(p.NodeTable[i].NodeNumber, &p.NodeTable[i]);
    std::size_t k = 1;
    for (const RunPipe& run : RunPipeOrder(p)) {
        if (k >= rows.size()) break;
        const CalcPipeRecord& r = p.CalcPipes[run.pipe];
        CalcPipeRow& row = rows[k++];
        row.BegNode = PrintedText(r.BegNode);
        row.EndNode = PrintedText(r.EndNode);
        const int b = static_cast<int>(NodeTextValue(row.BegNode)), e = static_cast<int>(NodeTextValue(row.EndNode));
        auto kFactorOf = [&](int n) {
            auto it = nodes.find(n);
            return it == nodes.end() ? 0.0f : static_cast<float>(it->second->KFactor);
        };
        row.BegKFactor = kFactorOf(b);
        row.EndKFactor = kFactorOf(e);
        // Tested on the record's own number, before any replacement by RealFirstInflowNodeNumber,
        // which would hide the inflow end.
        row.BegIsInflow = b == InflowNodeNumber ? 1 : 0;
        row.EndIsInflow = e == InflowNodeNumber ? 1 : 0;
        row.Active = -1;
        row.Material = r.Material;
        row.MeterLoss = static_cast<float>(r.DeviceLoss);
        row.Diameter = static_cast<float>(r.NominalDiameter);
        row.Length = static_cast<float>(r.Length);
        row.PipeType = r.PipeType;
    }
    return rows;
}

// Works on the tables as they stand and also writes material descriptions into the project's pipe
// records. With a null library those descriptions are left as they were.
void PrepareReportFigures(ReportContext& ctx, const EngineLibrary* library)
{
    Project& p = ctx.project;
    ctx.SupplyPressureAtDemand = ComputeSupplyPressureAtDemand(p.SystemData);
    ctx.Velocity = ComputeVelocityFigures(p, library);
    ctx.FlowingSprinklerCount = CountFlowingSprinklers(p);
    ctx.AllowableImbalance = ConvergenceTolerance(p.CalculationData, 0);

    // Counted in the rows the run was found on, while its answers are printed.
    const PipeRowFigures rows = p.Run ? p.Run->Rows : CountPipeRowFigures(p);
    ctx.InactivePipeCount = rows.InactivePipes;
    ctx.InactiveDischargeCount = rows.InactiveDischarges;
    ctx.PumpDeviceLoss = rows.PumpRowLoss;
    ctx.PumpOnCurve = rows.PumpOnCurve;

    // The fire pump's two ends in the run's tables: the end the inflow node
    // reaches without passing the pump is its suction end.
    ctx.PumpEndNodes = {0, 0, 0};
    // The first fire pump record is used; 0 means none, as records start at 1.
    int pump = 0;
    for (int j = 1; j <= p.CalcPipeCount && pump == 0; ++j)
        if (p.CalcPipes[j].Material == MaterialFirePump) pump = j;
    if (pump != 0) {
        auto node = [](const FixedText<6>& t) { return static_cast<int>(RoundHalfEven(NodeTextValue(t))); };
        // A breadth-first walk from the inflow node that skips the pump's own pipe, so it crosses
        // to the far side only if another pipe leads there.
        std::set<int> reached{InflowNodeNumber};
        std::vector<int> frontier{InflowNodeNumber};
        while (!frontier.empty()) {
            std::vector<int> next;
            for (int f : frontier)
                for (int j = 1; j <= p.CalcPipeCount; ++j) {
                    if (j == pump || PrintedText(p.CalcPipes[j].BegNode).empty()) continue;
                    const int b = node(p.CalcPipes[j].BegNode), e = node(p.CalcPipes[j].EndNode);
                    // 0 stands for a pipe that does not touch node f. A node enters the next
                    // frontier just when its insert is new, which ends the walk on looped
                    // networks.
                    const int far = b == f ? e : e == f ? b : 0;
                    if (far != 0 && reached.insert(far).second) next.push_back(far);
                }
            frontier = std::move(next);
        }
        const int b = node(p.CalcPipes[pump].BegNode), e = node(p.CalcPipes[pump].EndNode);
        // The beginning node counts as suction whenever it was reached, even if both ends were;
        // otherwise the end node does.
        const bool suctionIsBeg = reached.count(b) != 0;
        const int suction = suctionIsBeg ? b : e;
        // Slot 1 is the discharge end and slot 2 the suction end. For a pump from 12 to 13 with 12
        // reached, they become 13 and 12; a pump attached directly to the inflow node gets 0 in
        // slot 2.
        ctx.PumpEndNodes[1] = static_cast<std::int16_t>(suctionIsBeg ? e : b);
        ctx.PumpEndNodes[2] = static_cast<std::int16_t>(suction == InflowNodeNumber ? 0 : suction);
        // The constant boost the run took; 0 for a pump on its curve.
        if (ctx.PumpDeviceLoss != 0 && p.CalcPipes[pump].DeviceLoss != PumpCurveMarker)
            ctx.PumpDeviceLoss = p.CalcPipes[pump].DeviceLoss;
    }

    // Material texts of the results, from the calculation pipe with the same two nodes.
    ctx.ResultMaterialDescriptions.assign(p.PipeResults.size(), std::string());
    // Has to run before the last loop, which copies these descriptions to the results. The range
    // test keeps other material numbers from indexing the library.
    for (int j = 1; j <= p.CalcPipeCount; ++j) {
        CalcPipeRecord& r = p.CalcPipes[j];
        if (r.Material >= 1 && r.Material <= PipeLibraryMaterials && library)
            r.MaterialDescription = Trim(library->Materials[r.Material].Description);
    }
    auto shown = [&](double v) { return v == InflowNodeNumber ? double(p.RealFirstInflowNodeNumber) : v; };
    // The last calculation pipe of a library material between two nodes, either way round.
    std::map<std::pair<double, double>, int> byNodes;
    for (int j = 1; j <= p.CalcPipeCount; ++j) {
        const CalcPipeRecord& r = p.CalcPipes[j];
        if (r.BegNode.bytes()[0] == '\0' || PrintedText(r.BegNode).empty() || PrintedText(r.EndNode).empty()) continue;
        // Materials from MaterialMeter up are passed over, so a device between the same two nodes
        // cannot replace the pipe's text.
        if (r.Material >= MaterialMeter) continue;
        const double b = shown(NodeTextValue(r.BegNode)), e = shown(NodeTextValue(r.EndNode));
        byNodes[{std::min(b, e), std::max(b, e)}] = j;
    }
    // Results are matched by node pair, not by index. One without a matching pipe keeps the empty
    // text assigned above.
    for (int i = 1; i <= p.CalcPipeCount && i < static_cast<int>(p.PipeResults.size()); ++i) {
        const PipeResultRecord& res = p.PipeResults[i];
        const double b = res.ResultBegNode, e = res.ResultEndNode;
        auto it = byNodes.find({std::min(b, e), std::max(b, e)});
        if (it != byNodes.end()) ctx.ResultMaterialDescriptions[i] = p.CalcPipes[it->second].MaterialDescription;
    }
}

// Reads the project through a const reference and writes into the context's report tables, so
// calling it again starts from unconverted figures and cannot convert twice.
void ConvertResultsForReport(ReportContext& ctx)
{
    const Project& p = ctx.project;
    auto cv = [&](const char* q, const char* u, double v) { return ctx.ToDisplay(q, u, v); };
    // Rounds by formatting and parsing back, so the number held equals the one its text shows:
    // 12.346 at two places becomes 12.35. The parse uses the context's decimal character to match
    // the formatted text.
    auto round = [&](double v, int n) {
        return TextToDouble(ctx.Fmt(v, n == 3 ? "##0.000" : "##0.00"), ctx.DecimalChar());
    };

    // Cleared to blank records first, so pipes beyond the count show no earlier values. Just the
    // measured quantities are filled; node names and materials are not copied.
    ctx.ReportCalcPipes.assign(std::size_t(MaxPipes) + 1, CalcPipeRecord{});
    for (int j = 1; j <= p.CalcPipeCount && j <= MaxPipes; ++j) {
        const CalcPipeRecord& s = p.CalcPipes[j];
        CalcPipeRecord& d = ctx.ReportCalcPipes[j];
        d.NominalDiameter = cv("Fine_Length", "inch", s.NominalDiameter);
        d.Length = cv("Length", "ft", s.Length);
        d.FittingLength = cv("Length", "ft", s.FittingLength);
        d.TotalLength = cv("Length", "ft", s.TotalLength);
        d.DeviceLoss = cv("Pressure_drop", "psi", s.DeviceLoss);
        d.FlowRate = cv("Volumetric_Flow", "gpm", s.FlowRate);
    }
    // One slot more than the pipe table, as the node index runs to MaxPipes + 1.
    ctx.ReportNodeTable.assign(std::size_t(MaxPipes) + 2, NodeRecord{});
    for (int i = 1; i <= p.NodeCount && i <= MaxPipes + 1; ++i) {
        const NodeRecord& s = p.NodeTable[i];
        NodeRecord& d = ctx.ReportNodeTable[i];
        d.Pressure = cv("Pressure_Drop", "psi", s.Pressure);
        d.Elevation = cv("Length", "ft", s.Elevation);
        d.Area = cv("Area", "ft²", s.Area);
        d.SprinklerFlow = cv("Volumetric_Flow", "gpm", s.SprinklerFlow);
        // A negative flow becomes 0 here, whereas the pipe results further down are converted with
        // their sign.
        d.NonSprinklerFlow = s.NonSprinklerFlow > 0 ? cv("Volumetric_Flow", "gpm", s.NonSprinklerFlow) : 0;
        d.Density = round(cv("Flow_Density", "gpm/ft²", s.Density), 3);
        d.KFactor = cv("K_Factor", "K", s.KFactor);
    }
    ctx.ReportPipeResults.assign(std::size_t(MaxPipes) + 2, PipeResultRecord{});
    for (int i = 1; i <= p.CalcPipeCount && i < static_cast<int>(p.PipeResults.size()); ++i) {
        const PipeResultRecord& s = p.PipeResults[i];
        PipeResultRecord& d = ctx.ReportPipeResults[i];
        d.ResultBegElevation = cv("Length", "ft", s.ResultBegElevation);
        d.ResultEndElevation = cv("Length", "ft", s.ResultEndElevation);
        d.ResultLength = cv("Length", "ft", s.ResultLength);
        d.ResultFittingLength = cv("Length", "ft", s.ResultFittingLength);
        d.ResultTotalLength = cv("Length", "ft", s.ResultTotalLength);
        d.ResultBegSprinklerFlow = cv("Volumetric_Flow", "gpm", s.ResultBegSprinklerFlow);
        d.ResultEndSprinklerFlow = cv("Volumetric_Flow", "gpm", s.ResultEndSprinklerFlow);
        d.ResultBegNonSprinklerFlow = cv("Volumetric_Flow", "gpm", s.ResultBegNonSprinklerFlow);
        d.ResultEndNonSprinklerFlow = cv("Volumetric_Flow", "gpm", s.ResultEndNonSprinklerFlow);
        d.ResultFlowRate = cv("Volumetric_Flow", "gpm", s.ResultFlowRate);
        d.ResultBegPressure = cv("Pressure_drop", "psi", s.ResultBegPressure);
        d.ResultEndPressure = cv("Pressure_drop", "psi", s.ResultEndPressure);
        d.ResultFrictionLoss = cv("Pressure_drop", "psi", s.ResultFrictionLoss);
        d.ResultElevationPressure = cv("Pressure_drop", "psi", s.ResultElevationPressure);
        d.ResultVelocityPressure = cv("Pressure_drop", "psi", s.ResultVelocityPressure);
        d.ResultDeviceLoss = cv("Pressure_drop", "psi", s.ResultDeviceLoss);
        d.ResultNominalDiameter = cv("Fine_Length", "inch", s.ResultNominalDiameter);
        d.ResultInsideDiameter = cv("Fine_Length", "inch", s.ResultInsideDiameter);
        d.ResultVelocity = cv("Velocity", "ft/sec", s.ResultVelocity);
        d.ResultFrictionLossPerFoot = cv("Pressure_Rate", "psi/ft", s.ResultFrictionLossPerFoot);
        d.ResultBegKFactor = cv("K_Factor", "K", s.ResultBegKFactor);
        d.ResultEndKFactor = cv("K_Factor", "K", s.ResultEndKFactor);
    }

    SystemDataRecord& sd = ctx.ReportSystemData;
    CalculationRecord& cd = ctx.ReportCalculationData;
    // Both records are copied whole first, so fields without a conversion carry over. Moving these
    // copies below the conversions would overwrite them with unconverted values.
    sd = p.SystemData;
    cd = p.CalculationData;
    const SystemDataRecord& ss = p.SystemData;
    const CalculationRecord& cs = p.CalculationData;
    sd.HydrantElevation = static_cast<float>(cv("Length", "ft", ss.HydrantElevation));
    cd.MaxAllowableWaterVelocity = cv("Velocity", "ft/sec", cs.MaxAllowableWaterVelocity);
    sd.MinimumDesiredDensity = static_cast<float>(round(cv("Flow_Density", "gpm/ft²", ss.MinimumDesiredDensity), 3));
    // Pressures and flows of the system and calculation data are rounded to two places, unlike the
    // table values above, which apart from density keep full precision.
    auto pr = [&](double v) { return round(cv("Pressure_drop", "psi", v), 2); };
    auto fl = [&](double v) { return round(cv("Volumetric_Flow", "gpm", v), 2); };
    for (int t = 0; t < 2; ++t) {
        sd.TestStaticPressure[t] = static_cast<float>(pr(ss.TestStaticPressure[t]));
        sd.TestResidualPressure[t] = static_cast<float>(pr(ss.TestResidualPressure[t]));
        sd.TestFlowRate[t] = static_cast<float>(fl(ss.TestFlowRate[t]));
    }
    sd.CalculatedResidualPressure = static_cast<float>(pr(ss.CalculatedResidualPressure));
    cd.HMDResidualPressure = pr(cs.HMDResidualPressure);
    cd.RequiredResidualPressure = pr(cs.RequiredResidualPressure);
    cd.MinHMDPressure = static_cast<float>(pr(cs.MinHMDPressure));
    cd.InflowResidualPressure[0] = pr(cs.InflowResidualPressure[0]);
    cd.MaxAllowableFrictionLoss = pr(cs.MaxAllowableFrictionLoss);
    sd.InsideHoseStreamAllowance = static_cast<float>(fl(ss.InsideHoseStreamAllowance));
    sd.OutsideHoseStreamAllowance = static_cast<float>(fl(ss.OutsideHoseStreamAllowance));
    sd.InRackSprinklerAllowance = static_cast<float>(fl(ss.InRackSprinklerAllowance));
    sd.CalculatedFlowRate = static_cast<float>(fl(ss.CalculatedFlowRate));
    cd.HMDFlow = fl(cs.HMDFlow);
    cd.SprinklerFlow = fl(cs.SprinklerFlow);
    cd.NonSprinklerFlow = fl(cs.NonSprinklerFlow);
    cd.DemandFlow = fl(cs.DemandFlow);
    // Areas and the K-factor are converted without rounding, as are the hydrant elevation and the
    // velocity limit.
    sd.AreaOfSprinklerOperation = static_cast<float>(cv("Area", "ft²", ss.AreaOfSprinklerOperation));
    sd.MaximumAreaPerSprinkler = static_cast<float>(cv("Area", "ft²", ss.MaximumAreaPerSprinkler));
    sd.DefaultKFactor = static_cast<float>(cv("K_Factor", "K", ss.DefaultKFactor));
}

}  // namespace quella
