#pragma once
// The design density target of a Demand solve: a sprinkler of K-factor K needs
// R = (D x A / K)² psi to deliver the density D over its area A; the HMD target
// is raised to R when R is above the minimum HMD pressure.
#include "engine/solver_state.h"

namespace quella {

// R over the flowing sprinkler nodes into RequiredHMDPressure, and the target.
void ComputeDensityTargetPressure(SolverContext& c);
// At a pass start: the target for the HMD node's density, the HMD node put at it.
void RaiseTargetForDesignDensity(SolverContext& c);
// After a converged stage: the sprinkler of lowest delivered density becomes the
// locked HMD node at the pressure it needs, unless every sprinkler delivers more
// than the design density.
void LockLowestDensityNode(SolverContext& c);

}  // namespace quella
