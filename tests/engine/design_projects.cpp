/*
 * Generates sprinkler projects from compact parameter sets, calculates them without windows and
 * boils the outcome down to text that tests can compare. A case is turned into pipe rows and
 * calculation options, the engine then solves the project in place, and the reporting functions
 * read the solved nodes and pipes from that same project. The renumbering functions change only
 * the typed rows, so they belong between making a project and calculating it. The reports on
 * density and limits return an empty string when there is nothing to object to.
 */
#include "design_projects.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <sstream>

#include "engine/solve_network.h"
#include "headless_run.h"
#include "project/numbers.h"
#include "project/trim.h"

namespace quella::testing {

namespace {

using Shape = DesignCase::Shape;
using Device = DesignCase::Device;
using Unsized = DesignCase::Unsized;
using Options = DesignCase::Options;

constexpr std::int16_t Steel = 4;  // Steel Schedule 40 in the shipped library
// The mains and the riser's top lie 1 below the heads, at 11, and the riser's foot at 0, which
// makes the riser 11 long.
constexpr float HeadElevation = 12;

// Appends pipe rows to the project, counting from 1; row is the last one written. A node's
// elevation must be entered before a row uses it, because the map yields 0 for a node it does not
// know and the row keeps a copy.
struct Builder {
    Project& p;
    std::map<int, float> elevation;
    int row = 0;

    PipeDataRow& Add(int beg, int end, float length, float diameter, std::int16_t material = Steel)
    {
        PipeDataRow& r = WriteDesignRow(p, ++row, beg, end, elevation[beg], elevation[end], length, diameter);
        r.Material = material;
        return r;
    }
    // A device is a row without length or diameter; its pressure figure goes into MeterLoss, over
    // the value WriteDesignRow puts there.
    PipeDataRow& AddDevice(int beg, int end, std::int16_t material, float loss)
    {
        PipeDataRow& r = Add(beg, end, 0, 0, material);
        r.MeterLoss = loss;
        return r;
    }
};

}  // namespace

// The names are the keys under which the golden digests are stored, so a change of wording
// separates a case from its stored result. The later parts are added only when set, which leaves
// the names of plain cases untouched.
std::string DesignCase::Name() const
{
    // Both lists are indexed by the enumerators' values and must follow their order.
    static const char* devices[] = {"none", "pump", "pump+bfp", "alarm", "bfp"};
    static const char* unsizedNames[] = {"given", "one", "branches"};
    std::ostringstream out;
    out << (shape == Shape::Tree ? "tree " : "grid ") << lines << "x" << heads << " d" << density << " a" << headArea
        << " closed" << closedLines << " K" << kFactor << " " << devices[static_cast<int>(device)] << " "
        << unsizedNames[static_cast<int>(unsized)] << (options == Options::ByHand ? " hand" : " import")
        << (supply ? " supply" : "") << (peaking ? " peaking" : "");
    if (inflowHose != 0) out << " hose" << inflowHose;
    if (pumpCurve != std::array<double, 5>{})
        out << " curve" << pumpCurve[0] << "," << pumpCurve[1] << "," << pumpCurve[2];
    if (dischargeHose != 0) out << " discharge-hose" << dischargeHose;
    if (undergroundHose != 0) out << " underground-hose" << undergroundHose;
    if (typeGroups) out << " typed";
    if (downstreamRule) out << " downstream";
    return out.str();
}

// Gives 48 Demand cases (2 shapes x 4 devices x 3 sizings x 2 option sets) and 8 Supply cases. The
// running number k picks the dimensions, so reordering the loops or inserting a case changes every
// case that follows.
std::vector<DesignCase> DesignCases()
{
    std::vector<DesignCase> out;
    const int lineCounts[] = {2, 3, 4, 5, 6, 8, 10};
    const int headCounts[] = {4, 5, 6, 7, 8, 10, 12};
    const float densities[] = {0.10f, 0.15f, 0.20f, 0.25f, 0.30f};
    const float areas[] = {100, 120, 130, 144, 168, 196, 225};
    int k = 0;
    for (Shape shape : {Shape::Tree, Shape::Grid})
        for (Device device : {Device::None, Device::Pump, Device::PumpAndBackflow, Device::AlarmValve})
            for (Unsized unsized : {Unsized::None, Unsized::One, Unsized::EveryBranchPipe})
                for (Options options : {Options::ByHand, Options::DrawingImport}) {
                    DesignCase c;
                    c.shape = shape;
                    c.device = device;
                    c.unsized = unsized;
                    c.options = options;
                    // Lines, heads and head area all depend on k modulo 7, which gives seven
                    // combinations of them; the density repeats every five, so it pairs
                    // differently with them each time round.
                    c.lines = lineCounts[k % 7];
                    c.heads = headCounts[(k * 3 + 1) % 7];
                    c.density = densities[(k * 2 + (shape == Shape::Grid ? 1 : 0)) % 5];
                    c.headArea = areas[(k * 5 + 2) % 7];
                    // The open heads cover 1000 to 3000 ft²: the lines
                    // nearest the riser beyond that are shut.
                    const double perLine = c.heads * c.headArea;
                    // Rounded up to reach 1000, while the upper bound is rounded down to stay
                    // below 3000. With k = 6 there are 10 heads of 168, so a line covers 1680: one
                    // line is enough, two would be too many, and 9 of the 10 lines are closed.
                    const int least = std::max(1, static_cast<int>(std::ceil(1000.0 / perLine)));
                    const int open = std::min(c.lines, std::max(least, static_cast<int>(3000.0 / perLine)));
                    c.closedLines = c.lines - open;
                    // The first test wins: k = 13 fits both and gets "Dflt".
                    c.kFactor = k % 5 == 3 ? "Dflt" : (k % 4 == 1 ? "8" : "5.6");
                    // Runs through 20, 30, 40 and 50; cases without a pump carry the value but
                    // MakeDesignProject does not use it.
                    c.pumpBoost = 20.0f + 10.0f * static_cast<float>(k % 4);
                    out.push_back(c);
                    ++k;
                }
    // Supply mode sizes nothing: each shape and device once.
    for (Shape shape : {Shape::Tree, Shape::Grid})
        for (Device device : {Device::None, Device::Pump, Device::PumpAndBackflow, Device::AlarmValve}) {
            DesignCase c;
            c.shape = shape;
            c.device = device;
            c.supply = true;
            // k goes on from 48, so the first Supply case has 10 lines of 10 heads.
            c.lines = lineCounts[k % 7];
            c.heads = headCounts[(k * 3 + 1) % 7];
            c.headArea = 130;
            out.push_back(c);
            ++k;
        }
    return out;
}

// Overwrites one row completely with an active steel pipe of given diameter and no sprinkler at
// either end. The project's PipeCount is left alone, so the caller has to set it.
PipeDataRow& WriteDesignRow(Project& p, int row, int beg, int end, float begElevation, float endElevation, float length,
                            float diameter)
{
    PipeDataRow& r = p.PipeDataRows[static_cast<std::size_t>(row)];
    r = PipeDataRow{};
    r.BegNode = std::to_string(beg);
    r.EndNode = std::to_string(end);
    r.BegKFactor = "None";
    r.EndKFactor = "None";
    r.BegElevation = begElevation;
    r.EndElevation = endElevation;
    r.Active = -1;
    r.Material = Steel;
    r.MeterLoss = -4.0f;
    r.Diameter = diameter;
    r.DiameterGiven = -1;
    r.Length = length;
    return r;
}

// Builds the whole project from nothing: general data, devices from the inflow on, underground
// pipe and riser, then the branch lines. The pipes to size are cleared once all rows exist, and
// the options come last because some depend on the number of pipes.
void MakeDesignProject(Project& p, const DesignCase& c)
{
    p = Project{};
    p.ProjectHeader.ProgramVersion = ProgramVersionNumber();
    SystemDataRecord& sd = p.SystemData;
    sd.PrimaryTypeOfDischarge = "Sprinkler";
    sd.SprinklerSystemType = "WET";
    sd.DefaultPipeMaterial = Steel;
    sd.DefaultKFactor = 5.6f;
    sd.MinimumDesiredDensity = c.supply ? 0.0f : c.density;
    // Counts open heads only: 10 heads of 168 on a single open line give 1680.
    sd.AreaOfSprinklerOperation = c.headArea * static_cast<float>(c.heads * (c.lines - c.closedLines));
    CalculationRecord& cd = p.CalculationData;
    cd.DemandMode = c.supply ? 0 : -1;
    cd.SupplyMode = c.supply ? -1 : 0;
    cd.MinHMDPressure = c.supply ? 0.0f : 7.0f;
    cd.MinDesiredDensity = sd.MinimumDesiredDensity;
    // In Supply a pump of constant boost starts its discharge side from 65 psi.
    const bool constantPump =
        (c.device == Device::Pump || c.device == Device::PumpAndBackflow) && c.pumpCurve == std::array<double, 5>{};
    // With a boost of 30 the inflow is set to 35, and the pump brings it back to 65. A pump with a
    // curve keeps 65 at the inflow.
    cd.InflowResidualPressure = {c.supply ? 65.0 - (constantPump ? c.pumpBoost : 0.0) : 0.0, 0, 0};
    cd.UseMaxImbalance = -1;
    cd.MaxAllowableWaterVelocity = 20;
    cd.MaxAllowableFrictionLoss = 20;
    cd.AutomaticPeaking = c.peaking ? 1 : 0;
    cd.NoDiameterIncreaseDownstream = c.downstreamRule ? 1 : 0;

    Builder b{p, {}, 0};
    // Node numbers: 1 the inflow, 3 to 5 behind the devices, 7 the riser's
    // foot, 2 its top; the cross main 101.., the far main of a grid 201..,
    // the heads 1000 + 30 × line + position.
    b.elevation[2] = HeadElevation - 1;
    int previous = 1;
    // Chains the devices: each starts where the last one ended, so a pump with a backflow
    // preventer gives rows 1-3 and 3-4. Afterwards previous is the node where the underground pipe
    // begins, still 1 when there is no device.
    auto device = [&](std::int16_t material, float loss, int next) {
        b.AddDevice(previous, next, material, loss);
        previous = next;
    };
    if (c.device == Device::Pump || c.device == Device::PumpAndBackflow) {
        const bool curve = c.pumpCurve != std::array<double, 5>{};
        // A pump with a curve has the marker in place of a boost, and its coefficients go into the
        // calculation record.
        device(MaterialFirePump, curve ? PumpCurveMarker : c.pumpBoost, 3);
        if (curve) cd.PumpCoefficients = c.pumpCurve;
    }
    if (c.device == Device::PumpAndBackflow || c.device == Device::Backflow) device(MaterialBackflowPreventer, 8, 4);
    if (c.device == Device::AlarmValve) device(MaterialNamedDevice, 4, 5);
    // The hoses behind the devices at the inflow, on every row end of their
    // node: node 3 is the pump's discharge node.
    std::map<int, float> hoses;
    if (c.dischargeHose != 0 && (c.device == Device::Pump || c.device == Device::PumpAndBackflow))
        hoses[3] += c.dischargeHose;
    // With only a pump, previous is node 3 as well, so both hoses add up there: 100 and 50 make
    // 150.
    if (c.undergroundHose != 0 && previous != 1) hoses[previous] += c.undergroundHose;
    const int deviceRows = b.row;
    PipeDataRow& underground = b.Add(previous, 7, 150, 6);
    underground.FittingCounts[1] = 2;  // two elbows
    underground.StdFittings = "2E";
    PipeDataRow& riser = b.Add(7, 2, HeadElevation - 1, 4);
    riser.FittingCounts[3] = 1;  // a tee at the top
    riser.StdFittings = "T";
    // Row 1 begins at node 1 whether it is a device or the underground pipe, so the inflow mark is
    // right in either case.
    b.p.PipeDataRows[1].BegIsInflow = 1;
    b.p.PipeDataRows[1].BegNonSprinklerFlow = c.inflowHose;
    // One row beyond the devices, because the underground pipe begins at the last device's node.
    // Node 1 never enters hoses, so the inflow hose set above is not overwritten.
    for (int r = 1; r <= deviceRows + 1; ++r) {
        PipeDataRow& row = b.p.PipeDataRows[static_cast<std::size_t>(r)];
        if (auto it = hoses.find(std::stoi(row.BegNode)); it != hoses.end()) row.BegNonSprinklerFlow = it->second;
        if (auto it = hoses.find(std::stoi(row.EndNode)); it != hoses.end()) row.EndNonSprinklerFlow = it->second;
    }

    const bool grid = c.shape == Shape::Grid;
    for (int l = 1; l <= c.lines; ++l) {
        const int main = 100 + l, far = 200 + l;
        b.elevation[main] = HeadElevation - 1;
        b.elevation[far] = HeadElevation - 1;
        b.Add(l == 1 ? 2 : main - 1, main, 10, grid ? 4.0f : 3.0f).FittingCounts[3] = 1;
        // The far main joins the far ends of neighbouring lines, so it starts with the second
        // line.
        if (grid && l > 1) b.Add(far - 1, far, 10, 2.5f);
        const bool open = l > c.closedLines;
        int prev = main;
        for (int s = 1; s <= c.heads; ++s) {
            const int node = 1000 + 30 * l + s;
            b.elevation[node] = HeadElevation;
            // The first pipe of a line carries its whole flow; the last pipes
            // of a tree carry one or two heads.
            const float given = s == 1 ? 2.0f : (s * 2 > c.heads || grid ? 1.25f : 1.5f);
            // Heads stand in a square pattern: an area of 100 puts them 10 apart.
            PipeDataRow& r = b.Add(prev, node, s == 1 ? 6.0f : std::sqrt(c.headArea), given);
            if (open) {
                r.EndKFactor = c.kFactor;
                r.EndSprinklerArea = c.headArea;
                if (c.peaking) r.EndAreaGroup = l * 2 <= c.lines ? "A" : "B";
            }
            prev = node;
        }
        // Closes the loop from the line's last head to the far main.
        if (grid) b.Add(prev, far, 6, 1.25f);
    }
    p.PipeCount = static_cast<std::int16_t>(b.row);

    // The pipes left to size: of the branch lines, every one or the last of
    // the most remote line.
    auto unsize = [&](PipeDataRow& r) {
        r.Diameter = 0;
        r.DiameterGiven = 0;
        const int line = (std::max(std::stoi(r.BegNode), std::stoi(r.EndNode)) - 1000) / 30;
        if (c.typeGroups) r.PipeType = static_cast<std::int16_t>(line % 2 == 1 ? 1 : 2);
    };
    for (int i = 1; i <= p.PipeCount; ++i) {
        PipeDataRow& r = p.PipeDataRows[static_cast<std::size_t>(i)];
        const int end = std::stoi(r.EndNode), beg = std::stoi(r.BegNode);
        // The second part catches the closing pipe of a grid line, which begins at a head but ends
        // on the far main.
        const bool branch = end > 1000 || (grid && beg > 1000);
        if (c.unsized == Unsized::EveryBranchPipe && branch) unsize(r);
        if (c.unsized == Unsized::One && end == 1000 + 30 * c.lines + c.heads) unsize(r);
    }

    if (c.options == Options::ByHand) {
        cd.MaxNodePressureImbalance = 0.001;
        cd.InitialDampingFactor = 5;
        cd.MinimumDampingFactor = 2;
    } else {
        // What the drawing import sets.
        cd.MaxNodePressureImbalance = 0.01;
        cd.MaxDiameterForTypeGroup.fill(12.0);
        const int count = p.PipeCount;
        // The limits belong to the lower band: 40 pipes get 8 and 4, 41 get 40 and 30. PipeCount
        // must be final by now.
        cd.InitialDampingFactor = count <= 15 ? 4 : count <= 40 ? 8 : count <= 100 ? 40 : 65;
        cd.MinimumDampingFactor = count <= 15 ? 1 : count <= 40 ? 4 : count <= 100 ? 30 : 60;
        // Replaces the 5.6 set above, so "Dflt" heads have a slightly larger K-Factor than in a
        // project made by hand.
        sd.DefaultKFactor = 5.65f;
        sd.MaximumAreaPerSprinkler = 130.0f;
    }
}

const char* NumberingName(Numbering n)
{
    switch (n) {
    case Numbering::Scattered: return "scattered";
    case Numbering::Reversed: return "reversed";
    case Numbering::FromTheRemoteEnd: return "from the remote end";
    }
    return "";
}

std::map<int, int> RowNodeLayers(const Project& p)
{
    std::map<int, std::vector<int>> joined;
    int inflow = 0;
    for (int r = 1; r <= p.PipeCount; ++r) {
        const PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(r)];
        const int b = NodeValue(Trim(row.BegNode)), e = NodeValue(Trim(row.EndNode));
        joined[b].push_back(e);
        joined[e].push_back(b);
        if (row.BegIsInflow != 0) inflow = b;
        if (row.EndIsInflow != 0) inflow = e;
    }
    std::map<int, int> layers;
    for (const auto& entry : joined) layers[entry.first] = -1;
    std::vector<int> layer{inflow};
    layers[inflow] = 0;
    for (int depth = 1; !layer.empty(); ++depth) {
        std::vector<int> next;
        for (int node : layer)
            for (int far : joined[node])
                if (layers[far] < 0) {
                    // The distance is set the first time a node is reached, which is the shortest
                    // way. It also marks the node as done, so the loops of a grid are not walked
                    // for ever.
                    layers[far] = depth;
                    next.push_back(far);
                }
        layer.swap(next);
    }
    return layers;
}

// Returns a new number for each old one without using any twice, since two nodes with one number
// would merge. Apart from the scattered kind, the new numbers run from 1 to the node count.
std::map<int, int> NewNumbers(const Project& p, Numbering n, std::uint64_t seed)
{
    const std::map<int, int> layers = RowNodeLayers(p);
    std::map<int, int> out;
    if (n == Numbering::Reversed) {
        // The map is in ascending order, so the lowest node gets the highest number: 1, 2, 7, 101
        // become 4, 3, 2, 1.
        int next = static_cast<int>(layers.size());
        for (const auto& entry : layers) out[entry.first] = next--;
    } else if (n == Numbering::FromTheRemoteEnd) {
        // The farthest first; of nodes equally far, the higher number first.
        std::vector<std::pair<int, int>> byDistance;
        // Negating both values lets a plain ascending sort put the farthest and then the higher
        // number first; the sign is turned back when the numbers are handed out. Nodes 103 and 205
        // at equal distance come out as 205, then 103.
        for (const auto& [node, layer] : layers) byDistance.emplace_back(-layer, -node);
        std::sort(byDistance.begin(), byDistance.end());
        int next = 1;
        for (const auto& k : byDistance) out[-k.second] = next++;
    } else {
        DesignDraws pick(seed | 1);
        std::set<int> taken;
        for (const auto& entry : layers) {
            int number = 0;
            // Draws again until the number is unused, so there must be no more than 9999 nodes.
            // The added 1 keeps out node 0, which the topology check refuses.
            do number = 1 + pick(9999);
            while (!taken.insert(number).second);
            out[entry.first] = number;
        }
    }
    return out;
}

// Each cell is translated once from its old number, so old and new numbers may overlap. The map
// must hold every node in the rows, as at() throws for a missing one.
void Renumber(Project& p, const std::map<int, int>& numbers)
{
    for (int r = 1; r <= p.PipeCount; ++r) {
        PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(r)];
        row.BegNode = std::to_string(numbers.at(NodeValue(Trim(row.BegNode))));
        row.EndNode = std::to_string(numbers.at(NodeValue(Trim(row.EndNode))));
    }
}

void CopyShippedLibrary(const std::filesystem::path& folder)
{
    // Replaces a library already in the folder; without this option copy_file would throw when a
    // test calls it a second time.
    std::filesystem::copy_file(std::filesystem::path(QUELLA_SOURCE_DATA_DIR) / "PIPE.DAT", folder / "PIPE.DAT",
                               std::filesystem::copy_options::overwrite_existing);
}

// Solves the project in place and copies error, messages and times into run, because the links and
// the engine end with this function. The counts are appended, so each calculation needs a fresh
// DesignRun.
void CalculateDesign(DesignRun& run, const std::filesystem::path& folder)
{
    run.state.UnitSystem = 0;
    HeadlessLinks links;
    Engine engine(run.project, run.state, links.links(), folder);
    // Wraps the normal solve to note its iterations. It adds one entry per solve, so two entries
    // mean that the engine made a second attempt.
    engine.SetNetworkSolve([&run](SolverContext& c, const std::function<int()>& size) {
        SolveNetwork(c, size);
        run.iterations.push_back(c.solver.Mends.SolveIterations);
    });
    const auto t0 = std::chrono::steady_clock::now();
    RunCalculateCommand(engine, run.state, links.progress);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.error = run.state.CalculationError;
    run.messages = links.messages.texts;
}

// Writes the results line by line for comparison with stored ones. The golden test looks for
// "error 0 " at the start to tell solved runs, so the first line must keep its form. The run time
// is left out, as it differs from run to run.
std::string Digest(const DesignRun& run)
{
    const Project& p = run.project;
    std::ostringstream out;
    char buffer[64];
    auto bits = [&](double v) {
        // Hexadecimal floating point shows the exact value, so a change in the last bit is visible
        // where rounded decimals would hide it.
        std::snprintf(buffer, sizeof buffer, "%a", v);
        return std::string(buffer);
    };
    out << "error " << run.error << " iterations";
    for (long i : run.iterations) out << " " << i;
    out << "\n";
    for (const std::string& m : run.messages) out << "message " << m << "\n";
    // A failed run ends here, with its error, iterations and messages but no node or pipe values.
    if (run.error != 0) return out.str();
    for (int i = 1; i <= p.NodeCount; ++i) {
        const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        out << "node " << n.NodeNumber << " " << bits(n.Pressure) << " " << bits(n.SprinklerFlow) << "\n";
    }
    for (int i = 1; i <= p.CalcPipeCount; ++i) {
        const CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(i)];
        out << "pipe " << r.BegNode.trimmed() << "-" << r.EndNode.trimmed() << " " << bits(r.FlowRate) << " "
            << bits(r.NominalDiameter) << " " << bits(r.InsideDiameter) << "\n";
    }
    const CalculationRecord& cd = p.CalculationData;
    out << "hmd " << cd.HMDNode << " " << bits(cd.HMDResidualPressure) << " inflow "
        << bits(cd.RequiredResidualPressure) << " " << bits(cd.DemandFlow) << "\n";
    return out.str();
}

// Lists the pipes left to size that exceed a limit; a limit of 0 turns that test off.
std::string SizedPipesOverLimits(const Project& p, double velocity, double friction)
{
    std::ostringstream out;
    for (int i = 1; i <= p.CalcPipeCount; ++i) {
        const CalcPipeRecord& c = p.CalcPipes[static_cast<std::size_t>(i)];
        if (c.DiameterGiven != 0 || c.Material < 1 || c.Material > 50) continue;
        // As the report shows them: the velocity and the friction loss per
        // 100 ft of equivalent length.
        const double v = c.Velocity, f = 100.0 * c.FrictionLossPerFoot;
        // The small margin lets a pipe exactly at its limit pass despite rounding.
        if ((velocity != 0 && v > velocity + 1e-9) || (friction != 0 && f > friction + 1e-9))
            out << c.BegNode.trimmed() << "-" << c.EndNode.trimmed() << " " << c.NominalDiameter << " in " << v
                << " ft/s " << f << " psi; ";
    }
    return out.str();
}

std::string DensityShortfalls(const Project& p, float density)
{
    std::ostringstream out;
    for (int i = 1; i <= p.NodeCount; ++i) {
        const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        // Only heads with a K-Factor and an area count, which also keeps the division below from
        // meeting an area of 0.
        if (!(n.KFactor > 0 && n.Area > 0)) continue;
        const double delivered = n.SprinklerFlow / n.Area;
        // At a density of 0.25 and an area of 100, a flow of 24.995 passes (0.24995) and 24.98 is
        // listed (0.2498).
        if (delivered < density - 0.0001) out << "head " << n.NodeNumber << " delivers " << delivered << "; ";
    }
    return out.str();
}

}  // namespace quella::testing
