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

    struct File {
        const char* name;
        double inflowPressure;  // psi, as the second attempt answered before
    };

    // Each file solves in its second attempt, as it did, with its first
    // attempt ended within a third of the iteration limit of 30,001.
    void ExpectSecondAttemptAnswersSoon(const std::vector<File>& files)
    {
        for (const File& f : files) {
            SCOPED_TRACE(f.name);
            std::vector<long> iterations;
            Project project;
            const HeadlessResult r = CalculateStoredProject(
                std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / f.name, folder,
                [&iterations](SolverContext& c, const std::function<int()>& size) {
                    SolveNetwork(c, size);
                    iterations.push_back(c.solver.Mends.SolveIterations);
                },
                &project);
            ASSERT_TRUE(r.read);
            ASSERT_EQ(r.calculationError, 0);
            ASSERT_EQ(iterations.size(), 2u);
            EXPECT_LT(iterations[0], 10000);
            EXPECT_EQ(project.CalculationData.RequiredResidualPressure, f.inflowPressure);
        }
    }
};

TEST_F(FirstAttemptTest, ATargetRaisedAHundredTimesEndsTheFirstAttempt)
{
    ExpectSecondAttemptAnswersSoon({
        {"grid-4x6-close-heads-density-no-device.qlw", 25.906961528966768},
        {"grid-4x6-close-heads-density-alarm-valve.qlw", 29.992745177061437},
    });
}

// Larger grids of the same kind cycle: their locked head comes round to a
// raise it took before, pass after pass, and the first attempt ran to the
// iteration limit. It now ends at the first such repeat (after about 6,200
// and 6,700 iterations), and the second answers as it did after the limit.
TEST_F(FirstAttemptTest, ALockedHeadComingRoundToAnEarlierRaiseEndsTheFirstAttempt)
{
    ExpectSecondAttemptAnswersSoon({
        {"grid-4x10-close-heads-density-backflow-preventer.qlw", 99.06531314071016},
        {"grid-8x10-close-heads-density-no-device.qlw", 168.94383409449691},
    });
}

}  // namespace
}  // namespace quella::testing
