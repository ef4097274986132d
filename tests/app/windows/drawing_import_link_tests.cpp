// The drawing import's tools on the main window: the exchange file read into a
// new project, and the assignment's message without an import.
#include <gtest/gtest.h>

#include <fstream>

#include "app/windows/drawing_import_link.h"
#include "app/windows/main_window.h"
#include "app_fixture.h"
#include "dwglink/core/assignment.h"
#include "dwglink/testlib/test_import_dwg.h"

namespace quella::testing {
namespace {

using Kind = ScriptedDialogService::Kind;

// A program run with the drawing import joined to its main window. The link is built from parts of
// run, so run is declared first and the destructor releases the link while run is still whole.
struct ImportRun {
    explicit ImportRun(const TempFolder& root) : run(root)
    {
        // The list ends at the event home. Settings, ini path, edition locator and library factory
        // are left at their defaults, which is enough for tests that fire the events themselves or
        // open an exchange file. JoinWithLibraries below fills in the rest.
        link = JoinDrawingImport(*run.main, {run.dialogs, run.project, run.state, run.session, run.pipeLibrary,
                                             std::filesystem::path(run.globals.ProgramFolder), run.eventHome});
        run.main->Show();
        Pump();
    }
    ~ImportRun() { link.reset(); }
    ProgramRun run;
    std::unique_ptr<DrawingImportLink> link;
};

TEST(DrawingImportLink, TheAssignmentWithoutAnImportShowsItsMessage)
{
    TempFolder root;
    ImportRun r(root);
    // Drops whatever starting the program recorded, so the single record expected below can come
    // only from the tool.
    r.run.dialogs.clearRecords();
    r.run.main->DispatchTool("CalculatedSizestoDWG");
    Pump();
    ASSERT_EQ(r.run.dialogs.records().size(), 1u);
    const auto& shown = r.run.dialogs.last();
    EXPECT_EQ(shown.kind, Kind::Message);
    EXPECT_EQ(shown.title, "Cannot assign calculated data");
    EXPECT_EQ(shown.text, AssignErrorText);
    EXPECT_EQ(shown.icon, MessageIcon::Exclamation);
}

// An exchange file with three node rows, N1 to N3, and two pipe rows, P1 and P2. The tests look
// for the same numbers in the project: NodeCount 3, PipeCount 2, and "P1" as the handle of pipe 1.
const char* const TwoPipes =
    "6,3,2,1,0,0\n1,0,0,0,\"\",\"N1\"\n2,0,10,0,\"\",\"N2\"\n3,1,10,0,\"A\",\"N3\"\n"
    "\"PIPE\",\"P1\",1,2,0,2,20,0,1,0,0,0,0,0,0,\"\"\n"
    "\"PIPE\",\"P2\",2,3,4,0,12,0,0,0,1,0,0,0,0,\"\"\n";

// The library's events: the file handed over is read inside the event, with
// the drawing's unit factor; ExportError shows the assignment's message.
TEST(DrawingImportLink, TheLibrarysEventsReadTheHandedOverFileAndReportAnExportError)
{
    TempFolder root;
    ImportRun r(root);
    const auto file = root / "handed.qta";
    // The temporary stream closes at the end of this statement, so the whole file is on disk
    // before the event names it. Keeping the stream in a variable could leave text in its buffer
    // while the reader opens the file.
    std::ofstream(file, std::ios::binary) << TwoPipes;
    r.run.dialogs.clearRecords();
    const EventPasserRef passer = PublicFunctions(r.run.eventHome).CommonEventPasser();
    float factor = 0.0254f;
    std::string path = file.string();
    passer.TriggerFileImportFromAutocad(factor, path);
    Pump();
    for (const auto& rec : r.run.dialogs.records()) EXPECT_NE(rec.kind, Kind::Open);  // nothing asked
    EXPECT_EQ(r.run.project.PipeCount, 2);
    // The unit system follows from the factor handed over with the event, so this shows that the
    // factor arrived along with the path.
    EXPECT_EQ(r.run.state.UnitSystem, 1);
    r.run.dialogs.clearRecords();
    // No Pump follows, so the message must be shown before the trigger returns, not from a posted
    // event.
    passer.TriggerExportError();
    ASSERT_EQ(r.run.dialogs.records().size(), 1u);
    EXPECT_EQ(r.run.dialogs.last().title, "Cannot assign calculated data");
}

TEST(DrawingImportLink, TheToolReadsTheChosenFileIntoANewProject)
{
    TempFolder root;
    ImportRun r(root);
    const auto file = root / "plant.qta";
    std::ofstream(file, std::ios::binary) << TwoPipes;
    r.run.dialogs.clearRecords();
    // The scripted service gives this path as the answer to the file dialog that the tool opens.
    r.run.dialogs.queueFile(file.string());
    r.run.main->DispatchTool("ToolOpenAutocadDatafile");
    Pump();
    // Guards front() below. The count is left open, because the import may show more after the
    // file dialog; what matters is that the dialog comes first.
    ASSERT_FALSE(r.run.dialogs.records().empty());
    const auto& open = r.run.dialogs.records().front();
    EXPECT_EQ(open.kind, Kind::Open);
    EXPECT_EQ(open.title, "Open Autocad File...");
    EXPECT_EQ(open.filter, "Autocad File (*.qta)|*.qta");
    EXPECT_EQ(r.run.project.PipeCount, 2);
    // Pipe rows count from 1, so row 2 is P2. The text of the exchange file holds no 5.65, which
    // means the value is worked out during the import and not copied from the file.
    EXPECT_EQ(r.run.project.PipeDataRows[2].EndKFactor.trimmed(), "5.65");
    EXPECT_EQ(r.run.project.PipeDataRows[1].AbsHandle.trimmed(), "P1");
    EXPECT_EQ(r.run.project.NodeCount, 3);
    // Once the import is over, the link must not go on naming an exchange file.
    EXPECT_TRUE(r.link->State().exchangeFile.empty());
}

// The library's import as the main window calls it, with the projects folder.
void CallLibrary(TestImportDwg& library, const TempFolder& root)
{
    // The arguments are named variables with neutral starting values: a factor of 0, an empty
    // exchange path, all options off and a tag factor of 1. The folder ends in a slash, and the
    // library puts its exchange file there.
    std::string drawing = (root / "plant.dwg").string(), exchange, folder = root.Path().string() + "/", deci = ".";
    float factor = 0, tag = 1;
    bool colors = false, diameters = false, ns = false, fittings = false, reposition = false;
    // Fifty-one places let the descriptions use indices 1 to 50, with index 0 left empty.
    std::vector<std::string> descriptions(51);
    library.FileImportFromDWG(drawing, factor, exchange, colors, diameters, ns, fittings, tag, reposition, folder,
                              descriptions, deci);
}

// The hand-off end to end with the stand-in library: its status events drive
// the progress window, the exchange file is read inside FileImportFromAutocad
// and is gone afterwards.
TEST(DrawingImportLink, TheLibrarysImportFillsTheProjectInsideTheEventAndDeletesTheFile)
{
    TempFolder root;
    ImportRun r(root);
    r.run.dialogs.clearRecords();
    const EventPasserRef passer = PublicFunctions(r.run.eventHome).CommonEventPasser();
    TestImportDwg library(passer, r.run.state, TwoPipes, 0.0254f);
    std::vector<std::string> seen;  // what the progress window showed after each status event
    // Runs after each status event and records what a user would see then: "hidden", or text and
    // value joined, as in "Reading piping objects|100". The last entry therefore shows the window
    // still up at the last status event.
    library.afterStatusEvent = [&] {
        ProgressWindow& p = r.run.main->Progress();
        seen.push_back(p.Visible() ? p.StatusText() + "|" + std::to_string(static_cast<int>(p.Value())) : "hidden");
    };
    CallLibrary(library, root);
    Pump();
    EXPECT_TRUE(library.handedOver);
    ASSERT_GE(seen.size(), 5u);
    EXPECT_EQ(seen.back(), "Reading piping objects|100");
    EXPECT_FALSE(r.run.main->Progress().Visible());  // StatusUnload before the hand-over
    EXPECT_EQ(r.run.project.PipeCount, 2);
    EXPECT_EQ(r.run.project.PipeDataRows[1].AbsHandle.trimmed(), "P1");
    EXPECT_EQ(r.run.state.UnitSystem, 1);  // the drawing's factor reached the reader
    // Exact comparison of floats works here because the same value is passed along with no
    // arithmetic in between.
    EXPECT_EQ(r.link->State().unitFactor, 0.0254f);
    // The name is checked before the file's absence, so the next line cannot pass merely because
    // the library wrote somewhere else.
    EXPECT_EQ(library.writtenFile, (root / "QuellaImport1.qta").string());
    EXPECT_FALSE(std::filesystem::exists(library.writtenFile));
    for (const auto& rec : r.run.dialogs.records()) EXPECT_NE(rec.kind, Kind::Open);
}

// Cancel in the progress window between two status events ends the import:
// nothing is handed over and the open project stays as it was.
TEST(DrawingImportLink, CancelInTheProgressWindowEndsTheLibrarysImport)
{
    TempFolder root;
    ImportRun r(root);
    // Marks the open project with one pipe starting at node 77. An import that went through would
    // leave two pipes instead, so both values show whether the project was touched.
    r.run.project.PipeDataRows[1].BegNode = "77";
    r.run.project.PipeCount = 1;
    // Starts from 0, so the 1 found at the end comes from the click on Cancel.
    r.run.state.CalculationCancelled = 0;
    const EventPasserRef passer = PublicFunctions(r.run.eventHome).CommonEventPasser();
    TestImportDwg library(passer, r.run.state, TwoPipes, 1.0f / 12);
    int events = 0;
    library.afterStatusEvent = [&] {
        // Cancels from inside the second status event, while the library is still running. The
        // count of exactly 2 afterwards proves that the library raised no further status event
        // once it was cancelled.
        if (++events == 2) r.run.main->Progress().ClickCancel();
    };
    CallLibrary(library, root);
    Pump();
    EXPECT_EQ(events, 2);
    EXPECT_EQ(r.run.state.CalculationCancelled, 1);
    EXPECT_FALSE(library.handedOver);
    EXPECT_FALSE(r.run.main->Progress().Visible());
    EXPECT_EQ(r.run.project.PipeCount, 1);
    EXPECT_EQ(r.run.project.PipeDataRows[1].BegNode, "77");
    EXPECT_FALSE(std::filesystem::exists(root / "QuellaImport1.qta"));
}

// Creates the stand-in library for every edition.
struct TestLibraries final : ImportDwgFactory {
    // One shared object is returned for every call, so a test can look into it after the import.
    // Tests that expect no call leave it null.
    std::shared_ptr<TestImportDwg> library;
    // Mutable because CreateImportDwg is const and still has to note each edition it was asked
    // for.
    mutable std::vector<long> created;
    std::shared_ptr<IImportDwg> CreateImportDwg(long edition) const override
    {
        created.push_back(edition);
        return library;
    }
};

std::unique_ptr<DrawingImportLink> JoinWithLibraries(ProgramRun& run, const TempFolder& root,
                                                     const DrawingProgramLocator& locator,
                                                     const ImportDwgFactory& libraries)
{
    // The locator and the factory are passed by address, so they must outlive the link. Callers
    // declare both before it, and reset the link at the end of the test.
    auto link = JoinDrawingImport(*run.main, {run.dialogs, run.project, run.state, run.session, run.pipeLibrary,
                                              std::filesystem::path(run.globals.ProgramFolder), run.eventHome,
                                              &run.settings, (root / "QUELLA.ini").string(), &locator, &libraries});
    run.main->Show();
    Pump();
    return link;
}

// The edition's OK end to end: the drawing dialog, the library's 12 arguments
// with the 51 descriptions, the project filled inside the event.
TEST(DrawingImportLink, SelectionMadeCallsTheLibraryWithItsArguments)
{
    TempFolder root;
    ProgramRun run(root);
    UnavailableDrawingProgramLocator locator;
    TestLibraries libraries;
    // Needs the event passer and the state of this run, so it is created after run and before the
    // link is joined.
    libraries.library = std::make_shared<TestImportDwg>(PublicFunctions(run.eventHome).CommonEventPasser(), run.state,
                                                        TwoPipes, 1.0f / 12);
    auto link = JoinWithLibraries(run, root, locator, libraries);
    run.dialogs.clearRecords();
    // The blanks around the path are deliberate: the library must receive the name without them,
    // as the filename check below shows.
    run.dialogs.queueFile("  " + (root / "plant.dwg").string() + " ");
    // Edition numbers count from 0 here, so 2 stands for the third edition, AutoCAD MEP 2008,
    // which names the dialog and its filter.
    link->SelectionMade(2);
    Pump();
    ASSERT_FALSE(run.dialogs.records().empty());
    const auto& open = run.dialogs.records().front();
    EXPECT_EQ(open.kind, Kind::Open);
    EXPECT_EQ(open.title, "Open AutoCAD MEP 2008 Drawing...");
    EXPECT_EQ(open.filter, "AutoCAD MEP 2008 Drawing (*.dwg)|*.dwg");
    EXPECT_EQ(libraries.created, std::vector<long>{2});
    const TestImportDwg& lib = *libraries.library;
    ASSERT_EQ(lib.importCalls, 1);
    EXPECT_EQ(lib.lastImport.filename, (root / "plant.dwg").string());
    EXPECT_EQ(lib.lastImport.projectsDirectory, run.session.ProjectFolder);
    EXPECT_EQ(lib.lastImport.deciChar, run.state.DecimalChar);
    ASSERT_EQ(lib.lastImport.descriptions.size(), 51u);
    EXPECT_TRUE(lib.lastImport.descriptions[0].empty());
    // Each description is exactly 30 characters long, so a shorter text has to arrive filled up to
    // that width.
    for (int m = 1; m <= 50; ++m) EXPECT_EQ(lib.lastImport.descriptions[m].size(), 30u) << m;
    EXPECT_TRUE(lib.handedOver);
    EXPECT_EQ(run.project.PipeCount, 2);
    EXPECT_FALSE(std::filesystem::exists(lib.writtenFile));
    link.reset();
}

// Cancel in the drawing file dialog calls no library.
TEST(DrawingImportLink, ACancelledDrawingDialogCallsNoLibrary)
{
    TempFolder root;
    ProgramRun run(root);
    UnavailableDrawingProgramLocator locator;
    TestLibraries libraries;
    auto link = JoinWithLibraries(run, root, locator, libraries);
    // Answers the file dialog with Cancel. The factory holds no library in this test, and none is
    // needed because it must not be asked.
    run.dialogs.queueFileCancel();
    link->SelectionMade(3);
    Pump();
    EXPECT_TRUE(libraries.created.empty());
    link.reset();
}

// Cancel at the save question comes before the library: nothing is called
// and the project stays open.
TEST(DrawingImportLink, CancelAtTheSaveQuestionCallsNoLibrary)
{
    TempFolder root;
    ProgramRun run(root);
    UnavailableDrawingProgramLocator locator;
    TestLibraries libraries;
    auto link = JoinWithLibraries(run, root, locator, libraries);
    // The save question needs an open project with changes, so one is created here and then marked
    // as changed through InputsChanged.
    run.main->Files().FileNew();
    Pump();
    ASSERT_TRUE(run.session.ProjectOpen);
    run.state.InputsChanged = -1;
    run.dialogs.clearRecords();
    // Both answers are queued beforehand: a drawing for the file dialog and Cancel for the save
    // question. A missing library call is thus due to the second answer, not to a lack of a
    // drawing.
    run.dialogs.queueFile((root / "plant.dwg").string());
    run.dialogs.queueMessage(MsgResult::Cancel);
    link->SelectionMade(3);
    Pump();
    bool asked = false;
    // Searches all the records, since the question need not be the first or the last thing shown.
    for (const auto& rec : run.dialogs.records()) asked = asked || rec.title == "Project has changed";
    EXPECT_TRUE(asked);
    EXPECT_TRUE(libraries.created.empty());
    EXPECT_TRUE(run.session.ProjectOpen);
    // The cancel must not stay behind in the session, where it could affect a later command.
    EXPECT_FALSE(run.session.SaveCancelled);
    link.reset();
}

}  // namespace
}  // namespace quella::testing
