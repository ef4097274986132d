#pragma once
// A fixed-length text of exactly N characters, one Windows-1252 byte each, as the
// record files store it. A shorter text is padded with blanks, a longer one cut.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include "project/textcodec.h"
#include "project/trim.h"

namespace quella {

template <std::size_t N>
class FixedText {
public:
    static constexpr std::size_t Size = N;

    // A cleared text holds N characters of code 0, as a freshly allocated array does.
    FixedText() { bytes_.fill('\0'); }
    FixedText(std::string_view utf8) { assign(utf8); }  // NOLINT: texts assign like strings
    FixedText& operator=(std::string_view utf8)
    {
        assign(utf8);
        return *this;
    }
    FixedText& operator=(const char* utf8)
    {
        assign(utf8);
        return *this;
    }
    FixedText& operator=(const std::string& utf8)
    {
        assign(utf8);
        return *this;
    }

    void assign(std::string_view utf8)
    {
        std::string b = Utf8ToCp1252(utf8);
        for (std::size_t i = 0; i < N; ++i) bytes_[i] = i < b.size() ? b[i] : ' ';
    }

    void clear() { bytes_.fill('\0'); }
    void blank() { bytes_.fill(' '); }

    // All N characters, padding included, as UTF-8.
    std::string str() const { return Cp1252ToUtf8(std::string_view(bytes_.data(), N)); }
    // Without leading and trailing blanks.
    std::string trimmed() const { return Cp1252ToUtf8(TrimAny(std::string_view(bytes_.data(), N), blanks::Spaces)); }

    const std::array<char, N>& bytes() const { return bytes_; }
    std::array<char, N>& bytes() { return bytes_; }

    bool operator==(const FixedText& o) const { return bytes_ == o.bytes_; }

private:
    std::array<char, N> bytes_{};
};

// A fixed text without surrounding blanks; a cleared text (code 0) is empty.
template <std::size_t N>
std::string BlankTrimmed(const FixedText<N>& text)
{
    return Cp1252ToUtf8(TrimAny(std::string_view(text.bytes().data(), N), blanks::Padding));
}

}  // namespace quella
