// The largest velocity the calculation window shows (the solve's, in each
// record's inside diameter) and the one the report prints (while sizing, in the
// library's inside diameter of the pipe row's size): two rules, one formula.
#include <gtest/gtest.h>

#include <cmath>

#include "design_projects.h"
#include "engine/fixture.h"
#include "engine/report_figures.h"
#include "project/hydraulics.h"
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

// While pipes are sized the report's maxima look each record's pipe row up
// by its two nodes. Three records (each from its lower node, as the record
// stage writes them) on rows typed 3-2, 1-2 and 3-4; row 3-4 holds 1.25 in,
// which the library's material lacks. A row typed from the higher node is
// still the record's row; an equal figure keeps the earlier pipe; a size the
// list lacks takes the list's first inside diameter.
TEST(VelocityFigures, SizedPipesFindTheirRowEitherWayTiesKeepTheFirst)
{
    EngineLibrary library;
    EngineLibraryMaterial& steel = library.Materials[4];
    steel.Diameters[0].NominalDiameter = 1;
    steel.Diameters[0].InnerDiameter = 1.049f;
    steel.Diameters[1].NominalDiameter = 1.5f;
    steel.Diameters[1].InnerDiameter = 1.61f;
    struct Pipe {
        const char *beg, *end;        // the record's nodes
        const char *rowBeg, *rowEnd;  // as the row was typed
        float diameter;
    };
    const Pipe pipes[] = {{"2", "3", "3", "2", 1.5f}, {"1", "2", "1", "2", 1.5f}, {"3", "4", "3", "4", 1.25f}};
    struct Case {
        const char* what;
        double flows[3];
        int pipe;      // the largest velocity's, from 1
        double inner;  // its diameter
    };
    const Case cases[] = {
        {"row typed from the higher node", {60, 40, 10}, 1, 1.61},
        {"a tie keeps the earlier pipe", {50, 50, 10}, 1, 1.61},
        {"a size not in the list", {50, 50, 80}, 3, 1.049},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Project p;
        for (int i = 1; i <= 3; ++i) {
            const Pipe& pipe = pipes[i - 1];
            CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(i)];
            r.BegNode = pipe.beg;
            r.EndNode = pipe.end;
            r.Material = 4;
            r.FlowRate = c.flows[i - 1];
            PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(i)];
            row.BegNode = p.CalcPipeRows[static_cast<std::size_t>(i)].BegNode = pipe.rowBeg;
            row.EndNode = p.CalcPipeRows[static_cast<std::size_t>(i)].EndNode = pipe.rowEnd;
            row.Material = p.CalcPipeRows[static_cast<std::size_t>(i)].Material = 4;
            row.Diameter = pipe.diameter;
        }
        p.CalcPipeCount = 3;
        p.RealFirstInflowNodeNumber = 1;
        ASSERT_TRUE(AutosizingActive(p));
        const VelocityFigures f = ComputeVelocityFigures(p, &library);
        const double q = c.flows[c.pipe - 1];
        EXPECT_EQ(f.maxVelocityPipe, c.pipe);
        EXPECT_EQ(f.maxVelocityPressurePipe, c.pipe);
        EXPECT_DOUBLE_EQ(f.maxVelocity, PipeVelocity(q, static_cast<double>(static_cast<float>(c.inner))));
        EXPECT_DOUBLE_EQ(f.maxVelocityPressure, VelocityPressure(q, static_cast<double>(static_cast<float>(c.inner))));
        EXPECT_GT(p.CalcPipes[1].VelocityPressure, 0);
    }
}

}  // namespace
}  // namespace quella::testing
