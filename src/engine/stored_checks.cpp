#include "engine/stored_checks.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/pump.h"
#include "engine/pump_ends.h"
#include "engine/solver_steps.h"
#include "project/hydraulics.h"
#include "project/pipelibrary.h"

namespace quella {

namespace {

using Kind = StoredTableFault::Kind;

struct Element {
    int k = 0;  // calculation pipe record
    int beg = 0, end = 0;
    const CalcPipeRecord* rec = nullptr;
};

class StoredTables {
public:
    StoredTables(const Project& p, std::span<const std::int16_t> cValues, std::span<const int> sourceRows,
                 const StoredCheckLimits& l)
        : p_(p), cValues_(cValues), sourceRows_(sourceRows), l_(l)
    {
        const int nodes = std::min<int>(p.NodeCount, static_cast<int>(p.NodeTable.size()) - 1);
        for (int i = nodes; i >= 1; --i) node_[p.NodeTable[static_cast<std::size_t>(i)].NodeNumber] = i;
        const int count = std::min<int>(p.CalcPipeCount, static_cast<int>(p.CalcPipes.size()) - 1);
        for (int k = 1; k <= count; ++k) {
            const CalcPipeRecord& r = p.CalcPipes[static_cast<std::size_t>(k)];
            Element e{k, NodeValue(BlankTrimmed(r.BegNode)), NodeValue(BlankTrimmed(r.EndNode)), &r};
            if (e.beg == 0 || e.end == 0) continue;
            if (r.Material == MaterialFirePump && pump_.k == 0) pump_ = e;
            elements_.push_back(e);
        }
        const CalculationRecord& cd = p.CalculationData;
        inflowFlow_ = std::max(std::fabs(cd.DemandFlow), std::fabs(cd.SprinklerFlow + cd.NonSprinklerFlow));
        floor_ = std::max(MinimumImbalanceBound, ImbalanceShareBound * inflowFlow_);
    }

    void Run()
    {
        Pipes();
        Heads();
        Balances();
        Pump();
    }

    std::vector<StoredTableFault> worst;

    // Each library pipe: its stored flow is the one the Hazen-Williams law
    // gives its ends' head difference through its stored diameter, C-value
    // and equivalent length, the water running from the higher head. The ends
    // are known to within the pressure bound, so the flow to within the flows
    // of the head differences that bound leaves; beyond those it may miss by
    // what the engine allows a node's balance (at least 0.1 gpm) or 2% of its
    // own flow, since a flow is worked out one correction before the heads
    // the run ends on.
    void Pipes()
    {
        for (const Element& e : elements_) {
            const StoredTableFault f = PipeCheck(e);
            if (f.kind != Kind::None) Keep(f);
        }
    }

    // The pipes whose check fails, each once.
    std::vector<StoredTableFault> PipeFaults() const
    {
        std::vector<StoredTableFault> out;
        for (const Element& e : elements_) {
            const StoredTableFault f = PipeCheck(e);
            if (f.kind != Kind::None && !(f.share <= 1)) out.push_back(f);
        }
        return out;
    }

private:
    const NodeRecord* Node(int number) const
    {
        auto it = node_.find(number);
        return it == node_.end() ? nullptr : &p_.NodeTable[static_cast<std::size_t>(it->second)];
    }
    double Head(const NodeRecord* n) const { return n ? n->Pressure + ElevationHeadPerFoot * n->Elevation : 0.0; }
    // psi: a node's pressure is known to within the tolerance, a pipe's two
    // ends and the flow worked one correction earlier each add one.
    double PressureBound() const { return ImbalanceToleranceFactor * 2 * l_.pressureTolerance + HoldAcceptance; }

    void Keep(const StoredTableFault& f)
    {
        auto it = std::find_if(worst.begin(), worst.end(), [&](const StoredTableFault& w) { return w.kind == f.kind; });
        // A figure that is no number is past any bound.
        const double share = std::isnan(f.share) ? HUGE_VAL : f.share;
        StoredTableFault kept = f;
        kept.share = share;
        if (it == worst.end())
            worst.push_back(kept);
        else if (share > it->share)
            *it = kept;
    }

    double CValue(const CalcPipeRecord& r) const
    {
        if (r.CValue != 0) return r.CValue;
        return r.Material >= 0 && r.Material < static_cast<int>(cValues_.size())
                   ? cValues_[static_cast<std::size_t>(r.Material)]
                   : 0.0;
    }

    // A library pipe's check; Kind::None for an element that is no such pipe.
    StoredTableFault PipeCheck(const Element& e) const
    {
        const CalcPipeRecord& r = *e.rec;
        if (!PipeLibrary::IsMaterial(r.Material)) return {};
        const double c = CValue(r);
        if (!(r.InsideDiameter > 0) || !(c > 0) || !(r.TotalLength > 0)) return {};
        const double q = std::fabs(r.FlowRate);
        const double loss = HazenWilliamsLoss(q, r.InsideDiameter, c, r.TotalLength);
        const double drop = Head(Node(e.beg)) - Head(Node(e.end));
        const double g = HazenWilliamsConductancePerFoot(c, r.InsideDiameter) / r.TotalLength;
        auto flowAt = [g](double dp) {
            return std::copysign(std::pow(g * std::fabs(dp), 1 / HazenWilliamsFlowPower), dp);
        };
        const double low = flowAt(drop - PressureBound()), high = flowAt(drop + PressureBound());
        const double outside = std::max({low - r.FlowRate, r.FlowRate - high, 0.0});
        StoredTableFault f;
        f.kind = Kind::PipeLoss;
        f.begNode = e.beg;
        f.endNode = e.end;
        f.flow = r.FlowRate;
        f.found = drop;
        f.expected = r.FlowRate < 0 ? -loss : loss;
        f.bound = std::max({MinimumImbalanceBound, ImbalanceShareBound * q,
                            ImbalanceToleranceFactor * l_.pressureTolerance * Slope(e)});
        f.share = outside / f.bound;
        return f;
    }

    // Each open head: its flow is K √p at its stored pressure, and in Demand
    // it has the minimum pressure and the density the run was held to.
    void Heads()
    {
        const int nodes = std::min<int>(p_.NodeCount, static_cast<int>(p_.NodeTable.size()) - 1);
        for (int i = 1; i <= nodes; ++i) {
            const NodeRecord& n = p_.NodeTable[static_cast<std::size_t>(i)];
            if (!(n.KFactor > 0) || !(n.Pressure > 0)) continue;
            const double pressureBound = ImbalanceToleranceFactor * l_.pressureTolerance + HoldAcceptance;
            StoredTableFault f;
            f.kind = Kind::HeadFlow;
            f.node = n.NodeNumber;
            f.found = n.SprinklerFlow;
            f.expected = SprinklerFlow(n.KFactor, n.Pressure);
            f.flow = n.Pressure;
            f.bound = SprinklerFlowSlope(n.KFactor, n.Pressure) * pressureBound;
            f.share = std::fabs(f.found - f.expected) / f.bound;
            Keep(f);
            if (!l_.demand) continue;
            if (l_.minimumPressure > 0) {
                StoredTableFault m;
                m.kind = Kind::HeadPressure;
                m.node = n.NodeNumber;
                m.found = n.Pressure;
                m.expected = l_.minimumPressure;
                m.bound = pressureBound;
                m.share = std::max(0.0, m.expected - m.found) / m.bound;
                Keep(m);
            }
            if (l_.density > 0 && n.Area > 0) {
                StoredTableFault d;
                d.kind = Kind::HeadDensity;
                d.node = n.NodeNumber;
                d.found = n.SprinklerFlow / n.Area;
                d.expected = l_.density;
                d.bound = DensityAcceptance;
                d.share = std::max(0.0, d.expected - d.found) / d.bound;
                Keep(d);
            }
        }
    }

    // How fast an element's flow changes with the head across it, gpm/psi; a
    // fire pump, an open link, leaves its nodes to their other elements.
    double Slope(const Element& e) const
    {
        const CalcPipeRecord& r = *e.rec;
        const double q = std::fabs(r.FlowRate);
        double dp = 0;
        if (PipeLibrary::IsMaterial(r.Material)) {
            const double c = CValue(r);
            if (r.InsideDiameter > 0 && c > 0 && r.TotalLength > 0)
                dp = HazenWilliamsLoss(q, r.InsideDiameter, c, r.TotalLength);
        } else if (r.Material != MaterialFirePump) {
            dp = std::fabs(Node(e.beg) && Node(e.end) ? Node(e.beg)->Pressure - Node(e.end)->Pressure : 0.0);
        }
        return dp > 0 ? q / (HazenWilliamsFlowPower * dp) : 0.0;
    }

    // Every node but a source: what arrives is what leaves and what it gives
    // off, each element's stored flow counted once, a pump's like any other.
    void Balances()
    {
        std::unordered_map<int, double> balance, slope;
        for (const Element& e : elements_) {
            balance[e.beg] += e.rec->FlowRate;
            balance[e.end] -= e.rec->FlowRate;
            const double g = Slope(e);
            slope[e.beg] += g;
            slope[e.end] += g;
        }
        const int nodes = std::min<int>(p_.NodeCount, static_cast<int>(p_.NodeTable.size()) - 1);
        for (int i = 1; i <= nodes; ++i) {
            const NodeRecord& n = p_.NodeTable[static_cast<std::size_t>(i)];
            if (std::find(l_.sources.begin(), l_.sources.end(), n.NodeNumber) != l_.sources.end()) continue;
            if (Node(n.NodeNumber) != &n) continue;  // a number listed twice is judged once
            double d = slope[n.NodeNumber];
            if (n.KFactor > 0 && n.Pressure > 0) d += SprinklerFlowSlope(n.KFactor, n.Pressure);
            StoredTableFault f;
            f.kind = Kind::Balance;
            f.node = n.NodeNumber;
            f.found = balance[n.NodeNumber] + n.SprinklerFlow + n.NonSprinklerFlow;
            f.expected = 0;
            f.bound = std::max(floor_, ImbalanceToleranceFactor * l_.pressureTolerance * d);
            f.share = std::fabs(f.found) / f.bound;
            Keep(f);
        }
    }

    // The fire pump: its discharge stands above its suction by its boost, on
    // its curve at the flow through it. Its suction end is the one the inflow
    // reaches without passing it.
    void Pump()
    {
        if (pump_.k == 0) return;
        ElementEnds ends;
        int pumpPlace = -1;
        for (const Element& e : elements_) {
            if (e.k == pump_.k && pumpPlace < 0) pumpPlace = static_cast<int>(ends.size());
            ends.emplace_back(e.beg, e.end);
        }
        const std::optional<PumpEnds> pumpEnds = PumpEndsFrom(ends, pumpPlace, InflowNodeNumber);
        if (!pumpEnds) return;  // not between a suction and a discharge side
        const int suction = pumpEnds->suction, discharge = pumpEnds->discharge;
        const CalcPipeRecord& r = *pump_.rec;
        const double q = std::fabs(r.FlowRate);
        StoredTableFault f;
        f.kind = Kind::PumpBoost;
        f.begNode = suction;
        f.endNode = discharge;
        f.flow = q;
        const NodeRecord* s = Node(suction);
        const NodeRecord* d = Node(discharge);
        f.found = (d ? d->Pressure : 0.0) - (s ? s->Pressure : 0.0);
        const int row =
            pump_.k < static_cast<int>(sourceRows_.size()) ? sourceRows_[static_cast<std::size_t>(pump_.k)] : 0;
        const bool curve = row > 0 && row < static_cast<int>(p_.CalcPipeRows.size()) &&
                           p_.CalcPipeRows[static_cast<std::size_t>(row)].MeterLoss == PumpCurveMarker;
        double spread = 0;
        if (curve) {
            const auto& c = p_.CalculationData.PumpCoefficients;
            auto boost = [&](double flow) { return std::clamp(PumpCurvePressure(c, flow), 0.0, MaxPumpBoost); };
            f.expected = boost(q);
            spread = std::max(std::fabs(boost(q + PumpFlowSettled) - f.expected),
                              std::fabs(boost(std::max(0.0, q - PumpFlowSettled)) - f.expected));
        } else {
            f.expected = r.DeviceLoss;
        }
        f.bound = PressureBound() + spread;
        f.share = std::fabs(f.found - f.expected) / f.bound;
        Keep(f);
    }

    const Project& p_;
    std::span<const std::int16_t> cValues_;
    std::span<const int> sourceRows_;
    const StoredCheckLimits& l_;
    std::unordered_map<int, int> node_;
    std::vector<Element> elements_;
    Element pump_;
    double inflowFlow_ = 0, floor_ = 0;
};

}  // namespace

namespace {

// Decimals past which a figure shown says no more.
constexpr int MostShownDecimals = 6;

// Two figures compared, each as shown, to the fewest decimals from `least` on
// at which their sizes differ and neither that is not zero shows as zero (a
// sign alone does not tell two sizes apart).
std::pair<std::string, std::string> Compared(const std::function<std::string(double, int)>& show, double a, double b,
                                             int least)
{
    auto zero = [](const std::string& text) { return text.find_first_of("123456789") == std::string::npos; };
    auto says = [&](int decimals) {
        const std::string x = show(std::fabs(a), decimals), y = show(std::fabs(b), decimals);
        return x != y && !(a != 0 && zero(x)) && !(b != 0 && zero(y));
    };
    int decimals = least;
    while (decimals < MostShownDecimals && !says(decimals)) ++decimals;
    return {show(a, decimals), show(b, decimals)};
}

}  // namespace

std::string StoredTableFaultText(const StoredTableFault& f, const StoredFaultWords& w)
{
    const std::string head = w.hose ? "hose" : "sprinkler";
    const std::string between = "between nodes " + w.node(f.begNode) + " and " + w.node(f.endNode);
    auto pressures = [&](double a, double b) { return Compared(w.pressure, a, b, 2); };
    auto flows = [&](double a, double b) { return Compared(w.flow, a, b, 2); };
    auto pressure = [&](double a) { return w.pressure(a, 2); };
    auto flow = [&](double a) { return w.flow(a, 2); };
    switch (f.kind) {
    case Kind::None: return {};
    case Kind::PipeLoss: {
        const auto [drop, loss] = pressures(std::fabs(f.found), std::fabs(f.expected));
        return "The calculated pressures do not fit the pipe " + between + ": their heads differ by " + drop +
               " where its calculated flow of " + flow(std::fabs(f.flow)) + " loses " + loss + ".";
    }
    case Kind::HeadFlow: {
        const auto [found, expected] = flows(f.found, f.expected);
        return "The calculated flow of the " + head + " at node " + w.node(f.node) + " is " + found + ", not the " +
               expected + " its K-factor gives at its pressure of " + pressure(f.flow) + ".";
    }
    case Kind::Balance: return FlowBalanceFaultText(w.node(f.node), f.found, f.bound, w);
    case Kind::PumpBoost: {
        const auto [found, expected] = pressures(f.found, f.expected);
        return "The calculated boost of the fire pump " + between + " is " + found + ", not the " + expected +
               " it gives at its calculated flow of " + flow(f.flow) + ".";
    }
    case Kind::HeadPressure: {
        const auto [found, expected] = pressures(f.found, f.expected);
        return "The calculated pressure at the " + head + " at node " + w.node(f.node) + " is " + found +
               ", below the minimum pressure of " + expected + ".";
    }
    case Kind::HeadDensity: {
        const auto [found, expected] = Compared(w.density, f.found, f.expected, 4);
        return "The " + head + " at node " + w.node(f.node) + " delivers " + found + ", below the design density of " +
               expected + ".";
    }
    }
    return {};
}

std::string FlowBalanceFaultText(const std::string& node, double imbalance, double bound, const StoredFaultWords& w)
{
    const auto [found, most] = Compared(w.flow, imbalance, bound, 2);
    return "The calculated flows do not balance: at node " + node + " they differ by " + found + ", more than the " +
           most + " a solution may leave there.";
}

std::string DeviceDropFaultText(const std::string& device, const std::string& between, double drop, double loss,
                                const StoredFaultWords& w)
{
    const auto [found, given] = Compared(w.pressure, drop, loss, 2);
    return "The calculated pressure drop across the " + device + " " + between + " is " + found +
           ", not its given loss of " + given + ".";
}

StoredCheckLimits StoredCheckLimitsOf(const Project& project, const SolverSettings& settings)
{
    StoredCheckLimits l;
    l.pressureTolerance = settings.ConvergenceTolerance;
    l.demand = settings.SolveMode == DemandMode;
    l.minimumPressure = project.CalculationData.MinHMDPressure;
    // The density the solve judges its heads by.
    l.density = l.demand ? GetDesignDensity(project, 0) : 0.0;
    l.sources = {InflowNodeNumber, 0, 0};
    if (settings.SolveMode == SupplyMode) {
        l.sources[1] = settings.SolverInflowNodes[1];
        l.sources[2] = settings.SolverInflowNodes[2];
    }
    return l;
}

std::vector<StoredTableFault> WorstStoredTableChecks(const Project& project, const EngineTables& tables,
                                                     const StoredCheckLimits& limits)
{
    StoredTables t(project, tables.MaterialCValues, tables.CalcPipeSourceRows, limits);
    t.Run();
    return t.worst;
}

std::vector<StoredTableFault> StoredPipeFaults(const Project& project, std::span<const std::int16_t> cValues,
                                               const StoredCheckLimits& limits)
{
    return StoredTables(project, cValues, {}, limits).PipeFaults();
}

StoredTableFault FirstStoredTableFault(const Project& project, const EngineTables& tables,
                                       const StoredCheckLimits& limits)
{
    StoredTableFault first;
    for (const StoredTableFault& f : WorstStoredTableChecks(project, tables, limits))
        if (f.share > 1 && (first.kind == Kind::None || f.kind < first.kind)) first = f;
    return first;
}

}  // namespace quella
