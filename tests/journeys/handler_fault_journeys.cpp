// No fault leaves an event handler: whatever a handler throws, in a control of
// any kind the windows hold, a form, a timer or a tool click, ends in the
// program's error message, with the working copy written as at a crash, and
// the program goes on.

#include "journeys/journey_fixture.h"

#include "app/windows/main_window.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "project/filecommands.h"
#include "services/control_walk.h"

#include <QTest>

#include <map>
#include <stdexcept>
#include <string>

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
    // The last message: its text and title.
    std::pair<std::string, std::string> Last() const
    {
        if (dialogs.records().empty()) return {};
        return {dialogs.last().text, dialogs.last().title};
    }
};

std::string Expected(const std::string& sub) { return std::string(Prefix) + sub + "\nError = 51\n\nbroken"; }

// In every window the walk opens, one control of each kind it holds, its
// press handler throwing: the press ends in the message naming it, once, and
// the window and the program go on (a Save afterwards saves).
TEST(HandlerFaultJourney, AFaultInAnyKindOfControlEndsInTheErrorMessage)
{
    FaultJourney j;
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
            if (done[c->kind()] || !c->widget()) continue;
            Journey::ChooseTabsAbove(c->widget());
            if (!c->widget()->isVisible() || !c->Enabled() || c->widget()->width() < 4) continue;
            done[c->kind()] = true;
            const std::string sub = c->Name() + "_MouseDown of " + form->Name();
            SCOPED_TRACE(sub);
            c->MouseDown += [](int, int, double, double) { throw std::runtime_error("broken"); };
            const std::size_t told = j.dialogs.records().size();
            j.dialogs.queueMessage(MsgResult::OK);
            QTest::mousePress(c->widget(), Qt::LeftButton, {}, QPoint(2, 2));
            QTest::mouseRelease(c->widget(), Qt::LeftButton, {}, QPoint(2, 2));
            Settle(20);
            ASSERT_EQ(j.dialogs.records().size(), told + 1) << "one message";
            EXPECT_EQ(j.Last(), std::make_pair(Expected(sub), std::string("Program Error")));
            ++kinds[c->kind()];
            // Any modal a press opened (a unit selector's list) is closed by the fixture.
            if (!j.FindVisible(QString::fromLatin1(w.form))) break;
        }
    }
    EXPECT_GE(kinds.size(), 5u) << "the windows hold text boxes, buttons, combo boxes, scroll bars, option buttons…";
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
    j.OpenChain();
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolEnterEditPipeData")));
    QWidget* shown = j.FindVisible(QStringLiteral("frmEEPipeData"));
    ASSERT_NE(shown, nullptr);
    forms::Form* form = forms::formOfWindow(shown);
    ASSERT_NE(form, nullptr);
    forms::TextBox* length = j.TextBoxIn("frmEEPipeData", "txtPipeLength", 2);
    ASSERT_NE(length, nullptr);
    j.TypeOver(length, QStringLiteral("77"));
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
             form->Resize += [] { throw std::runtime_error("broken"); };
             form->Resize();
         }},
        {"tmrTest_Timer of frmEEPipeData",
         [&] {
             timer.setInterval(5);
             SettleUntil([&] { return timer.Interval() == 0; }, 2000);
         }},
        {"ActiveBar_ToolClick of frmMDI",
         [&] {
             j.program().Main().toolbar().addToolClickListener([](toolbar::Tool& t) {
                 if (t.Name() == "ToolTutorial") throw std::runtime_error("broken");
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

}  // namespace
}  // namespace quella::testing
