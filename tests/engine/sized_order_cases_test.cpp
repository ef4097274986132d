// Designs whose pipes are left to size and whose answer once hung on which
// area group or which row direction came first: with automatic peaking the
// sizes kept must serve every group, a pipe the groups' common sizes overload
// goes a size up, and the report's largest velocity must be the largest any
// pipe has, whichever way its row was typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "design_projects.h"
#include "engine/fixture.h"
#include "engine/report_figures.h"
#include "engine/solve_network.h"
#include "engine/solver_hmd.h"
#include "headless_run.h"
#include "project/messagesink.h"
#include "project/numbers.h"
#include "project/projectfile.h"
#include "turned_row.h"

namespace quella::testing {
namespace {

// The loop of a cross main: the riser comes up at 101, and two ways of 20 ft
// join it to 301, one by 201, one by 401.
constexpr std::array<std::pair<int, int>, 4> LoopPipes{{{101, 201}, {201, 301}, {101, 401}, {401, 301}}};

// How the looped design is written: which group's heads are numbered first
// (so calculated first), and the rows as entered or every one turned round and
// listed last to first.
struct LoopLayout {
    bool overloadedFirst = false;  // group A's line numbered below group B's
    bool turned = false;
};

// Group A's line of four heads leaves the loop at 301, group B's at 201, and
// every pipe of the loop is left to size (those into 301 one type group when
// asked). Each group alone sizes the loop for its own water: A, splitting its
// flow over both ways, 1.5 in all round; B takes 101-201 to 2 in. On that
// larger pipe the way by 201 carries more of A's water, and 201-301 runs past
// the limit A's own sizing kept it within.
Project LoopedCrossMain(double velocity, double friction, bool intoThe301Typed, const LoopLayout& layout)
{
    Project p;
    DesignCase base;
    base.lines = 1;
    base.heads = 1;
    MakeDesignProject(p, base);
    p.CalculationData.AutomaticPeaking = 1;
    p.CalculationData.MaxAllowableWaterVelocity = velocity;
    p.CalculationData.MaxAllowableFrictionLoss = friction;
    int row = 0;
    auto add = [&](int beg, int end, float begElevation, float endElevation, float length,
                   float diameter) -> PipeDataRow& {
        return WriteDesignRow(p, ++row, beg, end, begElevation, endElevation, length, diameter);
    };
    add(1, 7, 0, 0, 150, 6).BegIsInflow = 1;
    add(7, 101, 0, 11, 11, 4);
    for (const auto& [beg, end] : LoopPipes) {
        PipeDataRow& r = add(beg, end, 11, 11, 20, 0);
        r.DiameterGiven = 0;
        if (intoThe301Typed && end == 301) r.PipeType = 1;
    }
    for (const auto& [from, first, group] :
         {std::tuple{301, layout.overloadedFirst ? 1010 : 3010, "A"}, {201, 2010, "B"}}) {
        for (int s = 1; s <= 4; ++s) {
            PipeDataRow& r = add(s == 1 ? from : first + s - 1, first + s, s == 1 ? 11.0f : 12.0f, 12,
                                 s == 1 ? 6.0f : 11.4f, s == 1 ? 2.0f : 1.5f);
            // A head's data at every row end that names it: the node takes
            // it from the first row listed.
            r.EndKFactor = "5.6";
            r.EndSprinklerArea = 130;
            r.EndAreaGroup = group;
            if (s == 1) continue;
            r.BegKFactor = "5.6";
            r.BegSprinklerArea = 130;
            r.BegAreaGroup = group;
        }
    }
    p.PipeCount = static_cast<std::int16_t>(row);
    p.SystemData.AreaOfSprinklerOperation = 4 * 130.0f;
    if (layout.turned) {
        std::reverse(p.PipeDataRows.begin() + 1, p.PipeDataRows.begin() + row + 1);
        for (int r = 1; r <= row; ++r) TurnRow(p.PipeDataRows[static_cast<std::size_t>(r)]);
    }
    return p;
}

// The row of loop pipe k, whichever way it was entered.
PipeDataRow& LoopRow(Project& p, std::size_t k)
{
    for (int r = 1; r <= p.PipeCount; ++r) {
        PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(r)];
        const auto [a, b] = std::pair{NodeTextValue(row.BegNode), NodeTextValue(row.EndNode)};
        if (std::minmax(a, b) == std::minmax<double>(LoopPipes[k].first, LoopPipes[k].second)) return row;
    }
    ADD_FAILURE() << "no row for loop pipe " << k;
    return p.PipeDataRows[0];
}

// The design with the loop's pipes at the sizes given, peaking off and only
// the group's heads open, the others shut as a designer shuts one.
DesignRun GroupOnSizes(const Project& design, const std::array<float, 4>& sizes, const std::string& group,
                       const std::filesystem::path& folder)
{
    DesignRun run;
    run.project = design;
    run.project.CalculationData.AutomaticPeaking = 0;
    for (std::size_t k = 0; k < LoopPipes.size(); ++k) {
        LoopRow(run.project, k).Diameter = sizes[k];
        LoopRow(run.project, k).DiameterGiven = -1;
    }
    for (int r = 1; r <= design.PipeCount; ++r) {
        PipeDataRow& row = run.project.PipeDataRows[static_cast<std::size_t>(r)];
        for (auto [g, k] : {std::pair{&row.BegAreaGroup, &row.BegKFactor}, {&row.EndAreaGroup, &row.EndKFactor}})
            if (!g->trimmed().empty() && g->trimmed() != group) *k = "None";
    }
    CalculateDesign(run, folder);
    return run;
}

class SizedOrderCaseTest : public EngineTest {
public:
    SizedOrderCaseTest() { CopyShippedLibrary(folder); }

    static std::filesystem::path CaseFile(const std::string& name)
    {
        return std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases" / "order" / name;
    }

    struct Outcome {
        HeadlessResult result;
        Project project;
    };

    Outcome Calculate(const std::filesystem::path& file)
    {
        Outcome out;
        out.result = CalculateStoredProject(file, folder, {}, &out.project);
        return out;
    }

    // The stored design with each row's diameter as the calculation left it,
    // given, peaking off and only the heads of one area group open.
    std::filesystem::path GroupAloneOnSizes(const std::filesystem::path& file, const Project& sized,
                                            const std::string& group)
    {
        Project p;
        ProgramState state;
        QuietMessageSink sink;
        EXPECT_TRUE(ReadProjectFile(p, state, file, sink).ok);
        for (std::size_t r = 1; r < p.PipeDataRows.size() && r < sized.PipeDataRows.size(); ++r) {
            PipeDataRow& row = p.PipeDataRows[r];
            if (row.DiameterGiven != 0 || Trim(row.BegNode).empty()) continue;
            row.Diameter = sized.PipeDataRows[r].Diameter;
            row.DiameterGiven = -1;
        }
        // A node's group is given at any row end that names it.
        std::map<std::string, std::string> groupOf;
        for (const PipeDataRow& row : p.PipeDataRows) {
            if (!Trim(row.BegAreaGroup.str()).empty()) groupOf[Trim(row.BegNode)] = Trim(row.BegAreaGroup.str());
            if (!Trim(row.EndAreaGroup.str()).empty()) groupOf[Trim(row.EndNode)] = Trim(row.EndAreaGroup.str());
        }
        for (PipeDataRow& row : p.PipeDataRows) {
            if (!FlowsInPeakGroup(groupOf[Trim(row.BegNode)], group)) row.BegKFactor = std::string();
            if (!FlowsInPeakGroup(groupOf[Trim(row.EndNode)], group)) row.EndKFactor = std::string();
        }
        p.CalculationData.AutomaticPeaking = 0;
        const auto out = folder / ("alone-" + group + "-" + file.filename().string());
        EXPECT_TRUE(WriteProjectFile(p, state, out, sink).ok);
        return out;
    }

    static std::string Words(const std::vector<std::string>& texts)
    {
        std::string out;
        for (const std::string& t : texts) out += t + " | ";
        return out;
    }

    // The pipes the run said it could not bring within the limits.
    static std::string NamedOverLimits(const std::vector<std::string>& texts)
    {
        for (const std::string& t : texts)
            if (t.rfind(SizingLimitsNotMetMessage, 0) == 0)
                return t.substr(std::string(SizingLimitsNotMetMessage).size());
        return "";
    }

    // The pipes of the rows left to size that run past a limit in a solve.
    static std::vector<std::string> OverLimits(const Project& solved, const Project& design)
    {
        std::set<std::pair<double, double>> toSize;
        for (const PipeDataRow& row : design.PipeDataRows)
            if (row.DiameterGiven == 0 && !Trim(row.BegNode).empty() && row.Material < MaterialMeter) {
                const double b = NodeTextValue(row.BegNode), e = NodeTextValue(row.EndNode);
                toSize.insert({std::min(b, e), std::max(b, e)});
            }
        const float velocity = design.CalculationData.MaxAllowableWaterVelocity;
        const float friction = design.CalculationData.MaxAllowableFrictionLoss;
        std::vector<std::string> out;
        for (int i = 1; i <= solved.CalcPipeCount; ++i) {
            const CalcPipeRecord& c = solved.CalcPipes[static_cast<std::size_t>(i)];
            double b = NodeTextValue(c.BegNode), e = NodeTextValue(c.EndNode);
            if (b == InflowNodeNumber) b = solved.RealFirstInflowNodeNumber;
            if (e == InflowNodeNumber) e = solved.RealFirstInflowNodeNumber;
            if (!toSize.count({std::min(b, e), std::max(b, e)})) continue;
            const float v = static_cast<float>(std::fabs(c.Velocity));
            const float f = static_cast<float>(100.0 * c.FrictionLossPerFoot);
            if ((velocity > 0 && v > velocity) || (friction > 0 && f > friction))
                out.push_back(DoubleToText(b) + "-" + DoubleToText(e));
        }
        return out;
    }
};

// Group A (four heads on a near line) and group B (three heads on a line
// 15 ft up), both lines left to size at 20 ft/s and 10 psi/100 ft. The sizes
// kept are sizes each group runs on alone: neither needs more at the inflow
// than the answer, and no sized pipe runs past a limit unless the run names
// it. With the sizes held to 1.25 in, group B's line cannot meet the limits,
// though group A is the one kept: the run names B's pipes.
TEST_F(SizedOrderCaseTest, PeakingWithSizingStoresSizesEveryGroupRunsOn)
{
    struct Case {
        const char* what;
        double largest;  // in, the largest size the sizing may choose; 0 for any
        std::vector<std::string> named;
    };
    const Case cases[] = {{"as stored", 0, {}}, {"sizes held to 1.25 in", 1.25, {"20-21"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project design;
        ProgramState state;
        QuietMessageSink sink;
        ASSERT_TRUE(ReadProjectFile(design, state, CaseFile("peaking-two-groups-sized.qlw"), sink).ok);
        design.CalculationData.MaxDiameterForTypeGroup[0] = c.largest;
        const auto file = folder / "peaking-two-groups-sized.qlw";
        ASSERT_TRUE(WriteProjectFile(design, state, file, sink).ok);
        const Outcome peaked = Calculate(file);
        ASSERT_TRUE(peaked.result.read);
        ASSERT_EQ(peaked.result.calculationError, 0) << Words(peaked.result.messages);
        const double answer = peaked.project.CalculationData.RequiredResidualPressure;
        const std::string named = NamedOverLimits(peaked.result.messages);
        for (const std::string& pipe : c.named) {
            EXPECT_NE(named.find(pipe), std::string::npos) << named;
        }
        if (c.named.empty()) {
            EXPECT_EQ(named, "");
            // Group B's line on A's sizes once needed 59.879 psi against A's 45.347.
            EXPECT_LT(answer, 59.0);
        }
        for (const char* group : {"A", "B"}) {
            SCOPED_TRACE(group);
            const Outcome alone = Calculate(GroupAloneOnSizes(file, peaked.project, group));
            ASSERT_EQ(alone.result.calculationError, 0) << Words(alone.result.messages);
            EXPECT_LE(alone.project.CalculationData.RequiredResidualPressure, answer + 0.01);
            for (const std::string& pipe : OverLimits(alone.project, design)) {
                EXPECT_NE(named.find(pipe), std::string::npos) << pipe << " over a limit, unnamed: " << named;
            }
        }
    }
}

// The summary's largest velocity and velocity pressure while pipes are sized,
// over records that run from the lower node whatever way their rows were typed.
TEST_F(SizedOrderCaseTest, SizedReportMaximaTakeEveryPipe)
{
    struct Case {
        const char* file;
        double velocity;  // ft/s, as the pipe output prints it
        int beg, end;     // the pipe carrying it
    };
    for (const Case& c : {Case{"report-velocity-sized-grid.qlw", 33.24, 208, 1246}}) {
        SCOPED_TRACE(c.file);
        Outcome o = Calculate(CaseFile(c.file));
        ASSERT_EQ(o.result.calculationError, 0) << Words(o.result.messages);
        const std::optional<EngineLibrary> library = LoadEngineLibrary(folder);
        ASSERT_TRUE(library);
        Project reported = o.project;
        ASSERT_TRUE(AutosizingActive(reported));
        const VelocityFigures f = ComputeVelocityFigures(reported, &*library);
        ASSERT_GT(f.maxVelocityPipe, 0);
        const CalcPipeRecord& pipe = reported.CalcPipes[static_cast<std::size_t>(f.maxVelocityPipe)];
        const double b = NodeTextValue(pipe.BegNode), e = NodeTextValue(pipe.EndNode);
        EXPECT_EQ(std::min(b, e), c.beg);
        EXPECT_EQ(std::max(b, e), c.end);
        EXPECT_NEAR(f.maxVelocity, c.velocity, 0.005);
        // The largest the pipe output prints is the summary's.
        double printed = 0, printedPressure = 0;
        for (int i = 1; i <= reported.CalcPipeCount; ++i) {
            const PipeResultRecord& r = reported.PipeResults[static_cast<std::size_t>(i)];
            if (r.ResultKind == 2) continue;
            printed = std::max(printed, std::fabs(r.ResultVelocity));
            printedPressure = std::max(printedPressure, std::fabs(r.ResultVelocityPressure));
        }
        EXPECT_NEAR(f.maxVelocity, printed, 0.005);
        EXPECT_NEAR(f.maxVelocityPressure, printedPressure, 0.0005);
    }
}

// Sizing with peaking over the looped cross main: the groups first size alone,
// then every group is calculated on the largest sizes either chose, and there
// group A overloads 201-301, which goes a size up (with its type group when it
// has one). The sizes stored are those, each group runs on them within the
// limits and within the answer, and on the sizes before the step A runs
// 201-301 past a limit: the answer is the step's. Whichever group is
// calculated first, rows as entered or turned and listed last to first.
TEST_F(SizedOrderCaseTest, PeakingWithSizingTakesUpAPipeTheCommonSizesOverload)
{
    struct Case {
        const char* what;
        double velocity, friction;   // ft/s, psi per 100 ft; 0 for none
        bool typed;                  // 201-301 and 401-301 one type group
        std::array<float, 4> sizes;  // in, of the loop's pipes
        double answer;               // psi at the inflow, group A's
        double flow;                 // gpm through 201-301 in A's solve
    };
    const Case cases[] = {
        {"friction loss held to 6.5 psi/100 ft", 20, 6.5, false, {2, 2, 1.5, 1.5}, 21.1266, 53.004},
        {"velocity held to 6.7 ft/s, the pipes into 301 one type group", 6.7, 0, true, {2, 2, 1.5, 2}, 20.9550, 48.621},
    };
    for (const Case& c : cases)
        for (const bool overloadedFirst : {false, true})
            for (const bool turned : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + (overloadedFirst ? ", group A calculated first" : "") +
                             (turned ? ", rows turned and listed last to first" : ""));
                const Project design = LoopedCrossMain(c.velocity, c.friction, c.typed, {overloadedFirst, turned});
                DesignRun peaked;
                peaked.project = design;
                CalculateDesign(peaked, folder);
                ASSERT_EQ(peaked.error, 0) << Words(peaked.messages);
                EXPECT_EQ(NamedOverLimits(peaked.messages), "");
                std::array<float, 4> stored{};
                for (std::size_t k = 0; k < LoopPipes.size(); ++k) stored[k] = LoopRow(peaked.project, k).Diameter;
                EXPECT_EQ(stored, c.sizes);
                const double answer = peaked.project.CalculationData.RequiredResidualPressure;
                EXPECT_NEAR(answer, c.answer, 0.0005);
                for (const char* group : {"A", "B"}) {
                    SCOPED_TRACE(group);
                    const DesignRun alone = GroupOnSizes(design, stored, group, folder);
                    ASSERT_EQ(alone.error, 0) << Words(alone.messages);
                    const double need = alone.project.CalculationData.RequiredResidualPressure;
                    EXPECT_LE(need, answer + 0.0005);
                    EXPECT_EQ(Words(OverLimits(alone.project, design)), "");
                    if (std::string(group) != "A") continue;
                    EXPECT_NEAR(need, answer, 0.0005);
                    double flow = 0;
                    for (int i = 1; i <= alone.project.CalcPipeCount; ++i) {
                        const CalcPipeRecord& r = alone.project.CalcPipes[static_cast<std::size_t>(i)];
                        if (std::minmax(NodeTextValue(r.BegNode), NodeTextValue(r.EndNode)) ==
                            std::minmax<double>(201, 301))
                            flow = std::fabs(r.FlowRate);
                    }
                    EXPECT_NEAR(flow, c.flow, 0.001);
                }
                std::array<float, 4> beforeStep = c.sizes;
                beforeStep[1] = 1.5f;
                if (c.typed) beforeStep[3] = 1.5f;
                const DesignRun before = GroupOnSizes(design, beforeStep, "A", folder);
                ASSERT_EQ(before.error, 0) << Words(before.messages);
                EXPECT_EQ(Words(OverLimits(before.project, design)), "201-301 | ");
            }
}

}  // namespace
}  // namespace quella::testing
