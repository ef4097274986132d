/*
 * Works out the text and focus moves of the live iteration display without touching a window. Each
 * iteration's figures are formatted and placed in a table the caller owns, which fills from the
 * top and then scrolls. Rows depend on the iteration number alone, so a new stage has to start
 * again at 1 to clear the old rows.
 */
#include "calculation/core/live_display.h"

#include <cmath>

#include "project/focusmoves.h"
#include "project/numbers.h"

namespace quella::calc {

LiveTable::LiveTable()
{
    cells[0] = {"Iteration Number", "Average Imbalance", "Maximum Imbalance", "Allowable Imbalance", "Damping Factor"};
}

std::string LiveImbalanceText(double v, const std::string& dc)
{
    // The magnitude is tested, so -0.5 takes the general text just as 0.5 does, while 0.05 takes
    // the fixed pattern.
    return std::abs(v) >= 0.1 ? DoubleToText(v, dc) : FormatNumber(v, "0.0#########", dc);
}

std::string LiveAllowableText(double v, const std::string& dc)
{
    return std::abs(v) >= 0.1 ? DoubleToText(v, dc) : FormatNumber(v, "0.0#######", dc);
}

bool ApplyIteration(LiveTable& t, long n, double average, double maximum, double allowable, double damping,
                    const std::string& dc)
{
    if (n <= 0) return false;
    if (n == 1)
        for (int r = 1; r <= 11; ++r) t.cells[static_cast<std::size_t>(r)] = {};
    int row = static_cast<int>(n);
    if (n >= 12) {
        // Copying upward in ascending order reads each row before it is overwritten. At n 12,
        // iteration 2 moves to row 1 and 12 lands in row 11; the headings in row 0 stay.
        for (int r = 1; r <= 10; ++r) t.cells[static_cast<std::size_t>(r)] = t.cells[static_cast<std::size_t>(r + 1)];
        row = 11;
    }
    t.cells[static_cast<std::size_t>(row)] = {std::to_string(n), LiveImbalanceText(average, dc),
                                              LiveImbalanceText(maximum, dc), LiveAllowableText(allowable, dc),
                                              DoubleToText(damping, dc)};
    return true;
}

std::string LiveTitle(bool demand, bool supply, int pipes, int nodes)
{
    // Demand wins when both flags are set.
    const char* prefix = demand ? "Employing Demand Mode With " : supply ? "Employing Supply Mode With " : nullptr;
    if (!prefix) return {};
    return prefix + std::to_string(pipes) + " Pipes and " + std::to_string(nodes) + " Nodes";
}

std::optional<std::string> LiveNavigationTarget(const std::string& box, int direction)
{
    static const char* const cycle[] = {"txtInitDampFact", "txtMinDampFactor", "txtMaxIterations"};
    int i = -1;
    for (int k = 0; k < 3; ++k)
        if (box == cycle[k]) i = k;
    if (i < 0) return std::nullopt;
    switch (direction) {
    case FocusDirection::Left:
    case FocusDirection::Right: return box;
    // Adding 2 modulo 3 steps back one without going negative: from index 0 it gives 2, the
    // iterations box.
    case FocusDirection::Up: return cycle[(i + 2) % 3];
    case FocusDirection::Down:
    case FocusDirection::Enter: return cycle[(i + 1) % 3];
    default: return std::nullopt;
    }
}

}  // namespace quella::calc
