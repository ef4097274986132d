// The print preview window and File > Print on a calculated fixture, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPrinter>

#include <fstream>

#include <unistd.h>

#include "engine/engine.h"
#include "engine/headless_run.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/qt_test_app.h"
#include "platform/forms/screen.h"
#include "platform/pagecanvas/qt/page_view.h"
#include "reports/report_test_support.h"
#include "reports/windows/preview_window.h"
#include "reports/windows/report_options_window.h"
#include "reports/windows/report_window_fixture.h"
#include "services/color_handler.h"
#include "units/dimso_server.h"

namespace {

using namespace quella;
using namespace quella::testing;

// Runs the preview on a calculated project of 6 branches with 10 each, large enough for a report
// of several pages. It adds a unit server and a working calculate link to what the shared fixture
// provides.
class PreviewTest : public ReportWindowFixture {
protected:
    void SetUp() override { MakeProject(6, 10); }
    // Hides the base Context rather than overriding it, so the tests here get this one by name
    // lookup. The links capture this, so a context must not be used after its fixture is gone.
    ReportWindowsContext Context()
    {
        ReportWindowsContext c = ReportWindowFixture::Context(
            DimsoServer::Create(QUELLA_SOURCE_DATA_DIR), std::filesystem::path(QUELLA_SOURCE_DATA_DIR) / "DIMSO.UNT");
        // Each call builds a fresh engine on the same project and state that the context hands to
        // the windows, so a recompose afterwards works from recalculated data. The counter shows
        // how often a window asked for it.
        c.links.calculate = [this] {
            ++calculations;
            HeadlessLinks links;
            Engine engine(project, state, links.links(), folder.path);
            RunCalculateCommand(engine, state, links.progress);
        };
        return c;
    }
    int calculations = 0;
};

// With a label colour of the user's own in [Colors]: Report Options shows it
// always, the preview only while the user has not last asked for the default colours.
TEST_F(PreviewTest, TheReportWindowsTakeTheLabelColourAsTheyLoad)
{
    // The temporary stream closes at the end of this statement, so the file is complete before
    // SetUp reads it. Red is the low byte of a stored colour, hence 192 is QColor(192, 0, 0).
    std::ofstream(IniPath()) << "[Colors]\nlblDefault=192\n";
    const QColor own(192, 0, 0);
    for (const bool showDefault : {false, true}) {
        // ColorHandler takes the flag by reference, so it needs a variable that can change and
        // that outlives the handler; the const loop value would not do.
        bool flag = showDefault;
        ColorHandler colors(flag);
        colors.SetUp(ini);
        ReportWindowsContext ctx = Context();
        ctx.links.colors = &colors;
        ReportService service(ctx);
        // Reads the colour in the label's own foreground role, because a label on a tool bar draws
        // with another role than one on a plain window.
        const auto labelColour = [](forms::Form& f, const char* name) {
            auto* label = f.widget()->findChild<QLabel*>(QString::fromLatin1(name));
            return label ? label->palette().color(label->foregroundRole()) : QColor();
        };
        PreviewWindow preview(service);
        preview.Open();
        // With the flag false the preview label must have the user's colour, with it true it must
        // not. The options window below expects the user's colour in both passes.
        EXPECT_EQ(labelColour(preview.form(), "lblZoom") == own, !showDefault) << showDefault;
        preview.form().unload();
        ReportOptionsWindow options(service, {});
        options.Open(nullptr);
        EXPECT_EQ(labelColour(options.form(), "lblInstructions"), own) << showDefault;
        options.Close();
    }
}

TEST_F(PreviewTest, OpensOnPageOneAndTheReportBoxJumpsToASection)
{
    ReportWindowsContext ctx = Context();
    ReportService service(ctx);
    PreviewWindow w(service);
    w.Open();
    EXPECT_EQ(w.form().Caption(), "Print Preview...");
    EXPECT_EQ(w.ShownPage(), 1);
    EXPECT_EQ(w.Zoom(), 100);
    EXPECT_EQ(w.PageBoxText(), "1");
    const auto sections = w.ReportBoxList();
    ASSERT_FALSE(sections.empty());
    EXPECT_EQ(sections.front(), "Title Page Reports");
    // ChooseReport takes a position in the Report box, and that position depends on which sections
    // the options switch on. The title is therefore looked up instead of fixing a number.
    const auto summary = std::find(sections.begin(), sections.end(), "Output Summary");
    ASSERT_NE(summary, sections.end());
    w.ChooseReport(static_cast<int>(summary - sections.begin()));
    EXPECT_NE(w.PageText().find("Fire Sprinkler Output Summary"), std::string::npos);
    EXPECT_EQ(w.PageBoxText(), std::to_string(w.ShownPage()));
    EXPECT_TRUE(w.ToolEnabled("ToolNextPage"));  // the graph follows the summary
    w.ChooseReport(static_cast<int>(sections.size()) - 1);
    EXPECT_EQ(sections.back(), "Hydraulic Graph");
    EXPECT_NE(w.PageText().find("Hydraulic Supply/Demand Graph"), std::string::npos);
    EXPECT_FALSE(w.ToolEnabled("ToolNextPage"));  // the graph is the last page
    // An optional picture for looking at by eye, written when the variable names a file. It comes
    // after the expectations, so the new size and section cannot disturb them.
    if (const char* shot = std::getenv("QUELLA_PREVIEW_SHOT")) {
        w.form().widget()->resize(1100, 900);
        w.ChooseReport(1);
        w.form().widget()->grab().save(shot);
    }
}

// The Report box names the section of the page shown, however the page was reached.
TEST_F(PreviewTest, TheReportBoxNamesTheSectionOfThePageShown)
{
    ReportWindowsContext ctx = Context();
    ReportService service(ctx);
    PreviewWindow w(service);
    w.Open();
    const auto& marks = w.Document()->bookmarks;
    // The last step picks marks[4], which needs at least five bookmarks.
    ASSERT_GT(marks.size(), 4u);
    // The last bookmark that starts on or before the page wins, which relies on bookmarks being in
    // page order. With marks on pages 1, 2 and 4, page 3 belongs to the one on page 2; of two
    // marks on one page the later counts.
    auto sectionOf = [&](int page) {
        std::string title = marks.front().title;
        for (const auto& b : marks)
            if (b.page <= page) title = b.title;
        return title;
    };
    EXPECT_EQ(w.ReportBoxText(), "Title Page Reports");
    // Stops one short of the page count because each pass looks at the page after its own number:
    // a report of 5 pages takes four clicks and shows pages 2 to 5.
    for (int page = 1; page < w.Document()->PageCount(); ++page) {
        w.ClickTool("ToolNextPage");
        ASSERT_EQ(w.ShownPage(), page + 1);
        EXPECT_EQ(w.ReportBoxText(), sectionOf(page + 1)) << "page " << page + 1;
    }
    // Two more ways to move: typing 3 in the page box, then the page-up key, which goes back to 2.
    w.ChoosePage("3");
    EXPECT_EQ(w.ReportBoxText(), sectionOf(3));
    w.PageKey(false);
    EXPECT_EQ(w.ReportBoxText(), sectionOf(2));
    w.ChooseReport(4);
    EXPECT_EQ(w.ReportBoxText(), marks[4].title);
}

TEST_F(PreviewTest, StartingPageThreeIsShownAsOneAndPreviousStopsThere)
{
    // Has to be in the settings file before the window opens and composes.
    Options("txtStartingPageNo=3\n");
    ReportWindowsContext ctx = Context();
    ReportService service(ctx);
    PreviewWindow w(service);
    w.Open();
    // ShownPage counts pages of the whole document while the page box counts from the starting
    // page, so document page 3 reads "1" and page 4 reads "2". The printed page text keeps the
    // document's number.
    EXPECT_EQ(w.ShownPage(), 3);
    EXPECT_EQ(w.PageBoxText(), "1");
    EXPECT_NE(w.PageText().find("Page 3"), std::string::npos);
    EXPECT_FALSE(w.ToolEnabled("ToolPreviousPage"));
    // Both ways back are tried at the first allowed page. Neither may reach page 2, although the
    // document has it.
    w.PageKey(false);
    w.ClickTool("ToolPreviousPage");
    EXPECT_EQ(w.ShownPage(), 3);
    w.PageKey(true);
    EXPECT_EQ(w.ShownPage(), 4);
    EXPECT_EQ(w.PageBoxText(), "2");
    EXPECT_EQ(w.PageBoxList().front(), "1");
    // The box lists page 3 to the last page, so a document of N pages gives N - 2 entries.
    EXPECT_EQ(static_cast<int>(w.PageBoxList().size()), w.Document()->PageCount() - 2);
}

TEST_F(PreviewTest, PageKeysPageAndOtherKeysAreCleared)
{
    ReportWindowsContext ctx = Context();
    int offered = 0;
    // Returning false leaves the key to the preview, which is why the page keys below still move
    // the page.
    ctx.links.forwardKeyDown = [&](int&, int&) {
        ++offered;
        return false;
    };
    ReportService service(ctx);
    PreviewWindow w(service);
    w.Open();
    // sendEvent delivers the key before it returns, so the shown page can be checked straight
    // after.
    auto send = [&](int key, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(&w.view(), &press);
    };
    send(Qt::Key_PageDown);
    EXPECT_EQ(w.ShownPage(), 2);
    send(Qt::Key_Down);
    send(Qt::Key_A, "a");
    EXPECT_EQ(w.ShownPage(), 2);
    send(Qt::Key_PageUp);
    EXPECT_EQ(w.ShownPage(), 1);
    EXPECT_EQ(offered, 4);  // every key is offered to the main toolbar first
}

TEST_F(PreviewTest, AOnePageReportDisablesPreviousAndNext)
{
    Options(
        "chkTitlePage=1\nchkGeneralProjectData=0\nchkInputNodeData=0\nchkInputPipeData=0\nchkOutputNodeGroup=0\n"
        "chkOutputPipeData=0\nchkOutputSprinkler=0\nchkOutputSummary=0\nchkHydraulicGraph=0\n");
    ReportWindowsContext ctx = Context();
    ReportService service(ctx);
    PreviewWindow w(service);
    w.Open();
    // Checked first, since the two buttons are both off only when the first page is also the last.
    ASSERT_EQ(w.Document()->PageCount(), 1);
    EXPECT_FALSE(w.ToolEnabled("ToolPreviousPage"));
    EXPECT_FALSE(w.ToolEnabled("ToolNextPage"));
}

TEST_F(PreviewTest, ZoomFromTheBoxAndTheMouse)
{
    ReportWindowsContext ctx = Context();
    ReportService service(ctx);
    PreviewWindow w(service);
    w.Open();
    // The steps run in order, each starting from the zoom the one before left. Typed values are
    // held to 1 to 200, so 250 gives 200 and 0 gives 1. A click moves by ten and may pass the
    // typed limit once: 200 goes to 210 and stays there. Downwards 15 goes to 5, and 10 stops at 1
    // instead of 0.
    struct Step {
        std::function<void()> act;
        int zoom;
    } steps[] = {
        {[&] { w.TypeZoom("250"); }, 200}, {[&] { w.TypeZoom("0"); }, 1},  {[&] { w.ChooseZoom("75"); }, 75},
        {[&] { w.TypeZoom("200"); }, 200}, {[&] { w.ClickPage(1); }, 210}, {[&] { w.ClickPage(1); }, 210},
        {[&] { w.TypeZoom("15"); }, 15},   {[&] { w.ClickPage(2); }, 5},   {[&] { w.TypeZoom("10"); }, 10},
        {[&] { w.ClickPage(2); }, 1},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(w.Zoom(), s.zoom);
    }
}

TEST_F(PreviewTest, FilePrintPrintsTheRangeWithTheCopiesAndACancelPrintsNothing)
{
    Options("txtStartingPageNo=2\ntxtEndingPageNo=5\n");
    ReportWindowsContext ctx = Context();
    ReportService service(ctx);
    dialogs.queuePrinter(PrintDialogResult{});  // cancelled
    EXPECT_FALSE(PrintReportCommand(service));
    // A cancel has to end the command before a printer is made.
    EXPECT_EQ(printersMade, 0);
    PrintDialogResult two;
    two.accepted = true;
    two.copies = 2;
    dialogs.queuePrinter(two);
    ASSERT_TRUE(PrintReportCommand(service));
    const QString pdf = QString::fromStdString(PrintedPdf().string());
    // Pages 2 to 5 are four pages, and two copies of them make 8.
    EXPECT_EQ(PdfPageCount(pdf), 8);
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The page size stands as plain text in the PDF: 612 by 792 points, at 72 to the inch, is 8.5
    // by 11 inches.
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.contains("/MediaBox [0 0 612.000000 792.000000]"))
        << bytes.mid(bytes.indexOf("MediaBox"), 40).toStdString();
}

// "Print to PDF file": File > Print asks for the file in the Save dialog and
// writes the print range with the copies asked, in one go; Cancel writes
// nothing, a file that cannot be written is told and leaves an older one whole.
TEST_F(PreviewTest, FilePrintToPdfFileWritesTheRangeTheUserNames)
{
    Options("txtStartingPageNo=2\ntxtEndingPageNo=5\n");
    ReportWindowsContext ctx = Context();
    ReportService service(ctx);
    PrintDialogResult pdf;
    pdf.accepted = true;
    // This name sends the command down the file route, past makePrinter, so printersMade stays 0
    // even after a successful run.
    pdf.printerName = PdfPrinterName;
    pdf.copies = 2;
    const std::filesystem::path target = folder.path / "Plant report.pdf";

    dialogs.queuePrinter(pdf);
    dialogs.queueFileCancel();
    // Cleared after queueing, so the records hold just what the next command asks: the printer
    // dialog at 0 and the Save dialog at 1.
    dialogs.clearRecords();
    EXPECT_FALSE(PrintReportCommand(service));
    ASSERT_EQ(dialogs.records().size(), 2u);
    const auto& asked = dialogs.records()[1];
    EXPECT_EQ(asked.kind, ScriptedDialogService::Kind::Save);
    EXPECT_EQ(asked.filter, "PDF File|*.pdf");
    // Name and folder agree with the project path the fixture sets, Plant.qlw in the fixture
    // folder.
    EXPECT_EQ(asked.defaultText, "Plant.pdf");
    EXPECT_EQ(asked.initialDir, folder.path.string());
    EXPECT_FALSE(std::filesystem::exists(target));

    dialogs.queuePrinter(pdf);
    dialogs.queueFile(target.string());
    ASSERT_TRUE(PrintReportCommand(service));
    EXPECT_EQ(printersMade, 0);
    EXPECT_EQ(PdfPageCount(QString::fromStdString(target.string())), 8);
    EXPECT_EQ(dialogs.messageTexts().size(), 0u);

    // An older file stays whole when the new one cannot be written.
    const std::string before = ReadText(target);
    // Without write permission on the folder no entry can be created or renamed in it, though the
    // existing file keeps its own permissions.
    std::filesystem::permissions(folder.path, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    dialogs.queuePrinter(pdf);
    dialogs.queueFile(target.string());
    const bool written = PrintReportCommand(service);
    // Given back before any expectation, so the folder is writable again whatever the outcome.
    std::filesystem::permissions(folder.path, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    // Root is not held back by permission bits, so the refusal can be expected of other users
    // only.
    if (::geteuid() != 0) {
        EXPECT_FALSE(written);
        // rfind with position 0 tests for a prefix: the result is 0 only if the text starts with
        // it.
        EXPECT_EQ(dialogs.last().text.rfind("The report could not be written to " + target.string() + ".\n", 0), 0u);
        EXPECT_EQ(ReadText(target), before);
    }
    dialogs.queuePrinter(pdf);
    dialogs.queueFile("/nonexistent-folder/x/report.pdf");
    EXPECT_FALSE(PrintReportCommand(service));
    // The writer's reason follows on a line of its own, as a failed save gives it.
    const std::string failed = dialogs.last().text;
    EXPECT_EQ(failed.rfind("The report could not be written to /nonexistent-folder/x/report.pdf.\n", 0), 0u) << failed;
    // The first and last hits differ only if the path occurs twice, once in the opening sentence
    // and once in the reason below it.
    EXPECT_NE(failed.find("/nonexistent-folder/x"), failed.rfind("/nonexistent-folder/x")) << failed;
    EXPECT_NE(failed.find("No such file or directory"), std::string::npos) << failed;
    EXPECT_EQ(dialogs.last().icon, MessageIcon::Exclamation);
}

TEST_F(PreviewTest, UnitSwitchAndCalculateKeepThePage)
{
    ReportWindowsContext ctx = Context();
    ReportService service(ctx);
    PreviewWindow w(service);
    w.Open();
    w.ShowPreviewPage(4);
    // Changing the state alone does not touch the composed document; ComposeReport picks up the
    // new unit system.
    state.UnitSystem = 1;
    w.ComposeReport();
    EXPECT_EQ(w.ShownPage(), 4);
    EXPECT_NE(w.Document()->PageText(2).find("kPa"), std::string::npos);
    w.ClickTool("ToolCalculate");
    EXPECT_EQ(calculations, 1);
    EXPECT_EQ(w.ShownPage(), 4);
}

TEST_F(PreviewTest, InputsChangedWarnsOnOpeningButNotOnARecomposeAfterAUnitSwitch)
{
    state.InputsChanged = -1;
    ReportWindowsContext ctx = Context();
    ReportService service(ctx);
    PreviewWindow w(service);
    w.Open();
    EXPECT_EQ(dialogs.messageTexts().size(), 1u);
    // The count of messages is a running total, so staying at 1 means the recompose was silent.
    // The note on the page must still be there.
    w.ComposeReport();
    EXPECT_EQ(dialogs.messageTexts().size(), 1u);
    EXPECT_NE(w.Document()->PageText(2).find("(Inputs may have changed)"), std::string::npos);
}

}  // namespace
