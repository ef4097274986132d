// A save made while the focus is still in a box runs that box's leaving rules
// first, by every road a save can take: the node-pair test of the pipe rows,
// the limit a node value is set to on leaving, in the pipe rows and in the node
// editor. The saved file, read back, holds what leaving the box would have
// left. And no road that closes the window runs the pair test on it as it goes.

#include "journeys/journey_fixture.h"

#include "project/numbers.h"

#include <QAction>
#include <QTest>
#include <QToolBar>

#include <functional>
#include <string>

namespace quella::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* PipeData = "frmEEPipeData";
constexpr const char* NodeEditor = "frmNodalEditor";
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
    void OpenChainWith(const char* window, const char* tool)
    {
        file = WriteChain(ProjectsFolder() / "Roads.qlw", 3);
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

// A pair typed and left standing in its box when the program closes the window
// (File > Exit, the main window's close box, File Close, File New, File Open of
// another, the program's end): the window goes without the pair test, so
// nothing is told and nothing runs on a window half gone.
TEST(SaveRoadsJourney, NoClosingRoadRunsThePairTestOnTheWindowAsItGoes)
{
    const struct Road {
        const char* what;
        std::function<void(SaveJourney&)> close;
    } roads[] = {
        {"File > Exit",
         [](SaveJourney& j) {
             j.dialogs.queueMessage(MsgResult::No);  // not saved
             EXPECT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolExit")));
             EXPECT_TRUE(SettleUntil([&] { return j.ended; }));
         }},
        {"the main window's close box",
         [](SaveJourney& j) {
             j.dialogs.queueMessage(MsgResult::No);
             j.Main()->close();
             EXPECT_TRUE(SettleUntil([&] { return j.ended; }));
         }},
        {"File > Close",
         [](SaveJourney& j) {
             j.dialogs.queueMessage(MsgResult::No);
             EXPECT_TRUE(j.TriggerInMenu(QStringLiteral("File"), QStringLiteral("ToolClose")));
         }},
        {"File > New",
         [](SaveJourney& j) {
             j.dialogs.queueMessage(MsgResult::No);
             EXPECT_TRUE(j.Trigger(QStringLiteral("ToolNew")));
         }},
        {"File > Open of another",
         [](SaveJourney& j) {
             const fs::path other = WriteChain(j.ProjectsFolder() / "Other.qlw", 1);
             j.dialogs.queueMessage(MsgResult::No);
             j.dialogs.queueFile(other.string());
             EXPECT_TRUE(j.Trigger(QStringLiteral("ToolOpen")));
         }},
        {"the program's end", [](SaveJourney&) {}},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.what);
        int told = 0;
        {
            SaveJourney j;
            j.OpenChainWith(PipeData, "ToolEnterEditPipeData");
            forms::TextBox* end = j.TextBoxIn(PipeData, "txtENodeNumber", 3);
            ASSERT_NE(end, nullptr);
            j.TypeOver(end, QStringLiteral("2"));
            road.close(j);
            Settle(30);
            told = j.Told(DuplicatePair);
        }
        EXPECT_EQ(told, 0);
    }
}

}  // namespace
}  // namespace quella::testing
