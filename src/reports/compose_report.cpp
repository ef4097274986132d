#include "reports/compose_report.h"

#include "engine/engine.h"
#include "project/calculation_results.h"
#include "project/numbers.h"
#include "reports/report_frame.h"
#include "reports/report_prepare.h"
#include "reports/report_sections.h"

namespace quella {

namespace {

struct SectionRow {
    std::int16_t ReportOptions::*key;
    const char* bookmark;
    void (*compose)(ReportContext&);
    bool results;  // prints the calculation's answers alone
};

}  // namespace

ReportSession ReportSessionOf(const ProjectSession& session, const std::filesystem::path& programFolder)
{
    ReportSession s;
    s.ProjectFilePath = session.ProjectFilePath;
    s.WorkingCopyPath = session.WorkingFilePath;
    s.ProgramFolder = programFolder;
    s.CalculatedThisSession = session.CalculatedThisSession;
    s.InflowSupplyPressure = session.InflowSupplyPressure;
    return s;
}

pagecanvas::Document ComposeReport(const Project& project, const ProgramState& state, const ReportSession& session,
                                   const ReportOptions& options, const pagecanvas::PageSetup& setup, ReportHost& host,
                                   const pagecanvas::TextMetrics& metrics, const ReportUnits& units)
{
    // 2: the warning; then the open data windows go back into the project
    // before the report takes its copy.
    if (state.InputsChanged != 0) {
        host.ShowInputsChangedWarning(InputsChangedText, InputsChangedTitle);
        host.CommitOpenDataWindows();
    }
    Project copy = project;
    ProgramState stateCopy = state;
    // The engine over the report's copy answers nothing and shows nothing.
    QuietEngineLinks links;
    Engine engine(copy, stateCopy, links.links(), session.ProgramFolder);

    pagecanvas::PageCanvas canvas(metrics, setup);
    ReportContext ctx(canvas, copy, stateCopy, options, host, units);
    ctx.engine = &engine;
    ctx.ProjectFilePath = session.ProjectFilePath;
    ctx.ProgramFolder = session.ProgramFolder;
    ctx.CalculatedThisSession = session.CalculatedThisSession;

    // The working copy's results.
    TakeStoredResults(copy, stateCopy, session);
    // Beside a run's answers every record prints as the run read it. Answers
    // whose inputs are unknown (read from a file saved after an input changed)
    // are no run's: the report is that of a project to calculate again.
    AsTheRunPrints(copy, stateCopy.InputsChanged);

    // 1-3: the note and the words.
    if (state.InputsChanged != 0) ctx.InputsChangedNote = InputsChangedNoteText;
    const bool hose = PrintedText(copy.SystemData.PrimaryTypeOfDischarge) == "Hose";
    ctx.DischargeWord = hose ? "Hose" : "Sprinkler";
    ctx.NonDischargeWord = hose ? "Fixed" : "Non-Sprinkler";

    // 4: the peak group, from the tables the last calculation left, where only
    // the kept group's heads hold a K-factor.
    if (copy.CalculationData.AutomaticPeaking == 1) {
        for (int i = 1; i <= copy.NodeCount; ++i)
            if (copy.NodeTable[i].KFactor > 0) {
                ctx.CurrentPeakGroup = JoinGroupLetters(copy.NodeTable[i].AreaGroup.str());
                break;
            }
    }

    // The tables, before the figures.
    RebuildReportTables(copy, stateCopy, engine);

    const std::optional<EngineLibrary> library = LoadEngineLibrary(session.ProgramFolder);
    ctx.Library = library ? &*library : nullptr;
    PrepareReportFigures(ctx, ctx.Library);
    ctx.InflowSupplyPressure = session.InflowSupplyPressure.value_or(0);
    ctx.InflowSupplyPressureKnown = session.CalculatedThisSession && session.InflowSupplyPressure.has_value();

    // 7, 8: the header font and the display-unit copies.
    canvas.settings.headerFont = {"Arial", 9.75, false, false};
    canvas.settings.penColor = 0;
    ConvertResultsForReport(ctx);

    canvas.onNewPage = [&ctx](int page) { HandleReportNewPage(ctx, page); };
    canvas.StartDoc();

    static const SectionRow Sections[] = {
        {&ReportOptions::chkGeneralProjectData, "General Project Data", ComposeGeneralProjectDataSection, false},
        {&ReportOptions::chkInputNodeData, "Input Node Data", ComposeNodeInputSection, false},
        {&ReportOptions::chkInputPipeData, "Input Pipe Data", ComposePipeInputSection, false},
        {&ReportOptions::chkInputPumpData, "Input Pump Curve Data", ComposePumpCurveSection, false},
        {&ReportOptions::chkOutputNodeGroup, "Output Node Group", ComposeNodeGroupingsSection, true},
        {&ReportOptions::chkOutputPipeData, "Output Pipe Data", ComposePipeOutputSection, true},
        {&ReportOptions::chkOutputSprinkler, "Output Sprinkler", ComposeSprinklerOutputSection, true},
        {&ReportOptions::chkOutputSummary, "Output Summary", ComposeOutputSummarySection, true},
        {&ReportOptions::chkHydraulicGraph, "Hydraulic Graph", ComposeSupplyDemandGraphSection, false},
    };

    // Without a calculation's answers the output tables and summary give way
    // to one page that says so, rather than zeros; the supply graph, drawn
    // from the hydrant test, stays without a demand point.
    const bool results = HasCalculationResults(copy);
    bool noResultsSaid = false;
    bool composed = false;
    if (options.chkTitlePage == 1) {
        canvas.AddBookmark("Title Page Reports");
        ComposeTitlePage(ctx);
        composed = true;
    }
    for (const SectionRow& row : Sections) {
        if (options.*row.key != 1) continue;
        if (row.compose == ComposeSupplyDemandGraphSection && !SupplyDemandGraphBuilt) continue;
        if (row.results && !results && noResultsSaid) continue;
        if (composed) {
            ctx.SectionPageBreak = -1;
            canvas.NewPage();
        }
        if (row.results && !results) {
            canvas.AddBookmark("Output");
            ComposeNoResultsSection(ctx);
            noResultsSaid = true;
        } else {
            canvas.AddBookmark(row.bookmark);
            row.compose(ctx);
        }
        composed = true;
    }
    canvas.EndDoc();
    return canvas.TakeDocument();
}

}  // namespace quella
