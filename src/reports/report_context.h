#pragma once
// The shared state of one composition: the page canvas, the report's own copy
// of the project (composing changes nothing in the program's project), the
// options, the host, the display-unit copies and the figures the sections print.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/report_figures.h"
#include "platform/pagecanvas/page_canvas.h"
#include "project/records.h"
#include "reports/report_host.h"
#include "reports/report_options.h"
#include "reports/report_units.h"

namespace quella {

class Engine;

// Keys of the table sections, for the continued headings.
inline constexpr const char* SectionInputNodeData = "InputNodeData";
inline constexpr const char* SectionInputPipeData = "InputPipeData";
inline constexpr const char* SectionOutputNodeGroupings = "OutputNodeGroupingsData";
inline constexpr const char* SectionOutputPipeData = "OutputPipeData";
inline constexpr const char* SectionOutputSprinkler = "OutputSprinklerData";

inline constexpr const char* InputsChangedText =
    "Input data has been changed since calculations were last run.  The contents of this report may not match your "
    "inputs.";
inline constexpr const char* InputsChangedTitle = "Warning!  Inputs changed";
inline constexpr const char* InputsChangedNoteText = " (Inputs may have changed)";

struct ReportContext {
    ReportContext(pagecanvas::PageCanvas& c, Project& p, const ProgramState& s, const ReportOptions& o, ReportHost& h,
                  const ReportUnits& u)
        : canvas(c), project(p), state(s), options(o), host(h), units(u)
    {}

    pagecanvas::PageCanvas& canvas;
    Project& project;  // the report's copy
    const ProgramState& state;
    const ReportOptions& options;
    ReportHost& host;
    const ReportUnits& units;

    // What the caller tells about the session.
    std::string ProjectFilePath;
    std::filesystem::path ProgramFolder;  // Pump.dat
    bool CalculatedThisSession = false;
    double InflowSupplyPressure = 0;  // psi; the last solve's, when calculated this session
    bool InflowSupplyPressureKnown = false;

    // The page frame's state.
    std::string CurrentTableSection;
    int ContinuedHeadingDrawn = 0;
    int SectionPageBreak = 0;
    std::string InputsChangedNote;
    std::string DischargeWord = "Sprinkler";
    std::string NonDischargeWord = "Non-Sprinkler";
    std::string CurrentPeakGroup;
    int InactivePipeCount = 0;
    int InactiveDischargeCount = 0;
    double PageHeaderBottom = 0;  // measured once per composition

    // Figures. SupplyPressureAtDemand is psi; the General Project Data section
    // rounds it to two decimals in demand mode.
    double SupplyPressureAtDemand = 0;
    VelocityFigures Velocity;
    int FlowingSprinklerCount = 0;
    double AllowableImbalance = 0;
    double PumpDeviceLoss = 0;                            // psi, the run's fire pump row's loss, 0 on its curve
    bool PumpOnCurve = false;                             // the run's fire pump row works on its curve
    std::array<std::int16_t, 3> PumpEndNodes{};           // 1 away from the inflow, 2 on the inflow side
    std::vector<std::string> ResultMaterialDescriptions;  // parallel to PipeResults

    // Display-unit copies (equal to the sources in US units, but for roundings).
    std::vector<NodeRecord> ReportNodeTable;
    std::vector<CalcPipeRecord> ReportCalcPipes;
    std::vector<PipeResultRecord> ReportPipeResults;
    SystemDataRecord ReportSystemData;
    CalculationRecord ReportCalculationData;

    // The engine over the report's copy (its tables: pump path, library, the
    // first-sprinkler walk for the graph).
    Engine* engine = nullptr;
    // The pipe library as read for this composition; null when there is none.
    const EngineLibrary* Library = nullptr;

    // Results of the supply/demand graph section, in display units.
    double GraphSupplyPressureAtDemand = 0;
    double GraphDemandStartPressure = 0;

    int UnitSystem() const { return state.UnitSystem; }
    bool Si() const { return state.UnitSystem == 1; }
    const std::string& DecimalChar() const { return state.DecimalChar; }
    // "##0.00" and the other report masks in the user's decimal character.
    std::string Fmt(double value, std::string_view mask) const;
    // Into the display unit of the quantity.
    double ToDisplay(std::string_view quantity, std::string_view usUnit, double value) const
    {
        return units.Convert(quantity, usUnit, value, state.UnitSystem);
    }
    // "ft²" / "m²" and the like by unit system.
    const char* Unit(const char* us, const char* si) const { return Si() ? si : us; }
};

}  // namespace quella
