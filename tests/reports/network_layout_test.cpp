/*
 * Checks the drawing plans that LayoutTree and LayoutGrid make from builder records, the refusals
 * given for unusable records, and the page ComposeLayoutPage draws from a plan. Tree and Grid
 * build valid records, and each test varies the few values it is about. Positions in a plan are
 * small drawing units around a centre line at 260, while the page uses units 15 times finer. Two
 * rules run through the expected values: spans are rounded up to whole ones, and nodes cut by a
 * display limit still use up their numbers.
 */
#include "reports/network_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quella::reports {
namespace {

// The right side defaults to 10 long, first sprinkler at 1, spacing 4, which gives four nodes, so
// tests of the left side can leave it out. The maximum spacings are not set here; tests that need
// one set it on the returned record.
TreeBuilderRecord Tree(float lc, float sb, float left, float leftFirst, float leftSpacing, float right = 10,
                       float rightFirst = 1, float rightSpacing = 4)
{
    TreeBuilderRecord r;
    r.NumberingIncrement = 1;
    r.SourceNode = 1;
    r.CrossMainLength = lc;
    r.BranchLineSpacing = sb;
    r.LeftBranchLength = left;
    r.LeftFirstSprinklerDistance = leftFirst;
    r.LeftSprinklerSpacing = leftSpacing;
    r.RightBranchLength = right;
    r.RightFirstSprinklerDistance = rightFirst;
    r.RightSprinklerSpacing = rightSpacing;
    return r;
}

// The source entry point equals the distance from perimeter to first sprinkler, so the feed lies
// level with head 1. The end main of such a grid is 5 + 10 * (heads - 1) + 5 long, 100 for ten
// heads.
GridBuilderRecord Grid(int heads, int branches)
{
    GridBuilderRecord r;
    r.NumberingIncrement = 1;
    r.SourceNode = 1;
    r.SourceEntryPoint = 5;
    r.FirstBranchDistance = 10;
    r.BranchLineSpacing = 10;
    r.BranchLineCount = static_cast<std::int16_t>(branches);
    r.PerimeterToFirstSprinkler = 5;
    r.SprinklerSpacing = 10;
    r.SprinklersPerBranch = static_cast<std::int16_t>(heads);
    r.LastSprinklerToPerimeter = 5;
    return r;
}

// Keeps the order of the nodes; on a left side that runs from the cross main outwards, so the tops
// fall.
std::vector<double> Tops(const std::vector<LayoutNode>& nodes)
{
    std::vector<double> tops;
    for (const LayoutNode& n : nodes) tops.push_back(n.circle.top);
    return tops;
}

std::vector<std::string> Captions(const std::vector<LayoutNode>& nodes)
{
    std::vector<std::string> c;
    for (const LayoutNode& n : nodes) c.push_back(n.number.caption);
    return c;
}

TEST(TreeLayout, BranchLinesAndWindowWidthFollowThePlan)
{
    struct Case {
        float lc, sb;
        // Lines are the spans rounded up, plus one: 50 / 20 is 2.5, so 3 spans and 4 lines. A
        // length of 200 at 10 would need 21 lines and is cut to 15 with the limit flag set. The
        // width steps up at 11 lines and again at 14.
        int lines, width;
        bool limit;
    } cases[] = {{100, 10, 11, 11500, false}, {50, 20, 4, 10635, false},  {30, 20, 3, 10635, false},
                 {0, 10, 1, 10635, false},    {200, 10, 15, 13000, true}, {90, 10, 10, 10635, false},
                 {120, 10, 13, 11500, false}, {130, 10, 14, 13000, false}};
    for (const Case& c : cases) {
        const TreeLayout t = LayoutTree(Tree(c.lc, c.sb, 10, 1, 4));
        EXPECT_EQ(t.branchCount, c.lines) << c.lc << "/" << c.sb;
        EXPECT_EQ(t.windowWidth, c.width) << c.lc << "/" << c.sb;
        EXPECT_EQ(t.branchLimit, c.limit) << c.lc << "/" << c.sb;
        EXPECT_EQ(t.branches.size(), static_cast<std::size_t>(c.lines));
        // Lines stand 48 apart, so the cross main ends at 88 for one line and at 568 for eleven.
        EXPECT_DOUBLE_EQ(t.crossMain.x2, 48.0 * (c.lines - 1) + 88);
    }
    TreeBuilderRecord r = Tree(100, 10, 10, 1, 4);
    // 100 / 8 is 12.5, rounded up to 13 spans, hence 14 lines.
    r.MaxSpaceBetBranches = 8;  // 10 ft spans are too long: 13 of 7.7 ft
    EXPECT_EQ(LayoutTree(r).branchCount, 14);
}

TEST(TreeLayout, SidesArePlacedAtThePlansSpacing)
{
    // The left side has 13 - 1 = 12 to fill at 4: 3 spacings, 4 nodes. The drawn half line is 4
    // nodes * 20 * scale 2 = 160 for 13 ft, about 12.31 a foot, so the first node is at 260 -
    // 12.31 = 247.69. The right side puts 10 ft on the same 160, 16 a foot: its first node is at
    // 276 and the others follow 3 ft, or 48, apart.
    const TreeLayout a = LayoutTree(Tree(30, 20, 13, 1, 4));
    ASSERT_EQ(a.leftCount, 4);
    const std::vector<double> left = Tops(a.branches[0].left);
    const double expected[] = {247.69, 198.46, 149.23, 100};
    ASSERT_EQ(left.size(), 4u);
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(left[k], expected[k], 0.005);
    EXPECT_EQ(Tops(a.branches[0].right), (std::vector<double>{276, 324, 372, 420}));
    EXPECT_DOUBLE_EQ(a.branches[0].line.y1, 100);
    EXPECT_DOUBLE_EQ(a.branches[0].line.y2, 420);

    // (10, 1, 4): four nodes at spacing 3 with Creation, the last at the end.
    const TreeLayout b = LayoutTree(Tree(30, 20, 10, 1, 4));
    EXPECT_EQ(b.branchCount, 3);
    EXPECT_EQ(Tops(b.branches[2].left), (std::vector<double>{244, 196, 148, 100}));
    EXPECT_DOUBLE_EQ(b.branches[2].left[0].circle.left, 48 * 2 + 86);
    EXPECT_DOUBLE_EQ(b.branches[2].left[0].number.left, 48 * 2 + 57);
    EXPECT_DOUBLE_EQ(b.branches[2].left[3].number.top, 95);
    EXPECT_EQ(b.branches[2].left[0].number.align, LabelAlign::Right);

    // The maximum sprinkler spacing adds nodes: 9 ft at most 2 ft gives 5 spacings.
    TreeBuilderRecord r = Tree(30, 20, 10, 1, 4);
    // 9 / 2 is 4.5, so 5 spacings and 6 nodes.
    r.MaxSpaceBetSprinklers = 2;
    EXPECT_EQ(LayoutTree(r).leftCount, 6);
}

TEST(TreeLayout, ScalesAndLineEndsByCount)
{
    // Left sides with spacing 1 from the cross main: length n - 1 gives n nodes.
    struct Case {
        int count;
        double scale, y1, y2;
    } cases[] = {{1, 2, 220, 300},
                 {5, 2, 60, 460},
                 {6, 1, 140, 380},
                 {10, 1, 60, 460},
                 {11, 0.75, 95, 425},
                 {16, 0.75, 20, 500},
                 {17, 0.54, 260 - 17 * 20 * 0.54, 260 + 17 * 20 * 0.54}};
    for (const Case& c : cases) {
        const float length = static_cast<float>(c.count);
        // With a single node the first sprinkler is at the very end of the side, so nothing is
        // left to divide and the spacing is 0.
        const TreeLayout t = LayoutTree(Tree(0, 10, length, 1, c.count == 1 ? 0 : 1, length, 1, c.count == 1 ? 0 : 1));
        EXPECT_EQ(t.leftCount, c.count);
        EXPECT_DOUBLE_EQ(t.leftScale, c.scale) << c.count;
        EXPECT_NEAR(t.branches[0].line.y1, c.y1, 1e-4) << c.count;
        EXPECT_NEAR(t.branches[0].line.y2, c.y2, 1e-4) << c.count;
    }
}

TEST(TreeLayout, NumbersRunInCreationOrder)
{
    // Two lines, left count 2, right count 1.
    TreeBuilderRecord r = Tree(10, 10, 5, 1, 4, 5, 5, 4);
    const TreeLayout t = LayoutTree(r);
    ASSERT_EQ(t.branchCount, 2);
    ASSERT_EQ(t.leftCount, 2);
    ASSERT_EQ(t.rightCount, 1);
    ASSERT_EQ(t.junctions.size(), 3u);
    // The source takes 1 and the first line's junction 2, before any sprinkler. Line one then
    // takes 3 and 4 from the outer left end inwards and 5 on the right. The second line numbers
    // its left side first, 6 and 7, then its junction 8, then 9 on the right.
    EXPECT_EQ(t.junctions[0].caption, "1");
    EXPECT_EQ(t.junctions[1].caption, "2");
    // left[1] is pair 19 (outer), left[0] pair 20, right[0] pair 21.
    EXPECT_EQ(Captions(t.branches[0].left), (std::vector<std::string>{"4", "3"}));
    EXPECT_EQ(Captions(t.branches[0].right), (std::vector<std::string>{"5"}));
    EXPECT_EQ(Captions(t.branches[1].left), (std::vector<std::string>{"7", "6"}));
    EXPECT_EQ(t.junctions[2].caption, "8");
    EXPECT_DOUBLE_EQ(t.junctions[2].left, 48 + 90);
    EXPECT_EQ(Captions(t.branches[1].right), (std::vector<std::string>{"9"}));
    EXPECT_TRUE(t.limitMessage.empty());

    // Source 100, increment 10: junction widths by the number.
    r.SourceNode = 995;
    r.NumberingIncrement = 10;
    const TreeLayout w = LayoutTree(r);
    EXPECT_EQ(w.junctions[0].width, 18);
    EXPECT_EQ(w.junctions[1].caption, "1005");
    EXPECT_EQ(w.junctions[1].width, 24);
}

TEST(TreeLayout, TheBuildersExampleReadsInCreationsOrder)
{
    // Source 100, increment 10, two rows 20 ft apart, sides 15 ft from 5 ft at 10 ft.
    TreeBuilderRecord r = Tree(20, 20, 15, 5, 10, 15, 5, 10);
    r.SourceNode = 100;
    r.NumberingIncrement = 10;
    const TreeLayout t = LayoutTree(r);
    ASSERT_EQ(t.branchCount, 2);
    // The source and the first junction come ahead of the loop because they are numbered before
    // the first left side; a later junction falls between its left and right sides, hence the test
    // on i.
    std::vector<std::string> order{t.junctions[0].caption, t.junctions[1].caption};
    for (int i = 0; i < 2; ++i) {
        const TreeBranch& b = t.branches[static_cast<std::size_t>(i)];
        // Left nodes are stored from the cross main outwards but numbered from the outer end
        // inwards, so they are read backwards.
        for (auto it = b.left.rbegin(); it != b.left.rend(); ++it) order.push_back(it->number.caption);
        if (i > 0) order.push_back(t.junctions[2].caption);
        for (const LayoutNode& n : b.right) order.push_back(n.number.caption);
    }
    EXPECT_EQ(order,
              (std::vector<std::string>{"100", "110", "120", "130", "140", "150", "160", "170", "180", "190", "200"}));
}

TEST(TreeLayout, LongSidesShowTheTwentyNearestTheCrossMainWithTheirTrueNumbers)
{
    // (100, 5, 4): 24 spacings, 25 nodes; one line.
    const TreeLayout t = LayoutTree(Tree(0, 10, 100, 5, 4, 10, 1, 4));
    EXPECT_EQ(t.leftCount, 25);
    EXPECT_TRUE(t.leftLimit);
    ASSERT_EQ(t.branches[0].left.size(), 20u);
    // The line end follows the true count, not the 20 shown: 25 * 20 * 0.54 = 270, which puts it
    // at -10, above the origin.
    EXPECT_DOUBLE_EQ(t.branches[0].line.y1, static_cast<float>(260 - 270.0));
    // The five outer nodes take 3 .. 7; the shown ones 8 (outermost shown) .. 27.
    EXPECT_EQ(t.branches[0].left[19].number.caption, "8");
    EXPECT_EQ(t.branches[0].left[0].number.caption, "27");
    EXPECT_EQ(t.branches[0].right[0].number.caption, "28");
    EXPECT_EQ(t.limitMessage,
              "Tree printout limited to 20 sprinklers per left branch, so not all of the tree will be displayed here.");
}

TEST(TreeLayout, LimitMessagesNameEveryLimit)
{
    // A side of 100 with its first sprinkler at 1 and spacing 4 needs 25 spacings, so 26 nodes,
    // over the limit of 20. The message names the left side, then the right side, then the
    // branches, whichever of them apply; with no limit reached it is empty.
    struct Case {
        float lc, left, right;
        const char* message;
    } cases[] = {
        {0, 10, 100,
         "Tree printout limited to 20 sprinklers per right branch, so not all of the tree will be displayed here."},
        {200, 10, 10, "Tree printout limited to 15 branches, so not all of the tree will be displayed here."},
        {200, 100, 10,
         "Tree printout limited to 20 sprinklers per left branch, 15 branches, so not all of the tree will be "
         "displayed "
         "here."},
        {200, 100, 100,
         "Tree printout limited to 20 sprinklers per left branch, 20 sprinklers per right branch, 15 branches, so not "
         "all of the tree will be displayed here."},
        {0, 10, 10, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutTree(Tree(c.lc, 10, c.left, 1, 4, c.right, 1, 4)).limitMessage, c.message);
}

TEST(TreeLayout, RefusesWhatTheBuilderRefuses)
{
    EXPECT_FALSE(TreeLayoutRefusal(Tree(100, 10, 10, 1, 4)).has_value());
    // The right side keeps its default spacing of 4 here. Only when both spacings are 0, as two
    // lines below, is the record refused. A cross main of length 0 is accepted too.
    EXPECT_FALSE(TreeLayoutRefusal(Tree(0, 10, 10, 1, 0)).has_value());  // one spacing may be 0
    EXPECT_EQ(TreeLayoutRefusal(Tree(100, 0, 10, 1, 4)), "There is some required input data missing.");
    EXPECT_EQ(TreeLayoutRefusal(Tree(100, 10, 10, 1, 0, 10, 1, 0)), "There is some required input data missing.");
    EXPECT_EQ(TreeLayoutRefusal(Tree(100, 10, 5, 10, 4)),
              "The distance to the first sprinkler is longer than the branch line.");
}

TEST(TreeLayout, RunningNumberStopsAtTheEndOfItsRange)
{
    TreeBuilderRecord r = Tree(0, 10, 10, 1, 4);
    // The source is 32760 and the junction 32763, so the outermost left node gets 32766. Another
    // step of 3 would pass 32767, the largest signed 16-bit value, so the number stays and the
    // remaining nodes repeat it.
    r.SourceNode = 32760;
    r.NumberingIncrement = 3;
    const TreeLayout t = LayoutTree(r);
    EXPECT_EQ(t.junctions[1].caption, "32763");
    EXPECT_EQ(Captions(t.branches[0].left), (std::vector<std::string>{"32766", "32766", "32766", "32766"}));
}

TEST(GridLayout, NumbersPerimeterNodesAndHeads)
{
    // The corners take 1 to 4 before any branch. Each branch then uses heads + 2 numbers, top
    // node, heads, bottom node: 5 to 9 for the first and 10 to 14 for the second.
    const GridLayout g = LayoutGrid(Grid(3, 2));
    ASSERT_EQ(g.corners.size(), 4u);
    EXPECT_EQ(g.corners[0].caption, "1");
    EXPECT_EQ(g.corners[3].caption, "4");
    ASSERT_EQ(g.branches.size(), 2u);
    EXPECT_EQ(g.branches[0].top.caption, "5");
    EXPECT_EQ(Captions(g.branches[0].heads), (std::vector<std::string>{"6", "7", "8"}));
    EXPECT_EQ(g.branches[0].bottom.caption, "9");
    EXPECT_EQ(g.branches[1].top.caption, "10");
    EXPECT_EQ(g.branches[1].bottom.caption, "14");
    EXPECT_DOUBLE_EQ(g.scale, 2);
    EXPECT_TRUE(g.limitMessage.empty());
    EXPECT_DOUBLE_EQ(g.topMain.x2, 136);
    EXPECT_DOUBLE_EQ(g.branches[1].heads[0].number.left, 48 + 93);
}

TEST(GridLayout, ColumnGeometryAndScale)
{
    // The column is centred on 260. Ten heads at scale 2 are 40 apart, so the first is at 260 - 10
    // * 40 / 2 = 60 and the last at 60 + 9 * 40 = 420.
    const GridLayout ten = LayoutGrid(Grid(10, 1));
    EXPECT_EQ(ten.firstHeadTop, 60);
    EXPECT_DOUBLE_EQ(ten.branches[0].heads[9].circle.top, 420);
    EXPECT_DOUBLE_EQ(ten.branches[0].heads[9].number.top, 415);
    // Perimeter 5 ft at 10 ft spacing, scale 2: 20 px gaps.
    EXPECT_DOUBLE_EQ(ten.topMain.y1, 40);
    EXPECT_DOUBLE_EQ(ten.bottomMain.y1, 440);
    // Entry 5 ft = the perimeter distance: level with head 1.
    EXPECT_DOUBLE_EQ(ten.feed.y1, 60);

    const GridLayout g25 = LayoutGrid(Grid(25, 1));
    // 25 heads at scale 0.75 are 15 apart: 260 - 187.5 = 72.5. The heads start from the whole
    // number 72, while the main is worked out from the unrounded 72.5.
    EXPECT_EQ(g25.firstHeadTop, 72);
    EXPECT_DOUBLE_EQ(g25.branches[0].heads[24].circle.top, 432);
    EXPECT_DOUBLE_EQ(g25.topMain.y1, static_cast<float>(72.5 - 7.5));

    struct Case {
        int heads;
        double scale;
    } scales[] = {{11, 2}, {12, 1}, {20, 1}, {21, 0.75}, {31, 0.75}, {32, 0.54}};
    for (const Case& c : scales) EXPECT_DOUBLE_EQ(LayoutGrid(Grid(c.heads, 1)).scale, c.scale) << c.heads;
}

TEST(GridLayout, LimitsShowFortyHeadsAndFifteenBranchesWithTrueNumbers)
{
    const GridLayout g = LayoutGrid(Grid(41, 2));
    // The column is centred by the true 41 heads: 41 * 10.8 / 2 = 221.4, and 260 - 221.4 = 38.6
    // rounds to 39. Centring the 40 shown would give 44.
    EXPECT_EQ(g.firstHeadTop, 39);
    ASSERT_EQ(g.branches[1].heads.size(), 40u);
    // The hidden 41st head still takes 46, so the bottom node is 47. Each branch uses 43 numbers,
    // so the second runs from 48 to 90.
    EXPECT_EQ(g.branches[0].bottom.caption, std::to_string(1 + 46));
    EXPECT_EQ(g.branches[1].top.caption, std::to_string(1 + 47));
    EXPECT_EQ(g.branches[1].bottom.caption, std::to_string(1 + 46 + 43));
    EXPECT_EQ(g.limitMessage,
              "Grid printout limited to 40 sprinklers per branch, so not all of the grid will be displayed here.");
    EXPECT_EQ(LayoutGrid(Grid(3, 16)).limitMessage,
              "Grid printout limited to 15 branches, so not all of the grid will be displayed here.");
    EXPECT_EQ(LayoutGrid(Grid(3, 16)).branches.size(), 15u);
    EXPECT_EQ(LayoutGrid(Grid(41, 16)).limitMessage,
              "Grid printout limited to 40 sprinklers per branch, 15 branches, so not all of the grid will be "
              "displayed here.");
    EXPECT_EQ(LayoutGrid(Grid(3, 15)).windowWidth, 13000);
    EXPECT_EQ(LayoutGrid(Grid(3, 11)).windowWidth, 11500);
    EXPECT_EQ(LayoutGrid(Grid(3, 10)).windowWidth, 10635);
}

TEST(GridLayout, WholeFeetAndRefusals)
{
    GridBuilderRecord r = Grid(10, 1);
    r.PerimeterToFirstSprinkler = 3.28f;  // 1 m: read as 3 ft
    // Ten feet of spacing is 40 units, so 3 ft is 12 and the main lies at 48. The unrounded 3.28
    // would put it near 46.9.
    EXPECT_DOUBLE_EQ(LayoutGrid(r).topMain.y1, static_cast<float>(260 - 12 - 200));
    EXPECT_FALSE(GridLayoutRefusal(Grid(10, 1)).has_value());
    GridBuilderRecord missing = Grid(10, 1);
    missing.SprinklerSpacing = 0;
    EXPECT_EQ(GridLayoutRefusal(missing), "There is some required input data missing.");
    GridBuilderRecord beyond = Grid(10, 1);
    // The end main is only 100 long for ten heads, so an entry at 200 lies beyond it.
    beyond.SourceEntryPoint = 200;
    EXPECT_EQ(GridLayoutRefusal(beyond), "The source entry point must lie on the end main.");
}

TEST(LayoutPage, OnePageCentredAndClippedToTheDrawingArea)
{
    pagecanvas::FixedTextMetrics metrics;
    // 50 heads and 16 branches pass both limits, and the column, centred by its true count, starts
    // at 260 - 270 = -10, so there is something to clip.
    const pagecanvas::Document doc = ComposeLayoutPage(LayoutGrid(Grid(50, 16)), metrics);
    ASSERT_EQ(doc.PageCount(), 1);
    EXPECT_DOUBLE_EQ(doc.setup.width, 15840);
    ASSERT_EQ(doc.pages[0].items.size(), 1u);
    const auto& group = std::get<pagecanvas::GroupItem>(doc.pages[0].items[0]);
    EXPECT_DOUBLE_EQ(group.x2 - group.x1, 12015);
    EXPECT_DOUBLE_EQ(group.y2 - group.y1, 7575);
    EXPECT_DOUBLE_EQ(group.x1, (15840 - 12015) / 2.0);
    for (const pagecanvas::Primitive& p : group.items)
        if (const auto* e = std::get_if<pagecanvas::EllipseItem>(&p)) {
            // Asks only that a circle overlaps the area; one cut by the edge may remain.
            EXPECT_GE(e->y2, group.y1);
            EXPECT_LE(e->y1, group.y2);
        }
    // Numbers right-aligned in their box end at its right edge.
    const pagecanvas::Document tree = ComposeLayoutPage(LayoutTree(Tree(0, 10, 10, 1, 4)), metrics);
    const auto& items = std::get<pagecanvas::GroupItem>(tree.pages[0].items[0]).items;
    // Without this flag the test would pass when no text "3" is drawn at all.
    bool found = false;
    for (const pagecanvas::Primitive& p : items)
        if (const auto* t = std::get_if<pagecanvas::TextItem>(&p); t && t->text == "3") {
            // Pair 17's number: right-aligned in its 25 px box at 48·0 + 57.
            EXPECT_DOUBLE_EQ(t->x + metrics.TextWidth(t->font, "3"), LayoutAreaLeft() + 82 * 15);
            found = true;
        }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace quella::reports
