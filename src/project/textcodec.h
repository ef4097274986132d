#pragma once
// Text at the file boundary: the program keeps UTF-8, the record files keep
// Windows-1252, one byte a character.
#include <string>
#include <string_view>
#include <vector>

namespace quella {

// UTF-8 to Windows-1252; a character the code page lacks becomes "?".
// Invalid UTF-8 bytes are taken as Windows-1252 bytes themselves.
std::string Utf8ToCp1252(std::string_view utf8);

// Windows-1252 to UTF-8. The five bytes the code page leaves undefined map to
// the C1 control characters of the same value, so every byte round-trips.
std::string Cp1252ToUtf8(std::string_view bytes);

// One code point as UTF-8.
std::string CodePointToUtf8(char32_t c);

// Number of characters (code points) in a UTF-8 text.
std::size_t Utf8Length(std::string_view utf8);

// The characters of a UTF-8 text, each as its own UTF-8 text; an invalid byte
// stands alone.
std::vector<std::string> Utf8Chars(std::string_view utf8);

// The first n characters of a UTF-8 text.
std::string Utf8Left(std::string_view utf8, std::size_t n);

}  // namespace quella
