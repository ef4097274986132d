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
                out.iterations.push_back(c.solver.SolveIterations);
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
                             "sizing-confirmation-cycles-grid-a.qlw", "sizing-confirmation-cycles-grid-b.qlw"}) {
        SCOPED_TRACE(name);
        Outcome o = Calculate(name);
        ASSERT_TRUE(o.result.read);
        const CalculationRecord& cd = o.project.CalculationData;
        EXPECT_EQ(o.result.calculationError, 0) << Words(o.result.messages);
        if (o.result.calculationError != 0) continue;
        EXPECT_EQ(DensityShortfalls(o.project, o.project.SystemData.MinimumDesiredDensity), "");
        const std::string over = SizedPipesOverLimits(o.project, cd.MaxAllowableWaterVelocity, cd.MaxAllowableFrictionLoss);
        if (!SaysLimitsNotMet(o.result.messages)) EXPECT_EQ(over, "");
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
        if (r.BegNode.trimmed() == "101" && r.EndNode.trimmed() == "1021") EXPECT_GT(r.NominalDiameter, 2.0);
    }
}

}  // namespace
}  // namespace quella::testing
