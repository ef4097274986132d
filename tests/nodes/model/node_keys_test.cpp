/*
 * Checks the rules for typing, deleting and pasting in the node table's columns without any
 * window. Each test hands over a column, the box's text with caret and selection, the column's
 * limits and the decimal character. It then compares the verdict and the resulting text. Typing
 * and pasting are held to the same number rules, so a change to one usually concerns the other.
 */
#include <gtest/gtest.h>

#include "nodes/model/node_keys.h"

namespace quella::nodes {
namespace {

// Minimum, maximum and decimals for each column. Elevation alone goes below zero, which is why a
// minus sign is accepted there and refused for a pressure.
FieldLimits Limits(NodeColumn c)
{
    switch (c) {
    case NodeColumn::KFactor: return {0, 326.99f, 2};
    case NodeColumn::PressEstimate: return {0, 3276.5f, 2};
    case NodeColumn::Elevation: return {-3276.5f, 3276.5f, 1};
    case NodeColumn::NonSprinklerFlow: return {0, 3250, 1};
    default: return {0, 3276.5f, 1};
    }
}

TEST(NodeKeys, FilterTable)
{
    using C = NodeColumn;
    struct Case {
        C column;
        std::string text;
        int caret;
        int key;
        double other;
        std::string want;  // empty: refused
    } cases[] = {
        {C::PressEstimate, "12.34", 5, '.', 0, "1234."},
        {C::PressEstimate, "12.34", 3, '.', 0, "123.4"},
        {C::PressEstimate, "12.34", 2, '.', 0, "12.34"},
        {C::Elevation, "1234.5", 1, '.', 0, ""},
        {C::Elevation, "12", 2, ',', 0, ""},    // only the regional character
        {C::Elevation, "12.5", 2, ',', 0, ""},  // also over the one standing
        {C::Elevation, "12", 0, '-', 0, "-12"},
        {C::PressEstimate, "12", 0, '-', 0, ""},
        {C::Elevation, "12", 1, '-', 0, ""},
        {C::KFactor, "", 0, '5', 25.0, ""},   // the flow excludes the K-factor
        {C::KFactor, "5.6", 3, 8, 25.0, ""},  // backspace as well
        {C::NonSprinklerFlow, "", 0, '5', 5.6, ""},
        {C::KFactor, "", 0, '5', 0, "5"},
        {C::KFactor, "5", 1, 'D', 0, ""},  // no words by typing
        {C::AreaGroup, "A", 1, 'b', 0, "AB"},
        {C::AreaGroup, "A", 1, '1', 0, ""},
        {C::AreaGroup, "ABCDEF", 6, 'G', 0, ""},
        {C::SprinklerArea, "3276", 4, '9', 0, ""},  // above the maximum
    };
    for (const Case& c : cases) {
        NodeKeyInput in{c.column, {c.text, c.caret, 0}, c.key, Limits(c.column), ".", c.other};
        const NodeKeyResult r = FilterNodeKey(in);
        if (c.want.empty()) {
            // Key 0 means the keystroke is swallowed.
            EXPECT_EQ(r.key, 0) << c.text << " " << char(c.key);
        } else {
            EXPECT_NE(r.key, 0) << c.text << " " << char(c.key);
            EXPECT_EQ(r.text, c.want) << c.text << " " << char(c.key);
        }
    }
    NodeKeyInput digit{C::Elevation, {"1", 1, 0}, '2', Limits(C::Elevation), ".", 0};
    // "12" is a different number from "1", but a point behind the "1" leaves its value alone, so
    // no recalculation is flagged.
    EXPECT_TRUE(FilterNodeKey(digit).inputsChanged);
    digit.key = '.';
    EXPECT_FALSE(FilterNodeKey(digit).inputsChanged);
}

TEST(NodeKeys, DeleteOnThePoint)
{
    // Deleting the point joins the digits: "327.65" would become 32765, above 3276.5, while
    // "32.76" becomes 3276 and still fits.
    NodeKeyInput in{NodeColumn::PressEstimate, {"327.65", 3, 0}, 46, Limits(NodeColumn::PressEstimate), ".", 0};
    EXPECT_FALSE(NodeDeleteAllowed(in));
    in.box = {"32.76", 2, 0};
    EXPECT_TRUE(NodeDeleteAllowed(in));
}

TEST(NodeKeys, PasteRules)
{
    const auto lim = Limits(NodeColumn::Elevation);
    for (const char* bad : {"abc", "5000", "1q", ""})
        EXPECT_FALSE(NodePaste(NodeColumn::Elevation, {"12", 0, 2}, bad, lim, ".")) << bad;
    const auto ok = NodePaste(NodeColumn::Elevation, {"12", 0, 2}, "-12.5", lim, ".");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->text, "-12.5");
    EXPECT_TRUE(ok->store);

    // Every number column under either decimal character: a paste goes in as
    // its keys would, the other separator refused whole, never read as a
    // grouping mark ("12,5" is not 125, "5.6" not 56).
    using C = NodeColumn;
    struct Case {
        const char* dec;
        const char* pasted;
        double other;      // the K-factor / non-sprinkler flow pair's other box
        const char* want;  // nullptr: refused
    } cases[] = {
        {".", "12,5", 0, nullptr}, {".", "1,250", 0, nullptr}, {".", "12.5", 0, "12.5"}, {",", "5.6", 0, nullptr},
        {",", "5,6", 0, "5,6"},    {".", " 12", 0, nullptr},   {".", "12", 5, "12"},
    };
    for (C column : {C::Elevation, C::KFactor, C::SprinklerArea, C::PressEstimate, C::NonSprinklerFlow}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.pasted) + " under " + c.dec + ", column " + std::to_string(int(column)));
            // A non-zero flow excludes a K-factor and the other way round. The other columns
            // ignore this value, so "12" with 5 is still pasted there.
            const bool excluded = c.other != 0 && (column == C::KFactor || column == C::NonSprinklerFlow);
            const auto r = NodePaste(column, {"3", 0, 1}, c.pasted, Limits(column), c.dec, c.other);
            if (!c.want || excluded) {
                // The streamed r->text is evaluated only if the check fails, that is, when r does
                // hold a value.
                EXPECT_FALSE(r) << r->text;
            } else {
                ASSERT_TRUE(r);
                EXPECT_EQ(r->text, c.want);
                EXPECT_EQ(r->caret, static_cast<int>(std::string(c.want).size()));
            }
        }
    }

    // Letters are raised to capitals. A digit may follow a letter in a paste, although typing it
    // is refused; it may not come first.
    const auto group = NodePaste(NodeColumn::AreaGroup, {"", 0, 0}, "a1", {}, ".");
    ASSERT_TRUE(group);
    EXPECT_EQ(group->text, "A1");
    EXPECT_TRUE(group->store);
    EXPECT_FALSE(NodePaste(NodeColumn::AreaGroup, {"", 0, 0}, "1a", {}, "."));
    // "ABCDEFG" would be seven characters, one more than the six a group name can have.
    EXPECT_FALSE(NodePaste(NodeColumn::AreaGroup, {"ABC", 3, 0}, "DEFG", {}, "."));
}

}  // namespace
}  // namespace quella::nodes
