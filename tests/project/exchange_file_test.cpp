// The drawing exchange file: read whole before anything changes, faults named
// by line, and the rows and settings of the imported project.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "project/exchange_file.h"
#include "project/pipetotals.h"
#include "work_measures.h"

namespace quella {
namespace {

using testing::WorkDone;
using testing::WorkOf;

// The counts are passed separately from the lines that follow, so a test can promise more lines
// than it writes. The inflow item names the node whose pipe ends are marked as inflow.
std::string Header(int nodes, int elements, const std::string& inflow = "1")
{
    return "6," + std::to_string(nodes) + "," + std::to_string(elements) + "," + inflow + ",0,0\n";
}

// The trailing items come as one text that begins with its own comma, so a test can shorten the
// line to five or four items. K-factor and elevation are texts so that a wrong item can stand in
// their place.
std::string Node(int number, const std::string& k = "0", const std::string& elevation = "10",
                 const std::string& rest = ",0,\"A\",\"1F\"")
{
    return std::to_string(number) + "," + k + "," + elevation + rest + "\n";
}

// After the diameter come the length 12.5, seven fitting counts (2 at index 1, 3 at index 3, 1 at
// index 6) and the extra length 1.5. That makes 15 items; typeGroup adds the sixteenth.
std::string Pipe(int beg, int end, const std::string& material = "4", const std::string& diameter = "1.25",
                 const std::string& typeGroup = ",\"\"")
{
    return "\"PIPE\",\"2A\"," + std::to_string(beg) + "," + std::to_string(end) + "," + material + "," + diameter +
           ",12.5,0,2,0,3,0,0,1,1.5" + typeGroup + "\n";
}

// A line of `count` pipes 1-2, 2-3, ... with a node line for every node.
std::string LineOfPipes(int count)
{
    std::string s = Header(count + 1, count);
    // The last node alone gets a K-factor, so the line has one sprinkler at its end.
    for (int n = 1; n <= count + 1; ++n) s += Node(n, n == count + 1 ? "5.6" : "0");
    for (int p = 1; p <= count; ++p) s += Pipe(p, p + 1);
    return s;
}

// ASSERT macros need a function returning void, so a failed parse is reported here and the data
// are returned all the same.
ImportData Parsed(const std::string& bytes)
{
    const ExchangeReadResult r = ParseExchangeFile(bytes);
    EXPECT_EQ(r.failure, ExchangeFailure::None) << r.Message();
    return r.data;
}

// Parses and imports in its constructor, so a test can go straight to the results. The library
// stays empty, which leaves fittings without equivalent lengths.
struct Applied {
    Project project;
    ProgramState state;
    PipeLibrary library;
    explicit Applied(const std::string& bytes, const std::string& decimal = ".")
    {
        // Set before the import, which writes K-factors into the rows as text with this character.
        state.DecimalChar = decimal;
        ApplyImport(Parsed(bytes), project, library, state);
    }
    PipeDataRow& Row(int i) { return project.PipeDataRows[static_cast<std::size_t>(i)]; }
};

TEST(ExchangeFileTest, AThousandElementsAreReadWholeAndOneMoreIsRefused)
{
    // A line of 999 pipes has the 1000 nodes a project holds; one of 1000 pipes
    // has a node too many and is refused before anything is imported.
    const ExchangeReadResult whole = ParseExchangeFile(LineOfPipes(999));
    ASSERT_EQ(whole.failure, ExchangeFailure::None) << whole.Message();
    EXPECT_EQ(whole.data.Elements.size(), 999u);
    EXPECT_EQ(whole.data.Nodes.size(), 1000u);
    const ExchangeReadResult nodes = ParseExchangeFile(LineOfPipes(1000));
    EXPECT_EQ(nodes.failure, ExchangeFailure::TooManyNodes);
    EXPECT_EQ(nodes.Message(), NodeCapacityMessage(1001));
    // A refused file hands over no elements that a caller might import by mistake.
    EXPECT_TRUE(nodes.data.Elements.empty());
    // A thousand pipes with loops stay within the nodes.
    std::string ring = Header(1000, 1000);
    for (int n = 1; n <= 1000; ++n) ring += Node(n, n == 500 ? "5.6" : "0");
    // Pipe 1000 ends at 1000 % 1000 + 1 = node 1 and closes the ring, so 1000 pipes need 1000
    // nodes and not 1001.
    for (int p = 1; p <= 1000; ++p) ring += Pipe(p, p % 1000 + 1);
    const ExchangeReadResult loop = ParseExchangeFile(ring);
    EXPECT_EQ(loop.failure, ExchangeFailure::None) << loop.Message();
    const ExchangeReadResult over = ParseExchangeFile(LineOfPipes(1001));
    // This file has 1002 nodes as well, yet the element count is the fault reported.
    EXPECT_EQ(over.failure, ExchangeFailure::TooManyElements);
    EXPECT_EQ(over.Message(),
              "The number of pipes in this file exceeds the maximum number of pipe sections (1000).  The file was not "
              "loaded.");
}

TEST(ExchangeFileTest, FaultsAreNamedByTheirLine)
{
    const std::string good = Header(2, 1) + Node(1) + Node(2) + Pipe(1, 2);
    // Taking 12 bytes off the end leaves the pipe line with 12 of its 15 required items. A header
    // with 1002 nodes for one pipe counts as unreadable, whereas 1001 nodes for 1000 pipes gave
    // the capacity message above.
    const struct {
        const char* what;
        std::string bytes;
        int line;
    } cases[] = {
        {"truncated in the nodes", Header(3, 1) + Node(1) + Node(2), 4},
        {"truncated in the elements", Header(2, 2) + Node(1) + Node(2) + Pipe(1, 2), 5},
        {"cut inside a pipe line", good.substr(0, good.size() - 12), 4},
        {"a text where a number belongs", Header(2, 1) + Node(1, "\"x\"") + Node(2) + Pipe(1, 2), 2},
        {"a word where a count belongs", Header(2, 1) + Node(1) + Node(2) + Pipe(1, 2, "four"), 4},
        {"node number 70000", Header(2, 1) + Node(1) + Node(2) + Pipe(1, 70000), 4},
        {"node number 10000 on a node line", Header(2, 1) + Node(10000) + Node(2) + Pipe(1, 2), 2},
        {"a type group that is no number", Header(2, 1) + Node(1) + Node(2) + Pipe(1, 2, "4", "1", ",\"B\""), 4},
        {"more node lines than a 1000-pipe tree has", Header(1002, 1), 1},
        {"a short header", "6,2,1\n", 1},
        {"an empty file", "", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const ExchangeReadResult r = ParseExchangeFile(c.bytes);
        EXPECT_EQ(r.failure, ExchangeFailure::Unreadable);
        EXPECT_EQ(r.line, c.line);
        EXPECT_EQ(r.Message(), "The drawing exchange file could not be read (line " + std::to_string(c.line) +
                                   ").  Nothing was imported.");
    }
    // The unaltered file reads without a fault, which ties the failures above to the changes made.
    EXPECT_EQ(ParseExchangeFile(good).failure, ExchangeFailure::None);
}

// A file of the largest size read, of nothing but commas, costs what its size
// is worth to refuse: one line of them, or a line of them after a good start.
TEST(ExchangeFileTest, EightMegabytesOfCommasAreRefusedCheaply)
{
    // The 200 bytes held back leave room for the header, node line and word put in front, so the
    // cases stay within the largest size read.
    const std::string commas(MaxExchangeFileBytes - 200, ',');
    const struct {
        const char* name;
        std::string bytes;
        int line;
    } cases[] = {
        {"one line", commas, 1},
        {"lines of commas",
         [&] {
             std::string b;
             while (b.size() + 2 <= commas.size()) b += ",\n";
             return b;
         }(),
         1},
        {"a pipe after the header and a node", Header(1, 1) + Node(1) + "\"PIPE\"" + commas, 3},
        {"an element of another word", Header(0, 2) + "\"TEE\"" + commas + "\n", 3},
    };
    for (const auto& c : cases) {
        // What the bytes are worth: one pass that copies them and counts their
        // commas. Splitting every comma into an item costs a hundred such passes.
        std::size_t counted = 0;
        // Measured on the same bytes in the same process, so the limit follows the speed of the
        // machine.
        const WorkDone pass = WorkOf([&] {
            const std::string copy = c.bytes;
            counted = static_cast<std::size_t>(std::count(copy.begin(), copy.end(), ','));
        });
        ASSERT_GT(counted, 0u);
        ExchangeReadResult r;
        const WorkDone parse = WorkOf([&] { r = ParseExchangeFile(c.bytes); });
        EXPECT_EQ(r.failure, ExchangeFailure::Unreadable) << c.name;
        EXPECT_EQ(r.line, c.line) << c.name;
        // The fixed 20 ms keep clock noise from failing the test when the pass itself is very
        // short.
        EXPECT_LT(parse.processor, 10 * pass.processor + std::chrono::milliseconds(20))
            << c.name << ": " << parse.ProcessorSeconds() << " s against " << pass.ProcessorSeconds() << " s";
    }
}

// Items left off the end of a node line are read as empty texts, and a pipe line of 15 items gets
// an empty type group.
TEST(ExchangeFileTest, NodeLinesOfSixFiveAndFourItemsAndOlderPipeLines)
{
    const std::string bytes = Header(3, 4, "1") + Node(1, "0", "0", ",0,\"\",\"H1\"") + Node(2, "1", "10", ",0,\"B\"") +
                              Node(3, "5.6", "10.5", ",2.5") + Pipe(1, 2) +
                              "\"PIPE\",\"3C\",2,3,0,0,10,1,0,0,0,0,0,0,0\n" + "\"PUMP\",3,4,7\n" +
                              "\"METER\",4,5,1.5,2\n";
    const ImportData d = Parsed(bytes);
    ASSERT_EQ(d.Nodes.size(), 3u);
    EXPECT_EQ(d.Nodes[0].Handle, "H1");
    EXPECT_EQ(d.Nodes[1].AreaGroup, "B");
    EXPECT_EQ(d.Nodes[1].Handle, "");
    EXPECT_EQ(d.Nodes[2].AreaGroup, "");
    EXPECT_FLOAT_EQ(d.Nodes[2].NonSprinklerFlow, 2.5f);
    ASSERT_EQ(d.Elements.size(), 4u);
    EXPECT_EQ(d.Elements[1].Handle, "3C");
    EXPECT_EQ(d.Elements[1].TypeGroup, "");
    EXPECT_EQ(d.Elements[2].Word, "PUMP");
    // The meter ends on node 5, which has no node line; the parser accepts this and the import
    // fills in the values checked at the end.
    EXPECT_EQ(d.Elements[3].EndNode, 5);

    Applied a(bytes);
    EXPECT_EQ(a.project.PipeCount, 4);
    // The pump and meter lines give rows with only their node numbers.
    for (int i : {3, 4}) {
        SCOPED_TRACE(i);
        // The default material applies here too, as it does for a pipe with material 0, although
        // the row has no diameter or length.
        EXPECT_EQ(a.Row(i).Material, 4);
        EXPECT_EQ(a.Row(i).Diameter, 0);
        EXPECT_EQ(a.Row(i).DiameterGiven, 0);
        EXPECT_EQ(a.Row(i).Length, 0);
        EXPECT_EQ(a.Row(i).StdFittings, "");
        EXPECT_EQ(a.Row(i).AbsHandle.trimmed(), "");
    }
    EXPECT_EQ(a.Row(3).BegNode, "3");
    EXPECT_EQ(a.Row(4).EndNode, "5");
    // A pipe end without a node line: no sprinkler, elevation 0, no flow.
    EXPECT_EQ(a.Row(4).EndKFactor.trimmed(), "0");
    EXPECT_EQ(a.Row(4).EndElevation, 0);
}

// The same four-pipe ring is imported with both decimal characters. Numbers in the file keep their
// point in both passes; what changes is the K text written into the rows.
TEST(ExchangeFileTest, RowsTakeTheNodeDataMaterialsAndDiameters)
{
    const std::string bytes = Header(4, 4, "1") + Node(1, "0", "0") + Node(2, "1") +
                              Node(3, "5.6", "10", ",0.5,\"A\",\"N3\"") + Node(4, "8") + Pipe(1, 2, "0", "2") +
                              Pipe(2, 3, "4", "0") + Pipe(3, 4, "6", "-1") + Pipe(4, 1, "4", "1.5", ",\" 3 \"");
    for (const char* decimal : {".", ","}) {
        SCOPED_TRACE(decimal);
        Applied a(bytes, decimal);
        // 5.65 is the default K-factor that the import itself puts into the project, checked below
        // in SystemData.
        const std::string k = std::string("5") + decimal + "65";
        // K 1 stands for the default K-factor, at both ends of the node.
        EXPECT_EQ(a.Row(1).EndKFactor.trimmed(), k);
        EXPECT_EQ(a.Row(2).BegKFactor.trimmed(), k);
        EXPECT_EQ(a.Row(2).EndKFactor.trimmed(), std::string("5") + decimal + "6");
        EXPECT_EQ(a.Row(1).BegKFactor.trimmed(), "0");
        EXPECT_EQ(a.Row(2).EndNonSprinklerFlow, 0.5f);
        EXPECT_EQ(a.Row(2).EndAreaGroup.trimmed(), "A");
        // Material 0 is the default material 4; a diameter of 0 or less is sized.
        EXPECT_EQ(a.Row(1).Material, 4);
        EXPECT_EQ(a.Row(3).Material, 6);
        EXPECT_EQ(a.Row(1).Diameter, 2.0f);
        EXPECT_EQ(a.Row(1).DiameterGiven, -1);
        for (int i : {2, 3}) {
            EXPECT_EQ(a.Row(i).Diameter, 0.0f);
            EXPECT_EQ(a.Row(i).DiameterGiven, 0);
        }
        // The inflow node marks its end at the begin and at the end of pipes.
        EXPECT_EQ(a.Row(1).BegIsInflow, 1);
        EXPECT_EQ(a.Row(4).EndIsInflow, 1);
        EXPECT_EQ(a.Row(2).BegIsInflow + a.Row(2).EndIsInflow, 0);
        // The blanks around the 3 are ignored, and an empty type group gives 0.
        EXPECT_EQ(a.Row(4).PipeType, 3);
        EXPECT_EQ(a.Row(1).PipeType, 0);
        EXPECT_EQ(a.Row(1).AbsHandle.trimmed(), "2A");
        // The counts become letters in index order, and a count of one is written without its
        // digit, hence the bare C.
        EXPECT_EQ(a.Row(1).StdFittings, "2E3TC");
        EXPECT_EQ(a.Row(1).NonStdFittingLengthWhole, 2);    // 1.5 to the even neighbour
        // 12.5 + 1.5 = 14: the unrounded extra length counts here, although the whole-number field
        // above holds 2.
        EXPECT_FLOAT_EQ(a.Row(1).TotalEquivLength, 14.0f);  // no library sizes: length and the extra length
        EXPECT_EQ(a.Row(1).Active, -1);
        EXPECT_EQ(a.project.SystemData.DefaultPipeMaterial, 4);
        EXPECT_FLOAT_EQ(a.project.SystemData.DefaultKFactor, 5.65f);
        EXPECT_FLOAT_EQ(a.project.SystemData.MaximumAreaPerSprinkler, 130.0f);
        EXPECT_EQ(a.project.CalculationData.DemandMode, -1);
        EXPECT_FLOAT_EQ(a.project.CalculationData.MinHMDPressure, 7.0f);
        EXPECT_EQ(a.project.CalculationData.MaxDiameterForTypeGroup[10], 12.0);
    }
}

// The cases stand on both sides of the steps after 15, 40 and 100 elements. A line of 15 pipes has
// 16 nodes, so the first case would also fail if nodes were counted instead.
TEST(ExchangeFileTest, DampingFollowsTheElementCount)
{
    const struct {
        int elements, initial, minimum;
    } cases[] = {{15, 4, 1}, {16, 8, 4}, {40, 8, 4}, {41, 40, 30}, {100, 40, 30}, {101, 65, 60}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elements);
        Applied a(LineOfPipes(c.elements));
        EXPECT_EQ(a.project.CalculationData.InitialDampingFactor, c.initial);
        EXPECT_EQ(a.project.CalculationData.MinimumDampingFactor, c.minimum);
    }
}

TEST(ExchangeFileTest, TheUnitFactorSwitchesToSIUnlessItIsATwelfthOrZero)
{
    EXPECT_TRUE(ImportSwitchesToSI(0.0254f));
    EXPECT_TRUE(ImportSwitchesToSI(1.0f));
    // The twelfth is narrowed from a double, so the comparison has to recognise the float nearest
    // to 1/12.
    EXPECT_FALSE(ImportSwitchesToSI(static_cast<float>(1.0 / 12.0)));
    EXPECT_FALSE(ImportSwitchesToSI(0.0f));
}

// Rows take the last line of a repeated node and the node table takes the first, so the parsed
// data must keep both lines. Merging them while parsing would break one of the two results.
TEST(ExchangeFileTest, ANodeOnTwoLinesGivesTheRowsTheLaterValuesAndTheTableTheEarlierHandle)
{
    const std::string bytes = Header(3, 1, "1") + Node(1, "0", "0", ",0,\"\",\"H1\"") +
                              Node(2, "5.6", "10", ",0,\"\",\"EARLY\"") + Node(2, "8", "12", ",0,\"\",\"LATE\"") +
                              Pipe(1, 2);
    const ImportData d = Parsed(bytes);
    Applied a(bytes);
    EXPECT_EQ(a.Row(1).EndKFactor.trimmed(), "8");
    EXPECT_EQ(a.Row(1).EndElevation, 12.0f);
    // The table as a build makes it: the first inflow node numbered 10000.
    Project& p = a.project;
    // The table lists the inflow node under InflowNodeNumber, so its real number 1 is needed to
    // find the handle H1.
    p.RealFirstInflowNodeNumber = 1;
    p.NodeCount = 2;
    p.NodeTable[1].NodeNumber = 2;
    p.NodeTable[2].NodeNumber = InflowNodeNumber;
    // Called once the table is filled, because the handles are matched to the node numbers it
    // holds.
    SetImportedNodeHandles(d, p);
    EXPECT_EQ(p.NodeTable[1].AbsHandle.trimmed(), "EARLY");
    EXPECT_EQ(p.NodeTable[2].AbsHandle.trimmed(), "H1");
}

}  // namespace
}  // namespace quella
