#pragma once
// A calculation's answers held in the project: whether there are any,
// dropping them while the tables stay, and the inputs kept with them.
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

// What the report counts in the pipe rows as they stand: the rows with both
// node numbers that are not active, the nodes whose K-factor reads "Inact",
// and the first active fire pump row's constant boost (0 on its curve).
PipeRowFigures CountPipeRowFigures(const Project& project);

// The run that just ended, or the file just read with its answers and no
// input changed since, keeps the records' inputs and the rows' figures with
// its answers.
void KeepRunInputs(Project& project);

// Into the report's copy, the records as the kept run read them. What no run
// reads and no edit of which marks the inputs changed stays as it stands: the
// comments, the hose and in-rack allowances, the hydrant's elevation, the
// temperature rating and the costs. Nothing without a kept run.
void TakeRunInputs(Project& copy);

// A copy of the project made what a report of it prints: with answers and a
// kept run, the records as the run read them; with answers whose inputs are
// unknown while inputs changed, no answers at all (the tables stay, to be
// built again); with none, no kept run either.
void AsTheRunPrints(Project& copy, std::int16_t inputsChanged);

}  // namespace quella
