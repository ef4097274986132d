/*
 * Cuts the compact texts that describe a table into column formats, cells and rows. The three
 * functions share no state and return their own copies of the text. Separators cannot be escaped:
 * each "|" or ";" splits, wherever it stands.
 */
#include "platform/pagecanvas/table_format.h"

#include <cstdlib>

namespace quella::pagecanvas {

std::vector<ColumnFormat> ParseTableFormat(std::string_view format)
{
    std::vector<ColumnFormat> out;
    std::size_t start = 0;
    // The "<=" lets an empty format through once, which gives a single left-aligned column of
    // width 0.
    while (start <= format.size()) {
        std::size_t bar = format.find('|', start);
        if (bar == std::string_view::npos) bar = format.size();
        std::string_view part = format.substr(start, bar - start);
        // A trailing "|" (as in "<3500|...|>+2450|") closes the list, it adds no column.
        if (!(part.empty() && bar == format.size() && !out.empty())) {
            ColumnFormat c;
            std::size_t i = 0;
            // Marks may come in any order and the last alignment wins: "<>900" is right-aligned.
            // The first character that is neither a mark nor a blank ends them.
            for (; i < part.size(); ++i) {
                const char m = part[i];
                if (m == '<')
                    c.align = CellAlign::Left;
                else if (m == '>')
                    c.align = CellAlign::Right;
                else if (m == '^')
                    c.align = CellAlign::Centre;
                else if (m == '+')
                    c.wrap = true;
                else if (m == '_')
                    c.noRule = true;
                else if (m == '\r' || m == '\n' || m == ' ')
                    continue;
                else
                    break;
            }
            std::string digits;
            // Reading stops at the first other character: "900x" is 900 wide, while "-900" has no
            // digits to read and is 0 wide.
            for (; i < part.size(); ++i) {
                const char d = part[i];
                if ((d >= '0' && d <= '9') || d == '.')
                    digits += d;
                else
                    break;
            }
            c.width = digits.empty() ? 0 : std::strtod(digits.c_str(), nullptr);
            out.push_back(c);
        }
        if (bar == format.size()) break;
        start = bar + 1;
    }
    return out;
}

// Gives one cell more than there are bars, so empty cells keep their place: "a||b" is three cells
// and "a|" is two, unlike a trailing bar in a column format. An empty row is one empty cell.
std::vector<std::string> SplitCells(std::string_view row)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t bar = row.find('|', start);
        if (bar == std::string_view::npos) {
            out.emplace_back(row.substr(start));
            break;
        }
        out.emplace_back(row.substr(start, bar - start));
        start = bar + 1;
    }
    return out;
}

std::vector<std::string> SplitBodyRows(std::string_view body)
{
    std::vector<std::string> out;
    if (body.empty()) return out;
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t semi = body.find(';', start);
        if (semi == std::string_view::npos) {
            parts.emplace_back(body.substr(start));
            break;
        }
        parts.emplace_back(body.substr(start, semi - start));
        start = semi + 1;
    }
    const bool hasSemicolon = parts.size() > 1;
    std::size_t first = 0;
    std::size_t last = parts.size();
    // ";a;;b;" splits into five parts and keeps the middle three: "a", a blank row and "b". In
    // "a;b" both ends have text and stay. A lone ";" leaves no rows.
    if (hasSemicolon) {
        if (parts.front().empty()) first = 1;
        last = parts.size() - 1;                         // what follows the last ";"
        if (!parts.back().empty()) last = parts.size();  // text after the last ";" is a row too
    }
    for (std::size_t i = first; i < last; ++i) out.push_back(parts[i]);
    return out;
}

}  // namespace quella::pagecanvas
