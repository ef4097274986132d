// Network topology: one network, reachable from the inflow node, without
// duplicated or looped-back pipes.
#include <algorithm>
#include <set>

#include "engine/engine.h"
#include "engine/tables_internal.h"
#include "project/numbers.h"

namespace quella {

namespace {

bool Blank(const std::string& s) { return Trim(s).empty(); }

}  // namespace

void Engine::CheckNetworkTopology()
{
    if (tables_.CountedPipes == 0) BuildNodeAndPipeTables();
    Project& pj = project_;
    const int rows = RowLimit(pj);
    auto fail = [&](const std::string& text, EngineIcon icon = EngineIcon::None) {
        Say(text, icon);
        state_.CalculationError = 1;
    };

    // 1. Duplicated pipe sections, active and inactive rows alike.
    auto dataBlank = [&](int i) {
        if (i > rows) return true;
        const PipeDataRow& r = pj.PipeDataRows[i];
        return Blank(r.BegNode) && Blank(r.EndNode);
    };
    for (int i = 1; i <= rows; ++i) {
        if (i < rows && dataBlank(i) && dataBlank(i + 1) && dataBlank(i + 2)) break;
        const PipeDataRow& a = pj.PipeDataRows[i];
        if (Blank(a.BegNode) || Blank(a.EndNode)) continue;
        const double ab = TextToDouble(a.BegNode), ae = TextToDouble(a.EndNode);
        for (int j = 1; j <= rows; ++j) {
            if (dataBlank(j)) break;
            const PipeDataRow& b = pj.PipeDataRows[j];
            if (j == i || Blank(b.BegNode) || Blank(b.EndNode)) continue;
            const double bb = TextToDouble(b.BegNode), be = TextToDouble(b.EndNode);
            const bool dup = (a.BegNode == b.BegNode && a.EndNode == b.EndNode) ||
                             (a.BegNode == b.EndNode && a.EndNode == b.BegNode) || (ab == bb && ae == be) ||
                             (ab == be && ae == bb);
            if (!dup) continue;
            const bool zero = b.BegNode.find('0') != std::string::npos || b.EndNode.find('0') != std::string::npos;
            fail(std::string(zero ? "There is an actual or value-duplicated pipe section "
                                  : "There is a duplicated pipe section ") +
                 b.BegNode + " - " + b.EndNode);
            links_.pipeData.FocusFirstBeginNode();
            return;
        }
    }

    // 2. Node 0.
    auto complete = [&](int i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        return !c.BegNode.empty() && !c.EndNode.empty();
    };
    int completeRows = 0;
    for (int i = 1; i <= rows; ++i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (complete(i)) ++completeRows;
        if ((!c.BegNode.empty() && TextToDouble(c.BegNode) == 0) ||
            (!c.EndNode.empty() && TextToDouble(c.EndNode) == 0)) {
            fail("Pipe " + std::to_string(i) +
                 " contains a node 0, which is not allowed.  Nodes must be a number from 1 to 9999.");
            links_.pipeData.SetFocus();
            return;
        }
    }
    // 3. More than two pipes.
    if (completeRows <= 2) {
        fail("System must have more than 2 pipes.");
        return;
    }
    // 4. A pipe from a node to itself.
    for (int i = 1; i <= rows; ++i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (!complete(i) || TextToDouble(c.BegNode) != TextToDouble(c.EndNode)) continue;
        const std::string b = Trim(c.BegNode), e = Trim(c.EndNode);
        fail("Pipe #" + std::to_string(i) + " has the same beginning and ending node, " + b +
             ", which is not allowed.  Re-enter the nodes in this pipe " + b + "-" + e + ".");
        links_.pipeData.SetFocus();
        return;
    }
    // 5. Both nodes on every pipe.
    for (int i = 1; i <= rows; ++i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (c.BegNode.empty() != c.EndNode.empty()) {
            fail("All pipes must have a beginning and end node entered.  You need to enter a beginning or ending "
                 "node for pipe " +
                 std::to_string(i) + ".");
            links_.pipeData.SetFocus();
            return;
        }
    }

    // 6. Reachability from the inflow node, sweep by sweep.
    std::int16_t inflow = 0;
    for (int i = 1; i <= rows; ++i) {
        if (!complete(i)) continue;
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (c.BegIsInflow == 1) { inflow = NodeValue(c.BegNode); break; }
        if (c.EndIsInflow == 1) { inflow = NodeValue(c.EndNode); break; }
    }
    std::vector<std::int16_t> reachedList{inflow};
    std::set<std::int16_t> reached{inflow};
    std::vector<std::int16_t> frontier{inflow};
    while (!frontier.empty()) {
        std::vector<std::int16_t> next;
        for (std::int16_t x : frontier) {
            for (int i = 1; i <= rows; ++i) {
                if (!complete(i)) continue;
                const CalcPipeRow& c = pj.CalcPipeRows[i];
                const std::int16_t b = NodeValue(c.BegNode), e = NodeValue(c.EndNode);
                for (std::int16_t y : {b == x ? e : std::int16_t(0), e == x ? b : std::int16_t(0)}) {
                    if (y == 0 || !reached.insert(y).second) continue;
                    reachedList.push_back(y);
                    next.push_back(y);
                }
            }
        }
        frontier = std::move(next);
    }
    const int counted = std::min(tables_.CountedPipes, rows);
    std::vector<std::int16_t> nodeList;
    for (int i = 1; i <= counted; ++i) {
        if (!complete(i)) continue;
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        for (std::int16_t v : {NodeValue(c.BegNode), NodeValue(c.EndNode)})
            if (std::find(nodeList.begin(), nodeList.end(), v) == nodeList.end()) nodeList.push_back(v);
    }
    tables_.NodesEqualPipes = static_cast<int>(reachedList.size()) == completeRows ? -1 : 0;
    const bool connected =
        std::all_of(nodeList.begin(), nodeList.end(), [&](std::int16_t n) { return reached.count(n) != 0; });
    if (connected) return;

    // 7. Blank rows within the data.
    auto activeBlank = [&](int g) {
        if (g > rows) return false;
        const CalcPipeRow& c = pj.CalcPipeRows[g];
        return c.Active != 0 && Blank(c.BegNode) && Blank(c.EndNode);
    };
    bool sortHint = false;
    for (int g = 1; g <= counted; ++g) {
        if (activeBlank(g) && activeBlank(g + 1) && g <= completeRows) {
            fail("Blank rows found in pipe data which is not allowed; you need to fill in data or press the Sort "
                 "Pipe button before calculations will proceed.");
            links_.pipeData.SetFocus();
            return;
        }
        if (activeBlank(g) && g < completeRows) sortHint = true;
    }

    // 8. Name a node of the part that water cannot reach: a dead end without a
    // sprinkler or flow first, else any dead end, else the first unreached node
    // in row order.
    auto findCandidates = [&](bool strict) {
        std::vector<std::int16_t> found;
        for (std::int16_t n : nodeList) {
            if (reached.count(n)) continue;
            int occurrences = 0;
            for (int i = 1; i <= counted; ++i) {
                if (!complete(i)) continue;
                const CalcPipeRow& c = pj.CalcPipeRows[i];
                occurrences += (NodeValue(c.BegNode) == n) + (NodeValue(c.EndNode) == n);
            }
            if (occurrences != 1) continue;
            for (int i = 1; i <= counted; ++i) {
                const CalcPipeRow& c = pj.CalcPipeRows[i];
                if (c.Active != -1 || !complete(i)) continue;
                const bool atBegin = NodeValue(c.BegNode) == n;
                if (!atBegin && NodeValue(c.EndNode) != n) continue;
                const float k = atBegin ? c.BegKFactor : c.EndKFactor;
                const float flow = atBegin ? c.BegNonSprinklerFlow : c.EndNonSprinklerFlow;
                const bool inflowEnd = atBegin ? c.BegIsInflow == 1 : c.EndIsInflow == 1;
                if (!inflowEnd && (!strict || (k == 0 && RoundHalfEven(flow) == 0))) found.push_back(n);
                break;
            }
        }
        return found;
    };
    const std::int16_t realInflow = inflow == InflowNodeNumber ? pj.RealFirstInflowNodeNumber : inflow;
    std::vector<std::int16_t> candidates = findCandidates(true);
    if (candidates.empty()) candidates = findCandidates(false);
    std::int16_t named = 0;
    if (!candidates.empty() && candidates.size() <= 5) {
        const auto [lo, hi] = std::minmax_element(candidates.begin(), candidates.end());
        named = *lo > realInflow ? *lo : *hi;
    } else {
        for (int i = 1; i <= counted && named == 0; ++i) {
            if (!complete(i)) continue;
            const CalcPipeRow& c = pj.CalcPipeRows[i];
            for (std::int16_t v : {NodeValue(c.BegNode), NodeValue(c.EndNode)})
                if (named == 0 && !reached.count(v)) named = v;
        }
    }
    fail("Node " + ShownNode(named) +
             (sortHint ? " belongs to an isolated section of the network or you need to sort pipes."
                       : " belongs to an isolated section of the network."),
         EngineIcon::Question);
    links_.pipeData.SetFocus();
}

}  // namespace quella
