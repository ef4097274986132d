#pragma once
// Blanks trimmed from the ends of a text. What counts as a blank depends on where
// the text comes from, so each kind has its name; the trimming is the same.
// Header only: the unit controls, which link no core library, use it too.
#include <string>
#include <string_view>

namespace quella {

namespace blanks {
// Typed and stored texts: the blank character alone.
inline constexpr std::string_view Spaces = " ";
// Settings lines and typed numbers: blanks and tabs.
inline constexpr std::string_view SpacesTabs = " \t";
// Fixed-width file fields, padded with blanks or with code 0.
inline constexpr std::string_view Padding{" \0", 2};
// Fixed-width fields that may also hold tabs.
inline constexpr std::string_view PaddingTabs{" \0\t", 3};
// Lines of a text read whole: blanks, tabs and line ends.
inline constexpr std::string_view Whitespace = " \t\r\n";
}  // namespace blanks

// The text without any of the given blank characters at its start.
inline std::string_view TrimAnyLeft(std::string_view text, std::string_view blankChars)
{
    const auto b = text.find_first_not_of(blankChars);
    return b == std::string_view::npos ? std::string_view() : text.substr(b);
}

// The text without any of the given blank characters at its end.
inline std::string_view TrimAnyRight(std::string_view text, std::string_view blankChars)
{
    const auto e = text.find_last_not_of(blankChars);
    return e == std::string_view::npos ? std::string_view() : text.substr(0, e + 1);
}

// The text without any of the given blank characters at either end.
inline std::string_view TrimAny(std::string_view text, std::string_view blankChars)
{
    return TrimAnyRight(TrimAnyLeft(text, blankChars), blankChars);
}

// Blanks (only the blank character) trimmed from both ends, or from the end.
inline std::string Trim(std::string_view text) { return std::string(TrimAny(text, blanks::Spaces)); }
inline std::string TrimRight(std::string_view text) { return std::string(TrimAnyRight(text, blanks::Spaces)); }
// Blanks and tabs trimmed from both ends.
inline std::string TrimSpacesTabs(std::string_view text) { return std::string(TrimAny(text, blanks::SpacesTabs)); }
// Blanks and code 0 padding trimmed from both ends of a fixed-width field, or with tabs too.
inline std::string TrimPadding(std::string_view text) { return std::string(TrimAny(text, blanks::Padding)); }
inline std::string TrimPaddingTabs(std::string_view text) { return std::string(TrimAny(text, blanks::PaddingTabs)); }

}  // namespace quella
