#pragma once
// What the rows compute from their values: the equivalent length of a row's
// standard fittings, the calculated pressures and sizes that a calculation
// sends back to the shown rows, and the values the help windows return.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "project/pipelibrary.h"
#include "project/records.h"

namespace quella::pipedata {

// The equivalent length, ft, of the standard fittings of a row: the material
// text's number (1..50), the library diameter equal to the diameter, and the
// fittings text read character by character (project/fittings.h). 0 for a
// device or material outside 1..50, a diameter of 0 or one the material does
// not have, or an empty text.
double FittingLength(const PipeLibrary& library, std::string_view materialText, double diameterInch,
                     std::string_view fittingsText);

// A diameter shown in SI units and converted to inch is matched with the
// library on two decimals (25.4 mm finds 1 inch, 25 mm does not).
double DiameterForLibraryMatch(double inch);

// The solved pressure, psi, of the node a row end shows: the first node-table
// record of the same node, node 10000 standing for the real inflow node number.
std::optional<double> SolvedPressureOfNode(const Project& project, std::string_view nodeText);

// A solved pressure in the column's unit, formatted once with "##0.0#".
std::string ResultPressureText(double psi, const std::function<double(double)>& psiToShown,
                               std::string_view decimalChar);

// The used pipe whose two nodes are the row's, in either order; 0 when none.
int PipeOfRowPair(const Project& project, std::string_view begNode, std::string_view endNode);

// A calculated or entered diameter as the row shows it after a calculation.
struct ResultDiameter {
    std::string text;    // in the column's unit, general number form
    bool sized = false;  // the calculation chose it: shown on red
};
std::optional<ResultDiameter> ResultDiameterForRow(const Project& project, std::string_view begNode,
                                                   std::string_view endNode,
                                                   const std::function<double(double)>& inchToShown,
                                                   std::string_view decimalChar);

// Where a value picked in a help list goes (the keys of "UpdateEEPipeDataFromHelpWindow").
enum class HelpTarget {
    RowBox,         // a box of the return row; its Change stores it
    GlobalEditBox,  // a box of the Global Edit tab: written only when enabled, then focused
    BuilderBox,     // a box of a builder tab: written enabled or not, focus stays
};

struct HelpValueRule {
    std::string_view key;
    HelpTarget target;
    std::string_view box;           // control name
    bool whiteBackground = false;   // the diameter: a picked value is a given diameter
    bool focusWhenEnabled = false;  // the standard fittings box takes the focus
    bool onePumpRule = false;       // the material: a second "P" is refused
};

// The rule of a key, compared exactly; null for any other key.
const HelpValueRule* FindHelpValueRule(std::string_view key);

}  // namespace quella::pipedata
