// The driver, the page frame and the data preparation.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "calculation/core/calculate_command.h"
#include "engine/engine.h"
#include "engine/headless_run.h"
#include "engine/report_figures.h"
#include "engine/solve_network.h"
#include "project/calculation_results.h"
#include "project/messagesink.h"
#include "project/numbers.h"
#include "project/projectfile.h"
#include "reports/report_frame.h"
#include "reports/report_options.h"
#include "reports/report_sections.h"
#include "reports/report_test_support.h"

namespace {

using namespace quella;
using namespace quella::testing;

// Composes reports from a calculated project and from empty ones, and checks their sections,
// headers, notes and fonts, along with the frame's text helpers and the supply pressure figure.
// The CalculatedReport fixture calculates one project for the whole suite, and its tests share
// that project, state, folder and session. A test that needs other values changes a copy, and
// files written to the shared folder have names of their own, so the tests don't depend on their
// order. The ReportDriver tests start from a bare Project and ProgramState instead.
class CalculatedReport : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The folder comes first because the project is calculated inside it. Plain pointers let
        // the suite's teardown free the objects at once rather than at program exit.
        folder = new ReportFolder;
        project = new Project;
        state = new ProgramState;
        // The same call fills inflowPressure, which the session takes a few lines below, so the
        // session can't be set up earlier.
        ASSERT_TRUE(MakeCalculatedReportProject(*project, *state, folder->path, 6, 10, &inflowPressure));
        session.ProjectFilePath = (folder->path / "Plant.qlw").string();
        session.ProgramFolder = folder->path;
        session.CalculatedThisSession = true;
        session.InflowSupplyPressure = inflowPressure;
    }
    static void TearDownTestSuite()
    {
        delete project;
        delete state;
        // Deleting the folder object also removes the pipe library and the project files the tests
        // wrote there.
        delete folder;
    }
    static inline ReportFolder* folder = nullptr;
    static inline Project* project = nullptr;
    static inline ProgramState* state = nullptr;
    static inline double inflowPressure = 0;
    static inline ReportSession session;
};

TEST_F(CalculatedReport, SectionsInOrderEachOnItsOwnPage)
{
    const Composed r = ComposeForTest(*project, *state, ReportOptions{}, session);
    const auto& b = r.doc.bookmarks;
    // Nine titles for the default options: the pump section is missing because chkInputPumpData is
    // off by default.
    const std::vector<std::string> titles = {"Title Page Reports", "General Project Data", "Input Node Data",
                                             "Input Pipe Data",    "Output Node Group",    "Output Pipe Data",
                                             "Output Sprinkler",   "Output Summary",       "Hydraulic Graph"};
    ASSERT_EQ(b.size(), titles.size());
    for (std::size_t i = 0; i < b.size(); ++i) {
        EXPECT_EQ(b[i].title, titles[i]);
        if (i > 0) {
            EXPECT_GT(b[i].page, b[i - 1].page) << titles[i];
        }
    }
    EXPECT_EQ(b[0].page, 1);
    // The title page has no header; the first page of every section has exactly one.
    EXPECT_EQ(r.doc.PageText(1).find("QUELLA"), std::string::npos);
    for (std::size_t i = 1; i < b.size(); ++i) {
        const std::string page = r.doc.PageText(b[i].page);
        // Equal first and last positions mean the name occurs no more than once. They are equal
        // too when it is absent, so the page number on the next line shows that the header was
        // printed.
        EXPECT_EQ(page.find("QUELLA"), page.rfind("QUELLA")) << titles[i];
        EXPECT_NE(page.find("Page " + std::to_string(b[i].page)), std::string::npos);
    }
}

TEST_F(CalculatedReport, ContinuedPagesRepeatTheHeadings)
{
    const Composed r = ComposeForTest(*project, *state, ReportOptions{}, session);
    // Bookmark 3 is the pipe input and bookmark 4 the section after it. A distance of 2 or more
    // makes sure that the page after the section's first still belongs to the pipe input.
    ASSERT_GE(r.doc.bookmarks[4].page - r.doc.bookmarks[3].page, 2) << "pipe input spans two pages or more";
    const std::string second = r.doc.PageText(r.doc.bookmarks[3].page + 1);
    EXPECT_NE(second.find("Fire Sprinkler Input Data"), std::string::npos);
    EXPECT_NE(second.find("Pipe Input Data (cont'd)"), std::string::npos);
    EXPECT_NE(second.find("Pipe Description"), std::string::npos);
    // The star marks a pipe sized by the calculation, such as the one ending at node 1040, which
    // was given no diameter.
    EXPECT_NE(r.text.find("1.250*"), std::string::npos);
    const std::string note = "* Indicates the pipe section was autosized.";
    // The note may appear once in the whole report, not once a page. The next line rules out the
    // case where both searches find nothing.
    EXPECT_EQ(r.text.find(note), r.text.rfind(note));
    EXPECT_NE(r.text.find(note), std::string::npos);
    // Footer: the file at the left, the date and the fixed clock at the right.
    EXPECT_EQ(r.doc.pages[1].footer, (folder->path / "Plant").string() + ".qlw||Thursday, January 15, 2026, 9:05 AM");
}

TEST_F(CalculatedReport, ComposingChangesNothingAndTwiceGivesTheSameDocument)
{
    const std::filesystem::path before = folder->path / "before.qlw", after = folder->path / "after.qlw";
    QuietMessageSink sink;
    // The project is written out before and after composing, so a change to anything the file
    // carries shows up as a difference in bytes.
    ASSERT_TRUE(WriteProjectFile(*project, *state, before, sink));
    const Composed a = ComposeForTest(*project, *state, ReportOptions{}, session);
    const Composed b = ComposeForTest(*project, *state, ReportOptions{}, session);
    ASSERT_TRUE(WriteProjectFile(*project, *state, after, sink));
    EXPECT_EQ(ReadText(before), ReadText(after));
    // The JSON form compares more than the page texts, which would miss a shift in layout.
    EXPECT_EQ(a.doc.ToJson(), b.doc.ToJson());
}

TEST_F(CalculatedReport, InputsChangedWarnsOnceAndNotesTheTitles)
{
    ProgramState changed = *state;
    // Flags in these records hold -1 for true. The copy keeps the shared state unflagged for the
    // last check here and for other tests.
    changed.InputsChanged = -1;
    const Composed r = ComposeForTest(*project, changed, ReportOptions{}, session);
    // Several sections carry the note in their titles, yet the user is warned a single time for
    // the whole composition.
    EXPECT_EQ(r.warnings, 1);
    EXPECT_NE(r.text.find("General Project Data Report (Inputs may have changed)"), std::string::npos);
    EXPECT_NE(r.text.find("Pipe Input Data (Inputs may have changed)"), std::string::npos);
    EXPECT_NE(r.text.find("Fire Sprinkler Output Summary (Inputs may have changed)"), std::string::npos);
    EXPECT_EQ(ComposeForTest(*project, *state, ReportOptions{}, session).warnings, 0);
}

// A project without a calculation's answers (its network changed since, or
// never calculated) prints its inputs and, for the output sections, one page
// that says to calculate again: no tables of zeros, no calculated figures.
TEST_F(CalculatedReport, WithoutResultsTheOutputSectionsGiveWayToOnePage)
{
    Project cleared = *project;
    ClearCalculationResults(cleared);
    // Both states are asserted first, so the differences below come from the missing answers and
    // not from a project that never had them.
    ASSERT_FALSE(HasCalculationResults(cleared));
    ASSERT_TRUE(HasCalculationResults(*project));
    ProgramState changed = *state;
    changed.InputsChanged = -1;
    const Composed r = ComposeForTest(cleared, changed, ReportOptions{}, session);
    std::vector<std::string> titles;
    for (const auto& b : r.doc.bookmarks) titles.push_back(b.title);
    // The four output sections shrink to one "Output" bookmark, which takes the nine titles of a
    // full report to six.
    EXPECT_EQ(titles, (std::vector<std::string>{"Title Page Reports", "General Project Data", "Input Node Data",
                                                "Input Pipe Data", "Output", "Hydraulic Graph"}));
    // Said on the output page and under the graph, which draws the supply alone.
    for (const auto& b : r.doc.bookmarks)
        if (b.title == "Output" || b.title == "Hydraulic Graph") {
            EXPECT_NE(r.doc.PageText(b.page).find(NoResultsText), std::string::npos) << b.title;
        }
    // These phrases belong to tables and rows of calculated figures, so one of them in the text
    // would mean a section was composed from cleared values.
    for (const char* gone : {"Node Groupings Output Data", "Totals For All Groups", "Output Summary",
                             "Calculated Inflow Residual Pressure", "Calculated System Flow Rate", "Demand Point Data"})
        EXPECT_EQ(r.text.find(gone), std::string::npos) << gone;
    EXPECT_NE(r.text.find("Pipe Input Data (Inputs may have changed)"), std::string::npos);

    // The same changed flag with the answers still in place prints the full output: the missing
    // results bring the substitute page, not the flag.
    const Composed whole = ComposeForTest(*project, changed, ReportOptions{}, session);
    EXPECT_EQ(whole.text.find(NoResultsText), std::string::npos);
    EXPECT_NE(whole.text.find("Demand Point Data"), std::string::npos);
    EXPECT_NE(whole.text.find("Calculated Inflow Residual Pressure"), std::string::npos);
}

TEST_F(CalculatedReport, OpenDataWindowsCommitBeforeTheReportTakesItsCopy)
{
    struct CommittingHost final : QuietReportHost {
        Project* project = nullptr;
        int commits = 0;
        // Stands in for a data window with an unsaved edit by writing straight into the project
        // being reported on.
        void CommitOpenDataWindows() override
        {
            ++commits;
            project->ProjectHeader.Title = "Committed Title";
        }
    };
    Project edited = *project;
    ProgramState changed = *state;
    changed.InputsChanged = -1;
    CommittingHost host;
    // The host writes to the same object that is passed to the composition. The new title can
    // reach the page only if the commit runs before the report takes its copy.
    host.project = &edited;
    const Composed r =
        ComposeForTest(edited, changed, OnlySection(&ReportOptions::chkTitlePage), session, nullptr, &host);
    EXPECT_EQ(host.commits, 1);
    // The title page prints the title in capitals, hence the different case from the text
    // committed.
    EXPECT_NE(r.text.find("COMMITTED TITLE"), std::string::npos);
    // Without changed inputs nothing is committed.
    const Composed quiet =
        ComposeForTest(edited, *state, OnlySection(&ReportOptions::chkTitlePage), session, nullptr, &host);
    EXPECT_EQ(host.commits, 1);
}

TEST_F(CalculatedReport, StoredResultsComeFromTheWorkingCopy)
{
    const std::filesystem::path file = folder->path / "stored.qlw";
    QuietMessageSink sink;
    // The file must be written while the shared project still holds its results, since it serves
    // as the working copy below.
    ASSERT_TRUE(WriteProjectFile(*project, *state, file, sink));
    Project opened;
    ProgramState openedState;
    ASSERT_TRUE(ReadProjectFile(opened, openedState, file, sink));
    // In memory the tables are gone; the working copy still has them.
    opened.NodeCount = 0;
    opened.CalcPipeCount = 0;
    ReportSession stored = session;
    // A session for a project opened from disk: not calculated now, a working copy to read from,
    // and no inflow pressure handed over.
    stored.CalculatedThisSession = false;
    stored.WorkingCopyPath = file;
    stored.InflowSupplyPressure.reset();
    const Composed fromFile =
        ComposeForTest(opened, openedState, OnlySection(&ReportOptions::chkOutputPipeData), stored);
    const Composed live = ComposeForTest(*project, *state, OnlySection(&ReportOptions::chkOutputPipeData), session);
    EXPECT_EQ(fromFile.text, live.text);
    // Reading the stored results must leave the caller's project alone, so its count is still 0
    // afterwards.
    EXPECT_EQ(opened.NodeCount, 0);
}

// "Pipe Input Data" lists one row per active pipe, the rows at the inflow node
// (the fire pump's among them) included, whether the tables were built anew
// for changed inputs or taken as the last calculation left them, and whether
// the project was calculated now or opened with its stored results.
TEST_F(CalculatedReport, PipeInputListsEveryActivePipeWhateverInputsChangedHolds)
{
    const ReportOptions only = OnlySection(&ReportOptions::chkInputPipeData);
    // Takes the note out of the titles, the one difference expected between flagged and unflagged
    // reports. Each pass erases one note and searches again until none is left.
    auto rowsOf = [](std::string text) {
        for (std::string note = " (Inputs may have changed)";;) {
            const auto at = text.find(note);
            if (at == std::string::npos) break;
            text.erase(at, note.size());
        }
        return text;
    };
    const std::filesystem::path file = folder->path / "pipe-input.qlw";
    QuietMessageSink sink;
    ASSERT_TRUE(WriteProjectFile(*project, *state, file, sink));
    Project opened;
    ProgramState openedState;
    ASSERT_TRUE(ReadProjectFile(opened, openedState, file, sink));
    ReportSession stored = session;
    stored.CalculatedThisSession = false;
    stored.WorkingCopyPath = file;

    std::vector<std::string> texts;
    // Two flag values and two sources give four texts, in the order memory and file for 0, then
    // memory and file for -1. A failure at "composition 1" is therefore the opened project with
    // unchanged inputs.
    for (std::int16_t changed : {std::int16_t(0), std::int16_t(-1)}) {
        ProgramState s = *state;
        s.InputsChanged = changed;
        texts.push_back(rowsOf(ComposeForTest(*project, s, only, session).text));
        ProgramState o = openedState;
        o.InputsChanged = changed;
        texts.push_back(rowsOf(ComposeForTest(opened, o, only, stored).text));
    }
    for (std::size_t i = 1; i < texts.size(); ++i) EXPECT_EQ(texts[i], texts[0]) << "composition " << i;
    const std::string& text = texts[0];
    // The pump sits at the inflow node 1; the tables know that node as 10000.
    EXPECT_NE(text.find("\n1\n9\nFire Pump\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("10000"), std::string::npos);
    int active = 0;
    // Rows are numbered from 1. Inactive ones are skipped because the report doesn't have to list
    // them.
    for (int i = 1; i <= project->PipeCount; ++i) {
        const PipeDataRow& r = project->PipeDataRows[i];
        if (r.Active == 0) continue;
        ++active;
        // The line breaks around the two names keep a node 9 from matching the end of a longer
        // name such as 1039.
        EXPECT_NE(text.find("\n" + Trim(r.BegNode) + "\n" + Trim(r.EndNode) + "\n"), std::string::npos)
            << "row " << i << ": " << r.BegNode << "-" << r.EndNode;
    }
    // Six branches of ten sprinklers already make 60, and the pump and riser come on top. The
    // check also keeps the loop from passing on a project with no active rows.
    EXPECT_GT(active, 60);
}

// The Supply-mode inflow row prints what the last solve held at the inflow:
// the program hands it from the Calculate command through the session, the
// command-line tool reads it off the engine; both give the same report.
TEST_F(CalculatedReport, SupplyModeInflowPressureComesFromTheCalculation)
{
    // Supply mode is set on a copy, which both roads below start from, so any difference in their
    // reports comes from how the pressure was handed over.
    Project supply = *project;
    supply.CalculationData.DemandMode = 0;
    supply.CalculationData.SupplyMode = -1;
    supply.CalculationData.InflowResidualPressure[0] = 90;
    // Supply mode sizes nothing.
    for (int i = 1; i <= supply.PipeCount; ++i) {
        PipeDataRow& r = supply.PipeDataRows[i];
        // The pipe to node 1040 was left for the calculation to size, so it gets a fixed diameter
        // here. The pump is passed over because its 0 is not a pipe size.
        if (r.Material != MaterialFirePump && r.DiameterGiven == 0) {
            r.Diameter = 1.25f;
            r.DiameterGiven = -1;
        }
    }
    const ReportOptions summary = OnlySection(&ReportOptions::chkOutputSummary);
    const std::string label = "Specified Residual Pressure At System Inflow Node:";
    // Cuts out the label and the 24 characters after it, enough to hold the printed value. Without
    // the label it returns an empty string, in which the searches below find nothing and so fail.
    auto rowOf = [&](const std::string& text) {
        const auto at = text.find(label);
        return at == std::string::npos ? std::string() : text.substr(at, label.size() + 24);
    };

    // The tool's road.
    Project toolProject = supply;
    ProgramState toolState = *state;
    HeadlessLinks toolLinks;
    Engine toolEngine(toolProject, toolState, toolLinks.links(), folder->path);
    RunCalculateCommand(toolEngine, toolState, toolLinks.progress);
    ASSERT_EQ(toolState.CalculationError, 0) << (toolLinks.messages.texts.empty() ? "" : toolLinks.messages.texts[0]);
    ReportSession toolSession = session;
    // The pressure is read off the solver after the run. Before it, the engine holds no answer for
    // this project.
    toolSession.InflowSupplyPressure = calc::GivenInflowPressure(toolEngine.solver());

    // The program's road: the calculation window's command, then the report
    // windows' session.
    Project programProject = supply;
    ProgramState programState = *state;
    ProjectSession programSession;
    programSession.ProjectFilePath = session.ProjectFilePath;
    HeadlessLinks links;
    Engine engine(programProject, programState, links.links(), folder->path);
    calc::CalculateCommandWindow window;
    // The two addresses point into programSession, so the command itself sets the calculated flag
    // and the pressure that ReportSessionOf then passes on.
    EXPECT_EQ(calc::RunCalculation({engine, programState, links.progress, links.main, links.messages, window,
                                    &programSession.CalculatedThisSession, &programSession.InflowSupplyPressure}),
              calc::CalculateOutcome::Calculated);
    // This has to stop the test on failure, because the value is dereferenced below.
    ASSERT_TRUE(programSession.InflowSupplyPressure.has_value());
    const ReportSession programReport = ReportSessionOf(programSession, folder->path);
    EXPECT_TRUE(programReport.CalculatedThisSession);

    const Composed tool = ComposeForTest(toolProject, toolState, summary, toolSession);
    const Composed program = ComposeForTest(programProject, programState, summary, programReport);
    EXPECT_EQ(program.text, tool.text);
    // The solve's inflow pressure less the pump's constant boost: the 90 entered,
    // which the supply gives before the pump adds its 20.
    const std::string solved = FormatNumber(*programSession.InflowSupplyPressure - 20, "##0.00");
    EXPECT_NE(rowOf(program.text).find(solved), std::string::npos) << rowOf(program.text);
    EXPECT_NE(rowOf(program.text).find("90.00"), std::string::npos) << rowOf(program.text);

    // Without the hand-off the row falls back to the entered pressure.
    ReportSession notHanded = programReport;
    notHanded.InflowSupplyPressure.reset();
    const Composed entered = ComposeForTest(programProject, programState, summary, notHanded);
    EXPECT_NE(rowOf(entered.text).find("90.00"), std::string::npos) << rowOf(entered.text);

    // A failed run leaves the last hand-off alone.
    programProject.CalculationData.InflowResidualPressure[0] = 0;
    const auto before = programSession.InflowSupplyPressure;
    EXPECT_EQ(calc::RunCalculation({engine, programState, links.progress, links.main, links.messages, window,
                                    &programSession.CalculatedThisSession, &programSession.InflowSupplyPressure}),
              calc::CalculateOutcome::Failed);
    // Comparing the optionals covers both cases: the value must not change, and it must not be
    // cleared either.
    EXPECT_EQ(programSession.InflowSupplyPressure, before);
}

TEST(ReportDriver, EveryKeyOffGivesAnEmptyDocumentAndTheGraphAloneItsPage)
{
    Project p;
    ProgramState s;
    ReportOptions o = OnlySection(&ReportOptions::chkHydraulicGraph);
    // Nothing has been entered or calculated in this project, yet the graph section still has to
    // give its page and bookmark.
    const Composed r = ComposeForTest(p, s, o, ReportSession{});
    EXPECT_EQ(r.doc.PageCount(), 1);
    ASSERT_EQ(r.doc.bookmarks.size(), 1u);
    EXPECT_EQ(r.doc.bookmarks[0].title, "Hydraulic Graph");
    EXPECT_NE(r.doc.PageText(1).find("Hydraulic Supply/Demand Graph"), std::string::npos);
}

TEST(ReportDriver, GeneralDataWithoutTitlePageStartsOnPageOneWithItsHeader)
{
    Project p;
    ProgramState s;
    ReportOptions o = OnlySection(&ReportOptions::chkGeneralProjectData);
    // The second section is there to give a later bookmark, so that the page break between the two
    // can be checked.
    o.chkOutputSummary = 1;
    const Composed r = ComposeForTest(p, s, o, ReportSession{});
    ASSERT_EQ(r.doc.bookmarks.size(), 2u);
    EXPECT_EQ(r.doc.bookmarks[0].page, 1);
    // Page 1 goes without a header only when it is the title page. Here an ordinary section comes
    // first and carries one.
    EXPECT_NE(r.doc.PageText(1).find("QUELLA"), std::string::npos);
    EXPECT_GT(r.doc.bookmarks[1].page, r.doc.bookmarks[0].page);
}

// A section outside a table that runs onto a new page goes on there in the
// body font, whatever its size: only the page header's own rows are in the
// header's small font.
TEST(ReportDriver, ASectionRunOntoANewPageOutsideATableGoesOnInTheBodyFont)
{
    // None of these sizes is 8, the header's size, so the font size alone tells header text from
    // body text. Larger fonts also break the page at other places in the sections.
    for (const std::int16_t size : {12, 20, 36}) {
        SCOPED_TRACE("body font " + std::to_string(size) + " pt");
        Project p;
        ProgramState s;
        ReportOptions o = OnlySection(&ReportOptions::chkGeneralProjectData);
        o.chkOutputSummary = 1;
        o.BodyFontSize = size;
        const Composed r = ComposeForTest(p, s, o, ReportSession{});
        ASSERT_GE(r.doc.PageCount(), 2) << "the sections run onto a second page";
        const pagecanvas::FontSpec body{o.BodyFont, static_cast<double>(size), o.BodyFontBold, o.BodyFontItalic};
        int bodyTexts = 0;
        // Starts at index 1, the second page, since only a page that a section runs onto can
        // wrongly keep the header's font.
        for (std::size_t page = 1; page < r.doc.pages.size(); ++page) {
            SCOPED_TRACE("page " + std::to_string(page + 1));
            // The header's rows: its two bold words and the page number, the lowest of them.
            double headerBottom = 0;
            for (const pagecanvas::Item& item : r.doc.pages[page].items)
                if (const auto* t = std::get_if<pagecanvas::TextItem>(&item); t && t->font.size == 8)
                    if (t->text == "QUELLA" || t->text.rfind("Page ", 0) == 0)
                        headerBottom = std::max(headerBottom, t->baseline);
            for (const pagecanvas::Item& item : r.doc.pages[page].items) {
                const auto* t = std::get_if<pagecanvas::TextItem>(&item);
                // Rules and other items without text are passed over, and so is anything level
                // with the header or above it.
                if (!t || t->baseline <= headerBottom) continue;
                EXPECT_NE(t->font.size, 8) << "\"" << t->text << "\" below the header is in its font";
                // The comparison takes in the face, size, bold and italic together, and a match
                // adds 1 to the count.
                bodyTexts += t->font == body;
            }
        }
        // Without this count the loop would also pass on pages that had no text below the header.
        EXPECT_GT(bodyTexts, 0) << "the body font is used after the first page";
    }
}

TEST(ReportOptionsRead, MissingKeysGiveTheDefaultsAndThePumpSectionIsOff)
{
    ReportFolder folder;
    const auto ini = folder.path / "QUELLA.ini";
    // The three keys written differ from their defaults of 1, 1 and 12640511, so the first checks
    // show that the file was read and the later ones that missing keys fall back.
    std::ofstream(ini) << "[ReportOptions]\nchkTitlePage=0\ntxtStartingPageNo=5\nlblMainHeader=255\n";
    INIFileHandler h;
    h.SetAppProfileFileName(ini.string());
    const ReportOptions o = ReadReportOptions(h);
    EXPECT_EQ(o.chkTitlePage, 0);
    EXPECT_EQ(o.StartingPageNumber, 5);
    EXPECT_EQ(o.MainHeaderColor, 255);
    EXPECT_EQ(o.chkInputPumpData, 0);
    EXPECT_EQ(o.chkHydraulicGraph, 1);
    EXPECT_EQ(o.SecondaryHeaderColor, 0xC0FFFF);
    EXPECT_EQ(o.BodyFontSize, 10);
}

TEST(ReportFrame, Primitives)
{
    // An inch is 1440 twips, so a hundredth is 14.4 of them: 638 * 14.4 = 9187.2 gives 9187. The
    // other way 36 / 14.4 = 2.5 gives 2, where rounding halves up would give 3.
    EXPECT_EQ(HundredthsToTwips(638), 9187);
    EXPECT_EQ(TwipsToHundredths(36), 2);
    struct {
        // Letters are taken up to the first character that isn't one: "AB3C" loses its C, and "1A"
        // gives nothing. Case is kept.
        const char* in;
        const char* out;
    } groups[] = {{"ABC", "A, B, C"}, {"A", "A"}, {"AB3C", "A, B"}, {"", ""}, {"1A", ""}, {"ab", "a, b"}};
    for (const auto& g : groups) EXPECT_EQ(JoinGroupLetters(g.in), g.out) << g.in;
    // Both kinds of slash separate folders, whatever the platform, and a bare name comes back
    // unchanged.
    EXPECT_EQ(FileNameFromPath("C:\\Jobs\\Plant.qlw"), "Plant.qlw");
    EXPECT_EQ(FileNameFromPath("/home/u/Plant.qlw"), "Plant.qlw");
    EXPECT_EQ(FileNameFromPath("Plant.qlw"), "Plant.qlw");
    EXPECT_EQ(MediumTimeText({2026, 1, 15, 9, 5}), "9:05 AM");
    EXPECT_EQ(MediumTimeText({2026, 1, 15, 10, 5}), "10:05 AM");
    // Hour 0 prints as 12 AM and hour 13 as 1 PM, while minutes keep two digits.
    EXPECT_EQ(MediumTimeText({2026, 1, 15, 0, 30}), "12:30 AM");
    EXPECT_EQ(MediumTimeText({2026, 1, 15, 13, 0}), "1:00 PM");
    // The value holds no weekday, so the name has to be worked out from the date.
    EXPECT_EQ(LongDateText({2026, 12, 15, 9, 5}), "Tuesday, December 15, 2026");
    // The length of 9 is given because a plain C string would end at the first null. Four letters,
    // two spaces and three nulls go in, and the trailing six are cut.
    EXPECT_EQ(PrintedText(std::string("Name  \0\0\0", 9)), "Name");
}

TEST(ReportFigures, SupplyPressureAtDemand)
{
    SystemDataRecord s;
    s.TestStaticPressure = {60, 0};
    s.TestResidualPressure = {40, 0};
    s.TestFlowRate = {1000, 0};
    s.CalculatedFlowRate = 500;
    // The drop from static to residual is scaled by the flow ratio to the power 1.85: 20 *
    // 0.5^1.85 is about 5.55, which leaves about 54.45 of the 60.
    EXPECT_NEAR(ComputeSupplyPressureAtDemand(s), 60 - 20 * std::pow(0.5, 1.85), 1e-9);
    // The second test gives about 44.45 at the same flow, below the first test's 54.45.
    s.TestStaticPressure[1] = 50, s.TestResidualPressure[1] = 30, s.TestFlowRate[1] = 1000;
    EXPECT_NEAR(ComputeSupplyPressureAtDemand(s), 50 - 20 * std::pow(0.5, 1.85), 1e-9);  // the lower wins
    // A test with no flow can't be scaled to the demand and is left out, so the second one decides
    // alone.
    s.TestFlowRate[0] = 0;                                                               // only test 1 complete
    EXPECT_NEAR(ComputeSupplyPressureAtDemand(s), 50 - 20 * std::pow(0.5, 1.85), 1e-9);
    s.CalculatedFlowRate = 0;
    // At zero flow nothing is lost, so the result is the static pressure of the one test left.
    EXPECT_NEAR(ComputeSupplyPressureAtDemand(s), 50, 1e-9);
    s.TestFlowRate[1] = 0;
    // With no complete test there is no supply to work from, and the result is exactly 0.
    EXPECT_EQ(ComputeSupplyPressureAtDemand(s), 0);
}

}  // namespace
