#pragma once
// The rows the node editor shows: a window of `rows` entries onto the node
// list from list position `first`, each keeping the node's stored texts and
// exact base values, and the texts the boxes show in the units of the columns.
// Filling the rows never stores anything.
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "nodes/model/node_list.h"
#include "project/row_units.h"

namespace quella::nodes {

// The unit column of a number column.
pipedata::UnitColumn UnitColumnOf(NodeColumn column);

class NodeRows {
public:
    // Builds the list afresh from the pipe rows; `first` is kept within it.
    void Refresh(const Project& project);
    void SetFirst(int first) { first_ = first < 1 ? 1 : first; }
    void SetRowCount(int rows) { rows_ = rows < 1 ? 1 : rows; }

    int First() const { return first_; }
    int RowCount() const { return rows_; }
    int ListCount() const { return static_cast<int>(list_.size()); }
    const std::vector<NodeEntry>& List() const { return list_; }

    // The entry of row 1..RowCount; nullptr past the end of the list.
    const NodeEntry* Row(int row) const;
    NodeEntry* Row(int row);

private:
    std::vector<NodeEntry> list_;
    int first_ = 1;
    int rows_ = 4;
};

// What a box of a row shows. Past the list: node "0", K-factor "0", the other
// numbers "0.0", an empty group. A K-factor word shows as the word; a number
// K-factor of 0 as "0". Numbers in the column's shown unit, "##0.0#" with as
// many more decimals as the box keeps (`decimalsKept`), so a cell shown again
// shows what leaving it kept; a K-factor in a finer unit as its record's text
// keeps it (KFactorShownText, `maximumShown` its column's maximum).
std::string NodeNumberText(const NodeEntry* entry);
std::string ColumnText(const NodeEntry* entry, NodeColumn column, const pipedata::PipeRowUnits& units,
                       const std::string& decimalChar, int decimalsKept = 2,
                       double maximumShown = std::numeric_limits<double>::infinity());

// What storing a box's text writes: the value in the base unit (the K-factor
// as its stored text).
NodeFieldValue ValueFromBox(NodeColumn column, const std::string& boxText, const pipedata::PipeRowUnits& units,
                            const std::string& decimalChar);

// A K-factor word picked from the help list becomes a number: "Dflt" the
// default K-factor, "None" and "Inact" 0, "Value" 0 with an empty box after.
struct KFactorPick {
    double baseValue = 0;
    bool emptyBox = false;
};
std::optional<KFactorPick> KFactorFromWord(const std::string& word, double defaultKFactor);

}  // namespace quella::nodes
