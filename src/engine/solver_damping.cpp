#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/assembly.h"
#include "engine/flowlaws.h"
#include "engine/solver_hmd.h"
#include "engine/solver_steps.h"
#include "project/hydraulics.h"

namespace quella {

void ApplyDampedCorrections(SolverContext& c, bool thenFlows)
{
    SolverState& s = c.solver;
    const int n = s.EquationCount;
    if (static_cast<int>(s.PressureCorrections.size()) < c.project.NodeCount + 2)
        s.PressureCorrections.resize(static_cast<std::size_t>(c.project.NodeCount) + 2, 0.0);
    if (static_cast<int>(s.PreviousCorrectionSign.size()) < static_cast<int>(s.PressureCorrections.size()))
        s.PreviousCorrectionSign.resize(s.PressureCorrections.size(), 0);

    double sum = 0;
    for (int r = 1; r <= n && r < static_cast<int>(s.PressureCorrections.size()); ++r) {
        double& corr = s.PressureCorrections[static_cast<std::size_t>(r)];
        const int node = r < static_cast<int>(s.NodeOrder.size()) ? s.NodeOrder[static_cast<std::size_t>(r)] : 0;
        sum += node == s.CurrentHMDNode ? 0.0 : std::fabs(corr);
        if (s.NotConverged != 0) {
            const int sign = corr >= 0 ? 1 : -1;
            int& prev = s.PreviousCorrectionSign[static_cast<std::size_t>(r)];
            // A correction that flips its sign is overshooting: cut it.
            if (s.IterationCount != 1 && s.IterationCount != 2 && sign != prev) corr *= 0.4;
            if (s.IterationCount != 1) prev = sign;
        }
    }
    const double a = n > 0 ? std::fabs(sum / n) : 0.0;

    double f = 0;
    if (s.NotConverged != 0 || s.IterationCount <= 3) {
        // Diverging is growing: a run whose corrections still shrink, however
        // large they are after a move of the HMD node onto freshly sized
        // pipes, is on its way to a solution. In a second attempt so is one
        // whose corrections grow by less each iteration than the iteration
        // before: after a large raise of the target, its heavily damped heads
        // are still on their way up and its corrections level off; a diverging
        // run's grow steadily, and a stuck run's stay as they are.
        const bool shrinking = s.IterationCount > 1 && a < s.PreviousAverageCorrection;
        const double growth = s.PreviousAverageCorrection > 0 ? a / s.PreviousAverageCorrection : 0.0;
        const bool levelling =
            s.Mends.SecondAttempt && !shrinking && growth > 1 && growth < s.Mends.LastCorrectionGrowth;
        s.Mends.LastCorrectionGrowth = shrinking ? 0.0 : growth;
        if (a >= 1e6 && ((s.IterationCount > 3 && !shrinking && !levelling) || a >= 1e20)) {
            // A run that may take its pipes up first is only flagged.
            if (s.Mends.DivergenceToSizing)
                s.Mends.Diverged = true;
            else
                FailOnDivergence(c);
            return;
        }
        if (a >= s.PreviousAverageCorrection) {
            // A clearly worse iteration does not count toward the limits.
            if (a > 1.25 * s.PreviousAverageCorrection) s.IterationCount -= 1;
        } else {
            if (s.MinimumDampingDivisor < s.DampingDivisor) s.DampingDivisor -= 1;
            if (s.DampingDivisor < 2) s.DampingDivisor = 2;
        }
        s.PreviousAverageCorrection = a;
        s.DampingInUse = s.DampingDivisor;
        if (s.NotConverged == 0) s.DampingDivisor = 1;
        f = 1.0 / (s.DampingDivisor < 1 ? 1 : s.DampingDivisor);
    }

    const int listed = std::min<int>(c.project.NodeCount, static_cast<int>(s.NodeOrder.size()) - 1);
    NodePositions& positions = s.UpdatePositions;
    positions.BuildIfChanged(s.NodeOrder, listed);
    auto correction = [&](int i) {
        return i > 0 && i < static_cast<int>(s.PressureCorrections.size())
                   ? s.PressureCorrections[static_cast<std::size_t>(i)]
                   : 0.0;
    };
    // The nodes' positions are looked up again only for element rows whose
    // nodes changed since the last update.
    if (s.HeadLinksVersion != positions.Version() || static_cast<int>(s.HeadLinks.size()) < s.ElementCount + 1) {
        s.HeadLinks.assign(static_cast<std::size_t>(std::max(s.ElementCount, 0)) + 1,
                           {std::nan(""), std::nan(""), 0, 0});
        s.HeadLinksVersion = positions.Version();
    }
    std::optional<ElementFlowPass> flows;
    if (thenFlows) flows.emplace(c);
    s.Row(s.ElementCount);
    for (int e = 1; e <= s.ElementCount; ++e) {
        ElementRow& row = s.PipeMatrix[static_cast<std::size_t>(e)];
        SolverState::HeadLink& link = s.HeadLinks[static_cast<std::size_t>(e)];
        if (row[pm::OwnNode] != link.own || row[pm::OtherNode] != link.other)
            link = {row[pm::OwnNode], row[pm::OtherNode], positions.Find(static_cast<int>(row[pm::OwnNode])),
                    positions.Find(static_cast<int>(row[pm::OtherNode]))};
        if (link.ownAt != 0) row[pm::OwnHead] -= f * correction(link.ownAt);
        if (link.otherAt != 0) row[pm::OtherHead] -= f * correction(link.otherAt);
        if (flows) flows->Element(e);
    }
    if (s.settings.SolveMode == DemandMode && s.ElementCount > 0)
        s.Row(s.ElementCount)[pm::NonSprinklerFlow] -= f * correction(s.ElementGroupCount + 1);
}

void FailOnDivergence(SolverContext& c)
{
    c.host.ShowMessage(DivergenceMessage);
    c.host.CloseProgress();
    c.state.CalculationError = 1;
}

void FindLowestPressureSprinkler(SolverContext& c)
{
    SolverState& s = c.solver;
    const Project& p = c.project;
    double candidate = 0;
    bool found = false;
    for (int i : NodeStandings(s).TableOrder(p)) {
        const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        if (n.KFactor == 0) continue;
        if (!found || n.Pressure < candidate) {
            candidate = n.Pressure;
            s.CurrentHMDNode = n.NodeNumber;
            found = true;
        }
    }
    s.LowestSprinklerPressure = candidate;
    double k = 0;
    bool haveK = false;
    for (int i = 1; i <= p.NodeCount; ++i) {
        const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        if (n.SprinklerFlow != 0 && n.NodeNumber == s.CurrentHMDNode) {
            k = n.KFactor;
            haveK = true;
            break;
        }
    }
    s.CurrentHMDFlow = candidate >= 0 && haveK ? SprinklerFlow(k, candidate) : 0.0;
}

void NextTrialPressure(SolverContext& c)
{
    SolverState& s = c.solver;
    if (s.settings.UseEstimatesFlag == 1 || s.TrialPressure > 32000) return;
    const int n = s.TrialCount;
    s.TrialPressure = n <= 40 ? static_cast<float>(n + 8) : static_cast<float>((n - 40) * (n - 40) + 8);
    s.TrialCount += 1;
    ApplyStartingPressures(c);
}

}  // namespace quella
