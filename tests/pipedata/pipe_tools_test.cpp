/*
 * Runs the pipe tools of the window (add, delete, clear and the inflow mark) and the length limits
 * of the Cpld dialog. A tool test gives a row's box the focus, since the tools act on the current
 * pipe or node, queues the answer to the question it expects and then dispatches the tool. The
 * records, the boxes and the recorded dialogs are compared afterwards. Answers must be queued
 * before the dispatch, because the question is asked during that call.
 */
#include <gtest/gtest.h>

#include "pipedata/cpld_dialog.h"
#include "pipedata/window_fixture.h"
#include "project/pipetotals.h"

namespace quella::pipedata {
namespace {

using testing::Pump;
using testing::WindowRun;

TEST(PipeTools, AddCopiesWithTheNextNodeNumbersAndRefusesPastTheCapacity)
{
    WindowRun run;
    run.AddPipes(2);
    // With 25 as the highest node, the new pipe gets 30 and 40: the numbering goes on at the next
    // ten, not at 26 or 35.
    run.project.PipeDataRows[2].EndNode = "25";
    run.project.PipeDataRows[2].Length = 33;
    auto& w = run.Open();
    w.Box(RowBox::BNodeNumber, 2).SetFocus();
    Pump();
    run.dialogs.queueMessage(MsgResult::Yes);
    w.DispatchTool("ToolAddPipe");
    const auto& ask = run.dialogs.last();
    EXPECT_EQ(ask.text, "Do you want to copy the values from the current pipe to the new pipe?");
    EXPECT_EQ(ask.title, "Copy pipe data?");
    EXPECT_EQ(ask.buttons, MsgButtons::YesNo);
    const auto& added = run.project.PipeDataRows[3];
    EXPECT_EQ(added.BegNode, "30");
    EXPECT_EQ(added.EndNode, "40");
    EXPECT_EQ(added.Length, 33) << "the copy takes the current pipe's values";
    EXPECT_EQ(w.CurrentPipeNumber, 3);
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, 3).Text(), "30");
    EXPECT_EQ(run.state.InputsChanged, -1);

    // A pipe in the last slot is enough for the refusal, although slots 4 to 999 are empty. The
    // single record below also shows that the copy question is not asked first.
    run.project.PipeDataRows[MaxPipes].BegNode = "9000";
    run.project.PipeDataRows[MaxPipes].EndNode = "9010";
    run.dialogs.clearRecords();
    w.DispatchTool("ToolAddPipe");
    ASSERT_EQ(run.dialogs.records().size(), 1u);
    EXPECT_EQ(run.dialogs.last().text,
              "No more pipe sections can be added.  The maximum number of pipe sections is 1000.");
    EXPECT_EQ(run.dialogs.last().icon, MessageIcon::Exclamation);
    EXPECT_EQ(run.dialogs.last().title, "QUELLA");
}

TEST(PipeTools, AddPipeRefusesANetworkOfMoreNodesThanAProjectHolds)
{
    // 999 pipes in a line have the 1000 nodes a project holds; a new pipe's two
    // new nodes would make 1002.
    WindowRun run;
    // Slot 1000 is still free, so it is the node limit that refuses the pipe here and not the pipe
    // limit.
    run.AddPipes(999);
    auto& w = run.Open();
    w.Box(RowBox::BNodeNumber, 1).SetFocus();
    Pump();
    run.dialogs.clearRecords();
    w.DispatchTool("ToolAddPipe");
    ASSERT_EQ(run.dialogs.records().size(), 1u);
    EXPECT_EQ(run.dialogs.last().text, NodeCapacityMessage(1002));
    EXPECT_EQ(run.dialogs.last().icon, MessageIcon::Exclamation);
    EXPECT_TRUE(run.project.PipeDataRows[1000].BegNode.empty());
}

TEST(PipeTools, DeleteLeavesAGapThatAddFills)
{
    WindowRun run;
    run.AddPipes(10);
    auto& w = run.Open();
    w.Box(RowBox::BNodeNumber, 3).SetFocus();
    Pump();
    run.dialogs.queueMessage(MsgResult::Yes);
    w.DispatchTool("ToolDeletePipe");
    EXPECT_EQ(run.dialogs.last().text, "Delete pipe number 3?");
    EXPECT_EQ(run.dialogs.last().title, "Confirm Pipe Delete");
    EXPECT_EQ(run.project.PipeDataRows[3].BegNode, "");
    EXPECT_EQ(run.project.PipeDataRows[4].BegNode, "40") << "the other pipes keep their numbers";
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, 3).Text(), "");

    w.Box(RowBox::BNodeNumber, 1).SetFocus();
    Pump();
    // No declines the copying of values, not the add itself: the new pipe is still made, in the
    // slot the delete emptied.
    run.dialogs.queueMessage(MsgResult::No);
    w.DispatchTool("ToolAddPipe");
    EXPECT_EQ(w.CurrentPipeNumber, 3) << "the add takes the deleted slot";
    // Addresses are compared, so the focus must be on this very box and not just on one with the
    // same text.
    EXPECT_EQ(w.form().ActiveControl(), &w.Box(RowBox::BNodeNumber, 3));

    // Without the confirmation setting nothing is asked.
    run.settings.MyWriteAppProfileString("Options", "ConfirmPipeDeletion", "0");
    // The records are emptied so that the check after the delete proves no question was asked.
    run.dialogs.clearRecords();
    w.Box(RowBox::BNodeNumber, 5).SetFocus();
    Pump();
    w.DispatchTool("ToolDeletePipe");
    EXPECT_TRUE(run.dialogs.records().empty());
    EXPECT_EQ(run.project.PipeDataRows[5].BegNode, "");
}

TEST(PipeTools, ClearAsksAndAnAddOffThePageFocusesTheNewRow)
{
    WindowRun run;
    run.AddPipes(10);
    auto& w = run.Open();
    // Cancel must leave the pipes in place, as pipe 1 shows; the Yes further down is what clears
    // them.
    run.dialogs.queueMessage(MsgResult::Cancel);
    w.DispatchTool("ToolClearPipe");
    EXPECT_EQ(run.dialogs.last().text,
              "WARNING!  This operation will clear all existing pipes from your project.  Are you sure you want to "
              "continue?");
    EXPECT_EQ(run.dialogs.last().buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(run.dialogs.last().title, "Clear all pipes");
    EXPECT_EQ(run.project.PipeDataRows[1].BegNode, "10");
    run.dialogs.queueMessage(MsgResult::Yes);
    w.DispatchTool("ToolClearPipe");
    for (int p = 1; p <= 10; ++p) EXPECT_EQ(run.project.PipeDataRows[p].BegNode, "") << p;
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Data: Pipe 1 of 1000   0 Pipes Defined");

    // With the first free slot at 998 the page ends at 1000 and the new pipe's row has the focus.
    run.AddPipes(997);
    // AddPipes writes to the project and not to the window, so the rows have to be reloaded before
    // the tool is used.
    w.ReloadRows();
    run.dialogs.queueMessage(MsgResult::No);
    w.DispatchTool("ToolAddPipe");
    // A page has six rows, so the last one that fits starts at pipe 995, whose first node is 9950.
    // Pipe 998 is then on row 998 - 995 + 1 = 4.
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, 1).Text(), "9950");
    EXPECT_EQ(w.CurrentPipeNumber, 998);
    EXPECT_EQ(w.form().ActiveControl(), &w.Box(RowBox::BNodeNumber, 4));
}

TEST(PipeTools, MarkInflowNodeChecksTheKFactorFirst)
{
    WindowRun run;
    run.AddPipes(3);
    // A K-factor of 5.6 makes node 10 a sprinkler, which cannot be the inflow node.
    run.project.PipeDataRows[1].BegKFactor = "5.6";
    auto& w = run.Open();
    w.Box(RowBox::BNodeNumber, 1).SetFocus();
    Pump();
    w.DispatchTool("ToolMarkInflowNode");
    EXPECT_EQ(run.dialogs.last().text,
              "Inflow Node can not be a Sprinkler Node. Specify a zero K-Factor for this node if you want this node "
              "to be the inflow node or choose another node as the inflow node.");
    EXPECT_EQ(run.dialogs.last().title, "Input Data Error");
    EXPECT_EQ(run.project.PipeDataRows[1].BegIsInflow, 0);

    // Dflt does not count as a sprinkler's K-factor, so the mark is accepted, and the tool
    // replaces the word with 0 in the record and in the box.
    run.project.PipeDataRows[1].BegKFactor = "Dflt";
    // The record was changed directly, so the page is refilled to keep the box in step with it.
    w.RefillPage();
    w.Box(RowBox::BNodeNumber, 1).SetFocus();
    Pump();
    run.dialogs.clearRecords();
    w.DispatchTool("ToolMarkInflowNode");
    EXPECT_TRUE(run.dialogs.records().empty());
    EXPECT_EQ(run.project.PipeDataRows[1].BegIsInflow, 1);
    EXPECT_EQ(run.project.PipeDataRows[1].BegKFactor.trimmed(), "0");
    EXPECT_EQ(w.Box(RowBox::KFactBNode, 1).Text(), "0");
    // The inflow node's number is kept in two places, and marking has to set both.
    EXPECT_EQ(run.project.RealFirstInflowNodeNumber, 10);
    EXPECT_EQ(run.project.CalculationData.InflowNodes[0], 10);

    // Node 20 meets two active pipes: the single-pipe check refuses it. Leaving
    // the beginning box for the end box would mean the beginning (its number is
    // remembered and tested first), so the end box is left once before.
    w.Box(RowBox::ENodeNumber, 1).SetFocus();
    Pump();
    w.Box(RowBox::EElevation, 1).SetFocus();
    Pump();
    w.Box(RowBox::ENodeNumber, 1).SetFocus();
    Pump();
    w.DispatchTool("ToolMarkInflowNode");
    ASSERT_FALSE(run.dialogs.records().empty());
    EXPECT_EQ(run.dialogs.last().text, "Inflow node should only have one pipe section connected to it.");
    // The refused attempt on node 20 must not take away the mark already set on node 10.
    EXPECT_EQ(run.project.PipeDataRows[1].BegIsInflow, 1);

    w.Box(RowBox::BNodeNumber, 1).SetFocus();
    Pump();
    w.DispatchTool("ToolUnmarkInflowNode");
    EXPECT_EQ(run.project.PipeDataRows[1].BegIsInflow, 0);
    // Zero stands for no inflow node, so unmarking resets the number as well as the row's mark.
    EXPECT_EQ(run.project.RealFirstInflowNodeNumber, 0);
}

TEST(CpldDialogTest, LimitsApplyToTypedCharacters)
{
    WindowRun run;
    testing::EnsureApplication();
    CpldDialog dialog(run.screen, run.project, run.state);
    dialog.Show();
    Pump();
    EXPECT_EQ(dialog.NameBox().Text(), "Alarm Check Valve");
    // Pairs a box with the number of characters it may hold, so the three boxes go through the
    // same steps.
    struct Case {
        forms::TextBox* box;
        int limit;
    };
    for (const Case& c : {Case{&dialog.NameBox(), 30}, Case{&dialog.LongBox(), 10}, Case{&dialog.ShortBox(), 4}}) {
        // The box is filled exactly to its limit with the caret at the end, so the next character
        // is the first one too many.
        c.box->setText(std::string(static_cast<std::size_t>(c.limit), 'x'));
        c.box->setSelStart(c.limit);
        int key = 'y';
        // The handler takes the key by reference and refuses it by setting it to 0; an accepted
        // key comes back unchanged.
        c.box->KeyPress(key);
        EXPECT_EQ(key, 0) << c.limit + 1 << "th character";
        c.box->setSelStart(0);
        // With one character selected, the typed one takes its place and the length stays at the
        // limit, so the key must pass.
        c.box->setSelLength(1);
        key = 'y';
        c.box->KeyPress(key);
        EXPECT_EQ(key, 'y') << "a selection counts as replaced";
        c.box->SelectAll();
        // Pasting does not go through KeyPress, so the limit has to hold there too: of the limit
        // plus 5 characters, the first ones up to the limit stay.
        c.box->paste(std::string(static_cast<std::size_t>(c.limit + 5), 'z'));
        EXPECT_EQ(c.box->Text(), std::string(static_cast<std::size_t>(c.limit), 'z')) << "pasted text is cut";
    }
    run.state.InputsChanged = 0;
    // 8 is Backspace. Handling this key alone must not mark the inputs as changed, which is why
    // the flag is cleared just before.
    int back = 8;
    dialog.NameBox().KeyPress(back);
    EXPECT_EQ(run.state.InputsChanged, 0);
    // Apply trims the text before storing it, so the spaces around the word are lost.
    dialog.LongBox().setText("  Long  ");
    dialog.ApplyButton().doClick();
    EXPECT_EQ(run.project.CpldLongAbbreviation, "Long");
    // Cancel does not take back what Apply has already stored.
    dialog.CancelButton().doClick();
    EXPECT_EQ(run.project.CpldLongAbbreviation, "Long");
}

}  // namespace
}  // namespace quella::pipedata
