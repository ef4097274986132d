#pragma once
// Helpers shared by the engine's source files; not for the windows.
#include <vector>

#include "engine/tables.h"

namespace quella {

// Last pipe row index both row arrays hold (MaxPipes for a normal project).
int RowLimit(const Project& project);

// The row's total equivalent length from the engine's copy of the library:
// length, the fittings' equivalent lengths at the row's diameter, and the
// non-standard fitting length, to three decimals.
void UpdateRowEquivalentLength(PipeDataRow& row, const EngineLibrary& library, int unitSystem);

// The node numbers of the calculation rows 1..rows, each text read once (a text
// that is no node number reads 0). A row is complete when neither text is empty.
struct RowNodeNumbers {
    std::vector<std::int16_t> beg, end;
    std::vector<char> complete;
};
RowNodeNumbers ReadRowNodeNumbers(const Project& project, int rows);

}  // namespace quella
