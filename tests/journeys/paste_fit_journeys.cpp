// A paste longer than a box takes keeps the characters that fit, as typing
// them stops at the box's limit: every text box of every window the control
// walk finds, whose typing stops at a length, pasted into by Ctrl+V and by
// Edit > Paste.

#include "journeys/journey_fixture.h"

#include "platform/forms/form.h"
#include "platform/forms/textbox.h"
#include "services/control_walk.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// A window of the program, the tools that open it (in order), and a box the
// walk must reach in it.
struct Window {
    const char* form;
    std::vector<const char*> tools;
    const char* mustReach;
};

const Window kWindows[] = {
    {"frmGPD", {"ToolGPD"}, nullptr},
    {"frmEEPipeData", {"ToolEnterEditPipeData"}, "txtBSprinklerGroup"},
    {"frmCPLD", {"ToolEnterEditPipeData", "CPLD"}, "txtCPLDSAbb"},
    {"frmNodalEditor", {"ToolNodalEditor"}, "txtNodeAreaGroup"},
    {"frmCalculation", {"ToolCalculation"}, "txtCalculationComment"},
    {"frmEEPipeLibrary", {"ToolPipeDB"}, nullptr},
    {"frmFirePump", {"ToolPumpDB"}, nullptr},
    {"frmKFactCalc", {"ToolSprinklerCalculator"}, nullptr},
    {"frmBranchLineCalc", {"ToolBranchLineCalculator"}, nullptr},
};

// The rows of a page are the same boxes: the first is tried.
constexpr int kRowsTried = 1;
// Typing stops within this many characters in a box with a length limit.
constexpr int kLongest = 80;

struct PasteRoad {
    const char* what;
    std::function<void(Journey&, QWidget*)> paste;
};
const PasteRoad kPasteRoads[] = {
    {"Ctrl+V", [](Journey&, QWidget* w) { QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier); }},
    {"Edit > Paste",
     [](Journey& j, QWidget*) { j.TriggerInMenu(QStringLiteral("Edit"), QStringLiteral("ToolPaste")); }},
};

// The whole text of the focused box selected with the keys.
void SelectAll(QWidget* w)
{
    QTest::keyClick(w, Qt::Key_End);
    QTest::keyClick(w, Qt::Key_Home, Qt::ShiftModifier);
}

// How many letters the box takes typed one after another over its text, or 0
// when it takes fewer than two (no text box) or more than kLongest (no limit).
int TypedLength(forms::TextBox& box)
{
    QWidget* w = box.widget();
    SelectAll(w);
    QTest::keyClicks(w, QString(kLongest + 1, QLatin1Char('A')));
    Settle(5);
    const QString shown = QString::fromStdString(box.Text());
    if (shown.size() < 2 || shown.size() > kLongest || shown != QString(shown.size(), QLatin1Char('A'))) return 0;
    return static_cast<int>(shown.size());
}

TEST(PasteFitJourney, APasteLongerThanABoxTakesKeepsTheCharactersThatFit)
{
    for (const Window& win : kWindows) {
        SCOPED_TRACE(win.form);
        Journey j;
        j.AnswerEveryQuestion();  // a letter typed may meet a window's rules; what a paste leaves is checked
        const fs::path file = WriteChain(j.ProjectsFolder() / "Paste.qlw", 3);
        j.Start();
        j.Main()->resize(1500, 1000);
        Settle();
        j.Open(file);
        QWidget* form = nullptr;
        for (const char* tool : win.tools) {
            EXPECT_TRUE(j.Trigger(QString::fromLatin1(tool))) << tool;
            form = j.FindVisible(QString::fromLatin1(win.form));
        }
        ASSERT_NE(form, nullptr);
        const forms::Form* window = forms::formOfWindow(form);
        ASSERT_NE(window, nullptr);
        std::set<std::string> tried;
        for (forms::Control* c : EveryControl(*window)) {
            auto* box = dynamic_cast<forms::TextBox*>(c);
            if (!box || box->Index() > kRowsTried) continue;
            Journey::ChooseTabsAbove(box->widget());
            if (!box->widget()->isVisible() || !box->Enabled() || box->Locked()) continue;
            Journey::Click(box->widget());
            if (!box->widget()->hasFocus()) continue;
            const int limit = TypedLength(*box);
            if (limit == 0) continue;
            const std::string where =
                box->Name() + "(" + std::to_string(box->Index()) + "), typing stops at " + std::to_string(limit);
            tried.insert(box->Name());
            for (const PasteRoad& road : kPasteRoads) {
                SCOPED_TRACE(where + ", " + road.what);
                if (!box->widget()->hasFocus()) Journey::Click(box->widget());
                // A text of other letters over the whole text: the first `limit` go in.
                SelectAll(box->widget());
                QApplication::clipboard()->setText(QString(limit + 5, QLatin1Char('B')));
                road.paste(j, box->widget());
                Settle(10);
                EXPECT_EQ(box->Text(), std::string(static_cast<std::size_t>(limit), 'B'));
                // After the text, with no room left: nothing more goes in.
                QTest::keyClick(box->widget(), Qt::Key_End);
                QApplication::clipboard()->setText(QStringLiteral("CC"));
                road.paste(j, box->widget());
                Settle(10);
                EXPECT_EQ(box->Text(), std::string(static_cast<std::size_t>(limit), 'B'));
            }
            if (box->widget()->hasFocus()) Journey::Key(Qt::Key_Tab);
            Settle(10);
            if (!form->isVisible()) break;
        }
        if (win.mustReach) {
            EXPECT_EQ(tried.count(win.mustReach), 1u) << "the walk reaches " << win.mustReach;
        }
        std::printf("[ paste    ] %zu limited boxes in %s\n", tried.size(), win.form);
    }
}

}  // namespace
}  // namespace quella::testing
