// The builder tabs' boxes on a real window: keys typed through the window's
// key preview into the boxes, the status bar hints, the elevation's minimum on
// leaving, and the focus moves of Enter and the arrow keys.
#include <gtest/gtest.h>

#include <QTest>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "pipedata/builder_tabs.h"
#include "pipedata/core/builderfields.h"
#include "pipedata/window_fixture.h"
#include "platform/forms/buttons.h"
#include "units/ui/dimso.h"

namespace quella::pipedata {
namespace {

using testing::Pump;
using testing::WindowRun;

// A typed sequence is a plain string, so the Delete key needs a character of its own; Type() turns
// it back into a key press.
constexpr char Del = '\x7f';  // the Delete key in a typed sequence

struct FieldsRun : WindowRun {
    // The field attributes are filled here, before OpenOn() builds a window. Unit system 1 gives a
    // run in millimetres and metres, the default 0 one in inches and feet.
    explicit FieldsRun(int unitSystem = 0) : WindowRun(unitSystem) { InitFieldAttributes(fieldAttributes); }
    // Builds the window, opens it and brings it to the given tab as a user's click would. Call it
    // before any helper that reads `window`, since Box(), Focus() and Focused() go through that
    // pointer.
    PipeDataWindow& OpenOn(int tab)
    {
        PipeDataContext c = Context();
        // The link has to be in the context before the window is constructed from it. The lambda
        // keeps `this`, so the texts land in this run's own map.
        c.links.setPanelText = [this](int panel, const std::string& text) { panels[panel] = text; };
        window = std::make_unique<PipeDataWindow>(c);
        auto& w = Open();
        // Focus moves and key presses need an active window. The result is dropped on purpose: a
        // timeout here doesn't end the test, the focus checks that follow would show it.
        static_cast<void>(QTest::qWaitForWindowActive(w.form().widget()));
        w.SwitchTab(tab);
        w.OnTabClick();
        Pump();
        return w;
    }
    // Looks a box up by name. An index of -1 stands for a box that is not part of an indexed
    // group, as in "txtGridKFactor"; the network items pass 0 and up. The name and index must
    // belong to an existing box.
    forms::TextBox& Box(const char* name, int index = -1)
    {
        forms::TextBox* b = window->Builders().FindBox(name, index);
        EXPECT_NE(b, nullptr) << name << index;
        return *b;
    }
    // Pumps after the move, so the old box's leaving and the new box's entering, with their hints
    // and checks, are done when the caller goes on.
    forms::TextBox& Focus(const char* name, int index = -1)
    {
        forms::TextBox& b = Box(name, index);
        b.SetFocus();
        Pump();
        return b;
    }
    // Sends the keys one by one to the given box's widget, whichever control has the focus. Each
    // key meets the text left by the one before, so a refused key simply leaves that text for the
    // next.
    void Type(forms::TextBox& box, const std::string& keys)
    {
        for (char k : keys) {
            if (k == Del)
                QTest::keyClick(box.widget(), Qt::Key_Delete);
            else
                QTest::keyClick(box.widget(), k);
        }
    }
    // The key goes to the box that has the focus now.
    void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Taken from Qt at the moment of the press and not from a stored box, because in a walk
        // each press may have moved the focus.
        QTest::keyClick(QApplication::focusWidget(), key, mods);
        Pump();
    }
    // Names the form's active control in the notation of the expected lists: "txtTreeKFactor" for
    // a single box, "txtTreeBuilderNetWorkData(3)" for an indexed one, and an empty string when no
    // control is active.
    std::string Focused() const
    {
        const forms::Control* c = window->form().ActiveControl();
        if (!c) return "";
        return c->Name() + (c->Index() >= 0 ? "(" + std::to_string(c->Index()) + ")" : "");
    }
    std::vector<std::string> Messages() const { return dialogs.messageTexts(); }

    // The last text sent to each status bar panel. The tests read panel 2 for the range and panel
    // 3 for the units; a panel that was never written reads as an empty string.
    std::map<int, std::string> panels;
};

// One typing case: a starting text and caret, the keys, and the whole text expected after the last
// key. The index is -1 for a box outside an indexed group.
struct Typing {
    int tab;
    const char* box;
    int index;
    const char* start;  // the text before the keys, the caret at `caret`
    int caret;
    std::string keys;
    const char* want;
};

// Runs each row through one window, checking that a key whose result would break the box's rule is
// refused while the keys around it still count.
TEST(BuilderFieldsTyping, KeysThroughTheRealBoxes)
{
    // A key is judged by the text it would produce. With a maximum of 32, the second 3 of "33" is
    // refused; Delete at caret 1 of "3.125" would give 3125 and is refused, while at caret 2 it
    // gives "3.25". In "1.0000" a count refuses the point and then the fifth digit, leaving
    // "1000". "-4000" stays although it is below the minimum, which is checked on leaving the box.
    const Typing cases[] = {
        {2, "txtcrossdiameter", -1, "", 0, "33", "3"},
        {2, "txtcrossdiameter", -1, "", 0, "3.1255", "3.125"},
        {2, "txtcrossdiameter", -1, "3.125", 1, std::string(1, Del), "3.125"},
        {2, "txtcrossdiameter", -1, "3.125", 2, std::string(1, Del), "3.25"},
        {2, "txtcrossdiameter", -1, "", 0, "2,5,", "25"},  // the other separator refused: 2 and 5 only
        {2, "txtCrossMaterila", -1, "", 0, "0", ""},
        {2, "txtCrossMaterila", -1, "", 0, "51", "5"},
        {2, "txtCrossMaterila", -1, "", 0, "50", "50"},
        {2, "txtTreeBranchMaterial", -1, "", 0, "b", "B"},
        {2, "txtTreeBranchMaterial", -1, "", 0, "b1", "B"},
        {2, "txtTreeBranchMaterial", -1, "", 0, "a-.", ""},
        {2, "txtcrosstypegroup", -1, "", 0, "11", "1"},
        {2, "txtTreeBranchTypeGroup", -1, "", 0, "10.", "10"},
        {2, "txtTreeAreaGroup", -1, "", 0, "abcdefg", "ABCDEF"},
        {2, "txtTreeAreaGroup", -1, "", 0, "ab1", "AB"},
        {2, "txtTreeKFactor", -1, "5.6", 3, "d", "Dflt"},
        {2, "txtTreeKFactor", -1, "", 0, "d7", "Dflt"},
        {2, "txtTreeKFactor", -1, "", 0, "327", "32"},
        {2, "txtTreeKFactor", -1, "", 0, "326.99", "326.99"},
        {2, "txtTreeKFactor", -1, "", 0, "5.611", "5.61"},
        {2, "txtTreeElevation", -1, "", 0, "-4-0", "-40"},
        {2, "txtTreeBuilderNetWorkData", 1, "", 0, "1.0000", "1000"},
        {2, "txtTreeBuilderNetWorkData", 10, "", 0, "9999.99", "9999.99"},
        {2, "txtTreeBuilderNetWorkData", 10, "", 0, "10000", "1000"},
        {3, "txtGridBuilderNetWorkData", 5, "", 0, "1.,0000", "1000"},
        // Delete on the decimal character of a text put in by code: the tree's
        // items check it, the grid's counts never refuse it.
        {2, "txtTreeBuilderNetWorkData", 1, "999.99", 3, std::string(1, Del), "999.99"},
        {3, "txtGridBuilderNetWorkData", 5, "999.99", 3, std::string(1, Del), "99999"},
        {3, "txtGridBuilderNetWorkData", 7, "9999.99", 4, std::string(1, Del), "9999.99"},
        {3, "txtGridKFactor", -1, "", 0, "nx", "None"},
        {3, "txtPerimeterMaterila", -1, "", 0, "A", ""},
        {3, "txtGridBranchMaterial", -1, "", 0, "s", "S"},
        {3, "txtGridAreaGroup", -1, "", 0, "ab1", "AB"},
        {3, "txtGridElevation", -1, "", 0, "-4000", "-4000"},
    };
    FieldsRun run;
    auto& w = run.OpenOn(2);
    for (const Typing& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.index) + " <" + c.keys + ">");
        // The tab is changed when the row needs the other one, since a box has to be on the shown
        // tab to take the focus.
        if (w.CurrentTab() != c.tab) {
            w.SwitchTab(c.tab);
            w.OnTabClick();
            Pump();
        }
        forms::TextBox& box = run.Focus(c.box, c.index);
        // Text and caret are set after the focus move because entering a box selects its whole
        // text; without this the first key would replace the starting text instead of editing it.
        box.setText(c.start);
        box.setSelStart(c.caret);
        run.Type(box, c.keys);
        EXPECT_EQ(box.Text(), c.want);
    }
}

// "d" becomes the whole word "Dflt", and the 7 after it is refused while the word stands
// unselected. With all four characters selected the 7 replaces the word, and the model changes
// from the word to the number.
TEST(BuilderFieldsTyping, AWordWaitsForTheWholeTextToBeSelected)
{
    FieldsRun run;
    auto& w = run.OpenOn(3);
    forms::TextBox& k = run.Focus("txtGridKFactor");
    run.Type(k, "d7");
    EXPECT_EQ(k.Text(), "Dflt");
    EXPECT_EQ(w.Builders().Grid().Nodes.KFactorWord, "Dflt");
    k.setSelStart(0);
    // Four is the length of "Dflt". The start is set before the length, so the selection covers
    // the word from its first character.
    k.setSelLength(4);
    run.Type(k, "7");
    EXPECT_EQ(k.Text(), "7");
    EXPECT_TRUE(w.Builders().Grid().Nodes.KFactorWord.empty());
    EXPECT_DOUBLE_EQ(w.Builders().Grid().Nodes.KFactor, 7);
}

// Covers text put in by code, which doesn't pass the key filter. A lone comma is turned into the
// decimal point, so "1,5" reads as 1.5 in the model, but "1,234.5" already has its point and keeps
// the comma.
TEST(BuilderFieldsTyping, AnOtherSeparatorThatArrivesBecomesTheDecimalCharacter)
{
    FieldsRun run;
    auto& w = run.OpenOn(2);
    forms::TextBox& d = run.Box("txtTreeMaxSpaceBetBranchs");
    d.setText("1,5");
    EXPECT_EQ(d.Text(), "1.5");
    EXPECT_DOUBLE_EQ(w.Builders().Tree().MaxSpaceBetBranches, 1.5);
    d.setText("1,234.5");
    EXPECT_EQ(d.Text(), "1,234.5");
}

TEST(BuilderFieldsHints, RangeAndUnitsWhileABoxHasTheFocus)
{
    // The hints follow the box's own format: the diameter shows three decimals, the K-factor two,
    // the counts none, and thousands are grouped as in "9,999". A text box for letters gives a
    // length instead of two limits.
    struct Case {
        int tab;
        const char* box;
        int index;
        const char* range;
        const char* units;
    } cases[] = {
        {2, "txtcrossdiameter", -1, "Range: 0.000 to 32.000", "Units: inch"},
        {2, "txtCrossMaterila", -1, "Range: 1 to 50", "Units: None"},
        {2, "txtcrosstypegroup", -1, "Range: 0 to 10", "Units: None"},
        {2, "txtTreeAreaGroup", -1, "Range: Up to 6 characters", "Units: Text"},
        {2, "txtTreeBuilderNetWorkData", 0, "Range: 0 to 9,999", "Units: None"},
        {2, "txtTreeBuilderNetWorkData", 1, "Range: 0 to 9,999", "Units: None"},
        {2, "txtTreeKFactor", -1, "Range: 0.00 to 326.99", "Units: K"},
        {3, "txtGridElevation", -1, "Range: -3,276.5 to 3,276.5", "Units: ft"},
        {3, "txtGridBuilderNetWorkData", 5, "Range: 0 to 9,999", "Units: None"},
    };
    FieldsRun run;
    auto& w = run.OpenOn(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + std::to_string(c.index));
        if (w.CurrentTab() != c.tab) {
            w.SwitchTab(c.tab);
            w.OnTabClick();
            Pump();
        }
        forms::TextBox& box = run.Focus(c.box, c.index);
        EXPECT_EQ(run.panels[2], c.range);
        EXPECT_EQ(run.panels[3], c.units);
        // The selection matters for typing: the first key after entering a box replaces the old
        // value instead of adding to it.
        EXPECT_EQ(box.SelLength(), static_cast<int>(box.Text().size())) << "the whole text is selected";
    }
    // Leaving for a button leaves the bare prefixes.
    w.Builders().GridButton().SetFocus();
    // The focus change has to be handled before the panels are read, or they would still show the
    // last box's range.
    Pump();
    EXPECT_EQ(run.panels[2], "Range: ");
    EXPECT_EQ(run.panels[3], "Units: ");
}

// The inch maximum of 32 is shown times 25.4, which is 812.8. Typing "812.8001" keeps "812.800"
// and refuses the last 1, which would be a fourth decimal and also pass the maximum.
TEST(BuilderFieldsHints, MillimetresShowTheConvertedRange)
{
    FieldsRun run(1);
    run.OpenOn(2);
    forms::TextBox& d = run.Focus("txtcrossdiameter");
    EXPECT_EQ(run.panels[2], "Range: 0.000 to 812.800");
    EXPECT_EQ(run.panels[3], "Units: mm");
    run.Type(d, "812.8001");
    EXPECT_EQ(d.Text(), "812.800") << "three decimals in millimetres too";
}

// Moving to another box with a value below the minimum gives one message, raises the value to the
// minimum and returns the focus with the text selected. The later moves must add no message, so
// the count stays at 1.
TEST(BuilderFieldsElevation, BelowTheMinimumTheFocusComesBackToTheBox)
{
    FieldsRun run;
    auto& w = run.OpenOn(2);
    forms::TextBox& e = run.Focus("txtTreeElevation");
    run.Type(e, "-4000");
    run.Focus("txtTreeAreaGroup");
    // Focus() has already pumped once; this second round lets work posted during the first, such
    // as the focus coming back, finish before the checks.
    Pump();
    EXPECT_EQ(run.Messages(), std::vector<std::string>{BuilderValueTooLowMessage});
    EXPECT_EQ(run.dialogs.records()[0].title, "QUELLA");
    EXPECT_EQ(e.Text(), "-3276.5");
    EXPECT_DOUBLE_EQ(w.Builders().Tree().Nodes.Elevation, -3276.5);
    EXPECT_EQ(run.Focused(), "txtTreeElevation");
    EXPECT_EQ(e.SelStart(), 0);
    // Seven is the length of "-3276.5", so the whole raised value is selected and can be typed
    // over.
    EXPECT_EQ(e.SelLength(), 7);
    EXPECT_EQ(run.panels[2], "Range: -3,276.5 to 3,276.5");

    // An empty box passes; so does the minimum itself.
    e.setText("");
    run.Focus("txtTreeAreaGroup");
    // Written while another box has the focus, so the box has to be entered and left again for the
    // minimum to be checked on this value.
    e.setText("-3276.5");
    run.Focus("txtTreeElevation");
    run.Focus("txtTreeAreaGroup");
    EXPECT_EQ(run.Messages().size(), 1u);
    EXPECT_EQ(run.Focused(), "txtTreeAreaGroup");
}

// The limit of -3276.5 ft is -998.677 m. Rounded to the nearest tenth it would be -998.7 m, or
// about -3276.57 ft, which is below the limit; the box therefore gets -998.6 m, about -3276.25 ft.
TEST(BuilderFieldsElevation, InMetresTheMinimumIsRoundedInward)
{
    FieldsRun run(1);
    auto& w = run.OpenOn(3);
    forms::TextBox& e = run.Focus("txtGridElevation");
    run.Type(e, "-1000");
    run.Focus("txtGridAreaGroup");
    Pump();
    EXPECT_EQ(run.Messages().size(), 1u);
    EXPECT_EQ(e.Text(), "-998.6");
    // The model stays in feet whatever the box shows, so the expected metres are divided by
    // 0.3048.
    EXPECT_NEAR(w.Builders().Grid().Nodes.Elevation, -998.6 / 0.3048, 1e-6);
    EXPECT_GE(w.Builders().Grid().Nodes.Elevation, -3276.5);
}

// Unlike a move to another box, a click on a button is not undone by the raised elevation: the
// message comes once, the click still runs and the focus does not return.
TEST(BuilderFieldsElevation, AButtonsClickGoesOnWithTheRaisedValue)
{
    FieldsRun run;
    auto& w = run.OpenOn(3);
    forms::TextBox& e = run.Focus("txtGridElevation");
    run.Type(e, "-4000");
    QTest::mouseClick(w.Builders().GridButton().widget(), Qt::LeftButton);
    Pump();
    const auto messages = run.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), std::string(BuilderValueTooLowMessage)), 1);
    // The other inputs were left empty, so the click is bound to end in the missing-input message.
    // Finding it proves that the handler ran after the elevation message.
    EXPECT_NE(std::find(messages.begin(), messages.end(), std::string(buildertext::Missing)), messages.end())
        << "the Grid Creation click ran its input check";
    EXPECT_EQ(e.Text(), "-3276.5");
    EXPECT_NE(run.Focused(), "txtGridElevation");
}

// Neither leaving the tab nor closing the window may be held up by the low elevation. Each gives
// one message and goes on with the minimum, and the count runs on from 1 to 2 within the same run.
TEST(BuilderFieldsElevation, ATabChangeOrTheCloseGoesOnWithTheRaisedValue)
{
    FieldsRun run;
    auto& w = run.OpenOn(2);
    forms::TextBox& e = run.Focus("txtTreeElevation");
    run.Type(e, "-4000");
    w.SwitchTab(3);
    w.OnTabClick();
    Pump();
    EXPECT_EQ(run.Messages().size(), 1u);
    EXPECT_EQ(e.Text(), "-3276.5");
    EXPECT_EQ(w.CurrentTab(), 3);

    forms::TextBox& g = run.Focus("txtGridElevation");
    run.Type(g, "-5000");
    w.Close();
    Pump();
    EXPECT_EQ(run.Messages().size(), 2u);
    EXPECT_FALSE(w.IsOpen());
    // Closing stores the raised value in the project. The field is compared as a float, and
    // -3276.5 has an exact float value.
    EXPECT_FLOAT_EQ(run.project.GridBuilder.Elevation, -3276.5f);
}

// Enter follows a fixed order of its own: it goes from diameter to material, steps from item 1 to
// item 3, and after item 10 returns to item 0 and not to the first box of the tab.
TEST(BuilderFieldsFocus, EnterWalksTheTreeTab)
{
    FieldsRun run;
    run.OpenOn(2);
    run.Focus("txtcrossdiameter");
    // Kept from before the walk because Enter is pressed while item 0 has the focus; a key that
    // got through would change its text.
    const std::string item0 = run.Box("txtTreeBuilderNetWorkData", 0).Text();
    const std::vector<std::string> want = {"txtCrossMaterila",
                                           "txtcrosstypegroup",
                                           "txtTreebranchdiameter",
                                           "txtTreeBranchMaterial",
                                           "txtTreeBranchTypeGroup",
                                           "txtTreeElevation",
                                           "txtTreeAreaGroup",
                                           "txtTreeKFactor",
                                           "txtTreeSprinklerArea",
                                           "txtTreeMaxSpaceBetBranchs",
                                           "txtTreeMaxSpaceBetSprinklers",
                                           "txtTreeBuilderNetWorkData(0)",
                                           "txtTreeBuilderNetWorkData(1)",
                                           "txtTreeBuilderNetWorkData(3)",
                                           "txtTreeBuilderNetWorkData(4)",
                                           "txtTreeBuilderNetWorkData(5)",
                                           "txtTreeBuilderNetWorkData(6)",
                                           "txtTreeBuilderNetWorkData(7)",
                                           "txtTreeBuilderNetWorkData(8)",
                                           "txtTreeBuilderNetWorkData(9)",
                                           "txtTreeBuilderNetWorkData(10)",
                                           "txtTreeBuilderNetWorkData(0)"};
    std::vector<std::string> walked;
    for (std::size_t i = 0; i < want.size(); ++i) {
        run.Press(Qt::Key_Return);
        walked.push_back(run.Focused());
    }
    // The walk is compared as one list, so a failure prints the whole path and shows where it left
    // the expected one.
    EXPECT_EQ(walked, want);
    EXPECT_EQ(run.Box("txtTreeBuilderNetWorkData", 0).Text(), item0) << "Enter types nothing";
}

// The moves wrap within their own group: Down in the K-factor goes to the perimeter diameter,
// Enter in item 9 to item 0, and Up in item 0 back to item 9.
TEST(BuilderFieldsFocus, TheGridTabsArrowsAndTheCaret)
{
    FieldsRun run;
    run.OpenOn(3);
    run.Focus("txtGridKFactor");
    run.Press(Qt::Key_Down);
    EXPECT_EQ(run.Focused(), "txtPerimeterDiameter");
    run.Focus("txtGridBuilderNetWorkData", 9);
    run.Press(Qt::Key_Return);
    EXPECT_EQ(run.Focused(), "txtGridBuilderNetWorkData(0)");
    run.Press(Qt::Key_Up);
    EXPECT_EQ(run.Focused(), "txtGridBuilderNetWorkData(9)");
    run.Press(Qt::Key_Left);
    EXPECT_EQ(run.Focused(), "txtGridBuilderNetWorkData(9)") << "Left and Right stay in an item";

    // Left in mid-text moves the caret; Shift with an arrow never moves the focus.
    forms::TextBox& d = run.Focus("txtPerimeterDiameter");
    d.setText("12.5");
    d.setSelStart(2);
    run.Press(Qt::Key_Left);
    EXPECT_EQ(run.Focused(), "txtPerimeterDiameter");
    EXPECT_EQ(d.SelStart(), 1);
    // At caret 0 a plain Left leaves the box, as the press without Shift shows below. Trying Shift
    // from here therefore tests the modifier and not the caret's position.
    d.setSelStart(0);
    run.Press(Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_EQ(run.Focused(), "txtPerimeterDiameter");
    run.Press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(run.Focused(), "txtPerimeterDiameter");
    run.Press(Qt::Key_Left);
    EXPECT_EQ(run.Focused(), "txtPerimeterTypeGroup");
    // Entering the box selected its text. The caret goes to the end first because Right leaves a
    // box from there, while in mid-text it would move the caret.
    run.Box("txtPerimeterTypeGroup").setSelStart(static_cast<int>(run.Box("txtPerimeterTypeGroup").Text().size()));
    run.Press(Qt::Key_Right);
    EXPECT_EQ(run.Focused(), "txtPerimeterDiameter");
}

}  // namespace
}  // namespace quella::pipedata

namespace quella::pipedata {
namespace {

// A picture of the tree tab after the elevation was raised and the focus came back.
TEST(BuilderFieldsScreenshot, DISABLED_TheRaisedElevationWithItsHints)
{
    // The DISABLED_ prefix keeps this test out of normal runs; it has to be asked for with gtest's
    // option for disabled tests.
    FieldsRun run;
    auto& w = run.OpenOn(2);
    w.form().widget()->resize(w.form().widget()->width(), 720);
    forms::TextBox& e = run.Focus("txtTreeElevation");
    run.Type(e, "-4000");
    run.Focus("txtTreeAreaGroup");
    Pump();
    run.Type(run.Focus("txtTreeKFactor"), "d");
    // Going back to the elevation puts its range and units into the status bar again, so the
    // picture and the printed line show its hints and not those of the K-factor.
    run.Focus("txtTreeElevation");
    // The folder comes from the environment; when the variable is not set, the picture goes to the
    // current directory.
    const char* dir = std::getenv("QUELLA_SHOT_DIR");
    const std::string path = std::string(dir ? dir : ".") + "/builder_fields_tree.png";
    ASSERT_TRUE(w.form().widget()->grab().save(QString::fromStdString(path)));
    std::printf("%s | %s\n", run.panels[2].c_str(), run.panels[3].c_str());
}

}  // namespace
}  // namespace quella::pipedata
