#pragma once
// A plain steady-state solve of the prepared tables that stands in for the
// network solve in the run's tests and benchmark: Newton on the node heads with
// Hazen-Williams pipes and devices as open links, the supply at the first inflow
// node. In Demand mode it finds the inflow pressure that holds the lowest
// sprinkler at the HMD target, and it calls the sizing step between solves as
// the network solve does. Not used by the program.
#include <functional>

#include "engine/solver_state.h"

namespace quella::testing {

void StandInSolve(SolverContext& c, const std::function<int()>& autoSizePipes);

}  // namespace quella::testing
