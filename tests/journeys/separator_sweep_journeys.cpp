// The other decimal separator in every number box: each window of the
// composition, each text box the forms layer's control walk finds in it that
// hints a numeric range, on a desktop whose decimal character is "." and on
// one whose is ",". The separator of the other convention (a German keyboard's
// "," under ".", the locale's thousands mark) is refused in every box, and told
// at once: the status bar names the decimal character the box takes, or that it
// takes whole numbers, until the next key the box takes. "1,5" is 15, with the
// word at the ",", never 1.5 and never 15 unseen.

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

class SeparatorSweep : public ::testing::TestWithParam<std::tuple<SweptWindow, DecimalLocale>> {};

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
    int tried = 0;
    for (forms::Control* c : EveryControl(*f)) {
        auto* box = dynamic_cast<forms::TextBox*>(c);
        if (!box || box->Index() > 3) continue;  // the chain's rows; the others are the same boxes
        if (!form->isVisible()) form = j.Bring(window.form, window.tool);
        Journey::ChooseTabsAbove(box->widget());
        if (!box->widget()->isVisible() || !box->Enabled() || box->Locked()) continue;
        Journey::Click(box->widget());
        if (!box->widget()->hasFocus()) continue;
        auto* panel = j.Find<QLabel>(QStringLiteral("panel2"));
        const std::optional<Range> range = RangeOf(panel ? panel->text().toStdString() : "", dec);
        if (!range) continue;
        ++tried;
        // A whole part within the range, then the other separator and a digit.
        const double whole = std::floor(range->low + (range->high - range->low) * 0.37);
        if (whole < range->low || whole + 0.5 > range->high) continue;
        const std::string digits = DoubleToText(whole, dec);
        SCOPED_TRACE(box->Name() + "(" + std::to_string(box->Index()) + ") " + panel->text().toStdString());
        const std::string before = box->Text();
        Journey::TypeOver(box, QString::fromStdString(digits));
        if (box->Text() != digits) {
            // A box that takes no value here by a rule of its window (a flow at a sprinkler's end).
            Journey::Key(Qt::Key_Tab);
            continue;
        }
        auto* words = j.Find<QLabel>(QStringLiteral("panel1"));
        ASSERT_NE(words, nullptr);
        Journey::Type(QString::fromStdString(other));
        EXPECT_EQ(box->Text(), digits) << "the other separator is refused";
        EXPECT_EQ(words->text().toStdString(), OtherSeparatorRefusedWords(dec, range->decimals > 0))
            << "and told at once";
        Journey::Type(QStringLiteral("5"));
        if (box->Text() == digits + "5") {
            EXPECT_EQ(words->text().toStdString(), "") << "the words go with the next key taken";
        } else {
            // The digit goes past the box's maximum: refused too, the words stand.
            EXPECT_EQ(box->Text(), digits);
        }
        if (range->decimals > 0) {
            Journey::TypeOver(box, QString::fromStdString(digits));
            Journey::Type(QString::fromStdString(dec));
            Journey::Type(QStringLiteral("5"));
            EXPECT_EQ(box->Text(), digits + dec + "5") << "the box's own decimal character goes in";
            Journey::Type(QString::fromStdString(other));
            EXPECT_EQ(box->Text(), digits + dec + "5") << "beside it the other is refused as well";
            EXPECT_EQ(words->text().toStdString(), OtherSeparatorRefusedWords(dec, true));
        }
        Journey::TypeOver(box, QString::fromStdString(before));
        if (before.empty()) Journey::Key(Qt::Key_Backspace);
        Journey::Key(Qt::Key_Tab);
    }
    EXPECT_GT(tried, 0) << "the window has number boxes";
}

INSTANTIATE_TEST_SUITE_P(Windows, SeparatorSweep,
                         ::testing::Combine(::testing::ValuesIn(kSweptWindows), ::testing::ValuesIn(kDecimalLocales)),
                         [](const ::testing::TestParamInfo<std::tuple<SweptWindow, DecimalLocale>>& info) {
                             return std::string(std::get<0>(info.param).form).substr(3) +
                                    (std::get<1>(info.param).decimal == std::string(",") ? "_Comma" : "_Period");
                         });

}  // namespace
}  // namespace quella::testing
