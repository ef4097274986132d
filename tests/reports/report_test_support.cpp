/*
 * Supplies the report tests with a temporary folder, a calculated sprinkler project and a
 * composition flattened to text. MakeCalculatedReportProject reshapes a generated tree, then runs
 * the Calculate command on a headless Engine, leaving the results in the caller's Project and
 * ProgramState. ComposeForTest takes those two with options and a session, and fills in identity
 * units and a quiet host when the caller gives none. Metrics and unit tables are function statics,
 * built on first use and shared by later calls.
 */
#include "reports/report_test_support.h"

#include <unistd.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "engine/engine.h"
#include "engine/headless_run.h"
#include "units/dimso.h"
#include "units/dimso_server.h"

namespace quella::testing {

ReportFolder::ReportFolder()
{
    // The process id separates test programs running side by side, and the atomic counter
    // separates folders within one of them.
    static std::atomic<int> counter{0};
    path = std::filesystem::temp_directory_path() /
           ("quella-report-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path);
}

ReportFolder::~ReportFolder()
{
    // With an error code remove_all reports failure without throwing a filesystem error, which a
    // destructor must not let out. The code is ignored, so a folder that can't be removed stays
    // behind.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

bool MakeCalculatedReportProject(Project& p, ProgramState& state, const std::filesystem::path& folder, int branches,
                                 int perBranch, double* inflowSupplyPressure, std::vector<std::string>* messages)
{
    // The pipe library as shipped.
    std::filesystem::copy_file(std::filesystem::path(QUELLA_SOURCE_DATA_DIR) / "PIPE.DAT", folder / "PIPE.DAT",
                               std::filesystem::copy_options::overwrite_existing);
    MakeTreeProject(p, branches, perBranch, false);
    // The pump between the inflow node and the riser.
    const int n = p.PipeCount;
    // Rows move up from the top: going upward from row 1 would overwrite each row before it was
    // copied. Row 1 is then free for the pump.
    for (int i = n; i >= 1; --i) p.PipeDataRows[i + 1] = p.PipeDataRows[i];
    PipeDataRow& pump = p.PipeDataRows[1];
    // Starting from a copy of the old first pipe gives the pump usable values in the fields not
    // set below.
    pump = p.PipeDataRows[2];
    pump.BegNode = "1";
    pump.EndNode = "9";
    pump.Material = MaterialFirePump;
    pump.MeterLoss = 20;
    pump.Diameter = 0;
    pump.DiameterGiven = -1;
    pump.Length = 0;
    pump.FittingCounts = {};
    pump.StdFittings.clear();
    // The inflow mark moves from the riser to the pump, which now stands between node 1 and the
    // riser's new start, node 9.
    pump.BegIsInflow = 1;
    PipeDataRow& riser = p.PipeDataRows[2];
    riser.BegNode = "9";
    riser.BegIsInflow = 0;
    // The loops below run to PipeCount, so it must include the moved last row before they start.
    p.PipeCount = static_cast<std::int16_t>(n + 1);
    for (int i = 1; i <= p.PipeCount; ++i) {
        PipeDataRow& r = p.PipeDataRows[i];
        // A name that isn't a number reads as 0 and falls in neither range. Nodes 1031 to 1060 go
        // to A, 1061 to 1090 to AB.
        const int end = std::atoi(r.EndNode.c_str());
        if (end > 1030 && end <= 1060)
            r.EndAreaGroup = "A";
        else if (end > 1060 && end <= 1090)
            r.EndAreaGroup = "AB";
    }
    // The last pipe of branch 1 is sized by the calculation.
    for (int i = 1; i <= p.PipeCount; ++i)
        if (p.PipeDataRows[i].EndNode == "1040") {
            // DiameterGiven 0 leaves the size to the calculation. The pump's diameter is 0 too,
            // but is marked as given.
            p.PipeDataRows[i].Diameter = 0;
            p.PipeDataRows[i].DiameterGiven = 0;
        }
    SystemDataRecord& s = p.SystemData;
    s.TestStaticPressure = {120, 115};
    s.TestResidualPressure = {100, 95};
    s.TestFlowRate = {1500, 1700};
    s.ExteriorHoseFlow = 250;
    s.AreaOfSprinklerOperation = 1500;
    s.MinimumDesiredDensity = 0.2f;
    p.ProjectHeader.Title = "Plant Expansion";
    p.CompanyInfo.Name = "Acme Fire Design";
    p.CompanyInfo.CityStateZip = "Springfield, IL 62701";
    p.ClientInfo.Name = "Northwind Storage";

    HeadlessLinks links;
    state.UnitSystem = 0;
    // The links are declared before the engine, so they outlive it.
    Engine engine(p, state, links.links(), folder);
    RunCalculateCommand(engine, state, links.progress);
    // Messages and pressure are handed out before the result is judged, so a caller can read them
    // after a failed run.
    if (messages) *messages = links.messages.texts;
    if (inflowSupplyPressure) *inflowSupplyPressure = engine.solver().settings.SolverInflowPressures[0];
    return state.CalculationError == 0;
}

Composed ComposeForTest(const Project& project, const ProgramState& state, const ReportOptions& options,
                        const ReportSession& session, const ReportUnits* units, ReportHost* givenHost)
{
    static const pagecanvas::FixedTextMetrics metrics(0.4);
    static const IdentityReportUnits identity;
    QuietReportHost host;
    Composed out;
    out.doc = ComposeReport(project, state, session, options, pagecanvas::PageSetup::Letter(),
                            givenHost ? *givenHost : host, metrics, units ? *units : identity);
    // Pages count from 1, and the mark follows the last page too.
    for (int i = 1; i <= out.doc.PageCount(); ++i) out.text += out.doc.PageText(i) + "\f\n";
    out.warnings = host.warnings;
    return out;
}

const ReportUnits& ShippedReportUnits()
{
    // The units need the server and the data, so the three statics are built in this order and
    // destroyed in reverse.
    static const auto server = DimsoServer::Create(QUELLA_SOURCE_DATA_DIR);
    static const auto data = server->NewConnection()->FindDimsoData(
        (std::filesystem::path(QUELLA_SOURCE_DATA_DIR) / "DIMSO.UNT").string(), true);
    static const DimsoReportUnits units(server, data);
    return units;
}

std::string ReadText(const std::filesystem::path& file)
{
    // Binary mode keeps line ends as they are, so two files can be compared byte for byte. A file
    // that can't be opened reads as empty text.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ReportOptions OnlySection(std::int16_t ReportOptions::*key)
{
    ReportOptions o;
    // The chosen key is in this list as well, so it is switched on after the loop. A section flag
    // left out of the list would keep its default.
    for (auto k :
         {&ReportOptions::chkTitlePage, &ReportOptions::chkGeneralProjectData, &ReportOptions::chkInputNodeData,
          &ReportOptions::chkInputPipeData, &ReportOptions::chkInputPumpData, &ReportOptions::chkOutputNodeGroup,
          &ReportOptions::chkOutputPipeData, &ReportOptions::chkOutputSprinkler, &ReportOptions::chkOutputSummary,
          &ReportOptions::chkHydraulicGraph})
        o.*k = 0;
    o.*key = 1;
    return o;
}

}  // namespace quella::testing
