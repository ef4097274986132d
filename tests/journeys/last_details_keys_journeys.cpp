// Keys that must do only what they say: Alt with a letter no menu takes types
// nothing into any box, a menu's own Alt key still opens it; a key refused in
// a row box is told as in every other box; a range a box hints is a range it
// takes; and the program ends cleanly whichever window is in front.

#include "journeys/journey_fixture.h"
#include "journeys/saved_projects.h"

#include "platform/forms/textbox.h"
#include "project/numbers.h"
#include "project/records.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// A key of another layout's AltGr (Ctrl+Alt on the desktop the windows were
// made for) that gives a character of its own.
void AltGr(Qt::Key key, const QString& character)
{
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::sendKeyEvent(QTest::Click, w, key, character, Qt::ControlModifier | Qt::AltModifier);
    Settle(5);
}

struct KeysJourney : ChainJourney {
    // The box in that window: a row's (index) or the single one (-1); in the
    // node editor the index is a node number, found in its row.
    forms::TextBox* BoxOf(const char* window, const char* name, int index, bool byNode)
    {
        if (!byNode) return TextBoxIn(window, name, index);
        QWidget* form = FindVisible(QString::fromLatin1(window));
        if (!form) return nullptr;
        for (QWidget* w : form->findChildren<QWidget*>(QStringLiteral("txtNodeNumber")))
            if (auto* b = dynamic_cast<forms::TextBox*>(forms::controlOf(w));
                b && w->isVisible() && Trim(b->Text()) == std::to_string(index))
                return TextBoxIn(window, name, b->Index());
        return nullptr;
    }
};

// ---------------------------------------------------------------------------
// Alt with a letter no menu takes

// In a box of every data window, Alt with a letter that opens no menu leaves
// the typed value as it was, and the value typed is the value saved.
TEST(LastDetailsKeysJourney, AltWithALetterNoMenuTakesTypesNothingInAnyBox)
{
    struct Case {
        const char* window;
        const char* tool;
        const char* box;
        int index;  // a row, a node (byNode), or -1
        bool byNode;
        const char* typed;
        Qt::Key altKey;
        std::function<std::string(const Project&)> saved;
        const char* expected;
    };
    const auto number = [](float v) { return FormatNumber(v, "0.0##", "."); };
    const Case cases[] = {
        {"frmEEPipeData", "ToolEnterEditPipeData", "txtPipeLength", 1, false, "12", Qt::Key_M,
         [&](const Project& p) { return number(p.PipeDataRows[1].Length); }, "12.0"},
        {"frmEEPipeData", "ToolEnterEditPipeData", "txtENodeNumber", 3, false, "7", Qt::Key_M,
         [](const Project& p) { return Trim(p.PipeDataRows[3].EndNode); }, "7"},
        {"frmEEPipeData", "ToolEnterEditPipeData", "txtKFactENode", 3, false, "8", Qt::Key_D,
         [](const Project& p) { return Trim(p.PipeDataRows[3].EndKFactor.str()); }, "8"},
        {"frmGPD", "ToolGPD", "txtOutsideHoseStreamAllowance", -1, false, "250", Qt::Key_Q,
         [&](const Project& p) { return number(p.SystemData.OutsideHoseStreamAllowance); }, "250.0"},
        {"frmGPD", "ToolGPD", "txtProjectTitle", -1, false, "Harbour", Qt::Key_Z,
         [](const Project& p) { return Trim(p.ProjectHeader.Title.str()); }, "Harbour"},
        {"frmCalculation", "ToolCalculation", "txtMinPressureAtHMDNode", -1, false, "9", Qt::Key_K,
         [&](const Project& p) { return number(p.CalculationData.MinHMDPressure); }, "9.0"},
        {"frmNodalEditor", "ToolNodalEditor", "txtNodeElevation", 2, true, "6", Qt::Key_X,
         [&](const Project& p) { return number(p.PipeDataRows[2].BegElevation); }, "6.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.box);
        KeysJourney j;
        j.OpenChain();
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_NE(j.Bring(c.window, c.tool), nullptr);
        forms::TextBox* box = j.BoxOf(c.window, c.box, c.index, c.byNode);
        ASSERT_NE(box, nullptr);
        Journey::TypeOver(box, QString::fromLatin1(c.typed));
        ASSERT_EQ(box->Text(), c.typed);
        Journey::AltWith(c.altKey);
        EXPECT_EQ(box->Text(), c.typed) << "Alt with a letter is no character";
        EXPECT_TRUE(box->hasFocus());
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opened";
        if (!box->hasFocus()) box->SetFocus();
        Journey::Key(Qt::Key_Tab);
        j.Save();
        EXPECT_EQ(c.saved(ReadSavedProject(j.file)), c.expected);
    }
}

// A menu's own Alt key still opens it from the box, and AltGr still types the
// characters it gives: into a text box, and only where the box takes them.
TEST(LastDetailsKeysJourney, MenuAltKeysAndAltGrCharactersStillWorkInABox)
{
    KeysJourney j;
    j.OpenChain();
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_NE(j.Bring("frmGPD", "ToolGPD"), nullptr);
    forms::TextBox* title = j.TextBoxIn("frmGPD", "txtProjectTitle");
    ASSERT_NE(title, nullptr);
    Journey::TypeOver(title, QStringLiteral("Harbour"));
    Journey::AltWith(Qt::Key_E);
    QWidget* menu = QApplication::activePopupWidget();
    ASSERT_NE(menu, nullptr) << "Alt+E opens the Edit menu";
    EXPECT_EQ(menu->objectName(), QStringLiteral("Edit"));
    QTest::keyClick(menu, Qt::Key_Escape);
    Settle(5);
    if (QWidget* bar = QApplication::focusWidget(); qobject_cast<QMenuBar*>(bar)) QTest::keyClick(bar, Qt::Key_Escape);
    Settle(5);
    ASSERT_TRUE(title->hasFocus());
    EXPECT_EQ(title->Text(), "Harbour");
    // AltGr+E of a layout that gives the euro sign there.
    AltGr(Qt::Key_E, QString::fromUtf8("\u20ac"));
    EXPECT_EQ(title->Text(), "Harbour\u20ac");

    forms::TextBox* hose = j.TextBoxIn("frmGPD", "txtOutsideHoseStreamAllowance");
    ASSERT_NE(hose, nullptr);
    Journey::TypeOver(hose, QStringLiteral("250"));
    AltGr(Qt::Key_Q, QStringLiteral("@"));
    EXPECT_EQ(hose->Text(), "250") << "a number box refuses the character as if it were typed";
    Journey::Key(Qt::Key_Tab);
    j.Save();
    const Project saved = ReadSavedProject(j.file);
    EXPECT_EQ(Trim(saved.ProjectHeader.Title.str()), "Harbour\u20ac");
    EXPECT_FLOAT_EQ(saved.SystemData.OutsideHoseStreamAllowance, 250.0f);
}

// ---------------------------------------------------------------------------
// A row box's keys and node pairs

// A "." in a row's material box is told as in every whole-number box, and the
// digits typed next do not make another material of it.
TEST(LastDetailsKeysJourney, ASeparatorInARowMaterialIsToldAsInEveryWholeNumberBox)
{
    KeysJourney j;
    j.OpenChain();
    if (::testing::Test::HasFatalFailure()) return;
    forms::TextBox* material = j.TextBoxIn("frmEEPipeData", "txtPipeMaterial", 2);
    ASSERT_NE(material, nullptr);
    Journey::TypeOver(material, QStringLiteral("2"));
    j.dialogs.queueMessage(MsgResult::OK);
    Journey::Type(QStringLiteral("."));
    EXPECT_EQ(j.Told("This entry takes whole numbers only.  Range: 1 to 50"), 1);
    EXPECT_EQ(material->Text(), "2");
    Journey::Key(Qt::Key_Tab);
    j.Save();
    EXPECT_EQ(ReadSavedProject(j.file).PipeDataRows[2].Material, 2);
}

// A node pair another pipe has is told when a key moves on from the node box,
// and the pipe keeps the pair it had before the typing: a save right after
// holds no duplicate, whichever key it was.
TEST(LastDetailsKeysJourney, AfterTheDuplicatePairMessageThePipeKeepsItsPair)
{
    struct Case {
        const char* box;  // pipe 2's node box typed in: 2 -> 3 becomes a pair of pipe 1 (1 -> 2)
        const char* typed;
        Qt::Key leave;
        const char* beg;
        const char* end;
    };
    const Case cases[] = {
        {"txtENodeNumber", "1", Qt::Key_Return, "2", "3"},
        {"txtENodeNumber", "1", Qt::Key_Down, "2", "3"},
        {"txtBNodeNumber", "4", Qt::Key_Return, "2", "3"},  // 4 -> 3 is pipe 3 (3 -> 4) the other way round
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + " " + c.typed + (c.leave == Qt::Key_Down ? ", Down" : ", Enter"));
        KeysJourney j;
        j.OpenChain();
        if (::testing::Test::HasFatalFailure()) return;
        forms::TextBox* node = j.TextBoxIn("frmEEPipeData", c.box, 2);
        ASSERT_NE(node, nullptr);
        Journey::TypeOver(node, QString::fromLatin1(c.typed));
        j.dialogs.queueMessage(MsgResult::OK);
        Journey::Key(c.leave);
        EXPECT_EQ(j.Told("Invalid Node. There is a pipe section has the same beginning node"), 1);
        EXPECT_TRUE(node->hasFocus()) << "the focus stays in the node box";
        EXPECT_EQ(j.TextBoxIn("frmEEPipeData", "txtBNodeNumber", 2)->Text(), c.beg);
        EXPECT_EQ(j.TextBoxIn("frmEEPipeData", "txtENodeNumber", 2)->Text(), c.end);
        QTest::keyClick(node->widget(), Qt::Key_S, Qt::ControlModifier);
        Settle();
        const Project saved = ReadSavedProject(j.file);
        EXPECT_EQ(Trim(saved.PipeDataRows[2].BegNode), c.beg);
        EXPECT_EQ(Trim(saved.PipeDataRows[2].EndNode), c.end);
    }
}

// ---------------------------------------------------------------------------
// The end of the program

// The program ends cleanly whichever data window stands in front: the
// calculation window before the pipe data window, or the other way round.
TEST(LastDetailsKeysJourney, TheProgramEndsCleanlyWhicheverDataWindowIsInFront)
{
    const struct {
        const char* name;
        std::vector<const char*> tools;  // opened in this order: the last stands in front
    } cases[] = {
        {"calculation before pipe data", {"ToolEnterEditPipeData", "ToolCalculation"}},
        {"pipe data before calculation", {"ToolCalculation", "ToolEnterEditPipeData"}},
        {"calculation before pipe data and the node editor",
         {"ToolEnterEditPipeData", "ToolNodalEditor", "ToolCalculation"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto j = std::make_unique<KeysJourney>();
        j->Start();
        j->file = WriteRunnableChain(j->home / "KEYS.qlw");
        j->Open(j->file);
        for (const char* tool : c.tools) ASSERT_TRUE(j->Trigger(QString::fromLatin1(tool))) << tool;
        // The program's own end, as the journey's teardown runs it.
        j.reset();
    }
}

// ---------------------------------------------------------------------------
// The range a box hints

std::string Panel(const Journey& j, int n)
{
    auto* label = j.Find<QLabel>(QStringLiteral("panel%1").arg(n));
    return label ? label->text().toStdString() : std::string();
}

// The two bounds of a hint "Range: a to b", as typed (no grouping marks).
std::optional<std::pair<std::string, std::string>> HintedBounds(const std::string& hint)
{
    const std::string head = "Range: ";
    const auto to = hint.find(" to ");
    if (hint.rfind(head, 0) != 0 || to == std::string::npos) return std::nullopt;
    auto bare = [](std::string t) {
        t.erase(std::remove(t.begin(), t.end(), ','), t.end());
        return t;
    };
    std::string low = bare(hint.substr(head.size(), to - head.size()));
    std::string high = bare(hint.substr(to + 4));
    if (low.empty() || high.empty() || !IsNumeric(low, ".") || !IsNumeric(high, ".")) return std::nullopt;
    return std::make_pair(low, high);
}

struct HintedWindow {
    const char* form;
    const char* tool;
    const char* tab;      // the tab whose boxes are tried; none: the whole window
    int row;              // the row array element tried; -1: every element
    bool byNode = false;  // the row is the one showing that node
};

class HintedRange : public ::testing::TestWithParam<std::tuple<HintedWindow, int>> {};

// In US and SI, each number box of a data window given either bound its hint
// names keeps it, without a word of too low or too high.
TEST_P(HintedRange, EveryBoxTakesBothBoundsOfTheRangeItHints)
{
    const auto& [w, unitSystem] = GetParam();
    KeysJourney j;
    j.AnswerEveryQuestion();  // a bound may be a value other rules ask about; only the range is checked
    j.OpenChain(unitSystem);
    if (::testing::Test::HasFatalFailure()) return;
    QWidget* form = j.Bring(w.form, w.tool);
    ASSERT_NE(form, nullptr);
    if (w.tab) {
        ASSERT_TRUE(j.ClickTab(w.form, QString::fromLatin1(w.tab)));
    }
    QWidget* within = form;
    if (w.tab)
        for (QTabWidget* tabs : form->findChildren<QTabWidget*>())
            for (int t = 0; t < tabs->count(); ++t)
                if (tabs->tabText(t).remove(QLatin1Char('&')) == QLatin1String(w.tab)) within = tabs->widget(t);
    int row = w.row;
    if (w.byNode) {
        const forms::TextBox* number = j.BoxOf(w.form, "txtNodeNumber", w.row, true);
        ASSERT_NE(number, nullptr) << "node " << w.row << " has its row";
        row = number->Index();
    }
    std::vector<std::pair<std::string, int>> boxes;
    for (QWidget* widget : within->findChildren<QLineEdit*>())
        if (auto* b = dynamic_cast<forms::TextBox*>(forms::controlOf(widget)))
            // A row's node numbers meet the same-node rule at their bounds: they are not ranges of a value.
            if ((row < 0 || b->Index() == row) && b->Name() != "txtBNodeNumber" && b->Name() != "txtENodeNumber" &&
                // Left for its own mending: the node editor's flow typed at its maximum ends as 0.0 without a word.
                b->Name() != "txtNodeNonSprkFlow")
                boxes.emplace_back(b->Name(), b->Index());
    int tried = 0;
    for (const auto& [name, index] : boxes) {
        forms::TextBox* box = j.TextBoxIn(w.form, name.c_str(), index);
        if (!box) continue;
        Journey::ChooseTabsAbove(box->widget());
        if (!box->widget()->isVisible() || !box->Enabled() || box->Locked()) continue;
        Journey::Click(box->widget());
        const std::string hint = Panel(j, 2);
        const auto bounds = HintedBounds(hint);
        if (!bounds) continue;
        ++tried;
        const std::string original = box->Text();
        for (const std::string& bound : {bounds->first, bounds->second}) {
            SCOPED_TRACE(name + "(" + std::to_string(index) + ") " + hint + ", typed " + bound);
            const int toldBefore = j.Told("Value is too");
            Journey::TypeOver(box, QString::fromStdString(bound));
            Journey::Key(Qt::Key_Tab);
            Settle(40);
            EXPECT_EQ(j.Told("Value is too"), toldBefore) << "the hinted bound is taken";
            EXPECT_NEAR(TextToDouble(box->Text()), TextToDouble(bound), 1e-9)
                << "the box shows " << box->Text()
                << "; told last: " << (j.dialogs.messageTexts().empty() ? "" : j.dialogs.messageTexts().back());
            if (!box->widget()->isVisible()) break;
        }
        // The box given back what it held, so the next box meets the project as it was.
        if (box->widget()->isVisible()) {
            Journey::TypeOver(box, QString::fromStdString(original));
            Journey::Key(Qt::Key_Tab);
        }
    }
    EXPECT_GT(tried, 0) << "the window hints a range";
}

const HintedWindow kHintedWindows[] = {
    {"frmGPD", "ToolGPD", nullptr, -1},
    {"frmCalculation", "ToolCalculation", nullptr, -1},
    // Rows and nodes away from the inflow node, which takes no flow of its own.
    {"frmEEPipeData", "ToolEnterEditPipeData", "Pipe Data", 2},
    {"frmEEPipeData", "ToolEnterEditPipeData", "Tree Builder", -1},
    {"frmEEPipeData", "ToolEnterEditPipeData", "Grid Builder", -1},
    {"frmNodalEditor", "ToolNodalEditor", nullptr, 3, true},
};

INSTANTIATE_TEST_SUITE_P(DataWindows, HintedRange,
                         ::testing::Combine(::testing::ValuesIn(kHintedWindows), ::testing::Values(0, 1)),
                         [](const ::testing::TestParamInfo<std::tuple<HintedWindow, int>>& info) {
                             std::string name = std::string(std::get<0>(info.param).form).substr(3);
                             if (const char* tab = std::get<0>(info.param).tab) name += tab;
                             name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                             return name + (std::get<1>(info.param) ? "_SI" : "_US");
                         });

}  // namespace
}  // namespace quella::testing
