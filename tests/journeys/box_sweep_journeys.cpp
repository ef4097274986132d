// The sweep over every input box: each window the program's composition opens,
// each text box the forms layer's control walk finds in it, in US and in SI
// with a unit picked, tried by every road a value can come in by. A number box
// is known by the range it hints; the roads it is tried by:
//   - focus in and out without typing, a scroll that refills it: the records
//     stay as they were to the bit and the project is not marked changed;
//   - characters no number takes, by every road (an input-method commit, a
//     dead key, Alt and AltGr, Ctrl with a letter, a paste): the box and the
//     records as before;
//   - values typed with 0 to 3 decimals and both bounds hinted: shown rounded
//     (never cut) to the decimals the box keeps, without a word of too low or too high;
//   - an edit, then Undo: the records as before the edit, to the bit.
// A new box or window is in the sweep without a new line here.

#include "journeys/journey_fixture.h"
#include "journeys/saved_projects.h"
#include "journeys/swept_windows.h"

#include "platform/forms/form.h"
#include "platform/forms/textbox.h"
#include "project/numbers.h"
#include "project/pipelibrary.h"
#include "project/projectfile.h"
#include "project/records.h"
#include "services/control_walk.h"
#include "units/ui/dimso.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// What the program holds: the project as its file would hold it, the pipe
// library's records, and whether the project is marked changed.
struct Held {
    std::string project;
    std::string library;
    bool changed = false;
};

Held HeldNow(Program& p)
{
    Held h;
    h.project = EncodeProjectFile(p.ProjectHeld(), p.StateHeld()).value_or("<not encodable>");
    for (int m = 1; m <= PipeLibraryMaterials; ++m) h.library += EncodePipeMaterialRecord(p.LibraryHeld()[m]);
    h.changed = p.StateHeld().InputsChanged != 0;
    return h;
}

// Where two held states first differ, in words.
std::string Difference(const Held& before, const Held& after)
{
    std::string out;
    auto first = [](const std::string& a, const std::string& b) {
        std::size_t i = 0;
        while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
        return i;
    };
    if (before.project != after.project)
        out += "the project's records differ from byte " + std::to_string(first(before.project, after.project)) + "; ";
    if (before.library != after.library)
        out += "the pipe library differs from byte " + std::to_string(first(before.library, after.library)) + "; ";
    if (!before.changed && after.changed) out += "the project is marked changed; ";
    return out;
}

std::string Panel(const Journey& j, int n)
{
    auto* label = j.Find<QLabel>(QStringLiteral("panel%1").arg(n));
    return label ? label->text().toStdString() : std::string();
}

// The bounds of a hint "Range: a to b" as texts without grouping marks, and
// the decimals they are shown with.
struct Hint {
    std::string low, high;
    int decimals = 0;
};

std::optional<Hint> HintOf(const std::string& text)
{
    const std::string head = "Range: ";
    const auto to = text.find(" to ");
    if (text.rfind(head, 0) != 0 || to == std::string::npos) return std::nullopt;
    auto bare = [](std::string t) {
        std::erase(t, ',');
        while (!t.empty() && (t.back() == '%' || t.back() == ' ')) t.pop_back();
        return t;
    };
    Hint h{bare(text.substr(head.size(), to - head.size())), bare(text.substr(to + 4))};
    if (h.low.empty() || h.high.empty() || !IsNumeric(h.low, ".") || !IsNumeric(h.high, ".")) return std::nullopt;
    const auto point = h.high.find('.');
    h.decimals = point == std::string::npos ? 0 : static_cast<int>(h.high.size() - point - 1);
    return h;
}

std::string Fixed(double v, int decimals)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return buffer;
}

const auto& kWindows = kSweptWindows;

// The rows of the chain's three pipes are tried; the other rows of a page are
// the same boxes of blank slots.
constexpr int kRowsTried = 3;

struct SweepJourney : Journey {
    fs::path file;

    void OpenChain(int unitSystem)
    {
        AnswerEveryQuestion();  // a bound or a typed value may meet other rules; what is held is checked
        Start();
        Main()->resize(1500, 1000);
        Settle();
        file = WriteRunnableChain(
            home / "SWEEP.qlw",
            [](Project& p) {
                // Pipes as the program stores typed rows: no device loss.
                for (int i = 1; i <= 3; ++i) p.PipeDataRows[static_cast<std::size_t>(i)].MeterLoss = 0;
                // Values of every kind a box may show, off the decimals a converted unit shows.
                p.PipeDataRows[1].BegElevation = 12.34f;
                p.PipeDataRows[1].EndElevation = 12.34f;
                p.PipeDataRows[2].BegElevation = 12.34f;
                p.PipeDataRows[2].EndElevation = 3276.5f;
                p.PipeDataRows[3].BegElevation = 3276.5f;
                p.PipeDataRows[2].Length = 9999.99f;
                p.PipeDataRows[2].TotalEquivLength = 9999.99f;
                p.PipeDataRows[3].Length = 8;
                p.PipeDataRows[3].TotalEquivLength = 8;
                p.PipeDataRows[3].EndSprinklerArea = 130;
                p.PipeDataRows[1].NonStdFittingLength = 1.2f;
                p.SystemData.AreaOfSprinklerOperation = 1500;
                p.SystemData.OutsideHoseStreamAllowance = 250;
            },
            unitSystem);
        Open(file);
    }

    QWidget* Bring(const SweptWindow& w)
    {
        Trigger(QString::fromLatin1(w.tool));
        QWidget* form = FindVisible(QString::fromLatin1(w.form));
        if (form) {
            form->activateWindow();
            Settle(5);
        }
        return form;
    }

    Held Now() { return HeldNow(program()); }
};

// The boxes of a window in control order, by name and index.
std::vector<std::pair<std::string, int>> BoxesOf(QWidget* form)
{
    std::vector<std::pair<std::string, int>> boxes;
    const forms::Form* window = forms::formOfWindow(form);
    if (!window) return boxes;
    for (forms::Control* c : EveryControl(*window))
        if (auto* b = dynamic_cast<forms::TextBox*>(c))
            if (b->Index() <= kRowsTried) boxes.emplace_back(b->Name(), b->Index());
    return boxes;
}

forms::TextBox* BoxIn(QWidget* form, const std::string& name, int index)
{
    for (QWidget* w : form->findChildren<QWidget*>(QString::fromStdString(name)))
        if (auto* box = dynamic_cast<forms::TextBox*>(forms::controlOf(w)); box && box->Index() == index) return box;
    return nullptr;
}

// A box the user can type in, its tab shown and the focus in it.
bool Reach(forms::TextBox* box)
{
    if (!box) return false;
    Journey::ChooseTabsAbove(box->widget());
    if (!box->widget()->isVisible() || !box->Enabled() || box->Locked()) return false;
    Journey::Click(box->widget());
    return box->widget()->hasFocus();
}

// The characters no number takes, each by its own road, into a focused box
// with the caret at its end.
struct Road {
    const char* name;
    std::function<void(Journey&, QWidget*)> send;
};

void Commit(QWidget* w, const QString& text)
{
    QInputMethodEvent e;
    e.setCommitString(text);
    QApplication::sendEvent(w, &e);
}

const Road kForeignRoads[] = {
    {"an input-method commit of \xC3\xA9", [](Journey&, QWidget* w) { Commit(w, QString::fromUtf8("\u00e9")); }},
    {"an input-method commit of \xC2\xB2", [](Journey&, QWidget* w) { Commit(w, QString::fromUtf8("\u00b2")); }},
    {"a dead key and e",
     [](Journey&, QWidget* w) {
         QInputMethodEvent pre(QString::fromUtf8("\u00b4"), {});
         QApplication::sendEvent(w, &pre);
         Commit(w, QString::fromUtf8("\u00e9"));
     }},
    {"Alt+M", [](Journey&, QWidget*) { Journey::AltWith(Qt::Key_M); }},
    {"AltGr+Q giving @",
     [](Journey&, QWidget* w) {
         QTest::sendKeyEvent(QTest::Click, w, Qt::Key_Q, QStringLiteral("@"), Qt::ControlModifier | Qt::AltModifier);
     }},
    {"Ctrl+K", [](Journey&, QWidget* w) { QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier); }},
    {"a paste of 12a",
     [](Journey&, QWidget* w) {
         QApplication::clipboard()->setText(QStringLiteral("12a"));
         QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
     }},
    // The menu's Paste goes past the box's own key filter, to the window's paste.
    {"Edit > Paste of 12a",
     [](Journey& j, QWidget*) {
         QApplication::clipboard()->setText(QStringLiteral("12a"));
         j.TriggerInMenu(QStringLiteral("Edit"), QStringLiteral("ToolPaste"));
     }},
};

class BoxSweep : public ::testing::TestWithParam<std::tuple<SweptWindow, int>> {
protected:
    // Each number box of the window, reached afresh for each road.
    void Sweep(const std::function<void(SweepJourney&, forms::TextBox*, const Hint&, const std::string& where)>& road)
    {
        const auto& [w, unitSystem] = GetParam();
        SweepJourney j;
        j.OpenChain(unitSystem);
        QWidget* form = j.Bring(w);
        ASSERT_NE(form, nullptr) << w.tool;
        if (unitSystem == 1) PickUnits(j, form);
        int tried = 0;
        for (const auto& [name, index] : BoxesOf(form)) {
            forms::TextBox* box = BoxIn(form, name, index);
            if (!form->isVisible()) form = j.Bring(w);
            if (!Reach(box)) continue;
            const std::optional<Hint> hint = HintOf(Panel(j, 2));
            if (!hint) continue;
            ++tried;
            road(j, box, *hint, name + "(" + std::to_string(index) + ") " + Panel(j, 2) + " " + Panel(j, 3));
            if (::testing::Test::HasFatalFailure()) return;
        }
        EXPECT_GT(tried, 0) << "the window has number boxes";
    }

    // In SI, each units selector of the window on a unit other than the
    // system's first, as a user picks one.
    // The unit picked is the first of the selector's list that is no unit system's own.
    void PickUnits(SweepJourney& j, QWidget* form)
    {
        const forms::Form* window = forms::formOfWindow(form);
        ASSERT_NE(window, nullptr);
        int picked = 0;
        for (forms::Control* c : EveryControl(*window)) {
            auto* selector = dynamic_cast<Dimso*>(c);
            if (!selector || !selector->HasUnitData() || !selector->EnableInput() || selector->Index() > kRowsTried)
                continue;
            Journey::ChooseTabsAbove(selector->widget());
            if (!selector->widget()->isVisible() || !selector->Enabled()) continue;
            const std::string was = selector->DimsoUnits();
            // Not the unit of any unit system: one only a user picks. The
            // dialog's list names the units of the first part by description.
            std::set<QString> systems;
            if (const auto first = selector->Unit()->GetDimsoList(0))
                for (int g = 0; g < first->GetGroupCount(); ++g)
                    if (const int u = first->GetGroupUnit(g); u >= 0)
                        systems.insert(QString::fromStdString(first->UnitDescription(u)));
            j.OnModal("CDimsoUnitDlg", [systems](QWidget& dialog) {
                auto* list = dialog.findChild<QListWidget*>();
                QListWidgetItem* item = nullptr;
                for (int row = 0; list && row < list->count() && !item; ++row)
                    if (!systems.count(list->item(row)->text())) item = list->item(row);
                if (!item) {
                    dialog.close();
                    return;
                }
                list->scrollToItem(item);
                QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
            });
            Journey::Click(selector->widget());
            Settle(30);
            // The unit dialog has no owner: the desktop gives the window back its activation.
            form->activateWindow();
            Settle(5);
            if (selector->DimsoUnits() != was) ++picked;
        }
        std::printf("[ sweep    ] %d units picked in %s\n", picked, std::get<0>(GetParam()).form);
    }
};

// Focus in and out without typing, and leaving by a click elsewhere: nothing
// held changes and the project is not marked changed.
TEST_P(BoxSweep, ABoxLeftUntouchedStoresNothing)
{
    Sweep([](SweepJourney& j, forms::TextBox* box, const Hint&, const std::string& where) {
        SCOPED_TRACE(where);
        // Reached afresh: the click that reached the box is the way in.
        const Held before = j.Now();
        const std::string shown = box->Text();
        Journey::Key(Qt::Key_Tab);
        Settle(20);
        const Held after = j.Now();
        EXPECT_EQ(Difference(before, after), "") << "box showed " << shown << ", shows " << box->Text();
        if (before.project != after.project || before.library != after.library) {
            // The rest of the window is tried on what it holds now.
            j.Save();
        }
    });
}

// A page down and back up refills the rows shown: the box shows again what it
// showed, and leaving it stores nothing and marks nothing.
TEST_P(BoxSweep, ARowRefilledByAScrollStoresNothing)
{
    Sweep([](SweepJourney& j, forms::TextBox* box, const Hint&, const std::string& where) {
        SCOPED_TRACE(where);
        const Held before = j.Now();
        const std::string shown = box->Text();
        Journey::Key(Qt::Key_PageDown);
        Settle(20);
        if (!box->widget()->hasFocus()) return;  // the page key went elsewhere: no rows to refill here
        Journey::Key(Qt::Key_PageUp);
        Settle(20);
        EXPECT_EQ(box->Text(), shown) << "the row is filled again as it was";
        if (box->widget()->hasFocus()) Journey::Key(Qt::Key_Tab);
        Settle(20);
        const Held after = j.Now();
        EXPECT_EQ(Difference(before, after), "");
        if (before.project != after.project || before.library != after.library) j.Save();
    });
}

// Characters no number takes leave the box and the records as they were.
TEST_P(BoxSweep, CharactersNoNumberTakesLeaveTheBoxAsItWas)
{
    Sweep([](SweepJourney& j, forms::TextBox* box, const Hint&, const std::string& where) {
        const Held before = j.Now();
        const std::string shown = box->Text();
        for (const Road& road : kForeignRoads) {
            SCOPED_TRACE(where + ", " + road.name);
            if (!box->widget()->hasFocus()) Journey::Click(box->widget());
            QTest::keyClick(box->widget(), Qt::Key_End);
            road.send(j, box->widget());
            Settle(10);
            EXPECT_EQ(box->Text(), shown);
            EXPECT_EQ(Difference(before, j.Now()), "");
            if (box->Text() != shown) {
                Journey::TypeOver(box, QString::fromStdString(shown));
            }
        }
        SCOPED_TRACE(where);
        if (box->widget()->hasFocus()) Journey::Key(Qt::Key_Tab);
        Settle(20);
        EXPECT_EQ(Difference(before, j.Now()), "");
    });
}

// The decimals a number text is written with.
int DecimalsOf(const std::string& text)
{
    const auto point = text.find_first_of(".,");
    return point == std::string::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// A typed value is shown as typed, rounded (never cut) to the decimals the
// box keeps, and both bounds hinted are taken without a word. A box that shows
// its record's own unit may refuse a decimal beyond the ones it keeps; a box in
// another unit takes it and rounds.
TEST_P(BoxSweep, TypedValuesAreRoundedToTheBoxNeverCut)
{
    const int unitSystem = std::get<1>(GetParam());
    Sweep([unitSystem](SweepJourney& j, forms::TextBox* box, const Hint& hint, const std::string& where) {
        const double low = TextToDouble(hint.low), high = TextToDouble(hint.high);
        // Values inside the range with 0 to 3 decimals, the last one a 7 or
        // an 8 so that cutting and rounding tell apart; and the bounds.
        std::vector<std::string> typed;
        const double within = std::floor(low + (high - low) * 0.37);
        const double tails[] = {0, 0.7, 0.68, 0.678};
        for (int d = 0; d <= (hint.decimals == 0 ? 0 : 3); ++d) {
            const double v = within + tails[d];
            if (v >= low && v <= high) typed.push_back(Fixed(v, d));
        }
        typed.push_back(hint.low);
        typed.push_back(hint.high);
        // Hours, dollars and plain numbers are the same in every unit system.
        const bool ownUnit = unitSystem == 0 || where.find("Units: None") != std::string::npos ||
                             where.find("Units: Hours") != std::string::npos ||
                             where.find("Units: Dollars") != std::string::npos ||
                             where.find("Units: $/hr") != std::string::npos;
        // Whole numbers without a unit name things (nodes, materials, type
        // groups) by the window's own rules; they are no quantities to round.
        if (hint.decimals == 0 && where.find("Units: None") != std::string::npos) return;
        for (const std::string& t : typed) {
            SCOPED_TRACE(where + ", typed " + t);
            if (!Reach(box)) return;
            const int told = j.Told("Value is too");
            const std::string before = box->Text();
            Journey::TypeOver(box, QString::fromStdString(t));
            // A box that takes no value here by a rule of its window (a flow at a sprinkler's end).
            if (box->Text() == before && before != t) {
                Journey::Key(Qt::Key_Tab);
                return;
            }
            if (box->Text() != t) {
                const bool refusedBeyondKept = ownUnit && DecimalsOf(t) > hint.decimals && t.rfind(box->Text(), 0) == 0;
                if (!refusedBeyondKept) ADD_FAILURE() << "the keys of " << t << " went in as " << box->Text();
                Journey::Key(Qt::Key_Tab);
                continue;
            }
            Journey::Key(Qt::Key_Tab);
            Settle(20);
            EXPECT_EQ(j.Told("Value is too"), told) << "a value in the hinted range is taken";
            // Shown with as many decimals as the box keeps: the typed value
            // rounded to them, never cut.
            const std::string now = Trim(box->Text());
            const int kept = std::min(DecimalsOf(now), DecimalsOf(t));
            const double scale = std::pow(10.0, kept);
            EXPECT_NEAR(TextToDouble(now, "."), std::round(TextToDouble(t) * scale) / scale, 1e-9)
                << "the box shows " << now;
        }
    });
}

// An edit and Undo give the records back what they held before the edit.
TEST_P(BoxSweep, UndoGivesBackTheValueHeld)
{
    Sweep([](SweepJourney& j, forms::TextBox* box, const Hint& hint, const std::string& where) {
        SCOPED_TRACE(where);
        // Whole numbers without a unit name things (nodes, materials): a new
        // one takes that thing's data, which Undo of the number does not give back.
        if (hint.decimals == 0 && where.find("Units: None") != std::string::npos) return;
        const Held before = j.Now();
        const std::string shown = box->Text();
        const std::string other = TextToDouble(shown) == TextToDouble(hint.low) ? hint.high : hint.low;
        Journey::TypeOver(box, QString::fromStdString(other));
        QTest::keyClick(box->widget(), Qt::Key_Z, Qt::ControlModifier);
        Settle(10);
        EXPECT_EQ(box->Text(), shown) << "Undo gives the box back its text";
        Journey::Key(Qt::Key_Tab);
        Settle(20);
        const Held after = j.Now();
        // The records the boxes show: the engine's tables after them are
        // made anew from the records on an edit, and an edit taken back may
        // leave the project marked.
        const std::size_t shownRecords =
            static_cast<std::size_t>(9 + j.program().ProjectHeld().PipeCount) * ProjectRecordLength;
        Held a = after, b = before;
        a.project.resize(std::min(a.project.size(), shownRecords));
        b.project.resize(std::min(b.project.size(), shownRecords));
        a.changed = b.changed = false;
        EXPECT_EQ(Difference(b, a), "");
        if (before.project != after.project || before.library != after.library) j.Save();
    });
}

INSTANTIATE_TEST_SUITE_P(Windows, BoxSweep, ::testing::Combine(::testing::ValuesIn(kWindows), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<SweptWindow, int>>& info) {
                             return std::string(std::get<0>(info.param).form).substr(3) +
                                    (std::get<1>(info.param) ? "_SI" : "_US");
                         });

}  // namespace
}  // namespace quella::testing
