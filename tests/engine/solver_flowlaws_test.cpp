#include <gtest/gtest.h>

#include <cmath>

#include "engine/assembly.h"
#include "engine/flowlaws.h"
#include "solver_test_network.h"

namespace quella {
namespace {

TEST(FlowLawTest, ConductanceOfPipeAndOpenDevice)
{
    EXPECT_NEAR(HazenWilliamsConductance(120, 2.067, 100, false), 533.40, 0.005);
    EXPECT_NEAR(HazenWilliamsConductance(120, 2.067, 0, true), 5.334e8, 1e5);
    EXPECT_EQ(HazenWilliamsConductance(120, 2.067, 0, false), 0.0);
}

TEST(FlowLawTest, FlowFollowsHazenWilliams)
{
    const double g = 533.4024;
    // Q^1.85 = g dP, so a 10 psi drop gives (5334)^0.5405.
    const ElementFlow f = FlowFromHeadDifference(g, 10);
    EXPECT_NEAR(f.flow, std::pow(g * 10, 0.5405), 1e-12);
    EXPECT_NEAR(f.derivative, 0.5405 * std::pow(g, 0.5405) / std::pow(10.0, 0.4595), 1e-12);
    const ElementFlow back = FlowFromHeadDifference(g, -10);
    EXPECT_DOUBLE_EQ(back.flow, -f.flow);
    EXPECT_DOUBLE_EQ(back.derivative, f.derivative);
    // Equal heads: no flow, and the derivative of a 1e-6 difference, large but
    // finite. (The flow of that difference would be about 0.017 gpm, drawn at
    // both ends of the pipe.)
    const ElementFlow equal = FlowFromHeadDifference(g, 0);
    const ElementFlow tiny = FlowFromHeadDifference(g, 1e-6);
    EXPECT_EQ(equal.flow, 0);
    EXPECT_NEAR(tiny.flow, 0.0170205, 1e-6);
    EXPECT_EQ(equal.derivative, tiny.derivative);
    EXPECT_TRUE(std::isfinite(equal.derivative));
    EXPECT_GT(equal.derivative, 1e3);
}

// Inflow 1 (elevation 0), 2 at 10 ft; from 2 two sprinkler pipes to 3 and 4.
test::TestNetwork FourNodes()
{
    test::TestNetwork net;
    net.inflow = 1;
    net.nodes = {{1, 0}, {2, 10}, {3, 10, 5.6}, {4, 10, 5.6}};
    net.pipes = {{1, 2, 2.067, 20}, {2, 3, 1.049, 10}, {2, 4, 1.049, 15}};
    return net;
}

TEST(FlowLawTest, ConductancesUseTheRecordsInsideDiameterAndDeviceLength)
{
    test::SolverFixture f;
    test::TestNetwork net = FourNodes();
    net.pipes.push_back({4, 5, 2.0, 0, MaterialMeter, 5.0});
    net.nodes.push_back({5, 10});
    f.Load(net);
    auto c = f.Context();
    BuildPipeMatrix(c);
    // Sizing writes the record's inside diameter; the conductance follows it.
    f.project.CalcPipes[2].InsideDiameter = 1.049;  // record 2 is 2-3
    ComputeConductances(c);
    for (int e = 1; e <= f.solver.ElementCount; ++e) {
        const ElementRow& row = f.solver.PipeMatrix[e];
        const double g = f.solver.PipeConductances[e];
        if (row[pm::ElementType] == MaterialMeter) {
            EXPECT_EQ(row[pm::Diameter], 2.067);
            EXPECT_EQ(row[pm::EquivLength], 100);
            EXPECT_NEAR(g, 533.40, 0.005);
        } else if ((row[pm::OwnNode] == 2 && row[pm::OtherNode] == 3) ||
                   (row[pm::OwnNode] == 3 && row[pm::OtherNode] == 2)) {
            EXPECT_NEAR(g, HazenWilliamsConductance(120, 1.049, 10, false), 1e-9);
        }
    }
    // The device step sets a pump's length to 0: near open.
    for (int e = 1; e <= f.solver.ElementCount; ++e)
        if (f.solver.PipeMatrix[e][pm::ElementType] == MaterialMeter) f.solver.PipeMatrix[e][pm::EquivLength] = 0;
    ComputeConductances(c);
    for (int e = 1; e <= f.solver.ElementCount; ++e) {
        if (f.solver.PipeMatrix[e][pm::ElementType] == MaterialMeter) {
            EXPECT_NEAR(f.solver.PipeConductances[e], 5.334e8, 1e5);
        }
    }
}

TEST(FlowLawTest, FlowDirectionTestsAndOutletFlow)
{
    test::SolverFixture f;
    f.Load(FourNodes());
    auto c = f.Context();
    BuildPipeMatrix(c);
    f.solver.settings.SolverInflowNodes = {InflowNodeNumber, 3, 0};
    ComputeConductances(c);
    auto& m = f.solver.PipeMatrix;
    // Rows: 1 (2,10000), 2 (2,3), 3 (2,4), 4 (3,2), 5 (4,2), 6 (10000,2).
    ASSERT_EQ(f.solver.ElementCount, 6);
    for (int e = 1; e <= 6; ++e) m[e][pm::Flow] = m[e][pm::Derivative] = 99;
    m[1][pm::OwnHead] = 60;  // above the inflow's head: no flow toward the inflow
    m[1][pm::OtherHead] = 50;
    m[6][pm::OwnHead] = 50;
    m[6][pm::OtherHead] = 60;  // seen from the inflow node the pipe still flows
    m[2][pm::OwnHead] = 60;    // toward the second inflow node (3): never
    m[2][pm::OtherHead] = 40;
    m[4][pm::OwnHead] = 4.33 - 1;  // sprinkler below 0 psi delivers nothing
    m[4][pm::ElevationHead] = 4.33;
    m[4][pm::OutletFlow] = 7;
    m[4][pm::OtherHead] = 10;
    m[5][pm::OwnHead] = 4.33;  // exactly 0 psi keeps the last outlet flow
    m[5][pm::ElevationHead] = 4.33;
    m[5][pm::OutletFlow] = 7;
    m[5][pm::OtherHead] = 10;
    m[3][pm::OwnHead] = m[3][pm::OtherHead] = 20;
    ComputeElementFlows(c);
    EXPECT_EQ(m[1][pm::Flow], 0);
    EXPECT_EQ(m[1][pm::Derivative], 0);
    EXPECT_LT(m[6][pm::Flow], 0);
    EXPECT_EQ(m[2][pm::Flow], 0);
    EXPECT_EQ(m[4][pm::OutletFlow], 0);
    EXPECT_NEAR(m[4][pm::OwnPressure], -1, 1e-12);
    EXPECT_EQ(m[5][pm::OutletFlow], 7);
    EXPECT_EQ(m[3][pm::Flow], 0);  // equal heads: no flow, the slope of the 1e-6 floor
    EXPECT_EQ(m[3][pm::Derivative], FlowFromHeadDifference(f.solver.PipeConductances[3], 1e-6).derivative);
}

}  // namespace
}  // namespace quella
