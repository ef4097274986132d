// A stored project calculated without windows: the same records every time, and
// a failed calculation that leaves the file as it was.
#include <fstream>
#include <functional>
#include <iterator>

#include "engine/fixture.h"
#include "headless_run.h"
#include "project/projectfile.h"
#include "standin_solve.h"

namespace quella::testing {
namespace {

// A file that cannot be opened gives an empty string, not an error; binary mode keeps line ends
// from being translated.
std::string Bytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// One folder serves both as the program folder holding the pipe library and as the place for the
// project files. Its member initialiser runs before the constructor body, which clears leftovers
// before it writes the library; the destructor removes everything.
class HeadlessTest : public ::testing::Test {
public:
    HeadlessTest()
    {
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        WriteTestLibrary(folder);
    }
    ~HeadlessTest() override { std::filesystem::remove_all(folder); }

    // The path comes back even when the write fails, because EXPECT records the failure and goes
    // on.
    std::filesystem::path Store(const Project& project, const std::string& name)
    {
        ProgramState state;
        state.InputsChanged = -1;
        QuietMessageSink sink;
        EXPECT_TRUE(WriteProjectFile(project, state, folder / name, sink));
        return folder / name;
    }

    std::filesystem::path folder = EngineTest::MakeFolder();
};

TEST_F(HeadlessTest, AStoredProjectGivesTheSameRecordsTwice)
{
    Project project;
    MakeTreeProject(project, 4, 6, true);
    const auto file = Store(project, "tree.qlw");
    for (const char* solver : {"stand-in", "network solve"}) {
        SCOPED_TRACE(solver);
        // An empty NetworkSolve tests false in CalculateStoredProject, so the second pass runs the
        // engine's own solve.
        const NetworkSolve solve = std::string(solver) == "stand-in" ? NetworkSolve(StandInSolve) : NetworkSolve();
        const HeadlessResult a = CalculateStoredProject(file, folder, solve);
        const HeadlessResult b = CalculateStoredProject(file, folder, solve);
        // Checked before the comparison: two failed reads would both give error 0 and no records,
        // and so compare as equal.
        ASSERT_TRUE(a.read);
        EXPECT_EQ(a.calculationError, 0) << ::testing::PrintToString(a.messages);
        // Four lines of six heads make 1 + 4 * 7 = 29 rows, so 30 slots with the unused slot 0.
        EXPECT_EQ(a.results.size(), std::size_t(project.PipeCount) + 1);
        EXPECT_EQ(CompareResults(a.results, b.results), "");
        // Every section has a record, the inflow section first.
        if (a.results.size() > 1) {
            EXPECT_EQ(a.results[1].ResultBegNode, 1);
        }
    }
}

TEST_F(HeadlessTest, AFailedRunLeavesTheFileBytesAsTheyWere)
{
    Project project;
    MakeTreeProject(project, 2, 3, false);
    const auto good = Store(project, "good.qlw");
    // A calculated project, so that there are results to keep.
    Project calculated;
    ProgramState calculatedState;
    ASSERT_EQ(CalculateStoredProject(good, folder, StandInSolve, &calculated, &calculatedState).calculationError, 0);
    calculatedState.InputsChanged = -1;  // then edited
    QuietMessageSink sink;
    ASSERT_TRUE(WriteProjectFile(calculated, calculatedState, folder / "calculated.qlw", sink));
    const std::string before = Bytes(folder / "calculated.qlw");

    const struct {
        const char* what;
        NetworkSolve solve;
        std::function<void(Project&)> edit;
    } cases[] = {
        {"too many iterations",
         [](SolverContext& c, const std::function<int()>& size) {
             StandInSolve(c, size);
             c.host.ShowMessage("Maximum Iterations Exceeded");
             c.state.CalculationError = 1;
         },
         nullptr},
        {"refused check", NetworkSolve(StandInSolve), [](Project& p) { p.PipeDataRows[3].Length = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::path file = folder / "calculated.qlw";
        std::string expected = before;
        if (c.edit) {
            // The edit is part of the stored file, so this case needs its own reference bytes. Row
            // 3 is the first head pipe of the first line, after the riser and a piece of cross
            // main.
            Project edited = calculated;
            c.edit(edited);
            ASSERT_TRUE(WriteProjectFile(edited, calculatedState, folder / "edited.qlw", sink));
            file = folder / "edited.qlw";
            expected = Bytes(file);
        }
        Project after;
        ProgramState afterState;
        // after and afterState are filled although the run fails, since copying them out depends
        // only on the read. Writing them again shows whether the failed run changed anything that
        // is stored.
        const HeadlessResult r = CalculateStoredProject(file, folder, c.solve, &after, &afterState);
        EXPECT_EQ(r.calculationError, 1);
        ASSERT_FALSE(r.messages.empty());
        // Removed so that the previous case's file cannot be taken for this one's.
        std::filesystem::remove(folder / "again.qlw");
        ASSERT_TRUE(WriteProjectFile(after, afterState, folder / "again.qlw", sink));
        const std::string again = Bytes(folder / "again.qlw");
        // Stops at the first unequal byte, or at the shorter size when one file is the beginning
        // of the other, which the printed sizes then show. Records are counted from 1 and bytes
        // within them from 0.
        std::size_t at = 0;
        while (at < again.size() && at < expected.size() && again[at] == expected[at]) ++at;
        EXPECT_TRUE(again == expected) << "first difference in record " << at / ProjectRecordLength + 1 << " at byte "
                                       << at % ProjectRecordLength << " (sizes " << again.size() << ", "
                                       << expected.size() << ")";
    }
}

// A node number with a fraction, as only a read file holds it, is refused by
// name before anything calculates: a head renamed 1.5 would otherwise drop out
// of the tables silently, and a renamed inflow node give a false reason.
TEST_F(HeadlessTest, AFractionalNodeNumberInTheFileIsRefusedNamingThePipe)
{
    Project project;
    MakeTreeProject(project, 3, 4, false);
    struct Case {
        int row;
        bool end;
    };
    // The last head of the first line (row 6, 1034), then the inflow node (row 1, 1).
    for (const Case c : {Case{6, true}, Case{1, false}}) {
        // A fresh copy for each case, so that only one node is wrong at a time.
        Project changed = project;
        PipeDataRow& r = changed.PipeDataRows[std::size_t(c.row)];
        (c.end ? r.EndNode : r.BegNode) = "1.5";
        const HeadlessResult result = CalculateStoredProject(Store(changed, "fraction.qlw"), folder);
        ASSERT_TRUE(result.read);
        EXPECT_EQ(result.calculationError, 1) << c.row;
        ASSERT_FALSE(result.messages.empty()) << c.row;
        // The refusal has to be the first message, so another complaint shown ahead of it fails
        // the test.
        EXPECT_EQ(result.messages.front(), "Pipe " + std::to_string(c.row) +
                                               " contains a node 1.5, which is not allowed.  Nodes must be a "
                                               "number from 1 to 9999.");
    }
}

}  // namespace
}  // namespace quella::testing
