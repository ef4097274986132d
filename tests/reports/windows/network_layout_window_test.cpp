/*
 * Opens the network layout window from tree and grid builder inputs and checks its size, messages,
 * closing and printed PDF. Most tests share a fixture whose links supply a PDF printer and count
 * one of the close callbacks, while a scripted dialog service holds queued answers and records
 * what was shown. A layout has to be opened before it can be printed or closed, and opening
 * another replaces it. The PDF choice test builds its own window because it needs different links.
 * Printed pages and a screenshot stay in an output folder for viewing.
 */
#include "reports/windows/network_layout_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QPrinter>
#include <QWidget>

#include <cstdlib>

#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/qt_test_app.h"
#include "platform/forms/screen.h"
#include "platform/forms/twips.h"

namespace quella::testing {
namespace {

TreeBuilderRecord ExampleTree()
{
    // The tree builder's example: source 100, increment 10, two rows 20 ft
    // apart, each side 15 ft with the first sprinkler at 5 ft, 10 ft apart.
    TreeBuilderRecord r;
    r.NumberingIncrement = 10;
    r.SourceNode = 100;
    r.CrossMainLength = 20;
    r.BranchLineSpacing = 20;
    // With the first sprinkler at 5 and the next 10 further on, a side of 15 has sprinklers at 5
    // and 15, the second at the very end of the line.
    r.LeftBranchLength = 15;
    r.LeftFirstSprinklerDistance = 5;
    r.LeftSprinklerSpacing = 10;
    r.RightBranchLength = 15;
    r.RightFirstSprinklerDistance = 5;
    r.RightSprinklerSpacing = 10;
    return r;
}

// Only the two counts vary between tests. They are narrowed to 16 bits for the record, so they
// must fit that range. Three heads give a branch of 5 + 2 * 10 + 5 = 30.
GridBuilderRecord ExampleGrid(int heads, int branches)
{
    GridBuilderRecord r;
    r.NumberingIncrement = 1;
    r.SourceNode = 1;
    r.SourceEntryPoint = 20;
    r.FirstBranchDistance = 10;
    r.BranchLineSpacing = 12;
    r.BranchLineCount = static_cast<std::int16_t>(branches);
    r.PerimeterToFirstSprinkler = 5;
    r.SprinklerSpacing = 10;
    r.SprinklersPerBranch = static_cast<std::int16_t>(heads);
    r.LastSprinklerToPerimeter = 5;
    return r;
}

// Where the test writes what it prints, to be looked at.
QString OutputDir()
{
    // The environment variable picks the folder; without it the system's temporary folder is used.
    // mkpath also creates missing parents and accepts a folder that already exists.
    const char* dir = std::getenv("QUELLA_LAYOUT_OUT");
    const QString path = dir ? QString::fromUtf8(dir) : QDir::tempPath() + "/quella-layouts";
    QDir().mkpath(path);
    return path;
}

struct LayoutFixture : ::testing::Test {
    // Members are built in the order they are declared, so this one creates the Qt application
    // before the form and window members below. Qt needs it before any widget is made.
    struct AppFirst {
        AppFirst() { qtApp(); }
    } appFirst;
    forms::Screen screen;
    forms::MdiForm host{screen, "frmMDI"};
    ScriptedDialogService dialogs{"QUELLA"};
    // Raised only through the window's link, which lets the tests tell the Close button from the
    // close box.
    int displayNetworkCloses = 0;
    QString printTo;  // the PDF "Print Layout" writes
    NetworkLayoutWindow window{screen, host, dialogs,
                               NetworkLayoutLinks{[this]() -> std::unique_ptr<QPrinter> {
                                                      // printTo is read at each call, so a test can change
                                                      // the target after the window is built. Empty stands
                                                      // for no printer.
                                                      if (printTo.isEmpty()) return nullptr;
                                                      auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
                                                      p->setOutputFormat(QPrinter::PdfFormat);
                                                      p->setOutputFileName(printTo);
                                                      return p;
                                                  },
                                                  [this] { ++displayNetworkCloses; },
                                                  {},
                                                  {}}};
    LayoutFixture()
    {
        // Room for the widest layout (13000 twips) in the main window's area.
        host.widget()->resize(1400, 1000);
        host.Show();
    }

    void PrintTo(const QString& name)
    {
        printTo = OutputDir() + "/" + name;
        // An old file of that name goes first, so that finding one afterwards proves this print
        // wrote it.
        QFile::remove(printTo);
        window.PrintButton()->doClick();
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE(QFile::exists(printTo)) << printTo.toStdString();
        QFile f(printTo);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray pdf = f.readAll();
        // The character after "/Page" is part of each pattern, so that the page tree's "/Type
        // /Pages" isn't counted as a page.
        EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page>>") + pdf.count("/Type /Page "), 1) << "one page";
    }
};

TEST_F(LayoutFixture, WindowGeometryAndReplacement)
{
    ASSERT_TRUE(window.OpenTree(ExampleTree()));
    ASSERT_TRUE(window.IsOpen());
    forms::Form* first = window.form();
    EXPECT_EQ(first->Caption(), "Network Layout");
    // A pixel is 15 twips at 96 dots per inch (1440 / 96), so the tolerance allows one pixel of
    // rounding.
    EXPECT_NEAR(first->Height(), 8725, 15);  // whole pixels
    EXPECT_NEAR(first->Width(), 10635, 15);
    EXPECT_DOUBLE_EQ(window.PrintButton()->Top(), 7800);
    EXPECT_DOUBLE_EQ(window.CloseButton()->Top(), 7800);
    EXPECT_EQ(window.PrintButton()->Caption(), "Print Layout");
    EXPECT_TRUE(dialogs.records().empty()) << "no limit, no message";

    // Screenshot of the window as shown.
    QApplication::processEvents();
    if (QWidget* w = first->widget()) w->grab().save(OutputDir() + "/tree-window.png");

    // A second call: a new window, the old one gone with its drawing area.
    QPointer<QWidget> oldArea = window.DrawingArea();
    TreeBuilderRecord wide = ExampleTree();
    // The example's two rows are 20 / 20 + 1; counted the same way, 200 / 10 + 1 gives 21
    // branches, over the limit of 15.
    wide.CrossMainLength = 200;
    wide.BranchLineSpacing = 10;
    ASSERT_TRUE(window.OpenTree(wide));
    // QPointer turns null when its widget is destroyed, so this shows the old area was deleted and
    // not just hidden.
    EXPECT_TRUE(oldArea.isNull());
    EXPECT_NEAR(window.form()->Width(), 13000, 15);  // whole pixels
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].text,
              "Tree printout limited to 15 branches, so not all of the tree will be displayed here.");
    EXPECT_EQ(dialogs.records()[0].icon, MessageIcon::None);
    EXPECT_EQ(dialogs.records()[0].title, "QUELLA");

    window.CloseButton()->doClick();
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(displayNetworkCloses, 1);

    // An area narrower than the layout: the window is narrowed into it, its close box in sight.
    host.widget()->resize(500, 700);
    QApplication::processEvents();
    ASSERT_TRUE(window.OpenTree(wide));
    const QWidget* area = host.mdiArea()->viewport();
    EXPECT_LE(window.form()->Left() + window.form()->Width(), forms::twipsFromPixelsX(area->width()) + 15);
    EXPECT_GE(window.form()->Left(), 0);
    window.Close();
}

TEST_F(LayoutFixture, CloseBoxClosesTheLayoutAlone)
{
    ASSERT_TRUE(window.OpenGrid(ExampleGrid(3, 2)));
    // Unloading with this mode takes the close box's path, which must not call the link that the
    // Close button calls.
    window.form()->unload(forms::UnloadMode::FormControlMenu);
    EXPECT_FALSE(window.IsOpen());
    EXPECT_EQ(displayNetworkCloses, 0);
}

TEST_F(LayoutFixture, RefusedInputsOpenNoLayout)
{
    TreeBuilderRecord r = ExampleTree();
    // 20 lies beyond the end of the left side, which is 15 long, so the input is refused before
    // any window appears.
    r.LeftFirstSprinklerDistance = 20;
    EXPECT_FALSE(window.OpenTree(r));
    EXPECT_FALSE(window.IsOpen());
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].text, "The distance to the first sprinkler is longer than the branch line.");
}

TEST_F(LayoutFixture, PrintsTheTreeAndGridPagesAsPdf)
{
    ASSERT_TRUE(window.OpenTree(ExampleTree()));
    PrintTo("tree.pdf");
    ASSERT_TRUE(window.OpenGrid(ExampleGrid(3, 2)));
    PrintTo("grid.pdf");
    // One sprinkler over the limit of 40: the layout still opens and prints on one page, and the
    // limit message is still the last one after printing.
    ASSERT_TRUE(window.OpenGrid(ExampleGrid(41, 3)));
    PrintTo("grid41.pdf");
    EXPECT_EQ(dialogs.records().back().text,
              "Grid printout limited to 40 sprinklers per branch, so not all of the grid will be displayed here.");
}

TEST_F(LayoutFixture, FailedPrintSaysSoAndLeavesTheWindow)
{
    ASSERT_TRUE(window.OpenGrid(ExampleGrid(3, 2)));
    forms::Form* shown = window.form();
    // The folder doesn't exist, so the printer can't create its file.
    printTo = "/nonexistent-folder/x/layout.pdf";
    EXPECT_FALSE(window.PrintLayout());
    ASSERT_EQ(dialogs.records().size(), 1u);
    // rfind from position 0 can match only at the start, which makes this a "starts with" check.
    EXPECT_EQ(dialogs.records()[0].text.rfind("The network layout could not be printed.", 0), 0u);
    EXPECT_EQ(dialogs.records()[0].icon, MessageIcon::Exclamation);
    // The same form pointer shows that the window was left alone and not rebuilt.
    EXPECT_EQ(window.form(), shown);
    EXPECT_TRUE(window.IsOpen());

    // No printer installed: the PDF file is the printer; a cancelled file
    // dialog prints nothing and says nothing.
    printTo.clear();
    // Cleared so that the first record below is the save dialog and not the earlier failure
    // message. No answer is queued, which counts as a cancel.
    dialogs.clearRecords();
    EXPECT_FALSE(window.PrintLayout());
    ASSERT_EQ(dialogs.records().size(), 1u);
    EXPECT_EQ(dialogs.records()[0].kind, ScriptedDialogService::Kind::Save);
    EXPECT_EQ(dialogs.records()[0].filter, "PDF File|*.pdf");
    // A file that cannot be written is told, with the writer's reason on a line of its own.
    dialogs.queueFile("/nonexistent-folder/x/layout.pdf");
    EXPECT_FALSE(window.PrintLayout());
    // The comparison stops after the colon, because the system's own error text follows and may
    // differ.
    const std::string told = dialogs.records().back().text;
    EXPECT_EQ(told.rfind("The network layout could not be printed.\n\nThe file "
                         "\"/nonexistent-folder/x/layout.pdf\" could not be written.\nCannot create a file in "
                         "/nonexistent-folder/x: ",
                         0),
              0u)
        << told;
}

// "Print to PDF file" confirmed in the print set-up is the layout's printer
// too, even with a default printer there: the file is asked for, offered as
// the project's name in its folder, and holds the one page.
TEST(NetworkLayoutPdf, TheSetUpsPdfChoiceWritesTheFileTheUserNames)
{
    qtApp();
    forms::Screen screen;
    forms::MdiForm host{screen, "frmMDI"};
    ScriptedDialogService dialogs{"QUELLA"};
    int printerAsked = 0;
    PrintDialogResult setup;
    setup.accepted = true;
    setup.printerName = PdfPrinterName;
    // Three copies are asked for, yet the file must still hold a single page.
    setup.copies = 3;
    const QString folder = OutputDir() + "/pdf-choice";
    // Emptied first, so that the file count at the end sees only what this print leaves.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    NetworkLayoutLinks links;
    // Would hand out a working printer if asked; the count staying at 0 proves the set-up's choice
    // came first.
    links.defaultPrinter = [&]() -> std::unique_ptr<QPrinter> {
        ++printerAsked;
        return std::make_unique<QPrinter>();
    };
    // The links refer to local variables, so these are declared before the window and outlive it.
    links.lastPrintSetup = [&] { return std::optional<PrintDialogResult>(setup); };
    links.projectFilePath = [&] { return (folder + "/Plant.qlw").toStdString(); };
    NetworkLayoutWindow window(screen, host, dialogs, std::move(links));
    host.Show();
    ASSERT_TRUE(window.OpenTree(ExampleTree()));
    // Differs from the offered "Plant.pdf", so the test shows that the user's answer decides the
    // name.
    const QString target = folder + "/Layout.pdf";
    dialogs.queueFile(target.toStdString());
    EXPECT_TRUE(window.PrintLayout());
    EXPECT_EQ(printerAsked, 0);
    const auto& asked = dialogs.records().back();
    EXPECT_EQ(asked.kind, ScriptedDialogService::Kind::Save);
    EXPECT_EQ(asked.defaultText, "Plant.pdf");
    EXPECT_EQ(asked.initialDir, folder.toStdString());
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray pdf = f.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page>>") + pdf.count("/Type /Page "), 1) << "one page";
    // Nothing is left beside it.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST_F(LayoutFixture, OpensTheLayoutOfTheBuilderThatDrewThePreview)
{
    Project project;
    // Both builders are filled in, so only the argument given to the opener can decide which
    // layout appears.
    project.TreeBuilder = ExampleTree();
    project.GridBuilder = ExampleGrid(3, 2);
    auto open = window.Opener(project);
    open(NetworkBuilder::Grid);
    ASSERT_TRUE(window.IsOpen());
    ASSERT_NE(window.Document(), nullptr);
    // The quotes make it match a whole string and not part of a longer number. The tree numbers
    // from 100 in steps of 10, so 14 points to the grid, which numbers from 1 in steps of 1.
    EXPECT_NE(window.Document()->ToJson().find("\"14\""), std::string::npos);
}

}  // namespace
}  // namespace quella::testing
