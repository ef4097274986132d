#pragma once
// The network solve: damped Newton iteration on the node pressures in Demand or
// Supply mode, with the HMD node control, automatic peaking, the device length
// adjustment and the design density target around it.
#include <functional>

#include "engine/solver_state.h"

namespace quella {

// Solves the prepared network (node table, calculation pipes and rows, device
// pairs in the context's project and the solver state) and leaves the solution
// in the element rows, NodeTable and CalcPipes. autoSizePipes is the sizing step
// of a Demand solve while pipes are to be sized (state.AutoSizeRequested -1): it
// returns 1 when it changed a diameter, 0 when not; an empty function sizes
// nothing. On a failure CalculationError is 1; after Cancel
// (CalculationCancelled 1, set during a host yield) it returns at once.
// The caller sets solver.ProgressStage to 10 before the call.
void SolveNetwork(SolverContext& c, const std::function<int()>& autoSizePipes = {});

// Messages of the solve.
inline constexpr const char* MaximumIterationsMessage = "Maximum Iterations Exceeded";
inline constexpr const char* DeviceDivergenceMessage = "DIVERGENCE OCCURRED.  CHECK DATA.";
// Ours: a sizing solve whose density target did not settle in 100 raises.
inline constexpr const char* DensityTargetNotSettledMessage =
    "The design density could not be reached with the pipe sizes the automatic pipe sizing can choose: the pressure "
    "needed at the hydraulically most demanding sprinkler did not settle.";

}  // namespace quella
