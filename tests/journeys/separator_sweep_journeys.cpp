// The other decimal separator in every number box: each window of the
// composition, each text box the forms layer's control walk finds in it that
// hints a numeric range (the Global Editor's value boxes ticked on), and every
// number box of the windows that hint none, on a desktop whose decimal
// character is "." and on one whose is ",". The separator of the other
// convention (a German keyboard's "," under ".", the locale's thousands mark)
// is refused in every box, typed or pasted, and told at once: the status bar
// names the decimal character the box takes, or that it takes whole numbers,
// and the words stay while the user types on, until the text is typed back to
// where the key was refused or the focus leaves the box. "1,5" is 15 with the
// word in sight, never 1.5 and never 15 unseen; a paste of "1,5" goes in
// nowhere (or as 1.5 where a box reads a pasted number's mark as its own).
// A box of whole numbers refuses the decimal character with the same kind of
// word.

#include "installed_dependency.h"
#include "journeys/journey_fixture.h"
#include "journeys/number_locale.h"
#include "journeys/saved_projects.h"
#include "journeys/swept_windows.h"

#include "platform/forms/buttons.h"
#include "platform/forms/form.h"
#include "platform/forms/textbox.h"
#include "project/fieldattributes.h"
#include "project/numbers.h"
#include "services/control_walk.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace quella::testing {
namespace {

// A hint "Range: low to high" in the program's decimal character: its low
// bound and its decimals; nothing when the panel hints no numeric range.
struct Range {
    double low = 0, high = 0;
    int decimals = 0;
};

std::optional<Range> RangeOf(const std::string& hint, const std::string& dec)
{
    const std::string head = "Range: ";
    const auto to = hint.find(" to ");
    if (hint.rfind(head, 0) != 0 || to == std::string::npos) return std::nullopt;
    const char grouping = dec == "," ? '.' : ',';
    auto bare = [&](std::string t) {
        std::erase(t, grouping);
        while (!t.empty() && (t.back() == '%' || t.back() == ' ')) t.pop_back();
        return t;
    };
    const std::string low = bare(hint.substr(head.size(), to - head.size())), high = bare(hint.substr(to + 4));
    if (!IsNumeric(low, dec) || !IsNumeric(high, dec)) return std::nullopt;
    const auto point = high.find(dec);
    return Range{TextToDouble(low, dec), TextToDouble(high, dec),
                 point == std::string::npos ? 0 : static_cast<int>(high.size() - point - 1)};
}

// A window the sweep opens by its tool. In the data windows a number box hints
// its range in the status bar as it takes the focus; the windows that hint no
// range (Options' autosave minutes and recent files count, the report windows'
// pages, line spacing and zoom) have every box they hold tried, a number box
// being one that takes a digit and refuses a letter, and name how many they
// hold.
// The boxes a window enables by a check box or option button (the Global
// Editor's value boxes, the calculation window's supply pressure) are tried
// with those clicked on first.
struct SeparatorWindow {
    const char* form;
    const char* tool;
    bool hintsRanges;
    int numberBoxes;           // in a window that hints no range
    const char* enabler = "";  // the name that the buttons to click begin with
    const char* variant = "";  // the name of the test, after the window's
};

std::vector<SeparatorWindow> SeparatorWindows()
{
    std::vector<SeparatorWindow> all;
    for (const SweptWindow& w : kSweptWindows)
        all.push_back({w.form, w.tool, true, 0, w.form == std::string("frmEEPipeData") ? "chkGlobalNew" : ""});
    all.push_back({"frmCalculation", "ToolCalculation", true, 0, "optSupply", "Supply"});
    all.push_back({"frmOptions", "ToolOptions", false, 2});
    all.push_back({"frmReportOptions", "ToolReportOptions", false, 4});
    all.push_back({"frmPreview", "ToolPreview", false, 2});
    return all;
}

void ClickEnablers(const char* prefix, const forms::Form& f)
{
    if (!*prefix) return;
    for (forms::Control* c : EveryControl(f)) {
        auto* check = dynamic_cast<forms::CheckBox*>(c);
        auto* option = dynamic_cast<forms::OptionButton*>(c);
        if ((!check && !option) || c->Name().rfind(prefix, 0) != 0) continue;
        const auto on = [&] { return check ? check->Value() == 1 : option->Value(); };
        if (on()) continue;
        Journey::ChooseTabsAbove(c->widget());
        Journey::Click(c->widget());
        EXPECT_TRUE(on()) << c->Name();
    }
}

// A click into the box, its text selected with the keys and typed over.
void TypeOver(QLineEdit* edit, const QString& text)
{
    Journey::Click(edit);
    Journey::Key(Qt::Key_End);
    Journey::Key(Qt::Key_Home, Qt::ShiftModifier);
    Journey::Type(text);
}

// The whole text of the focused box selected with the keys, and the text pasted over it by Ctrl+V.
void PasteOver(const QString& text)
{
    Journey::Key(Qt::Key_End);
    Journey::Key(Qt::Key_Home, Qt::ShiftModifier);
    QApplication::clipboard()->setText(text);
    Journey::Key(Qt::Key_V, Qt::ControlModifier);
}

// The range of a box that hints none, found by what it takes: a digit and no
// letter, and the decimal character after the digit when it takes decimals.
// Its bounds are the least any such box takes: 1 to 2 (a page, a count).
std::optional<Range> RangeByWhatItTakes(QLineEdit* edit, const std::string& dec)
{
    const QString before = edit->text();
    TypeOver(edit, QStringLiteral("1"));
    std::optional<Range> range;
    if (edit->text() == QLatin1String("1")) {
        Journey::Type(QStringLiteral("x"));
        if (edit->text() == QLatin1String("1")) {
            Journey::Type(QString::fromStdString(dec));
            range = Range{1, 2, edit->text() == QString::fromStdString("1" + dec) ? 1 : 0};
        }
    }
    TypeOver(edit, before);
    if (before.isEmpty()) Journey::Key(Qt::Key_Backspace);
    return range;
}

class SeparatorSweep : public ::testing::TestWithParam<std::tuple<SeparatorWindow, DecimalLocale>> {};

TEST_P(SeparatorSweep, TheOtherSeparatorIsRefusedWithAWord)
{
    const auto& [window, l] = GetParam();
    const NumberLocale locale(l.locale);
    QUELLA_NEEDS_INSTALLED(DecimalCharFromLocale() == l.decimal, std::string("the ") + l.locale + " locale");
    const std::string dec = l.decimal;
    const std::string other(1, l.other);

    ChainJourney j;
    j.AnswerEveryQuestion();  // a value typed may meet other rules of its window; the box's text is what is checked
    j.OpenChain();
    QWidget* form = j.Bring(window.form, window.tool);
    ASSERT_NE(form, nullptr) << window.tool;
    const forms::Form* f = forms::formOfWindow(form);
    ASSERT_NE(f, nullptr);
    ClickEnablers(window.enabler, *f);
    std::vector<QLineEdit*> edits;
    if (window.hintsRanges) {
        for (forms::Control* c : EveryControl(*f)) {
            auto* box = dynamic_cast<forms::TextBox*>(c);
            if (!box || box->Index() > 3) continue;  // the chain's rows; the others are the same boxes
            if (auto* edit = qobject_cast<QLineEdit*>(box->widget())) edits.push_back(edit);
        }
    } else {
        for (QLineEdit* edit : form->findChildren<QLineEdit*>()) edits.push_back(edit);
    }
    int tried = 0, wordsStanding = 0;
    for (QLineEdit* edit : edits) {
        const auto* box = dynamic_cast<const forms::TextBox*>(forms::controlOf(edit));
        if (!form->isVisible()) form = j.Bring(window.form, window.tool);
        Journey::ChooseTabsAbove(edit);
        if (!edit->isVisible() || !edit->isEnabled() || edit->isReadOnly() || (box && box->Locked())) continue;
        Journey::Click(edit);
        if (!edit->hasFocus()) continue;
        auto* panel = j.Find<QLabel>(QStringLiteral("panel2"));
        const std::string hint = panel ? panel->text().toStdString() : "";
        const std::optional<Range> range = window.hintsRanges ? RangeOf(hint, dec) : RangeByWhatItTakes(edit, dec);
        if (!range) continue;
        ++tried;
        // A whole part within the range, then the other separator and a digit.
        const double whole = std::floor(range->low + (range->high - range->low) * 0.37);
        if (whole < range->low || whole + 0.5 > range->high) continue;
        const QString digits = QString::fromStdString(DoubleToText(whole, dec));
        const QString own = QString::fromStdString(dec);
        // A list box's typing box is named by its list box.
        const QWidget* named = edit->objectName().isEmpty() && edit->parentWidget() ? edit->parentWidget() : edit;
        SCOPED_TRACE(
            (box ? box->Name() + "(" + std::to_string(box->Index()) + ")" : named->objectName().toStdString()) +
            (window.hintsRanges ? " " + hint : std::string()));
        const QString before = edit->text();
        TypeOver(edit, digits);
        if (edit->text() != digits) {
            // A box that takes no value here by a rule of its window (a flow at a sprinkler's end).
            Journey::Key(Qt::Key_Tab);
            continue;
        }
        auto* panel1 = j.Find<QLabel>(QStringLiteral("panel1"));
        ASSERT_NE(panel1, nullptr);
        const auto said = [panel1] { return panel1->text().toStdString(); };
        const std::string words = OtherSeparatorRefusedWords(dec, range->decimals > 0);
        const std::string wholeWords = "Whole numbers only here; '" + dec + "' is not taken.";
        const QString last = digits.right(1);
        const QString otherLast = last == QLatin1String("0") ? QStringLiteral("1") : QStringLiteral("0");
        // Words standing go as the focus leaves the box; back in it, its text is the digits again.
        const auto leaveAndComeBack = [&] {
            if (!said().empty()) ++wordsStanding;
            Journey::Key(Qt::Key_Tab);
            if (!edit->hasFocus()) {
                EXPECT_EQ(said(), "") << "the words go as the focus leaves the box";
            }
            TypeOver(edit, digits);
        };
        // (The windows that hint no range were tried by keys just now.)
        if (window.hintsRanges) {
            EXPECT_EQ(said(), "") << "no words before a key is refused";
        }

        Journey::Type(QString::fromStdString(other));
        EXPECT_EQ(edit->text(), digits) << "the other separator is refused";
        EXPECT_EQ(said(), words) << "and told at once";
        // Another last digit typed: the words stay; the last digit typed back: they go.
        Journey::Key(Qt::Key_End);
        Journey::Key(Qt::Key_Backspace);
        if (edit->text() == digits.chopped(1)) {
            Journey::Type(otherLast);
            EXPECT_EQ(said(), words) << "the words stay in sight after the next keys";
            Journey::Key(Qt::Key_Backspace);
            Journey::Type(last);
            EXPECT_EQ(edit->text(), digits);
            EXPECT_EQ(said(), "") << "the text typed back to where the key was refused takes the words away";
        }
        if (range->decimals > 0) {
            TypeOver(edit, digits);
            Journey::Type(QString::fromStdString(other));
            Journey::Type(own);
            Journey::Type(QStringLiteral("5"));
            EXPECT_EQ(edit->text(), digits + own + "5") << "the box's own decimal character goes in";
            EXPECT_EQ(said(), words) << "the words stay in sight after the next keys";
            Journey::Type(QString::fromStdString(other));
            EXPECT_EQ(edit->text(), digits + own + "5") << "beside it the other is refused as well";
            EXPECT_EQ(said(), words);
        } else {
            // The decimal character in a box of whole numbers: refused with a word (or a message).
            TypeOver(edit, digits);
            const std::size_t messages = j.dialogs.messageTexts().size();
            Journey::Type(own);
            EXPECT_EQ(edit->text(), digits) << "a box of whole numbers refuses the decimal character";
            if (j.dialogs.messageTexts().size() == messages) {
                EXPECT_EQ(said(), wholeWords) << "and tells it";
            }
        }
        leaveAndComeBack();

        // Pasted, the other separator (or a decimal character in a box of
        // whole numbers) goes in nowhere, and is told as the key: by Edit >
        // Paste and by Ctrl+V in every box of the forms layer (Ctrl+V, where
        // a box is no box of the layer, as that box takes a paste by its keys). A box that reads a pasted number's mark
        // as its own keeps the value pasted. The separator cut off past the
        // box's length refuses the paste as well: the length cuts only what
        // the box takes.
        const int maxLength = box ? box->MaxLength() : 0;
        auto refusedPaste = [&](const std::string& separator, const std::string& told) {
            // A short number, so that the separator read as a grouping mark
            // would give a value the box takes ("1,5" as 15).
            const QString head = digits.left(digits.startsWith(QLatin1Char('-')) ? 2 : 1);
            QString shortPaste = head + QString::fromStdString(separator) + "5";
            if (maxLength > 0 && shortPaste.size() > maxLength) shortPaste.chop(1);
            std::vector<QString> pastes{shortPaste};
            if (maxLength > 0) pastes.push_back(QString(maxLength, QLatin1Char('1')) + shortPaste.mid(head.size()));
            struct Road {
                const char* what;
                bool runs, told;
                std::function<void(const QString&)> paste;
            };
            PasteOver(digits.chopped(1) + otherLast);
            const bool keysPaste = edit->text() == digits.chopped(1) + otherLast;
            if (box) {
                EXPECT_TRUE(keysPaste) << "Ctrl+V pastes a number the box takes, as Shift+Insert and Edit > Paste do";
            }
            TypeOver(edit, digits);
            const Road roads[] = {
                {"Ctrl+V", true, keysPaste, [](const QString& pasted) { PasteOver(pasted); }},
                {"Edit > Paste", box != nullptr, true,
                 [&](const QString& pasted) {
                     Journey::Key(Qt::Key_End);
                     Journey::Key(Qt::Key_Home, Qt::ShiftModifier);
                     QApplication::clipboard()->setText(pasted);
                     EXPECT_TRUE(j.TriggerInMenu(QStringLiteral("Edit"), QStringLiteral("ToolPaste")));
                 }},
            };
            // A road whose box reads the mark as its own rightly keeps the ones of the longer paste.
            bool readsMark[std::size(roads)] = {};
            const QString kept = head + own + shortPaste.mid(head.size() + 1);
            for (const QString& pasted : pastes) {
                for (std::size_t r = 0; r < std::size(roads); ++r) {
                    const Road& road = roads[r];
                    if (!road.runs || readsMark[r]) continue;
                    SCOPED_TRACE(std::string(road.what) + " of " + pasted.toStdString());
                    road.paste(pasted);
                    if (range->decimals > 0 && edit->text() == kept) {
                        readsMark[r] = true;
                        TypeOver(edit, digits);
                        continue;
                    }
                    EXPECT_EQ(edit->text().toStdString(), digits.toStdString())
                        << "a paste with the separator is refused whole";
                    if (road.told) {
                        EXPECT_EQ(said(), told) << "and told as the key";
                    }
                    leaveAndComeBack();
                }
            }
        };
        // The rows of a page are the same boxes: the first is pasted into.
        if (!box || box->Index() <= 1) {
            refusedPaste(other, words);
            if (range->decimals == 0) refusedPaste(dec, wholeWords);
        }
        TypeOver(edit, before);
        if (before.isEmpty()) Journey::Key(Qt::Key_Backspace);
        Journey::Key(Qt::Key_Tab);
    }
    EXPECT_GT(wordsStanding, 0) << "words stood as the focus left a box";
    if (window.hintsRanges)
        EXPECT_GT(tried, 0) << "the window has number boxes";
    else
        EXPECT_EQ(tried, window.numberBoxes) << "every number box of the window is tried";
}

INSTANTIATE_TEST_SUITE_P(Windows, SeparatorSweep,
                         ::testing::Combine(::testing::ValuesIn(SeparatorWindows()),
                                            ::testing::ValuesIn(kDecimalLocales)),
                         [](const ::testing::TestParamInfo<std::tuple<SeparatorWindow, DecimalLocale>>& info) {
                             return std::string(std::get<0>(info.param).form).substr(3) +
                                    std::get<0>(info.param).variant +
                                    (std::get<1>(info.param).decimal == std::string(",") ? "_Comma" : "_Period");
                         });

}  // namespace
}  // namespace quella::testing
