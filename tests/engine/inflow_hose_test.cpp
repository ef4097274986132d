// A hose at the inflow node takes its water straight from the supply: the
// network upstream of every pipe gives it nothing. The design calculates as
// it does without the hose; the hose is one more non-sprinkler outflow in the
// totals, and the flow the supply gives at the inflow counts it as it would a
// hose one short pipe on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "design_projects.h"
#include "engine/fixture.h"

namespace quella::testing {
namespace {

using Shape = DesignCase::Shape;
using Device = DesignCase::Device;
using Unsized = DesignCase::Unsized;

class InflowHoseTest : public EngineTest {
public:
    InflowHoseTest() { CopyShippedLibrary(folder); }

    DesignRun Run(const DesignCase& c) const
    {
        DesignRun run;
        MakeDesignProject(run.project, c);
        CalculateDesign(run, folder);
        return run;
    }
};

TEST_F(InflowHoseTest, AHoseAtTheInflowNodeCalculatesAsAnOutflowAtTheSupply)
{
    struct Case {
        const char* name;
        Shape shape;
        Device device;  // a pump stands at the inflow node: the hose is at its suction node
        bool supply;
        Unsized unsized;
    };
    const Case cases[] = {
        {"tree", Shape::Tree, Device::None, false, Unsized::None},
        {"grid", Shape::Grid, Device::None, false, Unsized::None},
        {"tree, pump at the inflow", Shape::Tree, Device::Pump, false, Unsized::None},
        {"grid, pump and back flow preventer", Shape::Grid, Device::PumpAndBackflow, false, Unsized::None},
        {"tree, branch pipes to size", Shape::Tree, Device::None, false, Unsized::EveryBranchPipe},
        {"tree, pump at the inflow, pipes to size", Shape::Tree, Device::Pump, false, Unsized::EveryBranchPipe},
        {"tree, Supply", Shape::Tree, Device::None, true, Unsized::None},
        {"grid, pump at the inflow, Supply", Shape::Grid, Device::Pump, true, Unsized::None},
    };
    constexpr float Hose = 250;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DesignCase c;
        c.shape = k.shape;
        c.device = k.device;
        c.supply = k.supply;
        c.unsized = k.unsized;
        const DesignRun without = Run(c);
        ASSERT_EQ(without.error, 0) << (without.messages.empty() ? "" : without.messages.back());
        c.inflowHose = Hose;
        const DesignRun with = Run(c);
        ASSERT_EQ(with.error, 0) << (with.messages.empty() ? "" : with.messages.back());

        const CalculationRecord& a = without.project.CalculationData;
        const CalculationRecord& b = with.project.CalculationData;
        // The network answers as without the hose, to the run's tolerance.
        const double psi = 0.01, gpm = std::max(0.01, 0.001 * a.DemandFlow);
        EXPECT_NEAR(b.RequiredResidualPressure, a.RequiredResidualPressure, psi);
        EXPECT_NEAR(b.HMDResidualPressure, a.HMDResidualPressure, psi);
        EXPECT_NEAR(b.SprinklerFlow, a.SprinklerFlow, gpm);
        for (int i = 1; i <= with.project.NodeCount; ++i) {
            const NodeRecord& n = with.project.NodeTable[static_cast<std::size_t>(i)];
            const NodeRecord& m = without.project.NodeTable[static_cast<std::size_t>(i)];
            ASSERT_EQ(n.NodeNumber, m.NodeNumber);
            EXPECT_NEAR(n.Pressure, m.Pressure, psi) << "node " << n.NodeNumber;
        }
        // The hose is an outflow of the totals and of the flow the supply
        // gives at the inflow.
        EXPECT_NEAR(b.NonSprinklerFlow, a.NonSprinklerFlow + Hose, 1e-9);
        EXPECT_NEAR(b.DemandFlow, a.DemandFlow + Hose, gpm);
        EXPECT_NEAR(with.project.SystemData.CalculatedFlowRate, b.DemandFlow, 0.01);
    }
}

}  // namespace
}  // namespace quella::testing
