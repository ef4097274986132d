#pragma once
// Composing the project report into a document of the page model.
#include <filesystem>
#include <optional>
#include <string>

#include "platform/pagecanvas/document.h"
#include "platform/pagecanvas/text_metrics.h"
#include "project/filecommands.h"
#include "project/records.h"
#include "reports/report_host.h"
#include "reports/report_options.h"
#include "reports/report_units.h"

namespace quella {

// What the composition needs to know of the program's session besides the
// project and its flags.
struct ReportSession {
    std::string ProjectFilePath;
    // The working copy holding the stored results; read when nothing was
    // calculated since the project was opened. Empty: the project as it is.
    std::filesystem::path WorkingCopyPath;
    std::filesystem::path ProgramFolder;  // the pipe library and Pump.dat
    bool CalculatedThisSession = false;
    // The residual pressure the last solve was given at the first inflow (psi,
    // calc::GivenInflowPressure), when a calculation ran since the project was opened.
    std::optional<double> InflowSupplyPressure;
};

// The session as the program's windows know it: the file, its working copy,
// whether it was calculated and what the last solve held at the inflow.
ReportSession ReportSessionOf(const ProjectSession& session, const std::filesystem::path& programFolder);

// The whole report: the enabled sections of the options in their fixed order,
// each after a page break when content precedes it. Works on a copy of the
// project: nothing in `project` or `state` changes. The host is asked for the
// inputs-changed warning once when InputsChanged is set.
pagecanvas::Document ComposeReport(const Project& project, const ProgramState& state, const ReportSession& session,
                                   const ReportOptions& options, const pagecanvas::PageSetup& setup, ReportHost& host,
                                   const pagecanvas::TextMetrics& metrics, const ReportUnits& units);

}  // namespace quella
