#pragma once
// Fixtures of the report tests: hand-built projects calculated with quiet
// windows, and a composition with the fixed-width metrics.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/pagecanvas/document.h"
#include "platform/pagecanvas/text_metrics.h"
#include "project/records.h"
#include "reports/compose_report.h"

namespace quella::testing {

// A temporary folder removed with the object.
struct ReportFolder {
    ReportFolder();
    ~ReportFolder();
    std::filesystem::path path;
};

// A sprinkler tree fed through a fire pump with a constant boost: inflow node 1,
// pump 1-9, riser 9-2, `branches` branch lines of `perBranch` sprinklers; both
// hydrant tests; the last pipe of branch 1 autosized; branch 1 in area group A,
// branch 2 in AB. Calculated with the standard test library in `folder`.
// False when the calculation failed.
bool MakeCalculatedReportProject(Project& project, ProgramState& state, const std::filesystem::path& folder,
                                 int branches = 6, int perBranch = 10, double* inflowSupplyPressure = nullptr,
                                 std::vector<std::string>* messages = nullptr);

struct Composed {
    pagecanvas::Document doc;
    std::string text;  // every page's texts, pages separated by "\f\n"
    int warnings = 0;
};

// Composes with the fixed-width metrics, US identity units and a quiet host.
Composed ComposeForTest(const Project& project, const ProgramState& state, const ReportOptions& options,
                        const ReportSession& session, const ReportUnits* units = nullptr, ReportHost* host = nullptr);

// The report's unit conversions from the shipped units file.
const ReportUnits& ShippedReportUnits();

// A file's whole text.
std::string ReadText(const std::filesystem::path& file);

// Options with only the given section switched on (a member pointer of ReportOptions).
ReportOptions OnlySection(std::int16_t ReportOptions::*key);

}  // namespace quella::testing
