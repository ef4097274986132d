// The calculation run: checks, tables, the solve with the fire pump's passes,
// and the write-back of a completed run into the pipe rows and the windows.
// A run that fails or is cancelled leaves the project as it found it.
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/pump.h"
#include "engine/solver_hmd.h"
#include "engine/solver_steps.h"
#include "engine/stored_checks.h"
#include "engine/tables_internal.h"
#include "project/areagroups.h"
#include "project/calculation_results.h"
#include "project/hydraulics.h"
#include "project/numbers.h"

namespace quella {

namespace {

// Supply-mode passes with a pump on its curve before the run gives up.
constexpr int MaxPumpPasses = 50;
// Supply passes that make up the loss of the pump's near-open link: one is
// enough but where the flow moves far with the supply held higher.
constexpr int MaxPumpLinkPasses = 4;

constexpr const char* OwnProgressTitle = "Calculating...";
constexpr const char* IdleProgressTitle = "Converting...";

// What the solve shows goes to the progress window and the message boxes.
class RunSolverHost final : public SolverHost {
public:
    RunSolverHost(EngineLinks& links, ProgramState& state) : links_(links), state_(state) {}
    void ShowMessage(std::string_view text) override
    {
        if (holding_) {
            held_.emplace_back(text);
            return;
        }
        if (muted_) {
            mutedHeld_.emplace_back(text);
            return;
        }
        EngineMessage m;
        m.text = std::string(text);
        links_.messages.Show(m);
    }
    void CloseProgress() override
    {
        if (holding_)
            closeHeld_ = true;
        else if (muted_)
            mutedClose_ = true;
        else
            links_.progress.Close();
    }
    // A solve whose words may not be wanted: what it shows, held or not,
    // waits until Unmute shows it or forgets it.
    void Mute() { muted_ = true; }
    void Unmute(bool show)
    {
        muted_ = false;
        std::vector<std::string> texts;
        texts.swap(mutedHeld_);
        const bool close = std::exchange(mutedClose_, false);
        if (!show) return;
        for (const std::string& text : texts) ShowMessage(text);
        if (close) CloseProgress();
    }
    // While held, the messages and the closing of the progress window wait:
    // a solve that may be tried again says nothing of its first attempt.
    void Hold() { holding_ = true; }
    // Forgets what was held and shows from now on.
    void Drop()
    {
        held_.clear();
        closeHeld_ = holding_ = false;
    }
    // Shows what was held, in order, and from now on.
    void Release()
    {
        holding_ = false;
        for (const std::string& text : held_) ShowMessage(text);
        if (closeHeld_) CloseProgress();
        Drop();
    }
    void ShowStageText(std::string_view text) override { links_.progress.SetStageText(std::string(text)); }
    void ShowPercentText(std::string_view text) override { links_.progress.SetPercentText(std::string(text)); }
    void Yield() override
    {
        links_.main.DoEvents();
        if (links_.progress.CancelPressed()) state_.CalculationCancelled = 1;
    }
    void ShowProgressValue(double stage) override
    {
        if (links_.progress.IsOpen()) links_.progress.SetValue(static_cast<float>(stage));
    }
    void ShowStatusText(std::string_view text) override
    {
        if (links_.progress.IsOpen()) links_.progress.SetStatus(std::string(text));
    }
    void DisableDisplayingButton() override { links_.calculation.DisableDisplayingButton(); }
    // The live window, only while it is open: closing it stops its updates at once.
    bool ShowIterationsLive() const override { return links_.live && links_.live->IsOpen(); }
    void ShowLiveSubTitle(std::string_view text) override
    {
        if (ShowIterationsLive()) links_.live->ShowSubTitle(std::string(text));
    }
    void ShowLiveIterationLimit(float limit) override
    {
        if (ShowIterationsLive()) links_.live->ShowIterationLimit(limit);
    }
    void SendLiveCommand(std::string_view word) override
    {
        if (ShowIterationsLive()) links_.live->Command(std::string(word));
    }
    bool LiveLimitTyped() const override { return links_.live && links_.live->LimitTyped(); }

private:
    EngineLinks& links_;
    ProgramState& state_;
    bool holding_ = false, closeHeld_ = false;
    std::vector<std::string> held_;
    bool muted_ = false, mutedClose_ = false;
    std::vector<std::string> mutedHeld_;
};

// The area group texts automatic peaking compares, in node order: each text
// of an open head's group, once. Fewer than two when peaking is off or the
// heads have one group between them.
std::vector<std::string> PeakGroupsToCompare(const Project& pj)
{
    std::vector<std::string> out;
    if (pj.CalculationData.AutomaticPeaking != 1 || !HasSeveralSprinklerGroups(pj)) return out;
    const int nodes = std::min<int>(pj.NodeCount, static_cast<int>(pj.NodeTable.size()) - 1);
    for (int k = 1; k <= nodes; ++k) {
        const NodeRecord& n = pj.NodeTable[static_cast<std::size_t>(k)];
        const std::string g = TrimPaddingTabs(n.AreaGroup.str());
        if (n.KFactor == 0 || !HasGroupLetter(g)) continue;
        if (std::find(out.begin(), out.end(), g) == out.end()) out.push_back(g);
    }
    return out;
}

// A pipe row's end whose K-factor text a group's own solve leaves blank.
struct ShutHead {
    int row = 0;
    bool begin = true;
    std::string text;
};

// Blanks the K-factor texts of the heads that do not flow in the group, at
// every row end that gives one, as if the rows had none.
std::vector<ShutHead> ShutHeadsOutsideGroup(Project& pj, const std::string& group)
{
    std::vector<int> shut;
    const int nodes = std::min<int>(pj.NodeCount, static_cast<int>(pj.NodeTable.size()) - 1);
    for (int k = 1; k <= nodes; ++k) {
        const NodeRecord& n = pj.NodeTable[static_cast<std::size_t>(k)];
        if (n.KFactor != 0 && !FlowsInPeakGroup(n.AreaGroup.str(), group))
            shut.push_back(n.NodeNumber == InflowNodeNumber ? pj.RealFirstInflowNodeNumber : n.NodeNumber);
    }
    std::vector<ShutHead> out;
    const int rows = RowLimit(pj);
    for (int r = 1; r <= rows; ++r) {
        PipeDataRow& row = pj.PipeDataRows[static_cast<std::size_t>(r)];
        for (bool begin : {true, false}) {
            const std::string node = Trim(begin ? row.BegNode : row.EndNode);
            FixedText<6>& k = begin ? row.BegKFactor : row.EndKFactor;
            if (node.empty() || BlankTrimmed(k).empty()) continue;
            if (std::find(shut.begin(), shut.end(), NodeValue(node)) == shut.end()) continue;
            out.push_back({r, begin, k.str()});
            k = std::string();
        }
    }
    return out;
}

// The K-factor texts back, as a completed solve leaves every row's: trimmed.
void ReopenShutHeads(Project& pj, const std::vector<ShutHead>& shut)
{
    for (const ShutHead& h : shut) {
        PipeDataRow& row = pj.PipeDataRows[static_cast<std::size_t>(h.row)];
        (h.begin ? row.BegKFactor : row.EndKFactor) = TrimPaddingTabs(h.text);
    }
}

// Rounds of calculating the area groups, each sizing alone at first, then
// every group on the sizes the groups need between them. Each round that goes
// on makes some pipe a size larger, so the bound only guards against sizing
// that never settles.
constexpr int MaxSizingRounds = 10;

// The rows of the pipes left to size in a run's own copy of the rows.
std::vector<char> RowsToSize(const Project& pj)
{
    std::vector<char> out(static_cast<std::size_t>(RowLimit(pj)) + 1, 0);
    for (std::size_t r = 1; r < out.size(); ++r) {
        const CalcPipeRow& c = pj.CalcPipeRows[r];
        out[r] =
            !Trim(c.BegNode).empty() && !Trim(c.EndNode).empty() && c.DiameterGiven == 0 && c.Material < MaterialMeter;
    }
    return out;
}

// The sizes a group is calculated on, given as if typed into the rows left
// to size: in the pipe rows before they are copied for the calculation (so
// that the fittings' lengths are those of the size), then in the copy. A row
// without a size is sized by the solve from nothing, whatever diameter an
// earlier calculation left in it, as in a run without peaking.
void GiveSizes(Project& pj, const std::vector<char>& toSize, const std::vector<double>& sizes, bool copied)
{
    for (std::size_t r = 1; r < toSize.size() && r < sizes.size(); ++r) {
        if (!toSize[r]) continue;
        const float size = static_cast<float>(sizes[r]);
        if (!copied) {
            if (size != 0) pj.PipeDataRows[r].Diameter = size;
        } else {
            pj.CalcPipeRows[r].Diameter = size;
            pj.CalcPipeRows[r].DiameterGiven = size != 0 ? -1 : 0;
        }
    }
}

// After a solve on given sizes: the pipes are the program's to size again, and
// the rows' copy is as a sizing run leaves it.
void TakeSizesBack(Project& pj, const EngineTables& tables, const std::vector<char>& toSize)
{
    const int count = std::min<int>(pj.CalcPipeCount, static_cast<int>(pj.CalcPipes.size()) - 1);
    for (int j = 1; j <= count && j < static_cast<int>(tables.CalcPipeSourceRows.size()); ++j) {
        const int r = tables.CalcPipeSourceRows[static_cast<std::size_t>(j)];
        if (r >= 1 && static_cast<std::size_t>(r) < toSize.size() && toSize[static_cast<std::size_t>(r)])
            pj.CalcPipes[static_cast<std::size_t>(j)].DiameterGiven = 0;
    }
    for (std::size_t r = 1; r < toSize.size(); ++r) {
        if (!toSize[r]) continue;
        pj.CalcPipeRows[r].Diameter = 0;
        pj.CalcPipeRows[r].DiameterGiven = 0;
    }
}

// The size a solve chose for each row of a sized pipe, 0 for the other rows.
std::vector<double> SizesChosenByRow(const Project& pj, const EngineTables& tables, std::size_t rows)
{
    std::vector<double> out(rows, 0.0);
    const int count = std::min<int>(pj.CalcPipeCount, static_cast<int>(pj.CalcPipes.size()) - 1);
    for (int j = 1; j <= count && j < static_cast<int>(tables.CalcPipeSourceRows.size()); ++j) {
        const CalcPipeRecord& rec = pj.CalcPipes[static_cast<std::size_t>(j)];
        const int r = tables.CalcPipeSourceRows[static_cast<std::size_t>(j)];
        if (rec.DiameterGiven != 0 || rec.Material < 1 || rec.Material > LibraryMaterials) continue;
        if (r >= 1 && static_cast<std::size_t>(r) < rows) out[static_cast<std::size_t>(r)] = rec.NominalDiameter;
    }
    return out;
}

// Sizes compared as the rows keep them.
bool SameSizes(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t r = 0; r < a.size(); ++r)
        if (static_cast<float>(a[r]) != static_cast<float>(b[r])) return false;
    return true;
}

// Adds the pipes of a list ("101-1021, 1021-1022") that the list does not name yet.
void AddPipeNames(std::string& list, const std::string& more)
{
    std::size_t at = 0;
    while (at < more.size()) {
        const std::size_t comma = more.find(", ", at);
        const std::string name = more.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        at = comma == std::string::npos ? more.size() : comma + 2;
        const std::string padded = ", " + list + ", ";
        if (padded.find(", " + name + ", ") != std::string::npos) continue;
        if (!list.empty()) list += ", ";
        list += name;
    }
}

// How much a group's own solve needs, the larger the more: in Demand the
// pressure at the inflow; in Supply how little its most demanding head gets,
// as minus the least share of the pressure a head needs (the design density's
// at its area, at least the minimum HMD pressure), or of 1 psi when none is asked.
double GroupNeed(const Project& pj, const SolverState& s)
{
    if (s.settings.SolveMode == DemandMode) {
        const int elements = std::min<int>(s.ElementCount, static_cast<int>(s.PipeMatrix.size()) - 1);
        for (int e = 1; e <= elements; ++e) {
            const ElementRow& row = s.PipeMatrix[static_cast<std::size_t>(e)];
            if (row[pm::OwnNode] == InflowNodeNumber || row[pm::OwnNode] == pj.RealFirstInflowNodeNumber)
                return row[pm::OwnHead] - row[pm::ElevationHead];
        }
        return 0;
    }
    const double density = pj.SystemData.MinimumDesiredDensity;
    double least = HUGE_VAL;
    const int nodes = std::min<int>(pj.NodeCount, static_cast<int>(pj.NodeTable.size()) - 1);
    for (int k = 1; k <= nodes; ++k) {
        const NodeRecord& n = pj.NodeTable[static_cast<std::size_t>(k)];
        if (!(n.KFactor > 0)) continue;
        double needed = pj.CalculationData.MinHMDPressure;
        if (density > 0 && n.Area > 0) needed = std::max(needed, SprinklerPressure(density * n.Area, n.KFactor));
        least = std::min(least, n.Pressure / (needed > 0 ? needed : 1.0));
    }
    return -least;
}

}  // namespace

// Everything of the project a run may change that the project file stores.
struct Engine::RunSnapshot {
    std::vector<PipeDataRow> rows;
    std::vector<NodeRecord> nodes;
    std::vector<CalcPipeRecord> pipes;
    std::vector<PipeResultRecord> results;
    std::int16_t nodeCount = 0, calcPipeCount = 0, realFirstInflow = 0;
    std::array<double, 4> finalImbalances{};
    CalculationRecord calculation;
    float calculatedResidualPressure = 0, calculatedFlowRate = 0;
    std::int16_t inputsChanged = 0;
    std::vector<std::string> materialTexts;
    std::vector<std::int16_t> pumpPath;
    double pumpBoostUsed = 0;
    std::array<std::int16_t, 3> pumpNodePair{};
};

// The project as a run found it, for a run that ends in a fault: it is put
// back whole, and the run ends as a failed one.
struct Engine::RunEntry {
    Project project;
    RunSnapshot snapshot;
};

void Engine::PerformCalculation()
{
    const bool finishing = state_.PumpCurveActive == -1 && finishingDeferred_;
    const std::shared_ptr<const RunEntry> entry =
        finishing && deferredEntry_ ? deferredEntry_ : std::make_shared<const RunEntry>(RunEntry{project_, Snapshot()});
    deferredEntry_.reset();
    try {
        if (finishing) {
            state_.PumpCurveActive = 0;
            FinishingPass();
            return;
        }
        RunPass(entry->snapshot);
    } catch (...) {
        finishingDeferred_ = false;
        FailRun(entry->snapshot);
        project_ = entry->project;
        throw;
    }
    if (finishingDeferred_) deferredEntry_ = entry;
}

Engine::RunSnapshot Engine::Snapshot() const
{
    const Project& pj = project_;
    RunSnapshot snap;
    snap.rows = pj.PipeDataRows;
    snap.nodes = pj.NodeTable;
    snap.pipes = pj.CalcPipes;
    snap.results = pj.PipeResults;
    snap.nodeCount = pj.NodeCount;
    snap.calcPipeCount = pj.CalcPipeCount;
    snap.realFirstInflow = pj.RealFirstInflowNodeNumber;
    snap.finalImbalances = pj.FinalImbalances;
    snap.calculation = pj.CalculationData;
    snap.calculatedResidualPressure = pj.SystemData.CalculatedResidualPressure;
    snap.calculatedFlowRate = pj.SystemData.CalculatedFlowRate;
    snap.inputsChanged = state_.InputsChanged;
    snap.materialTexts = tables_.ResultMaterialTexts;
    snap.pumpPath = tables_.PumpPathList;
    snap.pumpBoostUsed = tables_.PumpBoostUsed;
    snap.pumpNodePair = tables_.PumpNodePair;
    return snap;
}

void Engine::RunPass(const RunSnapshot& snap)
{
    Project& pj = project_;
    links_.main.SetBusyPointer();
    CopyActivePipeRowsForCalculation();
    if (CheckCalculationOptions() == 1) return FailRun(snap);
    state_.CalculationInProgress = -1;
    runInProgress_ = true;
    ToUsUnits();
    links_.calculation.CommitOptions();
    // The run takes up the network's pump itself, whatever window is open: a
    // pump on its curve works on it from the first pass, and a pump of
    // constant boost adds it to the supply pressures the solve holds.
    const RowPump pump = FindRowPump(pj);
    if (pump.onCurve) state_.PumpCurveActive = -1;
    solver_.ConstantPumpBoost = pump.constantBoost;
    CheckNetworkTopology();
    if (state_.CalculationError == 1 || !BuildAndCheckTables()) {
        BackToDisplayUnits();
        return FailRun(snap);
    }

    links_.main.SetDefaultPointer();
    ProgressWindowLink& progress = links_.progress;
    progress.Show();
    progress.SetTitle(OwnProgressTitle);
    progress.SetStatus("Please Wait ...");
    SetStage(10);
    progress.BringToFront();
    progress.SetLabelsVisible(true);
    links_.main.DoEvents();
    BackToDisplayUnits();

    // Supply mode with a pump on its curve solves again with each new boost
    // until the flow into the pump settles. It settles on this run's own
    // passes: the flow an earlier calculation left is not the flow the first
    // pass's boost was estimated at.
    if (pj.CalculationData.SupplyMode != 0 && pj.CalculationData.DemandMode != -1)
        lastPumpInflow_ = std::numeric_limits<double>::quiet_NaN();
    solver_.Mends.PumpBoostFlow = 0;
    solver_.PumpLinkLoss = 0;
    solver_.CarriedDeviceLengths.clear();
    bool rerun = false;
    for (int pass = 1, linkPasses = 0;; ++pass) {
        if (!RunSolve()) return FailRun(snap);
        const PumpPassOutcome outcome = StoreResultsAndRunPumpPass();
        if (outcome == PumpPassOutcome::Failed) return FailRun(snap);
        if (outcome == PumpPassOutcome::Done) {
            // In Supply the pump's near-open link keeps a little of the boost:
            // the run passes again with the supply held higher by what it
            // lost, until the pump adds its boost to the tolerance.
            const double lost = tables_.PumpLinkLoss;
            if (solver_.settings.SolveMode != SupplyMode || linkPasses >= MaxPumpLinkPasses ||
                !(std::fabs(lost - solver_.PumpLinkLoss) > solver_.settings.ConvergenceTolerance))
                break;
            solver_.PumpLinkLoss = lost;
            ++linkPasses;
        } else {
            rerun = true;
            if (pass >= MaxPumpPasses) {
                Say("The flow entering the fire pump did not settle within " + std::to_string(MaxPumpPasses) +
                        " calculation passes.  Please check the pump curve data.",
                    MessageIcon::Exclamation);
                state_.CalculationError = 1;
                return FailRun(snap);
            }
        }
        CarryDeviceLengths();
        if (!BuildAndCheckTables()) return FailRun(snap);
        SetStage(10);
    }
    if (const std::string fault = SolvedResultFault(); !fault.empty()) {
        Say(fault, MessageIcon::Exclamation);
        return FailRun(snap);
    }
    if (rerun) {
        // The pump works on its curve again for the next calculation.
        for (int p = 1; p <= pj.CalcPipeCount && p < int(pj.CalcPipes.size()); ++p)
            if (pj.CalcPipes[p].Material == MaterialFirePump) {
                pj.CalcPipes[p].DeviceLoss = PumpCurveMarker;
                break;
            }
    }
    // What the report prints beside these answers is what they were found from.
    KeepRunInputs(pj);

    if (state_.UnitSystem != 0)
        links_.calculation.SetResultsGridRows(
            static_cast<std::int16_t>(pj.CalculationData.UniquePipeSectionCount * 4 + 1));
    if (state_.PumpCurveActive == -1) {
        finishingDeferred_ = true;
        return;
    }
    FinishingPass();
}

void Engine::FinishingPass()
{
    finishingDeferred_ = false;
    ProgressWindowLink& progress = links_.progress;
    if (progress.IsOpen()) {
        if (progress.Title() == IdleProgressTitle)
            progress.Close();  // not this run's window
        else
            SetStage(90);
    }
    links_.main.DoEvents();
    CopyNodePressuresToPipeRows();
    links_.pipeData.SendCommand("UpdatePressure");
    if (state_.AutoSizeRequested == -1) {
        CopyAutoSizedDiametersToPipeRows();
        links_.pipeData.SendCommand("UpdateAutoSizedDiameter");
    }
    links_.calculation.SetUpResultsGridHeader();
    ToUsUnits();
    links_.calculation.FillSolutionTab();
    state_.AutoSizeRequested = 0;
    BackToDisplayUnits();
    state_.CalculationInProgress = 0;
    solver_.TargetMissCount = 0;
    solver_.RequiredHMDPressure = 0;
    solver_.LockedHMDNode = 0;
    links_.calculation.RefreshResultsGrid();
    runInProgress_ = false;
    SetStage(100);
    if (progress.IsOpen()) progress.SetLabelsVisible(false);
    links_.main.DoEvents();
    state_.PumpCurveActive = 0;
    state_.InputsChanged = 0;
}

std::string Engine::SolvedResultFault() const
{
    const CalculationRecord& cd = project_.CalculationData;
    const std::string inflow = std::to_string(project_.RealFirstInflowNodeNumber);
    constexpr const char* Advice = "  The calculation has failed: please check the inflow node and the network.";
    // Our figures in the session's units, to as many decimals as a comparison
    // needs (2 alone), our words those of the discharge type.
    auto to = [&](const char* quantity, const char* usUnit) {
        return [this, quantity, usUnit](double value, int decimals) {
            const SessionFigure f = links_.calculation.InSessionUnits(quantity, usUnit, value);
            return FormatNumber(f.value, "0." + std::string(static_cast<std::size_t>(decimals), '0')) + " " + f.unit;
        };
    };
    auto pressure = [&](double psi) { return to("Pressure_Drop", "psi")(psi, 2); };
    const bool hose = project_.SystemData.PrimaryTypeOfDischarge.trimmed() == "Hose";
    const bool supply = cd.SupplyMode == -1;
    // The comparisons are written so that a result that is no number fails too.
    if (supply && !(cd.RequiredResidualPressure >= 0))
        return "The calculated pressure at the inflow node " + inflow + " is " + pressure(cd.RequiredResidualPressure) +
               ", a pressure that was not given." + Advice;
    if (!supply && !(cd.HMDResidualPressure >= 0))
        return "The calculated pressure at the most demanding node " + std::to_string(cd.HMDNode) + " is " +
               pressure(cd.HMDResidualPressure) + ", a pressure that was not given." + Advice;
    const int nodes = std::min<int>(project_.NodeCount, static_cast<int>(project_.NodeTable.size()) - 1);
    auto shown = [&](int node) {
        return std::to_string(node == InflowNodeNumber ? project_.RealFirstInflowNodeNumber : node);
    };
    const StoredFaultWords words{to("Pressure_Drop", "psi"), to("Volumetric_Flow", "gpm"),
                                 to("Flow_Density", "gpm/ft²"), shown, hose};
    // An open head the supply cannot lift water to does not flow: the answer
    // would leave it dry, in Demand as in Supply (a head on a pump's suction
    // side can stand below zero while the one the run was held to is met).
    {
        int open = 0, dry = 0;
        const NodeRecord* lowest = nullptr;
        // Heads at one pressure, to within the tolerance, name the lowest
        // node number: the table's order follows the rows'.
        const double tie = solver_.settings.ConvergenceTolerance;
        auto number = [&](int node) { return node == InflowNodeNumber ? project_.RealFirstInflowNodeNumber : node; };
        for (int k = 1; k <= nodes; ++k) {
            const NodeRecord& n = project_.NodeTable[k];
            if (!(n.KFactor > 0)) continue;
            ++open;
            if (n.Pressure > 0) continue;
            ++dry;
            if (!lowest || n.Pressure < lowest->Pressure - tie ||
                (!(n.Pressure > lowest->Pressure + tie) && number(n.NodeNumber) < number(lowest->NodeNumber)))
                lowest = &n;
        }
        if (lowest)
            return "The supply cannot reach " + std::to_string(dry) + " of the " + std::to_string(open) + " open " +
                   (hose ? "hoses" : "sprinklers") + ", which do not flow: the lowest is at node " +
                   shown(lowest->NodeNumber) + ", at a calculated pressure of " + pressure(lowest->Pressure) + "." +
                   Advice;
    }
    constexpr double NoFlow = 0.001;  // gpm, psi
    bool open = false;
    for (int k = 1; k <= nodes && !open; ++k) {
        const NodeRecord& n = project_.NodeTable[k];
        open = n.NonSprinklerFlow > 0 || (n.KFactor > 0 && n.Pressure > NoFlow);
    }
    if (open && (!(std::fabs(cd.DemandFlow) >= NoFlow) || !(cd.SprinklerFlow + cd.NonSprinklerFlow >= NoFlow)))
        return "No water flows into the network at the inflow node " + inflow + "." + Advice;
    // A device's drop is its given loss: any other is no solution of the
    // network as entered.
    if (const std::vector<DeviceDropFault> off = DeviceDropsOffTheirLoss(project_); !off.empty()) {
        const DeviceDropFault& f = off.front();
        std::string device;
        switch (f.material) {
        case MaterialMeter: device = "meter"; break;
        case MaterialBackflowPreventer: device = "back flow preventer"; break;
        default: device = project_.CpldName.empty() ? std::string("device") : project_.CpldName; break;
        }
        return DeviceDropFaultText(device, "between nodes " + shown(f.begNode) + " and " + shown(f.endNode), f.drop,
                                   f.loss, words) +
               Advice;
    }
    if (const FlowImbalanceFault f = LargestFlowImbalanceFault(project_, solver_); f.node != 0)
        return FlowBalanceFaultText(shown(f.node), f.imbalance, f.bound, words) + Advice;
    // The stored tables, read again on their own, must answer the laws the solve works by.
    const StoredTableFault stored =
        FirstStoredTableFault(project_, tables_, StoredCheckLimitsOf(project_, solver_.settings));
    if (stored.kind != StoredTableFault::Kind::None) return StoredTableFaultText(stored, words) + Advice;
    return {};
}

FlowImbalanceFault LargestFlowImbalanceFault(const Project& project, const SolverState& solver)
{
    const CalculationRecord& cd = project.CalculationData;
    FlowImbalanceFault out;
    out.flow = std::max(std::fabs(cd.DemandFlow), std::fabs(cd.SprinklerFlow + cd.NonSprinklerFlow));
    // What a node's balance may miss when its pressure is known to within the
    // tolerance: the tolerance times how fast its flows change with its head.
    std::unordered_map<int, double> slope;
    for (int e = 1; e <= solver.ElementCount && e < static_cast<int>(solver.PipeMatrix.size()); ++e) {
        const ElementRow& row = solver.PipeMatrix[static_cast<std::size_t>(e)];
        // A near-open link (a fire pump) passes what its two nodes balance
        // together; its steep law would excuse any imbalance there.
        if (row[pm::ElementType] >= MaterialMeter && row[pm::EquivLength] == 0) continue;
        slope[static_cast<int>(row[pm::OwnNode])] += std::fabs(row[pm::Derivative]);
    }
    const double tolerance = solver.settings.ConvergenceTolerance;
    const double floor = std::max(MinimumImbalanceBound, ImbalanceShareBound * out.flow);
    const int nodes = std::min<int>(project.NodeCount, static_cast<int>(project.NodeTable.size()) - 1);
    double worst = -1;
    for (int k = 1; k <= nodes; ++k) {
        const NodeRecord& n = project.NodeTable[static_cast<std::size_t>(k)];
        double d = slope[n.NodeNumber];
        if (n.KFactor > 0 && n.Pressure > 0) d += SprinklerFlowSlope(n.KFactor, n.Pressure);
        const double bound = std::max(floor, ImbalanceToleranceFactor * tolerance * d);
        // A figure that is no number counts as beyond any bound.
        const double share = std::isnan(n.FlowImbalance) ? HUGE_VAL : std::fabs(n.FlowImbalance) / bound;
        if (!(share > worst)) continue;
        worst = share;
        out.imbalance = n.FlowImbalance;
        out.bound = bound;
        out.node = share > 1 ? n.NodeNumber : 0;
    }
    return out;
}

void Engine::FailRun(const RunSnapshot& snap)
{
    Project& pj = project_;
    runInProgress_ = false;
    state_.CalculationError = 1;
    // A failed run leaves no finishing pass for the pump's curve.
    state_.PumpCurveActive = 0;
    // The run is over: the windows' commits read their boxes again.
    state_.CalculationInProgress = 0;
    links_.main.SetDefaultPointer();
    // Nothing of a failed run reaches the project.
    pj.PipeDataRows = snap.rows;
    pj.NodeTable = snap.nodes;
    pj.CalcPipes = snap.pipes;
    pj.PipeResults = snap.results;
    pj.NodeCount = snap.nodeCount;
    pj.CalcPipeCount = snap.calcPipeCount;
    pj.RealFirstInflowNodeNumber = snap.realFirstInflow;
    pj.FinalImbalances = snap.finalImbalances;
    CalculationRecord& cd = pj.CalculationData;
    const CalculationRecord& old = snap.calculation;
    cd.UniquePipeSectionCount = old.UniquePipeSectionCount;
    cd.FlowingSprinklers = old.FlowingSprinklers;
    cd.MaxVelocity = old.MaxVelocity;
    cd.MaxVelocityPipe = old.MaxVelocityPipe;
    cd.SprinklerFlow = old.SprinklerFlow;
    cd.NonSprinklerFlow = old.NonSprinklerFlow;
    cd.MatrixElementCount = old.MatrixElementCount;
    cd.HMDNode = old.HMDNode;
    cd.HMDResidualPressure = old.HMDResidualPressure;
    cd.HMDFlow = old.HMDFlow;
    cd.RequiredResidualPressure = old.RequiredResidualPressure;
    cd.DemandFlow = old.DemandFlow;
    pj.SystemData.CalculatedResidualPressure = snap.calculatedResidualPressure;
    pj.SystemData.CalculatedFlowRate = snap.calculatedFlowRate;
    state_.InputsChanged = snap.inputsChanged;
    tables_.ResultMaterialTexts = snap.materialTexts;
    tables_.PumpPathList = snap.pumpPath;
    tables_.PumpBoostUsed = snap.pumpBoostUsed;
    tables_.PumpNodePair = snap.pumpNodePair;
}

void Engine::ToUsUnits()
{
    if (state_.UnitSystem != 0) links_.calculation.ShowInUnitGroup(0);
}

void Engine::BackToDisplayUnits()
{
    if (state_.UnitSystem != 0) links_.calculation.ShowInUnitGroup(state_.UnitSystem);
}

bool Engine::BuildAndCheckTables()
{
    const BuildOutcome outcome = BuildNodeAndPipeTables();
    switch (outcome) {
    case BuildOutcome::Built: break;
    case BuildOutcome::BlankRowsBetweenPipes:
        Say("No blank rows permitted for a calculation.  Please sort pipes or delete blank pipe(s).");
        state_.CalculationError = 1;
        links_.pipeData.SetFocus();
        return false;
    case BuildOutcome::EqualNodeRow:
    case BuildOutcome::RowNotTaken: {
        const int i = rowNotTaken_;
        const PipeDataRow& row = project_.PipeDataRows[i];
        const std::string b = Trim(row.BegNode), e = Trim(row.EndNode);
        Say("Pipe #" + std::to_string(i) + " has the same beginning and ending node, " + b +
            ", which is not allowed.  Re-enter the nodes in this pipe " + b + "-" + e + ".");
        state_.CalculationError = 1;
        links_.pipeData.FocusPipe(i);
        return false;
    }
    case BuildOutcome::NoSprinklerArea: state_.CalculationError = 1; return false;
    }
    BuildDevicePairList();
    if (state_.CalculationError == 1) return false;
    CheckAndPreparePipeData();
    if (state_.CalculationError == 1) return false;
    CheckDeviceNodeElevations();
    return state_.CalculationError != 1;
}

bool Engine::CancelRequested()
{
    if (links_.progress.CancelPressed()) state_.CalculationCancelled = 1;
    return state_.CalculationCancelled == 1;
}

void Engine::SetStage(double stage)
{
    solver_.ProgressStage = stage;
    if (links_.progress.IsOpen()) links_.progress.SetValue(static_cast<float>(stage));
}

void Engine::CarryDeviceLengths()
{
    SolverState& s = solver_;
    const int elements = std::min<int>(s.ElementCount, static_cast<int>(s.PipeMatrix.size()) - 1);
    for (int e = 1; e <= elements; ++e) {
        const ElementRow& row = s.PipeMatrix[static_cast<std::size_t>(e)];
        if (row[pm::ElementType] < MaterialMeter || row[pm::ElementType] > MaterialNamedDevice) continue;
        s.CarriedDeviceLengths[{row[pm::OwnNode], row[pm::OtherNode]}] = row[pm::EquivLength];
    }
}

bool Engine::RunSolve()
{
    if (CancelRequested()) return false;
    if (!solve_) {
        Say("The network solver is not available.", MessageIcon::Exclamation);
        state_.CalculationError = 1;
        return false;
    }
    RunSolverHost host(links_, state_);
    auto solve = [&] {
        BeginSizing();
        solver_.AllocateNodeVectors(project_.NodeCount);
        SolverContext context{project_,
                              state_,
                              solver_,
                              host,
                              std::span<const std::int16_t>(tables_.SortedNodeNumbers),
                              tables_.CountedPipes,
                              std::span<std::int16_t>(tables_.MaterialCValues)};
        solver_.Mends.SecondAttempt = false;
        // A sizing solve, or a Demand solve to a design density, that fails is
        // tried once more from the same start with the steadier rules of a second
        // attempt. The solve writes the project and, of the program state, only
        // its error flag.
        const bool density =
            project_.CalculationData.DemandMode == -1 && project_.SystemData.MinimumDesiredDensity != 0;
        if (state_.AutoSizeRequested == -1 || density) {
            const Project project = project_;
            const std::int16_t error = state_.CalculationError;
            const SolverState solver = solver_;
            host.Hold();
            solver_.Mends.RetryFollows = true;
            solve_(context, [this] { return AutoSizePipes(); });
            solver_.Mends.RetryFollows = false;
            const bool again =
                state_.CalculationError == 1 && solver_.settings.SolveMode == DemandMode && !CancelRequested();
            if (again) {
                host.Drop();
                project_ = project;
                state_.CalculationError = error;
                solver_ = solver;
                solver_.Mends.RetryFollows = false;
                solver_.Mends.SecondAttempt = true;
                BeginSizing();
                solve_(context, [this] { return AutoSizePipes(); });
            } else {
                host.Release();
            }
        } else {
            solve_(context, [this] { return AutoSizePipes(); });
        }
    };
    const std::vector<std::string> groups = PeakGroupsToCompare(project_);
    // The sized pipes over a limit, for every group when peaking.
    std::string over;
    bool overKnown = false;
    if (groups.size() < 2) {
        solve();
    } else {
        // Peaking over several groups: each group is calculated alone, the
        // other groups' heads shut as if their rows gave no K-factor, and the
        // run keeps the solve of the group that needs the most. The others
        // say nothing; the group kept is solved last, so its solve is the run's.
        const Project entry = project_;
        const SolverState entrySolver = solver_;
        const std::int16_t entryError = state_.CalculationError, entrySizing = state_.AutoSizeRequested;
        // Pipes left to size serve every group. Each group sizes them alone
        // first; where the groups chose differently, every group is calculated
        // on the largest size any group chose, a pipe then over a limit goes a
        // size up as the sizing step takes it, and the rounds go on until no
        // group needs a larger size. A size chosen for one group alone would
        // leave another group's pipes at the sizes of a solve in which they
        // carried no water.
        const bool sizing = entrySizing == -1 && entry.CalculationData.DemandMode == -1;
        const std::vector<char> toSize = RowsToSize(entry);
        std::vector<double> common;  // the sizes every group is calculated on; none yet
        auto solveGroup = [&](const std::string& group) {
            project_ = entry;
            solver_ = entrySolver;
            state_.CalculationError = entryError;
            state_.AutoSizeRequested = entrySizing;
            solver_.PeakingGroupText = group;
            const std::vector<ShutHead> shut = ShutHeadsOutsideGroup(project_, group);
            const bool given = !common.empty();
            const std::vector<double> none(toSize.size(), 0.0);
            if (sizing) GiveSizes(project_, toSize, given ? common : none, false);
            CopyActivePipeRowsForCalculation();
            if (sizing) GiveSizes(project_, toSize, given ? common : none, true);
            if (BuildAndCheckTables()) {
                project_.CalculationData.AutomaticPeaking = 0;
                solve();
                project_.CalculationData.AutomaticPeaking = entry.CalculationData.AutomaticPeaking;
            }
            ReopenShutHeads(project_, shut);
            if (given) {
                TakeSizesBack(project_, tables_, toSize);
                state_.AutoSizeRequested = entrySizing;
            }
        };
        std::size_t kept = 0;
        for (int round = 1; round <= MaxSizingRounds; ++round) {
            double keptNeed = 0;
            std::vector<std::vector<double>> chosen;
            over.clear();
            for (std::size_t g = 0; g < groups.size(); ++g) {
                host.Mute();
                solveGroup(groups[g]);
                // A group that cannot be calculated leaves the design without an
                // answer: the run fails with that group's own words.
                const bool failed = state_.CalculationError == 1 || CancelRequested();
                host.Unmute(failed || (!sizing && g + 1 == groups.size()));
                if (failed) return false;
                const double need = GroupNeed(project_, solver_);
                if (g == 0 || need > keptNeed) {
                    kept = g;
                    keptNeed = need;
                }
                if (!sizing) continue;
                const std::string groupOver = SizedPipesOverTheLimits();
                AddPipeNames(over, groupOver);
                if (!common.empty() && !groupOver.empty()) SizeUpOverTheLimits();
                chosen.push_back(SizesChosenByRow(project_, tables_, toSize.size()));
            }
            if (!sizing) break;
            std::vector<double> largest = common.empty() ? std::vector<double>(toSize.size(), 0.0) : common;
            for (const std::vector<double>& c : chosen)
                for (std::size_t r = 1; r < largest.size(); ++r) largest[r] = std::max(largest[r], c[r]);
            const bool agreed = std::all_of(chosen.begin(), chosen.end(),
                                            [&](const std::vector<double>& c) { return SameSizes(c, largest); });
            // Sizes only grow from round to round; where the downstream rule
            // takes a size back, nothing grows and the limits say what is left.
            if (agreed || (!common.empty() && SameSizes(largest, common))) break;
            common = largest;
        }
        if (sizing) {
            host.Mute();
            solveGroup(groups[kept]);
            const bool failed = state_.CalculationError == 1 || CancelRequested();
            host.Unmute(true);
            if (failed) return false;
            AddPipeNames(over, SizedPipesOverTheLimits());
        } else if (kept + 1 != groups.size()) {
            solveGroup(groups[kept]);
        }
        overKnown = sizing;
    }
    if (CancelRequested()) return false;
    if (state_.CalculationError == 1) return false;
    // A limit the library's sizes cannot meet is said, not left silent.
    if (state_.AutoSizeRequested == -1 && solver_.settings.SolveMode == DemandMode) {
        if (!overKnown) over = SizedPipesOverTheLimits();
        if (!over.empty()) Say(std::string(SizingLimitsNotMetMessage) + over + ".", MessageIcon::Exclamation);
    }
    return true;
}

void Engine::CopyNodePressuresToPipeRows()
{
    Project& pj = project_;
    const std::int16_t real = pj.RealFirstInflowNodeNumber;
    // The first node of each number, the inflow node under its real number.
    std::unordered_map<double, const NodeRecord*> byNumber;
    for (int k = std::min<int>(pj.NodeCount, int(pj.NodeTable.size()) - 1); k >= 1; --k) {
        const NodeRecord& n = pj.NodeTable[k];
        byNumber[n.NodeNumber == InflowNodeNumber ? double(real) : double(n.NodeNumber)] = &n;
    }
    auto pressureOf = [&](double value, float& field) {
        auto it = byNumber.find(value);
        if (it != byNumber.end()) field = static_cast<float>(it->second->Pressure);
    };
    const int rows = RowLimit(pj);
    for (int i = 1; i <= rows; ++i) {
        PipeDataRow& row = pj.PipeDataRows[i];
        if (Trim(row.BegNode).empty() || Trim(row.EndNode).empty()) continue;
        pressureOf(TextToDouble(row.BegNode), row.BegPressureEstimate);
        pressureOf(TextToDouble(row.EndNode), row.EndPressureEstimate);
    }
}

void Engine::CopyAutoSizedDiametersToPipeRows()
{
    Project& pj = project_;
    const std::string real = DoubleToText(pj.RealFirstInflowNodeNumber);
    auto recordText = [&](const FixedText<6>& t) {
        std::string s = BlankTrimmed(t);
        return TextToDouble(s) == InflowNodeNumber ? real : s;
    };
    const int rows = RowLimit(pj);
    const int count = std::min<int>(pj.CalcPipeCount, static_cast<int>(pj.CalcPipes.size()) - 1);
    // The first record of each pair of node texts, in either order.
    std::map<std::pair<std::string, std::string>, int> records;
    for (int k = count; k >= 1; --k) {
        const CalcPipeRecord& rec = pj.CalcPipes[k];
        const std::string b = recordText(rec.BegNode), e = recordText(rec.EndNode);
        records[std::minmax(b, e)] = k;
    }
    for (int r = 1; r <= rows; ++r) {
        PipeDataRow& row = pj.PipeDataRows[r];
        const std::string rb = Trim(row.BegNode), re = Trim(row.EndNode);
        if (!rb.empty() && !re.empty()) {
            auto it = records.find(std::minmax(rb, re));
            if (it != records.end()) {
                const CalcPipeRecord& rec = pj.CalcPipes[it->second];
                // Only a diameter the program chose goes into the row.
                if (rec.DiameterGiven == 0 && rec.Material >= 1 && rec.Material <= LibraryMaterials)
                    row.Diameter = static_cast<float>(rec.NominalDiameter);
            }
        }
        UpdateRowEquivalentLength(row, tables_.Library, state_.UnitSystem);
    }
}

}  // namespace quella
