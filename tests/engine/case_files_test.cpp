// Stored projects that once ended over the sizing limits, cycled or ran away:
// each is calculated with the shipped pipe library and must solve, deliver the
// design density at every open head and keep every sized pipe within the
// limits the project sets, or say that it cannot.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "design_projects.h"
#include "engine/fixture.h"
#include "engine/solve_network.h"
#include "headless_run.h"

namespace quella::testing {
namespace {

class CaseFileTest : public EngineTest {
public:
    CaseFileTest() { CopyShippedLibrary(folder); }

    struct Outcome {
        HeadlessResult result;
        Project project;
        std::vector<long> iterations;
    };

    Outcome Calculate(const std::string& name)
    {
        Outcome out;
        const auto file = std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / name;
        out.result = CalculateStoredProject(
            file, folder,
            [&out](SolverContext& c, const std::function<int()>& size) {
                SolveNetwork(c, size);
                out.iterations.push_back(c.solver.Mends.SolveIterations);
            },
            &out.project);
        return out;
    }
};

std::string Words(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& t : texts) out += t + " | ";
    return out;
}

bool SaysLimitsNotMet(const std::vector<std::string>& texts)
{
    for (const std::string& t : texts)
        if (t.rfind(SizingLimitsNotMetMessage, 0) == 0) return true;
    return false;
}

// Each file: its sized pipes must end within the limits it sets (or the run
// says it cannot), it must solve, and every open head must deliver the density.
TEST_F(CaseFileTest, EachFileSolvesWithinItsLimitsAndDeliversTheDensity)
{
    for (const char* name : {"sizing-with-pump-over-limits.qlw", "device-tracking-never-settles.qlw",
                             "sizing-confirmation-cycles-grid-a.qlw", "sizing-confirmation-cycles-grid-b.qlw",
                             "density-runs-away-tree.qlw"}) {
        SCOPED_TRACE(name);
        Outcome o = Calculate(name);
        ASSERT_TRUE(o.result.read);
        const CalculationRecord& cd = o.project.CalculationData;
        EXPECT_EQ(o.result.calculationError, 0) << Words(o.result.messages);
        if (o.result.calculationError != 0) continue;
        EXPECT_EQ(DensityShortfalls(o.project, o.project.SystemData.MinimumDesiredDensity), "");
        const std::string over =
            SizedPipesOverLimits(o.project, cd.MaxAllowableWaterVelocity, cd.MaxAllowableFrictionLoss);
        if (!SaysLimitsNotMet(o.result.messages)) {
            EXPECT_EQ(over, "");
        }
    }
}

// Grids of close-spaced heads (50 and 60 ft², K 5.6) at a density whose
// pressure is just above the 7 psi minimum, every pipe given, with and without
// an alarm valve or a back flow preventer: the hold accepts a head up to 0.01
// psi below the target, which leaves it short of the density by more than the
// density check allows. Each file solves, delivers the density at every head,
// and holds its most demanding head at the density pressure, not above it.
TEST_F(CaseFileTest, CloseSpacedGridsAtALowDensityPressureSolveAtThatPressure)
{
    const struct {
        const char* name;
        double inflowPressure, inflowFlow;  // 0: not checked
    } files[] = {
        // The same design with its density pressure given as the minimum HMD
        // pressure: 25.89 psi, 413 gpm at the inflow.
        {"grid-4x6-close-heads-density-no-device.qlw", 25.89, 413.1},
        {"grid-4x6-close-heads-density-alarm-valve.qlw", 0, 0},
        {"grid-4x10-close-heads-density-backflow-preventer.qlw", 0, 0},
        {"grid-8x10-close-heads-density-no-device.qlw", 0, 0},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        Outcome o = Calculate(f.name);
        ASSERT_TRUE(o.result.read);
        ASSERT_EQ(o.result.calculationError, 0) << Words(o.result.messages);
        EXPECT_TRUE(o.result.messages.empty()) << Words(o.result.messages);
        const float density = o.project.SystemData.MinimumDesiredDensity;
        EXPECT_EQ(DensityShortfalls(o.project, density), "");
        double area = 0, k = 0;
        for (int i = 1; i <= o.project.NodeCount; ++i) {
            const NodeRecord& n = o.project.NodeTable[static_cast<std::size_t>(i)];
            if (n.KFactor > 0 && n.Area > 0) {
                area = n.Area;
                k = n.KFactor;
            }
        }
        ASSERT_GT(area, 0);
        const double needed = std::pow(density * area / k, 2);
        const CalculationRecord& cd = o.project.CalculationData;
        EXPECT_NEAR(cd.HMDResidualPressure, needed, 0.01);
        if (f.inflowPressure != 0) {
            EXPECT_NEAR(cd.RequiredResidualPressure, f.inflowPressure, 0.03);
            EXPECT_NEAR(cd.DemandFlow, f.inflowFlow, 0.5);
        }
    }
}

// Sized grids with an alarm valve whose solve ended on stored flows worked out
// before the last steps moved the heads (a pipe's flow against the fall of its
// ends' heads, and a head short of the density): the solve goes on until the
// stored tables agree, and the run answers with every head at the density.
TEST_F(CaseFileTest, ASizedRunWhoseStoredTablesDoNotAgreeYetIteratesOnToAnAnswer)
{
    for (const char* name :
         {"sized-grid-alarm-valve-pipe-check-refuses.qlw", "sized-grid-alarm-valve-short-of-density.qlw"}) {
        SCOPED_TRACE(name);
        Outcome o = Calculate(std::string("engine-checks/") + name);
        ASSERT_TRUE(o.result.read);
        ASSERT_EQ(o.result.calculationError, 0) << Words(o.result.messages);
        EXPECT_EQ(DensityShortfalls(o.project, o.project.SystemData.MinimumDesiredDensity), "");
        EXPECT_EQ(o.result.messages.size(), 1u) << Words(o.result.messages);  // the sizing question alone
    }
}

// Supply runs whose heads stand above what the supply can lift water to: the
// run ends in our message naming the lowest head and its pressure, not in a
// result that leaves the heads dry.
TEST_F(CaseFileTest, HeadsOutOfTheSuppliesReachEndInAMessage)
{
    const struct {
        const char* name;
        const char* message;
    } files[] = {
        {"heads-100ft-above-a-20psi-supply.qlw",
         "The supply cannot reach 12 of the 12 open sprinklers, which do not flow: the lowest is at node 1011, at a "
         "calculated pressure of -23.30 psi."},
        {"one-head-300ft-up-80psi-supply.qlw",
         "The supply cannot reach 1 of the 12 open sprinklers, which do not flow: the lowest is at node 1034, at a "
         "calculated pressure of -68.69 psi."},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        Outcome o = Calculate(f.name);
        ASSERT_TRUE(o.result.read);
        EXPECT_EQ(o.result.calculationError, 1);
        ASSERT_EQ(o.result.messages.size(), 1u) << Words(o.result.messages);
        EXPECT_EQ(
            o.result.messages.front(),
            std::string(f.message) + "  The calculation has failed: please check the inflow node and the network.");
    }
}

// The first file: a tree with a 20 psi pump and its branch lines to size.
// Each pipe is sized for the flow it carries once the HMD head is at the
// density target, not for the flows before.
TEST_F(CaseFileTest, APumpedTreeIsSizedForTheFlowItEndsOn)
{
    Outcome o = Calculate("sizing-with-pump-over-limits.qlw");
    ASSERT_EQ(o.result.calculationError, 0);
    EXPECT_FALSE(SaysLimitsNotMet(o.result.messages));
    EXPECT_EQ(SizedPipesOverLimits(o.project, 20, 20), "");
    // The first pipe of each branch line carries a whole line: it must be
    // larger than the 2 in it ended at before.
    for (int i = 1; i <= o.project.CalcPipeCount; ++i) {
        const CalcPipeRecord& r = o.project.CalcPipes[static_cast<std::size_t>(i)];
        if (r.BegNode.trimmed() == "101" && r.EndNode.trimmed() == "1021") {
            EXPECT_GT(r.NominalDiameter, 2.0);
        }
    }
}

// A tree with every branch pipe to size whose density target rescales
// without settling under the first attempt's rules: the second attempt
// solves it at the density, never at many times the density asked.
TEST_F(CaseFileTest, ADensityTargetThatDoesNotSettleFirstIsMetNotRunAway)
{
    Outcome o = Calculate("density-runs-away-tree.qlw");
    ASSERT_TRUE(o.result.read);
    ASSERT_EQ(o.result.calculationError, 0) << Words(o.result.messages);
    EXPECT_EQ(o.iterations.size(), 2u);  // the first attempt ran out of raises
    const float density = o.project.SystemData.MinimumDesiredDensity;
    EXPECT_EQ(DensityShortfalls(o.project, density), "");
    for (int i = 1; i <= o.project.NodeCount; ++i) {
        const NodeRecord& n = o.project.NodeTable[static_cast<std::size_t>(i)];
        if (n.KFactor > 0 && n.Area > 0) {
            EXPECT_LT(n.SprinklerFlow / n.Area, 1.5 * density) << n.NodeNumber;
        }
    }
    for (const std::string& m : o.result.messages) EXPECT_NE(m, DensityTargetNotSettledMessage);
}

// A tree whose cross main feeds more than the library's largest size carries
// within the limits: the run ends, and says which pipes it could not keep
// within them, each at the largest size.
TEST_F(CaseFileTest, ALimitTheLargestSizeCannotMeetIsSaid)
{
    DesignRun run;
    MakeTreeProject(run.project, 10, 9, true);
    WriteTestLibrary(folder);
    CalculateDesign(run, folder);
    ASSERT_EQ(run.error, 0);
    std::string said;
    for (const std::string& m : run.messages)
        if (m.rfind(SizingLimitsNotMetMessage, 0) == 0) said = m.substr(std::string(SizingLimitsNotMetMessage).size());
    ASSERT_FALSE(said.empty()) << Words(run.messages);
    EXPECT_EQ(said.back(), '.');
    // Every pipe named is a sized one at the largest size, 4 in.
    std::istringstream names(said.substr(0, said.size() - 1));
    int named = 0;
    for (std::string name; std::getline(names, name, ',');) {
        if (name.front() == ' ') name.erase(0, 1);
        bool found = false;
        for (int i = 1; i <= run.project.CalcPipeCount; ++i) {
            const CalcPipeRecord& r = run.project.CalcPipes[static_cast<std::size_t>(i)];
            if (r.BegNode.trimmed() + "-" + r.EndNode.trimmed() != name) continue;
            found = true;
            EXPECT_EQ(r.DiameterGiven, 0) << name;
            EXPECT_EQ(r.NominalDiameter, 4.0) << name;
        }
        EXPECT_TRUE(found) << name;
        ++named;
    }
    EXPECT_GT(named, 0);
}

}  // namespace
}  // namespace quella::testing
