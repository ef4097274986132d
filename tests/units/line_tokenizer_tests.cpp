/*
 * Cuts single lines of text with CLineTokenizer and compares the pieces it hands back with the
 * expected ones. A tokenizer is built with its default limits or its own, takes a line through
 * SetLine, and then answers by position through Count, Text, Integer and Real. Positions start at
 * 1, and each SetLine replaces the tokens of the line before. The cases fix where a statement
 * ends, when an empty field counts, and what is read where no token exists.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "units/line_tokenizer.h"

namespace quella {
namespace {

// Reads positions 1 up to and including Count(), because position 0 holds no token.
std::vector<std::string> Tokens(const std::string& line)
{
    CLineTokenizer tokenizer;
    tokenizer.SetLine(line);
    std::vector<std::string> out;
    for (int k = 1; k <= tokenizer.Count(); ++k) out.push_back(tokenizer.Text(k));
    return out;
}

using V = std::vector<std::string>;

// Blanks and colons separate without making fields, while a comma with nothing before it leaves an
// empty one: "0.3048,,2", "0.3048, ,2" and "0.3048,:,2" each give exactly one empty token between
// the numbers. Semicolons and double slashes end the statement unless quoted; a single slash and a
// tab are ordinary characters.
TEST(LineTokenizer, CutsTheFirstStatement)
{
    struct Case {
        std::string line;
        V expected;
    } cases[] = {
        {"CONVA Length Length 1", {"CONVA", "Length", "Length", "1"}},
        {"DATA ft feet 0.3048,,2", {"DATA", "ft", "feet", "0.3048", "", "2"}},
        {"DATA ft feet 0.3048, ,2", {"DATA", "ft", "feet", "0.3048", "", "2"}},
        {"DATA ft feet 0.3048,:,2", {"DATA", "ft", "feet", "0.3048", "", "2"}},
        {",a", {"", "a"}},
        {",,a", {"", "", "a"}},
        {"a,b", {"a", "b"}},
        {"a:b c", {"a", "b", "c"}},
        {"DATA x \"feet; per // unit\" 1", {"DATA", "x", "feet; per // unit", "1"}},
        {"DATA x \"a, b: c\"", {"DATA", "x", "a, b: c"}},
        {"a \"\" b", {"a", "", "b"}},
        {"\"say \\\"hi\\\"\" x", {"say \"hi\"", "x"}},
        {"\"back\\slash\"", {"back\\slash"}},
        {"\"open to the end, here", {"open to the end, here"}},
        {"\"q\"next", {"q", "next"}},
        {"pre\"q\"", {"pre", "q"}},
        {"DATA ft feet 1 ; DATA m meters 3.28", {"DATA", "ft", "feet", "1"}},
        {"DATA ft feet 1 // DATA m meters 3.28", {"DATA", "ft", "feet", "1"}},
        {"DATA ft;x", {"DATA", "ft"}},
        {"DATA Length / Time", {"DATA", "Length", "/", "Time"}},
        {"DATA Length/Time", {"DATA", "Length/Time"}},
        {"DATA a/b//c", {"DATA", "a/b"}},
        {"a\tb", {"a\tb"}},
        {"DATA ft² m³", {"DATA", "ft²", "m³"}},
        {"", {}},
        {"   ", {}},
        {"// comment", {}},
        {"; comment", {}},
        {",", {""}},
        {"\"DATA\" x", {"DATA", "x"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Tokens(c.line), c.expected) << "line: " << c.line;
}

TEST(LineTokenizer, KeepsAtMostFiftyTokens)
{
    std::string line;
    for (int i = 1; i <= 60; ++i) line += "t" + std::to_string(i) + " ";
    CLineTokenizer tokenizer;
    tokenizer.SetLine(line);
    ASSERT_EQ(tokenizer.Count(), 50);
    EXPECT_EQ(tokenizer.Text(50), "t50");

    // A quoted token beyond the table adds nothing either.
    CLineTokenizer small(0, 2, "");
    // The quoted "c d" would be the third token of a table of two, so it is dropped, and so is e
    // after it.
    small.SetLine("a b \"c d\" e");
    EXPECT_EQ(small.Count(), 2);
    EXPECT_EQ(small.Text(2), "b");
}

// Neither a position outside the tokens nor a text that is no number is an error: text reads as
// empty and numbers as zero. Integer(4) meets "abc" and Integer(9) meets nothing, yet both give 0.
TEST(LineTokenizer, MissingFieldsReadNeutral)
{
    CLineTokenizer tokenizer;
    tokenizer.SetLine("CONVA Length Length abc");
    EXPECT_EQ(tokenizer.Text(0), "");
    EXPECT_EQ(tokenizer.Text(5), "");
    EXPECT_EQ(tokenizer.Integer(4), 0);
    EXPECT_EQ(tokenizer.Integer(9), 0);
    EXPECT_DOUBLE_EQ(tokenizer.Real(9), 0.0);
    tokenizer.SetLine("DATA m meters 3.28");
    EXPECT_EQ(tokenizer.Count(), 4);  // a new line forgets the old tokens
    EXPECT_DOUBLE_EQ(tokenizer.Real(4), 3.28);
}

TEST(LineTokenizer, BufferSizeLimitsTheLine)
{
    CLineTokenizer tokenizer(8, 50, "");
    // With a size of 8 the line is cut to "abc def", which is 7 characters counting the blank.
    tokenizer.SetLine("abc defghijk");
    ASSERT_EQ(tokenizer.Count(), 2);
    EXPECT_EQ(tokenizer.Text(2), "def");  // 7 characters are kept
}

TEST(LineTokenizer, OwnSeparators)
{
    // Zero for the two sizes does not mean room for nothing, since both tokens are still kept.
    CLineTokenizer tokenizer(0, 0, ",");
    tokenizer.SetLine("a b,c");
    // The blank is an ordinary character with this separator set.
    ASSERT_EQ(tokenizer.Count(), 2);
    EXPECT_EQ(tokenizer.Text(1), "a b");
    EXPECT_EQ(tokenizer.Text(2), "c");
}

}  // namespace
}  // namespace quella
