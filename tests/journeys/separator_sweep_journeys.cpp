// The other decimal separator in every number box: each window of the
// composition, each text box the forms layer's control walk finds in it that
// hints a numeric range, and every number box of the windows that hint none,
// on a desktop whose decimal character is "." and on one whose is ",". The
// separator of the other convention (a German keyboard's "," under ".", the
// locale's thousands mark) is refused in every box, and told at once: the
// status bar names the decimal character the box takes, or that it takes
// whole numbers, until the next key the box takes. "1,5" is 15, with the word
// at the ",", never 1.5 and never 15 unseen.

#include "installed_dependency.h"
#include "journeys/journey_fixture.h"
#include "journeys/number_locale.h"
#include "journeys/saved_projects.h"
#include "journeys/swept_windows.h"

#include "platform/forms/form.h"
#include "platform/forms/textbox.h"
#include "project/fieldattributes.h"
#include "project/numbers.h"
#include "services/control_walk.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include <cmath>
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
struct SeparatorWindow {
    const char* form;
    const char* tool;
    bool hintsRanges;
    int numberBoxes;  // in a window that hints no range
};

std::vector<SeparatorWindow> SeparatorWindows()
{
    std::vector<SeparatorWindow> all;
    for (const SweptWindow& w : kSweptWindows) all.push_back({w.form, w.tool, true, 0});
    all.push_back({"frmOptions", "ToolOptions", false, 2});
    all.push_back({"frmReportOptions", "ToolReportOptions", false, 4});
    all.push_back({"frmPreview", "ToolPreview", false, 2});
    return all;
}

// A click into the box, its text selected with the keys and typed over.
void TypeOver(QLineEdit* edit, const QString& text)
{
    Journey::Click(edit);
    Journey::Key(Qt::Key_End);
    Journey::Key(Qt::Key_Home, Qt::ShiftModifier);
    Journey::Type(text);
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
    int tried = 0;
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
        auto* words = j.Find<QLabel>(QStringLiteral("panel1"));
        ASSERT_NE(words, nullptr);
        Journey::Type(QString::fromStdString(other));
        EXPECT_EQ(edit->text(), digits) << "the other separator is refused";
        EXPECT_EQ(words->text().toStdString(), OtherSeparatorRefusedWords(dec, range->decimals > 0))
            << "and told at once";
        Journey::Type(QStringLiteral("5"));
        if (edit->text() == digits + "5") {
            EXPECT_EQ(words->text().toStdString(), "") << "the words go with the next key taken";
        } else {
            // The digit goes past the box's maximum: refused too, the words stand.
            EXPECT_EQ(edit->text(), digits);
        }
        if (range->decimals > 0) {
            TypeOver(edit, digits);
            Journey::Type(own);
            Journey::Type(QStringLiteral("5"));
            EXPECT_EQ(edit->text(), digits + own + "5") << "the box's own decimal character goes in";
            Journey::Type(QString::fromStdString(other));
            EXPECT_EQ(edit->text(), digits + own + "5") << "beside it the other is refused as well";
            EXPECT_EQ(words->text().toStdString(), OtherSeparatorRefusedWords(dec, true));
        }
        TypeOver(edit, before);
        if (before.isEmpty()) Journey::Key(Qt::Key_Backspace);
        Journey::Key(Qt::Key_Tab);
    }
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
                                    (std::get<1>(info.param).decimal == std::string(",") ? "_Comma" : "_Period");
                         });

}  // namespace
}  // namespace quella::testing
