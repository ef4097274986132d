// The report through the whole program, as a user drives it: the preview
// paged through every section, File > Print to a PDF file, and the preview
// following the project through Close, New and Open and the main window's keys.

#include "journeys/journey_fixture.h"

#include "journeys/explorer_picks.h"
#include "platform/pagecanvas/qt/page_view.h"
#include "project/filecommands.h"
#include "project/messagesink.h"
#include "project/projectfile.h"
#include "reports/report_test_support.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <QToolButton>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

int PdfPages(const fs::path& path)
{
    QFile f(QString::fromStdString(path.string()));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray b = f.readAll();
    return int(b.count("/Type /Page\n") + b.count("/Type /Page\r") + b.count("/Type /Page ") + b.count("/Type /Page/") +
               b.count("/Type /Page>"));
}

// A calculated project of the report tests, saved in `projects`.
fs::path MakeProject(const fs::path& projects, const std::string& file, const std::string& title)
{
    Project p;
    ProgramState s;
    const fs::path library = projects.parent_path() / ("lib-" + file);
    fs::create_directories(library);
    if (!MakeCalculatedReportProject(p, s, library, 2, 4)) ADD_FAILURE() << "calculation";
    p.ProjectHeader.Title = title;
    s.InputsChanged = 0;
    QuietMessageSink sink;
    fs::create_directories(projects);
    const fs::path path = projects / file;
    if (!WriteProjectFile(p, s, path, sink)) ADD_FAILURE() << "write";
    return path;
}

// The program started on a calculated project, as from its file's icon.
class ReportJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        j.Start();
        Main()->resize(1400, 900);
        Settle();
        ASSERT_EQ(Caption(), MainWindowCaptionFor(plant.string()))
            << (j.dialogs.records().empty() ? std::string() : j.dialogs.last().text);
    }
    QWidget* Main() const { return j.Find(QStringLiteral("frmMDI")); }
    std::string Caption() const { return Main()->windowTitle().toStdString(); }
    QWidget* Preview() const { return j.FindVisible(QStringLiteral("frmPreview")); }
    pagecanvas::PageView* PreviewView() const
    {
        QWidget* f = Preview();
        return f ? f->findChild<pagecanvas::PageView*>(QStringLiteral("vsPreview")) : nullptr;
    }
    QComboBox* PreviewBox(const char* tool) const
    {
        QWidget* f = Preview();
        return f ? f->findChild<QComboBox*>(QString::fromLatin1(tool)) : nullptr;
    }
    // The entries of a list on the preview's band, as its drop-down shows them.
    std::vector<std::string> Entries(const char* tool) const
    {
        std::vector<std::string> out;
        if (QComboBox* box = PreviewBox(tool))
            for (int i = 0; i < box->count(); ++i) out.push_back(box->itemText(i).toStdString());
        return out;
    }
    std::string Shown(const char* tool) const
    {
        QComboBox* box = PreviewBox(tool);
        return box ? box->currentText().toStdString() : std::string("<no ") + tool + ">";
    }
    // The preview band's button of that tool.
    QToolButton* PreviewButton(const char* tool) const
    {
        QWidget* f = Preview();
        if (!f) return nullptr;
        for (QToolBar* bar : f->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->objectName() == QLatin1String(tool)) return qobject_cast<QToolButton*>(bar->widgetForAction(a));
        return nullptr;
    }
    // The page of the preview has the keyboard, in the active main window.
    void FocusPreview()
    {
        Main()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Main()));
        ASSERT_NE(PreviewView(), nullptr);
        PreviewView()->setFocus();
        Settle(5);
        ASSERT_NE(QApplication::focusWidget(), nullptr);
    }
    // The text of the preview's first page.
    std::string PreviewTitle() const
    {
        pagecanvas::PageView* v = PreviewView();
        return v && v->document() ? v->document()->PageText(1) : std::string();
    }

    TempFolder root;
    fs::path projects = root / "projects";
    fs::path plant = MakeProject(projects, "Plant.qlw", "Plant Expansion");
    fs::path store = MakeProject(projects, "Store.qlw", "Corner Store");
    Journey j{plant.string()};
};

// Reports > Quick Preview Reports, then Next Page to the end: every section of
// the Report list comes up, in its order, on the pages the Page list counts;
// Page Down on the page goes back over them as Page Up.
TEST_F(ReportJourney, ThePreviewPagesThroughEverySection)
{
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPreview")));
    ASSERT_NE(Preview(), nullptr);
    const std::vector<std::string> sections = Entries("ToolReportName");
    const std::vector<std::string> pages = Entries("ToolPageNumber");
    ASSERT_GE(sections.size(), 5u);
    ASSERT_GT(pages.size(), 3u);
    EXPECT_EQ(Shown("ToolPageNumber"), "1");

    std::vector<std::string> seen{Shown("ToolReportName")};
    std::vector<std::string> pagesSeen{Shown("ToolPageNumber")};
    QToolButton* next = PreviewButton("ToolNextPage");
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->isVisible()) << "on the band, not behind its overflow";
    for (std::size_t guard = 0; guard < pages.size() + 2 && next->isEnabled(); ++guard) {
        Journey::Click(next);
        pagesSeen.push_back(Shown("ToolPageNumber"));
        if (seen.back() != Shown("ToolReportName")) seen.push_back(Shown("ToolReportName"));
    }
    EXPECT_EQ(seen, sections) << "each section in turn";
    EXPECT_EQ(pagesSeen, pages) << "every page once";
    EXPECT_FALSE(next->isEnabled()) << "Next Page stops at the last page";
    j.Screenshot("journey-preview-last-page.png");

    // Page Up on the page, back to the first.
    FocusPreview();
    for (std::size_t i = 1; i < pages.size(); ++i) Journey::Key(Qt::Key_PageUp);
    EXPECT_EQ(Shown("ToolPageNumber"), "1");
    EXPECT_EQ(Shown("ToolReportName"), sections.front());
    QToolButton* previous = PreviewButton("ToolPreviousPage");
    ASSERT_NE(previous, nullptr);
    EXPECT_FALSE(previous->isEnabled());
}

// A click on Next Page or Previous Page leaves the main window's shortcuts
// working: Ctrl+P there asks for the printer at once.
TEST_F(ReportJourney, CtrlPAsksForThePrinterAfterAClickOnNextOrPreviousPage)
{
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPreview")));
    ASSERT_NE(Preview(), nullptr);
    for (const char* tool : {"ToolNextPage", "ToolPreviousPage"}) {
        SCOPED_TRACE(tool);
        QToolButton* button = PreviewButton(tool);
        ASSERT_NE(button, nullptr);
        Journey::Click(button);
        const std::size_t before = j.dialogs.records().size();
        PrintDialogResult cancelled;
        cancelled.accepted = false;
        j.dialogs.queuePrinter(cancelled);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : Main(), Qt::Key_P, Qt::ControlModifier);
        Settle();
        ASSERT_EQ(j.dialogs.records().size(), before + 1) << "Ctrl+P reached the print command";
        EXPECT_EQ(j.dialogs.records().back().kind, ScriptedDialogService::Kind::Printer);
    }
}

// With no printer installed: File > Print, "Print to PDF file", OK, a name:
// the file holds the preview's pages; Cancel in the file dialog writes nothing.
TEST_F(ReportJourney, FilePrintToAPdfFileWritesThePreviewsPages)
{
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPreview")));
    ASSERT_NE(Preview(), nullptr);
    const int previewPages = static_cast<int>(Entries("ToolPageNumber").size());
    ASSERT_GT(previewPages, 3);

    PrintDialogResult pdf;
    pdf.accepted = true;
    pdf.printerName = PdfPrinterName;
    pdf.paperName = "Letter";
    const fs::path cancelled = projects / "Cancelled.pdf";
    j.dialogs.queuePrinter(pdf);
    j.dialogs.queueFileCancel();
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolPrint")));
    EXPECT_FALSE(fs::exists(cancelled));
    ASSERT_GE(j.dialogs.records().size(), 2u);
    const auto& asked = j.dialogs.records().back();
    EXPECT_EQ(asked.kind, ScriptedDialogService::Kind::Save);
    EXPECT_EQ(asked.defaultText, "Plant.pdf");
    EXPECT_EQ(fs::path(asked.initialDir).lexically_normal(), projects.lexically_normal());
    EXPECT_EQ(asked.filter, "PDF File|*.pdf");

    const fs::path target = projects / "Plant.pdf";
    j.dialogs.queuePrinter(pdf);
    j.dialogs.queueFile(target.string());
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolPrint")));
    EXPECT_EQ(PdfPages(target), previewPages);
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts().front();
    if (const char* keep = std::getenv("QUELLA_JOURNEY_PDF"))
        fs::copy_file(target, keep, fs::copy_options::overwrite_existing);

    // The choice is kept: the next print dialog comes with it chosen.
    j.dialogs.clearRecords();
    j.dialogs.queuePrinter(PrintDialogResult{});  // looked at and cancelled
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolPrint")));
    ASSERT_FALSE(j.dialogs.records().empty());
    EXPECT_EQ(j.dialogs.records().front().kind, ScriptedDialogService::Kind::Printer);
    EXPECT_EQ(j.dialogs.records().front().defaultText, PdfPrinterName);
}

// A PDF file chosen that is a link to a file elsewhere: the link stays and
// the file it leads to gets the pages; a link to nothing says so and makes
// nothing in its place.
TEST_F(ReportJourney, APrintToAPdfFileThatIsALinkWritesTheFileItLeadsTo)
{
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPreview")));
    ASSERT_NE(Preview(), nullptr);
    const int previewPages = static_cast<int>(Entries("ToolPageNumber").size());
    const fs::path shared = root / "shared";
    fs::create_directories(shared);
    const fs::path real = shared / "Issued.pdf";
    {
        std::ofstream(real) << "the report issued last week";
    }
    const fs::path link = projects / "Plant.pdf";
    fs::create_symlink(real, link);

    j.QueuePrintToPdfFile(link.string());
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolPrint")));
    EXPECT_TRUE(j.dialogs.messageTexts().empty()) << j.dialogs.messageTexts().front();
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link))) << "the link stays a link";
    EXPECT_EQ(PdfPages(real), previewPages);

    fs::remove(real);
    j.QueuePrintToPdfFile(link.string());
    j.dialogs.queueMessage(MsgResult::OK);
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolPrint")));
    ASSERT_EQ(j.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(j.dialogs.messageTexts()[0], "The report could not be written to " + link.string() + ".\n" +
                                               link.string() + " is a link to " + real.string() +
                                               ", which cannot be found.");
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_FALSE(fs::exists(real));
}

// File > Close closes the preview; after File > Open or File > New no preview
// shows the project that was closed; Ctrl+O and Ctrl+N work on the preview.
TEST_F(ReportJourney, ThePreviewFollowsTheProject)
{
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPreview")));
    ASSERT_NE(Preview(), nullptr);
    EXPECT_NE(PreviewTitle().find("PLANT EXPANSION"), std::string::npos);
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
    EXPECT_EQ(Preview(), nullptr) << "closed with the project";

    // Open from the preview with Ctrl+O: the Open dialog comes, and the other project.
    j.dialogs.queueFile(plant.string());
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolOpen")));
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPreview")));
    ASSERT_NE(PreviewView(), nullptr);
    FocusPreview();
    j.dialogs.clearRecords();
    j.dialogs.queueFile(store.string());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    Settle();
    ASSERT_FALSE(j.dialogs.records().empty()) << "Ctrl+O on the preview";
    EXPECT_EQ(j.dialogs.records().front().kind, ScriptedDialogService::Kind::Open);
    EXPECT_EQ(Caption(), MainWindowCaptionFor(store.string()));
    EXPECT_EQ(Preview(), nullptr) << "the preview closed with the project it showed";

    // The preview again shows the project opened; New from it with Ctrl+N.
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolPreview")));
    ASSERT_NE(PreviewView(), nullptr);
    EXPECT_NE(PreviewTitle().find("CORNER STORE"), std::string::npos) << PreviewTitle();
    FocusPreview();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(Caption(), MainWindowCaptionFor(UntitledProjectName)) << "Ctrl+N on the preview";
    EXPECT_EQ(Preview(), nullptr) << "the preview closed with the project it showed";
}

// Preview Reports in Report Options brings the preview up in front of the
// options window, the first time as later.
TEST_F(ReportJourney, PreviewReportsShowsThePreviewInFrontOfTheOptions)
{
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolReportOptions")));
    QWidget* options = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Report Options") options = w;
    ASSERT_NE(options, nullptr);
    QToolButton* preview = nullptr;
    for (QToolButton* b : options->findChildren<QToolButton*>())
        if (b->text() == "Preview Reports") preview = b;
    ASSERT_NE(preview, nullptr);
    auto* area = Main()->findChild<QMdiArea*>();
    ASSERT_NE(area, nullptr);
    for (int time = 0; time < 2; ++time) {
        options->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(options)) << time;
        Journey::Click(preview);
        Settle();
        ASSERT_NE(Preview(), nullptr) << time;
        EXPECT_NE(QApplication::activeWindow(), options) << time;
        EXPECT_EQ(QApplication::activeWindow(), Preview()->window()) << time;
        EXPECT_EQ(area->activeSubWindow(), Preview()->parentWidget()) << time;
    }
    // File > Close closes the preview, which shows the project; the options
    // window holds the program's report options, nothing of the project, and stays.
    const QPointer<QWidget> optionsLeft(options);
    ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
    EXPECT_EQ(Preview(), nullptr);
    EXPECT_TRUE(optionsLeft && optionsLeft->isVisible()) << "the Report Options window stays";
}

// Save DXF Graph offers its file beside the project, named after it, however
// the project was opened and from whatever folder the program was started; in
// a team folder (2770) the drawing written there takes the folder's group.
TEST(DxfGraphJourney, TheDialogStartsInTheProjectsOwnFolderOnEveryOpenRoad)
{
    constexpr gid_t kTeam = 64012;
    // The team folder and its project, made under the journey's home.
    const auto makeProject = [](const fs::path& home) {
        const fs::path team = home / "team" / "Site A";
        fs::create_directories(team);
        const fs::path file = WriteChain(team / "Plant North.qlw", 2);
        Project p = ReadSavedProject(file);
        ProgramState s;
        p.SystemData.TestStaticPressure[0] = 80;
        p.SystemData.TestResidualPressure[0] = 60;
        p.SystemData.TestFlowRate[0] = 1000;
        QuietMessageSink sink;
        EXPECT_TRUE(WriteProjectFile(p, s, file, sink).ok);
        if (::geteuid() == 0) {
            EXPECT_EQ(::chown(team.c_str(), 0, kTeam), 0);
        }
        ::chmod(team.c_str(), 02770);
        return file;
    };
    enum class Road { CommandLine, CtrlO, RecentList, Explorer };
    const struct {
        const char* what;
        Road road;
    } roads[] = {
        {"the command line", Road::CommandLine},
        {"Ctrl+O", Road::CtrlO},
        {"the recent list", Road::RecentList},
        {"the explorer", Road::Explorer},
    };
    const fs::path started = fs::current_path();
    for (const auto& r : roads) {
        SCOPED_TRACE(r.what);
        fs::path file;
        Journey j([&](const fs::path& home) -> std::string {
            file = makeProject(home);
            return r.road == Road::CommandLine ? file.string() : std::string();
        });
        // Started from a folder that is neither the project's nor the projects folder.
        const fs::path elsewhere = j.home / "elsewhere";
        fs::create_directories(elsewhere);
        fs::path offered = file.parent_path();
        if (r.road == Road::Explorer) {
            // The explorer lists the projects folder: the project is copied there.
            const fs::path listed = j.ProjectsFolder() / file.filename();
            fs::copy_file(file, listed);
            file = listed;
            offered = j.ProjectsFolder();
        }
        fs::current_path(elsewhere);
        j.Start();
        switch (r.road) {
        case Road::CommandLine: break;
        case Road::CtrlO: j.Open(file); break;
        case Road::RecentList:
            j.Open(file);
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolClose")));
            ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("RecentFile1")));
            break;
        case Road::Explorer: {
            if (!j.FindVisible(QStringLiteral("frmExplorer"))) {
                ASSERT_TRUE(j.Trigger(QStringLiteral("ToolProjectExplorer")));
            }
            SelectInTheExplorer(j, file.filename().string());
            ASSERT_TRUE(j.Trigger(QStringLiteral("ToolOpenSelectedProject")));
            break;
        }
        }
        ASSERT_EQ(j.Main()->windowTitle().toStdString(), MainWindowCaptionFor(file.string()));
        j.dialogs.clearRecords();
        const fs::path drawing = offered / "Plant North.dxf";
        j.dialogs.queueFile(drawing.string());
        ASSERT_TRUE(j.TriggerInMenu(QStringLiteral("Reports"), QStringLiteral("ToolDXF_Graph")));
        ASSERT_EQ(j.dialogs.records().size(), 1u);
        const auto& asked = j.dialogs.records()[0];
        EXPECT_EQ(asked.kind, ScriptedDialogService::Kind::Save);
        EXPECT_TRUE(fs::equivalent(fs::absolute(asked.initialDir), offered)) << asked.initialDir;
        EXPECT_EQ(asked.defaultText, "Plant North.dxf");
        struct stat st {};
        ASSERT_EQ(::stat(drawing.c_str(), &st), 0) << "the drawing is written where it was offered";
        if (::geteuid() == 0 && r.road != Road::Explorer) {
            EXPECT_EQ(st.st_gid, kTeam) << "the team folder's group";
        }
        fs::current_path(started);
    }
}

}  // namespace
}  // namespace quella::testing
