/*
 * Matches window captions and class names against wildcard patterns. CodePoints turns UTF-8 into
 * code points, so that "?" takes a whole character and not one byte; Tokens turns a pattern into
 * steps, and Match runs the text through them. The lookups return an index into the caller's
 * vector and keep no state between calls. FindProgramWindowByCaption is built on
 * FindWindowByCaptionAndClass and fixes the order in which classes and caption forms are tried.
 */
#include "formhelpers/window_lookup.h"

#include <optional>

namespace quella::formhelpers {

namespace {

// UTF-8 text as code points, at most limit of them; a malformed byte stands for itself.
std::u32string CodePoints(std::string_view s, std::size_t limit)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size() && out.size() < limit;) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        if (b >= 0x80 && b < 0xC0) extra = 0;
        // The lead byte gives its low bits and each following byte adds six: C3 A9 starts as 3 and
        // becomes 3 * 64 + 0x29 = 0xE9.
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        // A sequence cut off by the end of the text counts as malformed, which also keeps the loop
        // below from reading past the end.
        bool ok = i + static_cast<std::size_t>(extra) < s.size();
        for (int k = 1; ok && k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            // Only the lead byte is used up, so the bytes after it are read afresh: C3 41 gives C3
            // and then "A".
            c = b;
            extra = 0;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

struct Token {
    enum class Kind { Run, One, Digit, Set, Literal } kind = Kind::Literal;
    char32_t literal = 0;
    bool negate = false;
    std::vector<std::pair<char32_t, char32_t>> ranges;

    bool accepts(char32_t c) const
    {
        switch (kind) {
        case Kind::One: return true;
        case Kind::Digit: return c >= U'0' && c <= U'9';
        case Kind::Literal: return c == literal;
        case Kind::Set: {
            bool in = false;
            for (const auto& [lo, hi] : ranges) in = in || (c >= lo && c <= hi);
            return in != negate;
        }
        case Kind::Run: return true;
        }
        return false;
    }
};

std::optional<std::vector<Token>> Tokens(const std::u32string& p)
{
    std::vector<Token> out;
    for (std::size_t i = 0; i < p.size(); ++i) {
        Token t;
        const char32_t c = p[i];
        if (c == U'*') {
            t.kind = Token::Kind::Run;
        } else if (c == U'?') {
            t.kind = Token::Kind::One;
        } else if (c == U'#') {
            t.kind = Token::Kind::Digit;
        } else if (c == U'[') {
            // The first "]" after the bracket closes the list, so a "]" cannot be a member of it.
            // The wildcards inside a list are plain characters.
            const std::size_t close = p.find(U']', i + 1);
            if (close == std::u32string::npos) return std::nullopt;
            t.kind = Token::Kind::Set;
            std::size_t j = i + 1;
            if (j < close && p[j] == U'!') {
                t.negate = true;
                ++j;
            }
            for (; j < close; ++j) {
                // "a-z" is a range; a "-" first or last is itself.
                if (j + 2 < close && p[j + 1] == U'-') {
                    t.ranges.emplace_back(p[j], p[j + 2]);
                    j += 2;
                } else {
                    t.ranges.emplace_back(p[j], p[j]);
                }
            }
            i = close;
        } else {
            t.literal = c;
        }
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace

namespace {

bool Match(const std::u32string& text, const std::vector<Token>& tokens)
{
    // can[j]: the text read so far is matched by the first j tokens.
    const std::size_t n = tokens.size();
    std::vector<bool> can(n + 1, false), next(n + 1, false);
    can[0] = true;
    // Before any character is read, only leading "*" tokens can be matched, each by an empty run.
    for (std::size_t j = 0; j < n; ++j) can[j + 1] = can[j] && tokens[j].kind == Token::Kind::Run;
    for (char32_t c : text) {
        // next[0] stays false: once a character has been read, zero tokens no longer match the
        // text.
        next.assign(n + 1, false);
        for (std::size_t j = 0; j < n; ++j) {
            const Token& t = tokens[j];
            // A run either takes nothing (next[j]) or takes this character too (can[j + 1]). With
            // "*b" and "ab", the "a" stays in the run and the "b" then sets the last entry, so the
            // text matches.
            if (t.kind == Token::Kind::Run)
                next[j + 1] = next[j] || can[j + 1];
            else
                next[j + 1] = can[j] && t.accepts(c);
        }
        can.swap(next);
    }
    return can[n];
}

}  // namespace

bool MatchesPattern(std::string_view text, std::string_view pattern)
{
    const auto tokens = Tokens(CodePoints(pattern, std::u32string::npos));
    return tokens && Match(CodePoints(text, std::u32string::npos), *tokens);
}

int FindWindowByCaptionAndClass(const std::vector<WindowEntry>& windows, std::string_view captionPattern,
                                std::string_view classPattern)
{
    // Both patterns are split once, before the loop, and serve every window.
    const auto caption = Tokens(CodePoints(captionPattern, std::u32string::npos));
    const auto windowClass = Tokens(CodePoints(classPattern, std::u32string::npos));
    if (!caption || !windowClass) return -1;
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (Match(CodePoints(windows[i].caption, WindowTextLimit), *caption) &&
            Match(CodePoints(windows[i].className, WindowTextLimit), *windowClass))
            return static_cast<int>(i);
    return -1;
}

int FindProgramWindowByCaption(const std::vector<WindowEntry>& windows, std::string_view caption)
{
    const std::string text(caption);
    // Class order outranks the closeness of the caption: a window of an earlier class whose
    // caption only ends with the text is found before one of a later class with exactly that
    // caption.
    for (const char* windowClass : ProgramWindowClasses)
        for (const std::string& pattern : {text, "*" + text, text + "*"})
            if (const int i = FindWindowByCaptionAndClass(windows, pattern, windowClass); i >= 0) return i;
    return -1;
}

}  // namespace quella::formhelpers
