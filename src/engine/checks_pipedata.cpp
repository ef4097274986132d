// The last gate before the solver: the pipe sections and their node data, and
// the per-material tables loaded from the pipe library file.
#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/tables_internal.h"
#include "project/numbers.h"

namespace quella {

namespace {

// Loads the pipe library into the per-material tables and puts the pipe data through a fixed
// series of checks before the solver runs. The first failing check shows its message and ends the
// series. The length and Supply mode checks need no library; it is loaded after them, and the
// material, C-factor and sizing checks read the tables it filled. Besides refusing bad data, the
// series leaves results in shared state: CalculationError, AutoSizeRequested and, in one case, a
// switched calculation mode.
bool IsPipeMaterial(int m) { return m < MaterialMeter; }

// Beyond this the friction law gives no loss worth the name (the largest C any
// pipe material has is well below it).
constexpr int MaxLibraryCValue = 300;

}  // namespace

// Returns the first row whose diameter its material does not list, or 0 when there is none. A
// library that cannot be loaded also gives 0, with CalculationError set to 1, so a caller must
// look at CalculationError before it trusts the 0.
int Engine::LoadPipeLibraryForCalculation()
{
    Project& pj = project_;
    tables_.PipeLibraryPath = PipeLibraryPath(programFolder_);
    const std::optional<EngineLibrary> lib = LoadEngineLibrary(programFolder_);
    if (!lib) {
        Say("THE PIPE MATERIALS LIBRARY CANNOT BE FOUND AND MUST BE CREATED.");
        state_.CalculationError = 1;
        return 0;
    }
    tables_.Library = *lib;
    // Cleared first, so that nothing from an earlier load remains: slots beyond a material's count
    // read 0.
    tables_.MaterialCValues.fill(0);
    tables_.MaterialDiameterCounts.fill(0);
    for (auto& row : tables_.MaterialDiameters) row.fill(0);
    for (int m = 1; m <= LibraryMaterials; ++m) {
        const EngineLibraryMaterial& mat = lib->Materials[m];
        tables_.MaterialCValues[m] = mat.CValue;
        int count = 0;
        // Usable diameters are packed from index 1 without gaps. If the second of three entries is
        // not usable, the first and third land in slots 1 and 2 and the count is 2. The slot at
        // the count is therefore the last usable diameter, which the sizing check C7 relies on.
        for (const EngineLibraryDiameter& d : mat.Diameters)
            if (d.Usable()) tables_.MaterialDiameters[m][++count] = d.NominalDiameter;
        tables_.MaterialDiameterCounts[m] = static_cast<std::int16_t>(count);
    }

    const int rows = std::min(tables_.CountedPipes, RowLimit(pj));
    for (int i = 1; i <= rows; ++i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (c.BegNode.empty() || c.EndNode.empty()) continue;  // inactive rows hold stale values
        // A diameter of 0 is still to be sized, and devices have no library size, so neither is
        // looked up.
        if (!(c.Diameter > 0) || !IsPipeMaterial(c.Material)) continue;
        const float d = std::fabs(c.Diameter);
        bool found = false;
        // A pipe material outside 1 to LibraryMaterials has no table row. The guard keeps the
        // index in range, and such a row stays not found and is returned. The match itself is
        // exact, with both sides as float.
        if (c.Material >= 1 && c.Material <= LibraryMaterials)
            for (int k = 1; k <= tables_.MaterialDiameterCounts[c.Material] && !found; ++k)
                found = static_cast<float>(tables_.MaterialDiameters[c.Material][k]) == d;
        if (!found) return i;
    }
    return 0;
}

// Runs the checks C2 to C10 in order. It has no return value: a failure is told by message and
// state, and each early return leaves the later checks undone, so a user with several faults meets
// them one at a time.
void Engine::CheckAndPreparePipeData()
{
    Project& pj = project_;
    CalculationRecord& cd = pj.CalculationData;
    // The missing library is recognised further down by CalculationError being 1, so a value left
    // from an earlier run must not survive to that point.
    state_.CalculationError = 0;
    // The row checks visit every row of the network that takes part in the run.
    const int rows = std::min(tables_.CountedPipes, RowLimit(pj));
    auto active = [&](int i) { return pj.CalcPipeRows[i].Active != 0; };

    // C2: zero length.
    for (int i = 1; i <= rows; ++i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        // Devices may have zero length, since they only add a loss or gain. A negative length is
        // not caught here but in C8.
        if (c.Active == 0 || c.Length != 0 || !IsPipeMaterial(c.Material)) continue;
        const double b = TextToDouble(c.BegNode), e = TextToDouble(c.EndNode);
        FailPipeCheck("PIPE SEGMENT " + ShownNode(b) + " - " + ShownNode(RoundHalfEven(e)) + " (PIPE " +
                      std::to_string(i) + ") MUST HAVE A NON-ZERO LENGTH.");
        // Two node texts that both read as 0 mean an empty row rather than a forgotten length, so
        // a second message says how to remove it.
        if (b == 0 && e == 0)
            Say("No blank rows permitted for a calculation.  Please sort pipes or delete blank pipe(s).");
        links_.pipeData.FocusPipe(i);
        return;
    }
    // C3: Supply mode needs every diameter.
    if (cd.SupplyMode == -1) {
        for (int i = 1; i <= rows; ++i) {
            const CalcPipeRow& c = pj.CalcPipeRows[i];
            if (c.Active == 0 || c.Diameter != 0 || !IsPipeMaterial(c.Material)) continue;
            // The mode is switched to Demand, so that the pipes can be sized.
            cd.DemandMode = -1;
            // The record is held by reference, so the switch to Demand is made in the project
            // itself and stays after this return.
            cd.SupplyMode = 0;
            FailPipeCheck("The pipe section #" + std::to_string(i) +
                              "'s diameter has not been specified, You have to input the diameter for this pipe "
                              "section if you want to run Supply mode or you must run Demand mode to autosize pipes.",
                          MessageIcon::Exclamation);
            links_.calculation.SetFocus();
            links_.calculation.ShowTab(0);
            return;
        }
    }
    // C4: the library and the given diameters.
    const int r = LoadPipeLibraryForCalculation();
    // Tested before r, because a missing library also returns 0 and would otherwise pass as a
    // library in which every diameter was found.
    if (state_.CalculationError == 1) {
        ConvertActiveDataFormUnits();
        return;
    }
    if (r != 0) {
        const CalcPipeRow& c = pj.CalcPipeRows[r];
        const std::string b = TextToDouble(c.BegNode) == InflowNodeNumber ? ShownNode(InflowNodeNumber) : c.BegNode;
        // The row keeps its diameter in inches; the message shows it in the unit of the pipe data
        // window.
        const float v = static_cast<float>(links_.pipeData.DiameterFromInch(c.Diameter));
        FailPipeCheck("Pipe section " + b + " - " + ShownNode(RoundHalfEven(TextToDouble(c.EndNode))) +
                      " cannot have a " + SingleToText(v) + " " + links_.pipeData.DiameterUnitText() + " diameter.");
        links_.pipeData.SetFocus();
        return;
    }
    // C5: materials, named by the pipe row each section came from.
    auto sourceRow = [&](int i) {
        // Falls back to the record's own index when no source row is recorded. If record 3 came
        // from row 5 the result is 5; if its entry is 0 or lies past the end of the list, the
        // result is 3.
        return i < int(tables_.CalcPipeSourceRows.size()) && tables_.CalcPipeSourceRows[i] != 0
                   ? tables_.CalcPipeSourceRows[i]
                   : i;
    };
    for (int i = 1; i <= pj.CalcPipeCount; ++i) {
        const CalcPipeRecord& rec = pj.CalcPipes[i];
        const int row = sourceRow(i);
        const bool rowActive = pj.PipeDataRows[row].Active != 0;
        // Rows that are not active are let through here, since they take no part in the run.
        if (rec.Material < 1 && rowActive) {
            FailPipeCheck("The pipe material number is " + std::string(rec.Material == 0 ? "zero" : "negative") +
                          " for pipe #" + std::to_string(row) +
                          ".  You must enter a pipe material number as a value greater than zero, or choose a letter "
                          "designation (e.g. M for meter), for calculations to proceed.");
            links_.pipeData.FocusPipe(row);
            return;
        }
        // A count of 0 means the library offers this material no usable diameter. C7 passes over
        // such materials, so an active pipe has to be stopped here.
        if (IsPipeMaterial(rec.Material) && rec.Material <= LibraryMaterials &&
            tables_.MaterialDiameterCounts[rec.Material] == 0 && rowActive) {
            FailPipeCheck("The Pipe Material #" + std::to_string(rec.Material) +
                          " Does Not Have Any Valid Diameters To Size. You should select a pipe material with valid "
                          "pipe sizes from the Pipe Library Database.");
            links_.pipeData.SetFocus();
            return;
        }
    }
    // The solver divides by C factors and inside diameters: the library's must be positive.
    for (int i = 1; i <= pj.CalcPipeCount; ++i) {
        const int m = pj.CalcPipes[i].Material;
        // Devices and numbers outside the library have no library entry to check, and the limit
        // keeps the index into Materials in range.
        if (m < 1 || m > LibraryMaterials) continue;
        const EngineLibraryMaterial& mat = tables_.Library.Materials[m];
        // Together with the next test this admits C-factors from 1 to 300: 300 passes, while 301
        // and 0 are refused.
        if (mat.CValue > MaxLibraryCValue) {
            FailPipeCheck("The Pipe Material #" + std::to_string(m) + " has a C-Factor of " +
                          std::to_string(mat.CValue) +
                          " in the Pipe Library Database.  You must enter a C-Factor from 1 to " +
                          std::to_string(MaxLibraryCValue) + " for this material for calculations to proceed.");
            return;
        }
        if (mat.CValue <= 0) {
            FailPipeCheck("The Pipe Material #" + std::to_string(m) + " has a C-Factor of " +
                          std::to_string(mat.CValue) +
                          " in the Pipe Library Database.  You must enter a C-Factor greater than zero for this "
                          "material for calculations to proceed.");
            return;
        }
        for (const EngineLibraryDiameter& d : mat.Diameters) {
            // Entries that are not usable are ignored. Every usable one must have a finite nominal
            // and inside diameter above zero, even if no pipe has that size at present, because
            // one bad entry refuses the whole material.
            if (!d.Usable() || (d.NominalDiameter > 0 && d.InnerDiameter > 0 && std::isfinite(d.NominalDiameter) &&
                                std::isfinite(d.InnerDiameter)))
                continue;
            FailPipeCheck("The Pipe Material #" + std::to_string(m) + " has a diameter of " +
                          SingleToText(d.NominalDiameter) + " with an inside diameter of " +
                          SingleToText(d.InnerDiameter) +
                          " in the Pipe Library Database.  You must enter diameters greater than zero for this "
                          "material for calculations to proceed.");
            return;
        }
    }
    // C6: pipes to size.
    state_.AutoSizeRequested = 0;
    // The request is worked out afresh from the data, replacing the answer stored by the options
    // check. A record asks for sizing by a zero diameter.
    for (int i = 1; i <= pj.CalcPipeCount; ++i)
        if (pj.CalcPipes[i].NominalDiameter == 0 && IsPipeMaterial(pj.CalcPipes[i].Material))
            state_.AutoSizeRequested = -1;
    // A row asks for sizing by its DiameterGiven mark, whatever its Diameter holds: a row with
    // diameter 2 and the mark at 0 still sets the request.
    for (int i = 1; i <= RowLimit(pj); ++i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (!Trim(c.BegNode).empty() && !Trim(c.EndNode).empty() && c.DiameterGiven == 0 && IsPipeMaterial(c.Material))
            state_.AutoSizeRequested = -1;
    }
    // C7: the smallest sizing diameter must exist in each material.
    if (state_.AutoSizeRequested == -1) {
        for (int i = 1; i <= pj.CalcPipeCount; ++i) {
            const CalcPipeRecord& rec = pj.CalcPipes[i];
            if (rec.Material < 1 || rec.Material > LibraryMaterials) continue;
            const int count = tables_.MaterialDiameterCounts[rec.Material];
            // Keeps the group index within 0 to 10, so a pipe type of 12 takes the limit of group
            // 10.
            const int group = std::clamp<int>(rec.PipeType, 0, 10);
            // Only the last usable diameter is compared, which stands for the largest as long as
            // the library lists sizes in ascending order. With 4 as the last size, a minimum of 4
            // passes and 6 is refused. Pipes with a given diameter are tested too, once any pipe
            // asks for sizing.
            if (count == 0 || tables_.MaterialDiameters[rec.Material][count] >= cd.MinDiameterForTypeGroup[group])
                continue;
            FailPipeCheck(std::string(rec.PipeType != 0 ? "MIN AUTOSIZING DIAMETER FOR GROUPED PIPES IS TOO LARGE "
                                                          "FOR MATERIAL #"
                                                        : "MIN AUTOSIZING DIAMETER FOR UNGROUPED PIPES IS TOO LARGE "
                                                          "FOR MATERIAL #") +
                          std::to_string(rec.Material));
            return;
        }
    }
    // C8: negative values, and whether anything flows at all.
    bool sprinklerSeen = false, flowSeen = false;
    // Captured by reference in stopAtRow, so it has to be set to the current row before that row's
    // first check, or the window would show the wrong pipe.
    int faultRow = 0;
    // The fault is in row faultRow: the pipe data window shows it.
    auto stopAtRow = [&](const std::string& text) {
        FailPipeCheck(text);
        links_.pipeData.FocusPipe(faultRow);
    };
    // The active mark is read from the calculation row, the values from the pipe data row of the
    // same number.
    for (int k = 1; k <= rows; ++k) {
        if (!active(k)) continue;
        faultRow = k;
        const PipeDataRow& p = pj.PipeDataRows[k];
        const std::string n = std::to_string(k);
        if (p.Diameter < 0)
            return stopAtRow("The pipe diameter is negative for pipe #" + n +
                             ".  You must enter a pipe diameter as a value greater than or equal to zero for "
                             "calculations to proceed.");
        if (p.Length < 0)
            return stopAtRow("Pipe length is negative for pipe #" + n +
                             ".  You must enter this pipe length as a value greater than or equal to zero for "
                             "calculations to proceed.");
        if (p.NonStdFittingLength < 0 || p.NonStdFittingLengthWhole < 0)
            return stopAtRow("Non-standard fitting length is negative for pipe #" + n +
                             ".  You must enter this non-standard fitting length as a value greater than or equal "
                             "to zero for calculations to proceed.");
        for (int end = 0; end < 2; ++end) {
            const std::string k6 = BlankTrimmed(end == 0 ? p.BegKFactor : p.EndKFactor);
            const std::string& node = end == 0 ? p.BegNode : p.EndNode;
            // Dflt borrows the project's default K-factor, so it is only accepted when that is
            // above zero, and it then counts as a sprinkler without further tests.
            if (k6 == "Dflt") {
                if (pj.SystemData.DefaultKFactor <= 0)
                    return stopAtRow("The K-Factor of node " + node +
                                     " is Dflt, but the default K-Factor is not set.  You must enter the default "
                                     "K-Factor in the project data for calculations to proceed.");
                sprinklerSeen = true;
                continue;
            }
            // Words such as None and Inact are not numbers: they are no fault, but no sprinkler
            // either.
            if (!IsNumeric(k6, ".")) continue;
            const double kv = TextToDouble(k6);
            if (kv < 0)
                return stopAtRow("K-Factor is negative for node " + node +
                                 ".  You must enter a K-Factor as a value greater than or equal to zero at this node "
                                 "for calculations to proceed.");
            // A K-factor of 0 is allowed but discharges nothing, so 5.6 counts as a sprinkler and
            // 0 does not.
            if (kv > 0) sprinklerSeen = true;
        }
        for (int end = 0; end < 2; ++end)
            if ((end == 0 ? p.BegSprinklerArea : p.EndSprinklerArea) < 0)
                return stopAtRow("Sprinkler area is negative for node " + (end == 0 ? p.BegNode : p.EndNode) +
                                 ".  You must enter a sprinkler area as a value greater than or equal to zero at "
                                 "this node for calculations to proceed.");
        for (int end = 0; end < 2; ++end)
            if ((end == 0 ? p.BegNonSprinklerFlow : p.EndNonSprinklerFlow) < 0)
                return stopAtRow("Non-sprinkler flow is negative for node " + (end == 0 ? p.BegNode : p.EndNode) +
                                 ".  You must enter a non-sprinkler flow as a value greater than or equal to zero at "
                                 "this node for calculations to proceed.");
        // Negative flows have already been refused, so a positive flow at either end is enough.
        if (p.BegNonSprinklerFlow > 0 || p.EndNonSprinklerFlow > 0) flowSeen = true;
    }
    // C9, C10: something must flow; Demand mode wants a sprinkler.
    const bool hose = pj.SystemData.PrimaryTypeOfDischarge.trimmed() == "Hose";
    // Either kind of discharge satisfies this check. Whether the project is of the Hose type
    // changes only the wording of the message, not the test.
    if (!sprinklerSeen && !flowSeen) {
        FailPipeCheck("No " + std::string(hose ? "hose" : "sprinkler") + " or " + (hose ? "fixed" : "non-sprinkler") +
                      " flow entered.  This project must have a flow device entered to run calculations.  Enter a "
                      "non-zero value in the K-Factor column or the " +
                      (hose ? "Fixed Flow" : "NSprk Flow") + " column.");
        return;
    }
    // Reached without a sprinkler only when some fixed flow was seen. This is a warning through
    // Say alone, without a failed check, so the run is not refused.
    if (!sprinklerSeen && cd.DemandMode == -1) {
        const std::string w = hose ? "hose" : "sprinkler";
        Say("WARNING: No " + w +
            " flow entered and running in Demand mode.  When running in Demand mode it is "
            "recommended that at least one " +
            w +
            " be included by entering a nonzero value in the K-Factor "
            "column.  Alternatively, calculations may be run in Supply mode.  Otherwise, calculations may not "
            "complete.");
    }
}

}  // namespace quella
