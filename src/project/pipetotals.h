#pragma once

#include "project/records.h"

#include <cstdint>

namespace quella {

// The highest pipe slot (1..MaxPipes) whose beginning and end node texts, trimmed,
// are both non-empty; 0 when there is none. Also stores it in project.PipeCount.
// Touches no window, so it works whether or not the pipe data window is open.
std::int16_t GetTotalNumOfPipes(Project& project);

}  // namespace quella
