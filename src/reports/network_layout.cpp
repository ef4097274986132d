/*
 * Turns a tree or grid builder record into a numbered picture of the pipe network and puts that
 * picture on a single page. The work has two stages: the layout functions plan the network, work
 * out positions in pixels and hand out node numbers, and the page functions then convert the
 * finished layout to page twips. Numbers come from one running counter, so the order in which
 * nodes ask for them is part of the result. Networks beyond the drawing limits are cut, and a
 * message names the limits that were passed. The layout functions do not check their record; the
 * refusal functions do that separately.
 */
#include "reports/network_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/pagecanvas/page_canvas.h"
#include "project/builders.h"
#include "project/numbers.h"

namespace quella::reports {

namespace {

constexpr int MaxTreeBranches = 15;
constexpr int MaxTreeSide = 20;
constexpr int MaxGridBranches = 15;
constexpr int MaxGridHeads = 40;

int WindowWidthFor(int branches)
{
    if (branches <= 10) return 10635;
    if (branches <= 13) return 11500;
    return 13000;
}

// Node numbers are 16-bit: a step that would leave the range is not taken and
// the number stays where it was.
class Running {
public:
    // The first Take gives start itself; the step is applied afterwards, ready for the next node.
    Running(int start, int step) : value_(start), step_(step) {}
    int Take()
    {
        const int v = value_;
        Skip(1);
        return v;
    }
    // Moves past count numbers without showing them; zero or a negative count moves nothing. It
    // goes step by step so that it stops at the last number in range: from 32760 with step 5 the
    // value reaches 32765, and every later Take gives 32765 again.
    void Skip(std::int64_t count)
    {
        for (std::int64_t n = 0; n < count; ++n) {
            const int next = value_ + step_;
            if (next < std::numeric_limits<std::int16_t>::min() || next > std::numeric_limits<std::int16_t>::max())
                return;
            value_ = next;
        }
    }

private:
    int value_;
    int step_;
};

// One side of the tree's branch lines as the plan makes it: one node more
// than sprinkler spacings.
struct TreeSide {
    std::int32_t nodes = 1;
    double spacing = 0;  // ft, used
};

double TreeScale(std::int32_t count)
{
    double scale = count < 11 ? 1 : 0.75;
    if (count < 6) scale = 2;
    if (count > 16) scale = 0.54;
    return scale;
}

int JunctionWidth(int number) { return number > 999 ? 24 : 18; }

// The nodes shown on one side of branch i: up to 20, nearest the cross main
// first. sign is -1 above the cross main, +1 below it.
std::vector<LayoutNode> PlaceSide(int i, int sign, double length, double first, const TreeSide& side, double scale,
                                  bool limited, double& end)
{
    const std::int32_t count = side.nodes;
    // count × 20 is a 16-bit value: past it the side's end stays where the
    // design line ends and no node is moved to it.
    const bool endKnown = static_cast<std::int64_t>(count) * 20 <= std::numeric_limits<std::int16_t>::max();
    // Uses the full node count, not the 20 shown. Five nodes at scale 2 give 200 px, so the left
    // side ends at 60 and the right at 460, the same places as the fallback.
    const double extent = static_cast<double>(count) * 20 * scale;
    end = endKnown ? static_cast<float>(260 + sign * extent) : (sign < 0 ? 60 : 460);
    // A side cut to 20 nodes spreads them over its whole drawn length.
    const double drawnLength = limited ? first + MaxTreeSide * side.spacing : length;
    std::vector<LayoutNode> nodes;
    const int shown = static_cast<int>(std::min<std::int32_t>(count, MaxTreeSide));
    for (int k = 0; k < shown; ++k) {
        // The node's share of the drawn length, first sprinkler distance included. With length 45,
        // first distance 5, spacing 10, 5 nodes and scale 2, the first node has q = 5 / 45 and
        // stands about 22 px from the cross main. A zero length puts the nodes on the cross main
        // instead of dividing by zero.
        const double q = drawnLength != 0 ? (k * side.spacing + first) / drawnLength : 0;
        double top = static_cast<float>(260 + sign * (q * 20 * count * scale));
        // A node past the end of the branch is drawn at the end of the line. Comparing as float
        // keeps a tiny rounding excess over 1 from counting as past the end, and the first node is
        // never moved.
        if (k >= 1 && static_cast<float>(q) > 1 && endKnown) top = end;
        LayoutNode node;
        // The dot is 4 px wide, so starting at 86 centres it on the branch line at 88. The
        // number's 25 px box ends at 82, just left of the dot.
        node.circle = {48.0 * i + 86, top};
        node.number.left = 48.0 * i + 57;
        node.number.top = static_cast<float>(top - 5);
        node.number.align = LabelAlign::Right;
        nodes.push_back(node);
    }
    return nodes;
}

// Needs the three limit flags set first. With the left and branch limits passed, the list reads
// "20 sprinklers per left branch, 15 branches".
std::string TreeMessage(const TreeLayout& t)
{
    std::string list;
    if (t.leftLimit) list = "20 sprinklers per left branch";
    if (t.rightLimit) list += list.empty() ? "20 sprinklers per right branch" : ", 20 sprinklers per right branch";
    if (t.branchLimit) list += list.empty() ? "15 branches" : ", 15 branches";
    if (list.empty()) return {};
    return "Tree printout limited to " + list + ", so not all of the tree will be displayed here.";
}

std::string GridMessage(const GridLayout& g)
{
    std::string list;
    if (g.headLimit) list = "40 sprinklers per branch";
    if (g.branchLimit) list += list.empty() ? "15 branches" : ", 15 branches";
    if (list.empty()) return {};
    return "Grid printout limited to " + list + ", so not all of the grid will be displayed here.";
}

// A value that ToInteger cannot give counts as 0 feet.
int WholeFeet(double v) { return ToInteger(RoundHalfEven(v)).value_or(0); }

}  // namespace

namespace {

// Only the first message is passed on. A failed check without messages gives nothing, just as a
// passed one does.
std::optional<std::string> RefusalOf(const BuilderCheck& check)
{
    if (check.ok || check.messages.empty()) return std::nullopt;
    return check.messages.front().text;
}

}  // namespace

std::optional<std::string> TreeLayoutRefusal(const TreeBuilderRecord& r)
{
    return RefusalOf(CheckTreeNetworkData(TreeInputFromRecord(r)));
}

std::optional<std::string> GridLayoutRefusal(const GridBuilderRecord& r)
{
    return RefusalOf(CheckGridNetworkData(GridInputFromRecord(r)));
}

// Places all nodes first and numbers them in a second pass, because the left side is stored from
// the cross main outwards but numbered from its outer end inwards.
TreeLayout LayoutTree(const TreeBuilderRecord& r)
{
    TreeLayout t;
    const TreePlan plan = PlanTree(TreeInputFromRecord(r));
    const std::int32_t rows = plan.Rows();
    t.branchLimit = rows > MaxTreeBranches;
    t.branchCount = static_cast<int>(std::min<std::int32_t>(rows, MaxTreeBranches));
    t.windowWidth = WindowWidthFor(t.branchCount);

    const TreeSide left{plan.NL + 1, plan.SL};
    const TreeSide right{plan.NR + 1, plan.SR};
    t.leftCount = left.nodes;
    t.rightCount = right.nodes;
    t.leftLimit = left.nodes > MaxTreeSide;
    t.rightLimit = right.nodes > MaxTreeSide;
    t.leftScale = TreeScale(left.nodes);
    t.rightScale = TreeScale(right.nodes);

    t.crossMain = {40, 260, 88, 260};
    for (int i = 0; i < t.branchCount; ++i) {
        TreeBranch b;
        double top = 0, bottom = 0;
        // PlaceSide also returns where the side ends, through top and bottom; the branch line
        // needs both values, so it is made after the two calls.
        b.left =
            PlaceSide(i, -1, r.LeftBranchLength, r.LeftFirstSprinklerDistance, left, t.leftScale, t.leftLimit, top);
        b.right = PlaceSide(i, +1, r.RightBranchLength, r.RightFirstSprinklerDistance, right, t.rightScale,
                            t.rightLimit, bottom);
        b.line = {48.0 * i + 88, top, 48.0 * i + 88, bottom};
        t.branches.push_back(std::move(b));
    }
    // Ends the cross main at the last drawn branch: three branches give 48 × 2 + 88 = 184.
    if (t.branchCount > 0) t.crossMain.x2 = 48.0 * (t.branchCount - 1) + 88;

    // Numbers as Creation gives them: the source, the first junction, then
    // branch by branch the left side from its outer end inwards, the branch's
    // junction (from the second branch on) and the right side outwards. The
    // nodes a side has beyond the 20 shown keep their numbers, unshown.
    auto junction = [](double left, double top, int number) {
        LayoutLabel l;
        l.left = left;
        l.top = top;
        l.width = JunctionWidth(number);
        l.caption = std::to_string(number);
        return l;
    };
    const int source = r.SourceNode;
    const int step = r.NumberingIncrement;
    Running running(source, step);
    t.junctions.push_back(junction(8, 256, running.Take()));
    t.junctions.push_back(junction(90, 261, running.Take()));
    for (int i = 0; i < t.branchCount; ++i) {
        TreeBranch& b = t.branches[static_cast<std::size_t>(i)];
        // The hidden nodes are the outermost, so on the left they are skipped before the shown
        // ones and on the right after them. With 22 left nodes, source 1 and step 1, the source
        // and first junction take 1 and 2, the hidden pair 3 and 4, and the shown nodes 5 to 24
        // from the outside in.
        running.Skip(left.nodes - static_cast<std::int32_t>(b.left.size()));
        for (auto it = b.left.rbegin(); it != b.left.rend(); ++it) it->number.caption = std::to_string(running.Take());
        // The first branch's junction already has its number from before the loop.
        if (i > 0) t.junctions.push_back(junction(48.0 * i + 90, 261, running.Take()));
        for (LayoutNode& n : b.right) n.number.caption = std::to_string(running.Take());
        running.Skip(right.nodes - static_cast<std::int32_t>(b.right.size()));
    }
    t.limitMessage = TreeMessage(t);
    return t;
}

GridLayout LayoutGrid(const GridBuilderRecord& r)
{
    GridLayout g;
    const int source = r.SourceNode;
    const int step = r.NumberingIncrement;
    const GridPlan plan = PlanGrid(GridInputFromRecord(r));
    const int h = plan.H;
    const int branches = plan.B;
    const int entry = WholeFeet(r.SourceEntryPoint);
    const int leftGap = WholeFeet(r.PerimeterToFirstSprinkler);
    const int rightGap = WholeFeet(r.LastSprinklerToPerimeter);
    const double spacing = static_cast<float>(r.SprinklerSpacing);
    g.branchCount = branches;
    g.headsPerBranch = h;
    g.headLimit = h > MaxGridHeads;
    g.branchLimit = branches > MaxGridBranches;
    // One head takes 20 px times the scale, so the fullest columns of 11, 20, 31 and 40 heads take
    // 440, 400, 465 and 432 px of the 505 px height.
    g.scale = h <= 11 ? 2 : h <= 20 ? 1 : h <= 31 ? 0.75 : 0.54;
    g.windowWidth = WindowWidthFor(branches);

    const double scale = g.scale;
    // One sprinkler spacing is drawn as 20 px times the scale, and the gaps follow that ratio: 5
    // ft at a 10 ft spacing and scale 2 is 20 px. A zero spacing leaves no gap.
    const double topGap = spacing != 0 ? static_cast<float>(leftGap / spacing * 20 * scale) : 0;
    const double bottomGap = spacing != 0 ? static_cast<float>(rightGap / spacing * 20 * scale) : 0;
    const double pitch = static_cast<float>(20 * scale);
    // heads × 20 is a 16-bit value: past it nothing measured from the column
    // moves, and the mains keep their design places.
    const bool columnKnown = std::abs(h * 20) <= std::numeric_limits<std::int16_t>::max();
    // Example for the lines below: 10 heads, scale 2, spacing 10 and both gaps 5 ft give half =
    // 200, the first head at 60, the top main at 40 and the bottom main at 440. One pitch comes
    // off the bottom because 10 heads span only 9 pitches; the last head stands at 420. An entry
    // at 25 ft lies at (25 - 5) / 10 × 40 + 60 = 140.
    const double half = static_cast<float>(h * 20 / 2.0 * scale);
    g.firstHeadTop = columnKnown ? static_cast<int>(RoundHalfEven(260 - half)) : 0;
    const double topY = columnKnown ? static_cast<float>(260 - topGap - half) : 40;
    const double bottomY = columnKnown ? static_cast<float>(260 + bottomGap + half - pitch) : 460;
    const bool entryKnown = spacing != 0;
    const double entryY =
        entryKnown ? static_cast<float>((entry - leftGap) / spacing * 20 * scale + g.firstHeadTop) : 260;

    auto label = [](double left, double top, double width, std::string caption) {
        LayoutLabel l;
        l.left = left;
        l.top = top;
        l.width = width;
        l.caption = std::move(caption);
        return l;
    };
    // Uses the branch count as read, so with more than 15 branches the mains run on past the
    // drawing area.
    const double lastX = branches > 0 ? 48.0 * (branches - 1) + 88 : 88;
    g.feed = {40, entryY, 52, entryY};
    g.header = {52, topY, 52, bottomY};
    g.topMain = {52, topY, lastX, topY};
    g.bottomMain = {52, bottomY, lastX, bottomY};

    Running running(source, step);
    // Numbering order: source, entry node, top left corner, bottom left corner, then the branches.
    g.corners.push_back(label(8, entryKnown ? entryY - 4 : 256, 25, std::to_string(running.Take())));
    g.corners.push_back(label(56, entryKnown ? entryY - 4 : 256, 25, std::to_string(running.Take())));
    g.corners.push_back(label(48, columnKnown ? topY - 14 : 26, 25, std::to_string(running.Take())));
    g.corners.push_back(label(48, columnKnown ? bottomY + 4 : 464, 25, std::to_string(running.Take())));

    // Branch lines right of the drawing area show nothing: they are left out.
    const int shownBranches = std::clamp(branches, 0, 15);
    const int shownHeads = std::clamp(h, 0, MaxGridHeads);
    for (int i = 0; i < shownBranches; ++i) {
        const double x = 48.0 * i + 88;
        GridBranch b;
        b.line = {x, topY, x, bottomY};
        // Each branch is numbered from top to bottom. With source 1, step 1 and 3 heads, the
        // corners take 1 to 4, the first branch 5 for its top, 6 to 8 for its heads and 9 for its
        // bottom, and the next branch starts at 10.
        b.top = label(x, columnKnown ? topY - 14 : 26, 24, std::to_string(running.Take()));
        for (int k = 1; k <= shownHeads; ++k) {
            LayoutNode n;
            const double top = static_cast<float>(g.firstHeadTop + 20.0 * (k - 1) * scale);
            n.circle = {48.0 * i + 86, top};
            n.number = label(48.0 * i + 93, static_cast<float>(top - 5), 25, std::to_string(running.Take()));
            b.heads.push_back(std::move(n));
        }
        // Heads beyond the 40 shown keep their numbers, so the bottom node and the following
        // branches are numbered correctly.
        running.Skip(std::max(h, 0) - shownHeads);
        b.bottom = label(x, columnKnown ? bottomY + 4 : 464, 24, std::to_string(running.Take()));
        g.branches.push_back(std::move(b));
    }
    g.limitMessage = GridMessage(g);
    return g;
}

pagecanvas::PageSetup LayoutPageSetup()
{
    pagecanvas::PageSetup s = pagecanvas::PageSetup::Letter();
    std::swap(s.width, s.height);
    return s;
}

double LayoutAreaLeft() { return (LayoutPageSetup().width - LayoutAreaWidth * LayoutTwipsPerPixel) / 2; }
double LayoutAreaTop() { return (LayoutPageSetup().height - LayoutAreaHeight * LayoutTwipsPerPixel) / 2; }

namespace {

// Composes the shapes of a layout into one clipped group on the page.
class LayoutComposer {
public:
    explicit LayoutComposer(const pagecanvas::TextMetrics& metrics) : metrics_(metrics)
    {
        group_.name = "network layout";
        group_.x1 = X(0);
        group_.y1 = Y(0);
        group_.x2 = X(LayoutAreaWidth);
        group_.y2 = Y(LayoutAreaHeight);
    }

    // Drops a line only when both ends lie beyond the same edge. Any other line keeps its full
    // length and relies on the group to clip the overhang.
    void Line(const LayoutLine& l)
    {
        if (std::max(l.x1, l.x2) < 0 || std::min(l.x1, l.x2) > LayoutAreaWidth || std::max(l.y1, l.y2) < 0 ||
            std::min(l.y1, l.y2) > LayoutAreaHeight)
            return;
        group_.items.push_back(pagecanvas::LineItem{X(l.x1), Y(l.y1), X(l.x2), Y(l.y2), pagecanvas::Black, 0});
    }

    // The dot and its number are tested separately, so near an edge one can appear without the
    // other: with its top at -4 a dot is left out, while its number box from -9 to 3 still shows.
    void Node(const LayoutNode& n)
    {
        const LayoutCircle& c = n.circle;
        if (Inside(c.left, c.top, 4, 4)) {
            pagecanvas::EllipseItem e;
            e.x1 = X(c.left);
            e.y1 = Y(c.top);
            e.x2 = X(c.left + 4);
            e.y2 = Y(c.top + 4);
            e.filled = true;
            group_.items.push_back(e);
        }
        Label(n.number);
    }

    void Label(const LayoutLabel& l)
    {
        if (l.caption.empty() || !Inside(l.left, l.top, l.width, l.height)) return;
        // The label's own box keeps the lines behind it out of the number.
        pagecanvas::RectItem box;
        box.x1 = X(l.left);
        box.y1 = Y(l.top);
        box.x2 = X(l.left + l.width);
        box.y2 = Y(l.top + l.height);
        box.filled = true;
        box.fill = pagecanvas::White;
        box.outlined = false;
        group_.items.push_back(box);
        pagecanvas::TextItem text;
        text.font = Font();
        text.text = l.caption;
        const double width = metrics_.TextWidth(text.font, l.caption);
        // Right alignment is done here by measuring the caption; one wider than its box starts
        // left of the box.
        text.x = l.align == LabelAlign::Right ? X(l.left + l.width) - width : X(l.left);
        text.baseline = Y(l.top) + metrics_.Ascent(text.font);
        group_.items.push_back(text);
    }

    // Moves the group out of the composer, so it must be the last call and made only once.
    pagecanvas::Document Finish()
    {
        pagecanvas::Document doc;
        doc.setup = LayoutPageSetup();
        pagecanvas::Page page;
        page.number = 1;
        page.items.push_back(std::move(group_));
        doc.pages.push_back(std::move(page));
        return doc;
    }

private:
    static pagecanvas::FontSpec Font() { return {"Arial", 7, false, false}; }
    // True for any overlap, however small; a box that merely touches an edge is outside.
    static bool Inside(double left, double top, double width, double height)
    {
        return left + width > 0 && left < LayoutAreaWidth && top + height > 0 && top < LayoutAreaHeight;
    }
    static double X(double px) { return LayoutAreaLeft() + px * LayoutTwipsPerPixel; }
    static double Y(double px) { return LayoutAreaTop() + px * LayoutTwipsPerPixel; }

    const pagecanvas::TextMetrics& metrics_;
    pagecanvas::GroupItem group_;
};

}  // namespace

// The order sets what covers what: lines go first, so the white label boxes added later blank them
// out behind the numbers.
pagecanvas::Document ComposeLayoutPage(const TreeLayout& t, const pagecanvas::TextMetrics& metrics)
{
    LayoutComposer c(metrics);
    c.Line(t.crossMain);
    for (const TreeBranch& b : t.branches) c.Line(b.line);
    for (const TreeBranch& b : t.branches) {
        for (const LayoutNode& n : b.left) c.Node(n);
        for (const LayoutNode& n : b.right) c.Node(n);
    }
    for (const LayoutLabel& l : t.junctions) c.Label(l);
    return c.Finish();
}

// Lines come first here too, then each branch's heads and end labels, and the corner labels last.
pagecanvas::Document ComposeLayoutPage(const GridLayout& g, const pagecanvas::TextMetrics& metrics)
{
    LayoutComposer c(metrics);
    for (const LayoutLine* l : {&g.feed, &g.header, &g.topMain, &g.bottomMain}) c.Line(*l);
    for (const GridBranch& b : g.branches) c.Line(b.line);
    for (const GridBranch& b : g.branches) {
        for (const LayoutNode& n : b.heads) c.Node(n);
        c.Label(b.top);
        c.Label(b.bottom);
    }
    for (const LayoutLabel& l : g.corners) c.Label(l);
    return c.Finish();
}

}  // namespace quella::reports
