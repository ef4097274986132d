#pragma once
// The column format and body texts of AddTable.
#include <string>
#include <string_view>
#include <vector>

namespace quella::pagecanvas {

enum class CellAlign { Left, Right, Centre };

struct ColumnFormat {
    CellAlign align = CellAlign::Left;
    double width = 0;     // twips
    bool wrap = true;     // "+": the cell wraps (every cell wraps; kept for the dump)
    bool noRule = false;  // "_"
};

// "<2000|>+900|^+900": columns separated by "|", each alignment and flag marks
// followed by the width in twips; a bare number is one left-aligned column.
// Marks: "<" left, ">" right, "^" centred, "+" wrap, "_" no rule. A column whose
// width does not read as a number is 0 wide.
std::vector<ColumnFormat> ParseTableFormat(std::string_view format);

// Cells of a "|"-separated row.
std::vector<std::string> SplitCells(std::string_view row);

// Rows of a table body: split at ";"; a leading empty segment and the segment
// after the last ";" are dropped, other empty segments are blank rows. A body
// without ";" is one row; an empty body has none.
std::vector<std::string> SplitBodyRows(std::string_view body);

}  // namespace quella::pagecanvas
