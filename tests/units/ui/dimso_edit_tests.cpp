// The numeric edit control: checking and formatting of its text, its events, the
// selector's messages, the status border and the valid range box.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <cfloat>
#include <string>
#include <vector>

#include "platform/forms/textbox.h"
#include "units/ui/dimso_edit.h"
#include "units/ui/dimso_edit_prop_page.h"
#include "units/ui/units_ui_test_support.h"
#include "units/ui/valid_range_dlg.h"

using namespace quella;

namespace {

// Puts one edit control on the form of the base fixture and records its events as text in log, in
// the order they arrive. Tests clear the log or the beep counter just before the step they look
// at, because setting up a value already raises events.
class EditControl : public quella::testing::UnitsUi {
protected:
    EditControl()
    {
        // Replaces the sound by a counter, so the tests can tell how often the control complained.
        edit.setBeeper([this] { ++beeps; });
        // The reason codes seen in these tests are 0 for typing, 1 for a unit conversion and 2 for
        // the Enter key.
        edit.Changed += [this](int reason) { log.push_back("Changed(" + std::to_string(reason) + ")"); };
        edit.FormatEvent += [this](double, std::string& text) { log.push_back("Format:" + text); };
        edit.StatusChanged += [this](bool on) { log.push_back(on ? "Status:on" : "Status:off"); };
    }
    // Sends the characters one at a time, so the control checks each intermediate text as it would
    // for a user.
    void type(const std::string& text)
    {
        for (char c : text) edit.box().typeChar(c);
    }
    // Return carries a carriage return as its text, other keys carry none. sendEvent delivers
    // synchronously, so the effects are in place when this returns.
    void key(int qtKey, bool release = false)
    {
        QKeyEvent e(release ? QEvent::KeyRelease : QEvent::KeyPress, qtKey, Qt::NoModifier,
                    qtKey == Qt::Key_Return ? QStringLiteral("\r") : QString());
        QApplication::sendEvent(edit.box().widget(), &e);
    }
    // The forced repaint matters because the status is first worked out and reported on painting.
    // A failing ASSERT_TRUE leaves just this helper, not the calling test.
    void showForm()
    {
        form.widget()->resize(300, 120);
        edit.Move(150, 150, 2000, 400);
        form.Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.widget()));
        edit.widget()->repaint();
    }
    // Renders the control into an image and reads one pixel; (1, 1) lies in the status band when
    // there is one.
    QColor pixel(int x, int y) { return edit.widget()->grab().toImage().pixelColor(x, y); }

    DimsoEdit edit{form, "FT"};
    int beeps = 0;
};

// The argument of IsNumeric says whether an empty box may pass. DBL_MAX is the marker for no value
// until SetUndefinedValue changes it.
TEST_F(EditControl, EmptyBoxIsNoErrorAndNoValue)
{
    EXPECT_EQ(edit.GetErrorState(), 0);
    EXPECT_FALSE(edit.IsDefined());
    EXPECT_FALSE(edit.IsNumeric(false));
    EXPECT_TRUE(edit.IsNumeric(true));
    EXPECT_EQ(edit.GetValue(), DBL_MAX);
}

TEST_F(EditControl, TypedTextIsCheckedOnEveryChange)
{
    type("1,5");
    EXPECT_EQ(edit.GetErrorState(), 1);
    EXPECT_EQ(beeps, 2);  // "1" passes; "1," and "1,5" each beep
    beeps = 0;
    edit.box().typeChar('x');
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(edit.GetValue(), DBL_MAX);

    // Silent mode stops the beeps but not the checking: the same text still sets the error state.
    edit.SetSilent(true);
    edit.SetTextValue("");
    beeps = 0;
    type("1,5");
    EXPECT_EQ(edit.GetErrorState(), 1);
    EXPECT_EQ(beeps, 0);

    edit.SetTextValue("");
    type("1e-");  // can still become a number
    EXPECT_EQ(edit.GetErrorState(), 0);
}

// The limits belong to the range, so 0 and 100 pass and 100.0001 does not. Text that is no number
// has nothing to compare and passes. Being out of range sets the error state but does not take the
// value away.
TEST_F(EditControl, RangeIsInclusiveAndATextThatIsNoNumberCountsAsInRange)
{
    edit.setMinValue(0);
    edit.setMaxValue(100);
    EXPECT_TRUE(edit.IsValueInRange(100));
    EXPECT_TRUE(edit.IsValueInRange(0));
    EXPECT_FALSE(edit.IsValueInRange(100.0001));
    edit.SetTextValue("abc");
    EXPECT_TRUE(edit.IsInRange());
    edit.SetTextValue("101");
    EXPECT_FALSE(edit.IsInRange());
    EXPECT_EQ(edit.GetErrorState(), 1);
    EXPECT_DOUBLE_EQ(edit.GetValue(), 101.0);  // still the number
}

// A minus sign is accepted while typing because a number may follow. Enter ends that chance, so
// the box is emptied; the host still gets its format event, with an empty text, and then the
// change event.
TEST_F(EditControl, EnterOnALoneMinusEmptiesTheBox)
{
    type("-");
    EXPECT_EQ(edit.GetErrorState(), 0);
    log.clear();
    key(Qt::Key_Return);
    EXPECT_EQ(edit.Text(), "");
    EXPECT_EQ(log, (std::vector<std::string>{"Format:", "Changed(2)"}));
}

TEST_F(EditControl, EnterAndFocusLossFormatAValidText)
{
    edit.setNumDecimal(2);
    edit.setNumTrimZeros(false);
    type("3.14159");
    log.clear();
    key(Qt::Key_Return);
    EXPECT_EQ(edit.Text(), "3.14");
    EXPECT_EQ(log, (std::vector<std::string>{"Format:3.14", "Changed(2)"}));
    // An invalid text stays as typed, and Enter beeps.
    edit.SetTextValue("");
    type("1-");
    // Typing the minus after the 1 has already beeped, so the count restarts to leave only the
    // beep from Enter.
    beeps = 0;
    key(Qt::Key_Return);
    EXPECT_EQ(edit.Text(), "1-");
    EXPECT_EQ(beeps, 1);
}

// The format event passes its text by reference, and what a listener leaves there is displayed.
// The replaced text is then checked like any other and is an error, but the number given to
// SetValue stays readable as 5.
TEST_F(EditControl, HostMayReplaceTheShownText)
{
    edit.FormatEvent += [](double, std::string& text) { text = "n/a"; };
    edit.SetValue(5);
    EXPECT_EQ(edit.Text(), "n/a");
    EXPECT_EQ(edit.GetErrorState(), 1);
    EXPECT_GE(beeps, 1);
    EXPECT_DOUBLE_EQ(edit.GetValue(), 5.0);
}

// Data type 0 leaves typed text alone, even on Enter. SetValue still formats: 2.25 lies exactly
// halfway between 2.2 and 2.3, and rounding half to even gives 2.2.
TEST_F(EditControl, TextDataTypeIsNeitherCheckedNorFormatted)
{
    edit.setDataType(0);
    type("abc");
    EXPECT_EQ(edit.GetErrorState(), 0);
    EXPECT_EQ(beeps, 0);
    edit.SetTextValue("");
    type("1.50000");
    key(Qt::Key_Return);
    EXPECT_EQ(edit.Text(), "1.50000");
    edit.setNumDecimal(1);
    edit.SetValue(2.25);
    EXPECT_EQ(edit.Text(), "2.2");
}

TEST_F(EditControl, FormatSettingsReformatAtOnce)
{
    edit.SetValue(1234.5678);
    EXPECT_EQ(edit.Text(), "1234.57");  // six significant digits
    edit.setNumDecimal(1);
    EXPECT_EQ(edit.Text(), "1234.6");
    // The exponent setting is a threshold that wins over the decimals. With 2, the value
    // 1234.5678, of order 10 to the 3, switches form; with 4, as passed to Format below, 2.5e6
    // switches and 123.456 stays fixed.
    edit.setNumExponent(2);
    EXPECT_EQ(edit.Text(), "1.2e+03");
    // A negative setting is stored as -1, which turns the exponent form off.
    edit.setNumExponent(-5);
    EXPECT_EQ(edit.NumExponent(), -1);
    EXPECT_EQ(edit.Format(2.5e6, 2, 4, true), "2.5e+06");
    EXPECT_EQ(edit.Format(123.456, 2, 4, true), "123.46");
    EXPECT_EQ(edit.Format(DBL_MAX, 2, 4, true), "");
}

// With a first argument of 0 the decimals take effect at once; with 1 they are stored and the
// shown text stays. A return to -1 brings back 12.3456, which shows that rounding touched the text
// and not the value.
TEST_F(EditControl, SelectorFormatMessages)
{
    edit.SetValue(12.3456);
    EXPECT_EQ(edit.OnDimsoSetFormat(0, 2), 1);
    EXPECT_EQ(edit.Text(), "12.35");
    edit.OnDimsoSetFormat(0, 11);  // out of range: ignored
    EXPECT_EQ(edit.SelectorDecimals(), 2);
    EXPECT_EQ(edit.Text(), "12.35");
    edit.OnDimsoSetFormat(1, 3);  // stored only
    EXPECT_EQ(edit.Text(), "12.35");
    EXPECT_EQ(edit.SelectorDecimals(), 3);
    edit.OnDimsoSetFormat(0, -1);  // back to the general form
    EXPECT_EQ(edit.Text(), "12.3456");
}

TEST_F(EditControl, ConvertValueAnswersNonZeroAndLeavesAnUndefinedValue)
{
    // Plays the selector: the control hands it each number by reference and uses what comes back,
    // so a conversion is easy to recognise as a doubling.
    struct Doubler : DimsoSelectorLink {
        void OnConvertValue(double& v) override { v *= 2; }
        std::string OnGetUnitString() override { return "kPa"; }
    } selector;
    EXPECT_EQ(edit.OnDimsoConvertValue(1, selector), -1);
    EXPECT_EQ(edit.Text(), "");
    edit.SetValue(1.25);
    // The flag is sampled inside the change event, because the converting state is over again by
    // the time the call returns.
    bool convertingInChange = false;
    edit.Changed += [&](int) { convertingInChange = edit.IsConverting(); };
    log.clear();
    EXPECT_EQ(edit.OnDimsoConvertValue(1, selector), -1);
    EXPECT_EQ(edit.Text(), "2.5");
    EXPECT_EQ(log, (std::vector<std::string>{"Format:2.5", "Changed(1)"}));
    EXPECT_TRUE(convertingInChange);
    EXPECT_FALSE(edit.IsConverting());

    // The limits are converted by the unit change, not by the value conversion: the maximum goes
    // from 10 to 20, while the missing minimum must not be doubled.
    edit.setMaxValue(10);
    edit.OnDimsoUnitChanged(selector);
    EXPECT_DOUBLE_EQ(edit.MaxValue(), 20.0);
    EXPECT_EQ(edit.MinValue(), DimsoEdit::kNoLimit);  // no limit stays no limit
    EXPECT_EQ(edit.UnitText(), "kPa");
}

TEST_F(EditControl, UndefinedValueBelongsToEachControl)
{
    // A second control on the same form would show a changed marker if the marker were shared
    // between controls.
    DimsoEdit other(form, "FT2");
    edit.SetUndefinedValue(-999);
    EXPECT_EQ(edit.GetUndefinedValue(), -999);
    EXPECT_EQ(other.GetUndefinedValue(), DBL_MAX);
    EXPECT_EQ(edit.MinValue(), -999);  // the old undefined bounds took the new value
    EXPECT_FALSE(edit.IsDefined());
    edit.SetUndefined();
    EXPECT_EQ(edit.Text(), "");
}

TEST_F(EditControl, RangeBoxShowsTheLimitsInTheDisplayForm)
{
    edit.setMinValue(0);
    edit.setMaxValue(175);
    struct Doubler : DimsoSelectorLink {
        void OnConvertValue(double&) override {}
        // Converts nothing despite the type's name; it is here to supply the unit text.
        std::string OnGetUnitString() override { return "psi"; }
    } selector;
    // The unit text reaches the control through this call, and the range message ends with it.
    edit.OnDimsoUnitChanged(selector);
    EXPECT_EQ(edit.RangeText(), "The valid range is:  0 < value < 175 psi.");
    edit.setNumDecimal(2);
    edit.setNumTrimZeros(false);
    EXPECT_EQ(edit.RangeText(), "The valid range is:  0.00 < value < 175.00 psi.");

    std::string shown;
    // Takes the place of running the box as a dialog, so no user is needed. Prepare has to come
    // before the label is read or measured.
    edit.setRangeBoxRunner([&](CValidRangeDlg& box) {
        box.Prepare();
        shown = box.messageLabel()->text().toStdString();
        EXPECT_EQ(box.windowTitle().toStdString(), "Valid Range");
    });
    key(Qt::Key_F4);
    EXPECT_EQ(shown, "The valid range is:  0.00 < value < 175.00 psi.");
    EXPECT_EQ(beeps, 0);
    shown.clear();
    // The new key replaces F4 instead of joining it, so the text cleared above stays empty.
    edit.SetRangeKey(0x71, false, false);  // F2
    key(Qt::Key_F4);
    EXPECT_EQ(shown, "");
    // With true the box comes with a beep; opened by key it was silent.
    edit.ShowRangeBox(true);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(beeps, 1);
}

TEST_F(EditControl, RangeBoxWidensForALongMessageOnly)
{
    CValidRangeDlg shortBox(nullptr, "0 < value < 1.");
    // Has to be read before Prepare, which may widen the box.
    const int designed = shortBox.width();
    shortBox.Prepare();
    EXPECT_EQ(shortBox.width(), designed);
    CValidRangeDlg longBox(nullptr,
                           "The valid range is:  1.234567e+100 < value < 9.876543e+200 "
                           "pounds per square inch per foot of pipe");
    longBox.Prepare();
    EXPECT_GT(longBox.width(), designed);
    // The label keeps the same margin on both sides, and the button is centred again for the new
    // width.
    EXPECT_EQ(longBox.width(), longBox.messageLabel()->width() + 2 * longBox.messageLabel()->x());
    EXPECT_EQ(longBox.okButton()->x(), (longBox.width() - longBox.okButton()->width()) / 2);
}

// Setting 2 turns the status on while the box is empty. The state is -1, not yet known, until the
// first paint, so changing the settings earlier raises no event. On typing, the change event comes
// before the status event.
TEST_F(EditControl, StatusBorderFollowsABlankBox)
{
    edit.setStatusBorder(2);
    edit.setStatusWidth(3);
    EXPECT_EQ(edit.StatusState(), -1);
    EXPECT_TRUE(log.empty());  // nothing before the first paint
    showForm();
    EXPECT_EQ(log, (std::vector<std::string>{"Status:on"}));
    EXPECT_TRUE(edit.IsStatusOn());
    EXPECT_EQ(pixel(1, 1), QColor(255, 0, 0));

    log.clear();
    edit.box().typeChar('7');
    EXPECT_EQ(log, (std::vector<std::string>{"Changed(0)", "Status:off"}));
    edit.box().typeChar(8);  // backspace empties it
    EXPECT_EQ(log.back(), "Status:on");

    edit.setEnabled(false);
    EXPECT_NE(pixel(1, 1), QColor(255, 0, 0));  // off colour while disabled
    edit.setEnabled(true);
    EXPECT_EQ(pixel(1, 1), QColor(255, 0, 0));

    // Either colour, changed, repaints the border at once.
    edit.setStatusOnColor(0x0000FF00);
    EXPECT_EQ(pixel(1, 1), QColor(0, 255, 0));
    // Fills the box so that the status goes off and the off colour is the one on screen.
    edit.box().typeChar('7');
    // Colours are given with blue in the high byte and red in the low one, so 0x00FF0000 paints as
    // blue.
    edit.setStatusOffColor(0x00FF0000);
    EXPECT_EQ(edit.StatusOffColor(), 0x00FF0000);
    EXPECT_EQ(pixel(1, 1), QColor(0, 0, 255));
}

// The inset is the status width plus 2 with a border. Without one it is the width plus 1, or 0
// when there is no band: 4 gives 6, then 5, and 0 gives 0, where the inner box fills the whole
// control.
TEST_F(EditControl, FrameSizeFollowsBorderAndStatusWidth)
{
    EXPECT_EQ(edit.FrameInset(), 2);
    edit.setStatusWidth(4);
    EXPECT_EQ(edit.FrameInset(), 6);
    edit.setBorderStyle(0);
    EXPECT_EQ(edit.FrameInset(), 5);
    edit.setStatusWidth(0);
    EXPECT_EQ(edit.FrameInset(), 0);
    edit.setStatusWidth(-2);  // ignored
    EXPECT_EQ(edit.StatusWidth(), 0);
    EXPECT_EQ(edit.box().widget()->geometry(), edit.widget()->rect());

    edit.setStatusBorder(1);
    showForm();
    EXPECT_EQ(log, (std::vector<std::string>{"Status:on"}));  // no band, but the state is on
    // Under setting 5 a filled box keeps the status on, unlike setting 2, where typing turns it
    // off.
    edit.setStatusBorder(5);
    edit.box().typeChar('1');
    EXPECT_TRUE(edit.IsStatusOn());
}

TEST_F(EditControl, PropertyPageChangesNothing)
{
    CDimsoEditPropPage page(edit);
    EXPECT_EQ(page.windowTitle().toStdString(), "General");
    // Looks the label up by its Qt object name, so that name must stay "message".
    auto* message = page.findChild<QLabel*>("message");
    ASSERT_TRUE(message);
    EXPECT_EQ(message->text().toStdString(), "This has not been implemented.");
}

}  // namespace
