// A first attempt that cannot finish ends before the iteration limit: grids of
// close-spaced heads whose first attempt raises its density target a hundred
// times without settling hand over to the second attempt there, which solves
// them as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "design_projects.h"
#include "engine/fixture.h"
#include "engine/solve_network.h"
#include "headless_run.h"

namespace quella::testing {
namespace {

class FirstAttemptTest : public EngineTest {
public:
    FirstAttemptTest() { CopyShippedLibrary(folder); }
};

TEST_F(FirstAttemptTest, ATargetRaisedAHundredTimesEndsTheFirstAttempt)
{
    const struct {
        const char* name;
        double inflowPressure;  // psi, as the second attempt answered before
    } files[] = {
        {"grid-4x6-close-heads-density-no-device.qlw", 25.906961528966768},
        {"grid-4x6-close-heads-density-alarm-valve.qlw", 29.992745177061437},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        std::vector<long> iterations;
        Project project;
        const HeadlessResult r = CalculateStoredProject(
            std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / f.name, folder,
            [&iterations](SolverContext& c, const std::function<int()>& size) {
                SolveNetwork(c, size);
                iterations.push_back(c.solver.SolveIterations);
            },
            &project);
        ASSERT_TRUE(r.read);
        ASSERT_EQ(r.calculationError, 0);
        ASSERT_EQ(iterations.size(), 2u);
        // The iteration limit is 30,001; a hundred raises come within a third
        // of it.
        EXPECT_LT(iterations[0], 10000);
        EXPECT_EQ(project.CalculationData.RequiredResidualPressure, f.inflowPressure);
    }
}

}  // namespace
}  // namespace quella::testing
