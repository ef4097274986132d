/*
 * Solves the equations once for the pressure corrections and judges from them whether the
 * iteration has converged. A failed elimination ends the call, with one restart allowed or with a
 * reported error. Otherwise the largest and average corrections are held against the tolerance,
 * and only when those tests pass are the flow figures looked at. NotConverged starts at 0 and
 * these tests only raise it.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/solver_steps.h"
#include "project/numbers.h"

namespace quella {

namespace {

// The number is read back from its formatted text, so PercentShown holds what the window shows and
// later comparisons use that rounded figure.
void ShowPercent(SolverContext& c, double value, const char* mask)
{
    SolverState& s = c.solver;
    const std::string number = FormatNumber(value, mask, c.state.DecimalChar);
    s.PercentText = number + "%";
    s.PercentShown = TextToDouble(number, c.state.DecimalChar);
    c.host.ShowPercentText(s.PercentText);
}

void Fail(SolverContext& c, const std::string& text)
{
    c.host.ShowMessage(text);
    c.state.CalculationError = 1;
}

}  // namespace

LinearSolveOutcome SolvePressureCorrections(SolverContext& c)
{
    SolverState& s = c.solver;
    const SolverSettings& set = s.settings;
    const int n = s.EquationCount;
    s.LargestCorrection = 0;
    // Corrections are counted from 1. A vector that is already long enough is not cleared here.
    if (static_cast<int>(s.PressureCorrections.size()) < n + 2)
        s.PressureCorrections.resize(static_cast<std::size_t>(n) + 2, 0.0);

    // In Demand mode the last row balances the supply against every outlet; it
    // stays last so that it fills nothing but itself.
    const int keepLast = s.DemandColumnOffset == 1 ? 1 : 0;
    switch (s.Equations.SolveInFillReducingOrder(n, s.PressureCorrections, keepLast)) {
    case EliminationResult::Solved: break;
    case EliminationResult::ZeroPivot:
        // Early in the solve a fresh start from other starting pressures may find
        // a solution; once per calculation.
        if (s.ProgressStage < 50 && !s.SolveRestarted) {
            // Set before returning, so that another zero pivot in the same calculation reports
            // failure instead of restarting again.
            s.SolveRestarted = true;
            return LinearSolveOutcome::Restart;
        }
        Fail(c, std::string(NoSolutionMessage) + DiscontinuitiesMessage);
        return LinearSolveOutcome::Failed;
    case EliminationResult::ZeroDiagonal:
        Fail(c, std::string(NoSolutionMessage) + ZeroDiagonalMessage + DiscontinuitiesMessage);
        return LinearSolveOutcome::Failed;
    case EliminationResult::OutOfRange: Fail(c, OutOfRangeMessage); return LinearSolveOutcome::Failed;
    }
    // Without equations there is no last correction to read, and the average below would divide by
    // zero.
    if (n <= 0) {
        s.NotConverged = 0;
        s.AverageCorrection = 0;
        return LinearSolveOutcome::Solved;
    }

    const bool largestTest = set.UseLargestCorrectionTest == -1;
    const double tol = set.ConvergenceTolerance;
    s.NotConverged = 0;
    double sum = 0;
    {
        // The last equation is counted apart from the loop, without the exemption made there for
        // the HMD node.
        const double x = std::fabs(s.PressureCorrections[static_cast<std::size_t>(n)]);
        if (largestTest && x > tol) s.NotConverged = 1;
        sum += x;
        s.LargestCorrection = std::max(s.LargestCorrection, x);
    }
    for (int j = n - 1; j >= 1; --j) {
        const double x = std::fabs(s.PressureCorrections[static_cast<std::size_t>(j)]);
        // The HMD node of a Supply solve does not count toward the criteria.
        const int node = j < static_cast<int>(s.NodeOrder.size()) ? s.NodeOrder[static_cast<std::size_t>(j)] : 0;
        if (node != s.CurrentHMDNode) {
            if (largestTest && x > tol) s.NotConverged = 1;
            sum += x;
        }
        // The HMD node still counts here, so LargestCorrection can exceed the tolerance while
        // NotConverged stays 0.
        if (x > s.LargestCorrection) s.LargestCorrection = x;
    }
    if (n >= 2 && tol < 1) {
        // With a tolerance of 0.01, a largest correction of 0.505 gives 100 - 0.495 / 0.99 * 100 =
        // 50, and one above 1 gives a negative figure, shown as 0.
        const double q = 100 - std::fabs(s.LargestCorrection - tol) / (1 - tol) * 100;
        ShowPercent(c, (q > 100.009 || q < 0 || s.SoftIterationLimit <= 10) ? 0.0 : q, "#0.00");
    }
    // The divisor stays n even when the HMD node was left out of the sum.
    s.AverageCorrection = sum / n;
    if (set.UseAverageCorrectionTest == -1) {
        if (s.AverageCorrection > tol) s.NotConverged = 1;
        if (s.AverageCorrection > 0) {
            const double r = tol / s.AverageCorrection * 100;
            // A tolerance of 0.01 and an average of 0.04 give 25, which replaces the figure shown
            // only if that is lower.
            if (s.PercentText.empty() || (r < 100 && r > s.PercentShown)) ShowPercent(c, r, "#0.0");
        }
    }
    // Rounded only after the tests: 0.0100004 misses a tolerance of 0.01 although it is stored as
    // 0.01.
    s.AverageCorrection = RoundThroughText(s.AverageCorrection, 6);
    s.LargestCorrection = RoundThroughText(s.LargestCorrection, 6);

    const bool flowCriterion = c.project.CalculationData.ConvergeToFlowImbalance == 1;
    if (flowCriterion && s.NotConverged == 0) {
        s.ImbalanceCriterionWord = "flow ";
        if (s.StageText.compare(0, 25, "finished meeting pressure") == 0) {
            s.StageText = "finished meeting " + s.ImbalanceCriterionWord + "imbalance criteria";
            c.host.ShowStageText(s.StageText);
        }
        s.LargestFlowImbalance = MeasureFlowImbalance(c);
        // An imbalance of 0.01 gpm shows 100 percent, 0.505 shows 50, and 1 or more shows 0.
        const double f = 100 - std::fabs(s.LargestFlowImbalance - 0.01) / 0.99 * 100;
        ShowPercent(c, f < 0 ? 0.0 : f, "#0.00");
    } else {
        s.ImbalanceCriterionWord = flowCriterion ? "pressure " : "";
    }
    // The balance fault is worked out last, only for a solution that has passed so far and with a
    // bound set.
    if (!flowCriterion && s.Mends.BalanceBound > 0 && s.NotConverged == 0 &&
        LargestBalanceFault(c) > s.Mends.BalanceBound)
        s.NotConverged = 1;
    return LinearSolveOutcome::Solved;
}

}  // namespace quella
