/*
 * Drives the pipe data window by its key handler and checks where the page, the current pipe and
 * the focus end up. KeysRun opens a window on 30 pipes; Show brings page, focus and current row
 * into a known state, and Key then hands a code straight to the form's handler and returns what is
 * left of it. Show has to run before a key sequence, because the moves start from the row and pipe
 * it sets. The last two tests call the window's helper methods directly.
 */
#include <gtest/gtest.h>

#include "pipedata/window_fixture.h"

namespace quella::pipedata {
namespace {

using testing::Pump;
using testing::WindowRun;

// The handler takes these numeric codes, not Qt::Key values. Enter is passed as a plain 13 further
// down.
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
        // Set after Pump, so that focus events already handled cannot overwrite them. Page 7 with
        // row 6 makes pipe 7 + 6 - 1 = 12 current.
        window->CurrentRow = row;
        window->CurrentPipeNumber = first + row - 1;
        window->SyncPipeScrollBar();
    }
    // The handler takes the code by reference and sets it to 0 when it has used the key up. An
    // unchanged code means that the key was left alone.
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
    // Up enters the row from below, so the focus lands on its end line and not on the beginning
    // line it came from.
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
    // The page now starts at pipe 8, so row 1 shows node 80 and row 6 shows node 130.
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
    // With six rows the last page starts at pipe 995, so pipe 996 stands in row 2 and row 1 shows
    // the undefined pipe 995.
    w.PipeScrollBar().setValue(996);
    EXPECT_EQ(run.FirstNode(1), "");
    EXPECT_EQ(w.CurrentPipeNumber, 996);
    EXPECT_EQ(w.CurrentRow, 2) << "the last page ends with pipe 1000";
    EXPECT_EQ(w.form().Caption(), "Enter/Edit Pipe Data: Pipe 996 of 1000   30 Pipes Defined");
}

// The row fields by name: each field's node end, the same in every row, and the
// focus moved into the same field of the row above or below the current row.
TEST(PipeDataKeys, RowFieldsKnowTheirNodeEndAndMoveToTheAdjacentRow)
{
    KeysRun run;
    auto& w = *run.window;
    const std::pair<RowBox, int> sides[] = {
        {RowBox::BNodeNumber, 1}, {RowBox::PipeDiameter, 1}, {RowBox::StandardFittings, 1}, {RowBox::ENodeNumber, 2},
        {RowBox::PipeLength, 2},  {RowBox::PipeType, 2},     {RowBox::EquivLength, 0}};
    for (const auto& [box, side] : sides)
        for (int row : {1, 4}) EXPECT_EQ(w.GetNodeSideOfControl(w.Box(box, row)), side) << BoxName(box) << row;
    EXPECT_EQ(w.GetNodeSideOfControl(w.PipeScrollBar()), 0);

    struct Move {
        const char* direction;
        int focusedRow;  // the row whose field is given; the move counts from CurrentRow (3)
        int expectedRow;
    };
    // Case and outer blanks do not matter, and other words leave the focus alone. The fourth case
    // passes a box of row 5, yet the focus goes to 3 + 1 = 4.
    const Move moves[] = {{"DOWN", 3, 4}, {" down ", 3, 4}, {"Up", 3, 2}, {"DOWN", 5, 4}, {"Left", 3, 3}, {"", 3, 3}};
    for (const Move& m : moves) {
        run.Show(1, 3, RowBox::PipeLength);
        w.MoveFocusToAdjacentRow(w.Box(RowBox::PipeLength, m.focusedRow), m.direction);
        Pump();
        EXPECT_EQ(w.form().ActiveControl(), &w.Box(RowBox::PipeLength, m.expectedRow)) << '"' << m.direction << '"';
    }
    run.Show(1, 3, RowBox::PipeLength);
    w.MoveFocusToAdjacentRow(w.PipeScrollBar(), "DOWN");
    EXPECT_EQ(w.form().ActiveControl(), &w.Box(RowBox::PipeLength, 3)) << "not a row field";
}

// The device materials, by their letters alone.
TEST(PipeDataKeys, DeviceMaterialsAreTheFiveLetters)
{
    for (const char* device : {"P", "M", "B", "S", "A"}) EXPECT_TRUE(PipeDataWindow::IsCPLDOrPump(device)) << device;
    // The match is exact: a small letter or a second letter is refused.
    for (const char* other : {"", "1", "p", "X", "PM"}) EXPECT_FALSE(PipeDataWindow::IsCPLDOrPump(other)) << other;
}

}  // namespace
}  // namespace quella::pipedata
