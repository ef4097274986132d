#include <gtest/gtest.h>

#include "pipedata/window_fixture.h"

namespace quella::pipedata {
namespace {

using testing::Pump;
using testing::WindowRun;

constexpr int kUp = 38, kDown = 40, kPageDown = 34;

struct KeysRun : WindowRun {
    KeysRun()
    {
        AddPipes(30);
        Open();
    }
    // The page from `first`, the focus in `box` of `row`.
    void Show(int first, int row, RowBox box)
    {
        window->PipeScrollBar().setValue(first);
        window->Box(box, row).SetFocus();
        Pump();
        window->CurrentRow = row;
        window->CurrentPipeNumber = first + row - 1;
        window->SyncPipeScrollBar();
    }
    int Key(int code, int shift = 0)
    {
        window->OnFormKeyDown(code, shift);
        Pump();
        return code;
    }
    std::string FirstNode(int row) { return window->Box(RowBox::BNodeNumber, row).Text(); }
};

TEST(PipeDataKeys, UpFromTheFirstRowScrollsBackOnePipe)
{
    KeysRun run;
    auto& w = *run.window;
    run.Show(7, 1, RowBox::BNodeNumber);
    EXPECT_EQ(run.FirstNode(1), "70");
    EXPECT_EQ(run.Key(kUp), 0) << "the move swallows the key";
    EXPECT_EQ(run.FirstNode(1), "60") << "row 1 shows pipe 6";
    EXPECT_EQ(run.FirstNode(2), "70");
    EXPECT_EQ(w.CurrentPipeNumber, 6);
    EXPECT_EQ(w.CurrentRow, 1);
    EXPECT_EQ(w.form().ActiveControl(), &w.Box(RowBox::ENodeNumber, 1));
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Data: Pipe 6 of 1000   30 Pipes Defined");
    EXPECT_EQ(w.PipeScrollBar().Value(), 6);
}

TEST(PipeDataKeys, DownFromTheLastRowScrollsOnOnePipe)
{
    KeysRun run;
    auto& w = *run.window;
    run.Show(7, 6, RowBox::ENodeNumber);
    EXPECT_EQ(run.Key(kDown), 0);
    for (int r = 1; r <= 6; ++r) EXPECT_EQ(run.FirstNode(r), std::to_string((7 + r) * 10)) << r;
    EXPECT_EQ(w.CurrentPipeNumber, 13);
    EXPECT_EQ(w.form().ActiveControl(), &w.Box(RowBox::BNodeNumber, 6));
}

TEST(PipeDataKeys, PageDownUpAtTheFirstPipeAndShiftedKeys)
{
    KeysRun run;
    auto& w = *run.window;
    run.Show(1, 2, RowBox::BElevation);
    run.Key(kPageDown);
    EXPECT_EQ(run.FirstNode(1), "70");
    EXPECT_EQ(run.FirstNode(6), "120");
    EXPECT_EQ(w.CurrentPipeNumber, 7);
    EXPECT_EQ(w.form().ActiveControl(), &w.Box(RowBox::BNodeNumber, 1));

    run.Show(1, 1, RowBox::BNodeNumber);
    EXPECT_EQ(run.Key(kUp), 0) << "Up at pipe 1 is swallowed";
    EXPECT_EQ(w.CurrentPipeNumber, 1);
    EXPECT_EQ(run.FirstNode(1), "10");
    EXPECT_EQ(run.Key(kDown, 1), kDown) << "Shift+Down is no focus key";
    EXPECT_EQ(w.form().ActiveControl(), &w.Box(RowBox::BNodeNumber, 1));
}

TEST(PipeDataKeys, EnterWalksTheRowAndTheScrollBarPages)
{
    KeysRun run;
    auto& w = *run.window;
    run.Show(1, 3, RowBox::BNodeNumber);
    run.Key(13);
    EXPECT_EQ(w.form().ActiveControl(), &w.Box(RowBox::ENodeNumber, 3));
    w.PipeScrollBar().setValue(996);
    EXPECT_EQ(run.FirstNode(1), "");
    EXPECT_EQ(w.CurrentPipeNumber, 996);
    EXPECT_EQ(w.CurrentRow, 2) << "the last page ends with pipe 1000";
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Data: Pipe 996 of 1000   30 Pipes Defined");
}

}  // namespace
}  // namespace quella::pipedata
