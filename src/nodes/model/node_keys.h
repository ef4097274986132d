#pragma once
// The key, Delete and paste rules of the node boxes as pure functions. The
// number columns type as the pipe rows' node values do (only the regional
// decimal character, which moves to the caret; digits within the maximum and
// decimals; "-" in front where the minimum is below 0); the K-factor and the
// non-sprinkler flow exclude each other: while the other box of the row holds a
// value other than 0, every key is refused, backspace included.
#include <optional>
#include <string>

#include "nodes/model/node_list.h"
#include "project/row_keys.h"

namespace quella::nodes {

using pipedata::BoxText;
using pipedata::FieldLimits;

struct NodeKeyInput {
    NodeColumn column = NodeColumn::Elevation;
    BoxText box;
    int key = 0;
    FieldLimits limits;  // in the unit shown
    std::string decimalChar = ".";
    double otherValue = 0;  // the row's other box of the K-factor / non-sprinkler flow pair
};

struct NodeKeyResult {
    int key = 0;  // 0: refused, the box keeps its text and caret
    std::string text;
    int caret = 0;
    // A digit or "-" went in: the inputs changed.
    bool inputsChanged = false;
};

NodeKeyResult FilterNodeKey(const NodeKeyInput& in);

// The Delete key in a number box: refused when the text it leaves reads above
// the maximum (removing the point of 327.65 under 3276.5).
bool NodeDeleteAllowed(const NodeKeyInput& in);

// A paste into a box, as one edit. Numbers: every character must pass as its
// key would (otherValue as for a key), and the text they make must read as a
// number within the limits. Area groups: the result
// must be at most 6 characters led by a letter and not a number; it goes in
// upper-cased. A refused paste leaves the box as it was (nullopt).
struct NodePasteResult {
    std::string text;
    int caret = 0;
    bool store = false;
};
std::optional<NodePasteResult> NodePaste(NodeColumn column, const BoxText& box, const std::string& pasted,
                                         const FieldLimits& limits, const std::string& decimalChar,
                                         double otherValue = 0);

// The limits entry of a number column.
NumberField LimitsField(NodeColumn column);

}  // namespace quella::nodes
