#include "pipedata/core/builder_schematics.h"

#include <cmath>
#include <variant>

namespace quella::pipedata {
namespace {

using pagecanvas::Color;

constexpr Color PipeColor = 0x803000;       // dark blue
constexpr Color SprinklerColor = 0x2020C0;  // red
constexpr Color DimensionColor = 0x606060;  // grey
constexpr double PipeWidth = 30;
constexpr double SprinklerRadius = 45;
constexpr double Tick = 50;
constexpr double LetterSize = 8;  // points

class Sketch {
public:
    Sketch(double width, double height)
    {
        doc_.setup.width = width;
        doc_.setup.height = height;
        doc_.setup.marginLeft = doc_.setup.marginRight = doc_.setup.marginTop = doc_.setup.marginBottom = 0;
        doc_.setup.paperName = "Picture";
        doc_.pages.push_back({1, {}, {}});
    }

    void Pipe(double x1, double y1, double x2, double y2)
    {
        Add(pagecanvas::LineItem{x1, y1, x2, y2, PipeColor, PipeWidth});
    }
    void Sprinkler(double x, double y)
    {
        Add(pagecanvas::EllipseItem{x - SprinklerRadius, y - SprinklerRadius, x + SprinklerRadius, y + SprinklerRadius,
                                    true, SprinklerColor, SprinklerColor, 0});
    }
    // A flow arrow along a pipe, its head at (x2, y2).
    void Arrow(double x1, double y1, double x2, double y2)
    {
        Pipe(x1, y1, x2, y2);
        const double len = std::hypot(x2 - x1, y2 - y1);
        const double ux = (x2 - x1) / len, uy = (y2 - y1) / len;
        const double back = 110, side = 60;
        pagecanvas::PolylineItem head;
        head.points = {{x2 - ux * back - uy * side, y2 - uy * back + ux * side},
                       {x2, y2},
                       {x2 - ux * back + uy * side, y2 - uy * back - ux * side}};
        head.color = PipeColor;
        head.width = PipeWidth;
        Add(std::move(head));
    }
    // A dimension line with end ticks; the letter beside its middle, on the side (dx, dy) points to.
    void Dimension(double x1, double y1, double x2, double y2, const char* letter, double dx, double dy)
    {
        Add(pagecanvas::LineItem{x1, y1, x2, y2, DimensionColor, 0});
        const bool horizontal = std::abs(y2 - y1) < std::abs(x2 - x1);
        for (const auto& [x, y] : {std::pair{x1, y1}, std::pair{x2, y2}}) {
            if (horizontal)
                Add(pagecanvas::LineItem{x, y - Tick, x, y + Tick, DimensionColor, 0});
            else
                Add(pagecanvas::LineItem{x - Tick, y, x + Tick, y, DimensionColor, 0});
        }
        Letter((x1 + x2) / 2 + dx, (y1 + y2) / 2 + dy, letter);
    }
    // A letter centred on (x, y).
    void Letter(double x, double y, const char* letter)
    {
        pagecanvas::TextItem t;
        t.font = {"Arial", LetterSize, true, false};
        t.x = x - 50;
        t.baseline = y + 55;
        t.text = letter;
        Add(std::move(t));
    }
    pagecanvas::Document Done() { return std::move(doc_); }

private:
    void Add(pagecanvas::Item item) { doc_.pages.front().items.push_back(std::move(item)); }
    pagecanvas::Document doc_;
};

}  // namespace

pagecanvas::Document TreeSchematic()
{
    Sketch s(TreeSchematicWidth, TreeSchematicHeight);
    const double main = 1900, top = 330, bottom = 1930;
    const double branches[] = {600, 900, 1200, 1500};
    const double leftEnd = 520, rightEnd = 3280;
    const double firstLeft = 1600, firstRight = 2200, spacing = 360;
    // The source enters the cross main at its top; the exit leaves at its bottom.
    s.Arrow(main, 40, main, top);
    s.Letter(main + 140, 150, "A");
    s.Pipe(main, top, main, bottom);
    s.Arrow(main, bottom, main, 2200);
    s.Letter(main + 140, 2080, "B");
    for (double y : branches) {
        s.Pipe(leftEnd, y, rightEnd, y);
        for (double x = firstLeft; x >= leftEnd - 1; x -= spacing) s.Sprinkler(x, y);
        for (double x = firstRight; x <= rightEnd + 1; x += spacing) s.Sprinkler(x, y);
    }
    // C the cross main, D the spacing of its branch lines.
    s.Dimension(3560, top, 3560, bottom, "C", 130, 0);
    s.Dimension(2080, branches[2], 2080, branches[3], "D", 120, 0);
    // E and F the branch lines' left and right lengths.
    s.Dimension(leftEnd, 1760, main, 1760, "E", 0, 120);
    s.Dimension(main, 1760, rightEnd, 1760, "F", 0, 120);
    // Along the first branch line: G and H to the first sprinkler, I and J their spacing.
    s.Dimension(firstLeft, 440, main, 440, "G", 0, -100);
    s.Dimension(main, 440, firstRight, 440, "H", 0, -100);
    s.Dimension(firstLeft - spacing, 440, firstLeft, 440, "I", 0, -100);
    s.Dimension(firstRight, 440, firstRight + spacing, 440, "J", 0, -100);
    return s.Done();
}

pagecanvas::Document GridSchematic()
{
    Sketch s(GridSchematicWidth, GridSchematicHeight);
    const double left = 520, right = 3480, top = 480, bottom = 1960;
    const double entry = 1120;
    const double branches[] = {760, 1040, 1320, 1600};
    const double first = 820, spacing = 380;
    const int heads = 7;
    // The source pipe feeds the loop at its top edge.
    s.Arrow(entry, 60, entry, top);
    s.Letter(entry + 130, 200, "A");
    s.Pipe(left, top, right, top);
    s.Pipe(right, top, right, bottom);
    s.Pipe(right, bottom, left, bottom);
    s.Pipe(left, bottom, left, top);
    for (double y : branches) {
        s.Pipe(left, y, right, y);
        for (int i = 0; i < heads; ++i) s.Sprinkler(first + i * spacing, y);
    }
    const double last = first + (heads - 1) * spacing;
    // B the entry from the loop's left side; C to the first branch line, D their spacing, E all of them.
    s.Dimension(left, 300, entry, 300, "B", 0, -110);
    s.Dimension(3660, top, 3660, branches[0], "C", 120, 0);
    s.Dimension(3660, branches[0], 3660, branches[1], "D", 120, 0);
    s.Dimension(300, branches[0], 300, branches[3], "E", -130, 0);
    // Along the last branch line: F to the first sprinkler, G their spacing, I from the last one; H all of them.
    s.Dimension(left, 1780, first, 1780, "F", 0, 110);
    s.Dimension(first, 1780, first + spacing, 1780, "G", 0, 110);
    s.Dimension(last, 1780, right, 1780, "I", 0, 110);
    s.Dimension(first, 2130, last, 2130, "H", 0, 115);
    return s.Done();
}

std::vector<std::string> SchematicLetters(const pagecanvas::Document& picture)
{
    std::vector<std::string> out;
    for (const pagecanvas::Page& page : picture.pages)
        for (const pagecanvas::Item& item : page.items)
            if (const auto* t = std::get_if<pagecanvas::TextItem>(&item)) out.push_back(t->text);
    return out;
}

}  // namespace quella::pipedata
