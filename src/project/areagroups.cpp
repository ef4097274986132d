/*
 * Reads group letters off the front of an area group text, one per call; only A to Z, in either
 * case, count.
 */
#include "project/areagroups.h"

namespace quella {

bool IsLetterAToZ(std::string_view text)
{
    if (text.empty()) return false;
    char c = text[0];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return c >= 'A' && c <= 'Z';
}

std::string PopGroupLetter(std::string& text)
{
    std::size_t run = 0;
    while (run < text.size() && IsLetterAToZ(std::string_view(text).substr(run))) ++run;
    if (run == 0) {
        text.clear();
        return {};
    }
    std::string first = text.substr(0, 1);
    text = text.substr(1, run - 1);
    return first;
}

bool HasGroupLetter(std::string_view text)
{
    // Popping cuts its argument, so the test uses a copy.
    std::string copy(text);
    return !PopGroupLetter(copy).empty();
}

}  // namespace quella
