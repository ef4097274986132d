/*
 * Sizes the project's tables, puts a project back to its starting values and clears the results of
 * a calculation. SetNewProjectDefaults has two paths: a new project resets nearly everything,
 * while loading a template keeps the descriptive records and resets the pipe rows, the counts and
 * the run. ResizeProjectArrays must have sized the tables first, because the row loops index them
 * without a check. RegionalSettingsAdjustment stands apart and rewrites the decimal sign in the
 * K-factor texts.
 */
#include "project/records.h"

#include "project/calculation_results.h"

#include <algorithm>
#include <string>

namespace quella {

// Joins all digits and skips everything else, so "6.2.10" gives 6210. Text without digits gives 0.
std::int32_t ProgramVersionNumber(const std::string& versionText)
{
    std::int64_t n = 0;
    for (char c : versionText) {
        if (c >= '0' && c <= '9') {
            n = n * 10 + (c - '0');
            // Tested after each digit, so the 64-bit value cannot overflow however long the text
            // is.
            if (n > INT32_MAX) return 0;
        }
    }
    return static_cast<std::int32_t>(n);
}

void Project::ResizeProjectArrays()
{
    // Rows are used from 1 to MaxPipes; the two extra ones are row 0 and one past the end.
    // Assigning replaces all old contents.
    const std::size_t n = MaxPipes + 2;
    PipeDataRows.assign(n, PipeDataRow{});
    CalcPipeRows.assign(n, CalcPipeRow{});
    NodeTable.assign(n, NodeRecord{});
    CalcPipes.assign(n, CalcPipeRecord{});
    PipeResults.assign(n, PipeResultRecord{});
}

namespace {

// Shared by the entered rows and the calculation rows. The K-factors are left to the caller, since
// one kind of row holds them as text and the other as numbers.
template <typename Row>
void BlankRowFields(Row& r, std::int16_t material)
{
    r.BegNode.clear();
    r.EndNode.clear();
    r.BegElevation = r.EndElevation = 0;
    r.BegPressureEstimate = r.EndPressureEstimate = 0;
    r.BegSprinklerArea = r.EndSprinklerArea = 0;
    r.BegAreaGroup.blank();
    r.EndAreaGroup.blank();
    r.BegNonSprinklerFlow = r.EndNonSprinklerFlow = 0;
    r.Active = 0;
    r.Material = material;
    r.MeterLoss = PumpCurveMarker;
    r.Diameter = NewRowDiameter;
    // A new project inherits no row data from the one before it.
    r.DiameterGiven = 0;
    r.StdFittings.clear();
    r.Length = 0;
    r.NonStdFittingLengthWhole = 0;
    r.FittingCounts.fill(0);
    r.TotalEquivLength = 0;
    r.PipeType = 0;
    r.BegIsInflow = r.EndIsInflow = 0;
    r.NonStdFittingLength = 0;
    r.AbsHandle.blank();
}

void BlankText(ProjectHeaderRecord& h)
{
    h.Title.blank();
    h.DesignedBy.blank();
    h.Date.blank();
    h.CodeReference.blank();
    h.ApprovingAgency.blank();
    h.Comment.blank();
    h.PrintComment = 0;
}

}  // namespace

void ResetRunFlags(ProgramState& state)
{
    state.CalculationError = 0;
    state.CalculationCancelled = 0;
    state.PumpCurveActive = 0;
    state.CalculationInProgress = 0;
    state.AutoSizeRequested = 0;
}

void SetNewProjectDefaults(Project& p, const ProgramState& state)
{
    // While a template loads, the header, client, company, building and system records are left as
    // they are.
    const bool templatePath = state.LoadingTemplate != 0;
    if (!templatePath) {
        p.ProjectHeader.ProgramVersion = ProgramVersionNumber();
        BlankText(p.ProjectHeader);

        auto& c = p.ClientInfo;
        // The assignment resets the whole record, and the fixed texts are then blanked one by one.
        // The records below follow the same pattern.
        c = ClientRecord{};
        for (auto* t : {&c.Name, &c.Address, &c.CityStateZip, &c.Phone, &c.Fax}) t->blank();
        c.Comment.blank();

        auto& co = p.CompanyInfo;
        co = CompanyRecord{};
        for (auto* t : {&co.Name, &co.Representative, &co.Address, &co.CityStateZip, &co.Phone, &co.Fax}) t->blank();
        co.Comment.blank();

        auto& b = p.BuildingInfo;
        b = BuildingRecord{};
        for (auto* t : {&b.Name, &b.Owner, &b.Contact, &b.Address, &b.CityStateZip, &b.Phone, &b.Fax}) t->blank();
        b.Comment.blank();

        auto& s = p.SystemData;
        s = SystemDataRecord{};
        // Has to be set before the row loop, which copies it into each pipe row as the material.
        s.DefaultPipeMaterial = 4;
        s.DefaultKFactor = 0;
        for (auto* t : {&s.SprinklerMake, &s.SprinklerModel, &s.SprinklerSize, &s.HazardDescription, &s.HydrantTestDate,
                        &s.SourceOfInformation, &s.HydrantID})
            t->blank();
        s.SystemComment.blank();
        s.PrimaryTypeOfDischarge = "Sprinkler";
        s.SprinklerSystemType = "WET";
    }

    // On the template path this is the material already in the project, so the blank rows take the
    // template's default.
    const std::int16_t material = p.SystemData.DefaultPipeMaterial;
    for (int i = 1; i <= MaxPipes; ++i) {
        BlankRowFields(p.PipeDataRows[i], material);
        PipeDataRow& r = p.PipeDataRows[i];
        // "None" is the text for no K-factor; the calculation rows below use 0 for the same thing.
        r.BegKFactor = "None";
        r.EndKFactor = "None";
        CalcPipeRow& cr = p.CalcPipeRows[i];
        BlankRowFields(cr, material);
        cr.BegKFactor = cr.EndKFactor = 0;
    }

    // The template path ends here, so the calculation data, the builder inputs and the unit names
    // survive it.
    if (templatePath) {
        p.CalcPipeCount = 0;
        p.NodeCount = 0;
        p.PipeCount = 0;
        p.Run.reset();
        return;
    }

    // A new project starts from the defaults alone: the pump curve, the further
    // inflow lists and the sizing report options of the previous project go too.
    auto& cd = p.CalculationData;
    cd = CalculationRecord{};
    cd.CalculationComment.blank();
    cd.DemandMode = -1;
    cd.SupplyMode = 0;
    p.SystemData.MinimumDesiredDensity = 0;

    // Nor do the builder tabs' inputs of the project before.
    p.TreeBuilder = TreeBuilderRecord{};
    p.GridBuilder = GridBuilderRecord{};

    // Nor its network counts, its inflow node or its results.
    p.PipeCount = 0;
    p.RealFirstInflowNodeNumber = 0;
    // Comes after CalculationData has been replaced and also clears the result tables, which the
    // row loop above did not touch.
    ClearNetworkResults(p);

    for (auto& u : p.PipeRowUnitNames) u.clear();
    for (auto& u : p.CalculationUnitNames) u.clear();
    for (auto& u : p.ProjectDataUnitNames) u.clear();
}

}  // namespace quella

namespace quella {

// Drops what a calculation produced and leaves the entered pipe rows and PipeCount alone, so the
// same network can be calculated again.
void ClearNetworkResults(Project& p)
{
    p.CalcPipeCount = 0;
    p.NodeCount = 0;
    p.FinalImbalances = {};
    // The shortest table sets the limit, so the shared index stays in range even when the tables
    // are empty or differ in size.
    const std::size_t n = std::min({p.PipeResults.size(), p.NodeTable.size(), p.CalcPipes.size()});
    for (std::size_t i = 0; i < n; ++i) {
        p.PipeResults[i] = PipeResultRecord{};
        p.NodeTable[i] = NodeRecord{};
        p.CalcPipes[i] = CalcPipeRecord{};
    }
    ClearSolutionFigures(p.CalculationData);
    p.Run.reset();
}

void RegionalSettingsAdjustment(Project& p, std::string_view decimalChar)
{
    // Just the first byte of the separator is used, and an empty one counts as a period.
    const char dec = decimalChar.empty() ? '.' : decimalChar[0];
    for (int i = 1; i <= MaxPipes; ++i) {
        PipeDataRow& r = p.PipeDataRows[i];
        auto blankOnly = [](const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; };
        // The first row without either node ends the used part of the table; rows after it are not
        // converted.
        if (blankOnly(r.BegNode) && blankOnly(r.EndNode)) break;
        for (auto* k : {&r.BegKFactor, &r.EndKFactor}) {
            auto& b = k->bytes();
            // With a period as separator, "5,6" becomes "5.6"; with a comma, the second block
            // turns "5.6" into "5,6". Testing dec first skips the pass that would replace a sign
            // with itself.
            if (dec != ',') {
                for (auto& c : b)
                    if (c == ',') {
                        c = dec;
                        // One sign per block is replaced at most, and a text such as "None" passes
                        // unchanged.
                        break;
                    }
            }
            if (dec != '.') {
                for (auto& c : b)
                    if (c == '.') {
                        c = dec;
                        break;
                    }
            }
        }
    }
}

}  // namespace quella
