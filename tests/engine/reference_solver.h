#pragma once
// Reference solution for the solver tests: plain Newton on the nodal flow
// balances with the exact Jacobian, a dense LU solve and the same Hazen-Williams
// law (Q = (g dH)^0.5405, g = C^1.85 d^4.87 / (4.52 L)). Not used by the program.
#include <map>
#include <vector>

#include "solver_test_network.h"

namespace quella::test {

struct ReferenceResult {
    bool converged = false;
    int iterations = 0;
    std::map<int, double> pressure;  // psi per real node number
    std::map<int, double> head;      // psi
    std::vector<double> flow;        // gpm per pipe of the network, a to b
};

// Supply: the inflow node held at `inflowPressure` residual pressure.
ReferenceResult SolveReferenceSupply(const TestNetwork& net, double inflowPressure);
// Demand: node `hmdNode` held at `hmdPressure`, the inflow node floating.
ReferenceResult SolveReferenceDemand(const TestNetwork& net, int hmdNode, double hmdPressure);

// Dense LU with partial pivoting; false when singular.
bool DenseSolve(std::vector<std::vector<double>> a, std::vector<double> b, std::vector<double>& x);

}  // namespace quella::test
