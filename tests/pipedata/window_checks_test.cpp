// The window's paging, caption, scroll bar and inflow operations held against
// the network rules' edge cases: the page geometry, scrolling within and off
// the page, the pipe count, the default K-factor label and the inflow mark.
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include "pipedata/window_fixture.h"

namespace quella::pipedata {
namespace {

using testing::Pump;
using testing::WindowRun;

double ViewHeight(PipeDataWindow& w)
{
    const forms::Control* view = w.form().findControl("View");
    return view ? view->Height() : 0;
}

TEST(WindowChecksGeometry, ScrollBarAndViewFollowTheRowsPerPage)
{
    {
        WindowRun run(0, 6);
        auto& w = run.Open();
        EXPECT_DOUBLE_EQ(w.PipeScrollBar().Height(), 4680);
        EXPECT_DOUBLE_EQ(ViewHeight(w), 6345);
        EXPECT_EQ(w.PipeScrollBar().Min(), 1);
        EXPECT_EQ(w.PipeScrollBar().Max(), 1000);
    }
    {
        WindowRun run(0, 12);
        auto& w = run.Open();
        EXPECT_DOUBLE_EQ(w.Box(RowBox::BNodeNumber, 12).Top(), 9645);
        EXPECT_DOUBLE_EQ(w.PipeScrollBar().Height(), 9540);
        EXPECT_DOUBLE_EQ(ViewHeight(w), 11205);
    }
    for (const auto& [stored, rows] : {std::pair{20, 12}, std::pair{0, 3}}) {
        WindowRun run(0, stored);
        auto& w = run.Open();
        EXPECT_EQ(w.RowsPerPage(), rows) << stored;
    }
}

TEST(WindowChecksScroll, WithinThePageOffItAndAtTheEnd)
{
    WindowRun run;
    run.AddPipes(30);
    auto& w = run.Open();
    static_cast<void>(QTest::qWaitForWindowActive(w.form().widget()));
    w.PipeScrollBar().setValue(8);
    Pump();
    w.Box(RowBox::BElevation, 3).SetFocus();
    Pump();
    ASSERT_EQ(w.CurrentPipeNumber, 10);
    ASSERT_EQ(w.CurrentRow, 3);
    // Within the page: no row is refilled, the column of the focus is kept.
    w.Box(RowBox::BNodeNumber, 5).setText("");  // what a refill would put back
    run.project.PipeDataRows[12].BegNode = "120";
    w.PipeScrollBar().setValue(11);
    Pump();
    EXPECT_EQ(w.CurrentRow, 4);
    EXPECT_EQ(w.CurrentPipeNumber, 11);
    EXPECT_TRUE(w.Box(RowBox::BElevation, 4).hasFocus());
    EXPECT_EQ(w.Box(RowBox::BNodeNumber, 5).Text(), "");
    w.PipeScrollBar().setValue(14);
    Pump();
    EXPECT_EQ(w.PipeOfRow(1), 14);
    EXPECT_EQ(w.PipeOfRow(6), 19);
    EXPECT_TRUE(w.Box(RowBox::BNodeNumber, 1).hasFocus());
    w.PipeScrollBar().setValue(996);
    Pump();
    EXPECT_EQ(w.PipeOfRow(1), 995);
    EXPECT_EQ(w.PipeOfRow(6), 1000);
    EXPECT_EQ(w.CurrentRow, 2);
    EXPECT_TRUE(w.Box(RowBox::BNodeNumber, 2).hasFocus());
    // Dragging shows the pipe the thumb points at; letting go pages there.
    auto* bar = qobject_cast<QScrollBar*>(w.PipeScrollBar().widget());
    ASSERT_NE(bar, nullptr);
    bar->setSliderDown(true);
    bar->setValue(500);
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Data: Pipe 500 of 1000");
    bar->setSliderDown(false);
    Pump();
    EXPECT_EQ(w.PipeOfRow(1), 500);
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Data: Pipe 500 of 1000   30 Pipes Defined");
}

TEST(WindowChecksCaption, HighestUsedSlotAndTheDefaultKFactor)
{
    WindowRun run;
    for (int slot : {1, 2, 5}) {
        run.project.PipeDataRows[slot].BegNode = std::to_string(slot);
        run.project.PipeDataRows[slot].EndNode = std::to_string(slot + 1);
    }
    run.project.PipeDataRows[7].BegNode = "7";  // one node: not a pipe
    run.project.SystemData.DefaultKFactor = 80.63f;
    auto& w = run.Open();
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Data: Pipe 1 of 1000   5 Pipes Defined");
    EXPECT_EQ(w.DefaultKFactorLabel().Caption(), "Dflt=80.6");
    run.project.SystemData.DefaultKFactor = 80.04f;
    w.UpdateEEPipeDataFormCaption();
    EXPECT_EQ(w.DefaultKFactorLabel().Caption(), "Dflt=80");
    run.project.SystemData.DefaultKFactor = 5.6f;
    w.UpdateEEPipeDataFormCaption();
    EXPECT_EQ(w.DefaultKFactorLabel().Caption(), "Dflt=5.6");
}

class InflowChecks : public ::testing::Test {
protected:
    WindowRun run;
    PipeDataWindow* w = nullptr;
    void SetUp() override
    {
        run.AddPipes(6);                             // 10-20 ... 60-70
        run.project.PipeDataRows[3].EndNode = "45";  // an end on one pipe only
        w = &run.Open();
        static_cast<void>(QTest::qWaitForWindowActive(w->form().widget()));
    }
    void FocusAndMark(RowBox b, int row)
    {
        w->Box(b, row).SetFocus();
        Pump();
        w->DispatchTool("ToolMarkInflowNode");
        Pump();
    }
    int Flags() const
    {
        int n = 0;
        for (int p = 1; p <= MaxPipes; ++p)
            n += run.project.PipeDataRows[p].BegIsInflow + run.project.PipeDataRows[p].EndIsInflow;
        return n;
    }
};

TEST_F(InflowChecks, MarkingAnEndNodeFlagsOnlyItsRecord)
{
    run.project.PipeDataRows[6].EndIsInflow = 1;  // an old mark elsewhere
    FocusAndMark(RowBox::ENodeNumber, 3);
    EXPECT_EQ(run.project.PipeDataRows[3].EndIsInflow, 1);
    EXPECT_EQ(Flags(), 1);
    EXPECT_EQ(run.project.RealFirstInflowNodeNumber, 45);
    EXPECT_EQ(run.project.CalculationData.InflowNodes[0], 45);
    // Unmark clears the flag and both numbers.
    w->Box(RowBox::ENodeNumber, 3).SetFocus();
    Pump();
    w->DispatchTool("ToolUnmarkInflowNode");
    EXPECT_EQ(Flags(), 0);
    EXPECT_EQ(run.project.RealFirstInflowNodeNumber, 0);
    EXPECT_EQ(run.project.CalculationData.InflowNodes[0], 0);
}

TEST_F(InflowChecks, ANodeOnTwoActivePipesIsRefusedEvenBehindABlankRecord)
{
    run.project.PipeDataRows[9].BegNode = "010";  // behind the blank records 7 and 8
    run.project.PipeDataRows[9].EndNode = "99";
    run.project.PipeDataRows[9].Active = -1;
    FocusAndMark(RowBox::BNodeNumber, 1);
    ASSERT_FALSE(run.dialogs.messageTexts().empty());
    EXPECT_EQ(run.dialogs.messageTexts().back(), "Inflow node should only have one pipe section connected to it.");
    EXPECT_EQ(Flags(), 0);
}

TEST_F(InflowChecks, AMarkWithNoEndMeantKeepsTheOldMark)
{
    FocusAndMark(RowBox::ENodeNumber, 3);
    ASSERT_EQ(run.project.PipeDataRows[3].EndIsInflow, 1);
    w->LastBegNodeLeft = w->LastEndNodeLeft = 0;
    FocusAndMark(RowBox::BElevation, 4);
    EXPECT_EQ(run.project.PipeDataRows[3].EndIsInflow, 1);
    EXPECT_EQ(Flags(), 1);
    EXPECT_EQ(run.project.RealFirstInflowNodeNumber, 45);
}

}  // namespace
}  // namespace quella::pipedata

namespace quella::pipedata {
namespace {

TEST(WindowChecksInflowWarning, OnlyWhenTheActivationLeavesForAnotherProgramWindow)
{
    WindowRun run;
    run.AddPipes(2);
    bool leaving = false;
    PipeDataContext c = run.Context();
    c.links.leftForAnotherWindow = [&leaving] { return leaving; };
    run.window = std::make_unique<PipeDataWindow>(c);
    auto& w = run.Open();
    w.form().Deactivate();  // a help window or message box of this window took the activation
    EXPECT_TRUE(run.dialogs.messageTexts().empty());
    leaving = true;
    w.form().Deactivate();
    ASSERT_EQ(run.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(run.dialogs.messageTexts()[0], "No Inflow Node Has Been Specified.");
    EXPECT_EQ(run.dialogs.records()[0].icon, MessageIcon::Information);  // it tells, it asks nothing
    run.project.PipeDataRows[2].EndIsInflow = 1;
    w.form().Deactivate();
    EXPECT_EQ(run.dialogs.messageTexts().size(), 1u);
}

TEST(WindowChecksInflowWarning, ToldOnceForTheWindowTheActivationWentTo)
{
    WindowRun run;
    run.AddPipes(2);
    PipeDataContext c = run.Context();
    c.links.leftForAnotherWindow = [] { return true; };
    run.window = std::make_unique<PipeDataWindow>(c);
    auto& w = run.Open();
    forms::Form calculation(run.screen, "frmCalculation");
    forms::Form project(run.screen, "frmProject");
    auto leaveFor = [&](forms::Form& other) {
        run.screen.formActivated(&w.form());
        run.screen.formActivated(&other);
    };
    // The pipe data window takes the focus back after the warning; the window it left for
    // taking it again must not bring the warning back, or neither window could be used.
    leaveFor(calculation);
    leaveFor(calculation);
    leaveFor(calculation);
    ASSERT_EQ(run.dialogs.messageTexts().size(), 1u);
    EXPECT_EQ(run.dialogs.messageTexts()[0], "No Inflow Node Has Been Specified.");
    leaveFor(project);  // another window is told again
    EXPECT_EQ(run.dialogs.messageTexts().size(), 2u);
    leaveFor(calculation);
    EXPECT_EQ(run.dialogs.messageTexts().size(), 3u);
}

}  // namespace
}  // namespace quella::pipedata
