#include "pipedata/core/builderpreview.h"

#include <algorithm>
#include <string>

#include "project/numbers.h"

namespace quella {
namespace {

constexpr double AreaWidth = 6600, AreaHeight = 4000;
constexpr double FitWidth = 3500, FitHeight = 3000;
constexpr double SourceFeed = 10;  // ft from the source to the first branch line or the end main

// Creation can make no more pipes than the project holds; a layout past that
// is drawn only as far as its nodes would fit, so no input makes the list huge.
constexpr std::int64_t NodeBudget = MaxPipes + 1;

// The glyphs, 5 dots wide and 8 high, one text a row, "1" a set dot.
constexpr const char* Glyphs[10][8] = {
    {"01110", "10001", "10001", "10001", "10001", "10001", "10001", "01110"},
    {"00100", "01100", "00100", "00100", "00100", "00100", "00100", "01110"},
    {"01110", "00001", "00001", "00010", "00100", "01000", "10000", "11111"},
    {"01110", "00001", "00001", "00110", "00001", "00001", "00001", "01110"},
    {"00010", "00110", "01010", "10010", "11111", "00010", "00010", "00010"},
    {"01111", "10000", "10000", "11110", "00001", "00001", "00001", "11110"},
    {"01111", "10000", "10000", "01110", "10001", "10001", "10001", "01110"},
    {"11111", "00010", "00010", "00100", "00100", "01000", "01000", "10000"},
    {"01110", "10001", "10001", "01010", "10001", "10001", "10001", "01110"},
    {"01110", "10001", "10001", "10001", "01111", "00001", "00001", "00001"},
};

std::int32_t Whole(double v)
{
    return static_cast<std::int32_t>(std::clamp(RoundHalfEven(v), -2147483647.0, 2147483647.0));
}

std::int32_t Clamp32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -2147483647, 2147483647));
}

// The drawing primitives of both previews.
class Painter {
public:
    explicit Painter(BuilderPreview& out) : out_(out) {}

    // A pipe is two lines, the second one twip lower (across) or to the right (down).
    void Across(double x1, double y, double x2)
    {
        Line(x1, y, x2, y);
        Line(x1, y + 1, x2, y + 1);
    }
    void Down(double x, double y1, double y2)
    {
        Line(x, y1, x, y2);
        Line(x + 1, y1, x + 1, y2);
    }
    // Four outlines: radius r and r − 1, each around (x, y) and (x + 1, y).
    void Mark(double x, double y, double r, std::int32_t color)
    {
        Circle(x, y, r, color);
        Circle(x + 1, y, r, color);
        Circle(x, y, r - 1, color);
        Circle(x + 1, y, r - 1, color);
    }
    // The tree's junction: four radius-2 outlines around the corners of a twip.
    void Junction(double x, double y)
    {
        Circle(x, y, 2, PreviewPipeBlue);
        Circle(x + 1, y, 2, PreviewPipeBlue);
        Circle(x, y + 1, 2, PreviewPipeBlue);
        Circle(x + 1, y + 1, 2, PreviewPipeBlue);
    }
    void Label(double x, double y, std::int64_t value)
    {
        const PreviewLabel l{x, y, Clamp32(value)};
        out_.labels.push_back(l);
        AddPreviewNumber(out_.list, l.x, l.y, l.value, out_.scale);
    }

private:
    void Line(double x1, double y1, double x2, double y2)
    {
        out_.list.lines.push_back({x1, y1, x2, y2, PreviewPipeBlue});
    }
    void Circle(double x, double y, double r, std::int32_t color) { out_.list.circles.push_back({x, y, r, color}); }

    BuilderPreview& out_;
};

// The scale and the place of a picture `length` ft across (from the first
// branch line or the end main, the source 10 ft further left) and `height`
// ft down: x0 the first branch line or end main, top the upper edge.
struct Fit {
    double s = 1, x0 = 0, top = 0;
};

Fit FitInto(double length, double height)
{
    const double width = length + SourceFeed;
    const double across = width > 0 ? FitWidth / width : 1.0;
    const double down = height > 0 ? FitHeight / height : 1.0;
    Fit f;
    f.s = std::min(across, down);
    f.x0 = (AreaWidth - width * f.s) / 2 + SourceFeed * f.s - 5;
    f.top = (AreaHeight - height * f.s) / 2;
    return f;
}

}  // namespace

void AddPreviewNumber(NetworkDisplayList& list, double x, double y, std::int32_t value, double scale)
{
    double left = RoundHalfEven(x + 0.72 * scale);
    const double top = RoundHalfEven(y - 1.2 * scale);
    for (const char ch : std::to_string(value)) {
        if (ch >= '0' && ch <= '9') {
            const auto& glyph = Glyphs[ch - '0'];
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 5; ++c)
                    if (glyph[r][c] == '1')
                        list.squares.push_back({left + 10.0 * c + 6, top + 10.0 * r + 6, 10, PreviewPipeBlue});
        }
        left = RoundHalfEven(left + 1.2 * scale);
    }
}

BuilderPreview TreePreview(const TreeBuilderInput& in)
{
    BuilderPreview out;
    out.list.builder = NetworkBuilder::Tree;
    const TreePlan p = PlanTree(in);
    const std::int64_t k = Whole(in.Items[TreeIncrement]);
    const std::int64_t source = Whole(in.Items[TreeSource]);
    const double ll = in.Items[TreeLeftLength], lr = in.Items[TreeRightLength];
    const double fl = in.Items[TreeLeftFirst], fr = in.Items[TreeRightFirst];
    // The cross main as Creation builds it: R pipes of the spacing used.
    const double mainLength = p.R * p.D;

    const Fit fit = FitInto(mainLength, ll + lr);
    const double s = out.scale = fit.s;
    const double x0 = fit.x0;
    const double ytop = fit.top;
    const double ym = ytop + ll * s;
    const double xs = x0 - SourceFeed * s;

    const std::int64_t rowNodes = std::max<std::int64_t>(static_cast<std::int64_t>(p.NL) + p.NR + 3, 1);
    const std::int64_t rows = std::min<std::int64_t>(p.Rows(), (NodeBudget - 1) / rowNodes);

    Painter paint(out);
    paint.Across(xs, ym, x0 + mainLength * s + 1);
    paint.Mark(xs, ym, 8, PreviewSprinklerGreen);
    auto rowX = [&](std::int64_t row) { return x0 + static_cast<double>(row) * p.D * s; };
    for (std::int64_t row = 0; row < rows; ++row) {
        const double xb = rowX(row);
        paint.Down(xb, ytop, ytop + (ll + lr) * s);
        for (std::int32_t j = 0; j <= p.NL; ++j) paint.Mark(xb, ym - (fl + j * p.SL) * s, 8, PreviewSprinklerGreen);
        for (std::int32_t j = 0; j <= p.NR; ++j) paint.Mark(xb, ym + (fr + j * p.SR) * s, 8, PreviewSprinklerGreen);
        paint.Junction(xb, ym);
    }

    // The numbers Creation gives: the source, the first junction, then row by
    // row the left side from its end inwards, the junction (from row 2 on)
    // and the right side outwards.
    paint.Label(xs + 5, ym - 5, source);
    std::int64_t next = source + (p.NL + p.NR + 4) * k;  // the first number of row 2
    for (std::int64_t row = 0; row < rows; ++row) {
        const double xb = rowX(row);
        std::int64_t junction = 0, leftEnd = 0;
        if (row == 0) {
            junction = source + k;
            leftEnd = source + 2 * k;
        } else {
            leftEnd = next;
            junction = next + (p.NL + 1) * k;
            next = junction + (p.NR + 2) * k;
        }
        const std::int64_t rightFirst = row == 0 ? leftEnd + (p.NL + 1) * k : junction + k;
        paint.Label(xb + 5, ym - 5, junction);
        for (std::int32_t j = 0; j <= p.NL; ++j)
            paint.Label(xb + 5, ym - (fl + j * p.SL) * s, leftEnd + (p.NL - j) * k);
        for (std::int32_t j = 0; j <= p.NR; ++j) paint.Label(xb + 5, ym + (fr + j * p.SR) * s, rightFirst + j * k);
    }
    return out;
}

BuilderPreview GridPreview(const GridBuilderInput& in)
{
    BuilderPreview out;
    out.list.builder = NetworkBuilder::Grid;
    const GridPlan g = PlanGrid(in);
    const std::int64_t inc = Whole(in.Items[GridIncrement]);
    const std::int64_t source = Whole(in.Items[GridSource]);
    const double entry = in.Items[GridEntryPoint];
    const double first = in.Items[GridFirstBranch];
    const double spacing = in.Items[GridBranchSpacing];
    const double p1 = in.Items[GridFirstSprinkler];
    const double pitch = in.Items[GridSprinklerSpacing];
    const double mainLength = (g.B - 1) * spacing + first;
    const double w = g.W;

    const Fit fit = FitInto(mainLength, w);
    const double s = out.scale = fit.s;
    const double x0 = fit.x0;
    const double y0 = fit.top;
    const double yr = y0 + w * s;  // the right main
    const double xs = x0 - SourceFeed * s;
    const double ye = y0 + entry * s;

    const std::int64_t lineNodes = std::max<std::int64_t>(static_cast<std::int64_t>(g.H) + 2, 1);
    const std::int64_t lines = std::clamp<std::int64_t>((NodeBudget - 4) / lineNodes, 0, g.B);

    Painter paint(out);
    paint.Across(x0, y0, x0 + mainLength * s);
    paint.Across(x0, yr, x0 + mainLength * s);
    paint.Across(xs, ye, x0);
    paint.Mark(xs, ye, 3, PreviewSprinklerGreen);
    paint.Label(xs + 5, ye - 10, source);
    paint.Down(x0, y0, yr);
    paint.Across(x0, y0, x0 + first * s);
    paint.Across(x0, yr, x0 + first * s);
    paint.Mark(x0, ye, 2, PreviewPipeBlue);
    paint.Label(x0 + 5, ye - 5, source + inc);
    paint.Mark(x0, y0, 2, PreviewPipeBlue);
    paint.Label(x0 + 5, y0 - 10, source + 2 * inc);
    paint.Mark(x0, yr, 2, PreviewPipeBlue);
    paint.Label(x0 + 5, yr - 10, source + 3 * inc);
    for (std::int64_t m = 0; m < lines; ++m) {
        const double xb = x0 + (static_cast<double>(m) * spacing + first) * s;
        std::int64_t node = source + (4 + m * lineNodes) * inc;
        paint.Mark(xb, y0, 2, PreviewPipeBlue);
        paint.Label(xb + 5, y0 - 10, node);
        paint.Down(xb, y0, yr);
        for (std::int32_t j = 1; j <= g.H; ++j) {
            const double yj = y0 + ((j - 1) * pitch + p1) * s;
            node += inc;
            paint.Mark(xb, yj, 3, PreviewSprinklerGreen);
            paint.Label(xb + 5, j == 1 || j == g.H ? yj - 10 : yj, node);
        }
        paint.Mark(xb, yr, 2, PreviewPipeBlue);
        paint.Label(xb + 5, yr - 10, node + inc);
    }
    return out;
}

}  // namespace quella
