#pragma once
// Element rows of the pipe matrix, the device matrix, the re-estimated starting
// heads and the nodal system handed to the linear solve.
#include <vector>

#include "engine/solver_state.h"

namespace quella {

// Fills the element rows from the calculation pipe rows: every row that touches a
// node gives one element seen from that node, grouped in ascending node order.
void BuildPipeMatrix(SolverContext& c);
// After pipe sizing: the sized nominal diameter and the length (two decimals) of
// each pipe's record into its element rows.
void UpdatePipeMatrixSizes(SolverContext& c);
// The same for the pipes the program has sized, after the matrix was built
// afresh from the rows: each keeps its size and its fittings' length.
void KeepSizedPipeLengths(SolverContext& c);
// Lengths, fitting counts and device losses per calculation pipe record.
void BuildDeviceMatrix(SolverContext& c);
// New starting heads for every element row, from the largest diameter at each node.
void ReestimateNodeHeads(SolverContext& c);
// The linearised node balances: diagonal = sum of the node's element derivatives,
// off-diagonal = minus the neighbour's, right-hand side = the net outflow.
void AssembleNodalEquations(SolverContext& c);

// For each element row 1..ElementCount, the calculation pipe record that joins its
// two nodes in either order (the first such record); an element without one keeps
// the record of the element before it, 0 for the first.
std::vector<int> ElementRecords(const SolverContext& c);
// The same as the matrix build last found it (the records' node texts do not
// change during a solve).
const std::vector<int>& KnownElementRecords(SolverContext& c);

}  // namespace quella
