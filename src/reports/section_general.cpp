/*
 * Prints the project's descriptive records, the system specifications, the water supply test and
 * the calculation settings as tables under four sub-headings. Small helpers join cells into row
 * text, and the tables share a few column layouts. In SI the figures come mostly from the
 * display-unit copies, which must be filled beforehand, while the choice of rows to print rests on
 * the project's own US records. The supply pressure at demand is rounded in the context along the
 * way, so whoever reads it afterwards gets the rounded figure.
 */
#include "engine/solver_state.h"
#include "project/calculation_results.h"
#include "project/numbers.h"
#include "project/pipelibrary.h"
#include "reports/report_frame.h"
#include "reports/report_sections.h"

namespace quella {

namespace {

// One column per part between bars. Six and Values hold two groups of label, value and a third
// cell; rows without a unit pass an empty string there, since leaving it out would move the second
// group one column to the left.
constexpr const char* Four = "<2000|<+3300|<+2000|<+3300";
constexpr const char* Comment = "<2000|<8800";
constexpr const char* Six = "<2200|>+2200|<+900|<+2200|>+2200|<+900";
constexpr const char* Values = "<3500|>+900|<+900|<+3500|>+900|<+900";
constexpr const char* Five = "<3500|>+900|<+900|<+2500|>+2450|";
constexpr const char* Source = "<2600|<+7000";

std::string T(const auto& fixed) { return PrintedText(fixed); }

// Joins the cells with bars and ends the row with a semicolon: {"a", "", "b"} gives "a||b;".
// Because each result is closed, rows can be added together into one body of several rows.
std::string Row(std::initializer_list<std::string> cells)
{
    std::string out;
    bool first = true;
    for (const std::string& c : cells) {
        if (!first) out += "|";
        out += c;
        first = false;
    }
    return out + ";";
}

void Table(ReportContext& ctx, const char* format, const std::string& body) { ctx.canvas.AddTable(format, "", body); }

// Starts a titled block. Font and line spacing are set ahead of the title bar and the body is
// begun after it, so a caller can go straight on to its tables.
void SubHeading(ReportContext& ctx, const std::string& title)
{
    SetSecondaryHeaderFont(ctx);
    ctx.canvas.settings.lineSpacing = ctx.options.LineSpacing;
    SetDrawingDefaults(ctx);
    SectionTitleBar(ctx, title);
    BeginBody(ctx);
}

}  // namespace

void ComposeGeneralProjectDataSection(ReportContext& ctx)
{
    Project& p = ctx.project;
    const bool si = ctx.Si();
    // Chosen once for the whole section. Counts, modes and texts are the same in both unit systems
    // and are read from p directly.
    const SystemDataRecord& sd = si ? ctx.ReportSystemData : p.SystemData;
    const CalculationRecord& cd = si ? ctx.ReportCalculationData : p.CalculationData;
    const std::string& d = ctx.DischargeWord;
    auto f0 = [&](double v) { return ctx.Fmt(v, "##0"); };
    auto f2 = [&](double v) { return ctx.Fmt(v, "##0.00"); };
    auto u = [&](const char* us, const char* m) { return std::string(ctx.Unit(us, m)); };

    OpenSection(ctx, "General Project Data Report" + ctx.InputsChangedNote);

    SubHeading(ctx, "General Data");
    std::string file = FileNameFromPath(ctx.ProjectFilePath);
    // A name over 36 characters keeps its first 31 and gets a five-character ending, which makes
    // 36 again; a name of 40 loses its last nine characters to it.
    if (file.size() > 36) file = file.substr(0, 31) + "..qlw";
    file = Trim(file);
    Table(ctx, Four,
          Row({"Project Title:", T(p.ProjectHeader.Title), "Project File Name:", file}) +
              Row({"Designed By:", T(p.ProjectHeader.DesignedBy), "Date:", T(p.ProjectHeader.Date)}) +
              Row({"Code Reference:", T(p.ProjectHeader.CodeReference),
                   "Approving Agency:", T(p.ProjectHeader.ApprovingAgency)}));
    // The leading bar leaves the first cell empty, so the comment stands in the wide second
    // column.
    if (p.ProjectHeader.PrintComment != 0) Table(ctx, Comment, "|" + T(p.ProjectHeader.Comment));
    Table(ctx, Four,
          Row({"Client Name:", T(p.ClientInfo.Name), "Phone:", T(p.ClientInfo.Phone)}) +
              Row({"Address:", T(p.ClientInfo.Address), "City, State Zip Code:", T(p.ClientInfo.CityStateZip)}));
    if (p.ClientInfo.PrintComment != 0) Table(ctx, Comment, "|" + T(p.ClientInfo.Comment));
    Table(ctx, Four,
          Row({"Company Name:", T(p.CompanyInfo.Name), "Representative:", T(p.CompanyInfo.Representative)}) +
              Row({"Company Address:", T(p.CompanyInfo.Address), "City And State:", T(p.CompanyInfo.CityStateZip)}) +
              Row({"Phone:", T(p.CompanyInfo.Phone)}));
    if (p.CompanyInfo.PrintComment != 0) Table(ctx, Comment, "|" + T(p.CompanyInfo.Comment));
    Table(ctx, Four,
          Row({"Building Name:", T(p.BuildingInfo.Name), "Building Owner:", T(p.BuildingInfo.Owner)}) +
              Row({"Contact at Building:", T(p.BuildingInfo.Contact), "Phone at Building:", T(p.BuildingInfo.Phone)}) +
              Row({"Address Of Building:", T(p.BuildingInfo.Address),
                   "City, State Zip Code:", T(p.BuildingInfo.CityStateZip)}));
    if (p.BuildingInfo.PrintComment != 0) Table(ctx, Comment, "|" + T(p.BuildingInfo.Comment));

    // A material outside the library prints an empty cell.
    std::string material;
    if (p.SystemData.DefaultPipeMaterial >= 1 && p.SystemData.DefaultPipeMaterial <= PipeLibraryMaterials &&
        ctx.Library) {
        material = Trim(ctx.Library->Materials[p.SystemData.DefaultPipeMaterial].Description);
        while (!material.empty() && material.back() == '\0') material.pop_back();
        // Trimmed a second time because blanks that stood before the removed NULs have only now
        // come to the end.
        material = Trim(material);
    }
    SubHeading(ctx, "Project Data");
    Table(ctx, Six,
          Row({"Description Of Hazard:", T(p.SystemData.HazardDescription), "",
               d + " System Type:", T(p.SystemData.SprinklerSystemType), ""}));
    Table(ctx, Values,
          Row({"Design Area Of Water Application:", f0(sd.AreaOfSprinklerOperation), u("ft²", "m²"),
               "Maximum Area Per " + d + ":", f0(sd.MaximumAreaPerSprinkler), u("ft²", "m²")}));
    Table(
        ctx, Five,
        Row({"Default " + d + " K-Factor:", f2(sd.DefaultKFactor), u("K", "Km"), "Default Pipe Material:", material}));
    Table(ctx, Values,
          Row({"Inside Hose Stream Allowance:", f2(sd.InsideHoseStreamAllowance), u("gpm", "Lpm"),
               "Outside Hose Stream Allowance:", f2(sd.OutsideHoseStreamAllowance), u("gpm", "Lpm")}) +
              Row({"In Rack Sprinkler Allowance:", f2(sd.InRackSprinklerAllowance), u("gpm", "Lpm")}));
    ctx.canvas.Paragraph("");
    Table(ctx, Five, d + " Specifications");
    std::string temperature = std::to_string(p.SystemData.TemperatureRating);
    // The US rating prints as stored. The SI rating has no prepared copy in use here and is
    // converted on the spot: with a units file loaded, 155 F comes out near 68.33 C.
    if (si) temperature = Trim(ctx.Fmt(ctx.ToDisplay("Temperature", "F", p.SystemData.TemperatureRating), "Fixed"));
    Table(ctx, Six,
          Row({"Make:", T(p.SystemData.SprinklerMake), "", "Model:", T(p.SystemData.SprinklerModel)}) +
              Row({"Size:", T(p.SystemData.SprinklerSize), "", "Temperature Rating:", temperature, u("F", "C")}));
    if (p.SystemData.SystemPrintComment != 0) Table(ctx, Five, T(p.SystemData.SystemComment));

    SubHeading(ctx, "Water Supply Test Data");
    Table(ctx, Source, Row({"Source Of Information:", T(p.SystemData.SourceOfInformation)}));
    Table(ctx, Six,
          Row({"Test Hydrant ID:", T(p.SystemData.HydrantID), "", "Date Of Test:", T(p.SystemData.HydrantTestDate)}));
    ctx.canvas.Paragraph("");
    const SystemDataRecord& us = p.SystemData;
    // A second test counts only when its static pressure, residual pressure and flow are all
    // non-zero; a single zero drops its rows.
    const bool second = us.TestStaticPressure[1] != 0 && us.TestResidualPressure[1] != 0 && us.TestFlowRate[1] != 0;
    const bool demand = p.CalculationData.DemandMode != 0;
    std::string available;
    if (demand) {
        // Converted before the next statement rounds the stored psi value, so the SI figure comes
        // from full precision. With 52.347 psi the context keeps 52.35, while SI prints 360.92
        // kPa; converting the rounded value would give 360.94.
        const double siValue = ctx.ToDisplay("Pressure_drop", "psi", ctx.SupplyPressureAtDemand);
        ctx.SupplyPressureAtDemand = TextToDouble(ctx.Fmt(ctx.SupplyPressureAtDemand, "##0.00"), ctx.DecimalChar());
        const double shown =
            si ? TextToDouble(ctx.Fmt(siValue, "##0.00"), ctx.DecimalChar()) : ctx.SupplyPressureAtDemand;
        available = DoubleToText(shown, ctx.DecimalChar());
    }
    const std::string psi = u("psi", "kPa"), gpm = u("gpm", "Lpm");
    std::string body = Row({"Hydrant Elevation:", f0(sd.HydrantElevation), u("ft", "m"),
                            "Static Pressure:", f2(sd.TestStaticPressure[0]), psi}) +
                       Row({"Test Flow Rate:", f2(sd.TestFlowRate[0]), gpm,
                            "Test Residual Pressure:", f2(sd.TestResidualPressure[0]), psi});
    // The calculated figures only while the project holds a calculation's answers.
    const bool calculated = demand && HasCalculationResults(p);
    if (second) {
        body += Row({"2nd Test Flow Rate:", f2(sd.TestFlowRate[1]), gpm,
                     "2nd Test Static Pressure:", f2(sd.TestStaticPressure[1]), psi});
        // Without answers the second residual pressure takes a row of its own, filled up with
        // three empty cells; with them it shares the row of the system flow rate.
        if (!calculated)
            body += Row({"2nd Test Residual Pressure:", f2(sd.TestResidualPressure[1]), psi, "", "", ""});
        else {
            body += Row({"Calculated System Flow Rate:", f2(cd.DemandFlow), gpm,
                         "2nd Test Residual Pressure:", f2(sd.TestResidualPressure[1]), psi});
            body += Row({"Available Inflow Residual Pressure:", available, psi,
                         "Calculated Inflow Residual Pressure:", f2(cd.RequiredResidualPressure), psi});
        }
    } else if (calculated) {
        body += Row({"Calculated System Flow Rate:", f2(cd.DemandFlow), gpm,
                     "Calculated Inflow Residual Pressure:", f2(cd.RequiredResidualPressure), psi});
        body += Row({"Available Inflow Residual Pressure:", available, psi, "", "", ""});
    }
    Table(ctx, Values, body);

    SubHeading(ctx, "Calculation Project Data");
    if (demand)
        Table(ctx, Values,
              Row({"Calculation Mode:", "Demand"}) +
                  Row({"HMD Minimum Residual Pressure:", f2(cd.MinHMDPressure), psi,
                       "Minimum Desired Flow Density:", f2(sd.MinimumDesiredDensity), u("gpm/ft²", "Lpm/m²")}));
    // The body still holds the water supply rows, which would print a second time in this table if
    // it were not emptied.
    body.clear();
    // Demand wins when both mode fields are set. With neither set, no mode row is printed at all.
    if (!demand && p.CalculationData.SupplyMode != 0) {
        body += Row({"Calculation Mode:", "Supply"});
        body += Row({"System Inflow Number:", f2(p.CalculationData.InflowNodes[0]), "",
                     "Specified Inflow Node Residual Pressure:", f2(cd.InflowResidualPressure[0]), psi});
    }
    // Either limit brings the row with both figures, so a limit that was not set shows as zero
    // beside the other one.
    if (p.CalculationData.MaxAllowableWaterVelocity != 0 || p.CalculationData.MaxAllowableFrictionLoss != 0)
        body += Row({"Maximum Water Velocity:", f2(cd.MaxAllowableWaterVelocity), u("ft/s", "m/s"),
                     "Maximum Frictional Loss / 100 feet:", f2(cd.MaxAllowableFrictionLoss), psi});
    // The counts and the calculation comment print in every mode, which also means that the table
    // below is never empty.
    body += Row({"Number Of Active Nodes:", f0(p.NodeCount), "", ""});
    body += Row(
        {"Number Of Active Pipes:", f0(p.CalcPipeCount), "", "Number Of Inactive Pipes:", f0(ctx.InactivePipeCount)});
    body += Row({"Number Of Active " + d + "s:", f0(p.CalculationData.FlowingSprinklers), "",
                 "Number Of Inactive " + d + "s:", f0(ctx.InactiveDischargeCount)});
    body += Row({T(p.CalculationData.CalculationComment)});
    Table(ctx, Values, body);
}

}  // namespace quella
