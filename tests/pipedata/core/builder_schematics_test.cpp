/*
 * Checks the two lettered drawings of the builder tabs as page documents, without a window. Each
 * test builds a document, compares its size with the picture box it is meant for, reads its
 * letters and passes it to a shared check that no line, ellipse, polyline or letter leaves the
 * page. Sizes and coordinates are in twips.
 */
#include "pipedata/core/builder_schematics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

namespace quella::pipedata {
namespace {

// Every point a drawing item touches, to check it stays inside the picture.
void ExpectInside(const pagecanvas::Document& d)
{
    const double w = d.setup.width, h = d.setup.height;
    auto inside = [&](double x, double y) {
        EXPECT_GE(x, 0);
        EXPECT_LE(x, w);
        EXPECT_GE(y, 0);
        EXPECT_LE(y, h);
    };
    // Fatal, because the loop below reads page 0.
    ASSERT_EQ(d.PageCount(), 1);
    for (const pagecanvas::Item& item : d.pages[0].items) {
        if (const auto* l = std::get_if<pagecanvas::LineItem>(&item)) {
            inside(l->x1, l->y1);
            inside(l->x2, l->y2);
        } else if (const auto* e = std::get_if<pagecanvas::EllipseItem>(&item)) {
            inside(e->x1, e->y1);
            inside(e->x2, e->y2);
        } else if (const auto* p = std::get_if<pagecanvas::PolylineItem>(&item)) {
            for (const auto& [x, y] : p->points) inside(x, y);
        } else if (const auto* t = std::get_if<pagecanvas::TextItem>(&item)) {
            // A letter's box: about 150 twips wide and high at 8 points.
            inside(t->x, t->baseline - 150);
            inside(t->x + 150, t->baseline);
        }
    }
}

// Counts the items of the first page that satisfy a predicate, so callers can pick a kind of item
// with a lambda.
int Count(const pagecanvas::Document& d, auto pred)
{
    int n = 0;
    for (const pagecanvas::Item& item : d.pages[0].items) n += pred(item) ? 1 : 0;
    return n;
}

TEST(BuilderSchematics, TheTreeIsLetteredAToJInsideItsPicture)
{
    const pagecanvas::Document d = TreeSchematic();
    EXPECT_EQ(d.setup.width, 3795);
    EXPECT_EQ(d.setup.height, 2235);
    EXPECT_EQ(SchematicLetters(d), (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "I", "J"}));
    ExpectInside(d);
    // Four branch lines with four sprinklers on each side.
    EXPECT_EQ(Count(d, [](const pagecanvas::Item& i) { return std::holds_alternative<pagecanvas::EllipseItem>(i); }),
              32);
}

TEST(BuilderSchematics, TheGridIsLetteredAToIInsideItsPicture)
{
    const pagecanvas::Document d = GridSchematic();
    EXPECT_EQ(d.setup.width, 3915);
    EXPECT_EQ(d.setup.height, 2325);
    // Sorted before the comparison: the test asks for each letter once, not for a drawing order.
    // The tree test compares unsorted, so there the order counts too.
    std::vector<std::string> letters = SchematicLetters(d);
    std::sort(letters.begin(), letters.end());
    EXPECT_EQ(letters, (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
    ExpectInside(d);
}

}  // namespace
}  // namespace quella::pipedata
