#pragma once
// Results back to the drawing: the project's tables handed whole to the import
// object of the last drawing import.
#include <functional>
#include <memory>

#include "components/import_dwg.h"
#include "dwglink/core/exchange_import.h"

namespace quella {

inline constexpr const char* AssignErrorTitle = "Cannot assign calculated data";
inline constexpr const char* AssignErrorText =
    "This command can only be used if an AutoCAD MEP drawing is open, and the drawing should have been imported to "
    "the current Quella session by selecting File|Read Data from AutoCAD MEP Drawing.";

// The command CalculatedSizestoDWG: without an import object the assignment
// message (showAssignError) and nothing else; otherwise the 8 scalars and the
// 19 arrays over the whole tables (entry 0 and the entries not in use too).
void AssignCalculatedData(IImportDwg* current, const DrawingImportState& import, const Project& project,
                          const ProgramState& state, const std::function<void()>& showAssignError);

}  // namespace quella
