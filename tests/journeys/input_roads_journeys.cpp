// The roads by which characters enter a box besides a typed key: what a dead
// key or an input method composes goes through the box's KeyPress as a typed
// character does, so a number box refuses it as it refuses a letter and the
// value typed is the value saved, while a text box takes it. Alt with a key
// types nothing in the report windows' boxes either, as in every other box.

#include "journeys/input_method_keys.h"
#include "journeys/journey_fixture.h"
#include "journeys/saved_projects.h"

#include "platform/forms/control.h"
#include "platform/forms/form.h"
#include "platform/forms/textbox.h"
#include "platform/pagecanvas/qt/page_view.h"
#include "platform/profile/profile_file.h"
#include "project/numbers.h"
#include "project/records.h"
#include "reports/report_test_support.h"
#include "services/control_walk.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

std::string Number(float v) { return FormatNumber(v, "0.0##", "."); }

using RoadsJourney = ChainJourney;

// ---------------------------------------------------------------------------
// Number boxes: the value typed is the value saved

// With a German layout the accents are dead keys and "³" an input method's
// character; on US-International the apostrophe is a dead key too. In a pipe
// length and in General Project Data's hose allowance none of them goes in,
// and Ctrl+S saves the number typed.
TEST(InputRoadsJourney, ComposedCharactersInANumberBoxLeaveTheValueTypedToBeSaved)
{
    struct Case {
        const char* window;
        const char* tool;
        const char* box;
        int index;
        const char* typed;
        std::function<void(QWidget*)> compose;
        std::function<std::string(const Project&)> saved;
        const char* expected;
    };
    const Case cases[] = {
        {"frmEEPipeData", "ToolEnterEditPipeData", "txtPipeLength", 1, "4.0",
         [](QWidget* w) {
             DeadKey(w, "\u00b4", "\u00e9");
             Commit(w, QString::fromUtf8("\u00b3"));
         },
         [](const Project& p) { return Number(p.PipeDataRows[1].Length); }, "4.0"},
        {"frmGPD", "ToolGPD", "txtOutsideHoseStreamAllowance", -1, "946.35",
         [](QWidget* w) {
             DeadKey(w, "\u00b4", "\u00e9");
             DeadKey(w, "`", "\u00e0");
             DeadKey(w, "^", "\u00b2");
         },
         [](const Project& p) { return Number(p.SystemData.OutsideHoseStreamAllowance); }, "946.35"},
        // US-International: the apostrophe waits for its letter; a space commits it alone.
        {"frmEEPipeData", "ToolEnterEditPipeData", "txtPipeLength", 2, "12", [](QWidget* w) { DeadKey(w, "'", "'"); },
         [](const Project& p) { return Number(p.PipeDataRows[2].Length); }, "12.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.window) + " " + c.box + " " + c.typed);
        RoadsJourney j;
        // A refused character may be told in the box's own words.
        j.AnswerEveryQuestion();
        j.OpenChain();
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_NE(j.Bring(c.window, c.tool), nullptr);
        forms::TextBox* box = j.TextBoxIn(c.window, c.box, c.index);
        ASSERT_NE(box, nullptr);
        Journey::TypeOver(box, QString::fromLatin1(c.typed));
        ASSERT_EQ(box->Text(), c.typed);
        c.compose(QApplication::focusWidget());
        EXPECT_EQ(box->Text(), c.typed) << "a composed character is refused as a letter is";
        Journey::Key(Qt::Key_Tab);
        j.Save();
        EXPECT_EQ(c.saved(ReadSavedProject(j.file)), c.expected);
    }
}

// A text box takes what a dead key composes: the title saved is "Café".
TEST(InputRoadsJourney, ATitleTakesTheCharacterADeadKeyComposes)
{
    RoadsJourney j;
    j.OpenChain();
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_NE(j.Bring("frmGPD", "ToolGPD"), nullptr);
    forms::TextBox* title = j.TextBoxIn("frmGPD", "txtProjectTitle");
    ASSERT_NE(title, nullptr);
    Journey::TypeOver(title, QStringLiteral("Caf"));
    QWidget* w = QApplication::focusWidget();
    Compose(w, QString::fromUtf8("\u00b4"));
    EXPECT_EQ(title->Text(), "Caf") << "the accent waiting for its letter is not in the title";
    Commit(w, QString::fromUtf8("\u00e9"));
    EXPECT_EQ(title->Text(), "Caf\u00e9");
    Journey::Key(Qt::Key_Tab);
    j.Save();
    EXPECT_EQ(Trim(ReadSavedProject(j.file).ProjectHeader.Title.str()), "Caf\u00e9");
}

// ---------------------------------------------------------------------------
// Every box of every data window

// The windows a project's designer opens, each by its tool.
const char* const kWindowTools[] = {
    "ToolGPD",    "ToolEnterEditPipeData", "ToolNodalEditor",         "ToolCalculation",          "ToolPipeDB",
    "ToolPumpDB", "ToolOptions",           "ToolSprinklerCalculator", "ToolBranchLineCalculator",
};

// Every text box of every form shown, by the forms layer's walk of each form.
std::vector<QPointer<QWidget>> EveryShownTextBox()
{
    std::set<forms::Form*> forms;
    for (QWidget* w : QApplication::allWidgets())
        if (forms::Control* c = forms::controlOf(w); c && w->isVisible() && c->form()) forms.insert(c->form());
    std::vector<QPointer<QWidget>> boxes;
    for (forms::Form* f : forms)
        for (forms::Control* c : EveryControl(*f))
            if (dynamic_cast<forms::TextBox*>(c) && c->widget()) boxes.emplace_back(c->widget());
    return boxes;
}

class EveryBoxInputMethod : public ::testing::TestWithParam<int> {};

// In US and SI, every box that refuses a typed letter refuses an input
// method's "é", "²" and a dead-key "é" as well, told as the letter is told,
// and a pasted text with a letter in it; every box that takes a letter takes
// "é" as it takes the typed key "é"; Ctrl+H edits no box.
TEST_P(EveryBoxInputMethod, AComposedCharacterDoesWhatTheSameCharacterTypedDoes)
{
    const int unitSystem = GetParam();
    RoadsJourney j;
    j.AnswerEveryQuestion();  // refusals are told; the words are compared, not scripted
    j.OpenChain(unitSystem);
    if (::testing::Test::HasFatalFailure()) return;
    for (const char* tool : kWindowTools) EXPECT_TRUE(j.Trigger(QString::fromLatin1(tool))) << tool;
    Settle();
    int numberBoxes = 0, textBoxes = 0;
    std::set<std::string> formsTried;
    // One element of each control array: its elements share their key filter.
    std::set<std::pair<std::string, std::string>> arraysTried;
    const auto toldSince = [&j](std::size_t from) {
        const std::vector<std::string> all = j.dialogs.messageTexts();
        return std::vector<std::string>(all.begin() + static_cast<long>(std::min(from, all.size())), all.end());
    };
    for (const QPointer<QWidget>& w : EveryShownTextBox()) {
        auto* box = w ? dynamic_cast<forms::TextBox*>(forms::controlOf(w)) : nullptr;
        if (!box) continue;
        Journey::ChooseTabsAbove(w);
        if (!w->isVisible() || !box->Enabled()) continue;
        if (box->Index() >= 0 && !arraysTried.insert({box->form()->Name(), box->Name()}).second) continue;
        const std::string where = box->form()->Name() + " " + box->Name() + "(" + std::to_string(box->Index()) + ")";
        SCOPED_TRACE(where);
        w->window()->activateWindow();
        box->SetFocus();
        Settle(5);
        QTest::keyClick(w, Qt::Key_End);
        const std::string before = box->Text();
        const std::size_t toldBefore = j.dialogs.messageTexts().size();
        QTest::keyClick(w, Qt::Key_Q);
        Settle(5);
        const bool takesLetter = box->Text() != before;
        if (takesLetter) {
            QTest::keyClick(w, Qt::Key_Backspace);
            Settle(5);
            if (box->Text() != before) continue;  // a box that rewrites what it takes is not one to compare
            // The typed key "é", as a layout that has it gives it.
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_Eacute, QString::fromUtf8("\u00e9"), Qt::NoModifier);
            Settle(5);
            const bool takesTyped = box->Text() != before;
            if (takesTyped) QTest::keyClick(w, Qt::Key_Backspace);
            Settle(5);
            Commit(w, QString::fromUtf8("\u00e9"));
            EXPECT_EQ(box->Text() != before, takesTyped) << "an input method's \u00e9 goes as the typed one";
            if (box->Text() != before) QTest::keyClick(w, Qt::Key_Backspace);
            ++textBoxes;
        } else {
            const std::vector<std::string> letterWords = toldSince(toldBefore);
            for (const char* road : {"commit \u00e9", "commit \u00b2", "dead key \u00b4 e"}) {
                SCOPED_TRACE(road);
                const std::size_t n = j.dialogs.messageTexts().size();
                if (road[0] == 'd')
                    DeadKey(w, "\u00b4", "\u00e9");
                else
                    Commit(w, QString::fromUtf8(road + 7));
                EXPECT_EQ(box->Text(), before) << "refused as a letter is";
                EXPECT_EQ(toldSince(n), letterWords) << "told as a letter is";
            }
            // A paste with a letter in it goes in whole or not at all.
            QApplication::clipboard()->setText(QStringLiteral("1q"));
            QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
            Settle(5);
            EXPECT_EQ(box->Text(), before) << "Ctrl+V of a text with a letter is refused whole";
            ++numberBoxes;
        }
        // Ctrl with a letter edits nothing (Ctrl+H is no Backspace).
        QTest::keyClick(w, Qt::Key_H, Qt::ControlModifier);
        Settle(5);
        EXPECT_EQ(box->Text(), before) << "Ctrl+H";
        formsTried.insert(box->form()->Name());
        Settle(5);
    }
    std::string names;
    for (const std::string& f : formsTried) names += f + " ";
    RecordProperty("numberBoxes", numberBoxes);
    RecordProperty("textBoxes", textBoxes);
    RecordProperty("forms", names);
    EXPECT_GE(numberBoxes, 100) << names;
    EXPECT_GE(textBoxes, 20) << names;
    EXPECT_GE(formsTried.size(), 9u) << names;
}

INSTANTIATE_TEST_SUITE_P(Units, EveryBoxInputMethod, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param ? "SI" : "US"; });

// ---------------------------------------------------------------------------
// The Options dialog

// The recent-project entries the File menu shows.
int RecentEntriesShown()
{
    int shown = 0;
    for (QWidget* w : QApplication::allWidgets())
        if (auto* menu = qobject_cast<QMenu*>(w); menu && menu->objectName() == QStringLiteral("File"))
            for (QAction* a : menu->actions())
                if (a->objectName().startsWith(QStringLiteral("RecentFile")) && a->isVisible()) ++shown;
    return shown;
}

std::string FileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every box of the Options dialog, its tabs chosen as a user does, takes the
// keys a number refuses by every road (ß and é typed, an input method's é and
// ², a dead key, AltGr, Ctrl with a letter, a paste with a letter) and shows
// what it showed; the check boxes and options clicked and counts typed, then
// Cancel: the settings file is as it was to the byte and the File menu lists
// what it listed. OK then keeps what the dialog shows.
TEST(InputRoadsJourney, TheOptionsDialogRefusesKeysWholeAndItsCancelWritesNothing)
{
    RoadsJourney j;
    j.AnswerEveryQuestion();
    j.OpenChain();
    if (::testing::Test::HasFatalFailure()) return;
    j.Open(WriteChain(j.ProjectsFolder() / "Second.qlw", 2));
    const int listed = RecentEntriesShown();
    ASSERT_GE(listed, 2);
    const std::string before = FileBytes(j.SettingsFile());

    const struct {
        const char* name;
        std::function<void(QWidget*)> send;
    } roads[] = {
        {"\xC3\x9F typed",
         [](QWidget* w) {
             QTest::sendKeyEvent(QTest::Click, w, Qt::Key_ssharp, QString::fromUtf8("\u00df"), Qt::NoModifier);
         }},
        {"\xC3\xA9 typed",
         [](QWidget* w) {
             QTest::sendKeyEvent(QTest::Click, w, Qt::Key_Eacute, QString::fromUtf8("\u00e9"), Qt::NoModifier);
         }},
        {"an input method's \xC3\xA9", [](QWidget* w) { Commit(w, QString::fromUtf8("\u00e9")); }},
        {"an input method's \xC2\xB2", [](QWidget* w) { Commit(w, QString::fromUtf8("\u00b2")); }},
        {"a dead key and e", [](QWidget* w) { DeadKey(w, "\u00b4", "\u00e9"); }},
        {"AltGr+Q giving @",
         [](QWidget* w) {
             QTest::sendKeyEvent(QTest::Click, w, Qt::Key_Q, QStringLiteral("@"),
                                 Qt::ControlModifier | Qt::AltModifier);
         }},
        {"Ctrl+K", [](QWidget* w) { QTest::keyClick(w, Qt::Key_K, Qt::ControlModifier); }},
        {"a paste of 12a",
         [](QWidget* w) {
             QApplication::clipboard()->setText(QStringLiteral("12a"));
             QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
         }},
        {"Alt+M", [](QWidget*) { Journey::AltWith(Qt::Key_M); }},
        // Past the minutes box's length: the letter cut off still refuses the paste.
        {"Edit > Paste of 12a",
         [&j](QWidget*) {
             QApplication::clipboard()->setText(QStringLiteral("12a"));
             j.TriggerInMenu(QStringLiteral("Edit"), QStringLiteral("ToolPaste"));
         }},
    };
    const auto openOptions = [&j]() -> forms::Form* {
        if (!j.Trigger(QStringLiteral("ToolOptions"))) return nullptr;
        Settle();
        QWidget* shown = j.FindVisible(QStringLiteral("frmOptions"));
        return shown ? forms::formOfWindow(shown) : nullptr;
    };
    forms::Form* options = openOptions();
    ASSERT_NE(options, nullptr);
    int boxes = 0;
    for (forms::Control* c : EveryControl(*options)) {
        QWidget* w = c->widget();
        auto* combo = qobject_cast<QComboBox*>(w);
        if (!w || !(dynamic_cast<forms::TextBox*>(c) || combo)) continue;
        Journey::ChooseTabsAbove(w);
        if (!w->isVisible() || !w->isEnabled()) continue;
        SCOPED_TRACE(c->Name());
        ++boxes;
        QWidget* target = combo && combo->lineEdit() ? combo->lineEdit() : w;
        const bool list = combo && !combo->isEditable();
        auto* box = dynamic_cast<forms::TextBox*>(c);
        const auto text = [&] { return combo ? combo->currentText() : QString::fromStdString(box->Text()); };
        const QString was = text();
        for (const auto& road : roads) {
            SCOPED_TRACE(road.name);
            // Each road from the box, the caret at its end, as a user comes back to it.
            const auto focused = [&] {
                return QApplication::focusWidget() == w || QApplication::focusWidget() == target;
            };
            if (!focused()) {
                // As Tab reaches it: a click would drop a list down, or land on
                // the label that lies over a colour sample.
                w->window()->activateWindow();
                c->SetFocus();
                Settle(5);
            }
            ASSERT_TRUE(focused());
            if (!list) QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
            road.send(QApplication::focusWidget());
            Settle(5);
            EXPECT_EQ(text().toStdString(), was.toStdString()) << "a refused key changes nothing";
        }
    }
    EXPECT_GE(boxes, 4) << "the minutes, the recent count, the pipes shown and the background boxes";

    // What Cancel must not keep: every check box and option of the first tab
    // clicked, and a count in each box.
    for (const char* name : {"chkExplorer", "chkLoadTipsAtStartup", "chkOpenLastProject", "chkToolbarTips",
                             "chkAutoLoad", "optExpandProject"}) {
        auto* w = options->widget()->findChild<QAbstractButton*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        Journey::ChooseTabsAbove(w);
        const bool was = w->isChecked();
        // On the box itself: the row is wider than its caption.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(6, w->height() / 2));
        Settle(5);
        EXPECT_NE(w->isChecked(), was) << name;
    }
    auto* recent = options->widget()->findChild<QComboBox*>(QStringLiteral("cmbMostRecentlyUsedFiles"));
    ASSERT_TRUE(recent && recent->lineEdit());
    Journey::Click(recent->lineEdit());
    SelectWithTheKeysAndType(recent->lineEdit(), QStringLiteral("1"));
    EXPECT_EQ(recent->currentText().toStdString(), "1");
    auto* minutes = options->widget()->findChild<QLineEdit*>(QStringLiteral("txtAutoSave"));
    ASSERT_NE(minutes, nullptr);
    Journey::Click(minutes);
    SelectWithTheKeysAndType(minutes, QStringLiteral("7"));
    EXPECT_EQ(minutes->text().toStdString(), "7");
    auto* pipes = options->widget()->findChild<QComboBox*>(QStringLiteral("cboNumOfPipesToShow"));
    ASSERT_NE(pipes, nullptr);
    const int pipesShown = pipes->currentIndex();
    pipes->setFocus();
    QTest::keyClick(pipes, Qt::Key_Down);
    EXPECT_NE(pipes->currentIndex(), pipesShown);
    Journey::Click(options->widget()->findChild<QWidget*>(QStringLiteral("cmdCancelButton")));
    Settle(30);
    ASSERT_EQ(j.FindVisible(QStringLiteral("frmOptions")), nullptr);
    EXPECT_EQ(FileBytes(j.SettingsFile()), before) << "Cancel writes nothing";
    EXPECT_EQ(RecentEntriesShown(), listed);

    // OK keeps the count the box shows.
    options = openOptions();
    ASSERT_NE(options, nullptr);
    recent = options->widget()->findChild<QComboBox*>(QStringLiteral("cmbMostRecentlyUsedFiles"));
    ASSERT_TRUE(recent && recent->lineEdit());
    Journey::ChooseTabsAbove(recent);
    Journey::Click(recent->lineEdit());
    SelectWithTheKeysAndType(recent->lineEdit(), QStringLiteral("1"));
    Journey::Click(options->widget()->findChild<QWidget*>(QStringLiteral("cmdOKButton")));
    Settle(30);
    EXPECT_EQ(ProfileFile(j.SettingsFile()).ReadString("Options", "NumberOfPreviousProjectsOnFileMenu", "?"), "1");
    EXPECT_EQ(RecentEntriesShown(), 1);
}

// The recent-files count emptied by Backspace waits for the digits typed
// next: 12 typed then is 12, which OK keeps; the box left empty holds 1.
TEST(InputRoadsJourney, TheRecentFilesCountEmptiedByBackspaceTakesTheNextCountTyped)
{
    for (const bool leftEmpty : {false, true}) {
        SCOPED_TRACE(leftEmpty ? "left empty" : "12 typed");
        RoadsJourney j;
        j.OpenChain();
        if (::testing::Test::HasFatalFailure()) return;
        ASSERT_TRUE(j.Trigger(QStringLiteral("ToolOptions")));
        QWidget* shown = j.FindVisible(QStringLiteral("frmOptions"));
        ASSERT_NE(shown, nullptr);
        auto* recent = shown->findChild<QComboBox*>(QStringLiteral("cmbMostRecentlyUsedFiles"));
        ASSERT_TRUE(recent && recent->lineEdit());
        Journey::ChooseTabsAbove(recent);
        Journey::Click(recent->lineEdit());
        Journey::Key(Qt::Key_End);
        for (int i = 0; i < 3 && !recent->currentText().isEmpty(); ++i) Journey::Key(Qt::Key_Backspace);
        EXPECT_EQ(recent->currentText().toStdString(), "") << "emptied, the box waits";
        if (!leftEmpty) {
            Journey::Type(QStringLiteral("12"));
            EXPECT_EQ(recent->currentText().toStdString(), "12");
        }
        Journey::Key(Qt::Key_Tab);
        EXPECT_EQ(recent->currentText().toStdString(), leftEmpty ? "1" : "12");
        Journey::Click(shown->findChild<QWidget*>(QStringLiteral("cmdOKButton")));
        Settle(30);
        ASSERT_EQ(j.FindVisible(QStringLiteral("frmOptions")), nullptr);
        EXPECT_EQ(ProfileFile(j.SettingsFile()).ReadString("Options", "NumberOfPreviousProjectsOnFileMenu", "?"),
                  leftEmpty ? "1" : "12");
    }
}

// ---------------------------------------------------------------------------
// The report windows' boxes

// Print Preview's Zoom box and Report Options' page and line-spacing boxes
// are not boxes of the forms layer; Alt with a key types nothing in them too,
// and an input method's letter does not go in where a typed one does not.
TEST(InputRoadsJourney, AltWithAKeyTypesNothingInTheReportWindowsBoxes)
{
    TempFolder root;
    Journey j(WriteCalculatedReportProjectIn(root.Path()).string());
    j.Start();

    const auto [view, zoom] = j.OpenPreview();
    ASSERT_TRUE(view && zoom && zoom->lineEdit());
    Journey::Click(zoom->lineEdit());
    SelectWithTheKeysAndType(zoom->lineEdit(), QStringLiteral("75"));
    EXPECT_EQ(view->zoom(), 75);
    Journey::AltWith(Qt::Key_M);
    EXPECT_EQ(zoom->currentText().toStdString(), "75");
    EXPECT_EQ(view->zoom(), 75);
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "no menu opened";
    if (QWidget* bar = QApplication::focusWidget(); bar && bar != zoom) QTest::keyClick(bar, Qt::Key_Escape);
    Settle(5);

    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolReportOptions")));
    QWidget* options = j.FindVisible(QStringLiteral("frmReportOptions"));
    ASSERT_NE(options, nullptr);
    for (const char* name : {"txtStartingPageNo", "txtEndingPageNo", "txtLineSpacing"}) {
        SCOPED_TRACE(name);
        auto* box = options->findChild<QLineEdit*>(QString::fromLatin1(name));
        ASSERT_NE(box, nullptr);
        Journey::ChooseTabsAbove(box);
        options->activateWindow();
        box->setFocus();
        Settle(5);
        QTest::keyClick(box, Qt::Key_End);
        const QString before = box->text();
        QTest::keyClick(box, Qt::Key_5, Qt::AltModifier);
        EXPECT_EQ(box->text(), before) << "Alt+5 types nothing";
        Commit(box, QString::fromUtf8("\u00e9"));
        EXPECT_EQ(box->text(), before) << "an input method's letter is refused as a typed one is";
        QTest::keyClick(box, Qt::Key_5);
        EXPECT_EQ(box->text(), before + "5") << "a digit typed goes in";
        Commit(box, QStringLiteral("7"));
        EXPECT_EQ(box->text(), before + "57") << "a digit an input method gives goes in";
        QTest::keyClick(box, Qt::Key_Backspace);
        EXPECT_EQ(box->text(), before + "57") << "Backspace is discarded, as before";
    }
}

}  // namespace
}  // namespace quella::testing
