// A save made while the focus is still in a box runs that box's leaving rules
// first, by every road a save can take: the node-pair test of the pipe rows,
// the limit a node value is set to on leaving, in the pipe rows and in the node
// editor. The saved file, read back, holds what leaving the box would have
// left. And no road that closes the window runs the pair test on it as it goes.

#include "journeys/explorer_picks.h"
#include "journeys/journey_fixture.h"
#include "journeys/program_timers.h"

#include "platform/profile/profile_file.h"
#include "project/filecommands.h"
#include "project/numbers.h"

#include <QAction>
#include <QDialog>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <optional>
#include <string>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* PipeData = "frmEEPipeData";
constexpr const char* NodeEditor = "frmNodalEditor";
constexpr const char* SaveQuestion = "The project file has changed.  Do you wish to save this project?";
constexpr const char* ValueTooLowMessage = "Value is too low.  Entry has been set to minimum allowed value.";
constexpr const char* DuplicatePair = "Invalid Node. There is a pipe section has the same beginning node and end node";

// A save road, taken with the focus in a box; the file it wrote.
struct SaveRoad {
    const char* what;
    std::function<fs::path(Journey&, const fs::path& project)> save;
};

void CtrlS()
{
    if (QWidget* w = QApplication::focusWidget()) QTest::keyClick(w, Qt::Key_S, Qt::ControlModifier);
    Settle();
}

const SaveRoad kSaveRoads[] = {
    {"Ctrl+S in the box",
     [](Journey&, const fs::path& p) {
         CtrlS();
         return p;
     }},
    {"File > Save",
     [](Journey& j, const fs::path& p) {
         EXPECT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolSave")));
         return p;
     }},
    {"the toolbar's Save",
     [](Journey& j, const fs::path& p) {
         // The main window's tool bar button of the Save tool.
         QWidget* button = nullptr;
         for (QToolBar* bar : j.Main()->findChildren<QToolBar*>())
             for (QAction* a : bar->actions())
                 if (a->objectName() == QStringLiteral("ToolSave") && bar->isVisible())
                     button = bar->widgetForAction(a);
         EXPECT_NE(button, nullptr);
         Journey::Click(button);
         Settle();
         return p;
     }},
    {"File > Save As",
     [](Journey& j, const fs::path& p) {
         const fs::path as = p.parent_path() / "Copy.qlw";
         j.dialogs.queueFile(as.string());
         EXPECT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolSaveAs")));
         return as;
     }},
};

struct SaveJourney : Journey {
    fs::path file;
    fs::path other;
    void OpenChainWith(const char* window, const char* tool)
    {
        file = WriteChain(ProjectsFolder() / "Roads.qlw", 3);
        other = WriteChain(ProjectsFolder() / "Other.qlw", 1);
        Start();
        Main()->resize(1400, 900);
        Settle();
        Open(file);
        ASSERT_TRUE(Trigger(QString::fromLatin1(tool)));
        ASSERT_NE(FindVisible(QString::fromLatin1(window)), nullptr);
    }
};

// Pipe 2 runs from 2 to 3; pipe 3's end node typed 2 makes it the same pair.
// Whatever road saves it, the user is told once and the pipe keeps the end
// node it had (4); the focus stays in the box.
TEST(SaveRoadsJourney, ASaveTellsTheNodePairAnotherPipeHasAndKeepsTheNodeTheUserHad)
{
    std::vector<SaveRoad> roads(std::begin(kSaveRoads), std::end(kSaveRoads));
    roads.push_back({"Page Down, then Ctrl+S", [](Journey&, const fs::path& p) {
                         Journey::Key(Qt::Key_PageDown);
                         CtrlS();
                         return p;
                     }});
    for (const SaveRoad& road : roads) {
        SCOPED_TRACE(road.what);
        SaveJourney j;
        j.OpenChainWith(PipeData, "ToolEnterEditPipeData");
        forms::TextBox* end = j.TextBoxIn(PipeData, "txtENodeNumber", 3);
        ASSERT_NE(end, nullptr);
        j.TypeOver(end, QStringLiteral("2"));
        ASSERT_EQ(end->Text(), "2");
        j.dialogs.queueMessage(MsgResult::OK);
        const fs::path saved = road.save(j, j.file);
        EXPECT_EQ(j.Told(DuplicatePair), 1);
        const Project back = ReadSavedProject(saved);
        EXPECT_EQ(back.PipeDataRows[3].BegNode, "3");
        EXPECT_EQ(back.PipeDataRows[3].EndNode, "4") << "the saved pipe 3 is the pair pipe 2 has";
        EXPECT_EQ(end->Text(), "4");
    }
}

// A value past a node value's limit is set to the limit before a save, as
// leaving the box sets it: -4000 ft typed into an elevation saves -3276.5, in
// the pipe rows and in the node editor, by every road.
TEST(SaveRoadsJourney, ASaveSetsAValuePastItsLimitAsLeavingTheBoxDoes)
{
    struct Box {
        const char* window;
        const char* tool;
        const char* name;
        int index;
    };
    const Box boxes[] = {
        {PipeData, "ToolEnterEditPipeData", "txtEElevation", 3},
        {NodeEditor, "ToolNodalEditor", "txtNodeElevation", 4},
    };
    for (const Box& b : boxes)
        for (const SaveRoad& road : kSaveRoads) {
            SCOPED_TRACE(std::string(b.window) + ", " + road.what);
            SaveJourney j;
            j.AnswerEveryQuestion();  // the limit's own message; what is saved is checked
            j.OpenChainWith(b.window, b.tool);
            forms::TextBox* box = j.TextBoxIn(b.window, b.name, b.index);
            ASSERT_NE(box, nullptr);
            j.TypeOver(box, QStringLiteral("-4000"));
            ASSERT_EQ(box->Text(), "-4000");
            const fs::path saved = road.save(j, j.file);
            const Project back = ReadSavedProject(saved);
            // Node 4 is the end of pipe 3.
            EXPECT_FLOAT_EQ(back.PipeDataRows[3].EndElevation, -3276.5f);
        }
}

// The user closing the pipe data window by its close box leaves the box first,
// while the window is whole: the pair is told and the pipe keeps its node, so
// a save afterwards stores no duplicate.
TEST(SaveRoadsJourney, TheWindowsCloseBoxLeavesItsBoxBeforeItGoes)
{
    SaveJourney j;
    j.OpenChainWith(PipeData, "ToolEnterEditPipeData");
    forms::TextBox* end = j.TextBoxIn(PipeData, "txtENodeNumber", 3);
    ASSERT_NE(end, nullptr);
    j.TypeOver(end, QStringLiteral("2"));
    j.dialogs.queueMessage(MsgResult::OK);
    QWidget* window = j.FindVisible(QString::fromLatin1(PipeData));
    ASSERT_NE(window, nullptr);
    window->close();
    Settle(50);
    EXPECT_EQ(j.Told(DuplicatePair), 1);
    EXPECT_EQ(j.FindVisible(QString::fromLatin1(PipeData)), nullptr) << "the window closed";
    j.Save();
    EXPECT_EQ(ReadSavedProject(j.file).PipeDataRows[3].EndNode, "4");
}

// A fault typed and left standing in its box: the box, its index, its window,
// what is typed, the message that leaving it gives, and whether what a road
// kept is what leaving the box keeps.
struct BoxFault {
    const char* what;
    const char* window;
    const char* tool;
    const char* box;
    int index;
    const char* typed;
    const char* told;
    std::function<void(const Project&)> expectLeft;
    // Leaving the box leaves the project changed; a pair given back leaves it as it was.
    bool changes = true;
};

const BoxFault kBoxFaults[] = {
    {"pipe 3's end node typed as pipe 2's pair", PipeData, "ToolEnterEditPipeData", "txtENodeNumber", 3, "2",
     DuplicatePair,
     [](const Project& p) {
         EXPECT_EQ(p.PipeDataRows[3].BegNode, "3");
         EXPECT_EQ(p.PipeDataRows[3].EndNode, "4") << "pipe 3 is the pair pipe 2 has";
     },
     false},
    {"an end elevation past its limit in the pipe rows", PipeData, "ToolEnterEditPipeData", "txtEElevation", 3, "-4000",
     ValueTooLowMessage, [](const Project& p) { EXPECT_FLOAT_EQ(p.PipeDataRows[3].EndElevation, -3276.5f); }},
    {"node 4's elevation past its limit in the node editor", NodeEditor, "ToolNodalEditor", "txtNodeElevation", 4,
     "-4000", ValueTooLowMessage, [](const Project& p) { EXPECT_FLOAT_EQ(p.PipeDataRows[3].EndElevation, -3276.5f); }},
};

// A road that closes the project, takes the box's value or ends the program,
// taken with the focus in a box; `asks` when it asks the save question, whose
// answer the journey queues. `kept` is what the road kept: the file it saved
// or wrote, read back, or the project it printed.
struct ClosingRoad {
    const char* what;
    bool asks;
    std::function<void(SaveJourney&)> take;
    std::function<Project(SaveJourney&)> kept = [](SaveJourney& j) { return ReadSavedProject(j.file); };
    // Before the program starts, and once the project is open, before the typing.
    std::function<void(SaveJourney&)> beforeStart = {};
    std::function<void(SaveJourney&)> prepare = {};
    // A message of the road's own shown before it leaves the box, answered OK.
    const char* toldFirst = nullptr;
};

void ExitBy(SaveJourney& j, const std::function<void()>& close)
{
    close();
    EXPECT_TRUE(SettleUntil([&] { return j.ended; }));
}

const ClosingRoad kClosingRoads[] = {
    {"File > Close", true,
     [](SaveJourney& j) { EXPECT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose"))); }},
    {"File > New", true, [](SaveJourney& j) { EXPECT_TRUE(j.Trigger(QStringLiteral("ToolNew"))); }},
    {"File > Open of another", true,
     [](SaveJourney& j) {
         j.dialogs.queueFile(j.other.string());
         EXPECT_TRUE(j.Trigger(QStringLiteral("ToolOpen")));
     }},
    {"the explorer's Open Selected Project",
     true,
     [](SaveJourney& j) {
         // As its tool button runs it, the focus staying where it stood.
         EXPECT_TRUE(j.Trigger(QStringLiteral("ToolOpenSelectedProject")));
     },
     [](SaveJourney& j) { return ReadSavedProject(j.file); },
     {},
     [](SaveJourney& j) {
         if (!j.FindVisible(QStringLiteral("frmExplorer"))) {
             ASSERT_TRUE(j.Trigger(QStringLiteral("ToolProjectExplorer")));
         }
         SelectInTheExplorer(j, j.other.filename().string());
     }},
    {"File > Exit", true,
     [](SaveJourney& j) {
         ExitBy(j, [&] { EXPECT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolExit"))); });
     }},
    {"the main window's close box", true, [](SaveJourney& j) { ExitBy(j, [&] { j.Main()->close(); }); }},
    {"the autosave tick, then Tab and a tick", false,
     [](SaveJourney& j) {
         // The tick takes nothing from the box: no rule of its leaving runs, no
         // word is told, the text and its caret stay; it writes at once, the
         // box's field as it stood before the typing.
         auto* box = forms::focusedControl() ? dynamic_cast<forms::TextBox*>(forms::focusedControl()) : nullptr;
         ASSERT_NE(box, nullptr);
         QTest::keyClick(box->widget(), Qt::Key_Left);
         const std::string text = box->Text();
         const int caret = box->SelStart();
         const fs::path copy = WorkingCopyPathOf(j.file.string());
         fs::remove(copy);
         EXPECT_GT(FireProgramTimers(), 0);
         Settle(20);
         EXPECT_EQ(j.Told(ValueTooLowMessage) + j.Told(DuplicatePair), 0);
         EXPECT_EQ(box->Text(), text);
         EXPECT_EQ(box->SelStart(), caret);
         EXPECT_EQ(box->SelLength(), 0);
         ASSERT_TRUE(fs::exists(copy)) << "the tick writes, whatever the box holds";
         const Project written = ReadSavedProject(copy);
         EXPECT_FLOAT_EQ(written.PipeDataRows[3].EndElevation, ReadSavedProject(j.file).PipeDataRows[3].EndElevation);
         EXPECT_EQ(written.PipeDataRows[3].EndNode, "4");
         // Left, the box tells its rule once, and the next tick writes what leaving kept.
         Journey::Key(Qt::Key_Tab);
         Settle(50);
         EXPECT_GT(FireProgramTimers(), 0);
         Settle(20);
     },
     [](SaveJourney& j) { return ReadSavedProject(WorkingCopyPathOf(j.file.string())); },
     [](SaveJourney& j) {
         ProfileFile settings(j.SettingsFile());
         ASSERT_TRUE(settings.Write("Options", "AutoSave", "1"));
         ASSERT_TRUE(settings.Write("Options", "AutoSaveInterval", "1"));
     }},
    {"File > Quick Print Reports",
     false,
     [](SaveJourney& j) {
         j.QueuePrintToPdfFile((j.ProjectsFolder() / "Roads.pdf").string());
         EXPECT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolPrint")));
     },
     [](SaveJourney& j) { return j.program().ProjectHeld(); },
     {},
     {},
     "Input data has been changed since calculations were last run."},
};

// Every road that closes the project, with the focus left in a box that holds
// a fault, leaves the box first while its window stands: the user is told
// once, before the save question, and a Yes saves what leaving the box keeps
// (a pair given back leaves nothing to save, and nothing is asked); a print
// prints it the same way. The autosave tick leaves no box and waits for none:
// it writes the box's field as it stood before the typing, and once the box
// is left, what leaving kept.
TEST(SaveRoadsJourney, EveryRoadThatClosesTheProjectLeavesTheBoxBeforeAYesSavesIt)
{
    for (const BoxFault& fault : kBoxFaults)
        for (const ClosingRoad& road : kClosingRoads) {
            SCOPED_TRACE(std::string(fault.what) + ", " + road.what);
            SaveJourney j;
            if (road.beforeStart) road.beforeStart(j);
            j.OpenChainWith(fault.window, fault.tool);
            if (road.prepare) road.prepare(j);
            forms::TextBox* box = j.TextBoxIn(fault.window, fault.box, fault.index);
            ASSERT_NE(box, nullptr);
            j.TypeOver(box, QString::fromLatin1(fault.typed));
            ASSERT_EQ(box->Text(), fault.typed);
            bool toldWhileTheWindowStood = false;
            bool askedBeforeTold = false;
            j.dialogs.onMessage = [&](const ScriptedDialogService::Record& m) {
                if (m.text.rfind(fault.told, 0) == 0)
                    toldWhileTheWindowStood = j.FindVisible(QString::fromLatin1(fault.window)) != nullptr;
                if (m.text == SaveQuestion && j.Told(fault.told) == 0) askedBeforeTold = true;
            };
            const bool asks = road.asks && fault.changes;
            if (road.toldFirst) j.dialogs.queueMessage(MsgResult::OK);
            j.dialogs.queueMessage(MsgResult::OK);
            if (asks) j.dialogs.queueMessage(MsgResult::Yes);
            road.take(j);
            j.dialogs.onMessage = nullptr;
            if (road.toldFirst) {
                EXPECT_EQ(j.Told(road.toldFirst), 1);
            }
            EXPECT_EQ(j.Told(fault.told), 1);
            EXPECT_TRUE(toldWhileTheWindowStood);
            EXPECT_FALSE(askedBeforeTold);
            EXPECT_EQ(j.Told(SaveQuestion), asks ? 1 : 0);
            fault.expectLeft(road.kept(j));
        }
}

// A road that closes the project leaves the box once while its window stands,
// and never again as the window goes; the pair given back, it asks nothing
// more. The program's end leaves none. The file stays as it was saved.
TEST(SaveRoadsJourney, NoClosingRoadRunsThePairTestOnTheWindowAsItGoes)
{
    const BoxFault& pair = kBoxFaults[0];
    std::vector<const ClosingRoad*> roads;
    for (const ClosingRoad& road : kClosingRoads)
        if (road.asks) roads.push_back(&road);
    const ClosingRoad programEnd{"the program's end", false, [](SaveJourney&) {}};
    roads.push_back(&programEnd);
    for (const ClosingRoad* road : roads) {
        SCOPED_TRACE(road->what);
        int told = 0;
        bool toldWhileTheWindowStood = true;
        std::string endNode;
        {
            SaveJourney j;
            j.OpenChainWith(PipeData, "ToolEnterEditPipeData");
            if (road->prepare) road->prepare(j);
            forms::TextBox* end = j.TextBoxIn(PipeData, pair.box, pair.index);
            ASSERT_NE(end, nullptr);
            j.TypeOver(end, QStringLiteral("2"));
            j.dialogs.onMessage = [&](const ScriptedDialogService::Record& m) {
                if (m.text.rfind(DuplicatePair, 0) == 0 && !j.FindVisible(QString::fromLatin1(PipeData)))
                    toldWhileTheWindowStood = false;
            };
            if (road->asks) j.dialogs.queueMessage(MsgResult::OK);
            road->take(j);
            Settle(30);
            told = j.Told(DuplicatePair);
            j.dialogs.onMessage = nullptr;
            endNode = ReadSavedProject(j.file).PipeDataRows[3].EndNode;
        }
        EXPECT_EQ(told, road->asks ? 1 : 0);
        EXPECT_TRUE(toldWhileTheWindowStood);
        EXPECT_EQ(endNode, "4");
    }
}

// The autosave on, every minute, over the chain of 3 pipes of 10 ft.
struct TickJourney : SaveJourney {
    fs::path copy;
    void OpenPipeData()
    {
        ProfileFile settings(SettingsFile());
        ASSERT_TRUE(settings.Write("Options", "AutoSave", "1"));
        ASSERT_TRUE(settings.Write("Options", "AutoSaveInterval", "1"));
        OpenChainWith(PipeData, "ToolEnterEditPipeData");
        copy = WorkingCopyPathOf(file.string());
    }
    // One tick of the autosave's minute, the working copy removed first so
    // that what it holds after is what the tick wrote; that, or nothing.
    std::optional<Project> Tick(const std::function<void()>& whileTicking = {})
    {
        fs::remove(copy);
        if (whileTicking)
            whileTicking();
        else
            EXPECT_GT(FireProgramTimers(), 0);
        Settle(20);
        if (!fs::exists(copy)) return std::nullopt;
        return ReadSavedProject(copy);
    }
};

// Pipe 2's length 40 typed and left, then pipe 1's at each minute, while pipe
// 3's length holds "12." that its leaving has not seen: every tick writes every
// edit left, and pipe 3's length as it stood before the typing (10, then the
// 12 left the minute before); the box keeps its text and caret, and nothing is
// told. An edit standing in the Options dialog holds
// nothing back either.
TEST(SaveRoadsJourney, EveryTickWritesEveryEditLeftWhileABoxHoldsAnEdit)
{
    TickJourney j;
    j.OpenPipeData();
    Journey::TypeOver(j.TextBoxIn(PipeData, "txtPipeLength", 2), QStringLiteral("40"));
    Journey::Key(Qt::Key_Tab);
    forms::TextBox* standing = j.TextBoxIn(PipeData, "txtPipeLength", 3);
    ASSERT_NE(standing, nullptr);
    for (int minute = 1; minute <= 3; ++minute) {
        SCOPED_TRACE(minute);
        const QString pipeOne = QString::number(20 + minute);
        Journey::TypeOver(j.TextBoxIn(PipeData, "txtPipeLength", 1), pipeOne);
        Journey::Key(Qt::Key_Tab);
        Journey::TypeOver(standing, QStringLiteral("12."));
        ASSERT_EQ(standing->Text(), "12.");
        ASSERT_TRUE(standing->hasFocus());
        const std::optional<Project> written = j.Tick();
        ASSERT_TRUE(written) << "the tick wrote nothing";
        EXPECT_FLOAT_EQ(written->PipeDataRows[1].Length, static_cast<float>(20 + minute));
        EXPECT_FLOAT_EQ(written->PipeDataRows[2].Length, 40.0f);
        // Left at the last minute, "12." was kept as 12.
        EXPECT_FLOAT_EQ(written->PipeDataRows[3].Length, minute == 1 ? 10.0f : 12.0f) << "a half-typed length";
        EXPECT_EQ(standing->Text(), "12.");
        EXPECT_EQ(standing->SelStart(), 3);
        EXPECT_TRUE(standing->hasFocus());
    }
    EXPECT_TRUE(j.dialogs.messageTexts().empty());

    // Left, its value goes at the next tick; so it does with a minutes box of
    // the Options dialog holding an edit.
    Journey::Key(Qt::Key_Tab);
    ASSERT_TRUE(j.Trigger(QStringLiteral("ToolOptions")));
    forms::TextBox* minutes = j.TextBoxIn("frmOptions", "txtAutoSave");
    ASSERT_NE(minutes, nullptr);
    Journey::TypeOver(minutes, QStringLiteral("7"));
    ASSERT_EQ(minutes->Text(), "7");
    const std::optional<Project> written = j.Tick();
    ASSERT_TRUE(written) << "the Options dialog's edit held the write back";
    EXPECT_FLOAT_EQ(written->PipeDataRows[3].Length, 12.0f);
}

// A box holding a value its leaving would refuse or change, and another
// window of the desktop active, or a modal dialog's own loop running, as the
// tick comes: the working copy holds the field as it stood before the typing,
// never the half-typed value.
TEST(SaveRoadsJourney, NoTickWritesAHalfTypedValueWhateverWindowIsActive)
{
    struct Standing {
        const char* what;
        const char* box;
        int index;
        const char* typed;
        std::function<void(const Project& written, const Project& opened)> expect;
    };
    const Standing standing[] = {
        {"pipe 2's beginning elevation past its limit", "txtBElevation", 2, "-4000",
         [](const Project& w, const Project& o) {
             EXPECT_FLOAT_EQ(w.PipeDataRows[2].BegElevation, o.PipeDataRows[2].BegElevation);
             EXPECT_FLOAT_EQ(w.PipeDataRows[1].EndElevation, o.PipeDataRows[1].EndElevation);
         }},
        {"pipe 3's end node typed as its beginning", "txtENodeNumber", 3, "3",
         [](const Project& w, const Project&) {
             EXPECT_EQ(w.PipeDataRows[3].BegNode, "3");
             EXPECT_EQ(w.PipeDataRows[3].EndNode, "4");
         }},
        {"pipe 3's length half typed", "txtPipeLength", 3, "12.",
         [](const Project& w, const Project&) { EXPECT_FLOAT_EQ(w.PipeDataRows[3].Length, 10.0f); }},
    };
    struct Active {
        const char* what;
        std::function<std::optional<Project>(TickJourney&)> tick;
    };
    const Active actives[] = {{"another program's window active",
                               [](TickJourney& j) {
                                   QWidget other;
                                   other.setWindowTitle(QStringLiteral("another program"));
                                   other.resize(200, 100);
                                   other.show();
                                   other.activateWindow();
                                   EXPECT_TRUE(SettleUntil([&] { return QApplication::activeWindow() == &other; }));
                                   EXPECT_EQ(forms::focusedControl(), nullptr)
                                       << "the program's own focus is not the application's";
                                   return j.Tick();
                               }},
                              {"a modal dialog's own loop", [](TickJourney& j) {
                                   QDialog modal(j.Main());
                                   modal.setObjectName(QStringLiteral("dlgAnother"));
                                   bool ticked = false;
                                   j.OnModal("dlgAnother", [&](QWidget& m) {
                                       ticked = FireProgramTimers() > 0;
                                       static_cast<QDialog&>(m).reject();
                                   });
                                   return j.Tick([&] {
                                       modal.exec();
                                       EXPECT_TRUE(ticked);
                                   });
                               }}};
    for (const Standing& s : standing)
        for (const Active& a : actives) {
            SCOPED_TRACE(std::string(s.what) + ", " + a.what);
            TickJourney j;
            j.AnswerEveryQuestion();  // the leaving rules' own messages, once the box is left
            j.OpenPipeData();
            const Project opened = ReadSavedProject(j.file);
            forms::TextBox* box = j.TextBoxIn(PipeData, s.box, s.index);
            ASSERT_NE(box, nullptr);
            Journey::TypeOver(box, QString::fromLatin1(s.typed));
            ASSERT_EQ(box->Text(), s.typed);
            const std::optional<Project> written = a.tick(j);
            ASSERT_TRUE(written) << "the tick wrote nothing";
            s.expect(*written, opened);
            EXPECT_EQ(box->Text(), s.typed);
            EXPECT_TRUE(j.dialogs.messageTexts().empty()) << "no leaving rule ran";
        }
}

}  // namespace
}  // namespace quella::testing
