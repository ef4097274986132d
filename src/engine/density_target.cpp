/*
 * Works out the pressure the HMD node needs so that sprinklers deliver the design density, and
 * passes it to the solve as HMDTargetPressure. The three entry points share the solver state: one
 * computes the requirement, one does so and then chooses the HMD node and the trial pressure, and
 * one picks the sprinkler of lowest density to lock before computing again. The computed
 * requirement becomes the target only when it exceeds MinHMDPressure; otherwise the earlier target
 * stands.
 */
#include "engine/density_target.h"

#include <cmath>
#include <vector>

#include "engine/solver_hmd.h"
#include "engine/solver_steps.h"
#include "project/hydraulics.h"

namespace quella {

namespace {

float Density(const SolverContext& c) { return GetDesignDensity(c.project, 0); }

NodeRecord& Node(Project& p, int i) { return p.NodeTable[static_cast<std::size_t>(i)]; }

}  // namespace

// Clears RequiredHMDPressure even when the design density is 0, but leaves the target alone then.
void ComputeDensityTargetPressure(SolverContext& c)
{
    SolverState& s = c.solver;
    Project& p = c.project;
    s.RequiredHMDPressure = 0;
    const float d = Density(c);
    if (d == 0) return;

    float pHmd = 0, aMin = 0, kHmd = 0, aMax = 0, kMin = 0;
    for (int i = 1; i <= p.NodeCount; ++i) {
        const NodeRecord& n = Node(p, i);
        if (s.CurrentHMDNode != 0 && n.NodeNumber == s.CurrentHMDNode) {
            pHmd = static_cast<float>(n.Pressure);
            aMin = static_cast<float>(n.Area);
            kHmd = static_cast<float>(n.KFactor);
            // kHmd is a divisor in the scaling below, so a K-factor of 0 is replaced by 1.
            if (kHmd == 0) kHmd = 1;
        }
        if (n.Area != 0 && static_cast<float>(n.Area) < aMin) aMin = static_cast<float>(n.Area);
    }
    // The set-up pass belongs to the first set-up of a solve only: the stage the
    // run sets before the solve is still 10 then.
    if (s.ProgressStage == 10) {
        // Also takes in the rows ahead of the HMD node, and lowers kHmd as well as aMin.
        for (int i = 1; i <= p.NodeCount; ++i) {
            const NodeRecord& n = Node(p, i);
            if (n.Area > 0 && n.Area < aMin) aMin = static_cast<float>(n.Area);
            if (n.KFactor > 0 && n.KFactor < kHmd) kHmd = static_cast<float>(n.KFactor);
        }
    }

    // The heads as they stand in the network: the first one taken counts
    // whatever its pressure.
    const NodeKFactorTexts texts(c);
    for (int i : NodeStandings(s).TableOrder(p)) {
        const NodeRecord& n = Node(p, i);
        if (n.SprinklerFlow == 0) continue;
        const auto k = texts.SprinklerK(n.NodeNumber);
        if (!k) continue;
        const bool isHmd = n.NodeNumber == s.CurrentHMDNode;
        // After the first head, only those with less pressure than the HMD node count, and the HMD
        // node itself.
        if (s.RequiredHMDPressure != 0 && !isHmd && static_cast<float>(n.Pressure) >= pHmd) continue;
        const double g = SprinklerPressure(d * n.Area, *k);
        // The highest requirement wins, except that the HMD node replaces it even with a lower
        // one.
        if (g < s.RequiredHMDPressure && !isHmd) continue;
        s.RequiredHMDPressure = g;
        if (static_cast<float>(n.Area) > aMax || aMax == 0) aMax = static_cast<float>(n.Area);
        if (static_cast<float>(n.KFactor) < kMin || kMin == 0) kMin = static_cast<float>(n.KFactor);
    }

    if (s.PressureRaiseCount <= 6 && s.CurrentHMDNode != 0 && aMax != 0) {
        // An HMD node missing from the table leaves the requirement as it is.
        if (kHmd != 0) s.RequiredHMDPressure *= std::sqrt(aMin / aMax) * std::sqrt(kMin / kHmd);
        s.PressureRaiseCount += 1;
    }
    if (static_cast<float>(s.RequiredHMDPressure) > p.CalculationData.MinHMDPressure)
        s.settings.HMDTargetPressure = s.RequiredHMDPressure;
}

void RaiseTargetForDesignDensity(SolverContext& c)
{
    if (Density(c) == 0) return;
    const NodeKFactorTexts texts(c);
    if (!texts.IsSprinklerText(c.solver.CurrentHMDNode)) return;
    ComputeDensityTargetPressure(c);
    ChooseInitialHMDNode(c);
    // The trial starts 1 above the target: 7 gives 8.
    c.solver.TrialPressure = static_cast<float>(c.solver.settings.HMDTargetPressure + 1);
}

void LockLowestDensityNode(SolverContext& c)
{
    SolverState& s = c.solver;
    Project& p = c.project;
    s.LockedHMDNode = 0;
    const NodeKFactorTexts texts(c);
    // Heads of one density as they stand in the network.
    const std::vector<int> order = NodeStandings(s).TableOrder(p);
    int candidate = 0;
    double lowest = 0;
    // Seeds the search with the first sprinkler that has a density; the next loop moves on only
    // for a strictly lower one, so ties keep the earlier head.
    for (int i : order) {
        const NodeRecord& n = Node(p, i);
        if (n.Density != 0 && texts.IsSprinklerText(n.NodeNumber)) {
            candidate = i;
            lowest = n.Density;
            break;
        }
    }
    for (int i : order) {
        const NodeRecord& n = Node(p, i);
        if (n.Density < lowest && n.Density > 0.01 && texts.IsSprinklerText(n.NodeNumber)) {
            candidate = i;
            lowest = n.Density;
        }
    }
    const float d = Density(c);
    // With a design density of 0.10 and a lowest of 0.12 nothing is locked, and LockedHMDNode
    // stays 0.
    if (d < static_cast<float>(lowest)) return;  // every sprinkler delivers more

    if (candidate != 0) {
        const NodeRecord& n = Node(p, candidate);
        if (const auto k = texts.SprinklerK(n.NodeNumber)) {
            s.RequiredHMDPressure = SprinklerPressure(d * n.Area, *k);
            if (static_cast<float>(s.RequiredHMDPressure) > p.CalculationData.MinHMDPressure) {
                s.CurrentHMDPressure = s.RequiredHMDPressure;
                s.settings.HMDTargetPressure = s.RequiredHMDPressure;
            }
        }
        // The node is locked even if it has no K-factor to compute from.
        s.LockedHMDNode = n.NodeNumber;
    }
    ComputeDensityTargetPressure(c);
    // ComputeDensityTargetPressure has just overwritten the requirement, so both pressures are set
    // to the target that stands now.
    s.RequiredHMDPressure = s.settings.HMDTargetPressure;
    s.CurrentHMDPressure = s.settings.HMDTargetPressure;
}

}  // namespace quella
