// The largest velocity the calculation window shows (the solve's, in each
// record's inside diameter) and the one the report prints (while sizing, in the
// library's inside diameter of the pipe row's size): two rules, one formula.
#include <gtest/gtest.h>

#include <cmath>

#include "design_projects.h"
#include "engine/fixture.h"
#include "engine/report_figures.h"
#include "project/pipelibrary.h"

namespace quella::testing {
namespace {

class VelocityFiguresTest : public EngineTest {
public:
    VelocityFiguresTest() { CopyShippedLibrary(folder); }

    // Whether the two figures agree to the bit, in words when not.
    std::string Disagreement(const DesignCase& c)
    {
        DesignRun run;
        MakeDesignProject(run.project, c);
        CalculateDesign(run, folder);
        if (run.error != 0) return "the run failed";
        const std::optional<EngineLibrary> library = LoadEngineLibrary(folder);
        if (!library) return "no library";
        Project reported = run.project;
        const VelocityFigures f = ComputeVelocityFigures(reported, &*library);
        const CalculationRecord& cd = run.project.CalculationData;
        if (f.maxVelocity == cd.MaxVelocity && f.maxVelocityPipe == cd.MaxVelocityPipe) return "";
        return "window " + std::to_string(cd.MaxVelocity) + " fps in pipe " + std::to_string(cd.MaxVelocityPipe) +
               ", report " + std::to_string(f.maxVelocity) + " fps in pipe " + std::to_string(f.maxVelocityPipe);
    }
};

// Without pipes to size both take the record's diameter.
TEST_F(VelocityFiguresTest, WithoutSizingTheWindowAndTheReportShowOneFigure)
{
    int compared = 0;
    for (const DesignCase& c : DesignCases()) {
        if (c.Sizes()) continue;
        SCOPED_TRACE(c.Name());
        EXPECT_EQ(Disagreement(c), "");
        ++compared;
    }
    EXPECT_GE(compared, 20);
}

// A sized pipe's record holds the library's inside diameter to 3 decimals, the
// report takes the library's single: they agree where the single has no more
// decimals, as in a library of eighth inches. In a tree every record has its
// pipe row (in a sized grid a record may name a node no row does, and the
// report leaves that pipe out).
TEST_F(VelocityFiguresTest, SizedTreesShowOneFigureWhereTheLibraryAndTheRecordsAgree)
{
    PipeLibrary library;
    ASSERT_TRUE(ReadPipeLibraryFile(library, folder).ok);
    for (PipeDiameterEntry& d : library[4].Diameters) d.InnerDiameter = std::round(d.InnerDiameter * 8) / 8;
    ASSERT_TRUE(WritePipeLibraryFile(library, folder).ok);
    int compared = 0;
    for (const DesignCase& c : DesignCases()) {
        if (!c.Sizes() || c.shape != DesignCase::Shape::Tree) continue;
        SCOPED_TRACE(c.Name());
        EXPECT_EQ(Disagreement(c), "");
        ++compared;
    }
    EXPECT_GE(compared, 10);
}

}  // namespace
}  // namespace quella::testing
