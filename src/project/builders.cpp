/*
 * Turns the entries for a tree or grid pipe network into pipe records and adds them to a project,
 * or replaces its pipes with them. A run checks the input, asks whether to add or replace, plans
 * counts, spacings and node numbers, tests capacity, node range and clashes with kept nodes, and
 * only then writes the rows. The planners and the row makers work out the same node numbers
 * separately, so a change to the numbering must be made in both. Separate functions carry the
 * input to and from the stored records and format values for display.
 */
#include "project/builders.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "project/fittings.h"
#include "project/numbers.h"
#include "project/pipelibrary.h"
#include "project/pipetotals.h"

namespace quella {
namespace {

// These are indexes into a row's FittingCounts, passed to RowAppender::Main().
constexpr int FittingE = 1;
constexpr int FittingT = 3;
constexpr std::int32_t MaxNodeNumber = 9999;

std::int32_t Whole(double v)
{
    // The limits are applied while the value is still a double, because casting a double that does
    // not fit the integer is undefined. Huge entries therefore saturate and are refused later by
    // the capacity or node range test.
    const double r = RoundHalfEven(v);
    if (r > 2147483647.0) return 2147483647;
    if (r < -2147483647.0) return -2147483647;
    return static_cast<std::int32_t>(r);
}

std::int16_t Int16(double v)
{
    // Values beyond the 16-bit range stop at its ends instead of wrapping: 40000 becomes 32767.
    const double r = RoundHalfEven(v);
    return static_cast<std::int16_t>(std::clamp(r, -32768.0, 32767.0));
}

bool IsMaterialNumber(const std::string& text, std::string_view decimalChar)
{
    const std::string t = Trim(text);
    return !t.empty() && IsNumeric(t, decimalChar);
}

// A missing material: the message when a text is not a number, then the
// missing-data message, with the focus on the failing box.
bool CheckMaterials(const std::string& first, const std::string& branch, const char* materialText,
                    std::string_view decimalChar, BuilderCheck& out)
{
    // A material of 0 is refused like a missing one. Since "0" is a number, it does not by itself
    // bring the first message, only the missing-data one.
    const bool firstBad = TextToDouble(Trim(first), decimalChar) == 0;
    const bool branchBad = TextToDouble(Trim(branch), decimalChar) == 0;
    if (!firstBad && !branchBad) return true;
    out.ok = false;
    if (!IsMaterialNumber(first, decimalChar) || !IsMaterialNumber(branch, decimalChar))
        out.messages.push_back({materialText, {}, MessageIcon::None});
    out.messages.push_back({buildertext::Missing, buildertext::InputError, MessageIcon::Information});
    out.focus = {branchBad ? BuilderBox::BranchMaterial : BuilderBox::CrossOrPerimeterMaterial, 0};
    // Set last, so the first material takes the focus when both fail.
    if (firstBad) out.focus.box = BuilderBox::CrossOrPerimeterMaterial;
    return false;
}

bool CheckKWord(const std::string& word, BuilderCheck& out)
{
    // Only an empty word or exactly "Dflt" passes, and both make KOf() use the project's default.
    // Case matters here: "dflt" is refused.
    const std::string w = Trim(word);
    if (w.empty() || w == "Dflt") return true;
    out.ok = false;
    out.messages.push_back({buildertext::KWord, buildertext::InputError, MessageIcon::Information});
    out.focus = {BuilderBox::KFactor, 0};
    return false;
}

BuilderCheck Refuse(const char* text, BuilderFocus focus)
{
    BuilderCheck c;
    c.ok = false;
    c.messages.push_back({text, buildertext::InputError, MessageIcon::Information});
    c.focus = focus;
    return c;
}

// Rounds by way of the text, so the planned spacing equals what a one-decimal label shows: 100 / 3
// becomes 33.3. The "." is fixed on both sides, which keeps the result independent of the user's
// decimal character.
double OneDecimal(double v) { return TextToDouble(FormatNumber(v, "##0.0", "."), "."); }

std::string KText(float k, std::string_view decimalChar) { return SingleToText(k, decimalChar); }

std::string Upper(std::string s)
{
    // toupper() is undefined for negative values, which a plain char can hold for characters
    // beyond ASCII, hence the cast.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The fields every appender writes; the nodes and the length are the caller's.
struct PipeTemplate {
    std::int16_t material = 0;
    float diameter = 0;
    std::string kText;  // "0" on mains
    float elevation = 0;
    float area = 0;  // 0 on mains
    std::string areaGroup;
    std::int16_t pipeType = 0;
};

std::string NodeText(std::int32_t n) { return std::to_string(n); }

float KOf(const BuilderNodes& n, const BuilderDefaults& d)
{
    // A word in the K box wins over any number beside it, and a K of 0 also means the default.
    // StoreNodes() relies on this when it saves a word as 0.
    if (!Trim(n.KFactorWord).empty() || n.KFactor == 0) return d.DefaultKFactor;
    return static_cast<float>(n.KFactor);
}

// A main (cross main, perimeter) or a branch-line pipe's fields.
PipeTemplate TemplateOf(const BuilderPipe& pipe, const BuilderNodes& nodes, bool branch, const BuilderDefaults& d)
{
    PipeTemplate t;
    t.material = Int16(TextToDouble(Trim(pipe.Material), d.DecimalChar));
    t.diameter = static_cast<float>(pipe.Diameter);
    t.kText = branch ? KText(KOf(nodes, d), d.DecimalChar) : "0";
    t.elevation = static_cast<float>(nodes.Elevation);
    // On a main the area keeps its initial 0. On a branch an area of 0 stands for the project's
    // maximum area per sprinkler.
    if (branch) t.area = nodes.SprinklerArea == 0 ? d.MaximumAreaPerSprinkler : static_cast<float>(nodes.SprinklerArea);
    t.areaGroup = Upper(nodes.AreaGroup);
    t.pipeType = Int16(pipe.TypeGroup);
    return t;
}

// Declared ahead because RowAppender::Add() calls it before its definition.
PipeDataRow FromTemplate(const PipeTemplate& t);

// Appends the new pipes in record order: branch pipes number themselves from
// the running node, mains take the nodes they are given.
class RowAppender {
public:
    RowAppender(std::int32_t source, std::int32_t increment, std::int32_t count) : current(source), step_(increment)
    {
        // The planned count may be as large as the 32-bit limit, so the reservation is capped at
        // MaxPipes.
        rows.reserve(static_cast<std::size_t>(std::clamp(count, 0, MaxPipes)));
    }
    // Each call starts at the node where the previous branch pipe ended, so consecutive calls form
    // a chain. The returned reference is for adjusting the row at once: a later append may move
    // the rows and leave it dangling.
    PipeDataRow& Branch(const PipeTemplate& t, double length)
    {
        PipeDataRow& r = Add(t, length);
        r.BegNode = NodeText(current);
        current += step_;
        r.EndNode = NodeText(current);
        return r;
    }
    // Leaves the running node alone, so a main can be appended in the middle of a branch line
    // without disturbing its numbering. The same limit on the returned reference applies as for
    // Branch().
    PipeDataRow& Main(const PipeTemplate& t, std::int32_t from, std::int32_t to, double length, int fitting)
    {
        PipeDataRow& r = Add(t, length);
        r.BegNode = NodeText(from);
        r.EndNode = NodeText(to);
        r.FittingCounts[static_cast<std::size_t>(fitting)] = 1;
        // The text the pipe rows and the report show agrees with the count.
        r.StdFittings = MakeStandardFittingsText(r.FittingCounts);
        return r;
    }
    std::int32_t current;
    std::vector<PipeDataRow> rows;

private:
    PipeDataRow& Add(const PipeTemplate& t, double length)
    {
        rows.push_back(FromTemplate(t));
        rows.back().Length = static_cast<float>(length);
        return rows.back();
    }
    std::int32_t step_;
};

PipeDataRow FromTemplate(const PipeTemplate& t)
{
    PipeDataRow r = ClearedBuilderRow();
    r.Material = t.material;
    r.Diameter = t.diameter;
    r.BegKFactor = t.kText;
    r.EndKFactor = t.kText;
    r.BegElevation = r.EndElevation = t.elevation;
    r.BegSprinklerArea = r.EndSprinklerArea = t.area;
    r.BegAreaGroup = t.areaGroup;
    r.EndAreaGroup = t.areaGroup;
    // Flags are stored as -1 for true and 0 for false. A diameter of 0 means that none was given.
    r.DiameterGiven = t.diameter == 0 ? 0 : -1;
    r.Active = -1;
    r.PipeType = t.pipeType;
    return r;
}

}  // namespace

// Serves both as the starting point of each new row and as the content of an old record when the
// network is replaced, so the two agree on blank texts and the Active flag.
PipeDataRow ClearedBuilderRow()
{
    PipeDataRow r;
    r.BegKFactor.blank();
    r.EndKFactor.blank();
    r.BegAreaGroup.blank();
    r.EndAreaGroup.blank();
    r.AbsHandle.blank();
    r.Active = -1;
    return r;
}

namespace {

// decimalChar null: the network data alone.
BuilderCheck CheckTree(const TreeBuilderInput& in, const std::string_view* decimalChar)
{
    BuilderCheck c;
    // An entry of exactly 0 counts as missing. The exit node is skipped because PlanTree() works
    // it out, and a cross main length of 0 is allowed because it plans a single row.
    for (int item = 0; item < TreeItemCount; ++item) {
        if (item == TreeExit || item == TreeCrossMainLength) continue;
        if (in.Items[static_cast<std::size_t>(item)] != 0) continue;
        if (item == TreeLeftSpacing) continue;  // one spacing may be 0
        // The right spacing may be 0 only when the left one is not. With both 0 the left is passed
        // over and the refusal lands on the right box.
        if (item == TreeRightSpacing && in.Items[TreeLeftSpacing] != 0) continue;
        return Refuse(buildertext::Missing, {BuilderBox::Item, item});
    }
    if (decimalChar) {
        if (!CheckMaterials(in.Cross.Material, in.Branch.Material, buildertext::TreeMaterial, *decimalChar, c))
            return c;
        if (!CheckKWord(in.Nodes.KFactorWord, c)) return c;
    }
    // Keeps the run that PlanTree() divides into spacings, length minus first distance, from being
    // negative. Equal values pass and leave just the first sprinkler on that side.
    if (in.Items[TreeLeftFirst] > in.Items[TreeLeftLength])
        return Refuse(buildertext::FirstTooFar, {BuilderBox::Item, TreeLeftFirst});
    if (in.Items[TreeRightFirst] > in.Items[TreeRightLength])
        return Refuse(buildertext::FirstTooFar, {BuilderBox::Item, TreeRightFirst});
    return c;
}

BuilderCheck CheckGrid(const GridBuilderInput& in, const std::string_view* decimalChar)
{
    BuilderCheck c;
    for (int item = 0; item < GridItemCount; ++item)
        if (in.Items[static_cast<std::size_t>(item)] == 0)
            return Refuse(buildertext::Missing, {BuilderBox::Item, item});
    // A count that rounds to 0 is as missing as an empty box.
    if (Whole(in.Items[GridLineCount]) <= 0) return Refuse(buildertext::Missing, {BuilderBox::Item, GridLineCount});
    // Negative counts are refused here too, so PlanGrid() below works with at least one line and
    // one sprinkler per line.
    if (Whole(in.Items[GridHeadsPerLine]) <= 0)
        return Refuse(buildertext::Missing, {BuilderBox::Item, GridHeadsPerLine});
    if (decimalChar) {
        if (!CheckMaterials(in.Perimeter.Material, in.Branch.Material, buildertext::GridMaterial, *decimalChar, c))
            return c;
        if (!CheckKWord(in.Nodes.KFactorWord, c)) return c;
    }
    // The width is not an entry; the plan derives it from the sprinkler distances. An entry point
    // exactly at the far corner is accepted.
    if (in.Items[GridEntryPoint] > PlanGrid(in).W)
        return Refuse(buildertext::EntryBeyond, {BuilderBox::Item, GridEntryPoint});
    return c;
}

}  // namespace

BuilderCheck CheckTreeInput(const TreeBuilderInput& in, std::string_view decimalChar)
{
    return CheckTree(in, &decimalChar);
}

BuilderCheck CheckGridInput(const GridBuilderInput& in, std::string_view decimalChar)
{
    return CheckGrid(in, &decimalChar);
}

// Passing no decimal character skips the material and K word checks, which need one to read the
// texts; the checks on the items stay the same.
BuilderCheck CheckTreeNetworkData(const TreeBuilderInput& in) { return CheckTree(in, nullptr); }

BuilderCheck CheckGridNetworkData(const GridBuilderInput& in) { return CheckGrid(in, nullptr); }

TreePlan PlanTree(const TreeBuilderInput& in)
{
    TreePlan p;
    const double lc = in.Items[TreeCrossMainLength];
    const double sb = in.Items[TreeBranchSpacing];
    // No spacing or a negative length gives one row; past a million rows the
    // capacity refuses anyway.
    const double q = sb == 0 ? 0 : std::clamp(lc / sb, 0.0, 1e6);
    // The count is rounded half up, not half to even: 100 / 40 = 2.5 gives 3 spacings, and so 4
    // rows. R counts the spaces between rows, not the rows.
    p.R = static_cast<std::int32_t>(std::floor(q));
    if (q - std::floor(q) >= 0.5) ++p.R;
    // With a single row there is no space to measure, and the guard also avoids a division by
    // zero.
    p.D = p.R == 0 ? 0 : OneDecimal(lc / p.R);
    // Past MaxPipes rows the capacity refuses anyway; the loop stops there.
    while (in.MaxSpaceBetBranches != 0 && p.D > in.MaxSpaceBetBranches && p.R <= MaxPipes) {
        // Adds rows until the spacing is within the limit. A main of 100 with a spacing of 30
        // starts at 3 spaces of 33.3; a limit of 30 raises that to 4 spaces of 25. The comparison
        // uses the rounded spacing.
        ++p.R;
        p.D = OneDecimal(lc / p.R);
    }
    auto side = [&](double length, double first, double spacing, std::int32_t& n, double& used) {
        // Splits the part of a branch beyond its first sprinkler into n equal spaces. A spacing of
        // 0 gives no spaces, which is how a side gets only its first sprinkler.
        const double run = length - first;
        const double s = spacing == 0 ? 0 : std::clamp(run / spacing, 0.0, 1e6);
        n = static_cast<std::int32_t>(std::floor(s));
        // Rounds up, so the spacing used does not exceed the entry except within a tolerance of a
        // hundredth of a space. A run of 42 at 10 gives 4.2, so 5 spaces of 8.4, while a ratio of
        // 4.005 stays at 4.
        if (s - std::floor(s) >= 0.01) ++n;
        used = n != 0 ? run / n : 0;
        while (in.MaxSpaceBetSprinklers != 0 && used > in.MaxSpaceBetSprinklers && n <= MaxPipes) {
            ++n;
            used = run / n;
        }
    };
    side(in.Items[TreeLeftLength], in.Items[TreeLeftFirst], in.Items[TreeLeftSpacing], p.NL, p.SL);
    side(in.Items[TreeRightLength], in.Items[TreeRightFirst], in.Items[TreeRightSpacing], p.NR, p.SR);
    // Each of the R + 1 rows has NL + NR spacing pipes and two pipes that meet the cross main; R
    // cross main pieces and the feed pipe come on top. With R = 1 and NL = NR = 2 that is 2 * 6 +
    // 2 = 14. The product is taken in 64 bits because large plans pass the 32-bit range.
    const std::int64_t pipes = static_cast<std::int64_t>(p.R + 1) * (p.NL + p.NR + 2) + p.R + 1;
    p.P = static_cast<std::int32_t>(std::min<std::int64_t>(pipes, 2147483647));
    const std::int64_t s = Whole(in.Items[TreeSource]);
    const std::int64_t i = Whole(in.Items[TreeIncrement]);
    // C1 = s + i; C2 = C1 + (2(NL+1) + (NR+1) + 1)i; later rows step (NL+1)+(NR+1)+1.
    std::int64_t exit = s + i;
    // The exit node is where the last row meets the cross main. Row 1 uses C1, handed out before
    // its own nodes, so the way to row 2 passes all of row 1 and the left side of row 2. With NL =
    // NR = 2 and s = i = 1, C1 is 2 and row 2 meets the main at 2 + 10 = 12.
    if (p.R >= 1) exit += (2LL * (p.NL + 1) + (p.NR + 1) + 1) * i;
    if (p.R >= 2) exit += static_cast<std::int64_t>(p.R - 1) * ((p.NL + 1) + (p.NR + 1) + 1) * i;
    auto clamp32 = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -2147483647, 2147483647));
    };
    p.ExitNode = clamp32(exit);
    // The network has one more node than it has pipes, so the last number is P steps past the
    // source: 1 + 14 = 15 in the same example.
    p.HighestNode = clamp32(s + static_cast<std::int64_t>(p.P) * i);
    return p;
}

TreeLabels LabelsOf(const TreePlan& plan, std::string_view decimalChar)
{
    TreeLabels l;
    // D is already rounded to one decimal by PlanTree(). The side spacings are not, so they are
    // formatted to one decimal here, while the Ft fields keep the full values.
    l.BranchSpacing = DoubleToText(plan.D, decimalChar);
    l.LeftSpacing = FormatNumber(plan.SL, "##0.0", decimalChar);
    l.RightSpacing = FormatNumber(plan.SR, "##0.0", decimalChar);
    l.Rows = std::to_string(plan.Rows());
    l.SprinklersPerRow = std::to_string(plan.SprinklersPerRow());
    l.BranchSpacingFt = plan.D;
    l.LeftSpacingFt = plan.SL;
    l.RightSpacingFt = plan.SR;
    return l;
}

GridPlan PlanGrid(const GridBuilderInput& in)
{
    GridPlan g;
    g.B = Whole(in.Items[GridLineCount]);
    g.H = Whole(in.Items[GridHeadsPerLine]);
    // H sprinklers have H - 1 spaces between them; the distances to the perimeter at both ends
    // complete the width.
    g.W = in.Items[GridFirstSprinkler] + in.Items[GridSprinklerSpacing] * (g.H - 1) + in.Items[GridLastSprinkler];
    // Five pipes feed the grid, each line has H + 1 branch pipes, and two perimeter pieces join
    // each line to the next: 5 + B(H + 1) + 2(B - 1) = B(H + 3) + 3. Two lines of three sprinklers
    // give 15.
    const std::int64_t n = static_cast<std::int64_t>(g.B) * (static_cast<std::int64_t>(g.H) + 3) + 3;
    g.N = static_cast<std::int32_t>(std::clamp<std::int64_t>(n, 0, 2147483647));
    // Three nodes follow the source before the lines start, and each line takes H + 2, its two
    // perimeter nodes included. For B = 2, H = 3 and s = i = 1 the highest is 1 + 13 = 14.
    const std::int64_t high = Whole(in.Items[GridSource]) +
                              (static_cast<std::int64_t>(g.B) * (g.H + 2LL) + 3) * Whole(in.Items[GridIncrement]);
    g.HighestNode = static_cast<std::int32_t>(std::clamp<std::int64_t>(high, -2147483647, 2147483647));
    return g;
}

BuilderDefaults DefaultsOf(const Project& project, const ProgramState& state)
{
    return {project.SystemData.DefaultKFactor, project.SystemData.MaximumAreaPerSprinkler, state.DecimalChar};
}

std::vector<PipeDataRow> TreeRows(const TreeBuilderInput& in, const TreePlan& p, const BuilderDefaults& d)
{
    const PipeTemplate cross = TemplateOf(in.Cross, in.Nodes, false, d);
    const PipeTemplate branch = TemplateOf(in.Branch, in.Nodes, true, d);
    const std::int32_t s = Whole(in.Items[TreeSource]);
    const std::int32_t i = Whole(in.Items[TreeIncrement]);
    RowAppender a(s, i, p.P);
    const std::int32_t c1 = s + i;
    // The feed pipe has a fixed length of 10, and its source end carries no area group.
    a.Main(cross, s, c1, 10.0, FittingT).BegAreaGroup.blank();
    // C1 is already taken by the feed pipe, so the first row starts one step later.
    a.current = c1 + i;
    for (std::int32_t k = 1; k <= p.R + 1; ++k) {
        for (std::int32_t n = 0; n < p.NL; ++n) a.Branch(branch, p.SL);
        PipeDataRow& toCross = a.Branch(branch, in.Items[TreeLeftFirst]);
        // The node on the cross main has no sprinkler, so the branch pipes on both sides of it get
        // a K of 0 at that end.
        toCross.EndKFactor = "0";
        if (k == 1) {
            // Row 1 meets the cross main at C1, handed out with the feed pipe.
            toCross.EndNode = NodeText(c1);
            // Branch() had moved on to a number that C1 now replaces. Stepping back gives that
            // number to the first node right of the main, so no number is left out: with s = i = 1
            // and NL = NR = 2, row 1 is 3, 4, 5, then 2, then 6, 7, 8.
            a.current -= i;
        }
        // Read before the right side is appended, while the running node of a later row is still
        // its crossing node.
        const std::int32_t ck = k == 1 ? c1 : a.current;
        PipeDataRow& fromCross = a.Branch(branch, in.Items[TreeRightFirst]);
        fromCross.BegKFactor = "0";
        if (k == 1) fromCross.BegNode = NodeText(c1);
        for (std::int32_t n = 0; n < p.NR; ++n) a.Branch(branch, p.SR);
        if (k <= p.R) {
            // Names the crossing node of the next row before that row exists. These are the same
            // steps as in PlanTree()'s exit node; if they differ, the main ends on a node that no
            // row meets.
            const std::int32_t steps = k == 1 ? 2 * (p.NL + 1) + (p.NR + 1) + 1 : (p.NL + 1) + (p.NR + 1) + 1;
            a.Main(cross, ck, ck + steps * i, p.D, FittingT);
        }
        // The running node is still the last one of this row. Without this step the next row would
        // begin there and join the two rows.
        a.current += i;
    }
    // The rows are a member of a local object, not a local themselves, so without std::move they
    // would be copied.
    return std::move(a.rows);
}

std::vector<PipeDataRow> GridRows(const GridBuilderInput& in, const GridPlan& g, const BuilderDefaults& d)
{
    const PipeTemplate perimeter = TemplateOf(in.Perimeter, in.Nodes, false, d);
    const PipeTemplate branch = TemplateOf(in.Branch, in.Nodes, true, d);
    const std::int32_t s = Whole(in.Items[GridSource]);
    const std::int32_t i = Whole(in.Items[GridIncrement]);
    const double ep = in.Items[GridEntryPoint];
    const double d1 = in.Items[GridFirstBranch];
    const double sb = in.Items[GridBranchSpacing];
    RowAppender a(s, i, g.N);
    auto left = [&](std::int32_t b) { return s + (4 + (b - 1) * (g.H + 2)) * i; };
    auto right = [&](std::int32_t b) { return left(b) + (g.H + 1) * i; };

    a.Main(perimeter, s, s + i, 10.0, FittingT).BegAreaGroup.blank();
    a.Main(perimeter, s + i, s + 2 * i, ep, FittingE);
    a.Main(perimeter, s + i, s + 3 * i, std::fabs(g.W - ep), FittingE);
    a.Main(perimeter, s + 2 * i, left(1), d1, FittingT);
    a.Main(perimeter, s + 3 * i, right(1), d1, FittingT);
    for (std::int32_t b = 1; b <= g.B; ++b) {
        // Starts each line at its computed left node. Its H + 1 branch pipes then end exactly on
        // right(b).
        a.current = left(b);
        PipeDataRow& first = a.Branch(branch, in.Items[GridFirstSprinkler]);
        // A line begins and ends on the perimeter, where no sprinkler sits, so K and area are
        // cleared at the outer ends of its first and last pipe.
        first.BegKFactor = "0";
        first.BegSprinklerArea = 0;
        if (b < g.B) a.Main(perimeter, left(b), left(b + 1), sb, FittingT);
        for (std::int32_t k = 2; k <= g.H; ++k) a.Branch(branch, in.Items[GridSprinklerSpacing]);
        PipeDataRow& last = a.Branch(branch, in.Items[GridLastSprinkler]);
        last.EndKFactor = "0";
        last.EndSprinklerArea = 0;
        if (b < g.B) a.Main(perimeter, right(b), right(b + 1), sb, FittingT);
    }
    return std::move(a.rows);
}

SourceNodeTest TestTreeSourceNode(const Project& project, int pipeCount, int source, std::int32_t newPipes)
{
    const auto& rows = project.PipeDataRows;
    auto empty = [&](int j) {
        return rows[static_cast<std::size_t>(j)].BegNode.empty() && rows[static_cast<std::size_t>(j)].EndNode.empty();
    };
    const std::string sourceText = std::to_string(source);
    // Records count from 1. The loop stops one short of MaxPipes because each pass also looks at
    // the record after it.
    for (int j = 1; j <= MaxPipes - 1; ++j) {
        // A single empty record is taken as a gap; two in a row mark the end of the data.
        if (empty(j) && empty(j + 1)) break;
        // After "No" the records 1..P are overwritten: only what stays counts.
        if (!(j > newPipes || pipeCount != 0)) continue;
        const PipeDataRow& r = rows[static_cast<std::size_t>(j)];
        const double beg = TextToDouble(r.BegNode);
        const double end = TextToDouble(r.EndNode);
        // Only records with a node at or above the source matter, since lower numbers lie below
        // the new run when the increment is positive.
        if (!(source <= beg || source <= end)) continue;
        if (source == beg || source == end) return SourceNodeTest::SameNode;
        // Sharing the last digit with the source is a hint of a clash, not proof: source 101 and
        // an existing node 201 both end in 1. The first record that matches either test decides
        // the result.
        const char last = sourceText.back();
        if ((!r.BegNode.empty() && r.BegNode.back() == last) || (!r.EndNode.empty() && r.EndNode.back() == last))
            return SourceNodeTest::PossibleConflict;
    }
    return SourceNodeTest::Clear;
}

// Returns the number of the first record with a node the new network would use too, or 0 when
// there is none. Records with a blank end are passed over, and so is a node equal to the source.
int FindDuplicateNode(const Project& project, int pipeCount, int source, int increment, std::int32_t firstK,
                      std::int32_t lastK)
{
    // The existing node numbers once; the candidates form an arithmetic run.
    for (int j = 1; j <= pipeCount && j <= MaxPipes; ++j) {
        const PipeDataRow& r = project.PipeDataRows[static_cast<std::size_t>(j)];
        if (Trim(r.BegNode).empty() || Trim(r.EndNode).empty()) continue;
        for (const double n : {TextToDouble(r.BegNode), TextToDouble(r.EndNode)}) {
            if (n == source) continue;
            // Solves n = source + k * increment instead of listing the new nodes. With source 100
            // and increment 5, node 120 gives k = 4, a clash, while 122 gives 4.4 and is free. An
            // increment of 0 gives -1, below the ranges the callers pass.
            const double k = increment == 0 ? -1 : (n - source) / increment;
            if (k >= firstK && k <= lastK && k == std::floor(k)) return j;
        }
    }
    return 0;
}

bool ExceedsCapacity(int pipeCount, std::int32_t newPipes)
{
    // Added in 64 bits, because the planned count may already be at the 32-bit limit.
    return static_cast<std::int64_t>(pipeCount) + newPipes > MaxPipes;
}

namespace {

// The fields both records share, in both directions.
BuilderPipe PipeOf(float diameter, std::int16_t material, std::int16_t typeGroup)
{
    return {diameter, std::to_string(material), double(typeGroup)};
}

BuilderNodes NodesOf(float elevation, float k, const FixedText<6>& group, double area)
{
    // NUL characters (a record never stored) read as blanks.
    std::string g = group.str();
    for (char& c : g)
        if (c == '\0') c = ' ';
    // The K word starts empty. A K stored as 0 therefore still reaches the default through KOf().
    return {elevation, k, {}, g, area};
}

std::int16_t MaterialValue(const std::string& text) { return Int16(TextToDouble(Trim(text))); }

void StorePipe(const BuilderPipe& p, float& diameter, std::int16_t& material, std::int16_t& typeGroup)
{
    diameter = static_cast<float>(p.Diameter);
    material = MaterialValue(p.Material);
    typeGroup = Int16(p.TypeGroup);
}

// A K word is stored as 0; the area group trimmed, cut or padded to six.
void StoreNodes(const BuilderNodes& n, float& elevation, float& k, FixedText<6>& group)
{
    elevation = static_cast<float>(n.Elevation);
    k = Trim(n.KFactorWord).empty() ? static_cast<float>(n.KFactor) : 0.0f;
    group = Trim(n.AreaGroup);
}

}  // namespace

TreeBuilderInput TreeInputFromRecord(const TreeBuilderRecord& r)
{
    TreeBuilderInput in;
    in.Cross = PipeOf(r.CrossDiameter, r.CrossMaterial, r.CrossTypeGroup);
    in.Branch = PipeOf(r.BranchDiameter, r.BranchMaterial, r.BranchTypeGroup);
    in.Nodes = NodesOf(r.Elevation, r.KFactor, r.AreaGroup, r.SprinklerArea);
    in.MaxSpaceBetBranches = r.MaxSpaceBetBranches;
    in.MaxSpaceBetSprinklers = r.MaxSpaceBetSprinklers;
    // The list is filled by position, so its order must match the item indexes that
    // StoreTreeInput() uses.
    in.Items = {
        double(r.NumberingIncrement),  double(r.SourceNode),   double(r.ExitNode),     r.CrossMainLength,
        r.BranchLineSpacing,           r.LeftBranchLength,     r.RightBranchLength,    r.LeftFirstSprinklerDistance,
        r.RightFirstSprinklerDistance, r.LeftSprinklerSpacing, r.RightSprinklerSpacing};
    in.ExitNode = r.ExitNode;
    return in;
}

GridBuilderInput GridInputFromRecord(const GridBuilderRecord& r)
{
    GridBuilderInput in;
    in.Perimeter = PipeOf(r.PerimeterDiameter, r.PerimeterMaterial, r.PerimeterTypeGroup);
    in.Branch = PipeOf(r.BranchDiameter, r.BranchMaterial, r.BranchTypeGroup);
    in.Nodes = NodesOf(r.Elevation, r.KFactor, r.AreaGroup, r.SprinklerArea);
    in.Items = {double(r.NumberingIncrement), double(r.SourceNode), r.SourceEntryPoint,
                r.FirstBranchDistance,        r.BranchLineSpacing,  double(r.BranchLineCount),
                r.PerimeterToFirstSprinkler,  r.SprinklerSpacing,   double(r.SprinklersPerBranch),
                r.LastSprinklerToPerimeter};
    return in;
}

void StoreTreeInput(const TreeBuilderInput& in, TreeBuilderRecord& r)
{
    const auto f = [](double v) { return static_cast<float>(v); };
    StorePipe(in.Cross, r.CrossDiameter, r.CrossMaterial, r.CrossTypeGroup);
    StorePipe(in.Branch, r.BranchDiameter, r.BranchMaterial, r.BranchTypeGroup);
    StoreNodes(in.Nodes, r.Elevation, r.KFactor, r.AreaGroup);
    r.SprinklerArea = in.Nodes.SprinklerArea;
    r.NumberingIncrement = Int16(in.Items[TreeIncrement]);
    r.MaxSpaceBetBranches = f(in.MaxSpaceBetBranches);
    r.MaxSpaceBetSprinklers = f(in.MaxSpaceBetSprinklers);
    r.SourceNode = Int16(in.Items[TreeSource]);
    // Taken from the separate ExitNode field; the exit entry among the items is not read when
    // storing.
    r.ExitNode = Int16(in.ExitNode);
    r.CrossMainLength = f(in.Items[TreeCrossMainLength]);
    r.BranchLineSpacing = f(in.Items[TreeBranchSpacing]);
    r.LeftBranchLength = f(in.Items[TreeLeftLength]);
    r.RightBranchLength = f(in.Items[TreeRightLength]);
    r.LeftFirstSprinklerDistance = f(in.Items[TreeLeftFirst]);
    r.RightFirstSprinklerDistance = f(in.Items[TreeRightFirst]);
    r.LeftSprinklerSpacing = f(in.Items[TreeLeftSpacing]);
    r.RightSprinklerSpacing = f(in.Items[TreeRightSpacing]);
}

void StoreGridInput(const GridBuilderInput& in, GridBuilderRecord& r)
{
    const auto f = [](double v) { return static_cast<float>(v); };
    StorePipe(in.Perimeter, r.PerimeterDiameter, r.PerimeterMaterial, r.PerimeterTypeGroup);
    StorePipe(in.Branch, r.BranchDiameter, r.BranchMaterial, r.BranchTypeGroup);
    StoreNodes(in.Nodes, r.Elevation, r.KFactor, r.AreaGroup);
    r.SprinklerArea = f(in.Nodes.SprinklerArea);
    r.NumberingIncrement = Int16(in.Items[GridIncrement]);
    r.SourceNode = Int16(in.Items[GridSource]);
    r.SourceEntryPoint = f(in.Items[GridEntryPoint]);
    r.FirstBranchDistance = f(in.Items[GridFirstBranch]);
    r.BranchLineSpacing = f(in.Items[GridBranchSpacing]);
    r.BranchLineCount = Int16(in.Items[GridLineCount]);
    r.PerimeterToFirstSprinkler = f(in.Items[GridFirstSprinkler]);
    r.SprinklerSpacing = f(in.Items[GridSprinklerSpacing]);
    r.SprinklersPerBranch = Int16(in.Items[GridHeadsPerLine]);
    r.LastSprinklerToPerimeter = f(in.Items[GridLastSprinkler]);
}

std::string BuilderDisplayText(double value, std::string_view decimalChar)
{
    // Shows up to three decimals and drops a lone ".0": 12 first reads "12.0" and becomes "12",
    // while 12.25 stays. Zero, and a value that rounds to it, gives an empty text.
    std::string t = FormatNumber(value, "0.0##", decimalChar);
    const std::string wholeEnd = std::string(decimalChar) + "0";
    if (t.size() >= 2 && t.compare(t.size() - 2, 2, wholeEnd) == 0) t = FormatNumber(value, "########0", decimalChar);
    if (t == "0" || t == "-0") return {};
    return t;
}

namespace {

// Empties the old rows (after "No") and writes the new ones; the one change.
void WriteRows(BuilderServices s, bool replace, const std::vector<PipeDataRow>& rows)
{
    // Expects the capacity to have been checked: the new rows are written by index after the kept
    // ones, with no bounds test here.
    Project& p = s.project;
    if (replace) {
        for (int j = 1; j <= p.PipeCount; ++j) p.PipeDataRows[static_cast<std::size_t>(j)] = ClearedBuilderRow();
        p.PipeCount = 0;
        // The old network's results and inflow node went with its pipes, as with a new project.
        ClearNetworkResults(p);
        // Looks at all the records, also those past the old pipe count. The inflow node numbers
        // are reset only when no record still carries an inflow mark.
        const bool marked = std::any_of(p.PipeDataRows.begin(), p.PipeDataRows.end(),
                                        [](const PipeDataRow& r) { return r.BegIsInflow == 1 || r.EndIsInflow == 1; });
        if (!marked) {
            p.RealFirstInflowNodeNumber = 0;
            p.CalculationData.InflowNodes[0] = 0;
        }
    }
    int next = p.PipeCount + 1;
    for (const PipeDataRow& r : rows) {
        p.PipeDataRows[static_cast<std::size_t>(next)] = r;
        // Runs after the row is stored, since it is given the record's number and not the row.
        UpdatePipeEquivalentLength(p, next, s.library, s.state);
        ++next;
    }
    p.PipeCount = static_cast<std::int16_t>(next - 1);
    s.state.InputsChanged = -1;
}

// The "Confirm Pipe Add" question: false on Cancel; replace on No.
bool ConfirmAdd(BuilderCreationHost& host, const Project& p, const char* text, bool& replace)
{
    // Yes keeps the old pipes and adds to them, No replaces them, and Cancel stops the run. An
    // empty project needs no question and counts as adding.
    replace = false;
    if (p.PipeCount == 0) return true;
    UserQuestion q;
    q.text = text;
    q.title = buildertext::ConfirmTitle;
    q.buttons = QuestionButtons::YesNoCancel;
    q.icon = MessageIcon::Question;
    const Answer a = host.Ask(q);
    if (a == Answer::Cancel) return false;
    replace = a == Answer::No;
    return true;
}

bool ShowCheck(BuilderCreationHost& host, const BuilderCheck& c)
{
    if (c.ok) return true;
    // The messages come first and the focus moves last, to the box that has to be corrected.
    for (const UserMessage& m : c.messages) host.Show(m);
    host.Focus(c.focus);
    return false;
}

bool RangeAndCapacity(BuilderCreationHost& host, int keptCount, std::int32_t pipes, std::int32_t highest,
                      const char* capacityText, const std::function<std::vector<PipeDataRow>()>& rows,
                      const Project& project)
{
    // Must come first: the next test builds the rows, and this one keeps an oversized plan,
    // possibly of millions of pipes, from being built at all.
    if (ExceedsCapacity(keptCount, pipes)) {
        host.Show({capacityText, {}, MessageIcon::Exclamation});
        return false;
    }
    // The node table holds as many nodes as the file: the new rows' nodes count
    // with the kept ones, so no network is built that could not be saved. The
    // message names the limit that is passed.
    if (const int nodes = NetworkNodeCount(project, keptCount, rows()); nodes > MaxNetworkNodes) {
        host.Show({NodeCapacityMessage(nodes), {}, MessageIcon::Exclamation});
        return false;
    }
    // Only the highest planned number is compared with the limit; the kept nodes are not looked
    // at.
    if (highest > MaxNodeNumber) {
        host.Show({buildertext::NodeRange, {}, MessageIcon::Exclamation});
        return false;
    }
    return true;
}

bool DuplicatesAccepted(BuilderCreationHost& host, const Project& p, int keptCount, int source, int increment,
                        std::int32_t firstK, std::int32_t lastK)
{
    if (keptCount == 0) return true;
    if (FindDuplicateNode(p, keptCount, source, increment, firstK, lastK) == 0) return true;
    UserQuestion q;
    q.text = buildertext::Duplicate;
    q.title = buildertext::DuplicateTitle;
    q.buttons = QuestionButtons::YesNoCancel;
    // Only Yes goes on. No and Cancel both stop the run, unlike in ConfirmAdd(), where No means
    // replace.
    return host.Ask(q) == Answer::Yes;
}

}  // namespace

bool RunTreeCreation(BuilderCreationHost& host, BuilderServices s, const TreeBuilderInput& in)
{
    // Comes before everything else because the questions and tests below read the project's pipe
    // count and records.
    host.CommitDisplayedRows();
    if (!ShowCheck(host, CheckTreeInput(in, s.state.DecimalChar))) return false;
    bool replace = false;
    if (!ConfirmAdd(host, s.project, buildertext::ConfirmTree, replace)) return false;
    const TreePlan plan = PlanTree(in);
    // The labels are set before the remaining tests, so the planned spacings stay on show even
    // when one of those refuses the run.
    host.SetTreeLabels(LabelsOf(plan, s.state.DecimalChar));
    const int kept = replace ? 0 : s.project.PipeCount;
    const int source = Whole(in.Items[TreeSource]);
    // After "No" no old record remains to clash with.
    if (!replace) {
        switch (TestTreeSourceNode(s.project, kept, source, plan.P)) {
        case SourceNodeTest::SameNode: host.Show({buildertext::SameSource, {}, MessageIcon::None}); return false;
        case SourceNodeTest::PossibleConflict: {
            UserQuestion q;
            q.text = buildertext::Conflict;
            q.title = buildertext::ConflictTitle;
            q.buttons = QuestionButtons::YesNoCancel;
            q.icon = MessageIcon::Question;
            if (host.Ask(q) != Answer::Yes) return false;
            break;
        }
        case SourceNodeTest::Clear: break;
        }
    }
    const BuilderDefaults defaults = DefaultsOf(s.project, s.state);
    // Called twice, once to count the nodes and once to write. The input and plan do not change in
    // between, so both calls give the same rows.
    const auto rows = [&] { return TreeRows(in, plan, defaults); };
    if (!RangeAndCapacity(host, kept, plan.P, plan.HighestNode, buildertext::TreeCapacity, rows, s.project))
        return false;
    // The new nodes are source + k * increment for k from 0 to P, the same end as the plan's
    // HighestNode.
    if (!DuplicatesAccepted(host, s.project, kept, source, Whole(in.Items[TreeIncrement]), 0, plan.P)) return false;
    WriteRows(s, replace, rows());
    host.SetExitNode(plan.ExitNode);
    host.MarkPipeTabForReload();
    return true;
}

bool RunGridCreation(BuilderCreationHost& host, BuilderServices s, const GridBuilderInput& in)
{
    host.CommitDisplayedRows();
    if (!ShowCheck(host, CheckGridInput(in, s.state.DecimalChar))) return false;
    bool replace = false;
    if (!ConfirmAdd(host, s.project, buildertext::ConfirmGrid, replace)) return false;
    const GridPlan plan = PlanGrid(in);
    const int kept = replace ? 0 : s.project.PipeCount;
    const BuilderDefaults defaults = DefaultsOf(s.project, s.state);
    const auto rows = [&] { return GridRows(in, plan, defaults); };
    if (!RangeAndCapacity(host, kept, plan.N, plan.HighestNode, buildertext::GridCapacity, rows, s.project))
        return false;
    // The same step count as in PlanGrid()'s HighestNode, so the duplicate test reaches the last
    // node of the last line. B = 2 and H = 3 give 13. Since the capacity test has passed, the
    // product fits in 32 bits.
    const std::int32_t lastK = plan.B * (plan.H + 2) + 3;
    if (!DuplicatesAccepted(host, s.project, kept, Whole(in.Items[GridSource]), Whole(in.Items[GridIncrement]), 1,
                            lastK))
        return false;
    WriteRows(s, replace, rows());
    host.MarkPipeTabForReload();
    return true;
}

}  // namespace quella
