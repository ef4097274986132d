#pragma once
// Area group letters: a node's area group text begins with the letters A-Z of the
// groups its sprinkler belongs to ("AB" is in groups A and B).
#include <string>
#include <string_view>

namespace quella {

// True when the first character, upper-cased, is A..Z.
bool IsLetterAToZ(std::string_view text);

// Takes the first group letter off the text: the text is cut to its leading run
// of letters, the first of them is returned in its own case and the text keeps
// the rest of the run. No leading letter: the text becomes empty, the result too.
std::string PopGroupLetter(std::string& text);

// Whether the text begins with a group letter.
bool HasGroupLetter(std::string_view text);

}  // namespace quella
