// A menu opened from the keyboard leaves the box a user types in as it was:
// Alt, Alt+E and Alt+F neither round nor check the number being typed, and
// Edit > Undo by the keys takes the typing back. A word a builder's K-factor
// key puts in is an edit that Undo takes back too.

#include "journeys/journey_fixture.h"
#include "journeys/saved_projects.h"

#include "project/records.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>

#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

// A key where the keyboard sends it: to the menu standing open, else to the
// widget that has the focus (the menu bar, once Alt has given it the keys).
void KeyAsTyped(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* to = QApplication::activePopupWidget();
    if (!to) to = QApplication::focusWidget();
    if (to) QTest::keyClick(to, key, modifiers);
    Settle(5);
}

// Alt pressed and let go: the menu bar takes the keys.
void PressAlt()
{
    QWidget* w = QApplication::focusWidget();
    ASSERT_NE(w, nullptr);
    QTest::keyPress(w, Qt::Key_Alt, Qt::AltModifier);
    QTest::keyRelease(w, Qt::Key_Alt, Qt::NoModifier);
    Settle(5);
    ASSERT_TRUE(qobject_cast<QMenuBar*>(QApplication::focusWidget())) << "Alt gave the menu bar the keys";
}

// Alt held down with a menu's access key: that menu opens.
void AltWith(Qt::Key key)
{
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    Journey::AltWith(key);
    ASSERT_NE(QApplication::activePopupWidget(), nullptr) << "the menu opened";
}

// The Edit menu opened with a click on its title in the menu bar, and its
// Undo clicked, which only an enabled Undo takes.
void ClickEditUndo(QWidget& main)
{
    auto* bar = main.findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    for (QAction* a : bar->actions())
        if (a->menu() && a->menu()->objectName() == QLatin1String("Edit"))
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(a).center());
    Settle(5);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr) << "the Edit menu opened";
    for (QAction* a : menu->actions())
        if (a->objectName() == QLatin1String("ToolUndo")) {
            EXPECT_TRUE(a->isEnabled()) << "the Edit menu offers Undo";
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
        }
    Settle(5);
    if (QApplication::activePopupWidget()) QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    Settle(5);
}

struct KeyboardMenuJourney : Journey {
    // A chain of three 10 ft pipes opened, its pipe data window open.
    fs::path OpenChainWithPipeData(const std::function<void(Project&)>& edit = {})
    {
        const fs::path file = WriteRunnableChain(home / "CHAIN.qlw", edit);
        Open(file);
        EXPECT_TRUE(Trigger(QStringLiteral("ToolEnterEditPipeData")));
        return file;
    }
};

// Acceptance: Alt+E, U undoes a typed pipe length, whichever way the Edit
// menu is opened from the keyboard.
TEST(KeyboardMenuJourney, EditUndoByTheKeysTakesBackATypedPipeLength)
{
    KeyboardMenuJourney j;
    j.Start();
    const fs::path file = j.OpenChainWithPipeData();
    forms::TextBox* length = j.TextBoxIn("frmEEPipeData", "txtPipeLength", 1);
    ASSERT_NE(length, nullptr);
    const std::string before = length->Text();
    struct Road {
        const char* name;
        std::function<void()> openEdit;
    };
    const Road roads[] = {
        {"Alt, then E",
         [] {
             PressAlt();
             KeyAsTyped(Qt::Key_E);
         }},
        {"Alt+E", [] { AltWith(Qt::Key_E); }},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        Journey::TypeOver(length, QStringLiteral("30"));
        ASSERT_EQ(length->Text(), "30");
        road.openEdit();
        EXPECT_EQ(length->Text(), "30") << "opening the menu is no leaving of the box";
        KeyAsTyped(Qt::Key_U);
        EXPECT_EQ(length->Text(), before) << "Undo took the typing back";
        EXPECT_TRUE(length->hasFocus());
    }
    j.Save();
    EXPECT_FLOAT_EQ(ReadSavedProject(file).PipeDataRows[1].Length, 10.0f);
}

// An emptied imbalance box is not checked as Alt+F opens the File menu: the
// user goes on typing in it.
TEST(KeyboardMenuJourney, TheFileMenuByTheKeysChecksNoBoxBeingTyped)
{
    KeyboardMenuJourney j;
    j.Start();
    const fs::path file = WriteRunnableChain(j.home / "CHAIN.qlw");
    j.Open(file);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolCalculation")));
    forms::TextBox* imbalance = j.TextBoxIn("frmCalculation", "txtMaximumNodePressureImbalance");
    ASSERT_NE(imbalance, nullptr);
    Journey::TypeOver(imbalance, QString());
    Journey::Key(Qt::Key_Backspace);
    ASSERT_EQ(imbalance->Text(), "");
    AltWith(Qt::Key_F);
    EXPECT_EQ(j.Told("Value is too low."), 0);
    EXPECT_EQ(imbalance->Text(), "");
    KeyAsTyped(Qt::Key_Escape);  // the menu closes
    KeyAsTyped(Qt::Key_Escape);  // and the menu bar gives the keys back
    ASSERT_TRUE(imbalance->hasFocus());
    Journey::Type(QStringLiteral("0.001"));
    j.Save();
    EXPECT_EQ(j.Told("Value is too low."), 0);
    EXPECT_NEAR(ReadSavedProject(file).CalculationData.MaxNodePressureImbalance, 0.001, 1e-7);
}

// "D", "I" and "N" in a builder's K-factor box put in the word; the Edit
// menu's Undo, by its keys or by a click on it, takes the word back to the
// number the box held, and that number is saved.
TEST(KeyboardMenuJourney, ABuilderKFactorWordIsAnEditUndoTakesBack)
{
    KeyboardMenuJourney j;
    j.Start();
    const fs::path file = j.OpenChainWithPipeData([](Project& p) { p.TreeBuilder.KFactor = 5.6f; });
    ASSERT_TRUE(j.ClickTab("frmEEPipeData", QStringLiteral("Tree Builder")));
    forms::TextBox* k = j.TextBoxIn("frmEEPipeData", "txtTreeKFactor");
    ASSERT_NE(k, nullptr);
    const std::string shown = k->Text();
    ASSERT_EQ(shown.rfind("5.6", 0), 0u) << shown;
    const struct {
        const char* name;
        std::function<void()> undo;
    } undos[] = {
        {"Alt+E, U",
         [] {
             AltWith(Qt::Key_E);
             KeyAsTyped(Qt::Key_U);
         }},
        {"Edit > Undo clicked", [&j] { ClickEditUndo(*j.Main()); }},
    };
    const struct {
        Qt::Key key;
        const char* word;
    } words[] = {{Qt::Key_D, "Dflt"}, {Qt::Key_I, "Inact"}, {Qt::Key_N, "None"}};
    for (const auto& w : words)
        for (const auto& u : undos) {
            SCOPED_TRACE(std::string(w.word) + ", " + u.name);
            Journey::Click(k->widget());
            Journey::Key(w.key);
            EXPECT_EQ(k->Text(), w.word);
            u.undo();
            EXPECT_EQ(k->Text(), shown);
        }
    j.Save();
    EXPECT_FLOAT_EQ(ReadSavedProject(file).TreeBuilder.KFactor, 5.6f);
}

// A pipe length selected whole, or its first digit alone, and "45" on the
// clipboard: Edit > Paste by Alt+E, P replaces the selection, as Ctrl+V does,
// and the saved project stores what the box shows.
TEST(KeyboardMenuJourney, EditPasteByTheKeysReplacesTheSelectedText)
{
    KeyboardMenuJourney j;
    j.Start();
    const fs::path file = j.OpenChainWithPipeData();
    const struct {
        const char* what;
        int pipe;
        bool whole;
    } pastes[] = {{"the whole text", 1, true}, {"its first digit", 2, false}};
    std::vector<std::string> shown;
    for (const auto& p : pastes) {
        SCOPED_TRACE(p.what);
        forms::TextBox* length = j.TextBoxIn("frmEEPipeData", "txtPipeLength", p.pipe);
        ASSERT_NE(length, nullptr);
        Journey::Click(length->widget());
        const std::string text = length->Text();
        ASSERT_EQ(text.rfind("10", 0), 0u) << text;
        length->setSelStart(0);
        length->setSelLength(p.whole ? static_cast<int>(text.size()) : 1);
        QApplication::clipboard()->setText(QStringLiteral("45"));
        AltWith(Qt::Key_E);
        KeyAsTyped(Qt::Key_P);
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        shown.push_back(p.whole ? "45" : "45" + text.substr(1));
        EXPECT_EQ(length->Text(), shown.back());
        Journey::Key(Qt::Key_Tab);
    }
    j.Save();
    const Project saved = ReadSavedProject(file);
    EXPECT_FLOAT_EQ(saved.PipeDataRows[1].Length, 45.0f);
    EXPECT_FLOAT_EQ(saved.PipeDataRows[2].Length, static_cast<float>(std::stod(shown[1])));
}

}  // namespace
}  // namespace quella::testing
