// Automatic peaking on stored designs where the design density, not the 7 psi
// minimum, sets the heads' pressure (K 5.6 heads of 130 ft² at 0.15 gpm/ft²,
// one area group a branch line): trees and a grid, in both letter orders, and
// a tree with the drawing import's options (0.01 psi tolerance, damping 4/1).
// Each design is also stored with each group alone and peaking off. With
// peaking on, the run must solve, deliver the density at every head it keeps
// open, and need at the inflow what its most demanding group needs alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "design_projects.h"
#include "engine/fixture.h"
#include "engine/solve_network.h"
#include "headless_run.h"
#include "project/messagesink.h"
#include "project/projectfile.h"

namespace quella::testing {
namespace {

class PeakingCaseTest : public EngineTest {
public:
    PeakingCaseTest() { CopyShippedLibrary(folder); }

    struct Outcome {
        HeadlessResult result;
        Project project;
        std::vector<long> iterations;
        std::string group;
    };

    Outcome Calculate(const std::string& name)
    {
        Outcome out;
        const auto file = std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / "peaking" / name;
        ProgramState state;
        out.result = CalculateStoredProject(
            file, folder,
            [&out](SolverContext& c, const std::function<int()>& size) {
                SolveNetwork(c, size);
                out.iterations.push_back(c.solver.Mends.SolveIterations);
                out.group = c.solver.PeakingGroupText;
            },
            &out.project, &state);
        return out;
    }

    // The branch pipes left to size: the last pipe of each line, or every pipe
    // of the lines (the rows of an area group's heads).
    enum class Unsized { LineEnds, EveryBranchPipe };

    Outcome CalculateSized(const std::string& name, Unsized unsized)
    {
        Project p;
        ProgramState state;
        QuietMessageSink sink;
        const auto stored = std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / "peaking" / name;
        EXPECT_TRUE(ReadProjectFile(p, state, stored, sink));
        LeaveBranchPipesToSize(p, unsized == Unsized::EveryBranchPipe);
        const std::string sized = (unsized == Unsized::LineEnds ? "line-ends-" : "branches-") + name;
        WriteProjectFile(p, state, folder / sized, sink);
        Outcome out;
        out.result = CalculateStoredProject(
            folder / sized, folder,
            [&out](SolverContext& c, const std::function<int()>& size) {
                SolveNetwork(c, size);
                out.iterations.push_back(c.solver.Mends.SolveIterations);
                out.group = c.solver.PeakingGroupText;
            },
            &out.project);
        return out;
    }

    // A group's design alone with the branch pipes that would be sized given
    // the sizes a run stored, matched by their nodes.
    Outcome CalculateOnSizes(const std::string& name, Unsized unsized, const Project& sized)
    {
        Project p;
        ProgramState state;
        QuietMessageSink sink;
        const auto stored = std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / "peaking" / name;
        EXPECT_TRUE(ReadProjectFile(p, state, stored, sink));
        for (int r : LeaveBranchPipesToSize(p, unsized == Unsized::EveryBranchPipe)) {
            PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(r)];
            for (const PipeDataRow& s : sized.PipeDataRows)
                if (s.BegNode == row.BegNode && s.EndNode == row.EndNode) row.Diameter = s.Diameter;
            EXPECT_GT(row.Diameter, 0) << row.BegNode << "-" << row.EndNode;
            row.DiameterGiven = -1;
        }
        const std::string file = "on-sizes-" + name;
        WriteProjectFile(p, state, folder / file, sink);
        Outcome out;
        out.result = CalculateStoredProject(folder / file, folder, {}, &out.project);
        return out;
    }

    // The heads that flow in a solution.
    static std::vector<int> FlowingHeads(const Project& p)
    {
        std::vector<int> out;
        for (int i = 1; i <= p.NodeCount; ++i) {
            const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
            if (n.SprinklerFlow > 0) out.push_back(n.NodeNumber);
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // What the run said besides asking whether to size the pipes left without
    // a diameter.
    static std::string MessagesBesidesTheSizingQuestion(const std::vector<std::string>& texts)
    {
        std::string out;
        for (const std::string& t : texts)
            if (t.rfind("There are some pipe sections for which you did not specify diameters", 0) != 0)
                out += t + " | ";
        return out;
    }

    static std::string Words(const std::vector<std::string>& texts)
    {
        std::string out;
        for (const std::string& t : texts) out += t + " | ";
        return out;
    }
};

struct Design {
    const char* name;
    bool grid;
    // Each group calculated alone with peaking off, and the inflow pressure it
    // needs (psi), as these runs answered before peaking was mended.
    std::vector<std::pair<const char*, double>> alone;
    std::vector<const char*> peaked;  // the same design with peaking on
};

const std::vector<Design>& Designs()
{
    static const std::vector<Design> designs = {
        {"three lines of six heads, every pipe given",
         false,
         {{"tree3x6-d0.15-alone-A-of-ABC.qlw", 30.715},
          {"tree3x6-d0.15-alone-B-of-ABC.qlw", 31.313},
          {"tree3x6-d0.15-alone-C-of-ABC.qlw", 31.912}},
         {"tree3x6-d0.15-on-ABC.qlw", "tree3x6-d0.15-on-CBA.qlw"}},
        {"a grid of two lines of ten heads",
         true,
         {{"grid2x10-d0.15-alone-A.qlw", 52.855}, {"grid2x10-d0.15-alone-B.qlw", 53.008}},
         {"grid2x10-d0.15-on.qlw", "grid2x10-d0.15-rev.qlw"}},
        {"a far line against two near lines",
         false,
         {{"tree3x8-farnear-d0.15-alone-far.qlw", 19.442}, {"tree3x8-farnear-d0.15-alone-near.qlw", 59.321}},
         {"tree3x8-farnear-d0.15-on-farA-nearB.qlw"}},
        {"two lines of four heads with the drawing import's options",
         false,
         {{"tree2x4-import-options-alone-A.qlw", 14.556}, {"tree2x4-import-options-alone-B.qlw", 14.700}},
         {"tree2x4-import-options-on.qlw", "tree2x4-import-options-rev.qlw"}},
    };
    return designs;
}

// Peaking off, one group open: the figures stay what they were.
TEST_F(PeakingCaseTest, EachGroupAloneNeedsTheInflowPressureItDid)
{
    for (const Design& d : Designs()) {
        for (const auto& [name, pressure] : d.alone) {
            SCOPED_TRACE(name);
            const Outcome o = Calculate(name);
            ASSERT_TRUE(o.result.read);
            ASSERT_EQ(o.result.calculationError, 0) << Words(o.result.messages);
            EXPECT_NEAR(o.project.CalculationData.RequiredResidualPressure, pressure, 0.0005);
        }
    }
}

// Peaking on: the run keeps the group whose heads alone need the most at the
// inflow, and answers as that group does alone.
TEST_F(PeakingCaseTest, PeakingKeepsTheMostDemandingGroupAndMeetsTheDensity)
{
    for (const Design& d : Designs()) {
        SCOPED_TRACE(d.name);
        double most = 0;
        for (const auto& a : d.alone) most = std::max(most, a.second);
        for (const char* name : d.peaked) {
            SCOPED_TRACE(name);
            const Outcome o = Calculate(name);
            ASSERT_TRUE(o.result.read);
            EXPECT_EQ(o.result.calculationError, 0) << Words(o.result.messages);
            if (o.result.calculationError != 0) continue;
            EXPECT_TRUE(o.result.messages.empty()) << Words(o.result.messages);
            EXPECT_FALSE(o.group.empty());
            const float density = o.project.SystemData.MinimumDesiredDensity;
            if (density > 0) {
                EXPECT_EQ(DensityShortfalls(o.project, density), "");
            }
            EXPECT_NEAR(o.project.CalculationData.RequiredResidualPressure, most, 0.02);
            // Only the heads of the group kept flow.
            for (int i = 1; i <= o.project.NodeCount; ++i) {
                const NodeRecord& n = o.project.NodeTable[static_cast<std::size_t>(i)];
                if (n.SprinklerFlow > 0) {
                    EXPECT_NE(n.KFactor, 0) << n.NodeNumber;
                }
            }
        }
    }
}

// Peaking on with branch pipes to size: the sizes kept serve every group. The
// run keeps the heads of the group that needs the most at the inflow on the
// sizes it stores, answers as that group does alone on them (within the
// tolerance between a solve that sizes and one on given sizes), meets the
// density at each of its heads and leaves no sized pipe over a limit.
TEST_F(PeakingCaseTest, SizingWithPeakingSizesForEveryGroup)
{
    for (const Unsized unsized : {Unsized::LineEnds, Unsized::EveryBranchPipe}) {
        SCOPED_TRACE(unsized == Unsized::LineEnds ? "the last pipe of each line sized" : "every branch pipe sized");
        for (const Design& d : Designs()) {
            SCOPED_TRACE(d.name);
            for (const char* name : d.peaked) {
                SCOPED_TRACE(name);
                const Outcome o = CalculateSized(name, unsized);
                EXPECT_EQ(o.result.calculationError, 0) << Words(o.result.messages);
                if (o.result.calculationError != 0) continue;
                EXPECT_EQ(MessagesBesidesTheSizingQuestion(o.result.messages), "");
                EXPECT_EQ(DensityShortfalls(o.project, o.project.SystemData.MinimumDesiredDensity), "");
                EXPECT_EQ(SizedPipesOverLimits(o.project, 20, 20), "");
                double most = 0;
                std::vector<int> mostHeads;
                for (const auto& a : d.alone) {
                    const Outcome alone = CalculateOnSizes(a.first, unsized, o.project);
                    ASSERT_EQ(alone.result.calculationError, 0) << a.first << ": " << Words(alone.result.messages);
                    const double inflow = alone.project.CalculationData.RequiredResidualPressure;
                    if (inflow > most) {
                        most = inflow;
                        mostHeads = FlowingHeads(alone.project);
                    }
                }
                EXPECT_EQ(FlowingHeads(o.project), mostHeads);
                EXPECT_NEAR(o.project.CalculationData.RequiredResidualPressure, most, 0.01);
            }
        }
    }
}

// Peaking with pipes to size, calculated again as the first calculation left
// the rows (the sizes it chose written into the rows it sized): each group
// sizes from nothing again, so the second calculation answers as the first,
// to the bit.
TEST_F(PeakingCaseTest, ASizedPeakingRunCalculatedAgainAnswersAsTheFirst)
{
    for (const Design& d : Designs()) {
        for (const char* name : d.peaked) {
            SCOPED_TRACE(name);
            const Outcome first = CalculateSized(name, Unsized::EveryBranchPipe);
            ASSERT_EQ(first.result.calculationError, 0) << Words(first.result.messages);
            ProgramState state;
            QuietMessageSink sink;
            const std::string again = std::string("again-") + name;
            ASSERT_TRUE(WriteProjectFile(first.project, state, folder / again, sink).ok);
            const HeadlessResult second = CalculateStoredProject(folder / again, folder);
            ASSERT_EQ(second.calculationError, 0) << Words(second.messages);
            EXPECT_EQ(CompareResults(second.results, first.result.results), "");
        }
    }
}

}  // namespace
}  // namespace quella::testing
