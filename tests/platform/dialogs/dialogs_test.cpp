/*
 * Checks the two dialog services behind the same calls: the scripted one, which answers from
 * queues and records what was asked, and the Qt one, which shows real dialogs. A real dialog
 * blocks its caller in a nested event loop, so each such test first queues a zero-delay timer. Its
 * callback runs inside that loop, finds the dialog among the top-level widgets, inspects it and
 * closes it. The values are then checked once the call has returned.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFontMetrics>
#include <QListView>
#include <QMessageBox>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <unistd.h>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "platform/dialogs/qt_dialog_service.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/qt_test_app.h"

namespace quella {
namespace {

TEST(ScriptedDialogs, AnswersFromTheQueueAndRecordsEveryBox)
{
    ScriptedDialogService d("QUELLA");
    // A single answer is queued for three boxes. The first takes it, and the other two fall back
    // to the first button of their set: OK for a plain box, Yes for YesNo.
    d.queueMessage(MsgResult::No);
    EXPECT_EQ(d.msgBox("The project file has changed.  Do you wish to save this project?", MsgButtons::YesNoCancel,
                       MessageIcon::Question),
              MsgResult::No);
    EXPECT_EQ(d.msgBox("Select pipe material before entering pipe length."),
              MsgResult::OK);  // unscripted: first button
    EXPECT_EQ(d.msgBox("x", MsgButtons::YesNo, MessageIcon::None, "Input Data Error"), MsgResult::Yes);
    ASSERT_EQ(d.records().size(), 3u);
    EXPECT_EQ(d.records()[0].title, "QUELLA");  // the program title by default
    EXPECT_EQ(d.records()[0].buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(d.records()[0].icon, MessageIcon::Question);
    EXPECT_EQ(d.records()[2].title, "Input Data Error");
    EXPECT_EQ(d.messageTexts()[1], "Select pipe material before entering pipe length.");
    // Guards against a script that expects more boxes than were shown, since a leftover answer
    // would otherwise go unnoticed.
    EXPECT_TRUE(d.allAnswersUsed());
}

TEST(ScriptedDialogs, FileDialogsCancelAsANormalResult)
{
    ScriptedDialogService d;
    FileDialogRequest r;
    r.title = "Wallpaper Picture";
    r.filter = "Pictures|*.BMP;*.WMF";
    r.flags = FileFlags::HideReadOnly | FileFlags::FileMustExist;
    // Nothing is queued yet, and an unscripted file dialog counts as cancelled, unlike a message
    // box, which gets its first button.
    EXPECT_FALSE(d.showOpen(r).accepted);
    // The second argument is the filter index handed back with the path. The file title is derived
    // from the path's last part, Plant.qlw.
    d.queueFile("/tmp/p/Plant.qlw", 2);
    const auto res = d.showSave(r);
    EXPECT_TRUE(res.accepted);
    EXPECT_EQ(res.fileTitle, "Plant.qlw");
    EXPECT_EQ(res.filterIndex, 2);
    EXPECT_EQ(d.last().kind, ScriptedDialogService::Kind::Save);
    EXPECT_EQ(d.last().filter, "Pictures|*.BMP;*.WMF");
    // Input boxes follow the same rule: cancelled without a script, accepted text with one.
    EXPECT_EQ(d.inputBox("Name?").accepted, false);
    d.queueInput("Plant 2");
    EXPECT_EQ(d.inputBox("Name?").text, "Plant 2");
    EXPECT_EQ(d.last().title, "QUELLA");
    EXPECT_EQ(d.browseForFolder({"Projects", "/tmp"}), "");
}

TEST(QtDialogs, FiltersAndMessageBoxButtons)
{
    // The input alternates label and patterns, separated by bars, with semicolons between
    // patterns. Qt wants the patterns in brackets after the label, separated by spaces, and ;;
    // between filters. A label that already ends in its own pattern, like the second one here,
    // must not get it twice.
    EXPECT_EQ(toQtNameFilters("Pictures|*.BMP;*.WMF|All Files (*.*)|*.*").toStdString(),
              "Pictures (*.BMP *.WMF);;All Files (*.*)");
    EXPECT_EQ(toQtNameFilters("QUELLA File (*.QLW)|*.qlw;*.QLW").toStdString(), "QUELLA File (*.qlw *.QLW)");
    EXPECT_TRUE(toQtNameFilters("").isEmpty());
    testing::qtApp();
    QtDialogService d("QUELLA");
    // Answer the box from the event loop: press its second button (No).
    QTimer::singleShot(0, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                EXPECT_EQ(box->windowTitle().toStdString(), "QUELLA");
                // The button is looked up by its role in the box, so the test does not depend on
                // the order in which the platform lays the buttons out.
                box->button(QMessageBox::No)->click();
            }
    });
    EXPECT_EQ(d.msgBox("Save?", MsgButtons::YesNoCancel, MessageIcon::Question), MsgResult::No);
}

// A short question under a longer title: the box is wide enough for its title
// beside the title bar's buttons, so the title is not cut.
TEST(QtDialogs, AMessageBoxIsWideEnoughForItsTitle)
{
    testing::qtApp();
    QtDialogService d("QUELLA");
    int width = 0, titleWidth = 0;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                // Measured while the box is open, since it is gone once msgBox returns. The title
                // is measured in bold, which normally runs wider than the regular face, so the
                // bound leans to the strict side.
                width = box->width();
                QFont bold = box->font();
                bold.setBold(true);
                titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
                box->button(QMessageBox::No)->click();
            }
    });
    EXPECT_EQ(d.msgBox("Delete pipe number 1?", MsgButtons::YesNo, MessageIcon::Question, "Confirm Pipe Delete"),
              MsgResult::No);
    // Without this, a callback that found no visible box would leave both numbers at 0 and give no
    // clear reason for the failure below.
    ASSERT_GT(titleWidth, 0);
    // The title bar's icon and its buttons take about 100 pixels beside the title.
    EXPECT_GE(width, titleWidth + 100);
}

// The names the open dialog lists in its folder once the folder has loaded.
// The folder is read on a thread of its own: the rows are waited for until
// the expected ones are among them (half a minute at most, for a busy
// machine) and they settle, so a name listed beside them is seen too.
std::set<std::string> ListedNames(QFileDialog& dlg, const std::set<std::string>& expected)
{
    // listView is the object name inside Qt's own file dialog. A native dialog has no such child,
    // and the caller then gets an empty set.
    auto* view = dlg.findChild<QListView*>(QStringLiteral("listView"));
    std::set<std::string> names;
    if (!view || !view->model()) return names;
    // The root index is read afresh on each call because it can change while the dialog is still
    // loading its folder. Only rows directly under it are counted, and column 0 holds the file
    // name.
    const auto listed = [&] {
        std::set<std::string> now;
        for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
            now.insert(view->model()->index(i, 0, view->rootIndex()).data().toString().toStdString());
        return now;
    };
    QElapsedTimer clock;
    clock.start();
    int stableFor = 0;
    // Ends after 20 passes in a row with the same complete list, or after 30 seconds. On a timeout
    // the last names seen are returned, so the caller's comparison shows what was missing.
    while (clock.elapsed() < 30000 && stableFor < 20) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const std::set<std::string> now = listed();
        // Tests only that the expected names are present. With a.qlw and B.QLW expected and c.txt
        // listed too, this is true and the loop settles, but all three names are returned and the
        // caller's equality check fails. std::includes needs sorted ranges, which std::set
        // provides.
        const bool all = std::includes(now.begin(), now.end(), expected.begin(), expected.end());
        // Any change in the list, or a missing expected name, starts the count again from zero.
        stableFor = (now == names && all) ? stableFor + 1 : 0;
        names = now;
    }
    return names;
}

// One filter in the program's bar-separated form, with the exact names the dialog should then
// list.
struct ListingCase {
    const char* filter;
    std::set<std::string> listed;
};

// The program's own filters, shown in a real dialog: the projects are listed,
// nothing else, and Qt finds nothing to complain about in the patterns.
TEST(QtDialogs, FileDialogListsExactlyTheFilesOfTheFilter)
{
    testing::qtApp();
    // The process id keeps test programs running at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("quella-filter-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Two projects differing in the case of their extension, and one file no filter may let
    // through. Each temporary stream closes at the end of its statement, so the files are on disk
    // before a dialog opens.
    for (const char* name : {"a.qlw", "B.QLW", "c.txt"}) std::ofstream(folder / name) << "x";

    // Qt takes a plain function pointer as message handler, so the lambda cannot capture; a static
    // list is reachable without a capture. Being static it outlives the test, hence the clear for
    // a repeated run.
    static QStringList warnings;
    warnings.clear();
    const auto previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { warnings << m; });
    const ListingCase cases[] = {
        {"QUELLA File (*.QLW)|*.qlw;*.QLW", {"a.qlw", "B.QLW"}},
        // The dialog matches names without regard to case, as the program's file lookups do.
        {"QUELLA File (*.qlw)|*.qlw", {"a.qlw", "B.QLW"}},
        {"Data File (*.QLW)|*.QLW", {"a.qlw", "B.QLW"}},
    };
    for (const auto& c : cases) {
        // The three filters are tried in both the open and the save dialog, six dialogs in all,
        // each with a fresh service.
        for (bool save : {false, true}) {
            QtDialogService d("QUELLA");
            FileDialogRequest r;
            r.title = "Open";
            r.filter = c.filter;
            r.initialDir = folder.string();
            std::set<std::string> listed;
            bool seen = false;
            // Capturing locals by reference works because the show call below does not return
            // until the callback has rejected the dialog.
            QTimer::singleShot(0, [&] {
                for (QWidget* w : QApplication::topLevelWidgets())
                    if (auto* dlg = qobject_cast<QFileDialog*>(w); dlg && dlg->isVisible()) {
                        seen = true;
                        listed = ListedNames(*dlg, c.listed);
                        dlg->reject();
                    }
            });
            const auto result = save ? d.showSave(r) : d.showOpen(r);
            EXPECT_FALSE(result.accepted);
            EXPECT_TRUE(seen);
            EXPECT_EQ(listed, c.listed) << c.filter << (save ? " (save)" : " (open)");
        }
    }
    // The earlier handler is put back before the messages are examined, so later tests do not
    // write into this list. Only complaints about regular expressions count as failures; other Qt
    // messages may depend on the machine.
    qInstallMessageHandler(previous);
    for (const QString& w : warnings) EXPECT_FALSE(w.contains(QStringLiteral("QRegularExpression"))) << w.toStdString();
    std::filesystem::remove_all(folder);
}

// File > Print Setup is a set-up form of its own, not the print dialog.
TEST(QtDialogs, PrintSetupOffersPrinterPaperOrientationAndCopies)
{
    testing::qtApp();
    QtDialogService d("QUELLA");
    PrintDialogRequest r;
    r.title = "Print Setup";
    r.flags = PrintFlags::PrintSetup;
    r.copies = 2;
    r.paperName = "A4";
    bool seen = false;
    // The callback first checks that the request's paper and copies arrived in the form, then
    // changes them and accepts. The result must carry the new values, Legal and 3, not the A4 and
    // 2 that were passed in.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dlg = qobject_cast<QDialog*>(w); dlg && dlg->isVisible()) {
                seen = true;
                EXPECT_EQ(dlg->windowTitle().toStdString(), "Print Setup");
                EXPECT_FALSE(dlg->windowFlags() & Qt::WindowMinimizeButtonHint);
                EXPECT_FALSE(dlg->windowFlags() & Qt::WindowMaximizeButtonHint);
                auto* paper = dlg->findChild<QComboBox*>(QStringLiteral("cboPaper"));
                auto* copies = dlg->findChild<QSpinBox*>(QStringLiteral("spnCopies"));
                auto* landscape = dlg->findChild<QRadioButton*>(QStringLiteral("optLandscape"));
                ASSERT_TRUE(paper && copies && landscape && dlg->findChild<QComboBox*>(QStringLiteral("cboPrinter")));
                EXPECT_EQ(paper->currentData().toString().toStdString(), "A4");
                EXPECT_EQ(copies->value(), 2);
                // Looks the paper up by the item's data, the same key that paperName uses, not by
                // the text on display.
                paper->setCurrentIndex(paper->findData(QStringLiteral("Legal")));
                copies->setValue(3);
                landscape->setChecked(true);
                dlg->accept();
            }
    });
    const PrintDialogResult result = d.showPrinter(r);
    // The expectations inside the callback run only if a dialog was found, so this one makes sure
    // they were reached.
    EXPECT_TRUE(seen);
    EXPECT_TRUE(result.accepted);
    EXPECT_EQ(result.paperName, "Legal");
    EXPECT_EQ(result.copies, 3);
    EXPECT_EQ(result.orientation, PageOrientation::Landscape);
}

// "Print to PDF file" comes after the installed printers: the default only
// where none is installed, and chosen again when the set-up names it.
TEST(QtDialogs, PrintSetupOffersThePdfFileAfterTheInstalledPrinters)
{
    testing::qtApp();
    QtDialogService d("QUELLA");
    // The list depends on the machine, so the expected values are worked out from it and the test
    // holds with or without printers.
    const QStringList installed = QPrinterInfo::availablePrinterNames();
    // The first pass names no printer and so shows the default; the second asks for the PDF entry
    // by name.
    for (const std::string& wanted : {std::string(), std::string(PdfPrinterName)}) {
        PrintDialogRequest r;
        r.flags = PrintFlags::PrintSetup;
        r.printerName = wanted;
        QString shown;
        QStringList listed;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* dlg = qobject_cast<QDialog*>(w); dlg && dlg->isVisible()) {
                    auto* printer = dlg->findChild<QComboBox*>(QStringLiteral("cboPrinter"));
                    ASSERT_TRUE(printer);
                    EXPECT_TRUE(printer->isEnabled());
                    for (int i = 0; i < printer->count(); ++i) listed << printer->itemText(i);
                    shown = printer->currentText();
                    dlg->accept();
                }
        });
        const PrintDialogResult result = d.showPrinter(r);
        ASSERT_EQ(listed.size(), installed.size() + 1);
        EXPECT_EQ(listed.back().toStdString(), PdfPrinterName);
        // With two printers installed the box lists three entries: the first pass must not select
        // the PDF entry and the second must. With none installed it is the only entry, and both
        // passes expect it.
        const bool pdfExpected = !wanted.empty() || installed.isEmpty();
        EXPECT_EQ(shown.toStdString() == PdfPrinterName, pdfExpected) << wanted;
        EXPECT_TRUE(result.accepted);
        // Accepting without touching the box must return the entry that was shown, so the same
        // expectation applies to the result.
        EXPECT_EQ(result.printerName == PdfPrinterName, pdfExpected);
    }
}

}  // namespace
}  // namespace quella
