// The sizing step's choices come from the network, not from the node numbers:
// the reference of a type group, the pipes that feed a pipe under the rule of
// no diameter increase downstream, the chains of a network with one loop. The
// rule compares a pipe only with the pipes that feed it: the pipe at the
// inflow, which no pipe feeds, with none.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "design_projects.h"
#include "engine/fixture.h"
#include "headless_run.h"
#include "project/numbers.h"

namespace quella::testing {
namespace {

using Shape = DesignCase::Shape;

class DownstreamRuleTest : public EngineTest {
public:
    DownstreamRuleTest() { CopyShippedLibrary(folder); }

    // The stored sizes of the pipes at the farthest branch line's last head
    // (a tree's last pipe; a grid's last two), by the first numbers of their
    // far nodes, the design's nodes under `numbers`; or its refusal.
    std::string LastHeadsPipes(const DesignCase& c, const std::map<int, int>& numbers) const
    {
        DesignRun run;
        MakeDesignProject(run.project, c);
        Renumber(run.project, numbers);
        CalculateDesign(run, folder);
        if (run.error != 0) return run.messages.empty() ? "refused" : run.messages.back();
        std::map<int, int> first;
        for (const auto& [old, now] : numbers) first[now] = old;
        const int head = 1000 + 30 * c.lines + c.heads;
        std::map<int, float> sizes;
        for (int r = 1; r <= run.project.PipeCount; ++r) {
            const PipeDataRow& row = run.project.PipeDataRows[static_cast<std::size_t>(r)];
            const int b = first.at(std::stoi(row.BegNode)), e = first.at(std::stoi(row.EndNode));
            if (b == head || e == head) sizes[b == head ? e : b] = row.Diameter;
        }
        std::string out;
        for (const auto& [far, size] : sizes) out += (out.empty() ? "" : " ") + std::to_string(size);
        return out;
    }
};

TEST_F(DownstreamRuleTest, ABranchLinesLastPipeKeepsItsSizeInEveryNumbering)
{
    // The sizes, inch: a tree's last pipe as the limits size it, rule or no
    // rule; a grid's, without the rule and with it (the far main's 2.5 in
    // enlarges the lines that feed it, and their flows the last pipes).
    const struct {
        Shape shape;
        bool rule;
        const char* sizes;
    } cases[] = {{Shape::Tree, false, "1.000000"},
                 {Shape::Tree, true, "1.000000"},
                 {Shape::Grid, false, "0.750000 1.000000"},
                 {Shape::Grid, true, "1.500000 1.500000"}};
    for (const auto& k : cases) {
        DesignCase c;
        c.shape = k.shape;
        c.unsized = DesignCase::Unsized::EveryBranchPipe;
        c.options = DesignCase::Options::DrawingImport;  // sizes up to 12 in
        c.downstreamRule = k.rule;
        SCOPED_TRACE(c.Name());
        Project written;
        MakeDesignProject(written, c);
        std::map<int, int> same;
        for (const auto& entry : RowNodeLayers(written)) same[entry.first] = entry.first;
        EXPECT_EQ(LastHeadsPipes(c, same), k.sizes) << "numbered from the inflow";
        for (Numbering n : {Numbering::FromTheRemoteEnd, Numbering::Reversed})
            EXPECT_EQ(LastHeadsPipes(c, NewNumbers(written, n, 1)), k.sizes) << "numbered " << NumberingName(n);
    }
}

// One sizing step over a design's tables, its nodes numbered anew, from sizes
// and flows given by the first numbers of each pipe's nodes: every pipe ends
// at the same size under the mapping.
TEST_F(DownstreamRuleTest, OneSizingStepChoosesTheSameSizesInEveryNumbering)
{
    const double sizes[] = {1, 1.25, 1.5, 2, 2.5};
    struct Case {
        Shape shape;
        int lines, heads;
        bool groups, rule;
    };
    const Case cases[] = {
        {Shape::Tree, 4, 6, true, false},  // the groups' references
        {Shape::Tree, 4, 6, false, true},  // the feeding pipes of a tree
        {Shape::Grid, 4, 6, true, true},   // and of a grid, where two reach a far main node at once
        {Shape::Grid, 2, 5, false, true},  // one loop: the chains
    };
    for (const Case& k : cases) {
        DesignCase c;
        c.shape = k.shape;
        c.lines = k.lines;
        c.heads = k.heads;
        c.unsized = DesignCase::Unsized::EveryBranchPipe;
        c.options = DesignCase::Options::DrawingImport;
        c.typeGroups = k.groups;
        c.downstreamRule = k.rule;
        SCOPED_TRACE(c.Name());
        Project written;
        MakeDesignProject(written, c);
        // Each pipe's sizes after one step, by the first numbers of its nodes.
        auto step = [&](const std::map<int, int>& numbers) {
            std::map<int, int> first{{InflowNodeNumber, InflowNodeNumber}, {0, 0}};
            for (const auto& [old, now] : numbers) first[now] = old;
            Project p = written;
            Renumber(p, numbers);
            ProgramState state;
            HeadlessLinks links;
            Engine engine(p, state, links.links(), folder);
            engine.CopyActivePipeRowsForCalculation();
            engine.CheckNetworkTopology();
            EXPECT_EQ(engine.BuildNodeAndPipeTables(), BuildOutcome::Built);
            engine.CheckAndPreparePipeData();
            EXPECT_EQ(state.CalculationError, 0);
            SolverSettings& s = engine.solver().settings;
            s.AllowedVelocity = p.CalculationData.MaxAllowableWaterVelocity;
            s.AllowedFrictionLoss = p.CalculationData.MaxAllowableFrictionLoss;
            s.TypeGroupMinDiameter = p.CalculationData.MinDiameterForTypeGroup;
            s.TypeGroupMaxDiameter = p.CalculationData.MaxDiameterForTypeGroup;
            auto old = [&](const std::string& text) {
                const int n = NodeValue(text);
                return first.count(n) ? first.at(n) : -n;
            };
            auto pair = [&](const CalcPipeRecord& r) {
                const int a = old(r.BegNode.trimmed()), b = old(r.EndNode.trimmed());
                return std::pair<int, int>(std::min(a, b), std::max(a, b));
            };
            for (int i = 1; i <= p.CalcPipeCount; ++i) {
                CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(i)];
                const auto [a, b] = pair(r);
                const std::size_t h = std::hash<long>{}(long(a) * 10007 + b);
                if (r.DiameterGiven == 0) r.NominalDiameter = sizes[h % 5];
                r.FlowRate = 20.0 + double(h % 131);
            }
            engine.BeginSizing();
            engine.AutoSizePipes();
            std::map<std::pair<int, int>, std::string> out;
            for (int i = 1; i <= p.CalcPipeCount; ++i) {
                const CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(i)];
                out[pair(r)] = std::to_string(r.NominalDiameter) + " " + std::to_string(r.InsideDiameter);
            }
            return out;
        };
        std::map<int, int> same;
        for (const auto& entry : RowNodeLayers(written)) same[entry.first] = entry.first;
        const auto expected = step(same);
        for (Numbering n : {Numbering::Scattered, Numbering::Reversed, Numbering::FromTheRemoteEnd}) {
            const auto got = step(NewNumbers(written, n, 7));
            ASSERT_EQ(got.size(), expected.size());
            for (const auto& [key, size] : expected)
                EXPECT_EQ(got.count(key) ? got.at(key) : "none", size)
                    << "pipe " << key.first << "-" << key.second << ", numbered " << NumberingName(n);
        }
    }
}

}  // namespace
}  // namespace quella::testing
