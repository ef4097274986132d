/*
 * Arithmetic for a grid that shows some rows of a longer node list: sizes, scroll limits, paging
 * and focus moves, each worked out from the arguments alone. Rows and scroll values count from 1,
 * columns from 0. A lookup at the end reads a pressure from the project's node table.
 */
#include "nodes/model/node_grid.h"

#include <algorithm>

#include "project/focusmoves.h"
#include "project/nodekey.h"

namespace quella::nodes {

int ClampRowCount(long stored) { return static_cast<int>(std::clamp<long>(stored, 1, MaxNodeRows)); }

NodeGeometry GeometryFor(int rows, int areaGroupButtonLeft, int areaGroupButtonWidth, int frameTop)
{
    NodeGeometry g;
    g.scrollLeft = areaGroupButtonLeft + areaGroupButtonWidth + 50;
    g.scrollTop = NodeGeometry::FirstRowTop;
    g.scrollHeight = NodeGeometry::RowTop(rows) + NodeGeometry::RowHeight - NodeGeometry::FirstRowTop;
    g.viewHeight = NodeGeometry::RowTop(rows) + NodeGeometry::RowHeight + 600;
    g.frameHeight = g.viewHeight - frameTop - 100;
    return g;
}

// With 10 nodes and 4 rows max is 7, the last start that still fills the grid; a list shorter than
// the grid gives 1.
NodeScrollRange ScrollRange(int listCount, int rows) { return {std::max(1, listCount - rows + 1), std::max(1, rows)}; }

NodeToolState ToolState(int rows, int listCount) { return {rows<listCount, rows> 1}; }

int PageValue(bool down, int value, int listCount, int rows)
{
    const NodeScrollRange r = ScrollRange(listCount, rows);
    // From 6, with 10 nodes and 4 rows, Page Down reaches 10 and is held at 7.
    const int v = down ? value + r.largeChange : value - r.largeChange;
    return std::clamp(v, 1, r.max);
}

NodeFocusTarget FocusTarget(int direction, int column, int row, int rows)
{
    NodeFocusTarget t;
    t.column = column;
    t.row = row;
    const bool edge = row == 1 || row == rows;
    switch (direction) {
    // Adding the count less one keeps the remainder from going negative: column 0 goes to 6.
    case FocusDirection::Left: t.column = (column + GridColumnCount - 1) % GridColumnCount; break;
    case FocusDirection::Right: t.column = (column + 1) % GridColumnCount; break;
    case FocusDirection::Up: t.row = row == 1 ? rows : row - 1; break;
    case FocusDirection::Down:
    case FocusDirection::Enter: t.row = row == rows ? 1 : row + 1; break;
    default: return {};
    }
    t.moves = true;
    t.consumed = !edge;
    return t;
}

std::optional<double> SolvedPressure(const Project& project, const std::string& key)
{
    // Records start at index 1; an empty table gives -1, so the loop does not run.
    const int count = std::min<int>(project.NodeCount, static_cast<int>(project.NodeTable.size()) - 1);
    for (int j = 1; j <= count; ++j) {
        const NodeRecord& n = project.NodeTable[static_cast<std::size_t>(j)];
        if (n.NodeNumber == 0) continue;
        const int number = n.NodeNumber == 10000 ? project.RealFirstInflowNodeNumber : n.NodeNumber;
        if (number != 0 && NodeKey(std::to_string(number)) == key) return n.Pressure;
    }
    return std::nullopt;
}

}  // namespace quella::nodes
