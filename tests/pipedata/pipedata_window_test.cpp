/*
 * Covers the window as a whole: caption, tabs, paging, reopening, command words, heading texts and
 * the links to other windows. The tests set up a WindowRun, open the window and read the outcome
 * from its controls, the shared state or the project records. Data goes both ways through those
 * records: text put into a box is stored at once, while a change made directly in a record is
 * brought into the boxes by a reload.
 */
#include <gtest/gtest.h>

#include "pipedata/window_fixture.h"
#include "services/fire_pump_link.h"

namespace quella::pipedata {
namespace {

using testing::WindowRun;

TEST(PipeDataWindowFrame, NewProjectCaptionAndTabsLeaveInputsChanged)
{
    WindowRun run;
    // Cleared before Open, so that a mark set by opening the window or by switching tabs would
    // show.
    run.state.InputsChanged = 0;
    auto& w = run.Open();
    EXPECT_TRUE(w.IsOpen());
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Data: Pipe 1 of 1000   0 Pipes Defined");
    EXPECT_EQ(run.state.InputsChanged, 0);
    w.SwitchTab(2);
    // The pipe number belongs to the first tab; on the other two the caption keeps just the count.
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Data:    0 Pipes Defined");
    w.SwitchTab(1);
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Data:    0 Pipes Defined");
    w.SwitchTab(0);
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Data: Pipe 1 of 1000   0 Pipes Defined");
    EXPECT_EQ(w.RowsPerPage(), 6);
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, 6).Visible(), true);
}

TEST(PipeDataWindowFrame, RowsPerPageAreClampedAndTheWindowReopensWhereItWas)
{
    WindowRun run(0, 20);
    run.AddPipes(30);
    auto& w = run.Open();
    EXPECT_EQ(w.RowsPerPage(), 12);
    w.PipeScrollBar().setValue(20);
    EXPECT_EQ(w.CurrentPipeNumber, 20);
    w.Close();
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(run.writes, 1) << "closing writes the working copy";
    run.Open();
    // w is still the window that was closed, since opening again uses the same object. The pipe is
    // what it remembers, so the box is looked up through CurrentRow and not through a fixed row.
    EXPECT_EQ(w.CurrentPipeNumber, 20);
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, w.CurrentRow).Text(), "200");
}

TEST(PipeDataWindowRows, TypingStoresAndUpperCases)
{
    WindowRun run;
    run.AddPipes(3);
    auto& w = run.Open();
    w.Box(RowBox::BSprinklerGroup, 2).setText("ab");
    EXPECT_EQ(run.project.PipeDataRows[2].BegAreaGroup.trimmed(), "AB");
    // The key goes in by reference, which lets the handler replace the small letter by its
    // capital.
    int key = 'm';
    w.OnFormKeyPress(key);
    EXPECT_EQ(key, 'M');
    // Leading zeros are dropped before the store, so 007 and 7 name the same node.
    w.Box(RowBox::BNodeNumber, 1).setText("007");
    EXPECT_EQ(run.project.PipeDataRows[1].BegNode, "7");
    EXPECT_EQ(run.state.InputsChanged, -1);
}

TEST(PipeDataWindowMailbox, WordsAreExact)
{
    WindowRun run;
    auto& w = run.Open();
    // A different case or a trailing blank makes another word, so neither of these two writes
    // anything.
    w.SendCommand("put");
    w.SendCommand("Put ");
    EXPECT_EQ(run.writes, 0);
    w.SendCommand("Put");
    EXPECT_EQ(run.writes, 1);
    EXPECT_EQ(w.LastCommand(), "Put");
}

}  // namespace
}  // namespace quella::pipedata

namespace quella::pipedata {
namespace {

TEST(PipeDataWindowFrame, HoseProjectsRelabelTheHeadings)
{
    WindowRun run;
    run.project.SystemData.PrimaryTypeOfDischarge = "Hose";
    auto& w = run.Open();
    EXPECT_EQ(w.HeadingLabel(6).Caption(), "Node");
    EXPECT_EQ(w.HeadingLabel(7).Caption(), "Flow");
    EXPECT_EQ(w.HeadingLabel(11).Caption(), "Fixed");
    // The wording can be switched while the window is open, although the project's own discharge
    // type is still Hose.
    w.SetDischargeWording(false);
    EXPECT_EQ(w.HeadingLabel(6).Caption(), "Sprk");
    EXPECT_EQ(w.HeadingLabel(11).Caption(), "NSprk");
}

}  // namespace
}  // namespace quella::pipedata

namespace quella::pipedata {
namespace {

TEST(PipeDataWindowFrame, GlobalEditStepsReloadFromTheFirstPipe)
{
    WindowRun run;
    run.AddPipes(30);
    auto& w = run.Open();
    w.PipeScrollBar().setValue(20);
    GlobalEditHost& host = w;
    EXPECT_FALSE(host.IsLoading());
    // The record changes without the window taking part. ReloadRows fetches the new text and also
    // returns from pipe 20 to pipe 1.
    run.project.PipeDataRows[1].BegNode = "11";
    host.ReloadRows();
    EXPECT_EQ(w.CurrentPipeNumber, 1);
    EXPECT_EQ(w.PipeScrollBar().Value(), 1);
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, 1).Text(), "11");

    // A builder's creation reloads at the next switch to the rows.
    w.PipeScrollBar().setValue(20);
    run.project.PipeDataRows[1].BegNode = "12";
    w.SwitchTab(2);
    // Set while another tab is shown, the flag waits for the switch to tab 0, which reloads the
    // rows and clears it.
    w.TreeCreated = true;
    w.SwitchTab(0);
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, 1).Text(), "12");
    EXPECT_FALSE(w.TreeCreated);
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Data: Pipe 1 of 1000   30 Pipes Defined");
}

TEST(PipeDataWindowFrame, TheFirePumpKeepsTheFocusWhileItIsOpen)
{
    WindowRun run;
    // Plays an open fire pump window and counts how often it is brought to the front.
    struct Pump final : FirePumpLink {
        bool open = true;
        int fronted = 0;
        void OpenForPumpRow() override {}
        bool IsFirePumpWindowOpen() const override { return open; }
        void FrontFirePumpWindow() override { ++fronted; }
    } pump;
    auto& w = run.Open();
    w.SetFirePumpLink(&pump);
    w.form().Activate();
    EXPECT_EQ(pump.fronted, 1);
    EXPECT_EQ(w.FirePump(), &pump);
}

}  // namespace
}  // namespace quella::pipedata
