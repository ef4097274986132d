// The report options window with its mini preview, offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/qt_test_app.h"
#include "platform/forms/screen.h"
#include "reports/report_test_support.h"
#include "reports/windows/report_options_window.h"
#include "reports/windows/report_window_fixture.h"

namespace {

using namespace quella;
using namespace quella::testing;

// Opens nothing itself: SetUp builds the window on a project of 3 branches with 6 each, and each
// test calls Open after preparing state or dialogs. The context comes from the shared fixture
// without a unit server.
class OptionsWindowTest : public ReportWindowFixture {
protected:
    void SetUp() override
    {
        // Comes first because it fills the project and names the settings file that the context
        // passes on.
        MakeProject(3, 6);
        ctx = std::make_unique<ReportWindowsContext>(Context());
        service = std::make_unique<ReportService>(*ctx);
        ReportOptionsLinks links;
        links.showPreview = [this] { ++previews; };
        links.closing = [this] { ++closings; };
        window = std::make_unique<ReportOptionsWindow>(*service, std::move(links));
    }

    // Declared in order of dependence. Members are destroyed in reverse, so the window goes before
    // the service and the service before the context. They are pointers because they can be built
    // only once SetUp has a project.
    std::unique_ptr<ReportWindowsContext> ctx;
    std::unique_ptr<ReportService> service;
    std::unique_ptr<ReportOptionsWindow> window;
    int previews = 0, closings = 0;
};

// A logo picked through a link is read as the project's files are: through
// her own link it shows; through one another user made it shows nothing and
// the pick is told, naming the link.
TEST_F(OptionsWindowTest, ALogoPickedThroughAnotherUsersLinkShowsNoPictureAndIsTold)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the link to a second user (CI runs as root)";
    // The picture lies in a subfolder and stays the same in both cases, so only the maker of the
    // link differs.
    const std::filesystem::path sign = folder.path / "mine" / "sign.png";
    std::filesystem::create_directories(sign.parent_path());
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(QString::fromStdString(sign.string()), "PNG"));
    const std::filesystem::path link = folder.path / "logo.png";
    window->Open(nullptr);
    auto* shown = window->form().widget()->findChild<QLabel*>("imgTitlePageLogo");
    auto* browse = window->form().widget()->findChild<QPushButton*>("btnLogoFileBrowse");
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(browse, nullptr);
    // The refused link comes first, while no logo has been shown yet. User 0 is root, who runs
    // this test; 64011 is neither that user nor the owner of the folder.
    const struct {
        const char* what;
        uid_t maker;
        bool shows;
    } cases[] = {{"his link", 64011, false}, {"her own link", 0, true}};
    for (const auto& c : cases) {
        // Removes the link, not the picture it points to. On the first pass there is nothing to
        // remove, which is not an error.
        std::filesystem::remove(link);
        std::filesystem::create_symlink(sign, link);
        // lchown changes the owner of the link itself; chown would follow it and change the
        // picture.
        ASSERT_EQ(::lchown(link.c_str(), c.maker, c.maker), 0);
        dialogs.clearRecords();
        dialogs.queueFile(link.string());
        // An answer is queued only where a message is expected.
        if (!c.shows) dialogs.queueMessage(MsgResult::OK);
        browse->click();
        EXPECT_EQ(shown->pixmap().isNull(), !c.shows) << c.what;
        const std::vector<std::string> told = dialogs.messageTexts();
        if (c.shows) {
            EXPECT_TRUE(told.empty()) << c.what;
            continue;
        }
        EXPECT_EQ(told,
                  std::vector<std::string>{"The picture \"" + link.string() + "\" cannot be shown: " + link.string() +
                                           " is a link made by user 64011, who is neither you nor the owner "
                                           "of its folder, so it is not followed: nothing was read through it."})
            << c.what;
    }
    EXPECT_TRUE(dialogs.unscriptedMessages().empty());
    window->Close();
}

TEST_F(OptionsWindowTest, WithoutStoredOptionsTheGraphStaysOnAndShowDefaultIsStored)
{
    window->Open(nullptr);
    EXPECT_EQ(window->form().Caption(), "Report Options");
    EXPECT_TRUE(window->Check("chkHydraulicGraph")->isChecked());
    EXPECT_FALSE(window->Check("chkInputPumpData")->isChecked());
    // Opening composes the mini preview exactly once, not once for each option it fills in.
    EXPECT_EQ(window->Compositions(), 1);
    EXPECT_EQ(window->ShownPage(), 1);
    if (const char* shot = std::getenv("QUELLA_OPTIONS_SHOT")) {
        window->form().widget()->grab().save(shot);
        if (auto* tabs = window->form().widget()->findChild<QTabWidget*>("TabReports")) {
            tabs->setCurrentIndex(1);
            window->form().widget()->grab().save(QString(shot) + ".other.png");
            // Back to the first tab, so the steps below run the same with or without the pictures.
            tabs->setCurrentIndex(0);
        }
    }
    window->ShowDefaultStyles();
    window->Close();
    EXPECT_EQ(closings, 1);
    const std::string text = ReadText(IniPath());
    EXPECT_NE(text.find("lblMainHeader=14745599"), std::string::npos) << text;
    EXPECT_NE(text.find("lblMainHeaderText=8388608"), std::string::npos);
    // The graph had no stored entry at the start, so reading 1 shows that its default was written
    // along with the styles.
    EXPECT_EQ(ReadReportOptions(ini).chkHydraulicGraph, 1);
}

TEST_F(OptionsWindowTest, MarkChecksTheDisabledBoxAndClearClearsIt)
{
    window->Open(nullptr);
    QCheckBox* fitting = window->Check("chkInputPipeFittingData");
    EXPECT_FALSE(fitting->isEnabled());
    // Mark goes by the boxes and not by whether the user could click them, so the disabled one
    // changes too. The preview is merely marked out of date; composing is left for later.
    window->Mark(0, false);
    EXPECT_FALSE(fitting->isChecked());
    EXPECT_FALSE(window->Check("chkTitlePage")->isChecked());
    EXPECT_TRUE(window->PreviewOutOfDate());
    window->Mark(0, true);
    EXPECT_TRUE(fitting->isChecked());
    EXPECT_TRUE(window->Check("chkInputPumpData")->isChecked());
}

TEST_F(OptionsWindowTest, NumberBoxesTakeDigitsPastesAreAllOrNothingAndStoringCorrects)
{
    window->Open(nullptr);
    // Keys go in one at a time and each is judged alone, unlike a paste.
    window->TypeInto("txtStartingPageNo", "x2\b");
    EXPECT_EQ(window->BoxText("txtStartingPageNo"), "12");  // "1" stood there; x and Backspace are discarded
    struct Paste {
        const char* text;
        const char* box;
    } pastes[] = {{"3.5", ""}, {"40000", ""}, {"250", "250"}};
    // A refused paste leaves the box empty instead of keeping the usable digits: 3.5 does not
    // become 3 or 35. 40000 is refused although it is all digits, and 250 is taken whole.
    for (const Paste& p : pastes) {
        window->PasteInto("txtLineSpacing", p.text);
        EXPECT_EQ(window->BoxText("txtLineSpacing"), p.box) << p.text;
    }
    // Zero passes as a digit while it is in the box. It is corrected to 1 when Refresh stores the
    // options, and both the box and the file then show 1.
    window->PasteInto("txtStartingPageNo", "0");
    window->ClickTool("ToolRefresh");
    EXPECT_EQ(window->BoxText("txtStartingPageNo"), "1");
    EXPECT_EQ(window->BoxText("txtLineSpacing"), "250");
    EXPECT_NE(ReadText(IniPath()).find("txtStartingPageNo=1\n"), std::string::npos);
}

TEST_F(OptionsWindowTest, AHeldDownKeyMovesTheFocusOnce)
{
    window->Open(nullptr);
    // Qt gives keyboard focus to widgets of the active window.
    window->form().widget()->activateWindow();
    // The first press moves from the starting to the ending page box. The next two are sent to the
    // box that now has the focus, and neither may move it on.
    window->MoveFocusKey("txtStartingPageNo", Qt::Key_Down, false);
    window->MoveFocusKey("txtEndingPageNo", Qt::Key_Down, true);   // the repeat of the held key
    window->MoveFocusKey("txtEndingPageNo", Qt::Key_Down, false);  // still down: no key-up came
    EXPECT_EQ(window->FocusedBox(), "txtEndingPageNo");
}

TEST_F(OptionsWindowTest, FontSizesRoundToWholePointsWhenStored)
{
    window->Open(nullptr);
    // Halves go to the even number: 10.5 becomes 10 and 11.5 becomes 12. Rounding up would give 11
    // for the first, cutting off would give 11 for the second, so the pair rules out both. Both
    // sizes are exact in a float.
    FontChoice f;
    f.name = "Arial";
    f.size = 10.5f;
    f.bold = true;
    // Each queued font answers one ClickSample, so it has to be queued before the click. Sample 0
    // sets the main header and sample 2 the body.
    dialogs.queueFont(f);
    window->ClickSample(0, true);
    f.size = 11.5f;
    dialogs.queueFont(f);
    window->ClickSample(2, true);
    // The sizes are read back from the settings file, which is up to date once the window has
    // closed.
    window->Close();
    const ReportOptions o = ReadReportOptions(ini);
    EXPECT_EQ(o.MainHeaderFontSize, 10);
    EXPECT_EQ(o.BodyFontSize, 12);
    EXPECT_TRUE(o.BodyFontBold);
}

TEST_F(OptionsWindowTest, AutoRefreshRecomposesOnceWithoutAWarningAndPrintUsesTheOptionsShown)
{
    state.InputsChanged = -1;
    window->Open(nullptr);
    EXPECT_EQ(dialogs.messageTexts().size(), 1u);  // opening is a user command
    window->MouseOverTabs();
    EXPECT_EQ(window->Compositions(), 1);  // nothing changed yet
    // Makes the preview out of date. The first mouse move then recomposes, giving 2, and the
    // second finds nothing to do. InputsChanged is still set, yet the message count stays at 1.
    window->Check("chkTitlePage")->click();
    window->MouseOverTabs();
    window->MouseOverTabs();
    EXPECT_EQ(window->Compositions(), 2);
    EXPECT_EQ(dialogs.messageTexts().size(), 1u);
    // Taken after the recompose, so the print must give twice the pages of the options now shown.
    const int pages = window->Document()->PageCount();

    PrintDialogResult two;
    two.accepted = true;
    two.copies = 2;
    dialogs.queuePrinter(two);
    window->ClickTool("ToolPrintReports");
    EXPECT_EQ(PdfPageCount(QString::fromStdString(PrintedPdf().string())), 2 * pages);
    window->ClickTool("ToolPreviewReports");
    EXPECT_EQ(previews, 1);
}

}  // namespace
