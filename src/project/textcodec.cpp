/*
 * Converts between UTF-8 and Windows-1252 by way of single code points, and counts or cuts UTF-8
 * text by whole characters. Every walk over UTF-8 goes through DecodeUtf8 and takes its 0 as one
 * invalid byte, one step long, so the loops always advance, and Utf8Length, Utf8Chars and Utf8Left
 * agree on what a character is. No state is kept between calls.
 */
#include "project/textcodec.h"

#include <array>
#include <cstdint>

namespace quella {
namespace {

// Code points of bytes 0x80..0x9F in Windows-1252 (0 = undefined there).
constexpr std::array<char32_t, 32> kHigh = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                            0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                            0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                            0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char32_t ByteToCodePoint(unsigned char b)
{
    if (b >= 0x80 && b <= 0x9F) {
        char32_t c = kHigh[b - 0x80];
        // Byte 0x81 has no entry and becomes U+0081, which CodePointToByte turns back into 0x81.
        return c ? c : b;
    }
    return b;
}

int CodePointToByte(char32_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
    // The slot number gives the byte: U+20AC in slot 0 is 0x80. The zero slots never match, since
    // code point 0 has returned above.
    for (std::size_t i = 0; i < kHigh.size(); ++i)
        if (kHigh[i] == c) return static_cast<int>(0x80 + i);
    // Undefined slots keep their C1 code point, so they round-trip.
    if (c >= 0x80 && c <= 0x9F && kHigh[c - 0x80] == 0) return static_cast<int>(c);
    // U+0080 ends here too: byte 0x80 already stands for U+20AC, so returning it would change the
    // character.
    return -1;
}

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+20AC takes this branch and gives the bytes E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when invalid.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& c)
{
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    if (b < 0x80) {
        c = b;
        return 1;
    }
    if ((b & 0xE0) == 0xC0) {
        len = 2;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3;
        c = b & 0x0F;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4;
        c = b & 0x07;
    } else
        return 0;
    // Checked before the loop reads s[i + k], so a sequence cut off by the end of the text is
    // invalid and nothing past it is read.
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        auto t = static_cast<unsigned char>(s[i + k]);
        if ((t & 0xC0) != 0x80) return 0;
        c = (c << 6) | (t & 0x3F);
    }
    // Refuses a code point written longer than it needs: C0 80 would decode to 0, which has a
    // one-byte form.
    if ((len == 2 && c < 0x80) || (len == 3 && c < 0x800) || (len == 4 && c < 0x10000)) return 0;
    return len;
}

}  // namespace

std::string CodePointToUtf8(char32_t c)
{
    std::string out;
    AppendUtf8(out, c);
    return out;
}

std::string Utf8ToCp1252(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        std::size_t len = DecodeUtf8(utf8, i, c);
        if (len == 0) {
            out += utf8[i];
            // Only one byte is passed over, so a valid sequence right after a bad byte is still
            // decoded.
            ++i;
            continue;
        }
        int b = CodePointToByte(c);
        out += b < 0 ? '?' : static_cast<char>(b);
        i += len;
    }
    return out;
}

std::string Cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    // Only a first size: a byte from the table can grow to three.
    out.reserve(bytes.size());
    for (char ch : bytes) AppendUtf8(out, ByteToCodePoint(static_cast<unsigned char>(ch)));
    return out;
}

std::size_t Utf8Length(std::string_view utf8)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        std::size_t len = DecodeUtf8(utf8, i, c);
        i += len ? len : 1;
        ++n;
    }
    return n;
}

std::vector<std::string> Utf8Chars(std::string_view utf8)
{
    std::vector<std::string> out;
    for (std::size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        std::size_t len = DecodeUtf8(utf8, i, c);
        if (len == 0) len = 1;
        out.emplace_back(utf8.substr(i, len));
        i += len;
    }
    return out;
}

std::string Utf8Left(std::string_view utf8, std::size_t n)
{
    std::size_t i = 0;
    for (std::size_t k = 0; k < n && i < utf8.size(); ++k) {
        char32_t c = 0;
        std::size_t len = DecodeUtf8(utf8, i, c);
        // Steps by whole sequences, so the cut never splits a character; an n past the end gives
        // the whole text.
        i += len ? len : 1;
    }
    return std::string(utf8.substr(0, i));
}

}  // namespace quella
