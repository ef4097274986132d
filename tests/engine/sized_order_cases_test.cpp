// Stored designs whose pipes are left to size and whose answer once hung on
// which area group or which row direction came first: with automatic peaking
// the sizes kept must serve every group, and the report's largest velocity
// must be the largest any pipe has, whichever way its row was typed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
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

namespace quella::testing {
namespace {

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

}  // namespace
}  // namespace quella::testing
