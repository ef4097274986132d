// A head on a fire pump's suction side: the pump's boost lifts the heads after
// it to the 7 psi minimum while the head ahead of it stands below zero and
// "delivers" water. However the rows are written, whichever row end carries
// the head's K-factor, the run warns and fails; a head after the pump does not.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design_projects.h"
#include "engine/fixture.h"
#include "engine/solve_network.h"
#include "headless_run.h"

namespace quella::testing {
namespace {

struct SuctionCase {
    const char* name;
    bool supplyRowReversed;  // the row from the inflow written 5→1
    bool pumpReversed;       // the pump row written 6→5
    // 0: the head at 5 on the supply row; 1: at 5 on the pump row; 2: at 6 on
    // the row after the pump; 3: at 6 on the pump row
    int headOn;
    bool warned;
};

// Inflow 1, 100 ft of 1 in to node 5, a pump 5→6 of 20 psi, 6→7 and 7→8 with
// a K 5.6 head at 8; the second head at 5 or 6. Demand to the 7 psi minimum.
Project MakeSuctionProject(const SuctionCase& c)
{
    Project p;
    DesignCase base;
    base.lines = 1;
    base.heads = 1;
    MakeDesignProject(p, base);
    p.SystemData.MinimumDesiredDensity = 0;
    p.CalculationData.MinDesiredDensity = 0;
    for (PipeDataRow& r : p.PipeDataRows) r = PipeDataRow{};
    PipeDataRow& supply =
        c.supplyRowReversed ? WriteDesignRow(p, 1, 5, 1, 0, 0, 100, 1.0f) : WriteDesignRow(p, 1, 1, 5, 0, 0, 100, 1.0f);
    (c.supplyRowReversed ? supply.EndIsInflow : supply.BegIsInflow) = 1;
    PipeDataRow& pump =
        c.pumpReversed ? WriteDesignRow(p, 2, 6, 5, 0, 0, 0, 0) : WriteDesignRow(p, 2, 5, 6, 0, 0, 0, 0);
    pump.Material = MaterialFirePump;
    pump.MeterLoss = 20;
    PipeDataRow& after = WriteDesignRow(p, 3, 6, 7, 0, 0, 50, 1.5f);
    WriteDesignRow(p, 4, 7, 8, 0, 0, 20, 1.0f).EndKFactor = "5.6";
    p.PipeCount = 4;
    if (c.headOn == 0) (c.supplyRowReversed ? supply.BegKFactor : supply.EndKFactor) = "5.6";
    if (c.headOn == 1) (c.pumpReversed ? pump.EndKFactor : pump.BegKFactor) = "5.6";
    if (c.headOn == 2) after.BegKFactor = "5.6";
    if (c.headOn == 3) (c.pumpReversed ? pump.BegKFactor : pump.EndKFactor) = "5.6";
    return p;
}

class SuctionHeadTest : public EngineTest {
public:
    SuctionHeadTest() { CopyShippedLibrary(folder); }
};

TEST_F(SuctionHeadTest, AHeadAheadOfThePumpIsWarnedWhicheverRowCarriesIt)
{
    const std::vector<SuctionCase> cases = {
        {"head at the end of the supply row 1-5", false, false, 0, true},
        {"head at the beginning of the supply row written 5-1", true, false, 0, true},
        {"head at the pump row's beginning", false, false, 1, true},
        {"head at the end of the pump row written 6-5", false, true, 1, true},
        {"head at the end of the supply row, pump written 6-5", false, true, 0, true},
        {"head after the pump, at 6", false, false, 2, false},
        {"head after the pump, pump written 6-5", false, true, 2, false},
        // The pump's discharge node is after the pump, whichever row carries its head.
        {"head at the pump row's discharge end", false, false, 3, false},
        {"head at the discharge end of the pump row written 6-5", false, true, 3, false},
    };
    for (const SuctionCase& c : cases) {
        SCOPED_TRACE(c.name);
        DesignRun run;
        run.project = MakeSuctionProject(c);
        CalculateDesign(run, folder);
        bool warned = false;
        for (const std::string& m : run.messages)
            if (m.find("no sprinklers are allowed upstream of a fire pump") != std::string::npos) warned = true;
        EXPECT_EQ(warned, c.warned);
        EXPECT_EQ(run.error, c.warned ? 1 : 0);
        if (c.warned) continue;
        // Every open head flows at a pressure above zero.
        for (int i = 1; i <= run.project.NodeCount; ++i) {
            const NodeRecord& n = run.project.NodeTable[static_cast<std::size_t>(i)];
            if (n.KFactor > 0) {
                EXPECT_GT(n.Pressure, 0) << n.NodeNumber;
            }
        }
    }
}

// A Demand solution in which an open head stands at or below 0 psi is no
// solution, as in Supply: the run fails naming the lowest head.
TEST_F(SuctionHeadTest, ADemandSolutionWithAHeadAtOrBelowZeroIsNoSolution)
{
    for (const double dry : {0.0, -0.5}) {
        SCOPED_TRACE(dry);
        Project p;
        DesignCase base;
        base.lines = 1;
        base.heads = 2;
        MakeDesignProject(p, base);
        ProgramState st;
        st.UnitSystem = 0;
        HeadlessLinks links;
        Engine engine(p, st, links.links(), folder);
        // The network's own solve, then its first head put at the pressure.
        engine.SetNetworkSolve([dry](SolverContext& c, const std::function<int()>& size) {
            SolveNetwork(c, size);
            for (int i = 1; i <= c.project.NodeCount; ++i)
                if (c.project.NodeTable[static_cast<std::size_t>(i)].NodeNumber == 1031)
                    c.project.NodeTable[static_cast<std::size_t>(i)].Pressure = dry;
        });
        RunCalculateCommand(engine, st, links.progress);
        EXPECT_EQ(st.CalculationError, 1);
        ASSERT_FALSE(links.messages.texts.empty());
        EXPECT_EQ(
            links.messages.texts.back().rfind("The supply cannot reach 1 of the 2 open sprinklers, which do not flow: "
                                              "the lowest is at node 1031",
                                              0),
            0u)
            << links.messages.texts.back();
    }
}

}  // namespace
}  // namespace quella::testing
