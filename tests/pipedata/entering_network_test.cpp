// A network entered by hand, as a user enters it: real clicks on the window's
// own band and boxes, real keys into them, and the records as the project file
// keeps them afterwards.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include "pipedata/window_fixture.h"
#include "project/messagesink.h"
#include "project/projectfile.h"
#include "units/ui/dimso.h"

namespace quella::pipedata {
namespace {

using testing::Pump;
using testing::WindowRun;

struct EnteringRun : WindowRun {
    explicit EnteringRun(int rows = 6) : WindowRun(0, rows) { InitFieldAttributes(fieldAttributes); }
    PipeDataWindow& OpenActive()
    {
        auto& w = Open();
        w.form().widget()->activateWindow();
        (void)QTest::qWaitForWindowActive(w.form().widget());
        Pump();
        return w;
    }
    // A click on a box as the user gives it, then the keys typed one by one.
    void Click(RowBox box, int row)
    {
        QTest::mouseClick(window->Box(box, row).widget(), Qt::LeftButton);
        Pump();
    }
    void Type(const std::string& text)
    {
        for (char c : text) QTest::keyClicks(QApplication::focusWidget(), QString(QChar(c)));
        Pump();
    }
    void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, mods);
        Pump();
    }
    // A click into the box, its text selected with the keys and typed over.
    void Enter(RowBox box, int row, const std::string& text)
    {
        Click(box, row);
        Key(Qt::Key_End);
        Key(Qt::Key_Home, Qt::ShiftModifier);
        Type(text);
    }
    QToolBar* Band() const { return window->form().widget()->findChild<QToolBar*>("Pipe Data"); }
    // The band's button of a tool, clicked as the user clicks it.
    void ClickTool(const char* name)
    {
        QToolBar* band = Band();
        ASSERT_NE(band, nullptr);
        QWidget* button = band->widgetForAction(window->Toolbar()[name].action());
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        Pump();
    }
    // The records as the project file gives them back.
    Project Saved()
    {
        QuietMessageSink quiet;
        const auto file = folder / "typed.tmp";
        EXPECT_TRUE(WriteProjectFile(project, state, file, quiet).ok);
        Project back;
        ProgramState backState;
        EXPECT_TRUE(ReadProjectFile(back, backState, file, quiet).ok);
        return back;
    }
};

TEST(PipeDataBand, DockedAboveTheRowsWithEveryToolClickedThroughIt)
{
    EnteringRun run;
    run.AddPipes(3);  // 10-20, 20-30, 30-40
    auto& w = run.OpenActive();
    QToolBar* band = run.Band();
    ASSERT_NE(band, nullptr);
    EXPECT_TRUE(band->isVisible());
    EXPECT_EQ(band->parentWidget(), w.form().clientWidget());
    // Along the top edge, the view port with the rows below it.
    QWidget* port = w.form().widget()->findChild<QWidget*>("View_Port");
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(band->geometry().top(), 0);
    EXPECT_GE(port->geometry().top(), band->geometry().bottom());

    struct Tip {
        const char* tool;
        const char* caption;
        const char* tip;
    };
    const Tip tips[] = {{"ToolAddPipe", "Add Pipe", "Add Pipe"},
                        {"ToolDeletePipe", "Delete Pipe", "Delete Pipe"},
                        {"ToolSortPipe", "Sort Pipe", "Sort Pipe"},
                        {"ToolClearPipe", "Clear Pipe", "Clear Pipe"},
                        {"ToolMarkInflowNode", "Mark Inflow Node", "Mark Inflow Node"},
                        {"ToolUnmarkInflowNode", "Unmark Inflow Node", "Unmark Inflow Node"},
                        {"CPLD", "CPLD", "Alternate CPLD"}};
    const QList<QAction*> actions = band->actions();
    ASSERT_EQ(actions.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(actions[i]->text().toStdString(), tips[i].caption);
        EXPECT_EQ(actions[i]->toolTip().toStdString(), tips[i].tip);
    }

    // Mark Inflow Node on node 10, then Unmark it and mark it again.
    run.Click(RowBox::BNodeNumber, 1);
    run.ClickTool("ToolMarkInflowNode");
    EXPECT_EQ(run.project.PipeDataRows[1].BegIsInflow, 1);
    EXPECT_EQ(run.project.CalculationData.InflowNodes[0], 10);
    run.Click(RowBox::BNodeNumber, 1);
    run.ClickTool("ToolUnmarkInflowNode");
    EXPECT_EQ(run.project.PipeDataRows[1].BegIsInflow, 0);
    run.Click(RowBox::BNodeNumber, 1);
    run.ClickTool("ToolMarkInflowNode");
    EXPECT_EQ(run.project.PipeDataRows[1].BegIsInflow, 1);

    // Add Pipe without copy: the focus waits in the new row.
    run.dialogs.queueMessage(MsgResult::No);
    run.ClickTool("ToolAddPipe");
    EXPECT_EQ(run.dialogs.last().title, "Copy pipe data?");
    EXPECT_EQ(w.CurrentPipeNumber, 4);
    EXPECT_EQ(w.form().ActiveControl(), &w.Box(RowBox::BNodeNumber, 4));

    // Delete Pipe 2, then Sort Pipe closes the gap.
    run.Click(RowBox::BNodeNumber, 2);
    run.dialogs.queueMessage(MsgResult::Yes);
    run.ClickTool("ToolDeletePipe");
    EXPECT_EQ(run.dialogs.last().text, "Delete pipe number 2?");
    EXPECT_EQ(run.project.PipeDataRows[2].BegNode, "");
    run.ClickTool("ToolSortPipe");
    EXPECT_EQ(run.project.PipeDataRows[2].BegNode, "30");
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, 2).Text(), "30");

    // CPLD opens the named device's dialog.
    run.ClickTool("CPLD");
    QWidget* cpld = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == "frmCPLD" && top->isVisible()) cpld = top;
    EXPECT_NE(cpld, nullptr);
    if (cpld) cpld->close();
    Pump();
    run.OpenActive();

    // Clear Pipe answered Yes empties every slot.
    run.dialogs.queueMessage(MsgResult::Yes);
    run.ClickTool("ToolClearPipe");
    EXPECT_EQ(run.dialogs.last().title, "Clear all pipes");
    EXPECT_EQ(run.project.PipeDataRows[1].BegNode, "");
    EXPECT_EQ(run.project.PipeDataRows[2].BegNode, "");
}

// Pipes typed into a new project's rows are stored as their rows show them.
TEST(PipeDataTyping, PipesTypedIntoANewProjectAreStoredActive)
{
    EnteringRun run;
    ASSERT_EQ(run.project.PipeDataRows[1].Active, 0) << "a new project's free slots hold 0";
    auto& w = run.OpenActive();
    ASSERT_EQ(w.StatusButton(1).Caption(), "Active");
    const char* nodes[][2] = {{"1", "2"}, {"2", "3"}, {"3", "4"}};
    for (int r = 1; r <= 3; ++r) {
        run.Enter(RowBox::BNodeNumber, r, nodes[r - 1][0]);
        run.Enter(RowBox::ENodeNumber, r, nodes[r - 1][1]);
        run.Enter(RowBox::PipeDiameter, r, "2");
        run.Enter(RowBox::PipeLength, r, "10");
    }
    run.Click(RowBox::BNodeNumber, 4);
    const Project saved = run.Saved();
    for (int p = 1; p <= 3; ++p) {
        EXPECT_EQ(saved.PipeDataRows[p].BegNode, nodes[p - 1][0]) << p;
        EXPECT_EQ(saved.PipeDataRows[p].Active, -1) << "pipe " << p << " reads Active";
        EXPECT_FLOAT_EQ(saved.PipeDataRows[p].Diameter, 2.0f) << p;
        EXPECT_FLOAT_EQ(saved.PipeDataRows[p].Length, 10.0f) << p;
    }
}

// Enter in a node-number box takes the node's data, however the box was reached.
TEST(PipeDataTyping, EnterInANodeNumberTakesTheNodesData)
{
    EnteringRun run;
    run.AddPipes(3);  // 10-20, 20-30, 30-40
    run.project.PipeDataRows[3].EndElevation = 12;
    run.project.PipeDataRows[3].EndKFactor = "5.6";
    auto& w = run.OpenActive();
    run.Click(RowBox::BNodeNumber, 3);
    run.dialogs.queueMessage(MsgResult::No);
    run.ClickTool("ToolAddPipe");
    ASSERT_EQ(w.form().ActiveControl(), &w.Box(RowBox::BNodeNumber, 4));
    run.Type("40");
    run.Key(Qt::Key_Return);
    EXPECT_FLOAT_EQ(run.project.PipeDataRows[4].BegElevation, 12.0f) << "the new end took node 40's data";
    EXPECT_EQ(run.project.PipeDataRows[4].BegKFactor.trimmed(), "5.6");
    EXPECT_EQ(w.Box(RowBox::BElevation, 4).Text(), "12.0");

    // A box reached by a click: the end node of pipe 4, node 20 of pipes 1 and 2.
    run.Enter(RowBox::ENodeNumber, 4, "50");
    run.Key(Qt::Key_Return);
    Project saved = run.Saved();
    EXPECT_FLOAT_EQ(saved.PipeDataRows[3].EndElevation, 12.0f) << "pipe 3's end keeps its elevation";
    EXPECT_EQ(saved.PipeDataRows[3].EndKFactor.trimmed(), "5.6");
    EXPECT_FLOAT_EQ(saved.PipeDataRows[4].BegElevation, 12.0f);
    EXPECT_EQ(saved.PipeDataRows[4].BegKFactor.trimmed(), "5.6");
    EXPECT_EQ(saved.PipeDataRows[4].EndNode, "50");
    run.Enter(RowBox::BNodeNumber, 2, "20");
    run.Key(Qt::Key_Return);
    saved = run.Saved();
    EXPECT_EQ(saved.PipeDataRows[2].BegKFactor.trimmed(), "0") << "node 20 keeps its data";

    // In a node-data box the key gives: every other end of node 40 follows.
    run.Enter(RowBox::BElevation, 4, "15");
    run.Key(Qt::Key_Return);
    EXPECT_FLOAT_EQ(run.Saved().PipeDataRows[3].EndElevation, 15.0f);
}

// A value typed under a column unit picked by hand stays as typed, in that unit.
TEST(PipeDataTyping, TypingKeepsTheTextAndThePickedUnit)
{
    EnteringRun run;
    run.AddPipes(3);  // node 20 is on rows 1 and 2
    auto& w = run.OpenActive();
    Dimso* elevation = w.ColumnSelector(UnitColumn::Elevation);
    ASSERT_NE(elevation, nullptr);
    elevation->setDimsoUnits("m");
    Pump();
    ASSERT_EQ(w.Units().Shown(UnitColumn::Elevation), "m");
    run.Enter(RowBox::BElevation, 2, "3.5");
    EXPECT_EQ(w.Box(RowBox::BElevation, 2).Text(), "3.5") << "the edited box keeps what was typed";
    EXPECT_EQ(w.Box(RowBox::BElevation, 2).SelStart(), 3) << "and its caret";
    EXPECT_EQ(w.Units().Shown(UnitColumn::Elevation), "m") << "the picked unit stays";
    EXPECT_EQ(elevation->DimsoUnits(), "m");
    EXPECT_EQ(w.Box(RowBox::EElevation, 1).Text(), "3.5") << "the other row's end of node 20 follows";
    const Project saved = run.Saved();
    EXPECT_NEAR(saved.PipeDataRows[2].BegElevation, 3.5 / 0.3048, 1e-4) << "3.5 m stored";
    EXPECT_NEAR(saved.PipeDataRows[1].EndElevation, 3.5 / 0.3048, 1e-4);
}

// Page Down and Page Up move by the rows shown.
TEST(PipeDataKeys, PageKeysMoveByTheRowsShown)
{
    struct Case {
        int rows;
        int downTo;
    };
    for (const Case c : {Case{6, 7}, Case{3, 4}, Case{12, 13}}) {
        EnteringRun run(c.rows);
        run.AddPipes(40);
        auto& w = run.OpenActive();
        run.Click(RowBox::BNodeNumber, 1);
        run.Key(Qt::Key_PageDown);
        EXPECT_EQ(w.CurrentPipeNumber, c.downTo) << c.rows << " rows";
        EXPECT_EQ(w.Box(RowBox::BNodeNumber, 1).Text(), std::to_string(c.downTo * 10)) << c.rows;
        EXPECT_EQ(w.form().ActiveControl(), &w.Box(RowBox::BNodeNumber, 1));
        run.Key(Qt::Key_PageDown);
        EXPECT_EQ(w.CurrentPipeNumber, 2 * c.downTo - 1) << c.rows;
        run.Key(Qt::Key_PageUp);
        EXPECT_EQ(w.CurrentPipeNumber, c.downTo) << c.rows;
        run.Key(Qt::Key_PageUp);
        EXPECT_EQ(w.CurrentPipeNumber, 1) << c.rows;
    }
}

// A same-node entry is refused and the box gets back the node it had.
TEST(PipeDataTyping, SameNodeEntryKeepsTheOldNode)
{
    EnteringRun run;
    run.AddPipes(3);  // 10-20, 20-30, 30-40
    auto& w = run.OpenActive();
    run.Enter(RowBox::ENodeNumber, 2, "20");
    run.Click(RowBox::PipeLength, 2);
    ASSERT_FALSE(run.dialogs.records().empty());
    EXPECT_EQ(run.dialogs.last().text, "Beginning and ending node can not be the same designation");
    EXPECT_EQ(run.dialogs.last().icon, MessageIcon::Exclamation) << "a refused entry says so with its icon";
    EXPECT_EQ(w.Box(RowBox::ENodeNumber, 2).Text(), "30") << "the box gets its previous node back";
    const Project saved = run.Saved();
    EXPECT_EQ(saved.PipeDataRows[2].EndNode, "30");
    EXPECT_EQ(saved.PipeDataRows[2].BegNode, "20") << "the slot stays used";

    // A new pipe's box had no node before: it is emptied, as before.
    run.Enter(RowBox::BNodeNumber, 4, "50");
    run.Enter(RowBox::ENodeNumber, 4, "50");
    run.Click(RowBox::PipeLength, 4);
    EXPECT_EQ(w.Box(RowBox::ENodeNumber, 4).Text(), "");
    EXPECT_EQ(run.Saved().PipeDataRows[4].EndNode, "");
}

// Another project read: the window starts on pipe 1; the same project: where it was.
TEST(PipeDataWindowStart, StartsOnPipeOneAfterAnotherProjectIsRead)
{
    EnteringRun run;
    run.AddPipes(40);
    bool reloaded = false;
    PipeDataContext c = run.Context();
    c.links.projectReloaded = &reloaded;
    run.window = std::make_unique<PipeDataWindow>(c);
    auto& w = run.OpenActive();
    run.Click(RowBox::BNodeNumber, 1);
    run.Key(Qt::Key_PageDown);
    run.Key(Qt::Key_PageDown);
    ASSERT_EQ(w.CurrentPipeNumber, 13);
    w.Close();
    Pump();
    run.OpenActive();
    EXPECT_EQ(w.CurrentPipeNumber, 13) << "the same project reopens where it was";
    w.Close();
    Pump();
    reloaded = true;
    run.OpenActive();
    EXPECT_FALSE(reloaded) << "the load takes the flag";
    EXPECT_EQ(w.CurrentPipeNumber, 1);
    EXPECT_EQ(w.CurrentRow, 1);
    EXPECT_EQ(w.PipeScrollBar().Value(), 1);
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, 1).Text(), "10");
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Data: Pipe 1 of 1000   40 Pipes Defined");
}

}  // namespace
}  // namespace quella::pipedata

namespace quella::pipedata {
namespace {

// Every picker shows a face of its own: a question mark for a help text, an
// arrow for a list, also on the rows made at run time.
TEST(PipeDataPickers, ShowAQuestionMarkOrAListArrow)
{
    testing::WindowRun run(0, 6);
    auto& w = run.Open();
    auto face = [&w](RowBox b, int row) {
        auto* button = qobject_cast<QToolButton*>(w.Pickers(b).at(row).widget());
        EXPECT_NE(button, nullptr);
        return button ? button->icon().pixmap(11, 15).toImage() : QImage();
    };
    const QImage help = face(RowBox::BElevation, 1);
    const QImage list = face(RowBox::PipeMaterial, 1);
    ASSERT_FALSE(help.isNull());
    ASSERT_FALSE(list.isNull());
    EXPECT_NE(help, list);
    for (int row : {1, 4, 6}) {
        EXPECT_EQ(face(RowBox::BNodeNumber, row), help) << row;
        EXPECT_EQ(face(RowBox::KFactENode, row), list) << row;
        EXPECT_EQ(face(RowBox::PipeDiameter, row), list) << row;
        EXPECT_EQ(face(RowBox::PipeType, row), help) << row;
    }
}

}  // namespace
}  // namespace quella::pipedata
