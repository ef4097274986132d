#pragma once
// Hazen-Williams element laws: with the friction loss of project/hydraulics.h
// (psi, ft, gpm, inch) the conductance g = C^1.85 d^4.87 / (4.52 L) gives
// Q^1.85 = g dP, so Q = (g dP)^0.5405.
#include <cmath>

#include "engine/solver_state.h"

namespace quella {

inline constexpr double FlowExponent = 0.5405;  // 1 / 1.85
// Head difference taken for an element whose two heads are equal.
inline constexpr double EqualHeadDifference = 1e-6;

// g for a pipe of Hazen-Williams C, inside diameter d (inch) and equivalent
// length L (ft). A length of 0 gives 0, or with zeroLengthIsOpen the near-open
// connection of a device whose length has been set to 0.
double HazenWilliamsConductance(double c, double d, double length, bool zeroLengthIsOpen);

struct ElementFlow {
    double flow = 0;        // gpm, from the higher head to the lower
    double derivative = 0;  // gpm/psi
};
// Flow and derivative for conductance g and head difference dP (own - other).
ElementFlow FlowFromHeadDifference(double g, double dP);
// The same with |g|^FlowExponent worked out already (it stays while g does).
// Inline: every element row asks in every iteration.
inline ElementFlow FlowFromHeadDifference(double g, double gPower, double dP)
{
    // Equal heads carry no flow; only the slope is taken at the floor difference,
    // so that it stays finite. A flow taken there too would have both rows of the
    // pipe draw water out of their node: the pipes of a branch line without an
    // open head would then never settle at their zero flow.
    const bool equal = dP == 0;
    if (equal) dP = EqualHeadDifference;
    const double s = dP >= 0 ? 1.0 : -1.0;
    const double a = std::fabs(dP);
    ElementFlow out;
    if (g >= 0) {
        out.flow = s * std::pow(a * g, FlowExponent);
        out.derivative = FlowExponent * gPower / std::pow(a, 1.0 - FlowExponent);
    } else {
        const double ag = std::fabs(g);
        out.flow = -s * std::pow(a * ag, FlowExponent);
        out.derivative = -FlowExponent * gPower / std::pow(a, 1.0 - FlowExponent);
    }
    if (equal) out.flow = 0;
    return out;
}

// Every element row's conductance from its material's C, its diameter and length.
void ComputeConductances(SolverContext& c);
// Every element row's flow, derivative, own pressure and outlet flow.
void ComputeElementFlows(SolverContext& c);
// The same one element row at a time, in ascending order (the row of a pipe's
// other end takes the flow worked out for the first).
class ElementFlowPass {
public:
    explicit ElementFlowPass(SolverContext& c);
    void Element(int e);

private:
    SolverState& s_;
};

}  // namespace quella
