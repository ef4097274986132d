#pragma once
// Keyboard navigation of the pipe rows, as pure functions: where Enter and the
// arrow keys take the focus from a row box, when a move out of the first or
// last row scrolls the page by one pipe, and the scroll value of PageUp and
// PageDown.
#include <array>
#include <string>
#include <string_view>

#include "project/row_columns.h"

namespace quella::pipedata {

// The direction codes of the focus-move keys.
enum class Direction : int { None = 0, Left = 1, Right = 2, Up = 3, Down = 4, Enter = 5 };

struct NavigationInput {
    RowBox box = RowBox::BNodeNumber;  // the focused box
    Direction direction = Direction::None;
    int row = 1;   // r, the focused box's row
    int rows = 6;  // R, rows per page
    int pipe = 1;  // P, the current pipe
    int side = 1;  // the current node side
    int maxPipes = 1000;
    // Material texts of pipes P - 1, P and P + 1 (the rows r - 1 to r + 1).
    std::array<std::string, 3> materials{};
    // Whether the loss box of row r is enabled (a device row).
    bool lossEnabled = false;
};

enum class NavigationAction {
    PassKey,  // no move: the key goes on to the box
    Swallow,  // no move, and the key is swallowed
    Move,     // the focus moves to (box, row), the key is swallowed
};

struct NavigationTarget {
    NavigationAction action = NavigationAction::PassKey;
    // -1: the rows shift down by one pipe first (pipe P - 1 comes into row 1),
    // +1: they shift up (pipe P + 1 comes into the last row), 0: no scroll.
    int scroll = 0;
    RowBox box = RowBox::BNodeNumber;
    int row = 0;  // after the scroll
    bool operator==(const NavigationTarget&) const = default;
};

NavigationTarget RowNavigationTarget(const NavigationInput& in);

// The scroll value a page key sets: F is the pipe of the first shown row.
int PageScrollValue(bool pageUp, int currentPipe, int currentRow, int rowsPerPage, int maxPipes = 1000);

// The Global Edit tab's node-range boxes lead to their partner for every
// direction; empty for any other box.
std::string_view GlobalEditPartner(std::string_view boxName);

// A material text that the device test accepts ("P", "M", "B", "A", "S").
bool IsDeviceMaterial(std::string_view text);

}  // namespace quella::pipedata
