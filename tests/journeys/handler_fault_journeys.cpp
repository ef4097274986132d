// No fault leaves an event handler: whatever a handler throws, in a control of
// any kind the windows hold, a form, a timer or a tool click, ends in the
// program's error message, with the working copy written as at a crash, and
// the program goes on.

#include "journeys/journey_fixture.h"

#include "app/windows/main_window.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "project/filecommands.h"
#include "project/numbers.h"
#include "services/control_walk.h"

#include <QMdiSubWindow>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* Prefix = "QUELLA encountered an error while in Sub ";

struct FaultJourney : Journey {
    fs::path file;
    void OpenChain()
    {
        file = WriteChain(ProjectsFolder() / "Fault.qlw", 3);
        Start();
        Main()->resize(1500, 1000);
        Settle();
        Open(file);
    }
    // Pipe Data shown and `typed` typed over pipe 2's length: that box, or null.
    forms::Form* pipeData = nullptr;
    forms::TextBox* TypePipeTwoLength(const QString& typed)
    {
        if (!Trigger(QStringLiteral("ToolEnterEditPipeData"))) return nullptr;
        QWidget* shown = FindVisible(QStringLiteral("frmEEPipeData"));
        pipeData = shown ? forms::formOfWindow(shown) : nullptr;
        forms::TextBox* length = TextBoxIn("frmEEPipeData", "txtPipeLength", 2);
        if (!pipeData || !length) return nullptr;
        TypeOver(length, typed);
        return length;
    }
};

std::string Expected(const std::string& sub) { return std::string(Prefix) + sub + "\nError = 51\n\nbroken"; }

// In every window the walk opens, one control of each kind it holds, its
// press handler throwing: the press ends in the message naming it, once, and
// the window and the program go on (a Save afterwards saves).
TEST(HandlerFaultJourney, AFaultInAnyKindOfControlEndsInTheErrorMessage)
{
    FaultJourney j;
    j.AnswerEveryQuestion();  // a press may meet a window's own questions
    j.ExpectProgramErrors();  // each is counted here
    j.OpenChain();
    const struct {
        const char* form;
        const char* tool;
    } windows[] = {{"frmEEPipeData", "ToolEnterEditPipeData"},
                   {"frmGPD", "ToolGPD"},
                   {"frmCalculation", "ToolCalculation"},
                   {"frmNodalEditor", "ToolNodalEditor"},
                   {"frmFirePump", "ToolPumpDB"},
                   {"frmEEPipeLibrary", "ToolPipeDB"}};
    std::map<forms::ControlKind, int> kinds;
    for (const auto& w : windows) {
        SCOPED_TRACE(w.form);
        ASSERT_TRUE(j.Trigger(QString::fromLatin1(w.tool)));
        QWidget* shown = j.FindVisible(QString::fromLatin1(w.form));
        ASSERT_NE(shown, nullptr);
        forms::Form* form = forms::formOfWindow(shown);
        ASSERT_NE(form, nullptr);
        std::map<forms::ControlKind, bool> done;
        for (forms::Control* c : EveryControl(*form)) {
            // A unit selector or a help button opens a window of its own on a press: not tried here.
            if (done[c->kind()] || !c->widget() || c->kind() == forms::ControlKind::Other ||
                c->kind() == forms::ControlKind::ImageButton)
                continue;
            Journey::ChooseTabsAbove(c->widget());
            if (!c->widget()->isVisible() || !c->Enabled() || c->widget()->width() < 4) continue;
            const std::string sub = c->Name() + "_MouseDown of " + form->Name();
            // Armed for this one press; the handler stays on the control after it.
            const auto armed = std::make_shared<bool>(true);
            c->MouseDown += [armed](int, int, double, double) {
                if (std::exchange(*armed, false)) throw std::runtime_error("broken");
            };
            // Let go outside it: a press, not a click, so the control's own click does nothing.
            QTest::mousePress(c->widget(), Qt::LeftButton, {}, QPoint(2, 2));
            QTest::mouseRelease(c->widget(), Qt::LeftButton, {}, QPoint(-40, -40));
            Settle(20);
            // A press on a container's own face may land on what it holds: the next of its kind is tried.
            const bool reached = !*armed;
            *armed = false;
            if (!reached) continue;
            SCOPED_TRACE(sub);
            done[c->kind()] = true;
            EXPECT_EQ(j.Told(Expected(sub)), 1);
            EXPECT_EQ(j.dialogs.last().title, "Program Error");
            ++kinds[c->kind()];
            // Any modal a press opened (a unit selector's list) is closed by the fixture.
            if (!j.FindVisible(QString::fromLatin1(w.form))) break;
        }
    }
    for (forms::ControlKind k :
         {forms::ControlKind::TextBox, forms::ControlKind::CommandButton, forms::ControlKind::ComboBox,
          forms::ControlKind::ScrollBar, forms::ControlKind::OptionButton, forms::ControlKind::CheckBox})
        EXPECT_EQ(kinds.count(k), 1u) << "a control of kind " << static_cast<int>(k) << " was tried";
    // The program goes on: a save still saves.
    EXPECT_TRUE(j.Main()->isVisible());
    j.Save();
    EXPECT_TRUE(fs::exists(j.file));
}

// A form's own event, a timer and a tool click: the same message, the working
// copy written first with what the user had typed.
TEST(HandlerFaultJourney, AFaultInAFormATimerOrAToolClickWritesTheWorkingCopyAndIsTold)
{
    FaultJourney j;
    j.ExpectProgramErrors();
    j.OpenChain();
    forms::TextBox* length = j.TypePipeTwoLength(QStringLiteral("77"));
    ASSERT_NE(length, nullptr);
    forms::Form* form = j.pipeData;
    const fs::path workingCopy = WorkingCopyPathOf(j.file.string());
    fs::remove(workingCopy);

    forms::Timer timer(*form, "tmrTest");
    timer.setInterval(0);
    timer.Elapsed += [&timer] {
        timer.setInterval(0);
        throw std::runtime_error("broken");
    };
    const struct {
        std::string sub;
        std::function<void()> raise;
    } cases[] = {
        {"Form_Resize of frmEEPipeData",
         [&] {
             const auto armed = std::make_shared<bool>(true);
             form->Resize += [armed] {
                 if (std::exchange(*armed, false)) throw std::runtime_error("broken");
             };
             form->Resize();
         }},
        {"tmrTest_Timer of frmEEPipeData",
         [&] {
             timer.setInterval(5);
             SettleUntil([&] { return timer.Interval() == 0; }, 2000);
         }},
        {"ActiveBar_ToolClick of frmMDI",
         [&] {
             j.program().Main().toolbar().addToolClickListener([armed = true](toolbar::Tool& t) mutable {
                 if (t.Name() == "ToolTutorial" && std::exchange(armed, false)) throw std::runtime_error("broken");
             });
             j.dialogs.queueMessage(MsgResult::OK);  // the tool's own message comes first
             j.program().Main().toolbar().clickTool("ToolTutorial");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sub);
        fs::remove(workingCopy);
        j.dialogs.queueMessage(MsgResult::OK);
        c.raise();
        Settle(30);
        EXPECT_EQ(j.Told(Expected(c.sub)), 1);
        ASSERT_TRUE(fs::exists(workingCopy)) << "the working copy is written as at a crash";
        EXPECT_FLOAT_EQ(ReadSavedProject(workingCopy).PipeDataRows[2].Length, 77.0f);
    }
    EXPECT_TRUE(j.Main()->isVisible());
}

// A fault changes nothing: a pipe length's key filter that fails after it let
// the key in refuses the key, a KeyDown handler that fails swallows its key
// whole, and a close whose question fails keeps the window, each told once; what the
// user had typed is what a save stores.
TEST(HandlerFaultJourney, AFaultingKeyFilterOrCloseQuestionChangesNothing)
{
    FaultJourney j;
    j.ExpectProgramErrors();
    j.OpenChain();
    forms::TextBox* length = j.TypePipeTwoLength(QStringLiteral("12"));
    ASSERT_NE(length, nullptr);
    forms::Form* form = j.pipeData;

    // After the window's own filter: the key let in, upper-cased, then the fault.
    auto armed = std::make_shared<bool>(true);
    length->KeyPress += [armed](int& key) {
        if (!std::exchange(*armed, false)) return;
        key = 'X';
        throw std::runtime_error("broken");
    };
    j.dialogs.queueMessage(MsgResult::OK);
    Journey::Type(QStringLiteral("x"));
    EXPECT_EQ(j.Told(Expected("txtPipeLength_KeyPress of frmEEPipeData")), 1);
    EXPECT_EQ(length->Text(), "12");
    EXPECT_FLOAT_EQ(j.program().ProjectHeld().PipeDataRows[2].Length, 12.0f);

    // A key whose KeyDown fails is swallowed whole, between the 1 and the 2: no
    // KeyPress is raised (the row's own filter, which types a key itself, never
    // sees it), so neither a Delete, a Backspace nor a digit changes the box.
    Journey::Key(Qt::Key_Left);
    const auto pressed = std::make_shared<int>(0);
    length->KeyPress += [pressed](int&) { ++*pressed; };
    int told = 0;
    for (const Qt::Key key : {Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_5}) {
        SCOPED_TRACE(static_cast<int>(key));
        armed = std::make_shared<bool>(true);
        length->KeyDown += [armed](int&, int) {
            if (std::exchange(*armed, false)) throw std::runtime_error("broken");
        };
        *pressed = 0;
        j.dialogs.queueMessage(MsgResult::OK);
        Journey::Key(key);
        EXPECT_EQ(j.Told(Expected("txtPipeLength_KeyDown of frmEEPipeData")), ++told);
        EXPECT_EQ(*pressed, 0) << "no KeyPress";
        EXPECT_EQ(length->Text(), "12");
        EXPECT_FLOAT_EQ(j.program().ProjectHeld().PipeDataRows[2].Length, 12.0f);
    }
    Journey::Key(Qt::Key_Backspace);
    EXPECT_EQ(length->Text(), "2") << "the next Backspace erases";
    Journey::Type(QStringLiteral("1"));

    // The close box, its question failing: the window stays, and closes at the next try.
    armed = std::make_shared<bool>(true);
    form->QueryUnload += [armed](int&, forms::UnloadMode) {
        if (std::exchange(*armed, false)) throw std::runtime_error("broken");
    };
    const auto closeBox = [&] {
        QWidget* window = j.FindVisible(QStringLiteral("frmEEPipeData"));
        ASSERT_NE(window, nullptr);
        if (auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget()))
            frame->close();
        else
            window->close();
        Settle(30);
    };
    j.dialogs.queueMessage(MsgResult::OK);
    closeBox();
    EXPECT_EQ(j.Told(Expected("Form_QueryUnload of frmEEPipeData")), 1);
    EXPECT_NE(j.FindVisible(QStringLiteral("frmEEPipeData")), nullptr) << "the window whose question failed stays";
    closeBox();
    EXPECT_EQ(j.FindVisible(QStringLiteral("frmEEPipeData")), nullptr);

    j.Save();
    EXPECT_FLOAT_EQ(ReadSavedProject(j.file).PipeDataRows[2].Length, 12.0f);
}

// A fault in a handler without a result changes nothing either: a Change
// handler that fails after the window stored "125" gives the box back "12",
// which the window holds again; leaving rules that fail give the box back what
// it showed as it was entered, so "-4000" is never saved past the limit. The
// box shows what its record holds, and a save stores it.
TEST(HandlerFaultJourney, AFaultingChangeOrLeavingRuleLeavesTheBoxShowingItsRecord)
{
    FaultJourney j;
    j.ExpectProgramErrors();
    j.OpenChain();
    forms::TextBox* length = j.TypePipeTwoLength(QStringLiteral("12"));
    ASSERT_NE(length, nullptr);
    auto armed = std::make_shared<bool>(true);
    length->Change += [armed] {
        if (std::exchange(*armed, false)) throw std::runtime_error("broken");
    };
    j.dialogs.queueMessage(MsgResult::OK);
    Journey::Type(QStringLiteral("5"));
    EXPECT_EQ(j.Told(Expected("txtPipeLength_Change of frmEEPipeData")), 1);
    EXPECT_EQ(length->Text(), "12");
    EXPECT_FLOAT_EQ(j.program().ProjectHeld().PipeDataRows[2].Length, 12.0f);
    Journey::Key(Qt::Key_End);
    Journey::Type(QStringLiteral("5"));
    EXPECT_EQ(length->Text(), "125") << "the next key goes in";
    EXPECT_FLOAT_EQ(j.program().ProjectHeld().PipeDataRows[2].Length, 125.0f);

    forms::TextBox* elevation = j.TextBoxIn("frmEEPipeData", "txtBElevation", 2);
    ASSERT_NE(elevation, nullptr);
    const float held = j.program().ProjectHeld().PipeDataRows[2].BegElevation;
    Journey::TypeOver(elevation, QStringLiteral("-4000"));
    ASSERT_EQ(elevation->Text(), "-4000");
    // Its leaving rules, the limit among them, fail.
    elevation->LostFocus.clear();
    elevation->LostFocus += [] { throw std::runtime_error("broken"); };
    j.dialogs.queueMessage(MsgResult::OK);
    Journey::Key(Qt::Key_Tab);
    Settle(30);
    EXPECT_EQ(j.Told(Expected("txtBElevation_LostFocus of frmEEPipeData")), 1);
    EXPECT_EQ(TextToDouble(elevation->Text()), held) << elevation->Text();
    EXPECT_FLOAT_EQ(j.program().ProjectHeld().PipeDataRows[2].BegElevation, held);

    j.Save();
    const Project saved = ReadSavedProject(j.file);
    EXPECT_FLOAT_EQ(saved.PipeDataRows[2].Length, 125.0f);
    EXPECT_FLOAT_EQ(saved.PipeDataRows[2].BegElevation, held);
}

// In the node editor and the calculation window as in the others: "7" typed
// over 12 and leaving rules that fail give box and record alike the value of
// entry, and a save stores it.
TEST(HandlerFaultJourney, AFaultingLeavingRuleLeavesBoxAndRecordAtTheValueOfEntry)
{
    struct Box {
        const char* window;
        const char* tool;
        const char* name;
        int index;
        std::function<double(const Project&)> record;
    };
    const Box boxes[] = {
        // Node 4 is the end of pipe 3.
        {"frmNodalEditor", "ToolNodalEditor", "txtNodeElevation", 4,
         [](const Project& p) { return p.PipeDataRows[3].EndElevation; }},
        {"frmNodalEditor", "ToolNodalEditor", "txtNodeSprinklerArea", 4,
         [](const Project& p) { return p.PipeDataRows[3].EndSprinklerArea; }},
        {"frmCalculation", "ToolCalculation", "txtMinPressureAtHMDNode", -1,
         [](const Project& p) { return p.CalculationData.MinHMDPressure; }},
    };
    for (const Box& b : boxes) {
        SCOPED_TRACE(b.name);
        FaultJourney j;
        j.ExpectProgramErrors();
        j.OpenChain();
        ASSERT_TRUE(j.Trigger(QString::fromLatin1(b.tool)));
        forms::TextBox* box = j.TextBoxIn(b.window, b.name, b.index);
        ASSERT_NE(box, nullptr);
        Journey::TypeOver(box, QStringLiteral("12"));
        Journey::Key(Qt::Key_Tab);
        ASSERT_DOUBLE_EQ(b.record(j.program().ProjectHeld()), 12.0);

        Journey::TypeOver(box, QStringLiteral("7"));
        ASSERT_EQ(box->Text(), "7");
        ASSERT_DOUBLE_EQ(b.record(j.program().ProjectHeld()), 7.0) << "an edit reaches the record as it is typed";
        box->LostFocus.clear();
        box->LostFocus += [] { throw std::runtime_error("broken"); };
        j.dialogs.queueMessage(MsgResult::OK);
        Journey::Key(Qt::Key_Tab);
        EXPECT_TRUE(
            SettleUntil([&] { return j.Told(Expected(std::string(b.name) + "_LostFocus of " + b.window)) == 1; }));
        EXPECT_EQ(TextToDouble(box->Text()), 12.0) << box->Text();
        EXPECT_DOUBLE_EQ(b.record(j.program().ProjectHeld()), 12.0);

        j.Save();
        EXPECT_DOUBLE_EQ(b.record(ReadSavedProject(j.file)), 12.0);
    }
}

}  // namespace
}  // namespace quella::testing
