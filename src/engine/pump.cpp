// The fire pump's suction path and the flow that enters the pump.
#include "engine/pump.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/pump_ends.h"
#include "engine/tables_internal.h"
#include "project/numbers.h"

namespace quella {

namespace {

// A record with both nodes blank ends the used part of CalcPipes: the walks below break at the
// first one, so records behind such a gap take no part in them.
bool BothBlank(const CalcPipeRecord& r) { return BlankTrimmed(r.BegNode).empty() && BlankTrimmed(r.EndNode).empty(); }

// Places count from 1, so the last usable one is size() - 1. An empty table gives -1, and the
// loops that start at 1 then do nothing.
int PipeLimit(const Project& pj) { return std::min<int>(MaxPipes, static_cast<int>(pj.CalcPipes.size()) - 1); }

// The pointer goes into NodeTable itself, so it holds only until that table is resized; null means
// that no node has the number.
const NodeRecord* FindNode(const Project& pj, int number)
{
    for (int k = 1; k <= pj.NodeCount && k < int(pj.NodeTable.size()); ++k)
        if (pj.NodeTable[k].NodeNumber == number) return &pj.NodeTable[k];
    return nullptr;
}

}  // namespace

// One pass over all rows, without stopping at the first pump, because a later row can still change
// the answer. Constant boosts of 40 and then 55 give 55; if a further pump row holds
// PumpCurveMarker, onCurve is set and the boost comes out as 0.
RowPump FindRowPump(const Project& project)
{
    RowPump pump;
    float boost = 0;
    const int rows = std::min<int>(MaxPipes, static_cast<int>(project.CalcPipeRows.size()) - 1);
    for (int i = 1; i <= rows; ++i) {
        const CalcPipeRow& r = project.CalcPipeRows[static_cast<std::size_t>(i)];
        if (Trim(r.BegNode).empty() || Trim(r.EndNode).empty() || r.Material != MaterialFirePump) continue;
        pump.met = true;
        if (r.MeterLoss == PumpCurveMarker)
            pump.onCurve = true;
        else
            boost = r.MeterLoss;
    }
    pump.constantBoost = pump.met && !pump.onCurve ? boost : 0.0f;
    return pump;
}

// Works in two stages. A level-by-level walk from the inflow node fills PumpPathList and guesses
// the pump's ends; then PumpEndsFrom, where it can tell the ends apart, replaces that guess, the
// list and the sprinkler finding. PumpInflow, PumpThroughFlow and the pump pass rely on the nodes
// and the error flag set here, so this has to run before them.
void Engine::TracePumpSuctionPath()
{
    Project& pj = project_;
    auto& list = tables_.PumpPathList;
    // Index 0 is unused and places 1 to MaxPipes hold element numbers; the extra place at the end
    // leaves room for a closing 0, since readers stop at the first 0.
    if (list.size() < std::size_t(MaxPipes) + 2) list.resize(std::size_t(MaxPipes) + 2, 0);
    const int limit = PipeLimit(pj);
    bool hasPump = false;
    for (int p = 1; p <= limit && !hasPump; ++p) hasPump = pj.CalcPipes[p].Material == MaterialFirePump;
    // Reset before the early return: with no pump the suction node stays 0, which makes PumpInflow
    // answer with no value.
    tables_.PumpSuctionNode = tables_.PumpDischargeNode = 0;
    if (!hasPump) return;
    std::fill(list.begin() + 1, list.end(), std::int16_t{0});

    // The inflow node as the calculation pipes write it.
    std::string inflowText;
    const int rows = RowLimit(pj);
    for (int i = 1; i <= rows; ++i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (Trim(c.BegNode).empty() && Trim(c.EndNode).empty()) continue;  // an inactive row
        if (c.BegIsInflow == 1) {
            inflowText = Trim(c.BegNode);
            break;
        }
        if (c.EndIsInflow == 1) {
            inflowText = Trim(c.EndNode);
            break;
        }
    }
    // The row's text is turned into a number only if a pipe record carries the same text.
    // Otherwise inflow stays 0 and the walk below never starts.
    int inflow = 0;
    for (int p = 1; p <= limit && inflow == 0 && !inflowText.empty(); ++p) {
        const CalcPipeRecord& r = pj.CalcPipes[p];
        if (BlankTrimmed(r.BegNode) == inflowText)
            inflow = NodeValue(BlankTrimmed(r.BegNode));
        else if (BlankTrimmed(r.EndNode) == inflowText)
            inflow = NodeValue(BlankTrimmed(r.EndNode));
    }

    // Node numbers with a nonzero K-factor at either end of a row; a node may be entered more than
    // once, which does no harm to the lookup.
    std::vector<int> heads;
    for (int i = 1; i <= rows; ++i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (c.BegNode.empty() || c.EndNode.empty()) continue;
        if (c.BegKFactor != 0) heads.push_back(NodeValue(Trim(c.BegNode)));
        if (c.EndKFactor != 0) heads.push_back(NodeValue(Trim(c.EndNode)));
    }
    auto isHead = [&](int node) { return std::find(heads.begin(), heads.end(), node) != heads.end(); };

    // Holding the inflow from the start makes the size before each push the list place: the first
    // pipe passed finds size 1 and goes to list[1].
    std::vector<int> reached{inflow};
    std::vector<int> frontier;
    if (inflow != 0) frontier.push_back(inflow);
    std::vector<FixedText<6>> suction, discharge;
    bool pumpMet = false, sprinklerUpstream = false;
    int walkSuction = 0, walkDischarge = 0;  // the pump's ends as the walk met them
    auto contains = [](const std::vector<FixedText<6>>& set, const FixedText<6>& t) {
        return std::find(set.begin(), set.end(), t) != set.end();
    };

    // Each round handles the nodes found in the round before. A node enters reached only once, so
    // the walk also ends in looped networks.
    while (!frontier.empty()) {
        const std::size_t levelStart = reached.size();
        for (int f : frontier) {
            for (int p = 1; p <= limit; ++p) {
                const CalcPipeRecord& r = pj.CalcPipes[p];
                if (BothBlank(r)) break;
                const int b = NodeValue(BlankTrimmed(r.BegNode)), e = NodeValue(BlankTrimmed(r.EndNode));
                for (int side = 0; side < 2; ++side) {
                    if ((side == 0 ? b : e) != f) continue;
                    const int far = side == 0 ? e : b;
                    // A pipe that closes a loop leads to a known node and is passed over here; the
                    // completion step below can still list it.
                    if (std::find(reached.begin(), reached.end(), far) != reached.end()) continue;
                    const std::size_t R = reached.size();
                    reached.push_back(far);
                    if (!pumpMet) {
                        // A head at either end of a suction-side pipe, or at the
                        // pump's own suction end, whichever row carries its K-factor.
                        if (isHead(f) || (r.Material != MaterialFirePump && isHead(far))) sprinklerUpstream = true;
                        const std::string tb = BlankTrimmed(r.BegNode), te = BlankTrimmed(r.EndNode);
                        for (int i = 1; i <= rows && !sprinklerUpstream; ++i) {
                            const CalcPipeRow& c = pj.CalcPipeRows[i];
                            if (c.BegNode.empty() && c.EndNode.empty()) continue;
                            if ((c.BegNode == tb && c.BegKFactor != 0) || (c.EndNode == te && c.EndKFactor != 0))
                                sprinklerUpstream = true;
                        }
                    }
                    bool onDischargeSide = false;
                    for (const FixedText<6>& item : discharge) {
                        if (item == r.BegNode) {
                            // The push may move the vector's storage and so invalidate both item
                            // and the loop's iterators, so the break has to follow at once.
                            discharge.push_back(r.EndNode);
                            onDischargeSide = true;
                            break;
                        }
                        if (item == r.EndNode) {
                            discharge.push_back(r.BegNode);
                            onDischargeSide = true;
                            break;
                        }
                    }
                    // A pipe on the discharge side still uses up its place R, which then stays 0.
                    // The count of last below stops at the first such gap.
                    if (!onDischargeSide && R <= std::size_t(MaxPipes)) list[R] = static_cast<std::int16_t>(p);
                    if (r.Material == MaterialFirePump && !pumpMet) {
                        walkSuction = f;
                        walkDischarge = far;
                    }
                    if (r.Material == MaterialFirePump) pumpMet = true;
                    // The first pump seeds the discharge set with those of its ends that no
                    // earlier pipe put into suction. With the pump 1-2 directly at inflow node 1,
                    // suction is still empty and both ends go in; PumpEndsFrom then decides on
                    // suction 1 and discharge 2, provided nothing else leads to 2.
                    if (discharge.empty() && pumpMet) {
                        if (!contains(suction, r.BegNode)) discharge.push_back(r.BegNode);
                        if (!contains(suction, r.EndNode)) discharge.push_back(r.EndNode);
                    } else if (!pumpMet) {
                        suction.push_back(r.BegNode);
                        suction.push_back(r.EndNode);
                    }
                }
            }
        }
        // Everything appended since levelStart forms the next level; when nothing was added, the
        // frontier is empty and the walk stops.
        frontier.assign(reached.begin() + static_cast<std::ptrdiff_t>(levelStart), reached.end());
    }

    // Completion: every element that touches no discharge-side node.
    int last = 0;
    while (last < MaxPipes && list[last + 1] != 0) ++last;
    std::vector<int> dischargeValues;
    for (const FixedText<6>& t : discharge) dischargeValues.push_back(NodeValue(BlankTrimmed(t)));
    auto isDischarge = [&](int v) {
        return std::find(dischargeValues.begin(), dischargeValues.end(), v) != dischargeValues.end();
    };
    for (int p = 1; p <= limit && last < MaxPipes; ++p) {
        const CalcPipeRecord& r = pj.CalcPipes[p];
        if (BothBlank(r)) break;
        if (isDischarge(NodeValue(BlankTrimmed(r.BegNode))) || isDischarge(NodeValue(BlankTrimmed(r.EndNode))))
            continue;
        const auto listed = std::find(list.begin() + 1, list.begin() + std::min(last + 1, MaxPipes) + 1, p);
        if (listed != list.begin() + std::min(last + 1, MaxPipes) + 1) continue;
        list[++last] = static_cast<std::int16_t>(p);
    }

    // The two sides of the first pump, whatever the order and direction of the
    // rows: the suction side is every element the inflow reaches without
    // passing the pump, a branch or a branch of a branch included. Where they
    // tell the ends apart, they decide the list and the warning.
    int pumpIndex = 0;
    for (int p = 1; p <= limit && pumpIndex == 0; ++p)
        if (pj.CalcPipes[p].Material == MaterialFirePump) pumpIndex = p;
    // Element p at place p - 1.
    ElementEnds ends;
    // The blank record that ends the table also ends this list. A pump behind it would have a
    // place outside ends, for which PumpEndsFrom gives no answer.
    for (int p = 1; p <= limit; ++p) {
        const CalcPipeRecord& r = pj.CalcPipes[p];
        if (BothBlank(r)) break;
        ends.emplace_back(NodeValue(BlankTrimmed(r.BegNode)), NodeValue(BlankTrimmed(r.EndNode)));
    }
    const int used = static_cast<int>(ends.size());
    const int pumpPlace = pumpIndex - 1;
    const std::vector<int> suctionNodes = ReachedWithout(ends, pumpPlace, inflow).nodes;
    const std::optional<PumpEnds> pumpEnds = PumpEndsFrom(ends, pumpPlace, inflow);
    // The walk's ends stand when the pump is bypassed or unreachable from the inflow, as
    // PumpEndsFrom then returns none.
    tables_.PumpSuctionNode = walkSuction;
    tables_.PumpDischargeNode = walkDischarge;
    if (pumpEnds) {
        tables_.PumpSuctionNode = pumpEnds->suction;
        tables_.PumpDischargeNode = pumpEnds->discharge;
        const std::vector<char> dischargePlaces = ReachedWithout(ends, pumpPlace, pumpEnds->discharge).elements;
        auto onDischargeSide = [&](int p) { return p >= 1 && p <= used && dischargePlaces[std::size_t(p - 1)]; };
        // The walk's list less what lies after the pump, then what it missed.
        std::vector<std::int16_t> kept;
        // The walk's order is kept and missed elements follow in ascending order. With pump 3, a
        // list of 1, 3, 4, elements 4 and 5 behind the pump and 2 missed, the result is 1, 3, 2.
        for (int i = 1; i <= MaxPipes && list[i] != 0; ++i)
            if (list[i] == pumpIndex || !onDischargeSide(list[i])) kept.push_back(list[i]);
        for (int p = 1; p <= used; ++p)
            if ((p == pumpIndex || !onDischargeSide(p)) && std::find(kept.begin(), kept.end(), p) == kept.end())
                kept.push_back(static_cast<std::int16_t>(p));
        // Cleared first because the new list can be shorter than the old one, whose tail would
        // otherwise read as part of it.
        std::fill(list.begin() + 1, list.end(), std::int16_t{0});
        std::copy(kept.begin(), kept.begin() + std::min<std::ptrdiff_t>(std::ptrdiff_t(kept.size()), MaxPipes),
                  list.begin() + 1);
        // Replaces the walk's finding instead of adding to it: what counts now is a head on any
        // node the inflow reaches without the pump.
        sprinklerUpstream = std::any_of(suctionNodes.begin(), suctionNodes.end(), isHead);
    }

    // The error flag makes StoreResultsAndRunPumpPass end as failed before it stores any summary
    // figure.
    if (sprinklerUpstream) {
        Say("Direct inlet piping upstream of a fire pump is allowed in this version of the program.  However, no "
            "sprinklers are allowed upstream of a fire pump.  Erroneous results will occur if this is attempted.  "
            "Please remove all sprinklers upstream of the fire pump.");
        state_.CalculationError = 1;
        links_.pipeData.SetFocus();
    }
}

// No value differs from a flow of 0: the pump pass accepts a boost as settled only when there is a
// value here.
std::optional<double> Engine::PumpInflow(int pumpIndex) const
{
    if (pumpIndex == 0 || tables_.PumpSuctionNode == 0) return std::nullopt;
    return PumpThroughFlow(pumpIndex);
}

// Sums the signed flows of the other elements at one end of the pump. With suction node 5, a pipe
// 4-5 carrying 500, a branch 5-9 carrying 100 and 50 taken out at node 5, the pump passes 500 -
// 100 - 50 = 350. If asked for, velocity receives the sum of those elements' absolute velocities.
double Engine::PumpThroughFlow(int pumpIndex, double* velocity) const
{
    // The pump's own solved flow is that of a near-open link, which round-off
    // decides; the node beside it balances what passes. Water taken out at the
    // suction node never passes the pump.
    const Project& pj = project_;
    const int limit = PipeLimit(pj);
    const int suction = tables_.PumpSuctionNode, discharge = tables_.PumpDischargeNode;
    // At the inflow node nothing else arrives: what leaves the discharge node.
    const bool atInflow = suction == InflowNodeNumber;
    const int node = atInflow ? discharge : suction;
    double flow = 0, speed = 0;
    for (int k = 1; k <= limit; ++k) {
        const CalcPipeRecord& r = pj.CalcPipes[k];
        if (BothBlank(r)) break;
        if (k == pumpIndex) continue;
        const int b = NodeValue(BlankTrimmed(r.BegNode)), e = NodeValue(BlankTrimmed(r.EndNode));
        if (b != node && e != node) continue;
        // Arriving at the suction node, leaving the discharge node.
        flow += (b == node) == atInflow ? r.FlowRate : -r.FlowRate;
        speed += std::fabs(r.Velocity);
    }
    // Water given off at the node counts too: at the discharge node it has already passed the pump
    // and is added, at the suction node it never gets there and is subtracted.
    if (const NodeRecord* n = FindNode(pj, node)) {
        if (atInflow) {
            flow += n->NonSprinklerFlow;
            flow += n->SprinklerFlow;
        } else {
            flow -= n->NonSprinklerFlow;
            flow -= n->SprinklerFlow;
        }
    }
    if (velocity) *velocity = speed;
    return flow;
}

}  // namespace quella
