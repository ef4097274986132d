#pragma once
// How well a solution balances, and the figures of a finished solve.
#include "engine/solver_state.h"

namespace quella {

// Figures of the end of a solve: FinalImbalances (largest and average pressure
// correction, signed largest and average node flow imbalance) and each node's
// FlowImbalance, after the flow totals and the pipe figures, and then the
// sprinkler marks, all of the functions below.
void ComputeFinalImbalances(SolverContext& c);

// The flowing sprinklers' count and flow and the other nodes' flow (gpm).
void ComputeFlowTotals(SolverContext& c);

// Each calculation pipe's elevation pressure (psi), and of the pipes (not
// devices) their velocity pressure (psi) and friction loss per foot (psi/ft);
// the largest velocity (ft/s) and velocity pressure with their pipes.
void ComputePipeFigures(SolverContext& c);

// IsSprinkler on the flowing nodes a counted row gives a K-factor number,
// each row's K-factor texts written back left-justified.
void MarkSprinklersFromKFactorTexts(SolverContext& c);

}  // namespace quella
