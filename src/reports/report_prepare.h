#pragma once
// Bringing the report's copy of the project up to date with the last solution
// and making the display-unit copies the SI report prints.
#include <vector>

#include "reports/compose_report.h"
#include "reports/report_context.h"

namespace quella {

// The report's copy takes the stored results of the working copy when nothing
// was calculated since the project was opened (the records stay the program's).
void TakeStoredResults(Project& copy, const ProgramState& state, const ReportSession& session);

// The report's copy with its calculation rows. The tables of a run that holds
// answers stay as it left them; without answers they are built again when
// inputs changed or none are built.
void RebuildReportTables(Project& copy, const ProgramState& state, Engine& engine);

// The run's calculation pipes in the order of the rows that name them; a pipe
// no row names any more in the place of a row that names none of them, or
// after the rows.
struct RunPipe {
    int pipe = 0;  // into CalcPipes
    int row = 0;   // into PipeDataRows, the row that names the pipe; 0 none
};
std::vector<RunPipe> RunPipeOrder(const Project& project);

// Calculation rows made from the run's tables, in RunPipeOrder: its pipes, each
// end's K-factor from the node table, the inflow node marked, the devices'
// losses; for the walks that read rows, so that they walk the run's network.
std::vector<CalcPipeRow> RunPipeRows(const Project& project);

// The figures of the sections: supply pressure, velocities, counts, the pump's
// loss and ends.
void PrepareReportFigures(ReportContext& ctx, const EngineLibrary* library);

// The display-unit copies; in US units they equal their sources but for the
// roundings of densities (3 decimals) and of the summary pressures and flows (2).
void ConvertResultsForReport(ReportContext& ctx);

}  // namespace quella
