// Results back to the drawing: nothing without an import object but the
// message; with one, the whole tables in the library's argument order.
#include <gtest/gtest.h>

#include "dwglink/core/assignment.h"

namespace quella {
namespace {

// Hands a project's calculated tables to a fake import object and compares what arrives with what
// was put in. AssignCalculatedData runs once with a null import, where only the message callback
// may fire, and once with the fake, where it must stay silent. The fake copies the scalars, the
// table sizes and row 1 of selected tables into its fields during the call, and the test reads
// them once the call has returned.
class RecordingImport final : public IImportDwg {
public:
    void FileImportFromDWG(std::string&, float&, std::string&, bool&, bool&, bool&, bool&, float&, bool&, std::string&,
                           std::vector<std::string>&, std::string&) override
    {}
    // Arguments are matched by position, so the parameter order here must stay that of the
    // interface. Unnamed parameters are not recorded, and the test says nothing about their
    // contents.
    void AssignCalculatedPipeSizesToDWG(
        float& factor, std::string& file, std::int16_t& maxPipes, std::int16_t& units, std::int16_t& nodes,
        std::int16_t& pipes, std::int16_t& inflow, std::int16_t& sections, std::vector<std::string>& pipeBeg,
        std::vector<std::string>&, std::vector<std::string>& pipeHandle, std::vector<float>& diameter,
        std::vector<std::string>& begK, std::vector<std::string>&, std::vector<std::int16_t>& resultBeg,
        std::vector<std::int16_t>&, std::vector<double>& resultBegP, std::vector<double>&,
        std::vector<std::string>& nodeHandle, std::vector<bool>& sprinkler, std::vector<double>&,
        std::vector<std::int16_t>& nodeNumber, std::vector<double>&, std::vector<double>& nodePressure,
        std::vector<std::string>& calcBeg, std::vector<std::string>&, std::vector<double>& calcFlow) override
    {
        ++calls;
        // Widened to double so that one vector holds them all in signature order. Widening a float
        // is exact, which is why the test expects double(0.0254f) and not 0.0254.
        scalars = {double(factor), double(maxPipes), double(units),   double(nodes),
                   double(pipes),  double(inflow),   double(sections)};
        this->file = file;
        sizes = {pipeBeg.size(),    pipeHandle.size(),   diameter.size(),   begK.size(),
                 resultBeg.size(),  resultBegP.size(),   nodeHandle.size(), sprinkler.size(),
                 nodeNumber.size(), nodePressure.size(), calcBeg.size(),    calcFlow.size()};
        // Row 1 is the row the test fills. Indexing is unchecked, so each of these tables needs at
        // least two entries.
        firstRow = {pipeBeg[1], pipeHandle[1], begK[1], calcBeg[1]};
        firstDiameter = diameter[1];
        firstResult = resultBeg[1];
        firstNodePressure = nodePressure[1];
        firstNodeSprinkler = sprinkler[1];
    }
    int calls = 0;
    std::vector<double> scalars;
    std::string file;
    std::vector<std::size_t> sizes;
    std::vector<std::string> firstRow;
    float firstDiameter = 0;
    std::int16_t firstResult = 0;
    double firstNodePressure = 0;
    bool firstNodeSprinkler = false;
};

TEST(AssignmentTest, WithoutAnImportOnlyTheMessage)
{
    Project p;
    ProgramState st;
    DrawingImportState import;
    int shown = 0;
    AssignCalculatedData(nullptr, import, p, st, [&] { ++shown; });
    EXPECT_EQ(shown, 1);
    EXPECT_STREQ(AssignErrorTitle, "Cannot assign calculated data");
}

TEST(AssignmentTest, TheWholeTablesGoInTheLibrarysOrder)
{
    Project p;
    p.PipeDataRows[1].BegNode = "12";
    p.PipeDataRows[1].AbsHandle = "2A";
    p.PipeDataRows[1].BegKFactor = "5.6";
    p.PipeDataRows[1].Diameter = 1.25f;
    p.PipeResults[1].ResultBegNode = 12;
    p.NodeTable[1].Pressure = 7.5;
    // The project's flag is a number, and -1 has to arrive in the library's table as true.
    p.NodeTable[1].IsSprinkler = -1;
    p.CalcPipes[1].BegNode = "12";
    p.NodeCount = 3;
    p.CalcPipeCount = 2;
    p.RealFirstInflowNodeNumber = 1;
    p.CalculationData.UniquePipeSectionCount = 2;
    ProgramState st;
    st.UnitSystem = 1;
    DrawingImportState import;
    import.unitFactor = 0.0254f;
    RecordingImport library;
    int shown = 0;
    AssignCalculatedData(&library, import, p, st, [&] { ++shown; });
    EXPECT_EQ(shown, 0);
    ASSERT_EQ(library.calls, 1);
    // After the factor and 1000 come UnitSystem 1, NodeCount 3, CalcPipeCount 2, inflow node 1 and
    // 2 unique sections.
    EXPECT_EQ(library.scalars, (std::vector<double>{double(0.0254f), 1000, 1, 3, 2, 1, 2}));
    EXPECT_EQ(library.file, "");
    // The tables are not cut to the 3 nodes and 2 pipes in use; the counts travel separately as
    // scalars.
    for (std::size_t s : library.sizes) EXPECT_EQ(s, std::size_t(MaxPipes) + 2);
    // Fixed texts keep their six characters.
    EXPECT_EQ(library.firstRow, (std::vector<std::string>{"12", "2A    ", "5.6   ", "12    "}));
    EXPECT_FLOAT_EQ(library.firstDiameter, 1.25f);
    EXPECT_EQ(library.firstResult, 12);
    EXPECT_DOUBLE_EQ(library.firstNodePressure, 7.5);
    EXPECT_TRUE(library.firstNodeSprinkler);
}

}  // namespace
}  // namespace quella
