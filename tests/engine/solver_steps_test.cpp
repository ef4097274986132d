/*
 * Exercises single steps of the pipe network solve, each called directly on a small star of four
 * nodes or on a hand-made equation system. The fixture loads the tables, makes the context and
 * fills the element rows, but leaves the solver settings to each test. A test then sets the solver
 * fields its step reads, calls the step through the context, and checks what it left in the solver
 * state, the node table or the recording host. The damping tests skip the linear solve and supply
 * the corrections themselves, so each rule can be driven with exact numbers.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "engine/assembly.h"
#include "engine/flowlaws.h"
#include "engine/solver_steps.h"
#include "solver_test_network.h"

namespace quella {
namespace {

// Node 1 is the inflow, so the loaded table holds nodes 2, 3, 4 and 10000 at indexes 1 to 4. The
// three pipes give six element rows: 1 to 3 belong to node 2 (toward 10000, 3 and 4), 4 to node 3,
// 5 to node 4 and 6 to the inflow. The literal indexes in the tests rest on this order, so a
// change to the star moves them.
test::TestNetwork Star()
{
    test::TestNetwork net;
    net.inflow = 1;
    net.nodes = {{1, 10}, {2, 10}, {3, 10, 5.6}, {4, 10, 5.6}};
    net.pipes = {{1, 2, 2.067, 20}, {2, 3, 1.049, 10}, {2, 4, 1.049, 15}};
    return net;
}

class StepsTest : public ::testing::Test {
protected:
    void SetUp() override { Reload(Star()); }
    void Reload(const test::TestNetwork& net)
    {
        // The order matters: the context is made over loaded tables, and BuildPipeMatrix needs
        // both.
        f.Load(net);
        c = std::make_unique<SolverContext>(f.Context());
        BuildPipeMatrix(*c);
    }
    // The context works on the fixture's members, so it is declared after them and destroyed
    // first.
    test::SolverFixture f;
    std::unique_ptr<SolverContext> c;
};

TEST_F(StepsTest, HmdTargetFromTheDesignDensity)
{
    // The last case repeats density 0.2 with a given minimum of 7 and expects 7 instead of the 6
    // that the density alone gives.
    struct Case {
        float minHmd, density;
        double target;
    } cases[] = {{0, 0.025f, 0.14}, {0, 0.1f, 3.0}, {0, 0.2f, 6.0}, {0, 0.01f, 0.0}, {7, 0.2f, 7.0}};
    auto& cd = f.project.CalculationData;
    cd.DemandMode = -1;
    for (const Case& k : cases) {
        cd.MinHMDPressure = k.minHmd;
        cd.MinDesiredDensity = k.density;
        PrepareSolverSettings(*c);
        EXPECT_NEAR(f.solver.settings.HMDTargetPressure, k.target, 1e-6) << k.density;
        EXPECT_EQ(f.solver.settings.SolveMode, DemandMode);
    }
    cd.DemandMode = 0;
    cd.SupplyMode = -1;
    // The density is still 0.2 from the last case, which gave 6 in demand mode, so a target of 0
    // here shows that supply mode ignores it.
    cd.MinHMDPressure = 0;
    PrepareSolverSettings(*c);
    EXPECT_EQ(f.solver.settings.HMDTargetPressure, 0);
    EXPECT_EQ(f.solver.settings.SolveMode, SupplyMode);
    EXPECT_EQ(GetDesignDensity(f.project, -1), 0);
    EXPECT_EQ(GetDesignDensity(f.project, 0), 0);
}

TEST_F(StepsTest, SettingsCopiedFromTheCalculation)
{
    auto& cd = f.project.CalculationData;
    cd.SupplyMode = -1;
    // Node 1 is the real number of the first inflow node and must come out as 10000, while 7 is an
    // ordinary number and stays as it is.
    cd.InflowNodes = {1, 7, 9};
    cd.InflowResidualPressure = {50, 40, 30};
    cd.UseMaxImbalance = 0;
    // With the average test chosen and the maximum test off, the tolerance has to be the average
    // figure, 0.002.
    cd.UseAverageImbalance = -1;
    cd.AverageNodePressureImbalance = 0.002;
    cd.InitialDampingFactor = 10;
    cd.MinimumDampingFactor = 5;
    cd.UseResidualPressureEstimates = 1;
    // A flag left set by an earlier calculation must be cleared, or the boost of the next one
    // would be taken as already added.
    f.solver.PumpBoostApplied = -1;
    PrepareSolverSettings(*c);
    const SolverSettings& s = f.solver.settings;
    EXPECT_EQ(s.SolverInflowNodes[0], 10000);
    EXPECT_EQ(s.SolverInflowNodes[1], 7);
    EXPECT_EQ(s.SolverInflowPressures[2], 30);
    EXPECT_EQ(s.ConvergenceTolerance, 0.002);
    EXPECT_EQ(s.InitialDamping, 10);
    EXPECT_EQ(s.UseEstimatesFlag, 1);
    EXPECT_EQ(f.solver.PumpBoostApplied, 0);
}

TEST_F(StepsTest, SeveralSprinklerGroups)
{
    struct Case {
        const char* groups[4];
        bool several;
    } cases[] = {
        {{"A", "A", "A", "A"}, false},   {{"", "", "A", "A"}, true},  // junctions without a group differ
        {{"A", " A ", "A", "A"}, false},                              // blanks trimmed
        {{"A", "AB", "A", "A"}, true},   {{"", "", "", ""}, false},
    };
    for (const Case& k : cases) {
        // NodeTable counts from 1, so groups[0] goes to node 2 and groups[3] to the inflow node.
        for (int i = 0; i < 4; ++i) f.project.NodeTable[static_cast<std::size_t>(i) + 1].AreaGroup = k.groups[i];
        EXPECT_EQ(HasSeveralSprinklerGroups(f.project), k.several) << k.groups[1];
    }
}

TEST_F(StepsTest, UniformStartInDemandAndSupplyMode)
{
    auto& s = f.solver;
    s.settings.SolveMode = DemandMode;
    s.TrialPressure = 8;
    ApplyStartingPressures(*c);
    for (int e = 1; e <= s.ElementCount; ++e) {
        EXPECT_EQ(s.PipeMatrix[e][pm::OwnHead], 8);
        EXPECT_EQ(s.PipeMatrix[e][pm::OtherHead], 8);
        EXPECT_EQ(s.PipeMatrix[e][pm::OwnPressure], 8);
    }
    EXPECT_EQ(f.project.NodeTable[1].HeadPressure, 8);

    s.settings.SolveMode = SupplyMode;
    // Only the first of the three inflow slots is in use; 0 marks the others as empty.
    s.settings.SolverInflowNodes = {InflowNodeNumber, 0, 0};
    s.settings.SolverInflowPressures = {50, 0, 0};
    ApplyStartingPressures(*c);
    // Inflow at 10 ft and 50 psi: 54.33 psi.
    EXPECT_NEAR(f.project.NodeTable[4].HeadPressure, 54.33, 1e-9);  // 10000 sorts last
    EXPECT_NEAR(s.PipeMatrix[6][pm::OwnHead], 54.33, 1e-9);
    EXPECT_NEAR(s.PipeMatrix[1][pm::OtherHead], 54.33, 1e-9);
    EXPECT_EQ(s.PipeMatrix[1][pm::OwnHead], 8);
}

TEST_F(StepsTest, EstimatesStartUsesTheExactSupplyHead)
{
    auto& s = f.solver;
    for (int r = 1; r <= 3; ++r) {
        // Begin and end get different estimates, so that a head taken from the wrong end of a row
        // shows up as 10 psi too much or too little.
        f.project.CalcPipeRows[r].BegPressureEstimate = 40;
        f.project.CalcPipeRows[r].EndPressureEstimate = 30;
    }
    s.settings.UseEstimatesFlag = 1;
    s.settings.SolveMode = SupplyMode;
    s.settings.SolverInflowNodes = {InflowNodeNumber, 0, 0};
    s.settings.SolverInflowPressures = {50, 0, 0};
    ApplyStartingPressures(*c);
    // The rows toward the inflow get its elevation head unrounded: 54.33, not 54.
    EXPECT_NEAR(s.PipeMatrix[1][pm::OtherHead], 54.33, 1e-9);
    EXPECT_NEAR(s.PipeMatrix[6][pm::OwnHead], 54.33, 1e-6);
    // Node 2 is the end of row 1 (estimate 30) and the begin of rows 2 and 3.
    EXPECT_NEAR(s.PipeMatrix[1][pm::OwnHead], 30 + 4.33, 1e-5);
    EXPECT_NEAR(s.PipeMatrix[2][pm::OwnHead], 40 + 4.33, 1e-5);  // own end is row 2's begin
    EXPECT_NEAR(s.PipeMatrix[4][pm::OwnHead], 30 + 4.33, 1e-5);  // node 3, row 2's end
    // The node table keeps a single head for node 2, the one from row 1's end, although its
    // element rows start from 34.33 and 44.33.
    EXPECT_NEAR(f.project.NodeTable[1].HeadPressure, 30 + 4.33, 1e-5);

    // The supply pressure stays set, but in demand mode the inflow has no fixed head and must fall
    // back to its estimate.
    s.settings.SolveMode = DemandMode;
    ApplyStartingPressures(*c);
    EXPECT_NEAR(s.PipeMatrix[1][pm::OtherHead], 40 + 4.33, 1e-5);  // the inflow is row 1's begin
}

TEST_F(StepsTest, PumpBoostOnlyWithAPumpCurveAndOnce)
{
    auto& s = f.solver;
    s.settings.SolveMode = SupplyMode;
    s.settings.SolverInflowNodes = {InflowNodeNumber, 0, 0};
    s.PumpBoost = 20;
    // Both kinds of start, uniform and from estimates, have to add the boost by the same rule.
    for (int estimates : {0, 1}) {
        s.settings.UseEstimatesFlag = estimates;
        // The step adds the boost to this setting in place, so each round has to put 50 back and
        // clear the flag, or the second round would start from 70.
        s.settings.SolverInflowPressures = {50, 0, 0};
        s.PumpBoostApplied = 0;
        f.state.PumpCurveActive = 0;  // a boost left from another calculation
        ApplyStartingPressures(*c);
        EXPECT_EQ(s.settings.SolverInflowPressures[0], 50);
        f.state.PumpCurveActive = -1;
        ApplyStartingPressures(*c);
        // The second call finds PumpBoostApplied set and must leave 70 alone; adding again would
        // give 90.
        ApplyStartingPressures(*c);
        EXPECT_EQ(s.settings.SolverInflowPressures[0], 70);
        EXPECT_EQ(s.PumpBoostApplied, -1);
    }
}

TEST_F(StepsTest, TrialPressureSequence)
{
    auto& s = f.solver;
    s.settings.SolveMode = DemandMode;
    struct Case {
        // Up to count 40 the pressure is 8 + n, so 40 gives 48. After that it is 8 + (n - 40)
        // squared: 41 gives 9, 43 gives 8 + 9 = 17, and 219 gives 8 + 179 x 179 = 32049.
        int n;
        float p;
    } cases[] = {{0, 8}, {1, 9}, {40, 48}, {41, 9}, {42, 12}, {43, 17}, {219, 32049}};
    for (const Case& k : cases) {
        s.TrialCount = k.n;
        // Each case starts from a low pressure, since a value above 32000 would make the step do
        // nothing; only the count decides the result.
        s.TrialPressure = 0.1f;
        NextTrialPressure(*c);
        EXPECT_EQ(s.TrialPressure, k.p) << k.n;
        EXPECT_EQ(s.TrialCount, k.n + 1);
        EXPECT_EQ(s.PipeMatrix[2][pm::OwnHead], k.p);
    }
    NextTrialPressure(*c);  // above 32000: nothing more
    EXPECT_EQ(s.TrialPressure, 32049);
    EXPECT_EQ(s.TrialCount, 220);
    s.TrialPressure = 8;
    // Count 220 would give 8 + 180 x 180 here, so an unchanged 8 shows that a start from estimates
    // switches the sequence off.
    s.settings.UseEstimatesFlag = 1;
    NextTrialPressure(*c);
    EXPECT_EQ(s.TrialPressure, 8);
}

TEST_F(StepsTest, LowestPressureSprinklerTieKeepsTheEarlierNode)
{
    auto& nodes = f.project.NodeTable;
    nodes[2].Pressure = 12;  // node 3
    nodes[3].Pressure = 12;  // node 4
    nodes[2].SprinklerFlow = 5.6 * std::sqrt(12.0);
    nodes[3].SprinklerFlow = 5.6 * std::sqrt(12.0);
    // This is the lowest pressure in the table, so the search would pick node 2 if it did not look
    // at the K-factor.
    nodes[1].Pressure = 1;  // node 2 has no sprinkler
    FindLowestPressureSprinkler(*c);
    EXPECT_EQ(f.solver.CurrentHMDNode, 3);
    EXPECT_EQ(f.solver.LowestSprinklerPressure, 12);
    EXPECT_NEAR(f.solver.CurrentHMDFlow, 5.6 * std::sqrt(12.0), 1e-12);
    // A negative pressure still makes node 4 the lowest. Its stored flow is left at the old
    // positive value, so the expected 0 must come from the pressure and not from the table.
    nodes[3].Pressure = -2;
    FindLowestPressureSprinkler(*c);
    EXPECT_EQ(f.solver.CurrentHMDNode, 4);
    EXPECT_EQ(f.solver.CurrentHMDFlow, 0);
}

// Drives the damped update with a chosen average correction per iteration.
class DampingTest : public StepsTest {
protected:
    // Sets up one equation and runs the update on it. With a single equation the average
    // correction is the size of that correction, so a test controls both at once. The iteration
    // count is set on each call because the update may lower it.
    void Iterate(int iteration, double correction, int notConverged = 1)
    {
        auto& s = f.solver;
        s.IterationCount = iteration;
        s.NotConverged = notConverged;
        s.EquationCount = 1;
        // Equation 1 belongs to node 2, so the result can be read in the own head of element row
        // 1.
        s.NodeOrder = {0, 2, 0, 0, 0, 0};
        s.PressureCorrections = {0, correction, 0, 0, 0, 0};
        ApplyDampedCorrections(*c);
    }
};

TEST_F(DampingTest, DivisorFallsByOneToTheMinimum)
{
    auto& s = f.solver;
    s.settings.SolveMode = SupplyMode;
    s.DampingDivisor = 10;
    s.MinimumDampingDivisor = 5;
    s.PreviousAverageCorrection = 100;
    // Each correction is half the one before and the first is below 100, so each iteration
    // improves and takes one off the divisor until the minimum of 5 holds it.
    const int expected[] = {9, 8, 7, 6, 5, 5, 5};
    double corr = 50;
    for (int i = 0; i < 7; ++i) {
        Iterate(i + 1, corr);
        EXPECT_EQ(s.DampingDivisor, expected[i]) << i;
        corr *= 0.5;
    }
    // Undamped from factor 1 until an improving iteration raises it to 2.
    s.DampingDivisor = 1;
    s.MinimumDampingDivisor = 1;
    s.PreviousAverageCorrection = 1;
    // Corrections are subtracted from the head after division: 2.0 / 1, then 1.0 / 2, then 1.0 / 1
    // take off 2.0, 2.5 and 3.5 in total.
    const double before = s.PipeMatrix[1][pm::OwnHead];
    Iterate(2, 2.0);  // worse: applied whole
    EXPECT_EQ(s.DampingDivisor, 1);
    EXPECT_NEAR(s.PipeMatrix[1][pm::OwnHead], before - 2.0, 1e-12);
    Iterate(2, 1.0);
    EXPECT_EQ(s.DampingDivisor, 2);
    EXPECT_NEAR(s.PipeMatrix[1][pm::OwnHead], before - 2.5, 1e-12);
    // A converged iteration applies its corrections undamped.
    s.PreviousAverageCorrection = 10;
    s.DampingDivisor = 4;
    Iterate(2, 1.0, 0);
    EXPECT_EQ(s.DampingInUse, 3);  // the improving iteration stepped it down first
    EXPECT_EQ(s.DampingDivisor, 1);
    EXPECT_NEAR(s.PipeMatrix[1][pm::OwnHead], before - 3.5, 1e-12);
}

TEST_F(DampingTest, WorseIterationsDoNotCount)
{
    auto& s = f.solver;
    s.DampingDivisor = s.MinimumDampingDivisor = 2;
    s.PreviousAverageCorrection = 1;
    // Growth from 1 to 1.3 gives the iteration back, so the count falls from 5 to 4, while growth
    // to 1.25 still counts. The previous average is set again in between because each update
    // replaces it.
    Iterate(5, 1.3);
    EXPECT_EQ(s.IterationCount, 4);
    s.PreviousAverageCorrection = 1;
    Iterate(5, 1.25);
    EXPECT_EQ(s.IterationCount, 5);
}

TEST_F(DampingTest, SignFlipIsCutFromTheThirdIteration)
{
    auto& s = f.solver;
    s.DampingDivisor = s.MinimumDampingDivisor = 1;
    // So large a previous average makes the first iteration an improving one, which keeps the
    // divergence and growth rules out of this test.
    s.PreviousAverageCorrection = 1e9;
    s.PreviousCorrectionSign.assign(6, 0);
    Iterate(2, 1.0);
    EXPECT_EQ(s.PreviousCorrectionSign[1], 1);
    Iterate(2, -1.0);  // second iteration: no cut
    EXPECT_EQ(s.PressureCorrections[1], -1.0);
    // The sign turns from minus to plus in the third iteration, so the correction is cut to 0.4 of
    // its size: 1.0 becomes 0.4.
    Iterate(3, 1.0);
    EXPECT_DOUBLE_EQ(s.PressureCorrections[1], 0.4);
    Iterate(4, 1.0);  // same sign: no cut
    EXPECT_EQ(s.PressureCorrections[1], 1.0);
}

TEST_F(DampingTest, DivergenceStopsTheRun)
{
    auto& s = f.solver;
    s.DampingDivisor = s.MinimumDampingDivisor = 2;
    s.PreviousAverageCorrection = 1;
    Iterate(1, 5e6);  // first iterations: only 1e20 counts
    EXPECT_TRUE(f.host.messages.empty());
    EXPECT_EQ(f.state.CalculationError, 0);
    // Read after the first iteration has moved the head. The stopping iteration must leave it as
    // it is, so the check for divergence has to come before the corrections are applied.
    const double head = s.PipeMatrix[1][pm::OwnHead];
    Iterate(4, 5e6);
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0], "DIVERGENCE OCCURRED.  CHECK FOR OVERSIZED, MISSING PIPES");
    EXPECT_EQ(f.host.closes, 1);
    EXPECT_EQ(f.state.CalculationError, 1);
    EXPECT_EQ(s.PipeMatrix[1][pm::OwnHead], head);
}

// Past the first three iterations, an average correction of 1e6 or more
// that grows ends the run; in a second attempt, not while it grows by less
// than it did the iteration before: a heavily damped run far from its heads
// levels off, while one that grows by the same factor again, or stays where
// it is, is diverging. A first attempt keeps the plain rule.
TEST_F(DampingTest, ASecondAttemptsRunWhoseLargeCorrectionsGrowByLessEachIterationGoesOn)
{
    // In the last case the growth falls from 1.17 to 1, so a test for smaller growth alone would
    // let it go on; a correction that does not shrink at all must end the run too.
    const struct {
        std::vector<double> corrections;  // iterations 2, 3, 4, ...
        bool second, diverges;
    } cases[] = {
        {{2e6, 3e6, 3.5e6, 3.7e6, 3.8e6}, true, false},  // growth 1.5, 1.17, 1.06, 1.03
        {{2e6, 3e6, 3.5e6, 3.7e6, 3.8e6}, false, true},
        {{2e6, 3e6, 3.5e6, 4.5e6}, true, true},  // 1.29 after 1.17
        {{2e6, 4e6, 8e6}, true, true},           // 2 after 2
        {{2e6, 3e6, 3.5e6, 3.5e6}, true, true},  // stays
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(::testing::PrintToString(k.corrections) + (k.second ? " second" : " first"));
        f.host.messages.clear();
        f.state.CalculationError = 0;
        f.solver.Mends.SecondAttempt = k.second;
        // The growth kept from the case before would otherwise be compared with this case's first
        // iterations.
        f.solver.Mends.LastCorrectionGrowth = 0;
        f.solver.DampingDivisor = f.solver.MinimumDampingDivisor = 50;
        f.solver.PreviousAverageCorrection = 1e6;
        // The third correction falls on iteration 4, the first one the rule looks at. Feeding
        // stops at the first error, so a diverging case shows exactly one message.
        int iteration = 2;
        for (double corr : k.corrections)
            if (f.state.CalculationError == 0) Iterate(iteration++, corr);
        EXPECT_EQ(f.host.messages.size(), k.diverges ? 1u : 0u);
        EXPECT_EQ(f.state.CalculationError, k.diverges ? 1 : 0);
    }
}

TEST(LiveDampingTest, OnlyWholeNumbersOfAtLeastOne)
{
    SolverState s;
    s.DampingDivisor = 7;
    // NaN compares false with any number, so a check written only as "less than 1" would let it
    // through. A refused value must leave the old divisor in place.
    for (double bad : {0.0, -3.0, 2.5, std::nan("")}) EXPECT_FALSE(s.SetLiveDampingDivisor(bad));
    EXPECT_EQ(s.DampingDivisor, 7);
    EXPECT_TRUE(s.SetLiveDampingDivisor(3));
    EXPECT_EQ(s.DampingDivisor, 3);
    EXPECT_FALSE(s.SetLiveMinimumDampingDivisor(0.5));
    EXPECT_TRUE(s.SetLiveMinimumDampingDivisor(1));
    EXPECT_EQ(s.MinimumDampingDivisor, 1);
}

TEST_F(StepsTest, ZeroPivotRestartsOncePerCalculation)
{
    auto& s = f.solver;
    // Builds a system whose first pivot is zero. The entry is first put as 1 and then overwritten,
    // so it exists in the store with the value 0 instead of being absent. It is built anew before
    // each solve.
    auto singular = [&]() {
        s.EquationCount = 2;
        s.Equations.Reset(2, 3);
        s.Equations.Put(1, 1, 1.0);  // a diagonal entry that holds exactly 0
        s.Equations.Put(1, 1, 0.0);
        s.Equations.Put(1, 2, 1.0);
        s.Equations.Put(2, 2, 1.0);
    };
    s.BeginCalculation();
    s.ProgressStage = 30;
    singular();
    EXPECT_EQ(SolvePressureCorrections(*c), LinearSolveOutcome::Restart);
    singular();
    EXPECT_EQ(SolvePressureCorrections(*c), LinearSolveOutcome::Failed);
    ASSERT_EQ(f.host.messages.size(), 1u);
    EXPECT_EQ(f.host.messages[0], "No Solution.  Check data for discontinuities.");
    EXPECT_EQ(f.state.CalculationError, 1);
    s.BeginCalculation();  // the next calculation may restart again
    singular();
    EXPECT_EQ(SolvePressureCorrections(*c), LinearSolveOutcome::Restart);
    // This gives the restart back, so the failure below can only come from the late stage and not
    // from a restart already used.
    s.BeginCalculation();
    s.ProgressStage = 50;  // late in the solve: no restart
    singular();
    EXPECT_EQ(SolvePressureCorrections(*c), LinearSolveOutcome::Failed);
}

TEST_F(StepsTest, ConvergenceMeasuresAndPercentText)
{
    auto& s = f.solver;
    s.settings.UseLargestCorrectionTest = -1;
    s.settings.ConvergenceTolerance = 0.5;
    s.SoftIterationLimit = 2000;
    s.CurrentHMDNode = 0;
    s.NodeOrder = {0, 2, 3, 0};
    s.EquationCount = 2;
    // The matrix is diagonal with ones, so the solution equals the last column: corrections 0.25
    // and -0.1. Their sizes give a largest of 0.25 and an average of 0.35 / 2 = 0.175.
    s.Equations.Reset(2, 5);
    s.Equations.Put(1, 1, 1.0);
    s.Equations.Put(1, 5, 0.25);
    s.Equations.Put(2, 2, 1.0);
    s.Equations.Put(2, 5, -0.1);
    ASSERT_EQ(SolvePressureCorrections(*c), LinearSolveOutcome::Solved);
    EXPECT_EQ(s.NotConverged, 0);
    EXPECT_DOUBLE_EQ(s.LargestCorrection, 0.25);
    EXPECT_DOUBLE_EQ(s.AverageCorrection, 0.175);
    // 100 - |0.25 - 0.5| / 0.5 x 100 = 50.
    EXPECT_EQ(s.PercentText, "50.00%");
    s.SoftIterationLimit = 10;  // the first short runs show 0
    s.Equations.Reset(2, 5);
    s.Equations.Put(1, 1, 1.0);
    // A correction of 2.0 is above the tolerance of 0.5. The percent formula would give 100 - 300
    // = -200 here, where the text has to read 0.
    s.Equations.Put(1, 5, 2.0);
    s.Equations.Put(2, 2, 1.0);
    ASSERT_EQ(SolvePressureCorrections(*c), LinearSolveOutcome::Solved);
    EXPECT_EQ(s.NotConverged, 1);
    EXPECT_EQ(s.PercentText, "0.00%");
    // Supply mode: the HMD node's row does not count toward the criteria.
    s.CurrentHMDNode = 2;
    // Row 1 belongs to node 2 through NodeOrder, now the HMD node. Its 2.0 still shows as the
    // largest correction, but only row 2 with its 0 enters the average and the convergence test.
    s.Equations.Reset(2, 5);
    s.Equations.Put(1, 1, 1.0);
    s.Equations.Put(1, 5, 2.0);
    s.Equations.Put(2, 2, 1.0);
    ASSERT_EQ(SolvePressureCorrections(*c), LinearSolveOutcome::Solved);
    EXPECT_EQ(s.NotConverged, 0);
    EXPECT_DOUBLE_EQ(s.LargestCorrection, 2.0);
    EXPECT_DOUBLE_EQ(s.AverageCorrection, 0.0);
}

}  // namespace
}  // namespace quella
