// The report through the whole program, as a user drives it: File > Print to
// a PDF file, and the preview following the project through Close, New and
// Open and the main window's keys.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <filesystem>
#include <fstream>
#include <memory>

#include "app/windows/main_window.h"
#include "app/windows/program.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/form.h"
#include "platform/pagecanvas/qt/page_view.h"
#include "platform/profile/temp_folder.h"
#include "project/filecommands.h"
#include "project/messagesink.h"
#include "project/projectfile.h"
#include "reports/report_test_support.h"

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

void Pump()
{
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

int PdfPages(const fs::path& path)
{
    QFile f(QString::fromStdString(path.string()));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray b = f.readAll();
    return int(b.count("/Type /Page\n") + b.count("/Type /Page\r") + b.count("/Type /Page ") + b.count("/Type /Page/") +
               b.count("/Type /Page>"));
}

// The program started on a calculated project of the report tests, in a
// temporary home, with scripted dialogs.
class ReportJourney : public ::testing::Test {
protected:
    void SetUp() override
    {
        static int argc = 1;
        static char name[] = "quella_report_journey_tests";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
        projects = root / "projects";
        fs::create_directories(projects);
        // No update question at start-up.
        fs::create_directories(root / "data" / "norvane");
        std::ofstream(root / "data" / "norvane" / "NorvaneUpd.ini") << "[Quella 6]\nCheckForUpdateOnStartupOption=2\n";
        plant = MakeProject("Plant.qlw", "Plant Expansion");
        store = MakeProject("Store.qlw", "Corner Store");
        program = std::make_unique<Program>(ProgramSetup{
            dialogs,
            DesktopEnvironment{(root / "home").string(), (root / "config").string(), (root / "data").string()},
            QUELLA_SOURCE_DATA_DIR, plant.string(), root.Path().string(), {}, [] {}});
        ASSERT_EQ(program->Ready(), Program::Readiness::Ready);
        program->Start(false);
        Pump();
        ASSERT_EQ(program->Main().form().Caption(), MainWindowCaptionFor(plant.string()))
            << (dialogs.records().empty() ? std::string() : dialogs.last().text);
    }
    void TearDown() override
    {
        program.reset();
        Pump();
    }
    fs::path MakeProject(const std::string& file, const std::string& title)
    {
        Project p;
        ProgramState s;
        const fs::path folder = root / ("lib-" + file);
        fs::create_directories(folder);
        if (!MakeCalculatedReportProject(p, s, folder, 2, 4)) ADD_FAILURE() << "calculation";
        p.ProjectHeader.Title = title;
        s.InputsChanged = 0;
        QuietMessageSink sink;
        const fs::path path = projects / file;
        if (!WriteProjectFile(p, s, path, sink)) ADD_FAILURE() << "write";
        return path;
    }
    MainWindow& Main() { return program->Main(); }
    forms::Form* Preview()
    {
        for (forms::Form* f : Main().form().children())
            if (f && f->Name() == "frmPreview" && f->isLoaded()) return f;
        return nullptr;
    }
    pagecanvas::PageView* PreviewView()
    {
        forms::Form* f = Preview();
        return f ? f->widget()->findChild<pagecanvas::PageView*>("vsPreview") : nullptr;
    }
    // The page of the preview has the keyboard, in the active main window.
    void FocusPreview()
    {
        QWidget* top = Main().form().mainWindow();
        top->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(top));
        PreviewView()->setFocus();
        Pump();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
    }
    std::string PreviewTitle()
    {
        pagecanvas::PageView* v = PreviewView();
        return v && v->document() ? v->document()->PageText(1) : std::string();
    }

    TempFolder root;
    fs::path projects, plant, store;
    ScriptedDialogService dialogs{"QUELLA"};
    std::unique_ptr<Program> program;
};

// With no printer installed: File > Print, "Print to PDF file", OK, a name:
// the file holds the preview's pages; Cancel in the file dialog writes nothing.
TEST_F(ReportJourney, FilePrintToAPdfFileWritesThePreviewsPages)
{
    Main().DispatchTool("ToolPreview");
    Pump();
    ASSERT_NE(PreviewView(), nullptr);
    const int previewPages = PreviewView()->document()->PageCount();
    ASSERT_GT(previewPages, 3);

    PrintDialogResult pdf;
    pdf.accepted = true;
    pdf.printerName = PdfPrinterName;
    pdf.paperName = "Letter";
    const fs::path cancelled = projects / "Cancelled.pdf";
    dialogs.queuePrinter(pdf);
    dialogs.queueFileCancel();
    Main().DispatchTool("ToolPrint");
    Pump();
    EXPECT_FALSE(fs::exists(cancelled));
    ASSERT_GE(dialogs.records().size(), 2u);
    const auto& asked = dialogs.records().back();
    EXPECT_EQ(asked.kind, ScriptedDialogService::Kind::Save);
    EXPECT_EQ(asked.defaultText, "Plant.pdf");
    EXPECT_EQ(fs::path(asked.initialDir).lexically_normal(), projects.lexically_normal());
    EXPECT_EQ(asked.filter, "PDF File|*.pdf");

    const fs::path target = projects / "Plant.pdf";
    dialogs.queuePrinter(pdf);
    dialogs.queueFile(target.string());
    Main().DispatchTool("ToolPrint");
    Pump();
    EXPECT_EQ(PdfPages(target), previewPages);
    EXPECT_TRUE(dialogs.messageTexts().empty()) << dialogs.messageTexts().front();
    // The choice is kept for the next set-up.
    EXPECT_EQ(Main().PrintSetup().printerName, PdfPrinterName);
    if (const char* keep = std::getenv("QUELLA_JOURNEY_PDF")) fs::copy_file(target, keep, fs::copy_options::overwrite_existing);
}

// File > Close closes the preview; after File > Open or File > New no preview
// shows the project that was closed; Ctrl+O and Ctrl+N work on the preview.
TEST_F(ReportJourney, ThePreviewFollowsTheProject)
{
    Main().DispatchTool("ToolPreview");
    Pump();
    ASSERT_NE(Preview(), nullptr);
    EXPECT_NE(PreviewTitle().find("PLANT EXPANSION"), std::string::npos);
    Main().DispatchTool("ToolClose");
    Pump();
    EXPECT_EQ(Preview(), nullptr) << "closed with the project";

    // Open from the preview with Ctrl+O: the Open dialog comes, and the other project.
    dialogs.queueFile(plant.string());
    Main().DispatchTool("ToolOpen");
    Pump();
    Main().DispatchTool("ToolPreview");
    Pump();
    ASSERT_NE(PreviewView(), nullptr);
    FocusPreview();
    dialogs.clearRecords();
    dialogs.queueFile(store.string());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::ControlModifier);
    Pump();
    ASSERT_FALSE(dialogs.records().empty()) << "Ctrl+O on the preview";
    EXPECT_EQ(dialogs.records().front().kind, ScriptedDialogService::Kind::Open);
    EXPECT_EQ(Main().form().Caption(), MainWindowCaptionFor(store.string()));
    if (Preview()) EXPECT_NE(PreviewTitle().find("CORNER STORE"), std::string::npos) << PreviewTitle();

    // New from the preview with Ctrl+N.
    Main().DispatchTool("ToolPreview");
    Pump();
    ASSERT_NE(PreviewView(), nullptr);
    FocusPreview();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(Main().form().Caption(), MainWindowCaptionFor(UntitledProjectName)) << "Ctrl+N on the preview";
    if (Preview()) EXPECT_EQ(PreviewTitle().find("CORNER STORE"), std::string::npos);
}

// Preview Reports in Report Options brings the preview up in front of the
// options window, the first time as later.
TEST_F(ReportJourney, PreviewReportsShowsThePreviewInFrontOfTheOptions)
{
    Main().DispatchTool("ToolReportOptions");
    Pump();
    QWidget* options = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->windowTitle() == "Report Options") options = w;
    ASSERT_NE(options, nullptr);
    QToolButton* preview = nullptr;
    for (QToolButton* b : options->findChildren<QToolButton*>())
        if (b->text() == "Preview Reports") preview = b;
    ASSERT_NE(preview, nullptr);
    for (int time = 0; time < 2; ++time) {
        options->activateWindow();
        QTest::qWaitForWindowActive(options);
        preview->click();
        Pump();
        ASSERT_NE(Preview(), nullptr) << time;
        EXPECT_NE(QApplication::activeWindow(), options) << time;
        EXPECT_EQ(QApplication::activeWindow(), Preview()->widget()->window()) << time;
        EXPECT_EQ(Main().form().mdiArea()->activeSubWindow(), Preview()->widget()->parentWidget()) << time;
    }
    // File > Close closes both: neither shows the closed project.
    Main().DispatchTool("ToolClose");
    Pump();
    EXPECT_EQ(Preview(), nullptr);
}

}  // namespace
}  // namespace quella::testing
