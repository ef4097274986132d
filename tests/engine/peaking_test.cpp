// Automatic peaking: of the area groups, the run keeps the group of the most
// demanding head of a converged solution, whatever the node order or the
// first, short iteration run would pick.
#include <gtest/gtest.h>

#include <string>

#include "engine/fixture.h"
#include "engine/solve_network.h"
#include "headless_run.h"

namespace quella::testing {
namespace {

class PeakingTest : public EngineTest {
public:
    PeakingTest() { WriteTestLibrary(folder); }

    struct Outcome {
        int error = 0;
        std::string group;  // the group the run kept
        double inflowPressure = 0, inflowFlow = 0;
        int hmd = 0;
        int flowingLine1 = 0, flowingLine2 = 0;
    };

    // The tests' tree of two lines of four heads (K 5.6, 130 ft², 7 psi): line 1
    // off the cross main first, line 2 beyond it, the more demanding. Each
    // line's heads are of the group given, or shut ("None") for an empty one.
    Outcome Run(const std::string& line1, const std::string& line2, bool peaking)
    {
        Project p;
        MakeTwoGroupTreeProject(p, line1, line2);
        p.CalculationData.AutomaticPeaking = peaking ? 1 : 0;
        ProgramState st;
        st.UnitSystem = 0;
        HeadlessLinks links;
        Engine engine(p, st, links.links(), folder);
        engine.SetNetworkSolve([](SolverContext& c, const std::function<int()>& size) { SolveNetwork(c, size); });
        RunCalculateCommand(engine, st, links.progress);
        Outcome o;
        o.error = st.CalculationError;
        o.group = engine.solver().PeakingGroupText;
        o.inflowPressure = p.CalculationData.RequiredResidualPressure;
        o.inflowFlow = p.CalculationData.DemandFlow;
        o.hmd = p.CalculationData.HMDNode;
        for (int i = 1; i <= p.NodeCount; ++i) {
            const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
            if (n.NodeNumber < 1000 || !(n.SprinklerFlow > 0)) continue;
            ++((n.NodeNumber - 1000) / 30 == 1 ? o.flowingLine1 : o.flowingLine2);
        }
        return o;
    }
};

// With line 1's heads in one group and line 2's in the other, the run keeps
// line 2's, which demands more (16.33 psi at the inflow, where line 1 alone
// needs 16.22): the same answer as line 2 alone, whichever letter it has.
TEST_F(PeakingTest, TheMostDemandingHeadsGroupIsKept)
{
    const Outcome without = Run("A", "B", false);
    ASSERT_EQ(without.error, 0);
    EXPECT_EQ(without.hmd, 1064);
    const Outcome alone = Run("", "B", false);
    ASSERT_EQ(alone.error, 0);
    EXPECT_NEAR(alone.inflowPressure, 16.33, 0.005);

    const struct {
        const char* line1;
        const char* line2;
    } cases[] = {{"A", "B"}, {"B", "A"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line1) + " " + c.line2);
        const Outcome o = Run(c.line1, c.line2, true);
        ASSERT_EQ(o.error, 0);
        EXPECT_EQ(o.group, c.line2);
        EXPECT_EQ(o.flowingLine1, 0);
        EXPECT_EQ(o.flowingLine2, 4);
        EXPECT_EQ(o.hmd, 1064);
        EXPECT_NEAR(o.inflowPressure, alone.inflowPressure, 0.002);
        // The line shut on the way keeps a trickle in its pipes within the
        // pressure tolerance of 0.001 psi.
        EXPECT_NEAR(o.inflowFlow, alone.inflowFlow, 0.2);
    }
}

}  // namespace
}  // namespace quella::testing
