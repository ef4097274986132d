/*
 * Checks a dialog wrapper without showing real dialogs. A test sets properties on a CDialog,
 * queues an answer in the scripted service and calls a Show method; it then compares the request
 * that CapturingDialogs kept with what was set, and the properties with the answer. The wrapper
 * passes a hidden form as owner, which it sizes and places before opening a dialog through a Show
 * method, and the capture notes where that form stood at the moment of the call. Positions are
 * worked out in twips, 15 to a pixel, and compared in pixels.
 */
#include "components/ui/cdialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScreen>

#include <memory>

#include "components/ui/test_app.h"
#include "platform/dialogs/scripted_dialog_service.h"

namespace quella {
namespace {

using components_ui_testing::app;

// Red sits in the lowest byte: rgbOf(1, 2, 3) is 1 + 512 + 196608 = 197121.
constexpr ColorValue rgbOf(int r, int g, int b) { return r + 256 * g + 65536 * b; }

// Keeps the last request of each kind whole, and where the owner form stood then.
class CapturingDialogs : public ScriptedDialogService {
public:
    FileDialogRequest file;
    ColorDialogRequest color;
    FontDialogRequest font;
    PrintDialogRequest print;
    FolderDialogRequest folder;
    QRect ownerGeometry;
    QWidget* ownerParent = nullptr;

    // Keeps the request before the base class answers. Opening and saving share one field, so a
    // save overwrites the request of an earlier open.
    FileDialogResult showOpen(const FileDialogRequest& r) override
    {
        file = r;
        note(r.owner);
        return ScriptedDialogService::showOpen(r);
    }
    FileDialogResult showSave(const FileDialogRequest& r) override
    {
        file = r;
        note(r.owner);
        return ScriptedDialogService::showSave(r);
    }
    ColorDialogResult showColor(const ColorDialogRequest& r) override
    {
        color = r;
        note(r.owner);
        return ScriptedDialogService::showColor(r);
    }
    FontDialogResult showFont(const FontDialogRequest& r) override
    {
        font = r;
        note(r.owner);
        return ScriptedDialogService::showFont(r);
    }
    PrintDialogResult showPrinter(const PrintDialogRequest& r) override
    {
        print = r;
        note(r.owner);
        return ScriptedDialogService::showPrinter(r);
    }
    // Doesn't note the owner: here it is the caller's own window and not the hidden form, so
    // ownerGeometry keeps the value of the dialog before.
    std::string browseForFolder(const FolderDialogRequest& r) override
    {
        folder = r;
        return ScriptedDialogService::browseForFolder(r);
    }

private:
    // Has to run during the call, because the form may be moved or deleted later. Without an owner
    // the fields are reset, so that old values can't pass for new ones.
    void note(QWidget* owner)
    {
        ownerGeometry = owner ? owner->geometry() : QRect();
        ownerParent = owner ? owner->parentWidget() : nullptr;
    }
};

class CDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app();
        const QSize s = QGuiApplication::primaryScreen()->geometry().size();
        // At 96 dots per inch a pixel is 1440 / 96 = 15 twips, the factor used throughout. A
        // failure here stops the test before its body runs. app() comes first, as a screen exists
        // only with an application.
        ASSERT_EQ(QGuiApplication::primaryScreen()->logicalDotsPerInchX(), 96);
        screenW = s.width() * 15;
        screenH = s.height() * 15;
    }
    CapturingDialogs dialogs;
    int screenW = 0, screenH = 0;  // twips
};

TEST_F(CDialogTest, OpenPassesThePropertiesAndReadsTheChoiceBack)
{
    CDialog d(dialogs);
    d.setDialogTitle("Open Project");
    d.setInitDir("/p");
    d.setFileName("old.qlw");
    d.setFilter("Projects (*.qlw)|*.qlw|All files (*.*)|*.*");
    d.setFilterIndex(1);
    d.setDefaultExt("qlw");
    d.setFlags(FileFlags::FileMustExist | FileFlags::HideReadOnly);
    dialogs.queueFile("/p/new.qlw", 2);
    d.ShowOpen();
    EXPECT_EQ(dialogs.file.title, "Open Project");
    EXPECT_EQ(dialogs.file.initialDir, "/p");
    EXPECT_EQ(dialogs.file.fileName, "old.qlw");
    EXPECT_EQ(dialogs.file.filter, "Projects (*.qlw)|*.qlw|All files (*.*)|*.*");
    EXPECT_EQ(dialogs.file.defaultExt, "qlw");
    EXPECT_EQ(dialogs.file.flags, FileFlags::FileMustExist | FileFlags::HideReadOnly);
    EXPECT_EQ(d.FileName(), "/p/new.qlw");
    EXPECT_EQ(d.FileTitle(), "new.qlw");
    EXPECT_EQ(d.FilterIndex(), 2);
    EXPECT_EQ(dialogs.last().kind, ScriptedDialogService::Kind::Open);

    dialogs.queueFile("/p/saved.qlw");
    d.ShowSave();
    EXPECT_EQ(dialogs.last().kind, ScriptedDialogService::Kind::Save);
    EXPECT_EQ(d.FileName(), "/p/saved.qlw");
}

TEST_F(CDialogTest, CancelIsNormalUnlessCancelErrorIsSet)
{
    CDialog d(dialogs);
    d.setFileName("keep.qlw");
    d.setColor(rgbOf(1, 2, 3));
    dialogs.queueFileCancel();
    EXPECT_NO_THROW(d.ShowOpen());
    EXPECT_EQ(d.FileName(), "keep.qlw");

    d.setCancelError(true);
    // Nothing is queued for these five calls, so the scripted service has to answer them as
    // cancelled. The list deduces a single type, which needs the five methods to have the same
    // signature.
    for (auto show :
         {&CDialog::ShowOpen, &CDialog::ShowSave, &CDialog::ShowColor, &CDialog::ShowFont, &CDialog::ShowPrinter}) {
        try {
            (d.*show)();
            ADD_FAILURE() << "no cancel error";
        } catch (const CommonDialogCancelled& e) {
            EXPECT_EQ(e.number(), 32755);
        }
    }
    EXPECT_EQ(d.FileName(), "keep.qlw");
    EXPECT_EQ(d.Color(), rgbOf(1, 2, 3));
}

TEST_F(CDialogTest, ColourFontAndPrinterRoundTrips)
{
    // One object goes through the three dialogs, and what one leaves behind feeds the next: the
    // chosen colour goes to the font dialog, and Min and Max serve first as font sizes and then as
    // page limits. Flags are shared too and set anew before colour and font.
    CDialog d(dialogs);
    d.setColor(rgbOf(10, 20, 30));
    d.setFlags(ColorFlags::RGBInit);
    dialogs.queueColor(rgbOf(40, 50, 60));
    d.ShowColor();
    EXPECT_EQ(dialogs.color.color, rgbOf(10, 20, 30));
    EXPECT_EQ(dialogs.color.flags, ColorFlags::RGBInit);
    EXPECT_EQ(d.Color(), rgbOf(40, 50, 60));

    d.setFontName("Arial");
    d.setFontSize(10);
    d.setFontBold(true);
    d.setMin(8);
    d.setMax(24);
    FontChoice chosen;
    chosen.name = "Courier New";
    chosen.size = 12;
    chosen.italic = true;
    chosen.underline = true;
    chosen.strikeThrough = true;
    chosen.color = rgbOf(255, 0, 0);
    // Without the effects flag the colour is not the font dialog's business; no size limits either.
    d.setFlags(FontFlags::Both);
    dialogs.queueFont(chosen);
    d.ShowFont();
    EXPECT_EQ(dialogs.font.font.name, "Arial");
    EXPECT_FLOAT_EQ(dialogs.font.font.size, 10);
    EXPECT_TRUE(dialogs.font.font.bold);
    EXPECT_EQ(dialogs.font.minSize, 0);
    EXPECT_EQ(d.FontName(), "Courier New");
    EXPECT_FLOAT_EQ(d.FontSize(), 12);
    EXPECT_FALSE(d.FontBold());
    EXPECT_TRUE(d.FontItalic());
    EXPECT_TRUE(d.FontUnderLine());
    EXPECT_TRUE(d.FontStrikeThru());
    EXPECT_EQ(d.Color(), rgbOf(40, 50, 60));
    // With these bits added the request carries the size limits 8 and 24, and the chosen red
    // replaces the colour from the colour dialog.
    d.setFlags(FontFlags::Both | FontFlags::Effects | 0x2000);
    dialogs.queueFont(chosen);
    d.ShowFont();
    EXPECT_EQ(dialogs.font.font.color, rgbOf(40, 50, 60));
    EXPECT_EQ(dialogs.font.minSize, 8);
    EXPECT_EQ(dialogs.font.maxSize, 24);
    EXPECT_EQ(d.Color(), rgbOf(255, 0, 0));

    d.setCopies(2);
    d.setFromPage(1);
    d.setToPage(3);
    d.setOrientation(PageOrientation::Landscape);
    d.setPrinterDefault(5);
    EXPECT_EQ(d.PrinterDefault(), -1);
    PrintDialogResult pr;
    pr.accepted = true;
    pr.copies = 4;
    pr.fromPage = 2;
    pr.toPage = 5;
    pr.orientation = PageOrientation::Portrait;
    pr.flags = PrintFlags::PageNums;
    dialogs.queuePrinter(pr);
    d.ShowPrinter();
    EXPECT_EQ(dialogs.print.copies, 2);
    EXPECT_EQ(dialogs.print.fromPage, 1);
    EXPECT_EQ(dialogs.print.toPage, 3);
    EXPECT_EQ(dialogs.print.minPage, 8);
    EXPECT_EQ(dialogs.print.maxPage, 24);
    EXPECT_EQ(dialogs.print.orientation, PageOrientation::Landscape);
    EXPECT_TRUE(dialogs.print.printerDefault);
    EXPECT_EQ(d.FromPage(), 2);
    EXPECT_EQ(d.ToPage(), 5);
    EXPECT_EQ(d.Orientation(), PageOrientation::Portrait);
    EXPECT_EQ(d.Flags(), PrintFlags::PageNums);
    d.setPrinterDefault(0);
    EXPECT_EQ(d.PrinterDefault(), 0);
}

TEST_F(CDialogTest, OwnerFormIsSizedAndCentredBeforeEachDialog)
{
    CDialog d(dialogs);
    // No window: the middle of the screen, at the dialog kind's size.
    d.ShowOpen();
    // The hidden form is 6390 by 3960 twips for a file dialog, that is 426 by 264 pixels. Half of
    // what the screen leaves over goes to the left and top.
    EXPECT_EQ(dialogs.ownerGeometry, QRect((screenW - 6390) / 2 / 15, (screenH - 3960) / 2 / 15, 426, 264));
    EXPECT_EQ(dialogs.ownerParent, nullptr);
    d.ShowPrinter();
    EXPECT_EQ(dialogs.ownerGeometry.size(), QSize(545, 431));

    // Over a window: centred over it, and the window owns the form from now on.
    auto window = std::make_unique<QWidget>();
    window->setGeometry(100, 100, 400, 300);
    d.setHWndToCenterOver(window.get());
    d.ShowOpen();
    const QRect frame = window->frameGeometry();
    // For a frame 400 pixels wide at 100: (6000 - 6390) / 2 = -195, plus 1500 gives 1305 twips, or
    // pixel 87. A form wider than the window starts to its left.
    const int left = ((frame.width() * 15 - 6390) / 2 + frame.left() * 15) / 15;
    const int top = ((frame.height() * 15 - 3960) / 2 + frame.top() * 15) / 15;
    EXPECT_EQ(dialogs.ownerGeometry, QRect(left, top, 426, 264));
    EXPECT_EQ(dialogs.ownerParent, window.get());

    // Near the bottom-right corner: the form stays inside the screen.
    window->setGeometry(screenW / 15 - 100, screenH / 15 - 100, 100, 100);
    d.ShowColor();
    // Centring over the small window would run past the edge, so the form is pushed back until its
    // right and bottom edges meet those of the screen.
    EXPECT_EQ(dialogs.ownerGeometry, QRect((screenW - 6750) / 15, (screenH - 4845) / 15, 450, 323));

    window.reset();  // the form went with its owner; the dialog carries on
    d.setHWndToCenterOver(nullptr);
    d.ShowFont();
    // note() gives an empty rectangle for a missing owner, so this size also proves that a new
    // form was made.
    EXPECT_EQ(dialogs.ownerGeometry.size(), QSize(441, 507));
}

TEST_F(CDialogTest, HelpAndActionDoNotPlaceTheForm)
{
    CDialog d(dialogs);
    const QRect designed = d.hiddenForm()->geometry();
    EXPECT_EQ(designed, QRect(317, 67, 314, 304));
    d.ShowHelp();
    EXPECT_EQ(d.hiddenForm()->geometry(), designed);
    dialogs.queueColor(rgbOf(9, 9, 9));
    d.setAction(3);
    EXPECT_EQ(dialogs.ownerGeometry, designed);
    EXPECT_EQ(d.Color(), rgbOf(9, 9, 9));
    EXPECT_EQ(dialogs.last().kind, ScriptedDialogService::Kind::Color);
    d.setAction(1);
    EXPECT_EQ(dialogs.last().kind, ScriptedDialogService::Kind::Open);
    const auto n = dialogs.records().size();
    d.setAction(9);  // no dialog of that number
    EXPECT_EQ(dialogs.records().size(), n);
}

TEST_F(CDialogTest, BrowseForFolderStartsOnThePathWithoutOneTrailingSeparator)
{
    CDialog d(dialogs);
    QWidget owner;
    struct Case {
        const char* given;
        const char* start;
    };
    // Exactly one trailing separator goes: x followed by two backslashes keeps one. The drive root
    // loses its own as well, while a lone slash stays and doesn't become an empty path.
    for (const Case& c :
         {Case{"C:\\Projects\\", "C:\\Projects"}, Case{"C:\\Projects", "C:\\Projects"}, Case{"C:\\", "C:"},
          Case{"x\\\\", "x\\"}, Case{"", ""}, Case{"/home/u/", "/home/u"}, Case{"/", "/"}}) {
        dialogs.queueFolder("/chosen");
        EXPECT_EQ(d.BrowseForFolder(&owner, c.given, "Select the projects folder"), "/chosen");
        EXPECT_EQ(dialogs.folder.startPath, c.start) << c.given;
        EXPECT_EQ(dialogs.folder.caption, "Select the projects folder");
        EXPECT_EQ(dialogs.folder.owner, &owner);
    }
    // Cancelled: an empty text.
    EXPECT_EQ(d.BrowseForFolder(nullptr, "/home/u", "Pick"), "");
}

}  // namespace
}  // namespace quella
