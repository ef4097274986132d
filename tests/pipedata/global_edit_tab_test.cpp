/*
 * Drives the global edit tab of a real pipe data window through its controls, then checks the
 * project's rows, the messages and the other views that should follow. TabRun opens the window on
 * that tab and hooks its links to recorders, so a test can read back the help requests, the status
 * bar texts and the node editor refreshes. The tests write the project's rows directly, fill the
 * tab's boxes by key presses or by setText, and press a button. Key presses go through the boxes'
 * key filters one character at a time, while setText puts in the whole text at once.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <cstdlib>
#include <map>

#include "pipedata/global_edit_tab.h"
#include "pipedata/window_fixture.h"
#include "project/fieldattributes.h"
#include "project/messagesink.h"
#include "project/numbers.h"
#include "project/projectfile.h"
#include "units/ui/dimso.h"

namespace quella::pipedata {
namespace {

using testing::Pump;
using testing::WindowRun;

struct RecordingHelp final : HelpService {
    std::vector<HelpRequest> requests;
    void Request(const HelpRequest& r) override { requests.push_back(r); }
};

struct TabRun : WindowRun {
    TabRun() { InitFieldAttributes(fieldAttributes); }
    GlobalEditTab& OpenTab(bool withHelp = true)
    {
        // The links must be set before the window is built, because the window is constructed from
        // this context.
        PipeDataContext c = Context();
        c.links.help = withHelp ? &help : nullptr;
        c.links.refreshNodeEditor = [this](bool) { ++nodeEditorRefreshes; };
        c.links.setPanelText = [this](int panel, const std::string& text) { panels[panel] = text; };
        window = std::make_unique<PipeDataWindow>(c);
        Open();
        // Focus needs an active window. The result is dropped on purpose, so a wait that times out
        // does not fail the test by itself.
        static_cast<void>(QTest::qWaitForWindowActive(window->form().widget()));
        window->SwitchTab(1);
        Pump();
        return window->GlobalEdit();
    }
    GlobalEditTab& Tab() { return window->GlobalEdit(); }
    // Pump runs after SetFocus so that the events of entering this box, and of leaving the one
    // before it, are handled before the test goes on.
    forms::TextBox& Focus(const char* name)
    {
        forms::TextBox& b = Tab().Box(name);
        b.SetFocus();
        Pump();
        return b;
    }
    void Type(const char* name, const char* keys)
    {
        forms::TextBox& b = Focus(name);
        // One click per character lets the box's filter act on each key with the text left by the
        // key before it.
        for (const char* k = keys; *k; ++k) QTest::keyClick(b.widget(), *k);
    }
    void Check(const char* name) { Tab().Check(name).setValue(1); }
    // Gives an empty string when no message was shown, so a comparison fails readably instead of
    // calling back() on an empty list.
    std::string LastMessage() const { return dialogs.messageTexts().empty() ? "" : dialogs.messageTexts().back(); }
    RecordingHelp help;
    int nodeEditorRefreshes = 0;
    std::map<int, std::string> panels;  // the status bar's panels, by number
};

TEST(GlobalEditTab, OpensInItsInitialStateAndScopesEnableTheirBoxes)
{
    TabRun run;
    auto& tab = run.OpenTab(false);
    EXPECT_TRUE(tab.Option("optGlobalEditAllPipes").Value());
    EXPECT_TRUE(tab.Option("optGlobalEditAllNodes").Value());
    for (const char* n : {"txtGlobalEditPipeNodeFrom", "txtGlobalEditAreaGroup", "txtGlobalCurrentMaterial",
                          "txtGlobalNewSprkArea", "txtGlobalCurrentStatus"}) {
        EXPECT_FALSE(tab.Box(n).Enabled()) << n;
        // 12632256 is 0xC0C0C0, the grey of a disabled box; the same box is expected to be
        // 0xFFFFFF once its option is chosen.
        EXPECT_EQ(tab.Box(n).BackColor(), 12632256) << n;
        EXPECT_EQ(tab.Box(n).Text(), "") << n;
    }
    EXPECT_TRUE(tab.Option("optElevAbsolute").Value());
    // Absolute is already chosen while the pair is still disabled, so checking the elevation later
    // starts from a defined choice.
    EXPECT_FALSE(tab.Option("optElevAbsolute").Enabled());
    // Without a help service the pickers stay disabled.
    EXPECT_FALSE(tab.Picker("cmdGlobalCurrentKFactor").Enabled());

    // A range typed earlier comes back with its option, now white.
    tab.Option("optGlobalEditPipeNode").setValue(true);
    run.Type("txtGlobalEditPipeNodeFrom", "10");
    // Moving to another scope disables the range box but must not lose its text: the 10 has to be
    // there when the option is chosen again.
    tab.Option("optGlobalEditAllPipes").setValue(true);
    EXPECT_FALSE(tab.Box("txtGlobalEditPipeNodeFrom").Enabled());
    tab.Option("optGlobalEditPipeNode").setValue(true);
    EXPECT_EQ(tab.Box("txtGlobalEditPipeNodeFrom").Text(), "10");
    EXPECT_EQ(tab.Box("txtGlobalEditPipeNodeFrom").BackColor(), 0xFFFFFF);

    // Elevation brings its options; unchecking empties the boxes.
    run.Check("chkGlobalNewElevation");
    EXPECT_TRUE(tab.Option("optElevRelative").Enabled());
    run.Type("txtGlobalNewElevation", "5");
    tab.Check("chkGlobalNewElevation").setValue(0);
    EXPECT_EQ(tab.Box("txtGlobalNewElevation").Text(), "");
    EXPECT_FALSE(tab.Option("optElevRelative").Enabled());
}

TEST(GlobalEditTab, KeyFiltersAndTheMinimum)
{
    TabRun run;
    auto& tab = run.OpenTab();
    // The checks come first because they enable the current and new boxes of their fields, which
    // the key presses below need.
    for (const char* c :
         {"chkGlobalNewKFactor", "chkGlobalNewMaterial", "chkGlobalNewDiameter", "chkGlobalNewElevation"})
        run.Check(c);
    // The digits are accepted as a number until the i arrives, which replaces the whole entry with
    // the word Inact.
    run.Type("txtGlobalCurrentKFactor", "5.6i");
    EXPECT_EQ(tab.Box("txtGlobalCurrentKFactor").Text(), "Inact");
    // Just the letter is left, in upper case; the 0 typed before it does not stay.
    run.Type("txtGlobalCurrentMaterial", "0m");
    EXPECT_EQ(tab.Box("txtGlobalCurrentMaterial").Text(), "M");

    auto& dia = run.Focus("txtGlobalCurrentDiameter");
    for (char k : std::string("10.5")) QTest::keyClick(dia.widget(), k);
    // Backspace here would remove the point and turn 10.5 into 105, so the filter has to swallow
    // the key and leave the text alone.
    dia.setSelStart(3);  // after the point
    QTest::keyClick(dia.widget(), Qt::Key_Backspace);
    EXPECT_EQ(dia.Text(), "10.5");

    // The type group keeps its last digit, but 1 then 0 is group 10.
    tab.Option("optGlobalEditPipeTypeGroup").setValue(true);
    // The 2 replaces the 1, leaving 2. In the next entry the 1 replaces that 2, and the 0 then
    // joins the 1 to make 10.
    run.Type("txtGlobalEditPipeTypeGroup", "12");
    EXPECT_EQ(tab.Box("txtGlobalEditPipeTypeGroup").Text(), "2");
    run.Type("txtGlobalEditPipeTypeGroup", "10");
    EXPECT_EQ(tab.Box("txtGlobalEditPipeTypeGroup").Text(), "10");

    // The minimum is applied on leaving the box, not while the text is set. So the box is given
    // focus and then loses it to its neighbour, which raises -4000 to -3276.5.
    tab.Box("txtGlobalNewElevation").setText("-4000");
    run.Focus("txtGlobalNewElevation");
    run.Focus("txtGlobalCurrentElevation");
    EXPECT_EQ(run.LastMessage(), "Value is too low.  Entry has been set to minimum allowed value.");
    EXPECT_EQ(tab.Box("txtGlobalNewElevation").Text(), "-3276.5");

    // A picker sends its list; the pick comes back into its box.
    run.project.PipeDataRows[1].BegNode = "10";
    run.project.PipeDataRows[1].EndNode = "20";
    run.project.PipeDataRows[1].BegKFactor = "5.6";
    // 5.6 and 5.60 are the same K-factor written in two ways, so the list sent to the help service
    // must hold one item, in the first spelling.
    run.project.PipeDataRows[1].EndKFactor = "5.60";
    tab.Picker("cmdGlobalCurrentKFactor").doClick();
    // An assertion rather than an expectation, since the lines below index the first request.
    ASSERT_EQ(run.help.requests.size(), 1u);
    EXPECT_EQ(run.help.requests[0].key, "GlobalCurrentKFactor");
    EXPECT_EQ(run.help.requests[0].items, (std::vector<std::string>{"5.6"}));
    // Its anchor is the box's rectangle on the screen.
    const QWidget* current = tab.Box("txtGlobalCurrentKFactor").widget();
    const QPoint at = current->mapToGlobal(QPoint(0, 0));
    EXPECT_EQ(run.help.requests[0].anchorLeft, at.x());
    EXPECT_EQ(run.help.requests[0].anchorTop, at.y());
    EXPECT_EQ(run.help.requests[0].anchorWidth, current->width());
    EXPECT_EQ(run.help.requests[0].anchorHeight, current->height());
    // The recorded request is handed back together with the picked value. The box held Inact from
    // the key presses above, so the 5.6 comes from this call.
    tab.ApplyHelpValue(run.help.requests[0], "5.6");
    EXPECT_EQ(tab.Box("txtGlobalCurrentKFactor").Text(), "5.6");
}

TEST(GlobalEditTab, ExecuteShowsTheNewValuesAtOnceAndSavesThem)
{
    TabRun run;
    run.AddPipes(3);
    run.project.PipeDataRows[1].EndElevation = 10;  // node 20
    run.project.PipeDataRows[2].BegElevation = 10;
    // Pipe 3 now starts at node 20 too, so three pipe ends meet there at elevation 10: the end of
    // pipe 1 and the beginnings of pipes 2 and 3. That is where the 3 in the message comes from.
    run.project.PipeDataRows[3].BegNode = "20";
    run.project.PipeDataRows[3].BegElevation = 10;
    auto& tab = run.OpenTab();
    run.Check("chkGlobalNewElevation");
    tab.Box("txtGlobalCurrentElevation").setText("10");
    tab.Box("txtGlobalNewElevation").setText("12");
    // Cleared here so that the -1 expected below can come from the execute alone, not from filling
    // the boxes.
    run.state.InputsChanged = 0;
    tab.Button("cmdNodeExecute").Click();
    EXPECT_EQ(run.LastMessage(), "3 changes made");
    EXPECT_FLOAT_EQ(run.project.PipeDataRows[3].BegElevation, 12);
    // The row's box must already show the new value, with no reload between the click and this
    // check.
    EXPECT_EQ(run.window->Box(RowBox::EElevation, 1).Text(), "12.0");
    EXPECT_EQ(run.state.InputsChanged, -1);
    EXPECT_EQ(run.nodeEditorRefreshes, 1);

    // Elevation and K-factor checked, the K-factor current box empty: nothing changes.
    run.Check("chkGlobalNewKFactor");
    tab.Box("txtGlobalCurrentElevation").setText("12");
    tab.Box("txtGlobalNewElevation").setText("14");
    tab.Box("txtGlobalNewKFactor").setText("5.6");
    tab.Button("cmdNodeExecute").Click();
    EXPECT_EQ(run.LastMessage(), "Select a current value for K-Factor.");
    EXPECT_FLOAT_EQ(run.project.PipeDataRows[3].BegElevation, 12);

    const auto bytes = EncodeProjectFile(run.project, run.state);
    ASSERT_TRUE(bytes);
    // Reading needs a sink for its messages; this one drops them, and the test goes by the
    // result's ok flag.
    struct Quiet : MessageSink {
        void Show(const UserMessage&) override {}
    } quiet;
    // A fresh project makes sure that the 12 read below comes from the encoded bytes and not from
    // the project that was edited.
    Project back;
    ProgramState backState;
    ASSERT_TRUE(ReadProjectFileBytes(back, backState, *bytes, "g", quiet).ok);
    EXPECT_FLOAT_EQ(back.PipeDataRows[3].BegElevation, 12);
}

TEST(GlobalEditTab, DeleteAndDuplicateAndTheTotal)
{
    TabRun run;
    run.AddPipes(3);
    // With the confirmation off, the delete asks nothing, so its result is the one message counted
    // below.
    run.settings.MyWriteAppProfileString("Options", "ConfirmPipeDeletion", "0");
    auto& tab = run.OpenTab();
    tab.Option("optGlobalEditPipeNode").setValue(true);
    // One end inside the range is enough: 10-20 and 20-30 are deleted, while 30-40 has neither end
    // in 10 to 20 and keeps its slot 3.
    tab.Box("txtGlobalEditPipeNodeFrom").setText("10");
    tab.Box("txtGlobalEditPipeNodeTo").setText("20");
    run.dialogs.clearRecords();
    tab.Button("cmdPipeDelete").Click();
    ASSERT_EQ(run.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(run.LastMessage(), "2 pipes deleted");
    EXPECT_EQ(run.project.PipeDataRows[3].BegNode, "30");
    EXPECT_EQ(run.window->Box(RowBox::BNodeNumber, 1).Text(), "");
    EXPECT_NE(run.window->form().Caption().find("3 Pipes"), std::string::npos) << run.window->form().Caption();

    tab.Option("optGlobalEditAllPipes").setValue(true);
    tab.Button("cmdPipeDuplicate").Click();
    EXPECT_EQ(run.LastMessage(), "1 pipes duplicated");
    // The copy lands in slot 4, after the surviving pipe rather than in the emptied slots 1 and 2.
    // Its numbering goes on after the highest node, 40, so it begins at 50.
    EXPECT_EQ(run.project.PipeDataRows[4].BegNode, "50");

    // A sprinkler end without an area of its own counts with this maximum. The beginning brings
    // 130 and the end 225, which gives the 355.0 below.
    run.project.SystemData.MaximumAreaPerSprinkler = 225;
    run.project.PipeDataRows[3].BegKFactor = "5.6";
    run.project.PipeDataRows[3].BegSprinklerArea = 130;
    run.project.PipeDataRows[3].EndKFactor = "5.6";
    // The rows were changed directly, behind the tab's back, so the total has to be recalculated
    // by hand.
    tab.RefreshTotalSprinklerArea();
    EXPECT_EQ(tab.TotalLabel().Caption(), "Total Sprk Area = 355.0 ft²");
    run.project.SystemData.PrimaryTypeOfDischarge = "Hose";
    run.window->SetDischargeWording(true);
    // rfind with position 0 tests the start of the caption, leaving the figure after the wording
    // out of the comparison.
    EXPECT_EQ(tab.TotalLabel().Caption().rfind("Total Flow Area = ", 0), 0u);
}

// Each value box names the unit its value is typed in, the current and the new
// box alike: the records' own unit words while the boxes show them.
TEST(GlobalEditTab, EachValueBoxHintsItsUnitsWord)
{
    TabRun run;
    run.AddPipes(1);
    auto& tab = run.OpenTab();
    const struct {
        const char* check;
        const char* current;
        const char* next;
        const char* units;
    } fields[] = {
        {"chkGlobalNewMaterial", "txtGlobalCurrentMaterial", "txtGlobalNewMaterial", "None"},
        {"chkGlobalNewDiameter", "txtGlobalCurrentDiameter", "txtGlobalNewDiameter", "Inch"},
        {"chkGlobalNewLength", "txtGlobalCurrentLength", "txtGlobalNewLength", "Feet"},
        {"chkGlobalNewElevation", "txtGlobalCurrentElevation", "txtGlobalNewElevation", "Feet"},
        {"chkGlobalNewSprkArea", "txtGlobalCurrentSprkArea", "txtGlobalNewSprkArea", "Feet²"},
    };
    for (const auto& f : fields) {
        // The field must be checked before its boxes are entered, as they are disabled until then.
        run.Check(f.check);
        for (const char* box : {f.current, f.next}) {
            SCOPED_TRACE(box);
            // Without the clear, the text left by the box before could pass for this one. A panel
            // that was not set reads as an empty string and fails the comparison.
            run.panels.clear();
            run.Focus(box);
            EXPECT_EQ(run.panels[3], std::string("Units: ") + f.units);
        }
    }
    EXPECT_TRUE(tab.Box("txtGlobalNewSprkArea").Enabled());
}

std::string ShotPath(const char* name)
{
    const char* dir = std::getenv("QUELLA_SCREENSHOT_DIR");
    return std::string(dir ? dir : "/tmp") + "/" + name;
}

// The DISABLED_ prefix keeps this out of normal runs; it has to be asked for with
// --gtest_also_run_disabled_tests. It writes two images, the tab as opened and the tab with some
// fields and a scope enabled.
TEST(GlobalEditTab, DISABLED_Screenshot)
{
    TabRun run;
    run.AddPipes(3);
    auto& tab = run.OpenTab();
    (void)tab;
    const QPixmap shot = run.window->form().widget()->grab();
    ASSERT_TRUE(shot.save(QString::fromStdString(ShotPath("globaledit_tab.png"))));
    run.Check("chkGlobalNewElevation");
    run.Check("chkGlobalNewMaterial");
    tab.Option("optGlobalEditPipeNode").setValue(true);
    Pump();
    ASSERT_TRUE(run.window->form().widget()->grab().save(QString::fromStdString(ShotPath("globaledit_tab2.png"))));
}

}  // namespace
}  // namespace quella::pipedata

namespace quella::pipedata {
namespace {

TEST(GlobalEditTabUnits, BoxesInMetresAndSquareMetresStoreFeet)
{
    TabRun run;
    run.AddPipes(1);
    run.project.PipeDataRows[1].EndElevation = 10;
    run.project.PipeDataRows[1].EndKFactor = "5.6";
    // This end has an area of its own, so the total takes the 100 and not the 225 maximum set
    // below.
    run.project.PipeDataRows[1].EndSprinklerArea = 100;
    run.project.SystemData.MaximumAreaPerSprinkler = 225;
    auto& tab = run.OpenTab();
    // The units are set while the boxes are still empty, so there is nothing to convert; the
    // values typed later are read as metres.
    for (const char* s : {"dimsoGlobalCurrentElevation", "dimsoGlobalNewElevation"})
        tab.Selector(s)->setDimsoUnits("m");
    tab.Selector("dimsoGlobalNewSprkArea")->setDimsoUnits("m²");
    run.Check("chkGlobalNewElevation");
    // 3.048 m is the 10 ft stored in the record, so the end matches. The new value of 1 m is
    // stored as 3.28084 ft.
    tab.Box("txtGlobalCurrentElevation").setText("3.048");
    tab.Box("txtGlobalNewElevation").setText("1");
    tab.Button("cmdNodeExecute").Click();
    EXPECT_EQ(run.LastMessage(), "1 changes made");
    EXPECT_NEAR(run.project.PipeDataRows[1].EndElevation, 3.28084, 1e-4);
    // 100 ft² shown in m².
    EXPECT_EQ(tab.TotalLabel().Caption(), "Total Sprk Area = 9.29 m²");
    // A unit change re-expresses the box and the total follows its selector.
    tab.Box("txtGlobalNewElevation").setText("10");
    // ConvertUnits changes the text along with the unit: 10 m becomes 32.8084 ft. The tolerance
    // leaves room for the rounding of the shown text.
    tab.Selector("dimsoGlobalNewElevation")->ConvertUnits("ft");
    EXPECT_NEAR(TextToDouble(tab.Box("txtGlobalNewElevation").Text()), 32.8084, 0.01);
    tab.Selector("dimsoGlobalNewSprkArea")->ConvertUnits("ft²");
    EXPECT_EQ(tab.TotalLabel().Caption(), "Total Sprk Area = 100.0 ft²");
}

}  // namespace
}  // namespace quella::pipedata
