// Branch lines without an open head and without any draw are dead ends: their
// pipes carry no flow and each of their nodes stands at the static pressure of
// the point where the line leaves the cross main. The solve must settle there
// (it once ran to the iteration limit because pipes with equal heads drew water).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/fixture.h"
#include "engine/solve_network.h"
#include "headless_run.h"

namespace quella::testing {
namespace {

class DeadEndTest : public EngineTest {
public:
    DeadEndTest() { WriteTestLibrary(folder); }

    // A tree whose first `closed` branch lines have no open head and no draw.
    void Run(int branches, int perBranch, int closed, bool demand, float damping, float minimum)
    {
        run = Project{};
        MakeTreeProject(run, branches, perBranch, false);
        closedLines = closed;
        for (int i = 1; i <= run.PipeCount; ++i) {
            PipeDataRow& r = run.PipeDataRows[i];
            if (Closed(std::atoi(r.EndNode.c_str()))) {
                r.EndKFactor = "None";
                r.EndSprinklerArea = 0;
            }
        }
        CalculationRecord& cd = run.CalculationData;
        if (!demand) {
            cd.SupplyMode = -1;
            cd.DemandMode = 0;
            cd.MinHMDPressure = 0;
            cd.InflowResidualPressure = {60, 0, 0};
        }
        cd.InitialDampingFactor = damping;
        cd.MinimumDampingFactor = minimum;
        ProgramState st;
        st.UnitSystem = 0;
        HeadlessLinks links;
        iterations = 0;
        Engine engine(run, st, links.links(), folder);
        engine.SetNetworkSolve([&](SolverContext& c, const std::function<int()>& size) {
            SolveNetwork(c, size);
            iterations += c.solver.Mends.SolveIterations;
        });
        RunCalculateCommand(engine, st, links.progress);
        error = st.CalculationError;
        messages = links.messages.texts;
    }

    // Heads of the closed lines are numbered 1000 + 30 x line + head.
    bool Closed(int node) const { return node > 1000 && (node - 1000) / 30 <= closedLines; }

    double Pressure(int node) const
    {
        for (int i = 1; i <= run.NodeCount; ++i)
            if (run.NodeTable[i].NodeNumber == node) return run.NodeTable[i].Pressure;
        return -1e9;
    }

    // No flow in a closed line, every head of it at the pressure of its cross
    // main node less the 10 ft it stands above it.
    void ExpectStaticDeadEnds(int perBranch) const
    {
        for (int i = 1; i <= run.CalcPipeCount; ++i) {
            const CalcPipeRecord& p = run.CalcPipes[i];
            const int beg = std::atoi(p.BegNode.trimmed().c_str()), end = std::atoi(p.EndNode.trimmed().c_str());
            if (Closed(beg) || Closed(end)) {
                EXPECT_NEAR(p.FlowRate, 0, 1e-6) << beg << "-" << end;
            }
        }
        for (int line = 1; line <= closedLines; ++line)
            for (int h = 1; h <= perBranch; ++h)
                EXPECT_NEAR(Pressure(1000 + 30 * line + h), Pressure(100 + line) - 0.433 * 10, 0.002)
                    << "line " << line << " head " << h;
    }

    Project run;
    int closedLines = 0;
    int error = 0;
    long iterations = 0;
    std::vector<std::string> messages;
};

// 121 pipes, eight of ten lines closed: Demand at 5/2 took over 16000 iterations.
TEST_F(DeadEndTest, ClosedBranchLinesSettleAtTheirStaticPressure)
{
    const struct {
        bool demand;
        float damping, minimum;
    } cases[] = {{true, 5, 2}, {false, 5, 2}, {true, 65, 60}, {false, 65, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.demand ? "Demand " : "Supply ") + std::to_string(int(c.damping)));
        Run(10, 12, 8, c.demand, c.damping, c.minimum);
        ASSERT_EQ(error, 0) << (messages.empty() ? "" : messages.back());
        EXPECT_TRUE(messages.empty());
        EXPECT_LT(iterations, 2000);
        ExpectStaticDeadEnds(12);
        if (c.demand) {
            EXPECT_NEAR(Pressure(run.CalculationData.HMDNode), 7.0, 0.0005);
        }
    }
}

// About 1000 pipes, 74 of 76 lines closed: each ended in "Maximum Iterations
// Exceeded" but Supply at 65/60.
TEST_F(DeadEndTest, ThousandPipeTreeWithClosedLinesSolves)
{
    const struct {
        bool demand;
        float damping, minimum;
    } cases[] = {{true, 5, 2}, {false, 5, 2}, {true, 65, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.demand ? "Demand " : "Supply ") + std::to_string(int(c.damping)));
        Run(76, 12, 74, c.demand, c.damping, c.minimum);
        ASSERT_EQ(error, 0) << (messages.empty() ? "" : messages.back());
        EXPECT_LT(iterations, 5000);
        ExpectStaticDeadEnds(12);
    }
}

}  // namespace
}  // namespace quella::testing
