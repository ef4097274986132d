#pragma once
// Working arrays, settings and state of the network solve. The engine holds one
// SolverState for the life of the program; the solve steps take it, together with
// the project's tables, through a SolverContext.
#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/sparse_system.h"
#include "project/hydraulics.h"  // ElevationHeadPerFoot
#include "project/records.h"

namespace quella {

// Columns of an element row of the pipe matrix. Every calculation pipe gives two
// rows, one seen from each end, grouped by their own node in ascending order.
namespace pm {
inline constexpr int OwnNode = 1;
inline constexpr int OtherNode = 2;
inline constexpr int KFactor = 3;           // on the first element of the node's group only
inline constexpr int Diameter = 4;          // inch, 2.067 for a device
inline constexpr int EquivLength = 5;       // ft
inline constexpr int OwnHead = 6;           // psi, pressure plus elevation head
inline constexpr int ElevationHead = 7;     // psi, 0.433 x elevation
inline constexpr int NonSprinklerFlow = 8;  // gpm; last row in Demand mode: supply unknown
inline constexpr int OtherHead = 9;         // psi
inline constexpr int OutletFlow = 10;       // gpm, K x sqrt(pressure)
inline constexpr int OwnPressure = 11;      // psi
inline constexpr int Flow = 12;             // gpm, own node to other node
inline constexpr int Derivative = 13;       // gpm/psi, d flow / d head difference
inline constexpr int ElementType = 14;      // material 1..50, devices 51..54
inline constexpr int Columns = 15;          // 0..14, column 0 unused
}  // namespace pm

using ElementRow = std::array<double, pm::Columns>;

// The first position (1..NodeCount) of each node number in NodeOrder.
class NodePositions {
public:
    void Build(const std::vector<int>& nodeOrder, int count);
    // The same, kept when the order and count are those of the last build.
    void BuildIfChanged(const std::vector<int>& nodeOrder, int count);
    // 0 when the node is not an unknown. Inline: the assembly and the damped
    // update ask for every element row of every iteration.
    int Find(int node) const
    {
        const long idx = static_cast<long>(node) - offset_;
        if (idx < 0 || idx >= static_cast<long>(byNumber_.size())) return 0;
        return byNumber_[static_cast<std::size_t>(idx)];
    }

    // Changes with every build.
    long Version() const { return version_; }

private:
    std::vector<int> byNumber_;
    int offset_ = 0;
    long version_ = 0;
    std::vector<int> builtFor_;
    int builtCount_ = -1;
};

// What the nodal assembly worked out from the element rows' node numbers and
// the equation order, kept while neither changes: per element row the slots of
// its coefficients, per equation row its slots in column order. Only the
// numbers are summed each iteration, in the same order as before.
struct AssemblyPlan {
    struct Element {
        double ownNode = 0, otherNode = 0;  // as the plan found them
        int diagSlot = -1;                  // the own node's column; -1 when it is no unknown
        int offSlot = -1;                   // the neighbour's column; -1 when it is no unknown
        int rhsSlot = -1;
        int slopePosition = 0;  // the own node's position for the supply row, 0 for none
        bool skip = false;      // the own node is held at its pressure
        bool ownIsInflow = false;
        bool endsRow = false;    // the next element row belongs to another node
        bool supplyRow = false;  // the last element row in Demand mode
        // Whether its writes must mark their slot as stored: a sum of the
        // diagonal only grows and a neighbour written once keeps what it was
        // given, so for those the value itself tells.
        bool trackDiag = false, trackOff = false;
    };
    struct Row {
        int firstSlot = 0, slotEnd = 0;  // slots in ascending column order
    };
    // The nodes held at their pressure: in Supply mode every inflow node is a
    // source held at its pressure; in Demand mode the HMD node is.
    struct HeldNodes {
        bool demand = false, supply = false;
        int fixedInflow = 0, inflow1 = 0, inflow2 = 0, hmdNode = 0;
        bool operator()(int n) const
        {
            if (demand) return n == hmdNode;
            return supply && (n == fixedInflow || (inflow1 != 0 && n == inflow1) || (inflow2 != 0 && n == inflow2));
        }
        bool operator==(const HeldNodes&) const = default;
    };
    bool valid = false;
    // What the plan was worked out for.
    HeldNodes held;
    int nodeCount = 0, unknowns = 0;
    double closingOwnNode = 0;   // element row count+1
    std::vector<int> nodeOrder;  // positions 1..unknowns
    // The worked-out plan.
    std::vector<Element> elements;  // 1..count
    std::vector<Row> rows;          // equation rows 1..
    std::vector<int> slotColumns;
    // Per iteration: the sums and whether an entry exists (a value written was nonzero).
    std::vector<double> values;
    std::vector<char> stored;
};

// Settings copied from the project at the start of a fresh pass.
struct SolverSettings {
    double HMDTargetPressure = 0;    // psi
    double DesignDensity = 0;        // gpm/ft²
    double AllowedVelocity = 0;      // fps
    double AllowedFrictionLoss = 0;  // psi per 100 ft
    double InitialDamping = 0;
    double MinimumDamping = 0;
    std::array<int, 3> SolverInflowNodes{};         // the first is always 10000
    std::array<double, 3> SolverInflowPressures{};  // psi
    int UseLargestCorrectionTest = 0;               // -1 = on
    int UseAverageCorrectionTest = 0;               // -1 = on
    double ConvergenceTolerance = 0;                // psi
    double SolverDefaultKFactor = 0;
    double SolverMaxAreaPerSprinkler = 0;  // ft²
    int SolveMode = 0;                     // 1 Demand, 2 Supply
    int PeakingActive = 0;                 // 1 or 0
    int UseEstimatesFlag = 0;              // 1 = start from the rows' pressure estimates
    std::array<int, 12> SolverInflowNodeList{};
    std::array<double, 12> SolverInflowPressureList{};
    std::array<double, 11> TypeGroupMaxDiameter{};
    std::array<double, 11> TypeGroupMinDiameter{};
};

inline constexpr int DemandMode = 1;
inline constexpr int SupplyMode = 2;

// How one linear solve ended.
enum class LinearSolveOutcome {
    Solved,
    Restart,  // zero pivot early in the solve: start the whole solution again
    Failed,   // reported; CalculationError is 1
};

// Rules of the project's own beside the solve's numbered steps, each added
// where a solve went wrong without it: its loops ran on, it answered from a
// solution not yet converged, or a failed first attempt took the whole
// iteration limit. The calculation run sets the first three; the rest belong
// to one call of the solve, which begins them afresh (BeginSolve).
struct SolverMends {
    // Set by the run. The second attempt of a sizing solve, or of a Demand
    // solve to a design density, from the same start, after the first failed
    // (its target did not settle, or it ran out of iterations). A head the hold
    // lifts to the target delivers what a head at the target does (the HMD
    // hold). With sizing, the density is judged on converged runs only
    // (density check), and a raised-target pass keeps to the head it locked
    // instead of tracking from its first choice again (round review). Without
    // sizing, neither the HMD steps nor the density check act on a solution the
    // HMD steps moved since it converged (Demand checks, density check). The
    // first attempt keeps the ordinary rules, so every run that solves with
    // them keeps its results.
    bool SecondAttempt = false;
    // Set by the run: a second attempt follows this one if it fails. A first
    // attempt that shows it cannot finish (the rescale's raises repeat or run
    // past a hundred) then ends at once rather than at the iteration limit.
    bool RetryFollows = false;
    // gpm: the flow the pass start takes the pump boost at; the pump pass sets
    // it to the flow through the pump for the next pass of a Supply run, so
    // that the passes converge on the pump's own point (0: estimate it).
    double PumpBoostFlow = 0;

    // Iterations of this solve over all its iteration runs. The iteration loop
    // holds them to the hard limit too, a second attempt to twice it, so that
    // restarts after the soft limit cannot run on for ever.
    std::int32_t SolveIterations = 0;
    // Steps taken without an iteration in between (the step loop): a control
    // cycle that no longer iterates ends in a message, not a hang.
    long StepsWithoutIteration = 0;
    // gpm; 0 when off. A solve that ended meeting the pressure tolerance with
    // its flows unbalanced goes on until no node's imbalance is above this, as
    // it would with the flow criterion asked for: through short or large pipes
    // a correction below the tolerance still moves many gallons. Set by the
    // outer test, read by the linear solve's convergence test.
    double BalanceBound = 0;
    // Times the outer test sent the solve on for the balance, and for devices
    // whose drop missed their loss: each is bounded, so that a solve which
    // cannot meet them still ends.
    int BalanceReopenings = 0;
    int DeviceReopenings = 0;

    // The own heads (psi) of the element rows as the last converged iteration
    // run left them (iteration loop). A finished stage needs a solution the
    // HMD steps did not move since (finish test; Demand and density checks of
    // a second attempt).
    std::vector<double> SolvedHeads;
    // The last iteration run met the criteria; cleared when a run or pass
    // begins. Peaking takes its group from a converged solution only (Demand
    // checks), and the round entry's single iteration after such a run only
    // confirms it.
    bool LastRunConverged = false;
    // Confirming iterations in a row, each after a converged run, that measured
    // no more than the hold's lift (round entry); with the converged run's heads
    // at the last confirmation that measured more than the tolerance, and what
    // it measured. Two such, or a confirmation that repeats the last, mean the
    // rounds only converge back and forth: the run's own measures stand.
    // Cleared by a new pass or new sizes (and by the outer test's re-sizing).
    int LiftOnlyConfirmations = 0;
    std::vector<double> ConfirmedHeads;
    double ConfirmedLargest = 0;  // psi

    // The round review follows an iteration run, not a round's single
    // iteration: only then may the HMD tracking move to a head below the
    // target while sizing.
    bool AfterIterationRun = false;
    // The HMD tracking started an iteration run after the last sizing step, so
    // the sizes have not yet seen the head or target it moved to: the round
    // review lets the tracking follow it, and the round goes on to size the
    // pipes for them.
    bool TrackedSinceSizing = false;

    // Automatic peaking. Heads shut in this solve (Demand checks): later passes
    // keep them shut (pass start). The run that decides the group kept, to a
    // fine tolerance, since a coarse one can leave the lowest head on a line
    // that is not the most demanding: asked for, under way (iteration loop),
    // and the head it found lowest, 0 until it converged (Demand checks).
    bool GroupKept = false;
    bool GroupRunDone = false;
    bool GroupRun = false;
    int DecidedHead = 0;
    // The calculation pipes as a sizing solve began: when peaking shuts heads,
    // the sizes begin again from these (Demand checks), so that they are chosen
    // for the group kept and not for the heads shut.
    std::vector<CalcPipeRecord> StartingPipes;

    // A second sizing attempt. An iteration run that diverges while the sizing
    // step would still take pipes up (on the smallest sizes a network can need
    // pressures no run reaches) goes back to the matrix it started from with
    // those pipes a size up, as the round entry takes them, instead of ending
    // the solve (iteration loop). The damped update then leaves the divergence
    // to the solve: it sets Diverged and changes nothing.
    bool DivergenceToSizing = false;
    bool Diverged = false;
    std::vector<ElementRow> RunStartMatrix;
    // The factor by which the damped update's last average correction grew
    // over the one before, 0 after one that shrank; cleared as a run begins.
    // In a second attempt, a run whose corrections grow by less each iteration
    // than the iteration before is levelling off, not diverging (damped
    // update).
    double LastCorrectionGrowth = 0;

    // Each raise of the target from a locked head in this solve (rescale): one
    // that repeats an earlier one, with a retry to follow, ends the attempt.
    struct LockedRaise {
        int locked = 0, hmd = 0;
        float target = 0, density = 0;  // psi, gpm/ft²
        bool operator==(const LockedRaise&) const = default;
    };
    std::vector<LockedRaise> LockedRaises;

    // Begins the members of one call afresh; those the run sets stay.
    void BeginSolve();
};

struct SolverState {
    SolverSettings settings;

    // Element rows 1..ElementCount are in use; the matrix grows as needed.
    std::vector<ElementRow> PipeMatrix;
    std::vector<double> PipeConductances;  // gpm^1.85 per psi, per element row
    // Per element row, its calculation pipe record (ElementRecords), as the
    // matrix build found it.
    std::vector<int> ElementRecordOf;
    // Per element row, the row of the same pipe seen from its other end (0 for
    // none), set by the matrix build; the flow law checks it before use.
    std::vector<int> ElementTwins;
    // Per element row, the conductance last used by the flow law and its power.
    std::vector<std::pair<double, double>> ConductancePowers;
    // Scratch of the flow law: which element rows it has worked out this pass,
    // kept so that no iteration allocates it again.
    std::vector<char> FlowComputed;
    // Scratch of the assembly: each outlet's position and slope, worked out for
    // its own row and used again for the supply row.
    std::vector<std::pair<int, double>> OutletSlopes;
    AssemblyPlan Assembly;
    int ElementCount = 0;
    int ElementGroupCount = 0;   // node groups among the element rows
    int DemandColumnOffset = 0;  // 1 in Demand mode: the right-hand side moves one column right

    // One row per calculation pipe record (1..CalcPipeCount), read by pipe sizing.
    std::vector<std::array<double, 10>> DeviceMatrix;

    // The unknown nodes in equation order: row and column r belong to NodeOrder[r].
    std::vector<int> NodeOrder;
    // Positions of the nodes in NodeOrder, rebuilt when the order changes: over
    // the unknowns (assembly) and over the node count (damped update).
    NodePositions Positions;
    NodePositions UpdatePositions;
    // Per element row, the positions of its two nodes in UpdatePositions, with
    // the node numbers and the positions' version they were found for.
    struct HeadLink {
        double own = 0, other = 0;
        int ownAt = 0, otherAt = 0;
    };
    std::vector<HeadLink> HeadLinks;
    long HeadLinksVersion = -1;

    EquationStore Equations;
    int EquationCount = 0;
    std::vector<double> PressureCorrections;  // 0..NodeCount+1, psi
    std::vector<int> PreviousCorrectionSign;  // 0..NodeCount+1
    double LargestCorrection = 0;             // psi, largest absolute correction of the last solve
    double AverageCorrection = 0;             // psi
    int NotConverged = 0;                     // 1 = criteria not met yet
    std::string ImbalanceCriterionWord;       // "flow ", "pressure " or empty
    double LargestFlowImbalance = 0;          // gpm

    // Carried from one solve to the next unless the solver resets it.
    // psi: what the HMD sprinkler needs for the density, or the raised target.
    double RequiredHMDPressure = 0;
    int CurrentHMDNode = 0;
    int PreviousHMDNode = 0;
    double CurrentHMDPressure = 0;       // psi, solved at the HMD node
    double CurrentHMDFlow = 0;           // gpm
    double LowestSprinklerPressure = 0;  // psi
    // The HMD node the lowest delivered density fixed, 0 for none.
    std::int16_t LockedHMDNode = 0;
    int HoldLockedHMD = 0;  // -1 while a locked HMD node is kept
    // Times this pass found the HMD pressure below its target; the miss
    // branches stop at 32767.
    std::int32_t TargetMissCount = 0;
    int HMDMoveCount = 0;
    std::int32_t ConvergedStageCount = 0;
    int PressureRaiseCount = 0;
    float TrialPressure = 0;  // psi
    int TrialCount = 0;
    int IterationCount = 0;
    std::int32_t HardIterationCap = 30001;
    float SoftIterationLimit = 10;
    int IterationLimitSet = 0;
    int DampingDivisor = 0;
    int MinimumDampingDivisor = 0;
    double DampingInUse = 0;
    // Average correction of the previous iteration; kept across solves so that a
    // new run compares against where the last one ended.
    double PreviousAverageCorrection = 0;
    float PumpBoost = 0;       // psi at the estimated inflow
    int PumpBoostApplied = 0;  // -1 once added to the first inflow pressure
    // psi: in Supply with a fire pump, what the pump's near-open link lost in
    // the run's last pass; the supply pressures are held that much higher, and
    // the records lower the supply side by it with the boost. Set by the run.
    double PumpLinkLoss = 0;
    // psi: in Supply, the boost of a pump of constant boost. The solve holds
    // the supply pressures higher by it, and the records lower the suction
    // side by it again, so the supply keeps the pressure given. Set by the run.
    double ConstantPumpBoost = 0;
    // The equivalent lengths (ft) the device step gave the meters, back flow
    // preventers and named devices, by their element's own and other node, as
    // the run's last pass left them; a further pass of the run (a pump on its
    // curve, the pump's link) starts its devices from them. The device step
    // takes a drop within 0.1 psi of the loss: a pass that started its devices
    // afresh would end anywhere in that band, and the flow through a pump on
    // its curve would move by more than the passes settle by. Set by the run.
    std::map<std::pair<double, double>, double> CarriedDeviceLengths;
    std::vector<double> DeviceFlowShare = std::vector<double>(1000, 0.0);

    // Set by the automatic peaking: the HMD node's area group text when it
    // begins with a group letter, else empty.
    std::string PeakingGroupText;

    // Figures of the last solve (ComputeFinalImbalances).
    double TotalSprinklerFlow = 0;     // gpm
    double TotalNonSprinklerFlow = 0;  // gpm
    int FlowingSprinklerCount = 0;
    double LargestVelocity = 0;          // ft/s
    int LargestVelocityPipe = 0;         // calculation pipe record, 0 for none
    double LargestVelocityPressure = 0;  // psi
    int LargestVelocityPressurePipe = 0;

    // A zero pivot restarts the solution at most once per calculation.
    bool SolveRestarted = false;

    SolverMends Mends;

    // The stage the progress window shows (10, 30, 50, 90, 100); the solver reads
    // this value, never the bar.
    double ProgressStage = 0;
    // Texts of the progress window kept as values: the converged-stage line and
    // the convergence percentage with the number it shows.
    std::string StageText;
    std::string PercentText;
    double PercentShown = 0;

    // The per-node work vectors of the damped update, 0..nodeCount+1, cleared;
    // the node table build calls this.
    void AllocateNodeVectors(int nodeCount);

    // What the Calculate command clears before a calculation.
    void BeginCalculation();

    // Divisors typed into the live iteration window during a run. Only whole
    // numbers of at least 1 are taken; the result tells whether it was.
    bool SetLiveDampingDivisor(double value);
    bool SetLiveMinimumDampingDivisor(double value);

    // Element row e, growing the matrix when needed.
    ElementRow& Row(int e)
    {
        if (e < 0) e = 0;
        if (static_cast<std::size_t>(e) >= PipeMatrix.size())
            PipeMatrix.resize(static_cast<std::size_t>(e) + 1, ElementRow{});
        return PipeMatrix[static_cast<std::size_t>(e)];
    }
};

// What the solve asks of the windows: the progress window, message boxes and the
// live iteration window. Every method does nothing by default, which is what a
// headless run needs.
class SolverHost {
public:
    virtual ~SolverHost() = default;
    virtual void ShowMessage(std::string_view /*text*/) {}  // OK button
    virtual void CloseProgress() {}
    virtual void ShowStageText(std::string_view /*text*/) {}    // "finished meeting ..."
    virtual void ShowPercentText(std::string_view /*text*/) {}  // convergence percentage
    // Lets pending window events run once; the Cancel button sets
    // ProgramState::CalculationCancelled during it, and the live window may
    // change the damping divisors and the soft iteration limit.
    virtual void Yield() {}
    virtual void ShowProgressValue(double /*stage*/) {}
    virtual void ShowStatusText(std::string_view /*text*/) {}  // the mode line
    // The live iteration window: open while iterations are shown live.
    virtual bool ShowIterationsLive() const { return false; }
    virtual void ShowLiveSubTitle(std::string_view /*text*/) {}  // HMD node or "-"
    virtual void ShowLiveIterationLimit(float /*limit*/) {}
    // "" and then "Sending Data to Displaying Screen": the window draws the
    // current iteration.
    virtual void SendLiveCommand(std::string_view /*word*/) {}
    // Whether the user typed an iteration limit into the live window since it opened.
    virtual bool LiveLimitTyped() const { return false; }
    // The calculation window's button that opens the live window.
    virtual void DisableDisplayingButton() {}
};

// The project's tables and the engine tables the solve reads, with the state it
// works on. The engine builds one for each call.
struct SolverContext {
    Project& project;
    ProgramState& state;
    SolverState& solver;
    SolverHost& host;
    std::span<const std::int16_t> sortedNodeNumbers;  // 0..NodeCount, ascending
    int countedPipes = 0;
    std::span<std::int16_t> materialCValues;  // Hazen-Williams C per material 0..54
};

// The numeric value of a node number text ("7", " 12", "10000"); 0 for a text
// that is not a number.
double NodeTextValue(std::string_view text);

template <std::size_t N>
double NodeTextValue(const FixedText<N>& text)
{
    return NodeTextValue(std::string_view(text.bytes().data(), N));
}

// A number formatted with a fixed count of decimals and read back, as the
// displays round it.
double RoundThroughText(double value, int decimals);

}  // namespace quella
