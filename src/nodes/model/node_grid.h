#pragma once
// The shape and movement of the node grid: row places, the node scroll bar's
// range, the row tools, the page keys, the focus ring of Enter and the arrow
// keys, the row count setting and the solved pressures of a calculation.
#include <optional>
#include <string>

#include "project/records.h"

namespace quella::nodes {

inline constexpr int MaxNodeRows = 1000;
inline constexpr int DefaultNodeRows = 4;

// The stored row count made usable: below 1 gives 1, above 1000 gives 1000.
int ClampRowCount(long stored);

// Places in twips of a grid of `rows` rows.
struct NodeGeometry {
    static constexpr int FirstRowTop = 1375;
    static constexpr int RowStep = 300;
    static constexpr int RowHeight = 285;
    static int RowTop(int row) { return FirstRowTop + RowStep * (row - 1); }
    // The scroll bar: right of the area-group help button, from the first row's
    // top to the last row's bottom.
    int scrollLeft = 0, scrollTop = 0, scrollHeight = 0;
    int viewHeight = 0;   // the picture carrying the frame
    int frameHeight = 0;  // the frame of the grid
};
NodeGeometry GeometryFor(int rows, int areaGroupButtonLeft, int areaGroupButtonWidth, int frameTop);

// The scroll bar: Max is at least 1; LargeChange the rows.
struct NodeScrollRange {
    int max = 1;
    int largeChange = 1;
};
NodeScrollRange ScrollRange(int listCount, int rows);

struct NodeToolState {
    bool addEnabled = false;
    bool removeEnabled = false;
};
NodeToolState ToolState(int rows, int listCount);

// The scroll value after Page Down (down) or Page Up.
int PageValue(bool down, int value, int listCount, int rows);

// Focus ring: the target (column 0..6 left to right, row) of a direction
// (focusmoves codes 1 left .. 5 Enter) from (column, row) in a grid of `rows`
// rows, and whether the key is consumed. Up, Down and Enter wrap at the edges;
// Left and Right wrap around the seven columns. A move from the first or last
// row lets the key go on to the field.
struct NodeFocusTarget {
    bool moves = false;
    int column = 0;
    int row = 1;
    bool consumed = false;
    bool operator==(const NodeFocusTarget&) const = default;
};
inline constexpr int GridColumnCount = 7;  // the node number and the six data columns
NodeFocusTarget FocusTarget(int direction, int column, int row, int rows);

// The solved pressure (psi) of the node with this key after a calculation,
// the inflow node (10000 in the table) under its real number; none when the
// node table does not hold it.
std::optional<double> SolvedPressure(const Project& project, const std::string& key);

}  // namespace quella::nodes
