// The Display Network previews as display lists: the two worked layouts to
// the twip, the digits, and the rule that the preview numbers exactly the
// nodes Creation makes.
#include "pipedata/core/builderpreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace quella {
// Readable failures.
inline std::ostream& operator<<(std::ostream& o, const DisplayLine& l)
{
    // GoogleTest finds these printers by argument-dependent lookup, so they stand in quella beside
    // the display types. In the unnamed namespace below they would not be found, and a failure
    // would print raw bytes.
    return o << "(" << l.x1 << "," << l.y1 << ")-(" << l.x2 << "," << l.y2 << ")";
}
inline std::ostream& operator<<(std::ostream& o, const DisplayCircle& c)
{
    return o << "r" << c.radius << "@(" << c.x << "," << c.y << ")";
}
inline std::ostream& operator<<(std::ostream& o, const PreviewLabel& l)
{
    return o << l.value << "@(" << l.x << "," << l.y << ")";
}

namespace {

constexpr std::int32_t Blue = 16711680;
constexpr std::int32_t Green = 65280;

// Lengths are in feet: cross main length and branch spacing, then length, first and spacing for
// the left side and again for the right. Increment and source are both 1, so numbering starts at 1
// and rises by 1 unless a test overwrites them.
TreeBuilderInput Tree(double lc, double sb, double ll, double fl, double sl, double lr, double fr, double sr)
{
    TreeBuilderInput in;
    in.Cross.Material = "1";
    in.Branch.Material = "1";
    in.Items[TreeIncrement] = 1;
    in.Items[TreeSource] = 1;
    in.Items[TreeCrossMainLength] = lc;
    in.Items[TreeBranchSpacing] = sb;
    in.Items[TreeLeftLength] = ll;
    in.Items[TreeRightLength] = lr;
    in.Items[TreeLeftFirst] = fl;
    in.Items[TreeRightFirst] = fr;
    in.Items[TreeLeftSpacing] = sl;
    in.Items[TreeRightSpacing] = sr;
    return in;
}

TreeBuilderInput ExampleTree() { return Tree(40, 20, 10, 5, 10, 10, 5, 10); }

GridBuilderInput Grid(double e, double d1, double sb, int b, double p1, double sh, int h, double pl)
{
    // The two counts b and h are cast to double because they share Items with the lengths.
    GridBuilderInput in;
    in.Perimeter.Material = "1";
    in.Branch.Material = "1";
    in.Items = {1, 1, e, d1, sb, double(b), p1, sh, double(h), pl};
    return in;
}

// Across the lines this adds up to 5 + 10 + 10 + 5 = 30 ft, and along the mains to 5 + 10 + 10 =
// 25 ft. At 100 twips to the foot these are the 3000 and 2500 twips in the test below.
GridBuilderInput ExampleGrid() { return Grid(10, 5, 10, 3, 5, 10, 3, 5); }

// A pipe: two lines, the second one twip lower (across) or right (down).
void Across(std::vector<DisplayLine>& v, double x1, double y, double x2)
{
    v.push_back({x1, y, x2, y, Blue});
    v.push_back({x1, y + 1, x2, y + 1, Blue});
}
void Down(std::vector<DisplayLine>& v, double x, double y1, double y2)
{
    v.push_back({x, y1, x, y2, Blue});
    v.push_back({x + 1, y1, x + 1, y2, Blue});
}
// A mark is four circles: two side by side, one twip apart, then the same two with the radius one
// less. Their order matters, because the tests compare whole vectors element by element.
void Mark(std::vector<DisplayCircle>& v, double x, double y, double r, std::int32_t color)
{
    for (const auto& [dx, rr] :
         std::initializer_list<std::pair<double, double>>{{0, r}, {1, r}, {0, r - 1}, {1, r - 1}})
        v.push_back({x + dx, y, rr, color});
}

// The glyphs as the dots' top left corners, so a digit's place and shape are
// checked together.
const char* const kOne[8] = {"00100", "01100", "00100", "00100", "00100", "00100", "00100", "01110"};
const char* const kZero[8] = {"01110", "10001", "10001", "10001", "10001", "10001", "10001", "01110"};

using Corners = std::set<std::pair<double, double>>;

// A cell is 5 dots wide and 8 high with a pitch of 10 twips, and each dot starts one twip inside
// its place. The top dot of kOne, in column 2, thus has its corner at (left + 21, top + 1).
void AddCell(Corners& c, double left, double top, const char* const glyph[8])
{
    for (int r = 0; r < 8; ++r)
        for (int k = 0; k < 5; ++k)
            if (glyph[r][k] == '1') c.insert({left + 10 * k + 1, top + 10 * r + 1});
}

// A square is stored by its centre, so half of its size of 10 is taken off to get the corner. The
// list must hold at least from + count squares, as the index is not checked.
Corners CornersOf(const std::vector<DisplaySquare>& squares, std::size_t from, std::size_t count)
{
    Corners c;
    for (std::size_t k = from; k < from + count; ++k) {
        // EXPECT is needed here, since ASSERT returns without a value and compiles only in
        // functions returning void.
        EXPECT_EQ(squares[k].size, 10);
        EXPECT_EQ(squares[k].color, Blue);
        c.insert({squares[k].x - 5, squares[k].y - 5});
    }
    return c;
}

TEST(TreePreview, TheWorkedExampleToTheTwip)
{
    const BuilderPreview p = TreePreview(ExampleTree());
    EXPECT_EQ(p.list.builder, NetworkBuilder::Tree);
    EXPECT_DOUBLE_EQ(p.scale, 70);

    std::vector<DisplayLine> lines;
    // At 70 twips to the foot the first row is 700 twips, or 10 ft, from the source, and the rows
    // are 1400, or 20 ft, apart. The cross main runs to 5046 so that it also meets the last row's
    // second line.
    Across(lines, 1545, 2000, 5046);
    for (double x : {2245, 3645, 5045}) Down(lines, x, 1300, 2700);
    EXPECT_EQ(p.list.lines, lines);

    std::vector<DisplayCircle> circles;
    Mark(circles, 1545, 2000, 8, Green);
    for (double x : {2245, 3645, 5045}) {
        // The nodes lie 5 and 10 ft from the cross main: 2000 − 350 = 1650 and 2000 − 700 = 1300,
        // mirrored below it. The order runs outwards on the left side, then outwards on the right.
        for (double y : {1650, 1300, 2350, 2700}) Mark(circles, x, y, 8, Green);
        // A junction is a block of four small dots, one for each crossing of the two lines of the
        // cross main with the two lines of the row.
        for (const auto& [dx, dy] : std::initializer_list<std::pair<double, double>>{{0, 0}, {1, 0}, {0, 1}, {1, 1}})
            circles.push_back({x + dx, 2000 + dy, 2, Blue});
    }
    EXPECT_EQ(p.list.circles, circles);

    // Source; then each row's junction, its left side from the cross main
    // out (falling numbers) and its right side out.
    const std::vector<PreviewLabel> labels = {{1550, 1995, 1},  {2250, 1995, 2},  {2250, 1650, 4},  {2250, 1300, 3},
                                              {2250, 2350, 5},  {2250, 2700, 6},  {3650, 1995, 9},  {3650, 1650, 8},
                                              {3650, 1300, 7},  {3650, 2350, 10}, {3650, 2700, 11}, {5050, 1995, 14},
                                              {5050, 1650, 13}, {5050, 1300, 12}, {5050, 2350, 15}, {5050, 2700, 16}};
    // Labels stand 5 twips right of their pipe, and the source and junctions also 5 above it. The
    // first junction takes 2 before its row's other nodes, but later junctions are numbered
    // between the two sides: 7 and 8 on the left, 9 at the junction, 10 and 11 on the right.
    EXPECT_EQ(p.labels, labels);

    // The source's "1" starts at (1600, 1911): 0.72 × 70 right, 1.2 × 70 up.
    Corners one;
    // The offsets count from the label's point (1550, 1995): 1550 + 50.4 rounds to 1600 and 1995 −
    // 84 is 1911. The source is labelled first, so its digit fills the first squares of the list.
    AddCell(one, 1600, 1911, kOne);
    EXPECT_EQ(CornersOf(p.list.squares, 0, one.size()), one);
}

TEST(GridPreview, TheWorkedExampleToTheTwip)
{
    const BuilderPreview p = GridPreview(ExampleGrid());
    EXPECT_EQ(p.list.builder, NetworkBuilder::Grid);
    EXPECT_DOUBLE_EQ(p.scale, 100);

    std::vector<DisplayLine> lines;
    Across(lines, 2545, 500, 5045);   // left main
    Across(lines, 2545, 3500, 5045);  // right main
    Across(lines, 1545, 1500, 2545);  // feed pipe to the entry node
    Down(lines, 2545, 500, 3500);     // end main
    // The stretch from the end main to the first branch line is expected a second time, on top of
    // the main's own lines. The vector comparison requires both copies.
    Across(lines, 2545, 500, 3045);
    Across(lines, 2545, 3500, 3045);
    for (double x : {3045, 4045, 5045}) Down(lines, x, 500, 3500);
    EXPECT_EQ(p.list.lines, lines);

    std::vector<DisplayCircle> circles;
    Mark(circles, 1545, 1500, 3, Green);
    // The entry node comes first, 10 ft below the left main at 500 + 1000 = 1500, then the two
    // corners. Labels 2, 3 and 4 follow the same order.
    for (double y : {1500, 500, 3500}) Mark(circles, 2545, y, 2, Blue);
    for (double x : {3045, 4045, 5045}) {
        Mark(circles, x, 500, 2, Blue);
        // The first head is 5 ft from the left main and the next ones follow at 10 ft: 1000, 2000,
        // 3000. Another 5 ft reach the right main at 3500.
        for (double y : {1000, 2000, 3000}) Mark(circles, x, y, 3, Green);
        Mark(circles, x, 3500, 2, Blue);
    }
    EXPECT_EQ(p.list.circles, circles);

    std::vector<PreviewLabel> labels = {{1550, 1490, 1}, {2550, 1495, 2}, {2550, 490, 3}, {2550, 3490, 4}};
    // Each branch line takes five numbers from the left main to the right one, so the three lines
    // use 5 to 19. Labels are raised by 10 twips except at the middle head.
    std::int32_t n = 5;
    for (double x : {3050, 4050, 5050})
        for (double y : {490, 990, 2000, 2990, 3490}) labels.push_back({x, y, n++});
    EXPECT_EQ(p.labels, labels);
    EXPECT_EQ(p.labels[6], (PreviewLabel{3050, 2000, 7}));  // the middle head of line 1, level with its mark

    Corners one;
    // Counted from the label's point (1550, 1490) at scale 100, the cell starts 72 to the right
    // and 120 up.
    AddCell(one, 1622, 1370, kOne);
    EXPECT_EQ(CornersOf(p.list.squares, 0, one.size()), one);
}

TEST(PreviewDigits, CellsStartAtTheScaledOffsetAndAdvanceByTheScale)
{
    struct Case {
        double scale;
        std::int32_t value;
        std::vector<double> lefts;  // of the cells, all at one top
        double top;
    };
    const Case cases[] = {
        {10, 10, {107, 119}, 188},  // 100 + 7.2, 200 − 12; the next 12 further
        {50, 10, {136, 196}, 140},  // 60 apart: 10 twips between cells
        {1, 10, {101, 102}, 199},   // almost on top of each other
    };
    for (const Case& c : cases) {
        NetworkDisplayList list;
        // Positions round to the nearest twip: at scale 1 the first cell is at 100.72, which gives
        // 101, and its top at 198.8, which gives 199.
        AddPreviewNumber(list, 100, 200, c.value, c.scale);
        Corners expected;
        AddCell(expected, c.lefts[0], c.top, kOne);
        AddCell(expected, c.lefts[1], c.top, kZero);
        Corners got;
        for (const auto& s : list.squares) got.insert({s.x - 5, s.y - 5});
        EXPECT_EQ(got, expected) << c.scale;
    }
    // Only digits are drawn: a minus keeps its place empty.
    NetworkDisplayList minus;
    // The minus takes up the first cell at 107 without a dot, so the 1 lands at 119, where the
    // second digit of 10 stood at this scale.
    AddPreviewNumber(minus, 100, 200, -1, 10);
    Corners expected;
    AddCell(expected, 119, 188, kOne);
    Corners got;
    for (const auto& s : minus.squares) got.insert({s.x - 5, s.y - 5});
    EXPECT_EQ(got, expected);
}

// Every node number of Creation's rows, once.
std::multiset<std::int32_t> NodesOf(const std::vector<PipeDataRow>& rows)
{
    // Pipes that meet share a node, so the set folds the repeats. The result is a multiset to
    // match ValuesOf, and std::stoi throws if a row has an end without a number.
    std::set<std::int32_t> nodes;
    for (const PipeDataRow& r : rows) {
        nodes.insert(std::stoi(r.BegNode));
        nodes.insert(std::stoi(r.EndNode));
    }
    return {nodes.begin(), nodes.end()};
}

// Repeats are kept here, so a node labelled twice makes the comparison with NodesOf fail.
std::multiset<std::int32_t> ValuesOf(const BuilderPreview& p)
{
    std::multiset<std::int32_t> v;
    for (const PreviewLabel& l : p.labels) v.insert(l.value);
    return v;
}

TEST(TreePreview, DrawsAndNumbersWhatCreationMakes)
{
    struct Case {
        const char* what;
        TreeBuilderInput in;
        std::size_t rows;
    };
    TreeBuilderInput maxBranches = Tree(40, 20, 10, 5, 10, 10, 5, 10);
    maxBranches.MaxSpaceBetBranches = 15;  // 4 rows of 13.3 ft
    TreeBuilderInput maxSprinklers = Tree(40, 20, 25, 5, 10, 12, 2, 0);
    maxSprinklers.MaxSpaceBetSprinklers = 6;
    // 100 ft at a spacing of 30 is 3.33 spaces and gives four rows, while 30 ft at 20 is 1.5
    // spaces and gives three.
    TreeBuilderInput stepped = Tree(100, 30, 15, 4.5, 7.49, 9, 9, 3);
    stepped.Items[TreeIncrement] = 5;
    stepped.Items[TreeSource] = 100;
    const Case cases[] = {
        {"Lc 30 with Sb 20: three rows, as Creation makes", Tree(30, 20, 10, 5, 10, 10, 5, 10), 3},
        {"maximum branch spacing", maxBranches, 4},
        {"maximum sprinkler spacing, one side's spacing empty", maxSprinklers, 3},
        {"fractions and a step of 5", stepped, 4},
        {"no cross main: one row", Tree(0, 20, 10, 5, 10, 10, 5, 10), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TreePlan plan = PlanTree(c.in);
        const BuilderPreview p = TreePreview(c.in);
        // The cross main has two lines and each row two more, as one pair spans both sides. Three
        // rows make 8 lines, and a lone row without cross main length still makes 4.
        EXPECT_EQ(p.list.lines.size(), 2 + 2 * c.rows);
        EXPECT_EQ(ValuesOf(p), NodesOf(TreeRows(c.in, plan, {})));
        // The cross main ends at the last row, one twip further.
        const double lastRow = p.list.lines[p.list.lines.size() - 2].x1;
        EXPECT_DOUBLE_EQ(p.list.lines[0].x2, lastRow + 1);
        EXPECT_DOUBLE_EQ(lastRow - p.list.lines[2].x1, plan.R * plan.D * p.scale);
    }
}

TEST(GridPreview, DrawsAndNumbersWhatCreationMakes)
{
    GridBuilderInput stepped = Grid(7.5, 3.25, 12.5, 4, 2.5, 8.5, 5, 1.5);
    stepped.Items[GridIncrement] = 3;
    stepped.Items[GridSource] = 200;
    const GridBuilderInput cases[] = {
        Grid(0.4, 5, 10, 3, 5, 10, 3, 5),  // an entry point below half a foot keeps its node
        Grid(0.25, 0.4, 10, 3, 0.3, 10, 1, 0.2),
        stepped,
    };
    for (const GridBuilderInput& in : cases) {
        const BuilderPreview p = GridPreview(in);
        EXPECT_EQ(ValuesOf(p), NodesOf(GridRows(in, PlanGrid(in), {})));
    }
    // Real lengths: the entry node 7.5 ft down the end main, the first head
    // 2.5 ft from the left main.
    const BuilderPreview p = GridPreview(stepped);
    // The entry label is raised by 5 twips and the corner label by 10, so both shifts are undone
    // before the distance is compared.
    EXPECT_DOUBLE_EQ(p.labels[1].y + 5 - p.labels[2].y - 10, 7.5 * p.scale);
    // Both labels are raised alike, so the shift cancels out. With five heads the first is not the
    // middle one, whose label is level with its mark.
    EXPECT_DOUBLE_EQ(p.labels[5].y - p.labels[4].y, 2.5 * p.scale);
}

TEST(BuilderPreviews, ALayoutPastTheCapacityIsDrawnOnlyAsFarAsItsNodesFit)
{
    const BuilderPreview tree = TreePreview(Tree(9999, 0.01, 9999, 1, 0.01, 10, 1, 4));
    // A connected run of pipes has one node more than it has pipes, hence the limit of MaxPipes +
    // 1.
    EXPECT_LE(tree.labels.size(), std::size_t{MaxPipes + 1});
    const BuilderPreview rows = TreePreview(Tree(9999, 0.01, 10, 5, 10, 10, 5, 10));
    EXPECT_LE(rows.labels.size(), std::size_t{MaxPipes + 1});
    // The lower bound shows that the layout is cut off near the limit and not dropped altogether.
    EXPECT_GT(rows.labels.size(), std::size_t{900});
    const BuilderPreview grid = GridPreview(Grid(10, 5, 1, 9999, 5, 1, 9999, 5));
    EXPECT_LE(grid.labels.size(), std::size_t{MaxPipes + 1});
}

}  // namespace
}  // namespace quella
