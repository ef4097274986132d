// Supply mode with sprinklers above the supply's reach: no water flows to a head
// the supply cannot lift water to; with every head out of reach the answer is
// the static one, not a divergence.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/fixture.h"
#include "engine/solve_network.h"
#include "headless_run.h"

namespace quella::testing {
namespace {

class SupplyReachTest : public EngineTest {
public:
    SupplyReachTest() { WriteTestLibrary(folder); }

    // A 21-pipe tree (two branch lines of nine heads) in Supply mode at 5 psi,
    // the heads `rise` ft above the supply and the mains level with it.
    void Run(float rise)
    {
        MakeTreeProject(run, 2, 9, false);
        ASSERT_EQ(run.PipeCount, 21);
        for (int i = 1; i <= run.PipeCount; ++i) {
            PipeDataRow& r = run.PipeDataRows[i];
            r.EndElevation = r.EndKFactor.trimmed() == "5.6" ? rise : 0.0f;
            r.BegElevation = r.BegKFactor.trimmed() == "5.6" ? rise : 0.0f;
        }
        CalculationRecord& cd = run.CalculationData;
        cd.SupplyMode = -1;
        cd.DemandMode = 0;
        cd.MinHMDPressure = 0;
        cd.InflowResidualPressure = {5, 0, 0};
        ProgramState st;
        st.UnitSystem = 0;
        HeadlessLinks links;
        Engine engine(run, st, links.links(), folder);
        engine.SetNetworkSolve([](SolverContext& c, const std::function<int()>& size) { SolveNetwork(c, size); });
        RunCalculateCommand(engine, st, links.progress);
        error = st.CalculationError;
        messages = links.messages.texts;
    }

    Project run;
    int error = 0;
    std::vector<std::string> messages;
};

TEST_F(SupplyReachTest, EveryHeadAboveReachGivesTheStaticPressures)
{
    Run(20);
    ASSERT_EQ(error, 0) << (messages.empty() ? "" : messages.back());
    EXPECT_TRUE(messages.empty()) << messages.front();
    int heads = 0;
    for (int i = 1; i <= run.NodeCount; ++i) {
        const NodeRecord& n = run.NodeTable[i];
        const double expected = n.Elevation == 20 ? 5 - 0.433 * 20 : 5.0;
        EXPECT_NEAR(n.Pressure, expected, 0.01) << "node " << n.NodeNumber;
        EXPECT_NEAR(n.SprinklerFlow, 0, 1e-9) << "node " << n.NodeNumber;
        heads += n.Elevation == 20 ? 1 : 0;
    }
    EXPECT_EQ(heads, 18);
    EXPECT_NEAR(run.CalculationData.DemandFlow, 0, 1e-9);
}

TEST_F(SupplyReachTest, HeadsWithinReachStillFlow)
{
    Run(5);
    ASSERT_EQ(error, 0) << (messages.empty() ? "" : messages.back());
    int flowing = 0;
    for (int i = 1; i <= run.NodeCount; ++i) flowing += run.NodeTable[i].SprinklerFlow > 0 ? 1 : 0;
    EXPECT_EQ(flowing, 18);
}

}  // namespace
}  // namespace quella::testing
