#include "project/pipetotals.h"

#include "project/numbers.h"

#include <algorithm>

namespace quella {

std::int16_t GetTotalNumOfPipes(Project& project)
{
    std::int16_t highest = 0;
    const auto& rows = project.PipeDataRows;
    const int last = std::min<int>(MaxPipes, static_cast<int>(rows.size()) - 1);
    for (int slot = last; slot >= 1; --slot) {
        if (!Trim(rows[slot].BegNode).empty() && !Trim(rows[slot].EndNode).empty()) {
            highest = static_cast<std::int16_t>(slot);
            break;
        }
    }
    project.PipeCount = highest;
    return highest;
}

}  // namespace quella
