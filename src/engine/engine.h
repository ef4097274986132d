#pragma once
// The hydraulic calculation engine. A fresh Engine has a defined, empty state;
// it works on the project's records and reaches the windows only through the
// links of interfaces.h.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/interfaces.h"
#include "engine/solver_state.h"
#include "engine/tables.h"
#include "project/records.h"

namespace quella {

// Said after a Demand solve whose sized pipes are still over a sizing limit,
// followed by the pipes ("101-1021, 1021-1022") and a full stop.
inline constexpr const char* SizingLimitsNotMetMessage =
    "The automatic pipe sizing could not keep these pipe sections within the Maximum Allowable Water Velocity and "
    "Maximum Allowable Frictional Loss: ";

// The node flow imbalance a solved run may leave at a node: its pressure is
// known to within the convergence tolerance, so its balance to within the
// tolerance times the rate its flows change with its head (the sum of its
// elements' and its outlet's derivatives), taken twice, for its neighbours'
// share; and never less than 0.1 gpm or 2% of the flow entering the network.
// A fire pump, an open link, has a very large rate and so a wide bound.
inline constexpr double ImbalanceToleranceFactor = 2.0;
inline constexpr double ImbalanceShareBound = 0.02;
inline constexpr double MinimumImbalanceBound = 0.1;  // gpm

struct RowNodeNumbers;

// The node whose flow imbalance is the largest share of its bound, with that
// imbalance and bound; the node is 0 when the imbalance is within the bound.
struct FlowImbalanceFault {
    int node = 0;
    double imbalance = 0;  // gpm, with its sign
    double bound = 0;      // gpm
    double flow = 0;       // gpm entering the network
};
FlowImbalanceFault LargestFlowImbalanceFault(const Project& project, const SolverState& solver);

// A device with a given loss (a meter, a back flow preventer, the named device)
// whose drop in the node table misses that loss by more than the device step's
// tolerance. Devices are numbered from 1 in the order of the calculation
// pipes, fire pumps counted, as the device step numbers them.
inline constexpr double DeviceLossTolerance = 0.1;  // psi
struct DeviceDropFault {
    int device = 0;
    int begNode = 0, endNode = 0;
    std::int16_t material = 0;
    double drop = 0, loss = 0;  // psi
};
// Tested as the device step tests it: |drop / loss - 1| above the tolerance / loss.
std::vector<DeviceDropFault> DeviceDropsOffTheirLoss(const Project& project);

enum class BuildOutcome {
    Built,
    BlankRowsBetweenPipes,  // guard: nothing changed
    EqualNodeRow,           // guard: nothing changed
    NoSprinklerArea,        // message shown, CalculationError set
    RowNotTaken,            // an active pipe row the tables cannot hold
};

struct FirstSprinklerWalk {
    std::int16_t inflowNode = 0;
    std::int16_t firstSprinklerNode = 0;
    float deviceLossSum = 0;
};

// The network solve a calculation runs. It calls autoSizePipes at the entry of
// every round of a Demand solve while pipes are to be sized (1 = a size changed).
using NetworkSolve = std::function<void(SolverContext& context, const std::function<int()>& autoSizePipes)>;

// How the pump step of a run pass ended.
enum class PumpPassOutcome {
    Done,         // result records built
    AnotherPass,  // Supply mode: the boost changed, solve again with it
    Failed,       // CalculationError is 1
};

class Engine {
public:
    // programFolder is where the pipe library file is looked for.
    Engine(Project& project, ProgramState& state, EngineLinks links, std::filesystem::path programFolder);

    Project& project() { return project_; }
    ProgramState& state() { return state_; }
    EngineTables& tables() { return tables_; }
    const EngineTables& tables() const { return tables_; }

    // Calculation pipe rows (the windows may call the free function directly).
    void CopyActivePipeRowsForCalculation() { quella::CopyActivePipeRowsForCalculation(project_, state_.DecimalChar); }

    // Node table and calculation pipes from the calculation rows.
    BuildOutcome BuildNodeAndPipeTables();
    // The first pipe row that a build could not take (with RowNotTaken).
    int RowNotTakenByBuild() const { return rowNotTaken_; }

    // Device pairs of the calculation pipes.
    void BuildDevicePairList();
    // Empty result when both node texts are blank.
    std::optional<bool> IsCalcPipeActive(const CalcPipeRecord& record) const;

    // Puts the inflow section in its place and turns every result record the way
    // its pipe row was entered.
    void ArrangePipeResults();

    // The first sprinkler reached from the inflow node and the device losses on
    // the unbranched stretch behind it; deviceLossSum adds to what the caller passes.
    void FindFirstSprinklerFromInflow(FirstSprinklerWalk& walk) const;

    // Checks; each shows its one message, sets CalculationError to 1 on a fault.
    void CheckNetworkTopology();
    void CheckDeviceNodeElevations();
    void CheckAndPreparePipeData();
    // Returns 1 when the run must not start, 0 when it may.
    int CheckCalculationOptions();
    // Values the solver cannot work with (not finite, a K-factor text that is no
    // number, a damping factor outside 1 to 100) and a network of more nodes
    // than the node table holds; 1 with its message shown.
    int CheckFiniteInputs();

    // Loads the per-material tables; returns the first calculation row whose given
    // diameter its material lacks, 0 for none (and 0 with CalculationError 1 when
    // the file is missing).
    int LoadPipeLibraryForCalculation();
    // Brings the active data window back to the display units after a fault.
    void ConvertActiveDataFormUnits();

    // --- The calculation run ---

    // One call of the calculation window's Calculate command; a second call is
    // needed when PumpCurveActive is -1 afterwards (it only writes back).
    void PerformCalculation();
    // The solve the run uses; without one a run fails with a message.
    void SetNetworkSolve(NetworkSolve solve) { solve_ = std::move(solve); }
    SolverState& solver() { return solver_; }
    const SolverState& solver() const { return solver_; }
    // Members the calculation window reads (the pump boost in Supply mode).
    bool RunInProgress() const { return runInProgress_; }
    bool FinishingDeferred() const { return finishingDeferred_; }

    // Write-back of a completed run into the pipe rows.
    void CopyNodePressuresToPipeRows();
    void CopyAutoSizedDiametersToPipeRows();

    // Sizing step of the solve: 1 when a first size or a one-size-up step was
    // made, else 0. Reads the solver's sizing limits and the solved flows.
    int AutoSizePipes();
    // The sized pipes still over a sizing limit at their solved flow, as the
    // message names them ("101-1021, 1021-1022"); empty when there is none.
    std::string SizedPipesOverTheLimits();
    // After a solve on given sizes of the pipes left to size: one size up for
    // each over a limit at the solved flows, as the sizing step takes it.
    void SizeUpOverTheLimits();
    // Fresh sizing bookkeeping for a new solve.
    void BeginSizing() { sizingCalls_ = 0; }

    // The fire pump's supply side into tables().PumpPathList, with the warning
    // for a sprinkler ahead of the pump.
    void TracePumpSuctionPath();
    // After a solve: summary figures, the pump boost, the result records.
    PumpPassOutcome StoreResultsAndRunPumpPass();
    // The record stage: one result record per element in flow direction.
    // pumpIndex is the first fire pump of CalcPipes (0 for none).
    void BuildPipeSectionResults(int pumpIndex);
    // The flow into the pump the boost is evaluated at; nullopt when no walk
    // from the inflow reaches the pump.
    std::optional<double> PumpInflow(int pumpIndex) const;
    // The flow through the pump from its suction end to its discharge end, by
    // the balance of the node beside it; with a pump at the inflow node, also
    // the speeds of the pipes its water leaves by (velocity, when given).
    double PumpThroughFlow(int pumpIndex, double* velocity = nullptr) const;

    // Flow into the pump at the last boost computed for a further pass.
    double LastPumpInflow() const { return lastPumpInflow_; }

private:
    struct RunSnapshot;
    struct RunEntry;
    RunSnapshot Snapshot() const;
    void RunPass(const RunSnapshot& snapshot);
    void FinishingPass();
    void FailRun(const RunSnapshot& snapshot);
    // The one check of a solved result before it counts as a calculation: a
    // negative pressure where the user gave one (the inflow node in Supply
    // mode, the most demanding node in Demand mode) or no flow into the
    // network. The message for the user; empty when the result holds.
    std::string SolvedResultFault() const;
    void ToUsUnits();
    void BackToDisplayUnits();
    // R8 and R9: tables, devices, pipe data, device elevations; false on a fault.
    bool BuildAndCheckTables();
    // Keeps the devices' lengths as this pass left them for the run's next pass.
    void CarryDeviceLengths();
    // The solve with the stage values around it; false when it failed or was cancelled.
    bool RunSolve();
    bool CancelRequested();
    void SetStage(double stage);
    void EnlargeUpstreamPipes();
    void AlignChainDiameters();

    void Say(const std::string& text, MessageIcon icon = MessageIcon::None,
             const std::string& title = EngineApplicationTitle);
    // A failing pipe data check: message, error, display units.
    void FailPipeCheck(const std::string& text, MessageIcon icon = MessageIcon::None);
    // Node number as the user knows it (10000 is the first inflow node).
    std::string ShownNode(double value) const;
    // A second fire pump, or a pipe joining the pump's suction side to its
    // discharge side, in words; empty when the network has neither.
    std::string PumpSidesFault(const RowNodeNumbers& numbers, int rows, std::int16_t inflow) const;
    void LoadLibraryForBuild();
    // The calculation pipes' node numbers in the tables, as the build reads them;
    // read from the records' texts when these tables were not built here.
    void EnsureCalcPipeNumbers();

    Project& project_;
    ProgramState& state_;
    EngineLinks links_;
    std::filesystem::path programFolder_;
    EngineTables tables_;
    int rowNotTaken_ = 0;

    // The solver's arrays and state; some of its counters carry from the first
    // to the second pass of a run with a pump curve.
    SolverState solver_;
    NetworkSolve solve_;
    bool runInProgress_ = false;
    bool finishingDeferred_ = false;
    // The project as the run whose finishing pass waits found it.
    std::shared_ptr<const RunEntry> deferredEntry_;
    // Kept from calculation to calculation, so that an unchanged network with a
    // pump on its curve settles in its first pass.
    double lastPumpInflow_ = 0;
    // Sizing calls of the current solve; the bound ends a size alternation.
    int sizingCalls_ = 0;
};

}  // namespace quella
