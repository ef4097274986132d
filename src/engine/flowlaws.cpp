#include "engine/flowlaws.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/assembly.h"
#include "project/hydraulics.h"

namespace quella {

double HazenWilliamsConductance(double c, double d, double length, bool zeroLengthIsOpen)
{
    const double k = HazenWilliamsConductancePerFoot(c, d);
    if (length != 0) return k / length;
    return zeroLengthIsOpen ? k / 0.0001 : 0.0;
}

ElementFlow FlowFromHeadDifference(double g, double dP)
{
    return FlowFromHeadDifference(g, std::pow(std::fabs(g), FlowExponent), dP);
}

void ComputeConductances(SolverContext& c)
{
    SolverState& s = c.solver;
    const int n = s.ElementCount;
    s.PipeConductances.assign(static_cast<std::size_t>(n < 0 ? 0 : n) + 2, 0.0);
    const std::vector<int>& records = KnownElementRecords(c);
    auto cValue = [&](int material) -> double {
        if (material < 0 || material >= static_cast<int>(c.materialCValues.size())) return 0;
        return c.materialCValues[static_cast<std::size_t>(material)];
    };
    for (int e = 1; e <= n; ++e) {
        const ElementRow& row = s.Row(e);
        const int type = static_cast<int>(row[pm::ElementType]);
        double g = 0;
        if (type >= MaterialMeter && type <= MaterialFirePump) {
            // A fire pump, whose length the device step sets to 0, is a near-open
            // connection.
            g = HazenWilliamsConductance(cValue(type), row[pm::Diameter], row[pm::EquivLength], true);
        } else if (type >= 1 && type <= 50) {
            // The record's inside diameter carries the sized diameter during sizing.
            const int j = records[static_cast<std::size_t>(e)];
            const double d = c.project.CalcPipes[static_cast<std::size_t>(j)].InsideDiameter;
            g = HazenWilliamsConductance(cValue(type), d, row[pm::EquivLength], false);
        }
        s.PipeConductances[static_cast<std::size_t>(e)] = g;
    }
}

ElementFlowPass::ElementFlowPass(SolverContext& c) : s_(c.solver)
{
    const std::size_t rows = static_cast<std::size_t>(std::max(s_.ElementCount, 0)) + 1;
    s_.FlowComputed.assign(rows, 0);
    s_.Row(s_.ElementCount);  // every row the pass visits exists
    // Sized once for the pass.
    if (s_.ConductancePowers.size() < rows)
        s_.ConductancePowers.resize(rows, {std::numeric_limits<double>::quiet_NaN(), 0.0});
}

void ElementFlowPass::Element(int e)
{
    SolverState& s = s_;
    const auto& inflow = s.settings.SolverInflowNodes;
    const bool supply = s.settings.SolveMode == SupplyMode;
    std::vector<char>& computed = s.FlowComputed;
    ElementRow& row = s.PipeMatrix[static_cast<std::size_t>(e)];
    const double other = row[pm::OtherNode];
    const bool towardSecond = (inflow[1] != 0 && other == inflow[1]) || (inflow[2] != 0 && other == inflow[2]);
    // No flow toward the first inflow node from a node of higher head. In
    // Supply mode the second and third inflow nodes are sources like the
    // first; otherwise no flow is computed toward them.
    const bool higher = row[pm::OwnHead] > row[pm::OtherHead];
    const bool flows =
        supply ? !(higher && (other == inflow[0] || towardSecond)) : (!higher || other != inflow[0]) && !towardSecond;
    if (!flows) {
        computed[static_cast<std::size_t>(e)] = 0;
        row[pm::Flow] = 0;
        row[pm::Derivative] = 0;
        return;
    }
    const double g =
        e < static_cast<int>(s.PipeConductances.size()) ? s.PipeConductances[static_cast<std::size_t>(e)] : 0.0;
    const double dP = row[pm::OwnHead] - row[pm::OtherHead];
    ElementFlow f;
    // The row of the pipe's other end has the same law with the head
    // difference reversed: its flow is this one turned round.
    const int twin = e < static_cast<int>(s.ElementTwins.size()) ? s.ElementTwins[static_cast<std::size_t>(e)] : 0;
    const bool twinDone = twin >= 1 && twin < e && computed[static_cast<std::size_t>(twin)] &&
                          s.PipeMatrix[static_cast<std::size_t>(twin)][pm::OwnNode] == other &&
                          s.PipeMatrix[static_cast<std::size_t>(twin)][pm::OtherNode] == row[pm::OwnNode] &&
                          s.PipeConductances[static_cast<std::size_t>(twin)] == g && dP != 0 &&
                          s.PipeMatrix[static_cast<std::size_t>(twin)][pm::OwnHead] -
                                  s.PipeMatrix[static_cast<std::size_t>(twin)][pm::OtherHead] ==
                              -dP;
    if (twinDone) {
        f.flow = -s.PipeMatrix[static_cast<std::size_t>(twin)][pm::Flow];
        f.derivative = s.PipeMatrix[static_cast<std::size_t>(twin)][pm::Derivative];
    } else {
        // g^0.5405 stays while g does: worked out once per conductance.
        auto& power = s.ConductancePowers[static_cast<std::size_t>(e)];
        if (power.first != g) power = {g, std::pow(std::fabs(g), FlowExponent)};
        f = FlowFromHeadDifference(g, power.second, dP);
    }
    computed[static_cast<std::size_t>(e)] = 1;
    row[pm::Flow] = f.flow;
    row[pm::Derivative] = f.derivative;
    row[pm::OwnPressure] = row[pm::OwnHead] - row[pm::ElevationHead];
    const double k = row[pm::KFactor];
    if (k != 0) {
        const double p = row[pm::OwnPressure];
        // At exactly 0 the outlet keeps the flow of the last iteration.
        if (p > 0)
            row[pm::OutletFlow] = SprinklerFlow(k, p);
        else if (p < 0)
            row[pm::OutletFlow] = 0;
    } else {
        row[pm::OutletFlow] = 0;
    }
}

void ComputeElementFlows(SolverContext& c)
{
    ElementFlowPass pass(c);
    for (int e = 1; e <= c.solver.ElementCount; ++e) pass.Element(e);
}

}  // namespace quella
