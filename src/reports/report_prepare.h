#pragma once
// Bringing the report's copy of the project up to date with the last solution
// and making the display-unit copies the SI report prints.
#include "reports/compose_report.h"
#include "reports/report_context.h"

namespace quella {

// The report's copy takes the stored results of the working copy when nothing
// was calculated since the project was opened (the records stay the program's).
void TakeStoredResults(Project& copy, const ProgramState& state, const ReportSession& session);

// The report's copy with its calculation rows; the node and pipe tables are
// rebuilt when inputs changed or none are built, keeping the solved values.
void RebuildReportTables(Project& copy, const ProgramState& state, Engine& engine);

// The figures of the sections: supply pressure, velocities, counts, the pump's
// loss, path and ends.
void PrepareReportFigures(ReportContext& ctx, Engine& engine, const EngineLibrary* library);

// The display-unit copies; in US units they equal their sources but for the
// roundings of densities (3 decimals) and of the summary pressures and flows (2).
void ConvertResultsForReport(ReportContext& ctx);

}  // namespace quella
