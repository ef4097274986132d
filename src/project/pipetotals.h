#pragma once

#include "project/records.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quella {

// The highest pipe slot (1..MaxPipes) whose beginning and end node texts, trimmed,
// are both non-empty; 0 when there is none. Also stores it in project.PipeCount.
// Touches no window, so it works whether or not the pipe data window is open.
std::int16_t GetTotalNumOfPipes(Project& project);

// The network's total sprinkler area, ft²: every distinct node of the active
// pipes counts once, with the sprinkler area of its first active pipe end in
// slot order, when that end's K-factor is not 0 ("Dflt" stands for the
// project's default K-factor, "None" and "Inact" for 0). An area of 0 counts as
// SystemData.MaximumAreaPerSprinkler. K-factor texts are read with decimalChar.
double TotalSprinklerArea(const Project& project, std::string_view decimalChar);

// The network's node table, like the project file, holds at most MaxPipes
// nodes: a tree of MaxPipes pipes already has one node too many.
inline constexpr int MaxNetworkNodes = MaxPipes;

// The distinct nodes of the used pipe rows in slots 1..keptRows (only the
// active ones with activeOnly) and of the rows in added.
int NetworkNodeCount(const Project& project, int keptRows, const std::vector<PipeDataRow>& added = {},
                     bool activeOnly = false);

// What a network with more nodes than MaxNetworkNodes is refused with.
std::string NodeCapacityMessage(int nodes);

// A K-factor, in "K", as the record's 6-character text: rounded (not cut) to
// the decimals that fit, written with the decimal character. Every window
// stores a K-factor so.
std::string KFactorRecordText(double k, std::string_view decimalChar);

// The number a K-factor text of a pipe end stands for.
double KFactorTextValue(std::string_view text, float defaultKFactor, std::string_view decimalChar);

}  // namespace quella
