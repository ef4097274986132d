/*
 * Checks the small text and flag helpers: trimming by kind of blank, trimming fixed-width fields,
 * and flags that restore themselves at scope end. The trim tests pin down which characters each
 * function treats as blank, code 0 above all, since a cleared field is full of it. The flag tests
 * rely on destructor timing, through nested scopes and through an exception.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "project/fixedtext.h"
#include "project/scoped_flag.h"
#include "project/trim.h"

namespace quella {
namespace {

using namespace std::string_literals;

// Each kind of blank trims its own characters and leaves the others, inside and at the ends.
TEST(Trim, EachKindOfBlankTrimsOnlyItsOwn)
{
    struct Case {
        std::string text;
        std::string spaces, right, tabs, padding, paddingTabs, whitespace;
    };
    // The s suffix keeps code 0 inside the strings; a plain literal would end at the first one. In
    // " \0a\0 " trimming spaces stops at the code 0, while trimming padding goes on to "a".
    const Case cases[] = {
        {"", "", "", "", "", "", ""},
        {"   ", "", "", "", "", "", ""},
        {" a b ", "a b", " a b", "a b", "a b", "a b", "a b"},
        {"\ta\t", "\ta\t", "\ta\t", "a", "\ta\t", "a", "a"},
        {" \0a\0 "s, "\0a\0"s, " \0a\0"s, "\0a\0"s, "a", "a", "\0a\0"s},
        {"\0 \t5.6\t\0"s, "\0 \t5.6\t\0"s, "\0 \t5.6\t\0"s, "\0 \t5.6\t\0"s, "\t5.6\t", "5.6", "\0 \t5.6\t\0"s},
        {"\r\n key = v \r\n", "\r\n key = v \r\n", "\r\n key = v \r\n", "\r\n key = v \r\n", "\r\n key = v \r\n",
         "\r\n key = v \r\n", "key = v"},
        {"\0\0\0"s, "\0\0\0"s, "\0\0\0"s, "\0\0\0"s, "", "", "\0\0\0"s},
    };
    for (const auto& c : cases) {
        // PrintToString escapes control characters, so a failing case can be told from the others.
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(Trim(c.text), c.spaces);
        EXPECT_EQ(TrimRight(c.text), c.right);
        EXPECT_EQ(TrimSpacesTabs(c.text), c.tabs);
        EXPECT_EQ(TrimPadding(c.text), c.padding);
        EXPECT_EQ(TrimPaddingTabs(c.text), c.paddingTabs);
        EXPECT_EQ(std::string(TrimAny(c.text, blanks::Whitespace)), c.whitespace);
    }
}

TEST(Trim, OneEndLeavesTheOther)
{
    EXPECT_EQ(TrimAnyLeft(" \ta \t", blanks::SpacesTabs), "a \t");
    EXPECT_EQ(TrimAnyRight(" \ta \t", blanks::SpacesTabs), " \ta");
    EXPECT_EQ(TrimAnyLeft(" \t", blanks::SpacesTabs), "");
    EXPECT_EQ(TrimAnyRight(" \t", blanks::SpacesTabs), "");
}

// A fixed field pads with blanks when assigned and with code 0 when cleared:
// trimmed() takes the blanks off, BlankTrimmed the code 0 padding too, and both
// keep the characters past code 127 whole.
TEST(FixedTextTrim, BlanksAndClearedPadding)
{
    FixedText<6> t("AB");
    EXPECT_EQ(t.trimmed(), "AB");
    EXPECT_EQ(BlankTrimmed(t), "AB");
    t.clear();
    EXPECT_EQ(t.trimmed(), "\0\0\0\0\0\0"s);
    EXPECT_EQ(BlankTrimmed(t), "");
    // The literal is split because a C straight after \xB0 would be read as another hex digit. The
    // text takes 4 of the 6 bytes, so two padding blanks must go as well as the leading one.
    t = " \xC2\xB0"
        "C";  // " °C"
    EXPECT_EQ(t.trimmed(),
              "\xC2\xB0"
              "C");
    EXPECT_EQ(BlankTrimmed(t),
              "\xC2\xB0"
              "C");
    // Written byte by byte to mix both paddings: trimmed() stops at the code 0 on either end,
    // BlankTrimmed goes through to the 5.
    t.bytes() = {'\0', ' ', '5', ' ', '\0', ' '};
    EXPECT_EQ(t.trimmed(), "\0 5 \0"s);
    EXPECT_EQ(BlankTrimmed(t), "5");
}

TEST(ScopedFlag, SetsOnAndPutsBackWhatWasThere)
{
    bool b = false;
    std::int16_t n = 0;
    {
        ScopedFlag sb(b);
        // With no value given, an integer flag is set to -1, not 1.
        ScopedFlag sn(n);
        EXPECT_TRUE(b);
        EXPECT_EQ(n, -1);
        {
            // The inner flag finds true and must put back true, not false.
            ScopedFlag inner(b);
            ScopedFlag innerN(n, std::int16_t{7});
            EXPECT_EQ(n, 7);
        }
        EXPECT_TRUE(b) << "the outer scope still holds the flag";
        EXPECT_EQ(n, -1);
    }
    EXPECT_FALSE(b);
    EXPECT_EQ(n, 0);

    std::optional<std::string> text = "old";
    {
        ScopedFlag<std::optional<std::string>> s(text, std::string("new"));
        EXPECT_EQ(text, "new");
    }
    EXPECT_EQ(text, "old");
}

TEST(ScopedFlag, AnExceptionLeavesNothingSet)
{
    bool b = false;
    try {
        // Unwinding destroys s before the handler runs, so b is already restored after the catch.
        ScopedFlag s(b);
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {}
    EXPECT_FALSE(b);
}

}  // namespace
}  // namespace quella
