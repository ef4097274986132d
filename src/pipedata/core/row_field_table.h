#pragma once
// The column table of the row fields: for each row box its kind of entry, its
// limits entry, its picker's help key and window, and its leaving limit. The
// handlers of the window read everything they need of a column from here.
#include <optional>
#include <string_view>

#include "project/fieldattributes.h"
#include "project/row_columns.h"
#include "project/row_keys.h"

namespace quella::pipedata {

enum class HelpWindowKind { Text, List };

struct RowFieldInfo {
    RowBox box;
    RowFieldKind kind;
    // Spelled in full: the Global Edit's own NumberField of this namespace must
    // not take its place where both headers are seen.
    std::optional<::quella::NumberField> limits;  // numeric entries
    std::string_view helpKey;                     // the picker's topic key
    HelpWindowKind helpWindow = HelpWindowKind::Text;
    // Leaving: the upper limit in the base unit (none for the pressure
    // estimate), the lower one (the elevation only) and the shown format.
    std::optional<double> leaveMax;
    std::optional<double> leaveMin;
    std::string_view leaveMask;
};

// The row of the table for a box; the equivalent length (shown only) has kind
// NodeValue and no limits.
const RowFieldInfo& FieldInfo(RowBox box);

// The node data boxes (shared with every pipe end of the node).
bool IsNodeDataBox(RowBox box);

}  // namespace quella::pipedata
