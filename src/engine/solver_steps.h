#pragma once
// Steps of the network solve that work on the solver state: set-up, starting
// pressures, the linear solve with its convergence measures, the damped update,
// the choice of the lowest-pressure sprinkler and the starting-pressure trials.
#include "engine/solver_state.h"

namespace quella {

// Copies the calculation settings of the project into the solver settings.
void PrepareSolverSettings(SolverContext& c);
// The design density, gpm/ft²: 0 in Supply mode; with flag -1 the calculation's
// minimum desired density, else the system data's.
float GetDesignDensity(const Project& project, int flag);
// Whether the nodes carry more than one area group text, so that automatic
// peaking makes sense.
bool HasSeveralSprinklerGroups(const Project& project);

// Starting heads and pressures of every node and element row: the uniform trial
// pressure, or the rows' estimates; inflow nodes at their given pressures in
// Supply mode.
void ApplyStartingPressures(SolverContext& c);

// Solves the assembled system into PressureCorrections and measures it against
// the convergence criteria. A zero pivot early in the solve asks for a restart of
// the whole solution, once per calculation.
LinearSolveOutcome SolvePressureCorrections(SolverContext& c);

// Largest absolute node flow imbalance, gpm; sets NotConverged to 1 when a node's
// imbalance exceeds 0.01 gpm.
double MeasureFlowImbalance(SolverContext& c);
// The largest absolute node flow imbalance, gpm, as MeasureFlowImbalance finds
// it, without judging it.
double LargestNodeFlowImbalance(SolverContext& c);
// The same past the nodes of a near-open link (a fire pump), whose balance
// round-off decides: what the balance bound judges.
double LargestBalanceFault(SolverContext& c);

// Applies the damped corrections to the element heads. On divergence it reports,
// sets CalculationError to 1 and leaves the matrix alone. With thenFlows each
// element row's flows follow at once, as ComputeElementFlows would give them
// after the update (one walk over the rows instead of two).
void ApplyDampedCorrections(SolverContext& c, bool thenFlows = false);

// The solve ends at a divergence: the message, the progress window closed,
// CalculationError 1.
void FailOnDivergence(SolverContext& c);

// The sprinkler with the lowest solved pressure becomes the HMD node.
void FindLowestPressureSprinkler(SolverContext& c);

// The next uniform starting pressure: 8, 9, ..., 48 psi, then 9, 12, 17, ... psi.
void NextTrialPressure(SolverContext& c);

// Messages of the solve.
inline constexpr const char* DivergenceMessage = "DIVERGENCE OCCURRED.  CHECK FOR OVERSIZED, MISSING PIPES";
inline constexpr const char* NoSolutionMessage = "No Solution. ";
inline constexpr const char* ZeroDiagonalMessage = "Zero diagonal element.";
inline constexpr const char* DiscontinuitiesMessage = " Check data for discontinuities.";
inline constexpr const char* OutOfRangeMessage = "Results out of range.";

}  // namespace quella
