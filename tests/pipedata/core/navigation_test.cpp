/*
 * Checks where a key press takes the focus on a page of pipe rows. At builds one input, a test
 * adjusts its materials or loss flag where they matter, and RowNavigationTarget turns it into an
 * action, a scroll amount, a box and a row, compared as one value. Page scrolling and the partner
 * lookup of the global edit boxes are tested on plain arguments.
 */
#include <gtest/gtest.h>

#include "pipedata/core/navigation.h"

namespace quella::pipedata {
namespace {

// The row is the place on the page and the pipe is the number shown there, so row 6 with pipe 12
// means a page of pipes 7 to 12. Nothing here checks that the two agree.
NavigationInput At(RowBox box, Direction d, int row, int pipe, int rows = 6)
{
    NavigationInput in;
    in.box = box;
    in.direction = d;
    in.row = row;
    in.pipe = pipe;
    in.rows = rows;
    in.side = NodeSideOfBox(box) == 2 ? 2 : 1;
    in.materials = {"1", "1", "1"};
    return in;
}

TEST(RowNavigation, EdgeRowsScrollOrStop)
{
    using A = NavigationAction;
    struct Case {
        const char* what;
        NavigationInput in;
        NavigationTarget expected;
    };
    // Each target reads as action, scroll, box, row. Up from pipe 7 in row 1 scrolls by -1, which
    // puts pipe 6 in row 1, so the row stays 1 while the pipe changes.
    const Case cases[] = {
        {"Up from row 1's beginning node, pipe 7",
         At(RowBox::BNodeNumber, Direction::Up, 1, 7),
         {A::Move, -1, RowBox::ENodeNumber, 1}},
        {"Up at pipe 1 is swallowed", At(RowBox::BNodeNumber, Direction::Up, 1, 1), {A::Swallow, 0}},
        {"Up in row 1's pipe type at pipe 1", At(RowBox::PipeType, Direction::Up, 1, 1), {A::Swallow, 0}},
        {"Up in row 1's end node stays in the row",
         At(RowBox::ENodeNumber, Direction::Up, 1, 7),
         {A::Move, 0, RowBox::BNodeNumber, 1}},
        {"Down in row 6's end node, pipe 12",
         At(RowBox::ENodeNumber, Direction::Down, 6, 12),
         {A::Move, 1, RowBox::BNodeNumber, 6}},
        {"Down in the last row at pipe 1000", At(RowBox::ENodeNumber, Direction::Down, 6, 1000), {A::Swallow, 0}},
        {"Enter in an end box at pipe 1000", At(RowBox::EElevation, Direction::Enter, 6, 1000), {A::Swallow, 0}},
        {"Enter in the last pipe type",
         At(RowBox::PipeType, Direction::Enter, 6, 12),
         {A::Move, 1, RowBox::BNodeNumber, 6}},
        {"Enter walks the row", At(RowBox::BElevation, Direction::Enter, 3, 3), {A::Move, 0, RowBox::EElevation, 3}},
        {"Right from the fittings to the beginning node",
         At(RowBox::StandardFittings, Direction::Right, 2, 2),
         {A::Move, 0, RowBox::BNodeNumber, 2}},
        {"the equivalent length moves nothing", At(RowBox::EquivLength, Direction::Enter, 2, 2), {A::PassKey, 0}},
    };
    for (const Case& c : cases) EXPECT_EQ(RowNavigationTarget(c.in), c.expected) << c.what;
}

TEST(RowNavigation, MaterialsDecideTheDeviceMoves)
{
    // Index 1 of the materials is the row's own pipe, index 0 the one above and index 2 the one
    // below.
    auto in = At(RowBox::PipeMaterial, Direction::Down, 6, 12);
    in.materials[1] = "M";
    in.lossEnabled = true;
    EXPECT_EQ(RowNavigationTarget(in), (NavigationTarget{NavigationAction::Move, 0, RowBox::MeterLoss, 6}));
    in.materials[1] = "4";
    in.lossEnabled = false;
    EXPECT_EQ(RowNavigationTarget(in), (NavigationTarget{NavigationAction::Move, 1, RowBox::PipeMaterial, 6}));

    auto up = At(RowBox::PipeDiameter, Direction::Up, 3, 3);
    up.materials[0] = "B";
    EXPECT_EQ(RowNavigationTarget(up).box, RowBox::MeterLoss);
    up.materials[0] = "";
    EXPECT_EQ(RowNavigationTarget(up).box, RowBox::PipeLength);
    EXPECT_EQ(RowNavigationTarget(up).row, 2);

    // Down in the last row's length when the next pipe has no material:
    // the rows scroll, nothing moves and the key goes on.
    auto down = At(RowBox::PipeLength, Direction::Down, 6, 12);
    down.materials[2] = "";
    EXPECT_EQ(RowNavigationTarget(down), (NavigationTarget{NavigationAction::PassKey, 1, RowBox::BNodeNumber, 5}));
}

TEST(PageKeys, ScrollValue)
{
    // The first pipe on the page is pipe - row + 1; a page is added or taken off and the result is
    // held within 1 to 1000. Pipe 20 in row 2 gives 19 - 6 = 13, and pipe 997 in row 1 gives 1003,
    // held at 1000.
    EXPECT_EQ(PageScrollValue(false, 2, 2, 6), 7);
    EXPECT_EQ(PageScrollValue(true, 3, 3, 6), 1);
    EXPECT_EQ(PageScrollValue(false, 997, 1, 6), 1000);
    EXPECT_EQ(PageScrollValue(true, 1, 1, 6), 1);
    EXPECT_EQ(PageScrollValue(true, 20, 2, 6), 13);
}

TEST(GlobalEditKeys, RangeBoxesLeadToTheirPartner)
{
    EXPECT_EQ(GlobalEditPartner("txtGlobalEditNodeNodeFrom"), "txtGlobalEditNodeNodeTo");
    EXPECT_EQ(GlobalEditPartner("txtGlobalEditPipeNodeTo"), "txtGlobalEditPipeNodeFrom");
    EXPECT_EQ(GlobalEditPartner("txtGlobalNewKFactor"), "");
}

}  // namespace
}  // namespace quella::pipedata
