// Result records of the pipe sections: one per element, in the direction of the
// solved flow, grouped by upstream node, with the supply side of a fire pump
// shown ahead of the pump's boost.
#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "engine/tables_internal.h"

namespace quella {

namespace {

bool BothBlank(const CalcPipeRecord& r) { return BlankTrimmed(r.BegNode).empty() && BlankTrimmed(r.EndNode).empty(); }

}  // namespace

void Engine::BuildPipeSectionResults(int pumpIndex)
{
    Project& pj = project_;
    CalculationRecord& cd = pj.CalculationData;
    auto& recs = pj.PipeResults;
    if (recs.size() < std::size_t(MaxPipes) + 2) recs.resize(std::size_t(MaxPipes) + 2);
    auto& texts = tables_.ResultMaterialTexts;
    texts.assign(recs.size(), std::string());
    // Every slot starts empty, so that no field of an earlier network shows
    // through a device's record or past the last record.
    std::fill(recs.begin(), recs.end(), PipeResultRecord{});
    tables_.PumpBoostUsed = 0;
    tables_.PumpNodePair = {0, 0, 0};

    const std::int16_t real = pj.RealFirstInflowNodeNumber;
    auto shown = [real](int v) { return static_cast<std::int16_t>(v == InflowNodeNumber ? real : v); };
    const int limit = std::min<int>(MaxPipes, static_cast<int>(pj.CalcPipes.size()) - 1);
    const int count = std::min<int>(pj.CalcPipeCount, limit);
    const auto& list = tables_.PumpPathList;
    const double boost = pumpIndex != 0 ? pj.CalcPipes[pumpIndex].DeviceLoss : 0.0;

    // Path positions: elements before the first 0, the pump anywhere in the list.
    std::vector<int> pathPos(std::size_t(limit) + 1, 0);
    if (pumpIndex != 0) {
        int i = 1;
        for (; i <= MaxPipes && i < int(list.size()) && list[i] != 0; ++i)
            if (list[i] <= limit && pathPos[list[i]] == 0) pathPos[list[i]] = i;
        for (int k = 1; k <= MaxPipes && k < int(list.size()); ++k)
            if (list[k] != 0 && list[k] <= limit && pj.CalcPipes[list[k]].Material == MaterialFirePump &&
                pathPos[list[k]] == 0)
                pathPos[list[k]] = k;
    }
    // The node numbers as the table build read them; nodes by number.
    EnsureCalcPipeNumbers();
    const auto& begNumbers = tables_.CalcPipeBegNumbers;
    const auto& endNumbers = tables_.CalcPipeEndNumbers;
    auto numberAt = [&](const std::vector<std::int16_t>& v, int q) {
        return q < int(v.size()) ? int(v[std::size_t(q)]) : 0;
    };
    const int nodes = std::min<int>(pj.NodeCount, int(pj.NodeTable.size()) - 1);
    std::unordered_map<int, int> nodeIndex;
    for (int k = nodes; k >= 1; --k) nodeIndex[pj.NodeTable[k].NodeNumber] = k;
    auto nodeByNumber = [&](int number) -> const NodeRecord* {
        auto it = nodeIndex.find(number);
        return it == nodeIndex.end() ? nullptr : &pj.NodeTable[std::size_t(it->second)];
    };
    auto valueOf = [&](const CalcPipeRecord& o, bool begin) {
        const int q = int(&o - pj.CalcPipes.data());
        return numberAt(begin ? begNumbers : endNumbers, q);
    };
    const NodeRecord empty{};
    std::vector<int> suctionNodes;

    // Each element is recorded at its upstream node, the nodes in table order and
    // the elements of a node in their own order.
    // The pump's record runs from its suction end to its discharge end: the
    // sign of a near-open link's solved flow is round-off.
    const int suctionEnd = tables_.PumpSuctionNode, dischargeEnd = tables_.PumpDischargeNode;
    const bool pumpEndsKnown = pumpIndex != 0 && suctionEnd != 0 && dischargeEnd != 0;
    // The solve joins the pump's ends by a near-open link, which itself loses
    // a little at a large flow. In Demand, where the supply side only follows
    // the pump, that side is lowered by the link's loss too, so that the pump
    // adds its boost and loses nothing. In Supply, where the supply pressure is
    // given, the solve held it higher by the loss of the run's last pass, and
    // the side is lowered by that; the run passes again while the link loses
    // more than the tolerance beyond it.
    double lowering = boost;
    tables_.PumpLinkLoss = 0;
    if (pumpEndsKnown) {
        const NodeRecord* s = nodeByNumber(suctionEnd);
        const NodeRecord* d = nodeByNumber(dischargeEnd);
        if (s && d) tables_.PumpLinkLoss = s->Pressure - d->Pressure;
        lowering += solver_.settings.SolveMode == DemandMode ? tables_.PumpLinkLoss : solver_.PumpLinkLoss;
    }
    auto forward = [&](int k) {
        if (k == pumpIndex && pumpEndsKnown) return numberAt(begNumbers, k) == suctionEnd;
        return pj.CalcPipes[k].FlowRate >= 0;
    };
    std::unordered_map<int, std::vector<int>> leaving;
    for (int k = 1; k <= count; ++k)
        leaving[forward(k) ? numberAt(begNumbers, k) : numberAt(endNumbers, k)].push_back(k);
    int r = 1;
    for (int j = 1; j <= nodes; ++j) {
        const NodeRecord& node = pj.NodeTable[j];
        auto own = leaving.find(node.NodeNumber);
        if (own == leaving.end()) continue;
        for (const int k : own->second) {
            if (r > MaxPipes) break;
            CalcPipeRecord& e = pj.CalcPipes[k];
            const int b = numberAt(begNumbers, k), en = numberAt(endNumbers, k);
            const int from = forward(k) ? b : en;
            const int to = forward(k) ? en : b;
            const NodeRecord& up = node;
            const NodeRecord* downFound = nodeByNumber(to);
            const NodeRecord& down = downFound ? *downFound : empty;
            PipeResultRecord& rec = recs[r];
            texts[r] = e.MaterialDescription;
            rec.ResultBegNode = shown(from);
            rec.ResultEndNode = shown(to);
            rec.ResultBegElevation = up.Elevation;
            rec.ResultEndElevation = down.Elevation;
            rec.ResultBegPressure = up.Pressure;
            rec.ResultEndPressure = down.Pressure;
            rec.ResultFlowRate = std::fabs(e.FlowRate);
            rec.ResultVelocity = std::fabs(e.Velocity);
            if (rec.ResultBegElevation > rec.ResultEndElevation)
                rec.ResultElevationPressure = -e.ElevationPressure;
            else if (rec.ResultBegElevation < rec.ResultEndElevation)
                rec.ResultElevationPressure = e.ElevationPressure;
            else
                rec.ResultElevationPressure = 0;
            rec.ResultVelocityPressure = e.VelocityPressure;
            if (IsDeviceMaterial(e.Material)) {
                rec.ResultDeviceLoss = e.DeviceLoss;
                rec.ResultKind = 2;
            } else {
                rec.ResultBegKFactor = up.KFactor;
                rec.ResultEndKFactor = down.KFactor;
                rec.ResultBegSprinklerFlow = up.SprinklerFlow;
                rec.ResultEndSprinklerFlow = down.SprinklerFlow;
                rec.ResultNominalDiameter = e.NominalDiameter;
                rec.ResultInsideDiameter = e.InsideDiameter;
                rec.ResultCValue = e.CValue;
                if (rec.ResultCValue == 0 && e.Material >= 1 && e.Material <= LibraryMaterials)
                    rec.ResultCValue = tables_.MaterialCValues[e.Material];
                rec.ResultFrictionLossPerFoot = e.FrictionLossPerFoot;
                rec.ResultStdFittings = e.StdFittings;
                rec.ResultPipeType = e.PipeType;
                rec.ResultLength = e.Length;
                rec.ResultFittingLength = e.TotalLength - e.Length;
                rec.ResultTotalLength = rec.ResultLength + rec.ResultFittingLength;
                rec.ResultFrictionLoss = e.FrictionLossPerFoot * e.TotalLength;
                rec.ResultKind = 1;
                rec.ResultBegNonSprinklerFlow = up.NonSprinklerFlow;
                rec.ResultEndNonSprinklerFlow = down.NonSprinklerFlow;
            }

            const int i = pathPos[k];
            if (i != 0 && k != pumpIndex && e.Material != MaterialFirePump) {
                rec.ResultBegPressure -= lowering;
                rec.ResultEndPressure -= lowering;
                tables_.PumpBoostUsed = boost;
                suctionNodes.push_back(from);
                suctionNodes.push_back(to);
            } else if (i != 0 && e.Material == MaterialFirePump) {
                rec.ResultBegPressure = rec.ResultEndPressure - e.DeviceLoss;
                const int before = list[i - 1];
                const int after = i + 1 < int(list.size()) ? list[i + 1] : 0;
                int neighbour = 0;
                if (after == 0 && before != 0)
                    neighbour = before;
                else if (before == 0)
                    neighbour = after;
                int d = 0;
                bool velocityFound = false;
                if (b == InflowNodeNumber || en == InflowNodeNumber) d = b == InflowNodeNumber ? en : b;
                if (k == pumpIndex && pumpEndsKnown) {
                    // What passes the pump, by the balance beside it; at the
                    // inflow node with the speeds of the pipes it feeds.
                    double velocity = 0;
                    rec.ResultFlowRate = PumpThroughFlow(k, &velocity);
                    if (d != 0) {
                        rec.ResultVelocity = velocity;
                        velocityFound = true;
                    }
                } else if (d != 0) {
                    double flow = 0, velocity = 0;
                    for (int q = 1; q <= limit; ++q) {
                        const CalcPipeRecord& o = pj.CalcPipes[q];
                        if (BothBlank(o)) break;
                        if (q == k || (valueOf(o, true) != d && valueOf(o, false) != d)) continue;
                        flow += std::fabs(o.FlowRate);
                        velocity += std::fabs(o.Velocity);
                    }
                    rec.ResultFlowRate = flow;
                    rec.ResultVelocity = velocity;
                    velocityFound = true;
                } else if (neighbour != 0 && i > 1) {
                    const CalcPipeRecord& g = pj.CalcPipes[neighbour];
                    rec.ResultFlowRate = std::fabs(g.FlowRate);
                    int shared = 0;
                    const int gb = shown(valueOf(g, true)), ge = shown(valueOf(g, false));
                    if (gb == rec.ResultBegNode || gb == rec.ResultEndNode)
                        shared = valueOf(g, true);
                    else if (ge == rec.ResultBegNode || ge == rec.ResultEndNode)
                        shared = valueOf(g, false);
                    if (shared != 0)
                        if (const NodeRecord* n = nodeByNumber(shared)) rec.ResultFlowRate -= n->NonSprinklerFlow;
                } else {
                    rec.ResultFlowRate = cd.DemandFlow;
                    for (int q = 1; q <= limit; ++q) {
                        const CalcPipeRecord& o = pj.CalcPipes[q];
                        if (valueOf(o, true) == InflowNodeNumber || valueOf(o, false) == InflowNodeNumber) {
                            rec.ResultFlowRate = std::fabs(o.FlowRate);
                            break;
                        }
                    }
                }
                // Without a velocity of its own the pump's record keeps the
                // solver's velocity in the device. The element keeps the
                // direction the water takes through it.
                e.FlowRate = from == b ? rec.ResultFlowRate : -rec.ResultFlowRate;
                if (velocityFound) e.Velocity = rec.ResultVelocity;
                auto& pair = tables_.PumpNodePair;
                pair = {0, 0, 0};
                if (k == pumpIndex && pumpEndsKnown) {
                    pair[1] = static_cast<std::int16_t>(dischargeEnd);
                    pair[2] = static_cast<std::int16_t>(suctionEnd == InflowNodeNumber ? 0 : suctionEnd);
                } else if (i == 1) {
                    pair[1] = static_cast<std::int16_t>(d);
                } else {
                    const CalcPipeRecord& prev = pj.CalcPipes[before];
                    if (!(e.BegNode == prev.BegNode) && !(e.BegNode == prev.EndNode)) {
                        pair[1] = static_cast<std::int16_t>(b);
                        pair[2] = static_cast<std::int16_t>(en);
                    } else {
                        pair[1] = static_cast<std::int16_t>(en);
                        pair[2] = static_cast<std::int16_t>(b);
                    }
                }
                if (k == pumpIndex && pumpEndsKnown)
                    suctionNodes.push_back(suctionEnd);
                else if (i == 1)
                    suctionNodes.push_back(b == d ? en : b);
            }
            ++r;
        }
    }

    // The pressure and flow at the system inflow, ahead of any pump. A hose at
    // the inflow node takes its water from the supply as well: the supply gives
    // it as it would through a short pipe on.
    const NodeRecord* inflowNode = nodeByNumber(InflowNodeNumber);
    const double inflowHose = inflowNode && inflowNode->NonSprinklerFlow > 0 ? inflowNode->NonSprinklerFlow : 0.0;
    const int records = std::min<int>(cd.UniquePipeSectionCount, r - 1);
    bool inflowFound = false;
    for (int q = 1; q <= records; ++q) {
        const PipeResultRecord& rec = recs[q];
        if (rec.ResultBegNode == 0 || rec.ResultEndNode == 0) continue;
        auto isInflow = [real](int v) { return v == InflowNodeNumber || v == real; };
        if (!isInflow(rec.ResultBegNode) && !isInflow(rec.ResultEndNode)) continue;
        cd.RequiredResidualPressure = isInflow(rec.ResultBegNode) ? rec.ResultBegPressure : rec.ResultEndPressure;
        cd.DemandFlow = rec.ResultFlowRate + inflowHose;
        pj.SystemData.CalculatedResidualPressure = static_cast<float>(cd.RequiredResidualPressure);
        pj.SystemData.CalculatedFlowRate = static_cast<float>(cd.DemandFlow);
        inflowFound = true;
    }
    if (inflowFound && links_.projectData.IsOpen())
        links_.projectData.ShowCalculatedDemand(cd.RequiredResidualPressure, cd.DemandFlow);

    if (pumpIndex != 0 && tables_.PumpBoostUsed == 0 && pj.CalcPipes[pumpIndex].DeviceLoss != PumpCurveMarker)
        tables_.PumpBoostUsed = pj.CalcPipes[pumpIndex].DeviceLoss;

    // The node table shows the supply side as the records do, so that the pipe
    // rows, the Solution tab and the report agree.
    if (pumpIndex != 0 && boost != 0) {
        std::sort(suctionNodes.begin(), suctionNodes.end());
        suctionNodes.erase(std::unique(suctionNodes.begin(), suctionNodes.end()), suctionNodes.end());
        const int dischargeNode = tables_.PumpNodePair[1];
        for (int number : suctionNodes) {
            if (number == dischargeNode || number == 0) continue;
            for (int k = 1; k <= pj.NodeCount && k < int(pj.NodeTable.size()); ++k) {
                NodeRecord& n = pj.NodeTable[k];
                if (n.NodeNumber != number) continue;
                n.Pressure -= lowering;
                n.HeadPressure -= lowering;
            }
        }
    }
}

}  // namespace quella
