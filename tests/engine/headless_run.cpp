/*
 * Builds small sprinkler projects and a pipe library with one material, runs a stored project
 * through the Calculate command without windows, and compares the records of two runs. The tree
 * builders fill rows from index 1; placing a pump or clearing diameters edits rows already there,
 * so it comes after a builder. A run takes only paths, so the project file and the library have to
 * be on disk first, and its results come back as copies.
 */
#include "headless_run.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "calculation/core/calculate_command.h"
#include "project/messagesink.h"
#include "project/projectfile.h"

namespace quella::testing {

void RunCalculateCommand(Engine& engine, ProgramState& state, ProgressWindowLink& progress)
{
    QuietMainWindow main;
    QuietMessages messages;
    calc::CalculateCommandWindow window;
    calc::RunCalculation({engine, state, progress, main, messages, window});
}

// A failed read returns the default result, with calculationError still 0 and the optional outputs
// untouched, so look at read before the error. Once the file is read, project and state are copied
// out even if the calculation failed.
HeadlessResult CalculateStoredProject(const std::filesystem::path& projectFile,
                                      const std::filesystem::path& programFolder, const NetworkSolve& solve,
                                      Project* projectOut, ProgramState* stateOut)
{
    HeadlessResult out;
    Project project;
    ProgramState state;
    QuietMessageSink sink;
    if (!ReadProjectFile(project, state, projectFile, sink)) return out;
    out.read = true;
    // A stored project holds the rows as entered; the window's unit system does
    // not matter without windows.
    state.UnitSystem = 0;
    HeadlessLinks links;
    Engine engine(project, state, links.links(), programFolder);
    if (solve) engine.SetNetworkSolve(solve);
    RunCalculateCommand(engine, state, links.progress);
    out.calculationError = state.CalculationError;
    // Slot 0 is kept so that the indexes match the project's: 29 sections copy 30 records. The min
    // keeps the end inside PipeResults.
    const int n = project.CalculationData.UniquePipeSectionCount;
    out.results.assign(project.PipeResults.begin(),
                       project.PipeResults.begin() + std::min<int>(n + 1, int(project.PipeResults.size())));
    out.messages = links.messages.texts;
    if (projectOut) *projectOut = project;
    if (stateOut) *stateOut = state;
    return out;
}

// Compares exactly, with no tolerance, from record 1 on; slot 0 is not looked at. The first
// mismatch in the order of the fields below returns, so later ones go unreported. In a
// floating-point field a NaN differs even from another NaN.
std::string CompareResults(const std::vector<PipeResultRecord>& a, const std::vector<PipeResultRecord>& b)
{
    if (a.size() != b.size()) return "record counts " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (std::size_t i = 1; i < a.size(); ++i) {
        const PipeResultRecord& x = a[i];
        const PipeResultRecord& y = b[i];
        std::ostringstream why;
        // clang-format off
#define QUELLA_SAME(field)                                                                        \
    if (!(x.field == y.field)) {                                                                  \
        why << "record " << i << " " #field ": " << x.field << " and " << y.field;                \
        return why.str();                                                                         \
    }
        QUELLA_SAME(ResultBegNode) QUELLA_SAME(ResultEndNode) QUELLA_SAME(ResultBegKFactor)
        QUELLA_SAME(ResultEndKFactor) QUELLA_SAME(ResultBegElevation) QUELLA_SAME(ResultEndElevation)
        QUELLA_SAME(ResultBegSprinklerFlow) QUELLA_SAME(ResultEndSprinklerFlow) QUELLA_SAME(ResultBegPressure)
        QUELLA_SAME(ResultEndPressure) QUELLA_SAME(ResultNominalDiameter) QUELLA_SAME(ResultInsideDiameter)
        QUELLA_SAME(ResultCValue) QUELLA_SAME(ResultFlowRate) QUELLA_SAME(ResultVelocity)
        QUELLA_SAME(ResultFrictionLossPerFoot) QUELLA_SAME(ResultStdFittings) QUELLA_SAME(ResultPipeType)
        QUELLA_SAME(ResultLength) QUELLA_SAME(ResultFittingLength) QUELLA_SAME(ResultTotalLength)
        QUELLA_SAME(ResultFrictionLoss) QUELLA_SAME(ResultElevationPressure) QUELLA_SAME(ResultVelocityPressure)
        QUELLA_SAME(ResultDeviceLoss) QUELLA_SAME(ResultKind) QUELLA_SAME(ResultBegNonSprinklerFlow)
        QUELLA_SAME(ResultEndNonSprinklerFlow)
#undef QUELLA_SAME
        // clang-format on
    }
    return {};
}

namespace {

// Returns the row so that the caller can add what sets it apart. DiameterGiven follows the
// diameter: 1.25 gives -1, 0 gives 0. Elevations, sprinkler areas and area groups are not reset,
// so the row should be a fresh one.
PipeDataRow& SetRow(Project& p, int i, int beg, int end, float length, float diameter)
{
    PipeDataRow& r = p.PipeDataRows[i];
    r.BegNode = std::to_string(beg);
    r.EndNode = std::to_string(end);
    r.BegKFactor = "None";
    r.EndKFactor = "None";
    r.Active = -1;
    r.Material = 4;
    r.MeterLoss = -4.0f;
    r.Diameter = diameter;
    r.DiameterGiven = diameter != 0 ? -1 : 0;
    r.Length = length;
    r.FittingCounts = {};
    r.StdFittings.clear();
    return r;
}

}  // namespace

// Writes 1 + branches * (1 + perBranch) rows: the riser, then for each line its piece of cross
// main and its head pipes outward. Two lines of four make 11 rows, with heads in rows 3 to 6 and 8
// to 11. Heads are numbered 1000 + 30 * line + place; with more than 30 on a line the numbers
// would run into the next line's.
void MakeTreeProject(Project& p, int branches, int perBranch, bool sizeBranches)
{
    p.ProjectHeader.ProgramVersion = ProgramVersionNumber();
    p.SystemData.DefaultKFactor = 5.6f;
    p.SystemData.PrimaryTypeOfDischarge = "Sprinkler";
    p.SystemData.SprinklerSystemType = "WET";
    p.SystemData.DefaultPipeMaterial = 4;
    CalculationRecord& cd = p.CalculationData;
    cd.DemandMode = -1;
    cd.SupplyMode = 0;
    cd.MinHMDPressure = 7;
    cd.UseMaxImbalance = -1;
    cd.MaxNodePressureImbalance = 0.001;
    cd.InitialDampingFactor = 5;
    cd.MinimumDampingFactor = 2;
    cd.MaxAllowableWaterVelocity = 20;
    cd.MaxAllowableFrictionLoss = 20;

    int row = 1;
    SetRow(p, row, 1, 2, 20, 4.0f).BegIsInflow = 1;
    p.PipeDataRows[row].FittingCounts[1] = 1;  // one 90° elbow at the riser
    p.PipeDataRows[row].StdFittings = "E";
    ++row;
    int main = 2;
    for (int b = 1; b <= branches; ++b) {
        const int next = 100 + b;
        SetRow(p, row++, main, next, 10, 3.0f).FittingCounts[3] = 1;
        main = next;
        int prev = main;
        for (int s = 1; s <= perBranch; ++s) {
            const int node = 1000 + b * 30 + s;
            PipeDataRow& r = SetRow(p, row++, prev, node, s == 1 ? 6.0f : 12.0f, sizeBranches ? 0.0f : 1.25f);
            r.EndKFactor = "5.6";
            r.EndSprinklerArea = 130;
            r.EndElevation = 10;
            // The cross main lies at 0 and the heads at 10, so the climb falls in the first pipe,
            // and both rows meeting at a head give it the same elevation.
            r.BegElevation = s == 1 ? 0.0f : 10.0f;
            prev = node;
        }
    }
    p.PipeCount = static_cast<std::int16_t>(row - 1);
}

void MakeTwoGroupTreeProject(Project& p, const std::string& line1, const std::string& line2)
{
    MakeTreeProject(p, 2, 4, false);
    for (int i = 1; i <= p.PipeCount; ++i) {
        PipeDataRow& r = p.PipeDataRows[static_cast<std::size_t>(i)];
        const int end = std::stoi(r.EndNode);
        if (end < 1000) continue;
        const std::string& group = (end - 1000) / 30 == 1 ? line1 : line2;
        if (group.empty()) {
            r.EndKFactor = "None";
            r.EndSprinklerArea = 0;
        }
        r.EndAreaGroup = group;
    }
}

// Call it after the project is built: the row keeps its nodes, and the Demand setting that
// MakeTreeProject makes is reversed.
void MakeNegativePumpCurveSupplyRun(Project& p, int pumpRow)
{
    PipeDataRow& pump = p.PipeDataRows[pumpRow];
    pump.Material = MaterialFirePump;
    pump.MeterLoss = -4.0f;  // the boost from the curve
    pump.Diameter = 0;
    pump.DiameterGiven = 0;
    pump.Length = 0;
    CalculationRecord& cd = p.CalculationData;
    cd.DemandMode = 0;
    cd.SupplyMode = -1;
    cd.InflowResidualPressure[0] = 50;
    cd.PumpCoefficients = {-20, -0.01, 0, 0, 0};
}

void WriteTestLibrary(const std::filesystem::path& folder)
{
    std::vector<unsigned char> bytes(50 * 2500, 0);
    auto putSingle = [&](std::size_t at, float v) { std::memcpy(&bytes[at], &v, 4); };
    const std::size_t base = std::size_t(4 - 1) * 2500;
    const std::string description = "Steel Sch 40";
    for (std::size_t k = 0; k < 30; ++k) bytes[base + k] = k < description.size() ? description[k] : ' ';
    const std::int16_t c = 120;
    std::memcpy(&bytes[base + 30], &c, 2);
    const float sizes[][2] = {{1.0f, 1.049f}, {1.25f, 1.38f}, {1.5f, 1.61f}, {2.0f, 2.067f},
                              {2.5f, 2.469f}, {3.0f, 3.068f}, {4.0f, 4.026f}};
    for (std::size_t d = 0; d < std::size(sizes); ++d) {
        const std::size_t at = base + 32 + 136 * d;
        putSingle(at, sizes[d][0]);
        putSingle(at + 4, sizes[d][1]);
        // Each length is 1 + d + f / 2: the 4 inch pipe has d = 6, so its lengths run from 7 to
        // 10.
        for (int f = 0; f < 7; ++f) putSingle(at + 24 + 4 * f, 1.0f + float(d) + float(f) * 0.5f);
    }
    std::ofstream out(folder / "PIPE.DAT", std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<int> LeaveBranchPipesToSize(Project& project, bool everyBranchPipe)
{
    std::vector<int> rows;
    for (int i = 1; i <= project.PipeCount; ++i) {
        PipeDataRow& r = project.PipeDataRows[static_cast<std::size_t>(i)];
        // A line ends where the next row does not begin at this row's end node, which relies on a
        // line's rows standing together from the main outward. In the two-group tree row 6 ends at
        // 1034 and row 7 begins at 101, so rows 6 and 11 are line ends. Testing for the last row
        // first keeps the lookup within PipeCount.
        const bool lineEnd =
            i == project.PipeCount || project.PipeDataRows[static_cast<std::size_t>(i) + 1].BegNode != r.EndNode;
        if (r.EndAreaGroup.str().empty() || (!everyBranchPipe && !lineEnd)) continue;
        r.Diameter = 0;
        r.DiameterGiven = 0;
        rows.push_back(i);
    }
    return rows;
}

}  // namespace quella::testing
