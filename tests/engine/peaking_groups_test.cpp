// Automatic peaking where the group of the lowest head is not the group that
// needs the most: a line of heads near the riser (one group) against a few
// heads up on a mezzanine at the end of a long small pipe (the other). The
// mezzanine's head stands lowest relative to its need, yet the near line,
// with more heads, can need more at the inflow. Peaking must answer with the
// group that needs the most, as that group's own solve does to the bit, and
// name it; a Supply run keeps the group whose most demanding head gets the
// least of what it needs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "design_projects.h"
#include "engine/fixture.h"
#include "headless_run.h"
#include "project/messagesink.h"
#include "project/projectfile.h"

namespace quella::testing {
namespace {

struct GroupCase {
    const char* name;
    int nearHeads;
    float nearPipe;  // in, the near line's pipes between heads
    int farHeads;
    float farElevation;  // ft
    float farLength;     // ft of the pipe up to the mezzanine
    float farPipe;       // in
    bool sized;          // every branch pipe left to size
};

// Both letter orders of each design: the near line is group A or group B.
const std::vector<GroupCase>& GroupCases()
{
    static const std::vector<GroupCase> cases = {
        {"one head 30 ft up at the end of 60 ft of 1 in, four near heads", 4, 1.5f, 1, 30, 60, 1.0f, false},
        {"the same, pipes left to size", 4, 1.5f, 1, 30, 60, 1.0f, true},
        {"two heads 22 ft up, 40 ft of 1.25 in, six near heads", 6, 1.25f, 2, 22, 40, 1.25f, false},
        {"the same, pipes left to size", 6, 1.25f, 2, 22, 40, 1.25f, true},
        {"one head 40 ft up, 100 ft of 1.25 in, five near heads on 2 in", 5, 2.0f, 1, 40, 100, 1.25f, false},
        {"one head 18 ft up, 30 ft of 1 in, eight near heads on 1.25 in", 8, 1.25f, 1, 18, 30, 1.0f, false},
        {"the same, pipes left to size", 8, 1.25f, 1, 18, 30, 1.0f, true},
    };
    return cases;
}

// The design as a designer enters it: inflow 1, 150 ft of 6 in underground,
// a riser to the cross main 101 at 11 ft, the near line 1001.. at 12 ft off
// 101, and the mezzanine pipe from 101 to the far heads 3001... K 5.6 heads of
// 130 ft² at 0.15 gpm/ft² (12.13 psi at a head), the 7 psi minimum.
Project MakeGroupsProject(const GroupCase& c, bool nearIsA, int peaking, bool supply = false)
{
    Project p;
    DesignCase base;
    base.lines = 1;
    base.heads = c.nearHeads;
    base.supply = supply;
    MakeDesignProject(p, base);
    p.CalculationData.AutomaticPeaking = static_cast<std::int16_t>(peaking);
    // In Supply the design density is what each head needs; the mezzanine's
    // K 8 heads need less pressure for it (5.94 psi) than the near line's.
    if (supply) {
        p.CalculationData.InflowResidualPressure = {50.0, 0, 0};
        p.SystemData.MinimumDesiredDensity = 0.15f;
    }
    int row = 0;
    auto add = [&](int beg, int end, float begElevation, float endElevation, float length,
                   float diameter) -> PipeDataRow& {
        return WriteDesignRow(p, ++row, beg, end, begElevation, endElevation, length, diameter);
    };
    auto head = [&](PipeDataRow& r, const char* group, const char* k = "5.6") -> PipeDataRow& {
        r.EndKFactor = k;
        r.EndSprinklerArea = 130;
        r.EndAreaGroup = group;
        if (c.sized) {
            r.Diameter = 0;
            r.DiameterGiven = 0;
        }
        return r;
    };
    const char* nearGroup = nearIsA ? "A" : "B";
    const char* farGroup = nearIsA ? "B" : "A";
    add(1, 7, 0, 0, 150, 6).BegIsInflow = 1;
    add(7, 101, 0, 11, 11, 4);
    for (int s = 1; s <= c.nearHeads; ++s)
        head(add(s == 1 ? 101 : 1000 + s - 1, 1000 + s, s == 1 ? 11 : 12, 12, s == 1 ? 6.0f : 11.4f,
                 s == 1 ? 2.0f : c.nearPipe),
             nearGroup);
    for (int s = 1; s <= c.farHeads; ++s) {
        PipeDataRow& r = s == 1 ? add(101, 3001, 11, c.farElevation, c.farLength, c.farPipe)
                                : add(3000 + s - 1, 3000 + s, c.farElevation, c.farElevation, 11.4f, c.farPipe);
        head(r, farGroup, supply ? "8" : "5.6");
        // The long pipe up keeps its size.
        if (s == 1) {
            r.Diameter = c.farPipe;
            r.DiameterGiven = -1;
        }
    }
    p.PipeCount = static_cast<std::int16_t>(row);
    p.SystemData.AreaOfSprinklerOperation = 130.0f * static_cast<float>(c.nearHeads + c.farHeads);
    return p;
}

// The project with only the group's heads, as a designer writes it with the
// other heads shut, and peaking off.
Project Alone(Project p, const std::string& group)
{
    p.CalculationData.AutomaticPeaking = 0;
    for (int i = 1; i <= p.PipeCount; ++i) {
        PipeDataRow& r = p.PipeDataRows[static_cast<std::size_t>(i)];
        if (r.EndAreaGroup.trimmed() != group) r.EndKFactor = "None";
    }
    return p;
}

class PeakingGroupsTest : public EngineTest {
public:
    PeakingGroupsTest() { CopyShippedLibrary(folder); }

    DesignRun Run(const Project& p)
    {
        DesignRun run;
        run.project = p;
        CalculateDesign(run, folder);
        return run;
    }
};

// Every node's pressure and flow, every pipe's flow and size and the inflow
// figures, to the bit: the digest without its count of iterations.
std::string Figures(const DesignRun& run)
{
    const std::string d = Digest(run);
    return d.substr(d.find('\n') + 1);
}

std::vector<int> FlowingHeads(const Project& p)
{
    std::vector<int> out;
    for (int i = 1; i <= p.NodeCount; ++i)
        if (p.NodeTable[static_cast<std::size_t>(i)].SprinklerFlow > 0)
            out.push_back(p.NodeTable[static_cast<std::size_t>(i)].NodeNumber);
    return out;
}

std::string Words(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& t : texts) out += t + " | ";
    return out;
}

std::string MessagesBesidesTheSizingQuestion(const std::vector<std::string>& texts)
{
    std::string out;
    for (const std::string& t : texts)
        if (t.rfind("There are some pipe sections for which you did not specify diameters", 0) != 0) out += t + " | ";
    return out;
}

// The design with the sizes a run left in its rows given, as a designer
// would type them.
Project OnSizes(Project p, const Project& sized)
{
    for (int i = 1; i <= p.PipeCount; ++i) {
        PipeDataRow& r = p.PipeDataRows[static_cast<std::size_t>(i)];
        if (r.DiameterGiven != 0) continue;
        r.Diameter = sized.PipeDataRows[static_cast<std::size_t>(i)].Diameter;
        r.DiameterGiven = -1;
    }
    return p;
}

// Figures besides the messages.
std::string Solution(const DesignRun& run)
{
    std::istringstream in(Figures(run));
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.rfind("message ", 0) != 0) out += line + "\n";
    return out;
}

// In Demand, each group alone, then peaking on: the run answers with the
// group that needs the higher inflow pressure, its own solve to the bit, and
// names that group. With pipes left to size, the sizes kept serve both groups:
// the answer is that of the group that needs the more on them, each group
// alone on them given, to the bit.
TEST_F(PeakingGroupsTest, DemandKeepsTheGroupThatNeedsTheMostAtTheInflow)
{
    int nearWins = 0, farWins = 0;
    for (const GroupCase& c : GroupCases()) {
        for (const bool nearIsA : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (nearIsA ? ", near line A" : ", near line B"));
            const Project on = MakeGroupsProject(c, nearIsA, 1);
            const DesignRun peaked = Run(on);
            ASSERT_EQ(peaked.error, 0) << Words(peaked.messages);
            const Project design = c.sized ? OnSizes(on, peaked.project) : on;
            const DesignRun a = Run(Alone(design, "A")), b = Run(Alone(design, "B"));
            ASSERT_EQ(a.error, 0) << Words(a.messages);
            ASSERT_EQ(b.error, 0) << Words(b.messages);
            const double needA = a.project.CalculationData.RequiredResidualPressure;
            const double needB = b.project.CalculationData.RequiredResidualPressure;
            const bool keepA = needA >= needB;
            const DesignRun& most = keepA ? a : b;
            ((keepA == nearIsA) ? nearWins : farWins) += 1;

            if (c.sized) {
                EXPECT_EQ(MessagesBesidesTheSizingQuestion(peaked.messages), "");
                EXPECT_EQ(SizedPipesOverLimits(peaked.project, 20, 20), "");
                EXPECT_EQ(Solution(peaked), Solution(most));
            } else {
                EXPECT_EQ(peaked.messages, most.messages);
                EXPECT_EQ(Figures(peaked), Figures(most));
            }
            EXPECT_EQ(peaked.project.CalculationData.RequiredResidualPressure, std::max(needA, needB));
            EXPECT_EQ(FlowingHeads(peaked.project), FlowingHeads(most.project));
            // The report names the group of the first open head.
            for (int i = 1; i <= peaked.project.NodeCount; ++i) {
                const NodeRecord& n = peaked.project.NodeTable[static_cast<std::size_t>(i)];
                if (n.KFactor > 0) {
                    EXPECT_EQ(n.AreaGroup.trimmed(), keepA ? "A" : "B") << n.NodeNumber;
                    break;
                }
            }
        }
    }
    // The table holds designs of both kinds.
    EXPECT_GT(nearWins, 0);
    EXPECT_GT(farWins, 0);
}

// In Supply at a given inflow pressure, the group kept is the one whose most
// demanding head gets the least of the pressure the density asks at it.
TEST_F(PeakingGroupsTest, SupplyKeepsTheGroupWhoseHeadGetsTheLeastOfItsNeed)
{
    for (const GroupCase& c : GroupCases()) {
        if (c.sized) continue;
        for (const bool nearIsA : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (nearIsA ? ", near line A" : ", near line B"));
            const Project on = MakeGroupsProject(c, nearIsA, 1, true);
            const DesignRun a = Run(Alone(on, "A")), b = Run(Alone(on, "B"));
            ASSERT_EQ(a.error, 0) << Words(a.messages);
            ASSERT_EQ(b.error, 0) << Words(b.messages);
            auto least = [&](const Project& p) {
                double out = HUGE_VAL;
                for (int i = 1; i <= p.NodeCount; ++i) {
                    const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
                    if (n.KFactor > 0) out = std::min(out, n.Pressure / std::pow(0.15 * n.Area / n.KFactor, 2));
                }
                return out;
            };
            const bool keepA = least(a.project) <= least(b.project);
            const DesignRun peaked = Run(on);
            ASSERT_EQ(peaked.error, 0) << Words(peaked.messages);
            EXPECT_EQ(Figures(peaked), Figures(keepA ? a : b));
        }
    }
}

// The stored design of the mezzanine head (group A) and four heads near the
// riser (group B), peaking on: it answers as group B alone does, to the bit.
TEST_F(PeakingGroupsTest, StoredMezzanineDesignAnswersWithGroupB)
{
    const auto cases = std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / "signable";
    auto calculate = [&](const char* name) {
        DesignRun run;
        QuietMessageSink sink;
        EXPECT_TRUE(ReadProjectFile(run.project, run.state, cases / name, sink).ok);
        CalculateDesign(run, folder);
        return run;
    };
    const DesignRun on = calculate("peak3-on.qlw"), alone = calculate("peak3-Balone.qlw");
    ASSERT_EQ(on.error, 0) << Words(on.messages);
    ASSERT_EQ(alone.error, 0) << Words(alone.messages);
    EXPECT_TRUE(on.messages.empty()) << Words(on.messages);
    EXPECT_NEAR(on.project.CalculationData.RequiredResidualPressure, 38.273, 0.0005);
    EXPECT_NEAR(on.project.CalculationData.DemandFlow, 87.23, 0.005);
    EXPECT_EQ(Figures(on), Figures(alone));
}

}  // namespace
}  // namespace quella::testing
