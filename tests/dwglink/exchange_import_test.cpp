// The exchange file command: read whole before File New, nothing changed by a
// damaged file or a cancelled question, and the imported project's tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dwglink/core/exchange_import.h"

namespace quella {
namespace {

// Runs the exchange file import on text held in memory and checks the project, the unit system and
// the messages afterwards. ImportRun holds the project, the state and the answers a user would
// give; Go connects them to the command's hooks, which count or list their calls except for the
// plain file read. The tests vary the text, the answers and the unit factor. An ImportRun keeps
// its state between calls to Go, so a second import starts from what the first one left.
const std::string TwoPipes =
    "6,3,2,1,0,0\n"
    "1,0,0,0,\"\",\"N1\"\n"
    "2,0,10,0,\"\",\"N2\"\n"
    "3,1,10,0,\"A\",\"N3\"\n"
    "\"PIPE\",\"P1\",1,2,0,2,20,0,1,0,0,0,0,0,0,\"\"\n"
    "\"PIPE\",\"P2\",2,3,4,0,12,0,0,0,1,0,0,0,0,\"\"\n";

struct ImportRun {
    Project project;
    ProgramState state;
    PipeLibrary library;
    DrawingImportState import;
    std::vector<std::string> shown, asked;
    std::string file = TwoPipes;
    bool fileNewAnswer = true;
    int fileNews = 0, importedCalls = 0;
    std::optional<std::string> chosen = std::string("/projects/plant.qta");

    ImportRun()
    {
        // Serves as a marker: if 77 is still there after a run, the open project was not replaced.
        project.PipeDataRows[1].BegNode = "77";  // the open project's first row
        project.PipeCount = 1;
    }

    ExchangeImportOutcome Go()
    {
        ExchangeImportHooks h;
        h.chooseFile = [this] {
            asked.push_back("Open Autocad File...");
            return chosen;
        };
        h.readFile = [this](const std::string&) { return std::optional<std::string>(file); };
        h.inform = [this](const std::string& t) { shown.push_back(t); };
        h.fileNew = [this] {
            // Counted before the answer is looked at, so a refused save question still shows as
            // one call.
            ++fileNews;
            if (!fileNewAnswer) return false;
            // Reached only on a yes. On a no the project stays as it was, as the cancelled case
            // checks.
            project = Project{};  // what File New leaves
            return true;
        };
        h.imported = [this] { ++importedCalls; };
        return ImportExchangeFile(import, project, state, library, std::filesystem::temp_directory_path(), h);
    }
};

TEST(ExchangeImportTest, AnImportFillsRowsNodeTableAndHandles)
{
    ImportRun r;
    r.import.exchangeFile = "/projects/handed.qta";
    r.import.unitFactor = static_cast<float>(1.0 / 12.0);
    ASSERT_EQ(r.Go(), ExchangeImportOutcome::Imported);
    EXPECT_TRUE(r.asked.empty());  // the handed-over file is read without asking
    // The path is used up by the import; if it stayed, the second run below would not ask for a
    // file.
    EXPECT_TRUE(r.import.exchangeFile.empty());
    EXPECT_EQ(r.state.UnitSystem, 0);
    EXPECT_EQ(r.importedCalls, 1);
    EXPECT_EQ(r.project.PipeCount, 2);
    EXPECT_EQ(r.project.PipeDataRows[1].BegIsInflow, 1);
    EXPECT_EQ(r.project.PipeDataRows[2].EndKFactor.trimmed(), "5.65");
    ASSERT_EQ(r.project.NodeCount, 3);
    for (int t = 1; t <= 3; ++t) {
        const NodeRecord& n = r.project.NodeTable[t];
        // The inflow node stands in the table under InflowNodeNumber, with its real number kept in
        // the project. Putting that number back lets each row be matched to its handle, as node 2
        // to N2, whatever the table's order.
        const int real = n.NodeNumber == InflowNodeNumber ? r.project.RealFirstInflowNodeNumber : n.NodeNumber;
        EXPECT_EQ(n.AbsHandle.trimmed(), "N" + std::to_string(real));
    }
    // The next use of the tool asks for a file.
    r.file = TwoPipes;
    r.Go();
    EXPECT_EQ(r.asked.size(), 1u);
}

TEST(ExchangeImportTest, ADamagedFileOrACancelChangesNothing)
{
    const struct {
        const char* what;
        std::string file;
        bool cancelDialog, cancelSave;
        ExchangeImportOutcome outcome;
        int fileNews;
        const char* message;
    } cases[] = {
        // Cut inside the third node line, which still reads as a line without
        // a handle: the elements are missing from line 5 on.
        {"truncated", TwoPipes.substr(0, 60), false, false, ExchangeImportOutcome::NotRead, 0,
         "The drawing exchange file could not be read (line 5).  Nothing was imported."},
        {"too many pipes", "6,0,1001,1,0,0\n", false, false, ExchangeImportOutcome::NotRead, 0,
         "The number of pipes in this file exceeds the maximum number of pipe sections (1000).  The file was not "
         "loaded."},
        {"dialog cancelled", TwoPipes, true, false, ExchangeImportOutcome::Cancelled, 0, nullptr},
        {"save question cancelled", TwoPipes, false, true, ExchangeImportOutcome::Cancelled, 1, nullptr},
    };
    // Each case gets a fresh ImportRun, so calls and messages do not add up across cases.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ImportRun r;
        r.file = c.file;
        if (c.cancelDialog) r.chosen = std::nullopt;
        r.fileNewAnswer = !c.cancelSave;
        // A metric factor, which would set UnitSystem to 1 on a completed import; finding 0 below
        // therefore shows that the state was left alone too.
        r.import.unitFactor = 0.0254f;
        EXPECT_EQ(r.Go(), c.outcome);
        // A bad file is refused before File New is asked, hence 0; only the cancelled save
        // question gets that far, hence 1.
        EXPECT_EQ(r.fileNews, c.fileNews);
        EXPECT_EQ(r.project.PipeDataRows[1].BegNode, "77");
        EXPECT_EQ(r.project.PipeCount, 1);
        EXPECT_EQ(r.state.UnitSystem, 0);
        EXPECT_EQ(r.importedCalls, 0);
        // A null message stands for a cancel, which must end without telling the user anything.
        if (c.message) {
            ASSERT_EQ(r.shown.size(), 1u);
            EXPECT_EQ(r.shown[0], c.message);
        } else {
            EXPECT_TRUE(r.shown.empty());
        }
    }
}

TEST(ExchangeImportTest, AMetricDrawingSwitchesTheDisplayToSI)
{
    ImportRun r;
    r.import.unitFactor = 0.0254f;
    ASSERT_EQ(r.Go(), ExchangeImportOutcome::Imported);
    EXPECT_EQ(r.state.UnitSystem, 1);
}

}  // namespace
}  // namespace quella
