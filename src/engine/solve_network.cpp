#include "engine/solve_network.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assembly.h"
#include "engine/density_target.h"
#include "engine/engine.h"
#include "engine/flowlaws.h"
#include "engine/solver_hmd.h"
#include "engine/solver_imbalance.h"
#include "engine/solver_steps.h"
#include "engine/stored_checks.h"
#include "project/hydraulics.h"
#include "project/numbers.h"

namespace quella {

namespace {

constexpr const char* LiveCommandWord = "Sending Data to Displaying Screen";
// Steps taken without an iteration in between; far more than any sound round
// needs, so only a control cycle that no longer iterates reaches it.
constexpr long StepsWithoutIterationLimit = 100000;
// How often a solve's end gives devices whose drop misses their loss the
// device step again before it leaves them for the run to refuse.
constexpr int DeviceReopeningLimit = 50;
// A solve whose solution misses the balance at some node by more than 1 % of
// its inflow (and 0.1 gpm) goes on until every node balances to 0.1 % of the
// inflow, never to better than 0.01 gpm, the flow criterion's own bound. Fire
// pump nodes are not judged.
constexpr double UnbalanceShareOfInflow = 0.01;
constexpr double MinimumUnbalance = 0.1;  // gpm
constexpr double BalanceShareOfInflow = 0.001;
constexpr double MinimumBalanceBound = 0.01;  // gpm
constexpr int BalanceReopeningLimit = 20;
constexpr int PipeFitReopeningLimit = 20;
// A second attempt's iterations over all its runs, in runs' hard limits: a
// sizing solve whose answer needs thousands of psi takes a long run each round
// as its HMD target creeps up, so its bound is wider than one run's.
constexpr int SecondAttemptIterationRuns = 2;
// The tolerance, psi, of the run that decides which group peaking keeps.
constexpr double GroupDecidingTolerance = 0.0001;
// How far below the target the hold lifts a sprinkler to it rather than move
// the HMD node there.
constexpr double HoldMargin = 0.01;

// The solve's numbered steps, each under its number; step 1, the start of a
// solve, is Run itself, and Return leaves the solve.
enum class Step {
    PassStart = 2,
    RoundEntry = 3,
    IterationStart = 4,
    IterationLoop = 5,
    AfterIteration = 6,
    Devices = 7,
    RoundReview = 8,
    Tracking = 9,
    DemandChecks = 10,
    TargetCheck = 11,
    DensityCheck = 12,
    Rescale = 13,
    FinishTest = 14,
    OuterTest = 15,
    Return,
};

struct Device {
    int beg = 0, end = 0;
    double loss = 0;
};

class NetworkSolver {
public:
    NetworkSolver(SolverContext& c, const std::function<int()>& autoSize)
        : c_(c),
          s_(c.solver),
          set_(c.solver.settings),
          p_(c.project),
          st_(c.state),
          m_(c.solver.Mends),
          autoSize_(autoSize)
    {}

    void Run();

private:
    // One iteration's linear solve; false when the solve must return (failure,
    // or a restarted solution that has run to its end).
    bool Solve();
    bool Cancelled() const { return st_.CalculationCancelled != 0; }
    bool Yield()
    {
        c_.host.Yield();
        return !Cancelled();
    }
    void SetStage(double stage)
    {
        s_.ProgressStage = stage;
        c_.host.ShowProgressValue(stage);
    }
    bool Live() const { return c_.host.ShowIterationsLive(); }
    void LiveSubTitle()
    {
        if (Live())
            c_.host.ShowLiveSubTitle(set_.SolveMode == SupplyMode ? std::string("-")
                                                                  : std::to_string(s_.CurrentHMDNode));
    }
    void LiveLimit()
    {
        if (Live()) c_.host.ShowLiveIterationLimit(s_.SoftIterationLimit);
    }
    bool Demand() const { return set_.SolveMode == DemandMode; }
    bool Supply() const { return set_.SolveMode == SupplyMode; }
    bool Sizing() const { return st_.AutoSizeRequested == -1; }
    float Density() const { return GetDesignDensity(p_, 0); }
    float MinHMD() const { return p_.CalculationData.MinHMDPressure; }
    void Fail(const char* message)
    {
        c_.host.ShowMessage(message);
        st_.CalculationError = 1;
    }
    void ResetDamping()
    {
        s_.DampingDivisor = static_cast<int>(RoundHalfEven(set_.InitialDamping));
        s_.MinimumDampingDivisor = static_cast<int>(RoundHalfEven(set_.MinimumDamping));
    }
    void SetSoftLimit();
    // The own heads of the element rows as the last converged iteration run
    // left them; a finished stage needs a solution that was not moved since.
    void KeepSolvedHeads();
    bool HeadsMovedSinceSolve() const;
    // Two kept sets of heads agree within the tolerance.
    bool SameHeads(const std::vector<double>& a, const std::vector<double>& b) const;
    std::vector<Device> Devices() const;
    bool HasDeviceRows() const;
    // Devices whose drop misses their loss get the device step again: true
    // when there are any, up to DeviceReopeningLimit times a solve.
    bool ReopenDevicesOffTheirLoss();
    // A solution whose largest node flow imbalance is above the balance bound:
    // sets the bound for the iterations to come and is true, up to
    // BalanceReopeningLimit times a solve.
    bool KeepBalancing();
    // A solution whose stored tables hold a pipe whose flow does not fit its
    // ends' heads, as the run's end check judges it: true, up to
    // PipeFitReopeningLimit times a solve.
    bool PipesOffTheirHeads();
    // A sprinkler more than the hold's 0.01 psi below the target: the HMD
    // tracking has a head to move to.
    bool SprinklerBelowTarget() const;
    float LowestDeliveredDensity() const;
    // The sprinkler of the lowest solved pressure in the node table, the first
    // of equal ones; 0 for none.
    int LowestPressureSprinkler() const;
    // The sprinklers the node table still has open.
    int OpenSprinklers() const;
    // The heads peaking shut: no outlet in the element rows, no flow and no
    // density in the node table.
    void ClearShutHeads();

    Step PassStart();
    Step RoundEntry();
    Step IterationStart();
    Step IterationLoop();
    // A second sizing attempt's run diverged: it starts again with the pipes
    // the sizing step takes up, or the solve ends with the divergence message
    // when none can grow.
    Step SizeUpAfterDivergence();
    // The sizing step changed sizes: the matrix takes them and a run starts.
    Step AfterSizesChanged();
    Step AfterIteration();
    Step DeviceStep();
    Step RoundReview();
    Step Tracking();
    // An iteration run the HMD tracking starts.
    Step TrackedRun()
    {
        m_.TrackedSinceSizing = true;
        return Step::IterationStart;
    }
    Step DemandChecks();
    Step TargetCheck();
    Step DensityCheck();
    Step Rescale();
    // A raise from a locked head that repeats an earlier raise of this solve:
    // the same locked head, HMD node, target and lowest density. Each raise
    // from a locked head is remembered.
    bool RaiseRepeats();
    Step FinishTest();
    Step OuterTest();

    SolverContext& c_;
    SolverState& s_;
    SolverSettings& set_;
    Project& p_;
    ProgramState& st_;
    // Our own rules beside the numbered steps, with what each is for.
    SolverMends& m_;
    const std::function<int()>& autoSize_;
    // Set when the linear solve restarted the solution: the nested solve's
    // results are what the caller keeps, and this one stops.
    bool ended_ = false;

    // The working values of one call, as the steps name them. Pressures in
    // psi, densities in gpm/ft², flows in gpm.
    bool raisedTargetPass_ = false;  // a pass after a target raise
    bool peakingDone_ = false;       // the peaking step ran in this pass
    bool forceTracking_ = false;     // the target check sends the round to the tracking
    bool devicesAdjusted_ = false;   // the device step changed an element length
    double workingTarget_ = 0;       // psi
    double savedHMDPressure_ = 0;    // psi
    double lowestPressure_ = 0;      // psi, of a sprinkler (Demand checks)
    float lowestDensity_ = 0;        // gpm/ft²
    float previousLowestDensity_ = 0;
    bool densityStuck_ = false;
    double raiseFactor_ = 1.0;
    int sameHMDRuns_ = 0;
    int runNode_ = 0;  // the node of the run sameHMDRuns_ counts
    int stableRuns_ = 0;
    double lastShortfall_ = 0;  // psi below the target
    bool shortfallSeen_ = false;
    bool shortfallRetried_ = false;
    int stallCount_ = 0;
    int sizesChanged_ = 0;  // the last result of the sizing step
    // The bisection of the starting pressure (psi).
    int switchCount_ = 0;
    int bisectCount_ = 0;
    float trialAnchor_ = 0, trialBefore_ = 0, trialLast_ = 0, trialStep_ = 0;
    int lockCheckNode_ = 0;                 // the HMD node remembered at the last lock check
    double previousLargestCorrection_ = 0;  // psi
    double estimatedInflow_ = 0;            // gpm
    double sumKRoot7_ = 0;                  // gpm: K x sqrt(7) summed over the sprinklers
    // Times the outer test sent the solve on because a pipe's stored flow did
    // not fit its ends' heads; bounded like the balance's.
    int pipeFitReopenings_ = 0;
};

void NetworkSolver::KeepSolvedHeads()
{
    m_.SolvedHeads.assign(static_cast<std::size_t>(s_.ElementCount) + 1, 0.0);
    for (int e = 1; e <= s_.ElementCount; ++e) m_.SolvedHeads[static_cast<std::size_t>(e)] = s_.Row(e)[pm::OwnHead];
}

bool NetworkSolver::SameHeads(const std::vector<double>& a, const std::vector<double>& b) const
{
    if (a.empty() || a.size() != b.size()) return false;
    for (std::size_t e = 1; e < a.size(); ++e)
        if (std::fabs(a[e] - b[e]) > set_.ConvergenceTolerance) return false;
    return true;
}

bool NetworkSolver::HeadsMovedSinceSolve() const
{
    // Lifting a sprinkler by up to 0.01 psi to the target counts as meeting it.
    if (static_cast<int>(m_.SolvedHeads.size()) != s_.ElementCount + 1) return true;
    for (int e = 1; e <= s_.ElementCount; ++e)
        if (std::fabs(m_.SolvedHeads[static_cast<std::size_t>(e)] -
                      s_.PipeMatrix[static_cast<std::size_t>(e)][pm::OwnHead]) > 0.02)
            return true;
    return false;
}

std::vector<Device> NetworkSolver::Devices() const
{
    std::vector<Device> out;
    const int count = std::min<int>(p_.CalcPipeCount, static_cast<int>(p_.CalcPipes.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        const CalcPipeRecord& r = p_.CalcPipes[static_cast<std::size_t>(i)];
        if (r.Material < MaterialMeter || r.Material > MaterialFirePump) continue;
        out.push_back({static_cast<int>(NodeTextValue(r.BegNode)), static_cast<int>(NodeTextValue(r.EndNode)),
                       r.Material == MaterialFirePump ? 0.0 : r.DeviceLoss});
    }
    return out;
}

bool NetworkSolver::ReopenDevicesOffTheirLoss()
{
    if (m_.DeviceReopenings >= DeviceReopeningLimit) return false;
    const std::vector<DeviceDropFault> off = DeviceDropsOffTheirLoss(p_);
    if (off.empty()) return false;
    ++m_.DeviceReopenings;
    for (const DeviceDropFault& f : off) {
        const std::size_t share = static_cast<std::size_t>(f.device);
        if (share >= s_.DeviceFlowShare.size()) s_.DeviceFlowShare.resize(share + 1, 1.0);
        s_.DeviceFlowShare[share] = 1.0;
    }
    devicesAdjusted_ = false;
    m_.AfterIterationRun = false;
    return true;
}

bool NetworkSolver::KeepBalancing()
{
    if (m_.BalanceReopenings >= BalanceReopeningLimit) return false;
    // An open head at or below 0 psi does not flow: the run refuses such an
    // answer whatever its balance, and its figures stay as they were.
    for (int e = 1; e <= s_.ElementCount; ++e)
        if (s_.Row(e)[pm::KFactor] != 0 && !(s_.Row(e)[pm::OwnPressure] > 0)) return false;
    double inflow = 0;
    for (int e = 1; e <= s_.ElementCount; ++e)
        if (s_.Row(e)[pm::OwnNode] == InflowNodeNumber) inflow += std::fabs(s_.Row(e)[pm::Flow]);
    const double bound = std::max(MinimumBalanceBound, BalanceShareOfInflow * inflow);
    // Once balancing, the solve balances to the bound; before, only a clearly
    // unbalanced solution starts it, so that one that balances about as well
    // as a sound solve of its kind keeps its figures.
    const double trigger = m_.BalanceBound > 0 ? bound : std::max(MinimumUnbalance, UnbalanceShareOfInflow * inflow);
    if (!(LargestBalanceFault(c_) > trigger)) return false;
    ++m_.BalanceReopenings;
    m_.BalanceBound = bound;
    return true;
}

bool NetworkSolver::PipesOffTheirHeads()
{
    if (pipeFitReopenings_ >= PipeFitReopeningLimit) return false;
    // The tables as the finish test stored them, which the run keeps.
    if (StoredPipeFaults(p_, c_.materialCValues, StoredCheckLimitsOf(p_, set_)).empty()) return false;
    ++pipeFitReopenings_;
    return true;
}

bool NetworkSolver::HasDeviceRows() const
{
    const int rows = std::min<int>(c_.countedPipes, static_cast<int>(p_.PipeDataRows.size()) - 1);
    for (int r = 1; r <= rows; ++r) {
        const int m = p_.PipeDataRows[static_cast<std::size_t>(r)].Material;
        if (m >= MaterialMeter && m <= MaterialFirePump) return true;
    }
    return false;
}

bool NetworkSolver::SprinklerBelowTarget() const
{
    for (int e = 1; e <= s_.ElementCount; ++e) {
        const ElementRow& row = s_.PipeMatrix[static_cast<std::size_t>(e)];
        if (row[pm::KFactor] != 0 && set_.HMDTargetPressure - row[pm::OwnPressure] > HoldMargin) return true;
    }
    return false;
}

float NetworkSolver::LowestDeliveredDensity() const
{
    bool any = false;
    float lowest = 0;
    for (int i = 1; i <= p_.NodeCount; ++i) {
        const NodeRecord& n = p_.NodeTable[static_cast<std::size_t>(i)];
        if (!(n.Area > 0 && n.SprinklerFlow > 0)) continue;
        const float d = static_cast<float>(n.SprinklerFlow / n.Area);
        if (!any || d < lowest) lowest = d;
        any = true;
    }
    return lowest;
}

int NetworkSolver::LowestPressureSprinkler() const
{
    int node = 0;
    double lowest = 0;
    for (int i : NodeStandings(s_).TableOrder(p_)) {
        const NodeRecord& n = p_.NodeTable[static_cast<std::size_t>(i)];
        if (n.KFactor == 0 || (node != 0 && !(n.Pressure < lowest))) continue;
        node = n.NodeNumber;
        lowest = n.Pressure;
    }
    return node;
}

int NetworkSolver::OpenSprinklers() const
{
    int open = 0;
    for (int i = 1; i <= p_.NodeCount; ++i)
        if (p_.NodeTable[static_cast<std::size_t>(i)].KFactor != 0) ++open;
    return open;
}

void NetworkSolver::ClearShutHeads()
{
    std::unordered_map<int, bool> shut;
    for (int i = 1; i <= p_.NodeCount; ++i) {
        NodeRecord& n = p_.NodeTable[static_cast<std::size_t>(i)];
        if (n.KFactor != 0) continue;
        n.SprinklerFlow = 0;
        n.Density = 0;
        shut.emplace(n.NodeNumber, true);
    }
    for (int e = 1; e <= s_.ElementCount; ++e) {
        ElementRow& row = s_.Row(e);
        if (row[pm::KFactor] != 0 && shut.count(static_cast<int>(row[pm::OwnNode]))) row[pm::KFactor] = 0;
    }
}

bool NetworkSolver::Solve()
{
    switch (SolvePressureCorrections(c_)) {
    case LinearSolveOutcome::Solved:
    case LinearSolveOutcome::Failed: return true;
    case LinearSolveOutcome::Restart: break;
    }
    // A zero pivot early in the solve: the whole solution once more from its
    // start; the interrupted solve then stops quietly.
    SolveNetwork(c_, autoSize_);
    ended_ = true;
    return false;
}

void NetworkSolver::Run()
{
    m_.BeginSolve();
    s_.TrialCount = 0;
    s_.PressureRaiseCount = 0;
    // A solve starts from the same state every time, so that the same data
    // solved twice give the same results.
    s_.PreviousAverageCorrection = 0;
    std::fill(s_.PreviousCorrectionSign.begin(), s_.PreviousCorrectionSign.end(), 0);
    std::fill(s_.PressureCorrections.begin(), s_.PressureCorrections.end(), 0.0);
    raiseFactor_ = 1.0;
    if (Sizing()) m_.StartingPipes = p_.CalcPipes;

    Step step = Step::PassStart;
    while (step != Step::Return && !ended_) {
        if (step == Step::IterationLoop) {
            m_.StepsWithoutIteration = 0;
        } else if (++m_.StepsWithoutIteration > StepsWithoutIterationLimit) {
            Fail(MaximumIterationsMessage);
            return;
        }
        switch (step) {
        case Step::PassStart: step = PassStart(); break;
        case Step::RoundEntry: step = RoundEntry(); break;
        case Step::IterationStart: step = IterationStart(); break;
        case Step::IterationLoop: step = IterationLoop(); break;
        case Step::AfterIteration: step = AfterIteration(); break;
        case Step::Devices: step = DeviceStep(); break;
        case Step::RoundReview: step = RoundReview(); break;
        case Step::Tracking: step = Tracking(); break;
        case Step::DemandChecks: step = DemandChecks(); break;
        case Step::TargetCheck: step = TargetCheck(); break;
        case Step::DensityCheck: step = DensityCheck(); break;
        case Step::Rescale: step = Rescale(); break;
        case Step::FinishTest: step = FinishTest(); break;
        case Step::OuterTest: step = OuterTest(); break;
        case Step::Return: break;
        }
    }
}

Step NetworkSolver::PassStart()
{
    if (!raisedTargetPass_) {
        s_.LockedHMDNode = 0;
        s_.HoldLockedHMD = 0;
        s_.RequiredHMDPressure = 0;
    }
    s_.CurrentHMDNode = 0;
    peakingDone_ = false;
    m_.LastRunConverged = false;
    m_.LiftOnlyConfirmations = 0;
    m_.ConfirmedHeads.clear();
    s_.TargetMissCount = 0;
    s_.TrialPressure = 0.1f;
    trialStep_ = 0.001f;

    // The inflow the pump curve's first boost is taken at comes from the
    // project, never from the matrix an earlier calculation left: a run
    // answers alike whatever was calculated before it. A further pass of the
    // run takes the flow its last pass sent through the pump (below).
    estimatedInflow_ = 0;

    BuildPipeMatrix(c_);
    // The matrix is built from the rows as entered: a pipe sized in an
    // earlier pass keeps its size, and with it its fittings' length.
    if (Sizing()) KeepSizedPipeLengths(c_);
    if (m_.GroupKept) ClearShutHeads();
    BuildDeviceMatrix(c_);
    if (!s_.CarriedDeviceLengths.empty())
        for (int e = 1; e <= s_.ElementCount; ++e) {
            ElementRow& row = s_.Row(e);
            if (row[pm::ElementType] < MaterialMeter || row[pm::ElementType] > MaterialNamedDevice) continue;
            const auto it = s_.CarriedDeviceLengths.find({row[pm::OwnNode], row[pm::OtherNode]});
            if (it != s_.CarriedDeviceLengths.end()) row[pm::EquivLength] = it->second;
        }
    if (!raisedTargetPass_) PrepareSolverSettings(c_);

    if (Supply() && s_.PumpBoostApplied == 0) {
        for (int e = 1; e <= s_.ElementCount; ++e)
            if (s_.Row(e)[pm::KFactor] > 0) sumKRoot7_ += SprinklerFlow(s_.Row(e)[pm::KFactor], 7.0);
        if (!(estimatedInflow_ > 0))
            estimatedInflow_ = p_.CalculationData.DemandFlow > 0 ? p_.CalculationData.DemandFlow : sumKRoot7_;
        if (st_.PumpCurveActive != 0) {
            const auto& k = p_.CalculationData.PumpCoefficients;
            // A further pass of the run takes the boost at the flow the last
            // pass sent through the pump.
            const double q = m_.PumpBoostFlow > 0 ? m_.PumpBoostFlow : estimatedInflow_;
            s_.PumpBoost = static_cast<float>(PumpCurvePressure(k, q));
            m_.PumpBoostFlow = q;
        }
    }

    NextTrialPressure(c_);
    if (set_.UseEstimatesFlag == 1 && !raisedTargetPass_) ApplyStartingPressures(c_);

    if (Demand()) {
        ChooseInitialHMDNode(c_);
        if (s_.RequiredHMDPressure == 0) RaiseTargetForDesignDensity(c_);
    }
    ResetDamping();
    std::fill(s_.DeviceFlowShare.begin(), s_.DeviceFlowShare.end(), 1.0);
    SetStage(30);
    if (!Yield()) return Step::Return;
    return Step::RoundEntry;
}

Step NetworkSolver::RoundEntry()
{
    // Sizing runs only while pipes are to be sized; without it a round goes
    // straight into the iteration.
    if (Sizing()) {
        sizesChanged_ = 0;
        m_.TrackedSinceSizing = false;
        if (Demand() && autoSize_) sizesChanged_ = autoSize_();
        if (sizesChanged_ == 0) {
            // After a converged run this iteration only confirms it. What it
            // measures above the tolerance, up to the hold's 0.01 psi, is the
            // hold's lift of a head to the target, which counts as meeting it;
            // when the confirmation after the run before found the same, the
            // runs only converge back and forth, so the run's own measures
            // stand.
            const bool confirming = m_.LastRunConverged;
            const double largest = s_.LargestCorrection, average = s_.AverageCorrection;
            const int notConverged = s_.NotConverged;
            ComputeConductances(c_);
            ComputeElementFlows(c_);
            AssembleNodalEquations(c_);
            if (!Solve()) return Step::Return;
            ApplyDampedCorrections(c_);
            ComputeElementFlows(c_);
            HoldHMDNode(c_);
            StoreNodeAndPipeResults(c_);
            if (confirming) {
                const bool undone = s_.NotConverged == 1 || s_.LargestCorrection > set_.ConvergenceTolerance;
                m_.LiftOnlyConfirmations =
                    undone && s_.LargestCorrection <= HoldMargin ? m_.LiftOnlyConfirmations + 1 : 0;
                // However many heads the hold lifted at once: when the run
                // after the last such confirmation converged back to the
                // heads that confirmation started from, and this one measures
                // what that one did, the confirmation found only the lift, and
                // the rounds would repeat for ever.
                const bool cycled = undone && s_.LargestCorrection == m_.ConfirmedLargest &&
                                    SameHeads(m_.ConfirmedHeads, m_.SolvedHeads);
                if (undone) {
                    m_.ConfirmedHeads = m_.SolvedHeads;
                    m_.ConfirmedLargest = s_.LargestCorrection;
                } else {
                    m_.ConfirmedHeads.clear();
                }
                if (m_.LiftOnlyConfirmations >= 2 || cycled) {
                    s_.LargestCorrection = largest;
                    s_.AverageCorrection = average;
                    s_.NotConverged = notConverged;
                }
            }
            return Step::Devices;
        }
    }
    if (sizesChanged_ != 0) return AfterSizesChanged();
    ComputeConductances(c_);
    return Step::IterationStart;
}

Step NetworkSolver::AfterSizesChanged()
{
    // What the runs learnt on the old sizes no longer holds.
    sizesChanged_ = 1;
    m_.TrackedSinceSizing = false;
    m_.LiftOnlyConfirmations = 0;
    m_.ConfirmedHeads.clear();
    UpdatePipeMatrixSizes(c_);
    ComputeConductances(c_);
    return Step::IterationStart;
}

Step NetworkSolver::IterationStart()
{
    if (Cancelled()) return Step::Return;
    if (set_.PeakingActive == 1 && s_.ConvergedStageCount < 1) {
        s_.TrialPressure = 8.0f;
        ApplyStartingPressures(c_);
    }
    ResetDamping();
    m_.LastRunConverged = false;
    ComputeConductances(c_);
    ComputeElementFlows(c_);
    m_.RunStartMatrix.clear();
    if (m_.SecondAttempt && Sizing() && Demand() && autoSize_ &&
        static_cast<int>(s_.PipeMatrix.size()) > s_.ElementCount)
        m_.RunStartMatrix.assign(s_.PipeMatrix.begin(), s_.PipeMatrix.begin() + s_.ElementCount + 1);
    s_.HardIterationCap = 30001;
    s_.IterationCount = 0;
    m_.LastCorrectionGrowth = 0;
    LiveSubTitle();
    return Step::IterationLoop;
}

Step NetworkSolver::IterationLoop()
{
    // The run that decides peaking's group converges to its own tolerance;
    // the solve's own is back once the run ends, however it ends.
    struct GroupRunTolerance {
        NetworkSolver& solver;
        double kept;
        bool groupRun;
        explicit GroupRunTolerance(NetworkSolver& n)
            : solver(n), kept(n.set_.ConvergenceTolerance), groupRun(n.m_.GroupRun)
        {
            if (groupRun) solver.set_.ConvergenceTolerance = GroupDecidingTolerance;
        }
        ~GroupRunTolerance()
        {
            if (!groupRun) return;
            solver.set_.ConvergenceTolerance = kept;
            // A restarted solution's own solve has ended the run.
            if (solver.ended_) return;
            solver.m_.GroupRun = false;
            if (solver.m_.LastRunConverged) {
                StoreNodeAndPipeResults(solver.c_);
                solver.m_.DecidedHead = solver.LowestPressureSprinkler();
            }
        }
    } tolerance(*this);
    for (;;) {
        if (Live()) {
            c_.host.SendLiveCommand("");
            c_.host.SendLiveCommand(LiveCommandWord);
        }
        s_.IterationCount += 1;
        m_.SolveIterations += 1;
        // The hard limit counts every iteration of the solve too (a second
        // attempt's twice), so that restarts after the soft limit cannot run
        // on for ever.
        const int runs = m_.SecondAttempt ? SecondAttemptIterationRuns : 1;
        if (s_.IterationCount > s_.HardIterationCap || m_.SolveIterations > runs * s_.HardIterationCap) {
            Fail(MaximumIterationsMessage);
            return Step::Return;
        }
        AssembleNodalEquations(c_);
        if (!Solve()) return Step::Return;
        // A failed solve leaves the flows as they were.
        if (st_.CalculationError == 1) {
            ApplyDampedCorrections(c_);
            return Step::Return;
        }
        m_.DivergenceToSizing = !m_.RunStartMatrix.empty();
        ApplyDampedCorrections(c_, true);
        m_.DivergenceToSizing = false;
        if (m_.Diverged) return SizeUpAfterDivergence();
        if (st_.CalculationError == 1) return Step::Return;
        if (s_.NotConverged != 1 && s_.IterationCount >= 3) {
            KeepSolvedHeads();
            m_.LastRunConverged = true;
            break;
        }
        if (!Yield()) return Step::Return;

        if (s_.LargestCorrection > previousLargestCorrection_)
            ++stallCount_;
        else if (s_.LargestCorrection < previousLargestCorrection_)
            stallCount_ = 0;
        previousLargestCorrection_ = s_.LargestCorrection;
        if (stallCount_ == 99) s_.SoftIterationLimit = 200;
        LiveLimit();
        if (s_.IterationCount > s_.SoftIterationLimit && s_.ProgressStage <= 50) break;
    }
    return Step::AfterIteration;
}

Step NetworkSolver::SizeUpAfterDivergence()
{
    m_.Diverged = false;
    const std::vector<CalcPipeRecord> sizes = p_.CalcPipes;
    if (m_.RunStartMatrix.size() == static_cast<std::size_t>(s_.ElementCount) + 1 && autoSize_() != 0) {
        std::copy(m_.RunStartMatrix.begin(), m_.RunStartMatrix.end(), s_.PipeMatrix.begin());
        return AfterSizesChanged();
    }
    p_.CalcPipes = sizes;
    FailOnDivergence(c_);
    return Step::Return;
}

Step NetworkSolver::AfterIteration()
{
    SetStage(50);
    const std::string pipes = std::to_string(p_.CalcPipeCount), nodes = std::to_string(p_.NodeCount);
    if (Demand())
        c_.host.ShowStatusText("Employing Demand Mode with " + pipes + " pipes and " + nodes + " nodes using node " +
                               std::to_string(s_.CurrentHMDNode) + " as HMD");
    else
        c_.host.ShowStatusText("Employing Supply Mode with " + pipes + " pipes and " + nodes + " nodes");
    if (!Yield()) return Step::Return;
    StoreNodeAndPipeResults(c_);
    // The short first run (the Calculate command's limit of 10) only gives the
    // HMD steps a first picture; from then on runs may go to the normal limit.
    // Otherwise a Supply round, which never reaches the target check, and a
    // Demand solve whose HMD node alternates would judge unconverged runs only.
    SetSoftLimit();
    devicesAdjusted_ = false;
    if (s_.HMDMoveCount >= 103) s_.HMDMoveCount = 31;
    if (!HasDeviceRows()) return Step::Tracking;
    m_.AfterIterationRun = true;
    return Step::Devices;
}

Step NetworkSolver::DeviceStep()
{
    const std::vector<Device> devices = Devices();
    std::unordered_map<int, double> pressure;
    for (int i = 1; i <= p_.NodeCount; ++i)
        pressure.emplace(p_.NodeTable[static_cast<std::size_t>(i)].NodeNumber,
                         p_.NodeTable[static_cast<std::size_t>(i)].Pressure);
    auto pressureOf = [&](int node) {
        auto it = pressure.find(node);
        return it == pressure.end() ? 0.0 : it->second;
    };
    double totalFlow = 0;
    const int count = std::min<int>(p_.CalcPipeCount, static_cast<int>(p_.CalcPipes.size()) - 1);
    for (int i = 1; i <= count; ++i) totalFlow += std::fabs(p_.CalcPipes[static_cast<std::size_t>(i)].FlowRate);

    for (std::size_t d = 0; d < devices.size(); ++d) {
        const std::size_t share = d + 1;
        if (share >= s_.DeviceFlowShare.size()) s_.DeviceFlowShare.resize(share + 1, 1.0);
        if (std::fabs(s_.DeviceFlowShare[share]) < 0.0001) continue;
        const Device& dev = devices[d];
        for (int e = 1; e <= s_.ElementCount; ++e) {
            ElementRow& row = s_.Row(e);
            const int a = static_cast<int>(row[pm::OwnNode]), b = static_cast<int>(row[pm::OtherNode]);
            if (!((a == dev.beg && b == dev.end) || (a == dev.end && b == dev.beg))) continue;
            const double L = dev.loss;
            double r = 0;
            if (L != 0) {
                r = std::fabs(pressureOf(dev.beg) - pressureOf(dev.end)) / L;
            } else if (row[pm::EquivLength] != 0) {
                // A fire pump is a near-open connection.
                row[pm::EquivLength] = 0;
                devicesAdjusted_ = true;
            }
            if (L != 0 && std::fabs(r - 1) > 0.1 / std::fabs(L)) {
                if (row[pm::EquivLength] > 1e307) {
                    c_.host.ShowMessage(DeviceDivergenceMessage);
                    c_.host.CloseProgress();
                    st_.CalculationError = 1;
                    return Step::Return;
                }
                row[pm::EquivLength] = row[pm::EquivLength] / (r == 0 ? 0.00001 : r);
                devicesAdjusted_ = true;
            }
            s_.DeviceFlowShare[share] = totalFlow != 0 ? std::fabs(row[pm::Flow]) / totalFlow : 0.0;
        }
    }
    return Step::RoundReview;
}

Step NetworkSolver::RoundReview()
{
    const bool afterRun = m_.AfterIterationRun;
    m_.AfterIterationRun = false;
    if (devicesAdjusted_) {
        if (Sizing() && sizesChanged_ != 0) return Step::RoundEntry;
        ComputeConductances(c_);
        return Step::IterationStart;
    }
    if (peakingDone_) return Step::TargetCheck;
    // While sizing, the rounds go to the target check; but after an iteration
    // run with a head clearly below the target, the HMD tracking first moves
    // to it, as it does after every run of a network without devices. The
    // target check alone would hold the head picked at the pass start. The
    // tracking also follows a run it started itself, so that the round goes on
    // to size the pipes for the head and target it moved to. A second sizing
    // attempt leaves a raised-target pass at its locked head: tracking it
    // again from the first choice costs a whole iteration run a raise.
    const bool track = afterRun && Demand() && (m_.TrackedSinceSizing || SprinklerBelowTarget()) &&
                       !(raisedTargetPass_ && m_.SecondAttempt);
    if (Sizing() && !forceTracking_ && !track) return Step::TargetCheck;
    return Step::Tracking;
}

Step NetworkSolver::Tracking()
{
    forceTracking_ = false;
    if (Demand() && s_.LockedHMDNode == 0) {
        const int prior = s_.PreviousHMDNode;
        s_.PreviousHMDNode = s_.CurrentHMDNode;
        HoldHMDNode(c_);
        if (!raisedTargetPass_) ComputeDensityTargetPressure(c_);

        s_.ConvergedStageCount += 1;
        const std::string& w = s_.ImbalanceCriterionWord;
        s_.StageText = "finished meeting " + w + "imbalance criteria";
        if (s_.ConvergedStageCount % 100 == 0)
            s_.StageText += ", " + std::to_string(s_.ConvergedStageCount) + "+ iterations";
        c_.host.ShowStageText(s_.StageText);
        LiveSubTitle();

        if (s_.CurrentHMDNode != s_.PreviousHMDNode) {
            s_.PercentText = "0.00%";
            s_.PercentShown = 0;
            c_.host.ShowPercentText(s_.PercentText);
            s_.HMDMoveCount += 1;
            const int now = s_.CurrentHMDNode;
            if (now != prior) {
                if (runNode_ == 0 || runNode_ == now) {
                    ++sameHMDRuns_;
                    runNode_ = now;
                } else {
                    sameHMDRuns_ = 1;
                }
            } else {
                ++sameHMDRuns_;
            }
            if (s_.HMDMoveCount == 31) {
                s_.HMDMoveCount = 0;
                NextTrialPressure(c_);
                HoldHMDNode(c_);
            }
            if (sameHMDRuns_ >= 10) {
                if (s_.CurrentHMDPressure < set_.HMDTargetPressure) {
                    ++stableRuns_;
                    s_.SoftIterationLimit = 2000;
                } else if (s_.NotConverged == 0) {
                    stableRuns_ = 31000;
                }
            }
            if (stableRuns_ < 4 || sameHMDRuns_ < 10) return TrackedRun();
            if (s_.CurrentHMDPressure < set_.HMDTargetPressure - 1e-6) {
                NextTrialPressure(c_);
                sameHMDRuns_ = 1;
                s_.HMDMoveCount = 1;
                const double d = set_.HMDTargetPressure - s_.CurrentHMDPressure;
                const bool smaller = lastShortfall_ == 0 || lastShortfall_ > d;
                lastShortfall_ = d;
                if (smaller) return TrackedRun();
            }
        }

        // The HMD node's first element once more with the flow law.
        for (int e = 1; e <= s_.ElementCount; ++e) {
            ElementRow& row = s_.Row(e);
            if (row[pm::OwnNode] != s_.CurrentHMDNode) continue;
            const double g = e < static_cast<int>(s_.PipeConductances.size())
                                 ? s_.PipeConductances[static_cast<std::size_t>(e)]
                                 : 0.0;
            const ElementFlow f = FlowFromHeadDifference(g, row[pm::OwnHead] - row[pm::OtherHead]);
            row[pm::Flow] = f.flow;
            row[pm::Derivative] = f.derivative;
            break;
        }
        savedHMDPressure_ = s_.CurrentHMDPressure;

        if (!raisedTargetPass_ && Density() != 0) {
            FindLowestDensity(c_);
            LockLowestDensityNode(c_);
            HoldHMDNode(c_);
            if (s_.RequiredHMDPressure > s_.CurrentHMDPressure) {
                if (set_.HMDTargetPressure > s_.RequiredHMDPressure) {
                    s_.LockedHMDNode = 0;
                    s_.CurrentHMDPressure = savedHMDPressure_;
                } else if (s_.LockedHMDNode != 0) {
                    LockHMDNode(c_);
                    return TrackedRun();
                }
            }
        }
    }
    return Step::DemandChecks;
}

Step NetworkSolver::DemandChecks()
{
    // A second attempt without sizing takes no HMD step on a solution the HMD
    // steps moved since it converged: each step would put one more head at the
    // target unsolved, walking the HMD node across the heads to the least
    // demanding one.
    if (m_.SecondAttempt && !Sizing() && Demand() && HeadsMovedSinceSolve()) return Step::IterationStart;
    if (set_.PeakingActive == 1) {
        if (!peakingDone_) {
            // The group kept is the most demanding head's, so it is taken from
            // a converged solution: before one, the HMD node is the first
            // choice in node order, or that of a run the short first limit cut
            // off.
            if (!m_.LastRunConverged) return Step::IterationStart;
            // A run converged to a coarse tolerance can leave the lowest head
            // on a line that is not the most demanding: one run to a fine
            // tolerance decides.
            if (!m_.GroupRunDone && set_.ConvergenceTolerance > GroupDecidingTolerance) {
                m_.GroupRunDone = true;
                m_.GroupRun = true;
                return Step::IterationStart;
            }
            const int lowest = m_.DecidedHead != 0 ? m_.DecidedHead : LowestPressureSprinkler();
            if (lowest != 0) s_.CurrentHMDNode = lowest;
        }
        if (Supply()) HoldHMDNode(c_);
        const int open = OpenSprinklers();
        RestrictSprinklersToHMDGroup(c_);
        if (!peakingDone_) s_.NotConverged = 1;
        peakingDone_ = true;
        if (Supply()) s_.CurrentHMDNode = 0;
        if (Demand() && OpenSprinklers() < open) {
            // The heads just shut were part of the solution, of the HMD choice,
            // of the density target and of any lock: the pass begins again
            // with the group's heads alone, so that all of these are made among
            // them and the network converges before anything judges it.
            m_.GroupKept = true;
            ClearShutHeads();
            raisedTargetPass_ = false;
            if (Sizing()) p_.CalcPipes = m_.StartingPipes;
            return Step::PassStart;
        }
    }
    if (Sizing()) return Step::RoundEntry;
    if (s_.LockedHMDNode != 0) s_.HoldLockedHMD = -1;
    if (s_.TargetMissCount == 0) workingTarget_ = set_.HMDTargetPressure;
    if (Supply()) return Step::FinishTest;

    HoldHMDNode(c_);
    if (shortfallSeen_ || (s_.LockedHMDNode == 0 && s_.CurrentHMDPressure < workingTarget_ - 1e-6)) {
        s_.TargetMissCount += 1;
        shortfallSeen_ = true;
        if (s_.CurrentHMDPressure < set_.HMDTargetPressure - 1e-6) {
            sameHMDRuns_ = 1;
            shortfallRetried_ = false;
            return Step::IterationStart;
        }
        if (shortfallRetried_) {
            shortfallSeen_ = false;
            return Step::RoundReview;
        }
        shortfallRetried_ = true;
        sameHMDRuns_ = 1;
        return Step::IterationStart;
    }
    if (s_.LockedHMDNode != 0) {
        s_.TargetMissCount += 1;
        if (static_cast<float>(s_.RequiredHMDPressure) > MinHMD()) set_.HMDTargetPressure = s_.RequiredHMDPressure;
        workingTarget_ = set_.HMDTargetPressure;
        HoldHMDNode(c_);

        const NodeKFactorTexts texts(c_);
        const auto k = texts.SprinklerK(s_.CurrentHMDNode);
        if (!raisedTargetPass_ && Density() != 0) {
            if (k) {
                for (int i = 1; i <= p_.NodeCount; ++i)
                    if (p_.NodeTable[static_cast<std::size_t>(i)].NodeNumber == s_.CurrentHMDNode) {
                        s_.RequiredHMDPressure =
                            SprinklerPressure(Density() * p_.NodeTable[static_cast<std::size_t>(i)].Area, *k);
                        break;
                    }
            }
            ComputeDensityTargetPressure(c_);
            if (static_cast<float>(s_.RequiredHMDPressure) > MinHMD()) {
                set_.HMDTargetPressure = s_.RequiredHMDPressure;
                workingTarget_ = set_.HMDTargetPressure;
            }
        }
        StoreNodeAndPipeResults(c_);
        lowestPressure_ = 32767;
        int lowestNode = 0;
        for (int i : NodeStandings(s_).TableOrder(p_)) {
            const NodeRecord& n = p_.NodeTable[static_cast<std::size_t>(i)];
            if (n.KFactor == 0 || n.Pressure == 0) continue;
            if (n.Pressure < lowestPressure_) {
                lowestPressure_ = n.Pressure;
                lowestNode = n.NodeNumber;
            }
        }
        s_.CurrentHMDPressure = lowestPressure_;
        if (lowestNode != 0) s_.CurrentHMDNode = lowestNode;
        if (lowestPressure_ > MinHMD()) set_.HMDTargetPressure = lowestPressure_;
    }
    return Step::TargetCheck;
}

void NetworkSolver::SetSoftLimit()
{
    if (!(c_.host.LiveLimitTyped() && s_.IterationLimitSet == -1)) {
        s_.SoftIterationLimit = 2000;
        LiveLimit();
    }
    s_.IterationLimitSet = -1;
}

Step NetworkSolver::TargetCheck()
{
    if (Sizing() && sizesChanged_ != 0) return Step::RoundEntry;
    SetSoftLimit();
    if (Cancelled()) return Step::Return;

    SolverState& s = s_;
    const bool locked = s_.LockedHMDNode != 0;
    if (workingTarget_ != 0 || s_.TargetMissCount == 0) {
        workingTarget_ = set_.HMDTargetPressure;
        if (peakingDone_) HoldHMDNode(c_);
        if (!locked && s.CurrentHMDPressure < workingTarget_ - 1e-6) {
            s_.TargetMissCount += 1;
            if (peakingDone_) return Step::Tracking;
            forceTracking_ = true;
            return Step::RoundReview;
        }
        if (locked && s.HoldLockedHMD == -1 && s.CurrentHMDPressure < workingTarget_ - 1e-6 &&
            s_.TargetMissCount < 32767) {
            if (s.CurrentHMDNode != s.PreviousHMDNode) {
                if (switchCount_ > 4) {
                    NextTrialPressure(c_);
                    LockHMDNode(c_);
                }
                sameHMDRuns_ = s.CurrentHMDNode != lockCheckNode_ ? 1 : sameHMDRuns_ + 1;
                if (sameHMDRuns_ >= 10) {
                    HoldHMDNode(c_);
                    ++switchCount_;
                    if (std::fabs(s.CurrentHMDPressure - set_.HMDTargetPressure) < 0.01) return Step::PassStart;
                    if (switchCount_ > 4 && bisectCount_ == 0) {
                        switchCount_ = 0;
                        NextTrialPressure(c_);
                        trialBefore_ = trialLast_;
                        trialLast_ = s.TrialPressure;
                        return Step::IterationStart;
                    }
                    if (switchCount_ > 4 && bisectCount_ > 0) {
                        switchCount_ = 0;
                        trialStep_ = trialAnchor_ - s.TrialPressure;
                        s.TrialPressure = trialAnchor_;
                        ApplyStartingPressures(c_);
                        ReestimateNodeHeads(c_);
                        return Step::IterationStart;
                    }
                }
            }
            lockCheckNode_ = s.PreviousHMDNode;
            s.PreviousHMDNode = s.CurrentHMDNode;
            bool below = false;
            for (int i = 1; i <= p_.NodeCount && !below; ++i)
                if (p_.NodeTable[static_cast<std::size_t>(i)].Pressure < workingTarget_) below = true;
            if (below) {
                s_.TargetMissCount += 1;
                s.HoldLockedHMD = 0;
                s_.LockedHMDNode = 0;
                if (set_.PeakingActive == 1) return Step::IterationLoop;
                return peakingDone_ ? Step::Tracking : Step::RoundReview;
            }
        }
        if (s_.LockedHMDNode != 0 && s.HoldLockedHMD == 0) {
            s_.TargetMissCount += 1;
            set_.HMDTargetPressure = workingTarget_ = s_.RequiredHMDPressure;
            HoldHMDNode(c_);
            if (s.CurrentHMDPressure < workingTarget_ && s_.TargetMissCount < 32767) {
                s_.TargetMissCount += 1;
                if (set_.PeakingActive == 1) return Step::IterationLoop;
                return peakingDone_ ? Step::Tracking : Step::RoundReview;
            }
        }
    }

    if (lowestPressure_ != 0) workingTarget_ = lowestPressure_;
    if (workingTarget_ < set_.HMDTargetPressure) workingTarget_ = set_.HMDTargetPressure;
    if (workingTarget_ < savedHMDPressure_) workingTarget_ = savedHMDPressure_;
    HoldHMDNode(c_);
    if (s.CurrentHMDPressure < workingTarget_) {
        s_.TargetMissCount += 1;
        // Cleared so that the trial step below takes effect, restored after it.
        const int useEstimates = set_.UseEstimatesFlag;
        set_.UseEstimatesFlag = 0;
        if (s_.TargetMissCount >= 41) {
            raiseFactor_ = 1.01;
            if (Density() != 0) {
                set_.UseEstimatesFlag = useEstimates;
                return Step::DensityCheck;
            }
        }
        NextTrialPressure(c_);
        set_.UseEstimatesFlag = useEstimates;
        if (peakingDone_) return Step::Tracking;
    }
    return Density() == 0 ? Step::FinishTest : Step::DensityCheck;
}

Step NetworkSolver::DensityCheck()
{
    // While sizing with devices (and in a second sizing attempt), the density
    // is judged on a converged solution only. A round's single iteration can
    // follow a move of the HMD node or a pass start, which builds the matrix
    // afresh: that solution is one iteration from where it started and says
    // nothing of the density yet. Rescaling the target by it drives the target
    // up pass after pass; an iteration run converges it first.
    if (Sizing() && (HasDeviceRows() || m_.SecondAttempt) && s_.NotConverged == 1) return Step::IterationStart;
    // Nor is the density judged on such a solution.
    if (m_.SecondAttempt && !Sizing() && (s_.NotConverged == 1 || HeadsMovedSinceSolve())) return Step::IterationStart;
    const float d = Density();
    lowestDensity_ = LowestDeliveredDensity();
    const float tol = static_cast<float>(set_.ConvergenceTolerance);
    if (d - lowestDensity_ > tol && lowestDensity_ != 0) return Step::Rescale;
    if (static_cast<float>(s_.RequiredHMDPressure) > MinHMD() && MinHMD() != 0) s_.NotConverged = 0;
    if (p_.CalculationData.ConvergeToFlowImbalance == 1 && s_.NotConverged == 0)
        s_.LargestFlowImbalance = MeasureFlowImbalance(c_);
    if (d - lowestDensity_ > 0.0001f) return Step::Rescale;
    s_.HoldLockedHMD = 0;
    return Step::FinishTest;
}

Step NetworkSolver::Rescale()
{
    const float d = Density();
    const float base =
        MaxOfSingles(static_cast<float>(set_.HMDTargetPressure), static_cast<float>(s_.RequiredHMDPressure));
    const float raise = static_cast<float>(raiseFactor_);
    if (s_.PressureRaiseCount < 100 && m_.RetryFollows && RaiseRepeats()) {
        // The locked head has come round to a raise it took before: the
        // attempt only cycles, and the second attempt's rules settle it.
        Fail(MaximumIterationsMessage);
        return Step::Return;
    }
    if (s_.PressureRaiseCount < 100) {
        if (lowestDensity_ != 0) set_.HMDTargetPressure = raise * base * (d / lowestDensity_);
        if (set_.HMDTargetPressure < MinHMD()) set_.HMDTargetPressure = MinHMD();
        s_.PressureRaiseCount += 1;
    } else if (m_.RetryFollows) {
        // From here the target grows with the count of raises, far past any
        // pressure the heads need: this attempt cannot finish.
        Fail(MaximumIterationsMessage);
        return Step::Return;
    } else if (Sizing()) {
        // A hundred raises that did not settle while sizing: from here ten
        // times the count would drive the target to a density far above the
        // one asked. The run says so instead.
        Fail(DensityTargetNotSettledMessage);
        return Step::Return;
    } else if (lowestDensity_ != 0) {
        set_.HMDTargetPressure =
            raise * base * (static_cast<float>(s_.PressureRaiseCount) / 10.0f) * (d / lowestDensity_);
    }
    s_.RequiredHMDPressure = set_.HMDTargetPressure;
    raiseFactor_ = (d != 0 && (d - lowestDensity_) / d < 0.05f) ? 1.0 : 1.01;
    raisedTargetPass_ = true;
    if (peakingDone_) {
        LockHMDNode(c_);
        return Step::IterationLoop;
    }
    return Step::PassStart;
}

bool NetworkSolver::RaiseRepeats()
{
    if (s_.LockedHMDNode == 0) return false;
    const SolverMends::LockedRaise raise{s_.LockedHMDNode, s_.CurrentHMDNode,
                                         static_cast<float>(set_.HMDTargetPressure), lowestDensity_};
    if (std::find(m_.LockedRaises.begin(), m_.LockedRaises.end(), raise) != m_.LockedRaises.end()) return true;
    m_.LockedRaises.push_back(raise);
    return false;
}

Step NetworkSolver::FinishTest()
{
    const float d = Density();
    if (Demand() && d - lowestDensity_ > 0.0001f) {
        raisedTargetPass_ = false;
        return Step::IterationStart;
    }
    if (s_.LargestCorrection > set_.ConvergenceTolerance) {
        raisedTargetPass_ = false;
        return Step::IterationStart;
    }
    if (s_.NotConverged == 1) return Step::IterationStart;
    // The HMD steps may have moved the HMD node or its target after the last
    // iteration run: such a matrix is no solution yet.
    if (HeadsMovedSinceSolve()) return Step::IterationStart;
    if (Demand() && trialStep_ >= 0.001f && s_.CurrentHMDPressure > set_.HMDTargetPressure + 0.01) {
        ++bisectCount_;
        if (trialAnchor_ == 0) trialStep_ = s_.TrialPressure - trialBefore_;
        trialAnchor_ = s_.TrialPressure;
        s_.TrialPressure = s_.TrialPressure - trialStep_ / 2;
        ApplyStartingPressures(c_);
        if (s_.TrialCount >= 3) s_.TrialCount -= 1;
        switchCount_ = 0;
        return Step::IterationStart;
    }

    if (Supply()) FindLowestPressureSprinkler(c_);
    StoreNodeAndPipeResults(c_);
    lowestDensity_ = FindLowestDensity(c_);
    const float minHmd = MinHMD();
    const bool applies = minHmd == 0 || (minHmd > 0 && std::fabs(minHmd - s_.CurrentHMDPressure) > 0.01);
    if (applies && std::fabs(d - lowestDensity_) > 0.0001f && d > 0 && Demand()) {
        raisedTargetPass_ = false;
        if (lowestDensity_ == previousLowestDensity_) densityStuck_ = true;
        if (d > lowestDensity_) densityStuck_ = false;
        if (densityStuck_) return Step::Rescale;
        previousLowestDensity_ = lowestDensity_;
        return Step::PassStart;
    }
    return Step::OuterTest;
}

Step NetworkSolver::OuterTest()
{
    const float d = Density();
    if (MinHMD() > 0 && d > 0) {
        if (lowestDensity_ == 9999999.0f) {
            StoreNodeAndPipeResults(c_);
            lowestDensity_ = FindLowestDensity(c_);
        }
        if (static_cast<float>(s_.CurrentHMDPressure) < MinHMD()) return Step::PassStart;
    }
    // The sizes must fit the solution the solve ends on. Runs after the last
    // sizing step (a device's loss matched, the HMD tracking's move to the
    // density target) can have raised the flows since; a pipe that is now over
    // a limit and can grow is sized up and the network solved again. When none
    // can, the sizes stay exactly as they were.
    if (Sizing() && Demand() && autoSize_) {
        const std::vector<CalcPipeRecord> sizes = p_.CalcPipes;
        if (autoSize_() != 0) return AfterSizesChanged();
        p_.CalcPipes = sizes;
    }
    // A device's drop must be its loss. The device step passes over a device
    // whose flow share was tiny when it last looked: a round's single
    // iteration just after a pass start can leave it so, with a length
    // matched to that trickle. When such a device carries its flow again, its
    // drop stands at whatever that length gives; the step looks at it again
    // and the solve goes on. Should it not settle, the run says so.
    if (ReopenDevicesOffTheirLoss()) return Step::Devices;
    // Nor is a solution whose flows do not balance one, however small its
    // pressure corrections: through short or large pipes a correction below
    // the tolerance still moves many gallons. The solve goes on as the flow
    // criterion would have it, to a bound tied to the flow.
    if (KeepBalancing()) return Step::IterationStart;
    // Nor is one whose stored flows do not fit the stored heads: the steps
    // after the last iteration run (a sizing step, the hold) can move the
    // heads by more than the flows were worked out to. The solve goes on
    // until the stored tables agree.
    if (PipesOffTheirHeads()) return Step::IterationStart;
    c_.host.DisableDisplayingButton();
    HoldHMDNode(c_);
    ComputeFinalImbalances(c_);
    return Step::Return;
}

}  // namespace

void SolveNetwork(SolverContext& c, const std::function<int()>& autoSizePipes)
{
    NetworkSolver solver(c, autoSizePipes);
    solver.Run();
}

}  // namespace quella
