#pragma once
// How well a solution balances, and the figures of a finished solve.
#include "engine/solver_state.h"

namespace quella {

// Figures of the end of a solve: FinalImbalances (largest and average pressure
// correction, signed largest and average node flow imbalance), each node's
// FlowImbalance and IsSprinkler mark, the flow totals, the largest velocity and
// velocity pressure with their pipes, and each pipe's elevation pressure,
// velocity pressure and friction loss per foot.
void ComputeFinalImbalances(SolverContext& c);

}  // namespace quella
