// The unit selector: its unit changes, the order of its messages to attached
// windows, the conversion of attached text boxes, and what it does without data.

#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/textbox.h"
#include "units/ui/dimso.h"
#include "units/ui/dimso_edit.h"
#include "units/ui/dimso_unit_dlg.h"
#include "units/ui/units_ui_test_support.h"

using namespace quella;
using quella::testing::RecordingWindow;

namespace {

// Events and window messages land in the one log inherited from the base, so a test can check
// their order relative to each other by comparing a single vector.
class Selector : public quella::testing::UnitsUi {
protected:
    // Logs the selector's events into the same log as the windows' messages.
    void logEvents(Dimso& s)
    {
        // An entry reads "before:kPa,1": the unit text handed to the event, then 1 for a
        // converting change and 0 for a plain one. BeforeChange carries the unit being changed to,
        // AfterChange the unit that was left, so a change from psi to kPa ends with "after:psi,1".
        s.BeforeChange += [this](const std::string& u, bool c) { log.push_back("before:" + u + (c ? ",1" : ",0")); };
        s.AfterChange += [this](const std::string& u, bool c) { log.push_back("after:" + u + (c ? ",1" : ",0")); };
    }
};

// The number goes from 12.5 psi to 12.5 x 6.894757 = 86.184 kPa and is written as 86.18. The
// selector's own two decimals win over the one decimal that kPa has in the units file.
TEST_F(Selector, ConvertingChangeRewritesNumbersAndLeavesWordsAlone)
{
    Dimso sel(form, "dsoDrop", module);
    sel.setDimsoName("Pressure_Drop");
    sel.setDecimalPlaces("2");
    forms::TextBox number(form, "txtNumber"), word(form, "txtWord");
    number.setText("12.5");
    word.setText("Dflt");
    int numberChanges = 0, wordChanges = 0;
    bool convertingInChange = false;
    // Subscribed after the texts are set, so the counters see only what the conversion writes.
    // IsConverting is read inside the handler because it holds only while the change runs; a
    // Change handler can use it to tell a rewritten number from a typed one.
    number.Change += [&] {
        ++numberChanges;
        convertingInChange = sel.IsConverting();
    };
    word.Change += [&] { ++wordChanges; };
    ASSERT_TRUE(sel.AddhWnd(number));
    ASSERT_TRUE(sel.AddhWnd(word));
    logEvents(sel);

    sel.ConvertUnits("kPa");

    EXPECT_EQ(sel.DimsoUnits(), "kPa");
    EXPECT_EQ(number.Text(), "86.18");
    EXPECT_EQ(word.Text(), "Dflt");
    EXPECT_EQ(numberChanges, 1);
    // A text that is not a number must not even be written back unchanged, since that could raise
    // Change.
    EXPECT_EQ(wordChanges, 0);
    EXPECT_TRUE(convertingInChange);
    EXPECT_FALSE(sel.IsConverting());
    EXPECT_EQ(log, (std::vector<std::string>{"before:kPa,1", "after:psi,1"}));
}

TEST_F(Selector, TextsThatDoNotBeginWithANumberSurviveEveryChange)
{
    Dimso sel(form, "dsoDrop", module);
    sel.setDimsoName("Pressure_Drop");
    // Boxes are held by pointer so that each keeps its address while the vector grows; the
    // selector was given a reference to the box itself.
    std::vector<std::unique_ptr<forms::TextBox>> boxes;
    const std::vector<std::string> words = {"Dflt", "None", "Inact", "Curve", "", "  "};
    for (const auto& w : words) {
        boxes.push_back(std::make_unique<forms::TextBox>(form, "txt" + std::to_string(boxes.size())));
        boxes.back()->setText(w);
        sel.AddhWnd(*boxes.back());
    }
    forms::TextBox trailing(form, "txtTrailing");
    // The leading blank is skipped when the number is read, whereas a text of blanks alone counts
    // as no number and stays as it is.
    trailing.setText(" 10 psi");
    sel.AddhWnd(trailing);
    sel.ConvertUnits("bar");
    // Group 1 of this quantity is kPa and group 0 is psi. Each step starts from the text the
    // previous step rounded, so the trip back from bar does not return to 10.
    sel.ConvertGroup(1);
    sel.ConvertGroup(0);
    for (std::size_t i = 0; i < words.size(); ++i) EXPECT_EQ(boxes[i]->Text(), words[i]);
    // A leading number is converted and what follows it dropped, at each unit's
    // decimals: 0.689 bar, 68.9 kPa, 9.99 psi.
    EXPECT_EQ(trailing.Text(), "9.99");
}

TEST_F(Selector, GeneralFormWhenNeitherTheSelectorNorTheUnitHasDecimals)
{
    quella::testing::TempFolder folder;
    // The DATA lines stop after the factor, so neither unit brings decimals. A factor says how
    // many of the first unit one of this unit makes: 1000 ft / 3.28083989501312 = 304.8 m, shown
    // without padding zeros.
    folder.Write("plain.unt", "CONVA Len Length 1\nDATA ft feet 1\nDATA m meters 3.28083989501312\n");
    Dimso sel(form, "dso", module);
    // Changing the file tag also selects the first quantity of the new file, which the assertion
    // confirms before a conversion relies on it.
    sel.setFileTag((folder / "plain.unt").string());
    ASSERT_EQ(sel.DimsoName(), "Len");
    forms::TextBox box(form, "txt");
    box.setText("1000");
    sel.AddhWnd(box);
    sel.ConvertUnits("m");
    EXPECT_EQ(box.Text(), "304.8");
}

// Attaching tells the window its format and unit but converts nothing: the window's number is
// taken to be in the selector's unit already. The format flag is 1 here and 0 in the messages that
// later changes send.
TEST_F(Selector, AttachSendsSetFormatThenUnitChanged)
{
    Dimso sel(form, "dsoDrop", module);
    sel.setDimsoName("Pressure_Drop");
    RecordingWindow w(log);
    EXPECT_TRUE(sel.AddhWnd(w));
    EXPECT_EQ(log, (std::vector<std::string>{"set-format(1,2)", "unit-changed:psi"}));
}

// The two windows cover both answers to convert-value. The first returns 0, so the selector reads
// its text and writes the converted one; the second returns -1 to say it did the work, and no text
// is written to it.
TEST_F(Selector, MessageOrderOfEachKindOfChange)
{
    Dimso sel(form, "dsoDrop", module);
    sel.setDimsoName("Pressure_Drop");
    RecordingWindow a(log, "5"), b(log, "7");
    b.convertsItself = true;
    sel.AddhWnd(a);
    sel.AddhWnd(b);
    logEvents(sel);

    // Drops the messages of attaching, so that the list below holds those of this one change.
    log.clear();
    sel.ConvertUnits("kPa");
    // Conversion finishes for both windows before either hears of the new unit, and both hear of
    // the unit before either gets the format. The text is 5 x 6.894757 = 34.47, written as 34.5
    // with kPa's one decimal.
    EXPECT_EQ(log, (std::vector<std::string>{"before:kPa,1", "convert-value(1)", "text:34.5", "convert-value(1)",
                                             "unit-changed:kPa", "unit-changed:kPa", "set-format(0,1)",
                                             "set-format(0,1)", "after:psi,1"}));

    log.clear();
    sel.setDimsoUnits("bar");  // without conversion
    EXPECT_EQ(log, (std::vector<std::string>{"before:bar,0", "unit-changed:bar", "unit-changed:bar", "set-format(0,3)",
                                             "set-format(0,3)", "after:kPa,0"}));

    log.clear();
    sel.setDimsoName("Length");  // another quantity: no event, nothing converted
    EXPECT_EQ(log,
              (std::vector<std::string>{"unit-changed:ft", "unit-changed:ft", "set-format(0,2)", "set-format(0,2)"}));

    log.clear();
    // Switching the group without conversion sends the new unit alone: no event and no format
    // message, unlike setDimsoUnits above.
    sel.SetGroup(1);
    EXPECT_EQ(log, (std::vector<std::string>{"unit-changed:m", "unit-changed:m"}));

    log.clear();
    // New decimals leave the unit as it was, so the windows get just the format.
    sel.setDecimalPlaces("4");
    EXPECT_EQ(log, (std::vector<std::string>{"set-format(0,4)", "set-format(0,4)"}));
}

// A change made through the dialog differs from ConvertUnits in one point of order: AfterChange
// comes before set-format, so a handler of that event runs while the windows still have the old
// format.
TEST_F(Selector, DialogChangeAnnouncesAfterChangeBeforeTheFormat)
{
    Dimso sel(form, "dsoDrop", module);
    sel.setDimsoName("Pressure_Drop");
    RecordingWindow w(log, "1");
    sel.AddhWnd(w);
    logEvents(sel);
    log.clear();
    // The runner takes the place of the modal loop, and its return value is treated as the
    // dialog's result. Prepare is called first because the rows are searched right after it.
    sel.setDialogRunner([](CDimsoUnitDlg& dlg) {
        dlg.Prepare();
        QListWidget* list = dlg.unitList();
        // The row is looked up by its text because the list is sorted by description, so a row's
        // position is not the unit's index in the file.
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == "kilopascals") list->setCurrentRow(i);
        return int(CDimsoUnitDlg::Convert);
    });
    sel.ShowDialog();
    EXPECT_EQ(sel.DimsoUnits(), "kPa");
    EXPECT_EQ(log, (std::vector<std::string>{"before:kPa,1", "convert-value(1)", "text:6.9", "unit-changed:kPa",
                                             "after:psi,1", "set-format(0,1)"}));

    log.clear();
    // Cancel must leave both the unit and the log untouched: not even BeforeChange is raised.
    sel.setDialogRunner([](CDimsoUnitDlg&) { return int(CDimsoUnitDlg::Cancel); });
    sel.ShowDialog();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(sel.DimsoUnits(), "kPa");
}

// A window may call OnConvertValue from inside either message. Here it converts its value during
// convert-value and its limit during unit-changed, and both use the same change. Outside a change
// the call leaves the number as it is.
TEST_F(Selector, AttachedWindowConvertsValuesOnlyWhileAChangeIsAnnounced)
{
    Dimso sel(form, "dsoDrop", module);
    sel.setDimsoName("Pressure_Drop");
    RecordingWindow w(log, "0");
    w.convertsItself = true;
    w.convertLimit = true;
    w.value = 100.0;
    w.limit = 10.0;
    sel.AddhWnd(w);  // unit-changed on attach: nothing published, nothing converted
    EXPECT_DOUBLE_EQ(w.limit, 10.0);
    double outside = 3.0;
    sel.OnConvertValue(outside);
    EXPECT_DOUBLE_EQ(outside, 3.0);

    sel.ConvertUnits("kPa");
    // 100 psi becomes 689.4757 kPa and the limit of 10 psi becomes 68.94757 kPa, both unrounded
    // since no text is involved.
    EXPECT_NEAR(w.value, 689.4757, 1e-4);
    EXPECT_NEAR(w.limit, 68.94757, 1e-5);
    EXPECT_EQ(std::count(log.begin(), log.end(), "text:689.5"), 0);  // it converted itself
}

TEST_F(Selector, RefusedOrSameUnitTextsRaiseNothing)
{
    Dimso sel(form, "dsoDrop", module);
    sel.setDimsoName("Pressure_Drop");
    RecordingWindow w(log, "5");
    sel.AddhWnd(w);
    logEvents(sel);
    log.clear();
    // Unit names are compared without regard to letter case, so "PSI" is the current unit and no
    // change. An unknown name is refused with the unit kept, whether conversion was asked for or
    // not.
    sel.setDimsoUnits("PSI");
    sel.setDimsoUnits("furlong");
    sel.ConvertUnits("furlong");
    sel.ConvertUnits("Psi");
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(sel.DimsoUnits(), "psi");
    // Another letter case of another unit is read as that unit.
    sel.setDimsoUnits("KPA");
    // The unit is reported in the spelling of the units file, not in the one passed in.
    EXPECT_EQ(sel.DimsoUnits(), "kPa");
}

// GetGroupDisplayText names the unit a switch to that group would bring, and is empty when that
// unit is already in use. A menu can thus be built from it without offering a switch that does
// nothing.
TEST_F(Selector, UnitSystemsSwitchWithConversionOrWithout)
{
    Dimso sel(form, "dsoLength", module);
    ASSERT_EQ(sel.DimsoName(), "Length");  // the first quantity of the file
    EXPECT_EQ(sel.DimsoUnits(), "ft");
    forms::TextBox box(form, "txt");
    box.setText("10");
    sel.AddhWnd(box);
    EXPECT_EQ(sel.GetGroupDisplayText(1), "m");
    EXPECT_EQ(sel.GetGroupDisplayText(0), "");
    sel.ConvertGroup(1);
    EXPECT_EQ(sel.DimsoUnits(), "m");
    // 10 ft x 0.3048 = 3.048 m. SetGroup below returns to feet but leaves this text, so the same
    // digits then stand for feet.
    EXPECT_EQ(box.Text(), "3.048");
    EXPECT_EQ(sel.GetGroupDisplayText(1), "");
    sel.SetGroup(0);
    EXPECT_EQ(sel.DimsoUnits(), "ft");
    EXPECT_EQ(box.Text(), "3.048");
}

TEST_F(Selector, AttachedListKeepsEachWindowOnceAndSkipsWindowsThatAreGone)
{
    Dimso sel(form, "dsoDrop", module);
    sel.setDimsoName("Pressure_Drop");
    RecordingWindow w(log, "1");
    sel.AddhWnd(w);
    sel.AddhWnd(w);
    // Attaching a window twice still makes one entry, so one removal is enough and the second
    // returns false.
    EXPECT_EQ(sel.AttachedCount(), 1);
    EXPECT_TRUE(sel.RemovehWnd(w));
    EXPECT_FALSE(sel.RemovehWnd(w));

    auto box = std::make_unique<forms::TextBox>(form, "txtGone");
    box->setText("1");
    auto gone = std::make_unique<RecordingWindow>(log, "1");
    sel.AddhWnd(*box);
    sel.AddhWnd(*gone);
    const forms::TextBox* boxAddress = box.get();
    box.reset();
    gone.reset();
    // Cleared after both windows are destroyed, so a message sent to the recording one would show
    // up as an entry.
    log.clear();
    sel.ConvertUnits("kPa");  // both are skipped, and stay listed until removed
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(sel.AttachedCount(), 2);
    EXPECT_TRUE(sel.RemovehWnd(*boxAddress));
    sel.RemoveAllhWnds();
    EXPECT_EQ(sel.AttachedCount(), 0);
}

// The edit control holds a number rather than just a text, so a conversion keeps its full digits
// and the decimals affect the display alone. Its limits are in the selector's unit too and have to
// follow each change.
TEST_F(Selector, EditControlFollowsTheSelector)
{
    Dimso sel(form, "dsoDrop", module);
    sel.setDimsoName("Pressure_Drop");
    DimsoEdit edit(form, "FT");
    // An empty beeper keeps the test silent.
    edit.setBeeper([] {});
    edit.setMinValue(0);
    edit.setMaxValue(175);
    // Set before attaching, which converts nothing, so 12.5 is taken as psi from then on.
    edit.SetValue(12.5);
    sel.AddhWnd(edit);
    EXPECT_EQ(edit.UnitText(), "psi");
    EXPECT_EQ(edit.SelectorDecimals(), 2);
    EXPECT_EQ(edit.Text(), "12.5");  // trims zeros

    // With its own decimals cleared, the selector passes on those of the unit: two for psi, one
    // for kPa.
    sel.setDecimalPlaces("");
    sel.ConvertUnits("kPa");
    EXPECT_NEAR(edit.GetValue(), 86.1845, 1e-4);  // the value keeps its digits
    EXPECT_EQ(edit.Text(), "86.2");               // shown with kPa's one decimal
    // 175 psi x 6.894757 = 1206.58 kPa. The lower limit of 0 stays 0 under any factor, which is
    // why the upper one is the real check.
    EXPECT_NEAR(edit.MaxValue(), 1206.58, 0.01);
    EXPECT_DOUBLE_EQ(edit.MinValue(), 0.0);
    EXPECT_EQ(edit.UnitText(), "kPa");
    EXPECT_EQ(edit.SelectorDecimals(), 1);

    // Without conversion only the limits follow.
    edit.setMinValue(DimsoEdit::kNoLimit);
    sel.setDimsoUnits("psi");
    // A plain change keeps the number, so 86.1845 now counts as psi, while the upper limit is
    // converted back to 175.
    EXPECT_NEAR(edit.GetValue(), 86.1845, 1e-4);
    EXPECT_EQ(edit.Text(), "86.18");  // psi's two decimals
    EXPECT_NEAR(edit.MaxValue(), 175.0, 1e-9);
    // kNoLimit marks an absent limit and is not a quantity. Converting it would turn it into an
    // ordinary limit, so it has to come back exactly equal.
    EXPECT_EQ(edit.MinValue(), DimsoEdit::kNoLimit);
    EXPECT_EQ(edit.UnitText(), "psi");
}

// GetListText takes the unit's index first and the part second. An index past the end gives an
// empty text or a size of 0, and an unknown unit or quantity gives the value back unchanged.
TEST_F(Selector, PartsListsAndConversionsWithoutAttachedWindows)
{
    Dimso sel(form, "dsoDrop", module);
    sel.setDimsoName("Pressure_Drop");
    EXPECT_EQ(sel.GetListCount(), 1);
    EXPECT_EQ(sel.GetListSize(0), 3);
    EXPECT_EQ(sel.GetListText(2, 0), "bar");
    EXPECT_EQ(sel.GetListText(3, 0), "");
    EXPECT_EQ(sel.GetListSize(1), 0);
    EXPECT_EQ(sel.GetDisplayCount(), 3);
    EXPECT_EQ(sel.GetDisplayText(1), "kPa");
    EXPECT_NEAR(sel.ConvertTo("kPa", 1.0), 6.894757, 1e-6);
    EXPECT_NEAR(sel.ConvertFrom("kPa", 6.894757), 1.0, 1e-6);
    EXPECT_DOUBLE_EQ(sel.ConvertTo("furlong", 2.0), 2.0);
    // The quantity is named in the call, so this works while the selector itself stands on
    // Pressure_Drop.
    EXPECT_NEAR(sel.ConvertValue("Length", "ft", "m", 10.0), 3.048, 1e-9);
    EXPECT_DOUBLE_EQ(sel.ConvertValue("Nothing", "ft", "m", 10.0), 10.0);
    EXPECT_EQ(sel.GetDimsoCount(), 16);
    EXPECT_EQ(sel.GetDimsoName(4), "Pressure_Drop");
    EXPECT_EQ(sel.GetDimsoName(16), "");
    // The ID comes from the units file and is not the index: Pressure_Drop has index 4 but ID 5.
    EXPECT_EQ(sel.DimsoID(), 5);
    sel.setDimsoID(1);
    EXPECT_EQ(sel.DimsoName(), "Length");

    // Changes the text of one part only; the selector's own unit stays feet.
    sel.SetUnitText("m", 0);
    EXPECT_EQ(sel.GetUnitText(0), "m");
    EXPECT_EQ(sel.DimsoUnits(), "ft");
}

// Blanks around a number are dropped, and a text that is no number falls back to the unit's
// decimals. A negative number is neither: it gives an empty text and hides the unit's decimals.
TEST_F(Selector, DecimalPlacesReadsItsOwnTextElseTheUnits)
{
    Dimso sel(form, "dsoDrop", module);
    sel.setDimsoName("Pressure_Drop");
    EXPECT_EQ(sel.DecimalPlaces(), "2");  // psi's own
    sel.setDecimalPlaces(" 3 ");
    EXPECT_EQ(sel.DecimalPlaces(), "3");
    sel.setDecimalPlaces("x");
    EXPECT_EQ(sel.DecimalPlaces(), "2");
    sel.setDecimalPlaces("-1");
    EXPECT_EQ(sel.DecimalPlaces(), "");
}

TEST_F(Selector, TitleIgnoresChangesOfLetterCaseOnly)
{
    Dimso sel(form, "dso", module);
    sel.setTitle("Pressure");
    sel.setTitle("PRESSURE");
    EXPECT_EQ(sel.Title(), "Pressure");
    sel.setTitle("");
    EXPECT_EQ(sel.Title(), "");
}

// The folder exists before the server is made in it.
struct EmptyFolder {
    quella::testing::TempFolder emptyFolder;
};

TEST_F(Selector, LabelGrowsToItsTextAndNeverShrinks)
{
    Dimso sel(form, "dsoFlow", module);
    sel.setDimsoName("Flow_Density");
    sel.setDimsoUnits("L/min/m²");
    sel.Move(100, 100, 75, 300);
    // The width is settled by painting, so the form has to be shown and exposed, and each width is
    // read only after a repaint and a round of events.
    form.widget()->resize(400, 200);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget()));
    sel.widget()->repaint();
    QApplication::processEvents();
    const int grown = sel.widget()->width();
    EXPECT_EQ(grown, sel.NeededWidthPixels());
    sel.setDimsoUnits("gpm/ft²");
    sel.widget()->repaint();
    QApplication::processEvents();
    EXPECT_EQ(sel.widget()->width(), grown);
    // Proves that the second text really needs less room; otherwise the unchanged width above
    // would show nothing.
    EXPECT_LT(sel.NeededWidthPixels(), grown);
}

// BackStyle takes 0 (transparent) and 1 (opaque) only.
TEST_F(Selector, BackStyleTakesOnlyTransparentOrOpaque)
{
    Dimso sel(form, "dsoDrop", module);
    EXPECT_EQ(sel.BackStyle(), 1);
    // Each pair starts from the value the previous one left: 0 is taken, 2 and -1 are refused and
    // leave 0, then 1 is taken and 5 leaves 1.
    for (const auto& [set, kept] : {std::pair{0, 0}, {2, 0}, {-1, 0}, {1, 1}, {5, 1}}) {
        sel.setBackStyle(set);
        EXPECT_EQ(sel.BackStyle(), kept) << set;
    }
}

TEST_F(Selector, PushButtonReleasedOutsideOpensNothing)
{
    Dimso sel(form, "dsoDrop", module);
    sel.setDimsoName("Pressure_Drop");
    sel.setControlStyle(1);
    sel.Move(100, 100, 600, 300);
    form.widget()->resize(400, 200);
    form.Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget()));
    int opened = 0;
    sel.setDialogRunner([&](CDimsoUnitDlg&) {
        ++opened;
        return int(CDimsoUnitDlg::Cancel);
    });
    QWidget* w = sel.widget();
    QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_TRUE(sel.IsPressed());
    // Built by hand so that the move carries the left button as held down, as in a real drag off
    // the control.
    QMouseEvent away(QEvent::MouseMove, QPointF(300, 300), w->mapToGlobal(QPointF(300, 300)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &away);
    EXPECT_FALSE(sel.IsPressed());
    QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, QPoint(300, 300));
    EXPECT_EQ(opened, 0);

    // The same press released inside does open the dialog, so the count of 0 above is due to the
    // place of release.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(opened, 1);
    sel.setEnableInput(false);
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(sel.IsPressed());

    sel.setBackColor(5);
    EXPECT_EQ(sel.BackColor(), systemColor(SystemColorIndex::Window));
}

// The order of the bases matters: EmptyFolder is constructed first, so its folder exists when
// UnitsUi takes the path. Swapping them would read the path of a member not yet constructed.
class SelectorWithoutUnitsFile : private EmptyFolder, public quella::testing::UnitsUi {
protected:
    SelectorWithoutUnitsFile() : UnitsUi(emptyFolder.Path()) {}
};

// Without a units file the setters, group changes and the dialog do nothing, and a conversion
// returns its input. Attaching still succeeds and leaves the text alone, so a form works without
// the data.
TEST_F(SelectorWithoutUnitsFile, ShowsNoTextAndDoesNothing)
{
    Dimso sel(form, "dso", module);
    EXPECT_FALSE(sel.HasUnitData());
    EXPECT_EQ(sel.DimsoName(), "");
    EXPECT_EQ(sel.DimsoUnits(), "");
    EXPECT_EQ(sel.DimsoID(), -1);
    int events = 0;
    sel.BeforeChange += [&](const std::string&, bool) { ++events; };
    bool dialogOpened = false;
    sel.setDialogRunner([&](CDimsoUnitDlg&) {
        dialogOpened = true;
        return 3;
    });
    sel.setDimsoName("Length");
    sel.setDimsoUnits("ft");
    sel.ConvertGroup(1);
    sel.ShowDialog();
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(dialogOpened);
    EXPECT_DOUBLE_EQ(sel.ConvertTo("m", 4.0), 4.0);
    EXPECT_EQ(sel.GetDimsoCount(), 0);
    EXPECT_EQ(sel.GetListCount(), 0);
    forms::TextBox box(form, "txt");
    box.setText("5");
    EXPECT_TRUE(sel.AddhWnd(box));
    EXPECT_EQ(box.Text(), "5");
}

}  // namespace
