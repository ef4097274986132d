/*
 * Drives the Options dialog through its own controls against a temporary settings file and checks
 * what each way of leaving it stores. A test puts entries in the file, calls Load or
 * ShowOptionsDialog to fill the controls, changes them, then presses a button, closes the dialog
 * or sends a command. The result is read back from the file, from the controls, or from the
 * counters that the dialog's links fill in the fixture. Scripted answers stand in for the message
 * and file boxes and must be queued before the click that asks for them.
 */
#include <gtest/gtest.h>

#include "app/options/options_dialog.h"
#include "services/services_support.h"

#include <algorithm>
#include <sstream>

#include <QApplication>
#include <QMouseEvent>
#include "app/shell/background.h"
#include "app/shell/options_defaults.h"
#include "platform/dialogs/scripted_dialog_service.h"
#include "platform/forms/screen.h"
#include "project/numbers.h"

namespace quella {
namespace {

using testing::TempIni;

// QtFirst is the first base, so it is built before the members. The members are built in the order
// they are declared, and dialog comes last because it is given the others and the links that write
// to the counters.
struct OptionsFixture : testing::QtFirst, ::testing::Test {
    // This body runs after all the members are built, so the dialog is already constructed when
    // colors gets its settings file. Load has to come later, from the test itself.
    OptionsFixture() { colors.SetUp(f.ini); }
    OptionsDialog::Links links()
    {
        // The links capture this, so they read and change the fixture's fields at the moment the
        // dialog calls them. A test can therefore set projectOpen after the dialog was built.
        OptionsDialog::Links l;
        l.projectOpen = [this] { return projectOpen; };
        l.recentFileCountChanged = [this](int n) { recentCounts.push_back(n); };
        l.refillPipeDataWindow = [this] { ++refills; };
        l.drawMainBackground = [this] { ++backgrounds; };
        l.toolbarTips = [] { return true; };
        return l;
    }
    std::string get(const char* section, const char* key)
    {
        // The fallback "<absent>" tells a missing key apart from one stored with an empty value.
        return f.ini.MyGetAppProfileString(section, key, "<absent>");
    }
    TempIni f;
    ScriptedDialogService dialogs;
    forms::Screen screen;
    bool showDefault = true;
    ColorHandler colors{showDefault};
    ColorPickerShared shared{dialogs};
    ProgramState state;
    Project project;
    bool projectOpen = false;
    int refills = 0, backgrounds = 0;
    std::vector<int> recentCounts;
    OptionsDialog dialog{screen, dialogs, f.ini, colors, shared, state, project, links()};
};

// Collects the key and value pairs of the [Options] section in file order. Duplicate keys are
// kept, so a key written twice makes a comparison with the defaults table fail.
std::vector<std::pair<std::string, std::string>> OptionsLines(const std::string& text)
{
    std::vector<std::pair<std::string, std::string>> out;
    bool in = false;
    std::istringstream s(text);
    for (std::string line; std::getline(s, line);) {
        // Each section header switches collecting on or off, so an [Options] section that appears
        // twice would be read in both places.
        if (!line.empty() && line[0] == '[') {
            in = line == "[Options]";
            continue;
        }
        const auto eq = line.find('=');
        // The settings file keeps no blanks at the end of a value.
        if (in && eq != std::string::npos) out.emplace_back(line.substr(0, eq), Trim(line.substr(eq + 1)));
    }
    return out;
}

TEST_F(OptionsFixture, LoadAndCloseWithoutAFileWritesExactlyTheFirstStartTable)
{
    dialog.Load();
    dialog.Close();
    auto lines = OptionsLines(f.text());
    // Both lists are sorted because only the set of lines matters here, not the order in which the
    // dialog writes them.
    std::sort(lines.begin(), lines.end());
    std::vector<std::pair<std::string, std::string>> expected;
    for (const auto& d : OptionDefaultsTable()) expected.emplace_back(d.key, Trim(d.value));
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
    EXPECT_EQ(f.text().find("[Miscellaneous]"), std::string::npos);
    EXPECT_EQ(f.text().find("[Colors]"), std::string::npos);
    // The start-up's pure writer gives the same file section.
    TempIni g;
    WriteOptionDefaults(g.ini);
    auto written = OptionsLines(g.text());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);
    // Over the load and the close together the File menu is told its length exactly once, with the
    // first-start count of 8.
    EXPECT_EQ(recentCounts, (std::vector<int>{8}));
}

// The box corrects its text as soon as it is set, before anything is stored, and Put then writes
// the corrected text and reports the same number through the link.
TEST_F(OptionsFixture, RecentFilesCountIsClampedAndChecked)
{
    dialog.Load();
    auto& box = dialog.CmbMostRecentlyUsedFiles();
    struct Case {
        const char* typed;
        const char* shown;
    } cases[] = {{"25", "20"}, {"0", "0"}, {"12", "12"}, {"1.5", "1"}, {"abc", "1"}, {"-3", "0"}};
    // The rows share one box and run in order, so "abc" is typed over the 1 left by "1.5". Counts
    // stay within 0 to 20: 25 becomes 20 and -3 becomes 0.
    for (const auto& c : cases) {
        box.setText(c.typed);
        EXPECT_EQ(box.Text(), c.shown) << c.typed;
        dialog.Command("Put");
        EXPECT_EQ(get("Options", "NumberOfPreviousProjectsOnFileMenu"), c.shown) << c.typed;
        ASSERT_FALSE(recentCounts.empty());
        EXPECT_EQ(recentCounts.back(), std::stoi(c.shown)) << c.typed;
    }
}

TEST_F(OptionsFixture, VisiblePipesStoredAsTheFirstTwoCharacters)
{
    // Neither 2 nor 13 matches an entry of the list, so the box falls back to "3" instead of
    // staying empty.
    for (const char* stored : {"2", "13"}) {
        f.ini.MyWriteAppProfileString("Options", "NumOfPipesToDisplay", stored);
        dialog.Load();
        EXPECT_EQ(dialog.CboNumOfPipesToShow().Text(), "3") << stored;
        dialog.Close();
    }
    f.ini.MyWriteAppProfileString("Options", "NumOfPipesToDisplay", "11");
    dialog.Load();
    EXPECT_EQ(dialog.CboNumOfPipesToShow().Text(), "11 (1024x768)");
    // The entry at index 3 stands for 6 pipes. Its text is cut to two characters when stored, so
    // the check trims a possible blank after the single digit, and the integer read must give 6 as
    // well.
    dialog.CboNumOfPipesToShow().setListIndex(3);
    dialog.CmdOK().doClick();
    EXPECT_EQ(Trim(get("Options", "NumOfPipesToDisplay")), "6");
    EXPECT_EQ(f.ini.MyGetAppProfileInteger("Options", "NumOfPipesToDisplay", 0), 6);
}

// Cancel keeps nothing the dialog shows, the boxes that once wrote at every
// click among them; OK keeps all of it.
TEST_F(OptionsFixture, CancelWritesNothingAndOkWritesWhatTheDialogShows)
{
    f.ini.MyWriteAppProfileString("Options", "Show Explorer at Startup", "0");
    f.ini.MyWriteAppProfileString("Options", "AutoSave", "0");
    const std::string before = f.text();
    // Cancel has to run first: the OK pass changes the file, and after that neither the comparison
    // with before nor the starting values would hold.
    for (const bool ok : {false, true}) {
        SCOPED_TRACE(ok ? "OK" : "Cancel");
        recentCounts.clear();
        dialog.Load();
        // Both passes check the starting values. In the second pass this also shows that a new
        // Load drops the edits left in the controls by Cancel.
        EXPECT_EQ(dialog.ChkExplorer().Value(), 0);
        // The minutes box follows the AutoSave check box: it is disabled while the stored value is
        // 0 and enabled as soon as the box is ticked.
        EXPECT_FALSE(dialog.TxtAutoSave().Enabled());
        dialog.ChkExplorer().setValue(1);
        dialog.ChkAutoSave().setValue(1);
        dialog.CmbMostRecentlyUsedFiles().setText("3");
        EXPECT_TRUE(dialog.TxtAutoSave().Enabled());
        (ok ? dialog.CmdOK() : dialog.CmdCancel()).doClick();
        if (!ok) {
            EXPECT_EQ(f.text(), before) << "not a byte written";
            EXPECT_TRUE(recentCounts.empty()) << "the File menu as it was";
            continue;
        }
        EXPECT_EQ(get("Options", "Show Explorer at Startup"), "1");
        EXPECT_EQ(get("Options", "AutoSave"), "1");
        EXPECT_EQ(get("Options", "NumberOfPreviousProjectsOnFileMenu"), "3");
        EXPECT_EQ(recentCounts, (std::vector<int>{3}));
    }
}

// Closing the window is neither OK nor Cancel: the general options are written, while pending
// colour and background changes are dropped.
TEST_F(OptionsFixture, CloseBoxStoresGeneralOptionsButNotColoursOrBackground)
{
    dialog.Load();
    dialog.ChkAutoLoad().setValue(1);
    // This and the next line leave a colour change and a background change pending, so the absent
    // sections prove that Close skipped them rather than that there was nothing to write.
    dialog.CmdDefaultColors().doClick();
    dialog.OptPictureOrColor()[1].setValue(true);
    dialog.Close();
    EXPECT_EQ(get("Options", "NewProjectsCopyAutoload"), "1");
    EXPECT_EQ(f.text().find("[Colors]"), std::string::npos);
    EXPECT_EQ(f.text().find("[Miscellaneous]"), std::string::npos);
}

TEST_F(OptionsFixture, MinutesBoxTakesWholeMinutesFromOneTo999)
{
    dialog.Load();
    struct Case {
        const char* text;
        const char* shown;
    };
    // The check runs when the box loses the focus, so the handler is called by hand. Text that is
    // not a number of at least 1 becomes 5, while 12 and 999 stay as typed.
    for (const Case& c :
         {Case{"-3", "5"}, Case{"abc", "5"}, Case{"0", "5"}, Case{"", "5"}, Case{"12", "12"}, Case{"999", "999"}}) {
        dialog.TxtAutoSave().setText(c.text);
        dialog.TxtAutoSave().LostFocus();
        EXPECT_EQ(dialog.TxtAutoSave().Text(), c.shown) << c.text;
    }
    // Typed keys: digits only, three at most.
    int key = 'x';
    // KeyPress takes the key by reference and sets it to 0 to swallow it, so 'x' comes back as 0
    // and '7' comes back unchanged.
    dialog.TxtAutoSave().KeyPress(key);
    EXPECT_EQ(key, 0);
    key = '7';
    dialog.TxtAutoSave().KeyPress(key);
    EXPECT_EQ(key, '7');
    EXPECT_EQ(dialog.TxtAutoSave().MaxLength(), 3);
}

TEST_F(OptionsFixture, DefaultColoursOnOkAreAppliedAndStored)
{
    // The colour in use is set to something other than the default before Load; otherwise pressing
    // the default button would change nothing that the test could see.
    colors.setColorTextText(255);
    dialog.Load();
    EXPECT_EQ(dialog.TxtColor1().ForeColor(), 255);
    // Loading the current colours is not a change, so Apply stays disabled until the default
    // button is pressed.
    EXPECT_FALSE(dialog.CmdApplyColors().Enabled());
    dialog.CmdDefaultColors().doClick();
    EXPECT_TRUE(dialog.CmdApplyColors().Enabled());
    forms::Form other(screen, "frmOther");
    forms::TextBox box(other, "txtA");
    box.setForeColor(255);
    OptionsDialog::Links l = links();
    (void)l;
    dialog.CmdOK().doClick();
    EXPECT_EQ(get("Colors", "TextColor"), "0");
    EXPECT_EQ(get("Colors", "ShowDefaultColors"), "True");
    EXPECT_EQ(get("Colors", "lblHelpCaptionBackground"), "8454143");
    // OK must also change the colours the running program uses, not only the file.
    EXPECT_EQ(colors.ColorInUse(ColorHandler::TextText), 0);
}

TEST_F(OptionsFixture, APickedColourIsAppliedOnOk)
{
    dialog.Load();
    // The click also chooses which sample the next picked colour goes to, so it must come before
    // the signal.
    dialog.TxtColor1().Click();  // the sample: clears the default-colours flag
    EXPECT_FALSE(showDefault);
    // The signal needs an int that can be referred to. The temporary pointer lives to the end of
    // the statement, which is long enough for slots called directly.
    emit dialog.CpkText().ColorSelected(*std::make_unique<int>(0x0000FF).get());
    EXPECT_EQ(dialog.TxtColor1().ForeColor(), 0x0000FF);
    EXPECT_TRUE(dialog.CmdApplyColors().Enabled());
    dialog.CmdOK().doClick();
    EXPECT_EQ(get("Colors", "TextColor"), std::to_string(0x0000FF));
    EXPECT_EQ(get("Colors", "ShowDefaultColors"), "False");
}

// The help sample has two targets: clicking its text sends the next colour to the foreground, and
// clicking the label around it sends the next one to the background.
TEST_F(OptionsFixture, HelpTextSampleMiddleAndEdge)
{
    dialog.Load();
    dialog.LblHelpCaptionText().Click();
    int red = 0x0000FF;
    emit dialog.CpkText().ColorSelected(red);
    EXPECT_EQ(dialog.LblHelpCaption().ForeColor(), 0x0000FF);
    dialog.LblHelpCaption().Click();
    int green = 0x00FF00;
    emit dialog.CpkText().ColorSelected(green);
    EXPECT_EQ(dialog.LblHelpCaption().BackColor(), 0x00FF00);
    // The red chosen first must survive the second pick, which shows that the target moved and was
    // not merely added to.
    EXPECT_EQ(dialog.LblHelpCaption().ForeColor(), 0x0000FF);
}

TEST_F(OptionsFixture, BackgroundIsStoredWithAPlacementEvenWhenNoneIsChosen)
{
    // No placement has the number 7, so the list starts with nothing chosen (-1), and Apply must
    // still store a valid placement, 0.
    f.ini.MyWriteAppProfileString("Miscellaneous", "WallPaperCenterTileStretchOrFit", "7");
    dialog.ShowOptionsDialog(nullptr);
    EXPECT_EQ(dialog.CboCenterTileStretchFit().ListIndex(), -1);
    EXPECT_FALSE(dialog.CmdApplyWallpaper().Enabled());
    int color = 0x102030;
    // Picking a colour has the same effect as choosing the colour option: option 1 becomes set,
    // Apply is enabled and browsing for a picture is disabled.
    emit dialog.CpkOptions().ColorSelected(color);
    EXPECT_TRUE(dialog.OptPictureOrColor()[1].Value());
    EXPECT_TRUE(dialog.CmdApplyWallpaper().Enabled());
    EXPECT_FALSE(dialog.CmdBrowseForPicture().Enabled());
    dialog.CmdApplyWallpaper().doClick();
    EXPECT_EQ(get("Miscellaneous", "WallPaperCenterTileStretchOrFit"), "0");
    EXPECT_EQ(get("Miscellaneous", "WallpaperPictureOrColorOption"), "1");
    EXPECT_EQ(get("Miscellaneous", "WallpaperLastCustomColorSelected"), std::to_string(0x102030));
    EXPECT_EQ(get("Miscellaneous", "MostRecentBackgroundColorWhetherCustomOrDefault"), std::to_string(0x102030));
    // Apply redraws the main background once and then disables itself until there is another
    // change.
    EXPECT_EQ(backgrounds, 1);
    EXPECT_FALSE(dialog.CmdApplyWallpaper().Enabled());
    dialog.Close();
    // The default colour is the application workspace's system colour.
    TempIni g;
    // Nothing was written to g, so the read returns its default. The value is the system colour
    // flag plus index 12: -2147483648 + 12 = -2147483636.
    EXPECT_EQ(g.ini.MyGetAppProfileLong("Miscellaneous", "x", kAppWorkspaceColor), -2147483636);
}

TEST_F(OptionsFixture, BrowseCancelChangesNothing)
{
    dialog.ShowOptionsDialog(nullptr);
    dialog.OptPictureOrColor()[2].setValue(true);
    // The first answer cancels the file box, and the picture's path must stay empty. The second
    // one returns a path, which is then shown in full.
    dialogs.queueFileCancel();
    dialog.CmdBrowseForPicture().doClick();
    EXPECT_EQ(dialog.TxtWallpaperPicture().Text(), "");
    EXPECT_EQ(dialogs.last().title, "Wallpaper Picture");
    EXPECT_EQ(dialogs.last().filter, "Pictures|*.BMP;*.WMF;*.emf;*.dib;*.ico;*.gif;*.jpg");
    EXPECT_EQ(dialogs.last().flags, 2627604);
    // The test never creates wall.bmp, so the path is taken over without the picture being there.
    dialogs.queueFile((f.dir() / "wall.bmp").string());
    dialog.CmdBrowseForPicture().doClick();
    EXPECT_EQ(dialog.TxtWallpaperPicture().Text(), (f.dir() / "wall.bmp").string());
    dialog.Close();
}

TEST_F(OptionsFixture, AutosizedPipesBecomeFixedRowByRow)
{
    // Rows count from 1. Row 1 has a size from the program and may be fixed, row 2 has no size
    // yet, row 3 was given by the user, and row 4 lies past PipeCount.
    project.PipeCount = 3;
    project.CalcPipeCount = 0;
    project.PipeDataRows[1].Diameter = 2.0f;  // sized by the program
    project.PipeDataRows[2].Diameter = 0.0f;  // not sized yet
    project.PipeDataRows[3].Diameter = 1.5f;
    project.PipeDataRows[3].DiameterGiven = -1;
    dialog.Load();
    projectOpen = true;
    dialog.CmdAutoFixed().doClick();  // no calculation yet: nothing, no message
    EXPECT_TRUE(dialogs.records().empty());
    // A count other than 0 tells the dialog that a calculation has been made, so from here on the
    // button asks before it changes anything.
    project.CalcPipeCount = 5;
    dialogs.queueMessage(MsgResult::Cancel);
    dialog.CmdAutoFixed().doClick();
    EXPECT_EQ(project.PipeDataRows[1].DiameterGiven, 0);
    EXPECT_EQ(dialogs.last().title, "Set Autosized diameters to fixed sizes?");
    EXPECT_EQ(dialogs.last().buttons, MsgButtons::OKCancel);
    dialogs.queueMessage(MsgResult::OK);
    dialog.CmdAutoFixed().doClick();
    // A given diameter is marked -1. Row 1 becomes given, while row 2 stays 0, because fixing it
    // would freeze a diameter of zero.
    EXPECT_EQ(project.PipeDataRows[1].DiameterGiven, -1);
    EXPECT_EQ(project.PipeDataRows[2].DiameterGiven, 0);
    EXPECT_EQ(project.PipeDataRows[3].DiameterGiven, -1);
    EXPECT_EQ(project.PipeDataRows[4].DiameterGiven, 0);
    // Of the three clicks only the confirmed one refills the pipe data window.
    EXPECT_EQ(refills, 1);
    dialog.Close();
}

// Commands are matched with their case: "put" writes nothing, and "Put" stores the general options
// while the dialog stays open.
TEST_F(OptionsFixture, PutCommandWritesTheGeneralOptions)
{
    dialog.Load();
    dialog.Command("put");
    EXPECT_FALSE(f.text().find("OpenLastProject") != std::string::npos);
    dialog.Command("Put");
    EXPECT_EQ(get("Options", "OpenLastProject"), "0");
    // The caption of the box describes its state, so with OpenLastProject at 0 it speaks of
    // starting a new project.
    EXPECT_EQ(dialog.ChkOpenLastProject().Caption(), "Start a new project upon opening program");
}

// A mouse click where the user sees it: delivered to the widget under the
// point, and passed on to its parents when that widget does not take it.
void ClickOn(QWidget& target)
{
    QWidget* window = target.window();
    const QPoint at = target.mapTo(window, target.rect().center());
    // childAt returns the topmost visible child at that point, which may be a widget lying over
    // the target, just as with a real pointer.
    QWidget* hit = window->childAt(at);
    // A failed ASSERT leaves only this function; the calling test goes on.
    ASSERT_NE(hit, nullptr);
    const QPointF local = hit->mapFrom(window, at);
    const QPointF global = window->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(hit, &press);
    // The last button argument is the state after the event, so the release reports no button held
    // while the press reports the left one.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(hit, &release);
    // A popup opened by the click would stay in front and disturb the following clicks, so it is
    // closed at once.
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
}

TEST_F(OptionsFixture, EachColourSampleRecoloursOnlyItsOwnItem)
{
    dialog.Load();
    // The form must be shown, the tab with the samples selected and the pending events handled,
    // because hidden or unplaced widgets cannot be found by position.
    dialog.form().widget()->show();
    dialog.TabOptions().setTab(1);
    QApplication::processEvents();
    struct Sample {
        const char* item;
        forms::Control* clicked;  // what lies under the pointer
        forms::Control* shows;    // what takes the colour
    };
    // In the last four rows the clicked control and the one that takes the colour differ, so a
    // click has to be led to its partner.
    const Sample samples[] = {
        {"Frame Title", &dialog.FraColor(), &dialog.FraColor()},
        {"Label Text", &dialog.LblLabelText(), &dialog.LblLabelText()},
        {"Normal Text", &dialog.TxtColor(), &dialog.TxtColor1()},
        {"CheckBox Text", &dialog.ChkColor(), &dialog.ChkColor1()},
        {"Option Text", &dialog.OptColor(), &dialog.OptColor1()},
        {"Help Text", &dialog.LblHelpCaptionText(), &dialog.LblHelpCaption()},
    };
    // The colour grows by 0x101010 for each sample, from 0x101020 for the first to 0x606070 for
    // the sixth, so a sample recoloured by mistake cannot match its earlier value by chance.
    int colour = 0x000010;
    for (const Sample& s : samples) {
        std::vector<int> before;
        // The colours of all samples are noted before the click, since earlier rounds have already
        // changed some of them.
        for (const Sample& o : samples) before.push_back(o.shows->ForeColor());
        ClickOn(*s.clicked->widget());
        colour += 0x101010;
        int picked = colour;
        emit dialog.CpkText().ColorSelected(picked);
        for (std::size_t i = 0; i < std::size(samples); ++i) {
            if (&samples[i] == &s)
                EXPECT_EQ(samples[i].shows->ForeColor(), colour) << s.item;
            else
                EXPECT_EQ(samples[i].shows->ForeColor(), before[i]) << s.item << " changed " << samples[i].item;
        }
    }
}

}  // namespace
}  // namespace quella
