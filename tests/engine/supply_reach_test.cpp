// Supply mode with sprinklers above the supply's reach: a head the supply
// cannot lift water to cannot flow, and the run says so instead of answering.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/fixture.h"
#include "engine/solve_network.h"
#include "headless_run.h"

namespace quella::testing {
namespace {

class SupplyReachTest : public EngineTest {
public:
    SupplyReachTest() { WriteTestLibrary(folder); }

    // A 21-pipe tree (two branch lines of nine heads) in Supply mode at 5 psi,
    // the heads `rise` ft above the supply and the mains level with it; the
    // second line's heads (1061 on) `higher` ft above the first's.
    void Run(float rise, float higher = 0)
    {
        MakeTreeProject(run, 2, 9, false);
        ASSERT_EQ(run.PipeCount, 21);
        auto at = [&](const std::string& node) {
            const int n = std::stoi(node);
            return n > 1000 ? rise + (n > 1060 ? higher : 0.0f) : 0.0f;
        };
        for (int i = 1; i <= run.PipeCount; ++i) {
            PipeDataRow& r = run.PipeDataRows[i];
            r.EndElevation = at(r.EndNode);
            r.BegElevation = at(r.BegNode);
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

// Heads the supply cannot lift water to would be left dry: no answer, but our
// message naming the lowest of them and its pressure, and nothing written back.
// Heads lower by less than the tolerance stand at one pressure with the
// others: the lowest node number of them is named.
TEST_F(SupplyReachTest, HeadsAboveReachFailTheRunNamingTheLowest)
{
    const struct {
        float higher;  // ft, the second line above the first
        const char* node;
        const char* pressure;
    } cases[] = {
        {0, "1031", "-3.66"},
        {0.0001f, "1031", "-3.66"},  // 0.00004 psi lower, within the 0.001 psi tolerance
        {0.1f, "1061", "-3.70"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.higher);
        run = Project{};
        Run(20, c.higher);
        EXPECT_EQ(error, 1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages.front(), std::string("The supply cannot reach 18 of the 18 open sprinklers, which do not "
                                                "flow: the lowest is at node ") +
                                        c.node + ", at a calculated pressure of " + c.pressure +
                                        " psi.  The calculation has failed: please check the inflow node and the "
                                        "network.");
        EXPECT_EQ(run.CalculationData.FlowingSprinklers, 0);
    }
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
