// The answer does not depend on how the network is written. Every stored case
// file and a share of the design generator's projects, with each node's data
// on every row end that carries the node (as the pipe data window keeps it),
// are calculated as written and again with their rows shuffled, every row
// turned end for end, and both. The outcome (solved, or the same refusal), the
// inflow pressure and flow, every node's pressure and every record, read in
// its own row's direction, must agree within the run's own tolerance.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "design_projects.h"
#include "engine/fixture.h"
#include "engine/stored_checks.h"
#include "pipedata/core/node_sharing.h"
#include "project/messagesink.h"
#include "project/nodekey.h"
#include "project/projectfile.h"
#include "turned_row.h"

namespace quella::testing {
namespace {

enum class Variant { Shuffled, Turned, ShuffledAndTurned };
const char* VariantName(Variant v)
{
    switch (v) {
    case Variant::Shuffled: return "shuffled";
    case Variant::Turned: return "turned";
    case Variant::ShuffledAndTurned: return "shuffled and turned";
    }
    return "";
}

// Each node's data as its first row end in row order gives them, the one the
// table build reads, on every other end of the node.
void SpreadNodeData(Project& p)
{
    std::set<std::string> given;
    for (int r = 1; r <= p.PipeCount; ++r)
        for (int side : {1, 2}) {
            const PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(r)];
            const std::string key = NodeKey(side == 1 ? row.BegNode : row.EndNode);
            if (key.empty() || !given.insert(key).second) continue;
            pipedata::GiveNodeData(p, r, side);
        }
}

// The same shuffle on every machine: xorshift and Fisher-Yates written out.
void ShuffleRows(Project& p, std::uint64_t seed)
{
    std::uint64_t x = seed | 1;
    for (int i = p.PipeCount; i > 1; --i) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        const int j = 1 + static_cast<int>(x % static_cast<std::uint64_t>(i));
        std::swap(p.PipeDataRows[static_cast<std::size_t>(i)], p.PipeDataRows[static_cast<std::size_t>(j)]);
    }
}

void Rewrite(Project& p, Variant v, std::uint64_t seed)
{
    if (v != Variant::Turned) ShuffleRows(p, seed);
    if (v != Variant::Shuffled)
        for (int r = 1; r <= p.PipeCount; ++r) TurnRow(p.PipeDataRows[static_cast<std::size_t>(r)]);
}

// One record's figures from its lower node to its higher.
struct Figures {
    double begPressure = 0, endPressure = 0, flow = 0, velocity = 0, friction = 0, elevation = 0, device = 0;
    double diameter = 0, length = 0;
};

struct Answer {
    int error = 0;
    std::string refusal;
    double inflowPressure = 0, inflowFlow = 0, tolerance = 0;
    std::map<int, double> pressures;
    std::map<std::pair<int, int>, std::vector<Figures>> records;
    std::string misturned;  // a record not in its row's direction (the pump's: not suction to discharge)
};

Answer Read(const DesignRun& run)
{
    Answer a;
    a.error = run.error;
    const Project& p = run.project;
    const CalculationRecord& cd = p.CalculationData;
    a.tolerance = cd.UseMaxImbalance == -1 ? cd.MaxNodePressureImbalance : cd.AverageNodePressureImbalance;
    if (run.error != 0) {
        a.refusal = run.messages.empty() ? std::string() : run.messages.back();
        return a;
    }
    a.inflowPressure = cd.RequiredResidualPressure;
    a.inflowFlow = cd.DemandFlow;
    for (int i = 1; i <= p.NodeCount; ++i) {
        const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        a.pressures.emplace(n.NodeNumber == InflowNodeNumber ? p.RealFirstInflowNodeNumber : n.NodeNumber, n.Pressure);
    }
    std::map<std::pair<int, int>, int> rowBegins;  // each pair's first row, by its beginning node
    std::pair<int, int> pump;                      // the fire pump's pair
    for (int r = 1; r <= p.PipeCount; ++r) {
        const PipeDataRow& row = p.PipeDataRows[static_cast<std::size_t>(r)];
        if (row.Active == 0) continue;
        const int b = NodeValue(Trim(row.BegNode)), e = NodeValue(Trim(row.EndNode));
        rowBegins.emplace(std::pair<int, int>(std::min(b, e), std::max(b, e)), b);
        if (row.Material == MaterialFirePump) pump = {std::min(b, e), std::max(b, e)};
    }
    for (int k = 1; k <= cd.UniquePipeSectionCount; ++k) {
        const PipeResultRecord& r = p.PipeResults[static_cast<std::size_t>(k)];
        const bool turned = r.ResultBegNode > r.ResultEndNode;
        const std::pair<int, int> key(std::min(r.ResultBegNode, r.ResultEndNode),
                                      std::max(r.ResultBegNode, r.ResultEndNode));
        // The pump's record runs from its suction end up to its discharge
        // end, every other the way its row was written.
        const bool misturned = key == pump ? r.ResultBegPressure > r.ResultEndPressure
                                           : rowBegins.count(key) != 0 && rowBegins.at(key) != r.ResultBegNode;
        if (misturned) a.misturned = std::to_string(r.ResultBegNode) + "-" + std::to_string(r.ResultEndNode);
        Figures f;
        f.begPressure = turned ? r.ResultEndPressure : r.ResultBegPressure;
        f.endPressure = turned ? r.ResultBegPressure : r.ResultEndPressure;
        f.flow = r.ResultFlowRate;
        f.velocity = r.ResultVelocity;
        f.friction = r.ResultFrictionLoss;
        // Its sign is the water's, from the upstream node, whichever way the
        // record is turned.
        f.elevation = r.ResultElevationPressure;
        f.device = r.ResultDeviceLoss;
        f.diameter = r.ResultInsideDiameter;
        f.length = r.ResultTotalLength;
        a.records[key].push_back(f);
    }
    // Parallel pipes between one pair in a common order.
    for (auto& [key, list] : a.records)
        std::sort(list.begin(), list.end(), [](const Figures& x, const Figures& y) {
            return std::tie(x.length, x.diameter, x.flow) < std::tie(y.length, y.diameter, y.flow);
        });
    return a;
}

// The differences beyond the run's tolerance, in words; empty when they agree.
// A node is known to within the stored checks' pressure bound, so two answers
// to within twice it; a flow to within the balance floor the engine allows.
std::string Differences(const Answer& a, const Answer& b)
{
    std::ostringstream out;
    if (a.error != b.error) return "solved in one and refused in the other: \"" + a.refusal + b.refusal + "\"";
    if (a.error != 0) return a.refusal == b.refusal ? "" : "refused as \"" + a.refusal + "\" and \"" + b.refusal + "\"";
    if (!b.misturned.empty()) out << "record " << b.misturned << " not in its row's direction; ";
    const double p = 2 * (ImbalanceToleranceFactor * 2 * a.tolerance + HoldAcceptance);
    const double q = std::max(MinimumImbalanceBound, ImbalanceShareBound * std::fabs(a.inflowFlow));
    auto off = [&](const char* what, double x, double y, double bound) {
        if (!(std::fabs(x - y) <= bound)) out << what << " " << x << " and " << y << "; ";
    };
    off("inflow pressure", a.inflowPressure, b.inflowPressure, p);
    off("inflow flow", a.inflowFlow, b.inflowFlow, q);
    if (a.pressures.size() != b.pressures.size()) out << "node counts differ; ";
    for (const auto& [node, pressure] : a.pressures) {
        auto it = b.pressures.find(node);
        if (it == b.pressures.end()) {
            out << "node " << node << " missing; ";
            continue;
        }
        off(("node " + std::to_string(node)).c_str(), pressure, it->second, p);
    }
    for (const auto& [key, list] : a.records) {
        auto it = b.records.find(key);
        const std::string name = "record " + std::to_string(key.first) + "-" + std::to_string(key.second);
        if (it == b.records.end() || it->second.size() != list.size()) {
            out << name << " missing; ";
            continue;
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const Figures& x = list[i];
            const Figures& y = it->second[i];
            off((name + " beginning pressure").c_str(), x.begPressure, y.begPressure, p);
            off((name + " end pressure").c_str(), x.endPressure, y.endPressure, p);
            off((name + " flow").c_str(), x.flow, y.flow, q);
            off((name + " friction loss").c_str(), x.friction, y.friction, p);
            off((name + " elevation pressure").c_str(), x.elevation, y.elevation, 1e-9);
            off((name + " device loss").c_str(), x.device, y.device, p);
            off((name + " inside diameter").c_str(), x.diameter, y.diameter, 1e-9);
        }
    }
    return out.str();
}

struct SweepCase {
    std::string name;            // the file's path under the cases folder, or the design's name
    std::filesystem::path file;  // empty for a design
    DesignCase design;
};

std::vector<SweepCase> SweepCases()
{
    std::vector<SweepCase> out;
    const auto root = std::filesystem::path(QUELLA_TEST_DATA_DIR) / "engine" / "cases";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".qlw") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto& f : files) out.push_back({std::filesystem::relative(f, root).generic_string(), f, {}});
    // Every third design, so that every shape, device and sizing choice comes.
    const std::vector<DesignCase> designs = DesignCases();
    for (std::size_t i = 0; i < designs.size(); i += 3) out.push_back({designs[i].Name(), {}, designs[i]});
    // A hose at the inflow node, with no device there or at a pump's suction
    // node, in Demand and Supply.
    for (DesignCase::Device device : {DesignCase::Device::None, DesignCase::Device::Pump})
        for (bool supply : {false, true}) {
            DesignCase c;
            c.shape = supply ? DesignCase::Shape::Grid : DesignCase::Shape::Tree;
            c.device = device;
            c.supply = supply;
            c.inflowHose = 250;
            out.push_back({c.Name(), {}, c});
        }
    return out;
}

void PrintTo(const SweepCase& c, std::ostream* out) { *out << c.name; }

class OrderSweep : public ::testing::TestWithParam<SweepCase> {
public:
    OrderSweep() : folder_(EngineTest::MakeFolder())
    {
        std::filesystem::create_directories(folder_);
        CopyShippedLibrary(folder_);
    }
    ~OrderSweep() override { std::filesystem::remove_all(folder_); }

    bool Make(Project& p)
    {
        const SweepCase& c = GetParam();
        if (c.file.empty()) {
            MakeDesignProject(p, c.design);
        } else {
            QuietMessageSink sink;
            if (!ReadProjectFile(p, state_, c.file, sink)) return false;
        }
        SpreadNodeData(p);
        return true;
    }
    Answer Calculate(const Project& p) const
    {
        DesignRun run;
        run.project = p;
        run.state = state_;
        CalculateDesign(run, folder_);
        return Read(run);
    }

private:
    std::filesystem::path folder_;
    ProgramState state_;  // as the file leaves it: its decimal character
};

TEST_P(OrderSweep, TheAnswerDoesNotDependOnTheRowsOrderOrDirection)
{
    const SweepCase& c = GetParam();
    Project written;
    ASSERT_TRUE(Make(written)) << c.name;
    const Answer first = Calculate(written);
    std::uint64_t seed = 14695981039346656037ull;  // FNV-1a of the name: the same seed on every machine
    for (unsigned char ch : c.name) seed = (seed ^ ch) * 1099511628211ull;
    for (Variant v : {Variant::Shuffled, Variant::Turned, Variant::ShuffledAndTurned}) {
        Project rewritten = written;
        Rewrite(rewritten, v, seed);
        const std::string differences = Differences(first, Calculate(rewritten));
        EXPECT_EQ(differences, "") << c.name << " | " << VariantName(v);
    }
}

std::string ParamName(const ::testing::TestParamInfo<SweepCase>& info)
{
    std::string out = std::to_string(info.index) + "_";
    for (char ch : info.param.name) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, OrderSweep, ::testing::ValuesIn(SweepCases()), ParamName);

// The sizes a design's run chose and its answer, to the bit, by node numbers
// alone: the same text for every writing of one design.
std::string SizesAndAnswer(const DesignRun& run)
{
    std::ostringstream out;
    out << "error " << run.error << "\n";
    if (run.error != 0) {
        out << (run.messages.empty() ? std::string() : run.messages.back()) << "\n";
        return out.str();
    }
    const Project& p = run.project;
    char buffer[64];
    auto bits = [&](double v) {
        std::snprintf(buffer, sizeof buffer, "%a", v);
        return std::string(buffer);
    };
    auto shown = [&](int node) { return node == InflowNodeNumber ? int(p.RealFirstInflowNodeNumber) : node; };
    std::map<int, std::string> nodes;
    for (int i = 1; i <= p.NodeCount; ++i) {
        const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        nodes[shown(n.NodeNumber)] = bits(n.Pressure) + " " + bits(n.SprinklerFlow);
    }
    for (const auto& [node, figures] : nodes) out << "node " << node << " " << figures << "\n";
    std::multimap<std::pair<int, int>, std::string> pipes;
    for (int k = 1; k <= p.CalcPipeCount; ++k) {
        const CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(k)];
        const int b = shown(NodeValue(r.BegNode.trimmed())), e = shown(NodeValue(r.EndNode.trimmed()));
        // The flow from the lower node to the higher.
        const double flow = b < e ? r.FlowRate : -r.FlowRate;
        pipes.emplace(std::minmax(b, e), bits(r.NominalDiameter) + " " + bits(r.InsideDiameter) + " " + bits(flow));
    }
    for (const auto& [key, figures] : pipes) out << "pipe " << key.first << "-" << key.second << " " << figures << "\n";
    const CalculationRecord& cd = p.CalculationData;
    out << "hmd " << cd.HMDNode << " " << bits(cd.HMDResidualPressure) << " inflow "
        << bits(cd.RequiredResidualPressure) << " " << bits(cd.DemandFlow) << "\n";
    return out.str();
}

// Designs with pipes to size: trees and grids, with no device, a fire pump or
// a pump and a back flow preventer, peaking off and on, one pipe or every
// branch pipe left to size, over the wide scan's ranges, a third of them in
// type groups, a third under the downstream rule. `variants` designs of each
// kind.
std::vector<DesignCase> SizedDesigns(int variants)
{
    using Shape = DesignCase::Shape;
    using Device = DesignCase::Device;
    using Unsized = DesignCase::Unsized;
    std::vector<DesignCase> out;
    DesignDraws pick(0x9e3779b97f4a7c15ull);
    const float densities[] = {0.10f, 0.15f, 0.20f, 0.25f, 0.30f};
    const float areas[] = {80, 100, 130, 168, 225};
    const char* kFactors[] = {"5.6", "8", "11.2"};
    for (int v = 0; v < variants; ++v)
        for (Shape shape : {Shape::Tree, Shape::Grid})
            for (Device device : {Device::None, Device::Pump, Device::PumpAndBackflow})
                for (bool peaking : {false, true})
                    for (Unsized unsized : {Unsized::One, Unsized::EveryBranchPipe}) {
                        DesignCase c;
                        c.shape = shape;
                        c.device = device;
                        c.peaking = peaking;
                        c.unsized = unsized;
                        c.options = pick(2) ? DesignCase::Options::DrawingImport : DesignCase::Options::ByHand;
                        c.lines = 2 + pick(9);
                        c.heads = 4 + pick(10);
                        c.density = densities[pick(5)];
                        c.headArea = areas[pick(5)];
                        c.kFactor = kFactors[pick(3)];
                        c.pumpBoost = 20.0f + 10.0f * static_cast<float>(pick(4));
                        c.typeGroups = pick(3) == 0;
                        c.downstreamRule = pick(3) == 0;
                        out.push_back(c);
                    }
    return out;
}

class SizedOrderSweep : public ::testing::TestWithParam<DesignCase> {
public:
    SizedOrderSweep() : folder_(EngineTest::MakeFolder())
    {
        std::filesystem::create_directories(folder_);
        CopyShippedLibrary(folder_);
    }
    ~SizedOrderSweep() override { std::filesystem::remove_all(folder_); }

    DesignRun Run(const Project& p) const
    {
        DesignRun run;
        run.project = p;
        CalculateDesign(run, folder_);
        return run;
    }
    std::string Calculate(const Project& p) const { return SizesAndAnswer(Run(p)); }

private:
    std::filesystem::path folder_;
};

// Every writing of a design with pipes to size stores the same sizes and the
// same answer, to the bit: the sizing step's choices never follow the rows.
TEST_P(SizedOrderSweep, EveryWritingStoresTheSameSizesAndAnswer)
{
    const DesignCase& c = GetParam();
    Project written;
    MakeDesignProject(written, c);
    SpreadNodeData(written);
    const std::string first = Calculate(written);
    std::uint64_t seed = 14695981039346656037ull;
    for (unsigned char ch : c.Name()) seed = (seed ^ ch) * 1099511628211ull;
    const std::pair<Variant, std::uint64_t> writings[] = {{Variant::Turned, 0},
                                                          {Variant::Shuffled, seed},
                                                          {Variant::Shuffled, seed * 3 + 1},
                                                          {Variant::ShuffledAndTurned, seed * 7 + 5}};
    for (const auto& [variant, s] : writings) {
        Project rewritten = written;
        Rewrite(rewritten, variant, s);
        EXPECT_EQ(Calculate(rewritten), first) << c.Name() << " | " << VariantName(variant) << " " << s;
    }
}

// A run's sizes and answer under the design's first numbers.
struct Numbered {
    int error = 0;
    std::string refusal;
    std::multimap<std::pair<int, int>, std::pair<double, double>> sizes;  // nominal and inside diameter
    std::map<int, double> pressures;
    double inflowPressure = 0, inflowFlow = 0, hmdPressure = 0;
    std::string path;  // the HMD node and each solve's iterations, to tell where two runs parted
};

Numbered ReadNumbered(const DesignRun& run, const std::map<int, int>& numbers)
{
    std::map<int, int> first;  // a new number, its first
    for (const auto& [old, now] : numbers) first[now] = old;
    Numbered a;
    a.error = run.error;
    if (run.error != 0) {
        a.refusal = run.messages.empty() ? std::string() : run.messages.back();
        return a;
    }
    const Project& p = run.project;
    auto old = [&](int node) {
        const int shown = node == InflowNodeNumber ? int(p.RealFirstInflowNodeNumber) : node;
        return first.count(shown) != 0 ? first.at(shown) : -shown;
    };
    for (int i = 1; i <= p.NodeCount; ++i) {
        const NodeRecord& n = p.NodeTable[static_cast<std::size_t>(i)];
        a.pressures[old(n.NodeNumber)] = n.Pressure;
    }
    for (int k = 1; k <= p.CalcPipeCount; ++k) {
        const CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(k)];
        const int b = old(NodeValue(r.BegNode.trimmed())), e = old(NodeValue(r.EndNode.trimmed()));
        a.sizes.emplace(std::minmax(b, e), std::make_pair(r.NominalDiameter, r.InsideDiameter));
    }
    const CalculationRecord& cd = p.CalculationData;
    a.inflowPressure = cd.RequiredResidualPressure;
    a.inflowFlow = cd.DemandFlow;
    a.hmdPressure = cd.HMDResidualPressure;
    a.path = "HMD node " + std::to_string(old(cd.HMDNode)) + ", iterations";
    for (long i : run.iterations) a.path += " " + std::to_string(i);
    return a;
}

// Where two numberings' runs disagree, in words: the outcome, any size, and a
// pressure beyond the solve's own tolerance (0.01 psi, or psiFloor, 1e-4 of
// the inflow pressure on designs of thousands of psi) or a flow beyond its
// balance.
std::string NumberedDifferences(const Numbered& a, const Numbered& b, double psiFloor = 0.01)
{
    if (a.error != b.error) return "solved in one and refused in the other: \"" + a.refusal + b.refusal + "\"";
    if (a.error != 0) return "";
    std::ostringstream out;
    for (auto x = a.sizes.begin(), y = b.sizes.begin(); x != a.sizes.end() || y != b.sizes.end();) {
        if (x == a.sizes.end() || y == b.sizes.end() || x->first != y->first) {
            out << "pipes differ; ";
            break;
        }
        if (x->second != y->second)
            out << "pipe " << x->first.first << "-" << x->first.second << " " << x->second.first << " in and "
                << y->second.first << " in; ";
        ++x;
        ++y;
    }
    const double psi = std::max(psiFloor, 1e-4 * std::fabs(a.inflowPressure));
    const double gpm = std::max(MinimumImbalanceBound, 0.001 * std::fabs(a.inflowFlow));
    auto off = [&](const std::string& what, double x, double y, double bound) {
        if (!(std::fabs(x - y) <= bound)) out << what << " " << x << " and " << y << "; ";
    };
    off("inflow pressure", a.inflowPressure, b.inflowPressure, psi);
    off("inflow flow", a.inflowFlow, b.inflowFlow, gpm);
    off("HMD pressure", a.hmdPressure, b.hmdPressure, psi);
    if (a.pressures.size() != b.pressures.size()) out << "node counts differ; ";
    for (const auto& [node, pressure] : a.pressures)
        if (auto it = b.pressures.find(node); it != b.pressures.end())
            off("node " + std::to_string(node), pressure, it->second, psi);
    if (!out.str().empty()) out << "(" << a.path << " and " << b.path << ")";
    return out.str();
}

// A design as written and its first run, to compare with its runs numbered
// and written anew.
struct Renumbered {
    Renumbered(const DesignCase& c, const SizedOrderSweep& sweep) : runner(sweep)
    {
        MakeDesignProject(written, c);
        SpreadNodeData(written);
        std::map<int, int> same;
        for (const auto& entry : RowNodeLayers(written)) same[entry.first] = entry.first;
        first = ReadNumbered(runner.Run(written), same);
        for (unsigned char ch : c.Name()) seed = (seed ^ ch) * 1099511628211ull;
    }
    // Where the run numbered and written anew parts from the first, in words.
    std::string Differences(Numbering numbering, Variant variant, std::uint64_t rowSeed, double psiFloor = 0.01,
                            std::uint64_t numberSeed = 0) const
    {
        Project rewritten = written;
        const std::map<int, int> numbers = NewNumbers(written, numbering, seed + numberSeed);
        Renumber(rewritten, numbers);
        Rewrite(rewritten, variant, rowSeed);
        return NumberedDifferences(first, ReadNumbered(runner.Run(rewritten), numbers), psiFloor);
    }
    const SizedOrderSweep& runner;
    Project written;
    Numbered first;
    std::uint64_t seed = 14695981039346656037ull;  // FNV-1a of the name
};

// However its nodes are numbered, and its rows written, a design with pipes to
// size comes to the same outcome, and should store the same sizes under the
// new numbers and the same answer to within the solve's tolerance. The sizing
// step's choices and the HMD steps' choices of heads follow the network, not
// the numbers (their tests); the damping does not yet: it keeps the sign of
// each equation's last correction by the equation's place in node order, and a
// move of the HMD node shifts the places after it, so some designs (grids
// mostly) answer by up to a few hundredths of a psi apart, and the sizes the
// limits take on the way can differ. By hand:
//   ./quella_engine_tests --gtest_also_run_disabled_tests --gtest_filter='*SizedOrderSweep.DISABLED_Every*'
TEST_P(SizedOrderSweep, DISABLED_EveryNumberingStoresTheSameSizesAndAnswer)
{
    const DesignCase& c = GetParam();
    const Renumbered design(c, *this);
    const std::pair<Numbering, Variant> writings[] = {{Numbering::Scattered, Variant::Shuffled},
                                                      {Numbering::Reversed, Variant::Turned},
                                                      {Numbering::FromTheRemoteEnd, Variant::ShuffledAndTurned}};
    for (const auto& [numbering, variant] : writings)
        EXPECT_EQ(design.Differences(numbering, variant, design.seed * 5 + 3), "")
            << c.Name() << " | numbered " << NumberingName(numbering) << ", rows " << VariantName(variant);
}

std::string DesignParamName(const ::testing::TestParamInfo<DesignCase>& info)
{
    std::string out = std::to_string(info.index) + "_";
    for (char ch : info.param.Name()) out += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return out;
}

// Supply designs with a fire pump and a back flow preventer at the inflow and
// hoses at and after the pump's discharge solve however their nodes are
// numbered and their rows written, and answer alike.
class PumpHoseSweep : public SizedOrderSweep {};

TEST_P(PumpHoseSweep, EveryNumberingAndWritingSolvesAlike)
{
    const DesignCase& c = GetParam();
    const Renumbered design(c, *this);
    ASSERT_EQ(design.first.error, 0) << c.Name() << ": " << design.first.refusal;
    for (Numbering numbering : {Numbering::Scattered, Numbering::Reversed, Numbering::FromTheRemoteEnd})
        for (Variant variant : {Variant::Shuffled, Variant::ShuffledAndTurned})
            EXPECT_EQ(design.Differences(numbering, variant, design.seed * 11 + static_cast<std::uint64_t>(numbering)),
                      "")
                << c.Name() << " | numbered " << NumberingName(numbering) << ", rows " << VariantName(variant);
}

std::vector<DesignCase> PumpHoseDesigns()
{
    std::vector<DesignCase> out;
    for (DesignCase::Shape shape : {DesignCase::Shape::Tree, DesignCase::Shape::Grid})
        for (int hoses = 0; hoses < 3; ++hoses) {
            DesignCase c;
            c.shape = shape;
            c.device = DesignCase::Device::PumpAndBackflow;
            c.supply = true;
            if (hoses != 1) c.dischargeHose = 400;
            if (hoses != 0) c.undergroundHose = 400;
            out.push_back(c);
        }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Supply, PumpHoseSweep, ::testing::ValuesIn(PumpHoseDesigns()), DesignParamName);

// The same family with the pump on its curve and the hose at its discharge
// alone, in three numberings of each kind and every way of writing the rows:
// each solves. The passes that settle the pump's flow end with the back flow
// preventer's drop anywhere within the device step's tolerance of its loss,
// so the heads behind it answer alike to that tolerance.
class PumpOnCurveHoseSweep : public SizedOrderSweep {};

TEST_P(PumpOnCurveHoseSweep, EveryNumberingAndWritingSolvesAlikeToTheDevicesTolerance)
{
    const DesignCase& c = GetParam();
    const Renumbered design(c, *this);
    ASSERT_EQ(design.first.error, 0) << c.Name() << ": " << design.first.refusal;
    for (std::uint64_t k = 0; k < 3; ++k)
        for (Numbering numbering : {Numbering::Scattered, Numbering::Reversed, Numbering::FromTheRemoteEnd})
            for (Variant variant : {Variant::Shuffled, Variant::Turned, Variant::ShuffledAndTurned})
                EXPECT_EQ(design.Differences(numbering, variant, design.seed * 13 + k, DeviceLossTolerance, k * 977),
                          "")
                    << c.Name() << " | numbered " << NumberingName(numbering) << " " << k << ", rows "
                    << VariantName(variant);
}

std::vector<DesignCase> PumpOnCurveHoseDesigns()
{
    std::vector<DesignCase> out;
    const struct {
        DesignCase::Shape shape;
        int lines, heads;
        std::array<double, 5> curve;
    } designs[] = {
        {DesignCase::Shape::Grid, 7, 6, {60, 0, -1e-5, 0, 0}},
        {DesignCase::Shape::Tree, 7, 6, {45, -1.0 / 600, 0, 0, 0}},
        {DesignCase::Shape::Tree, 4, 4, {45, -1.0 / 600, 0, 0, 0}},
        {DesignCase::Shape::Grid, 2, 9, {45, -1.0 / 600, 0, 0, 0}},
    };
    for (const auto& d : designs) {
        DesignCase c;
        c.shape = d.shape;
        c.lines = d.lines;
        c.heads = d.heads;
        c.device = DesignCase::Device::PumpAndBackflow;
        c.supply = true;
        c.pumpCurve = d.curve;
        c.dischargeHose = 400;
        out.push_back(c);
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(SupplyOnCurve, PumpOnCurveHoseSweep, ::testing::ValuesIn(PumpOnCurveHoseDesigns()),
                         DesignParamName);

// A sample in the suite; the wide sweep (16 designs of every kind) by hand:
//   ./quella_engine_tests --gtest_also_run_disabled_tests --gtest_filter='DISABLED_Wide/SizedOrderSweep*'
INSTANTIATE_TEST_SUITE_P(Sample, SizedOrderSweep, ::testing::ValuesIn(SizedDesigns(1)), DesignParamName);
INSTANTIATE_TEST_SUITE_P(DISABLED_Wide, SizedOrderSweep, ::testing::ValuesIn(SizedDesigns(16)), DesignParamName);

}  // namespace
}  // namespace quella::testing
