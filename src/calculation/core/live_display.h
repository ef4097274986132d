#pragma once
// What the live iteration display shows, as pure code: its title, the table of
// the latest eleven iterations (the row rule and the number formats) and the
// focus moves between its three boxes.
#include <array>
#include <optional>
#include <string>

namespace quella::calc {

inline constexpr const char* LiveCommandWord = "Sending Data to Displaying Screen";

// Row 0 holds the headings; rows 1 to 11 the iterations. Columns: iteration,
// average, maximum and allowable imbalance, damping factor.
struct LiveTable {
    std::array<std::array<std::string, 5>, 12> cells{};
    LiveTable();
};

// Iteration n of the stage (the iterations completed when the word arrives):
// n 1 empties the rows first; 1 to 11 write row n; 12 and more scroll up one row
// and write row 11. n 0 or less changes nothing and gives false.
bool ApplyIteration(LiveTable& table, long n, double average, double maximum, double allowable, double damping,
                    const std::string& decimalChar = ".");

// An imbalance: the general text from 0.1 up, else "0.0#########" (allowable "0.0#######").
std::string LiveImbalanceText(double value, const std::string& decimalChar = ".");
std::string LiveAllowableText(double value, const std::string& decimalChar = ".");

// "Employing Demand Mode With 3 Pipes and 4 Nodes"; empty with neither mode.
std::string LiveTitle(bool demand, bool supply, int pipes, int nodes);

// Enter and the arrows cycle initial damping, minimum damping, iterations.
std::optional<std::string> LiveNavigationTarget(const std::string& box, int direction);

}  // namespace quella::calc
