#pragma once
// A calculation's answers held in the project: whether there are any, and
// dropping them while the tables stay.
#include "project/records.h"

namespace quella {

// Clears the solution figures of the calculation record (result line count,
// flowing sprinklers, largest velocity, flows, the most demanding node's
// figures, the inflow's required pressure and flow).
void ClearSolutionFigures(CalculationRecord& calculation);

// Drops the last calculation's answers but keeps the tables as built: the
// solved values of the nodes and calculation pipes, the result lines, the
// solution figures of the calculation record and the demand point of the
// supply graph. For a step that changes the network itself, after which those
// answers describe pipes and nodes that are no longer the project's.
void ClearCalculationResults(Project& project);

// Whether the project holds a calculation's answers: result lines, solution
// figures, the demand point, or a solved pressure or flow in its tables.
bool HasCalculationResults(const Project& project);

}  // namespace quella
