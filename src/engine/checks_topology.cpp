// Network topology: one network, reachable from the inflow node, without
// duplicated or looped-back pipes.
#include <algorithm>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/tables_internal.h"
#include "project/numbers.h"

namespace quella {

namespace {

bool Blank(const std::string& s) { return Trim(s).empty(); }

}  // namespace

// Runs the numbered checks in order and leaves at the first fault, so later steps can rely on what
// earlier ones ruled out. A clean pass leaves CalculationError as it was; nothing here resets it.
void Engine::CheckNetworkTopology()
{
    // Steps 6 to 8 limit their row scans by CountedPipes, so the tables have to be built before
    // them.
    if (tables_.CountedPipes == 0) BuildNodeAndPipeTables();
    Project& pj = project_;
    const int rows = RowLimit(pj);
    // Reports and marks the error but does not leave the check; each caller has to return by
    // itself.
    auto fail = [&](const std::string& text, MessageIcon icon = MessageIcon::None) {
        Say(text, icon);
        state_.CalculationError = 1;
    };

    // 1. Duplicated pipe sections, active and inactive rows alike.
    auto dataBlank = [&](int i) {
        // Rows past the limit count as blank, so the look-ahead to i + 1 and i + 2 below never
        // reads beyond the limit.
        if (i > rows) return true;
        const PipeDataRow& r = pj.PipeDataRows[i];
        return Blank(r.BegNode) && Blank(r.EndNode);
    };
    // Two rows are the same section when their node values are the same pair in
    // either order (equal texts give equal values). The first row with such a
    // partner is reported, with its first partner.
    int scanEnd = rows;  // rows the partners are taken from: up to the first blank row
    for (int j = 1; j <= rows; ++j)
        if (dataBlank(j)) {
            scanEnd = j - 1;
            break;
        }
    // Sorting the two values makes direction irrelevant: 5-12 and 12-5 both give the key (5, 12).
    auto sectionKey = [&](int i) {
        const PipeDataRow& r = pj.PipeDataRows[i];
        const double b = TextToDouble(r.BegNode), e = TextToDouble(r.EndNode);
        return std::make_pair(std::min(b, e), std::max(b, e));
    };
    // Row numbers are appended in ascending order, so the first entry that is not the row itself
    // is the lowest partner.
    std::map<std::pair<double, double>, std::vector<int>> sections;
    for (int j = 1; j <= scanEnd; ++j) {
        const PipeDataRow& b = pj.PipeDataRows[j];
        if (Blank(b.BegNode) || Blank(b.EndNode)) continue;
        sections[sectionKey(j)].push_back(j);
    }
    for (int i = 1; i <= rows; ++i) {
        // This scan goes on past a single blank row and ends only at three in a row. With row 5
        // blank, a row 6 that repeats row 2 is still found, through the entry of row 2.
        if (i < rows && dataBlank(i) && dataBlank(i + 1) && dataBlank(i + 2)) break;
        const PipeDataRow& a = pj.PipeDataRows[i];
        if (Blank(a.BegNode) || Blank(a.EndNode)) continue;
        auto it = sections.find(sectionKey(i));
        if (it == sections.end()) continue;
        int partner = 0;
        // A row up to scanEnd finds itself in its own list, so a list holding just that row means
        // no duplicate.
        for (int j : it->second)
            if (j != i) {
                partner = j;
                break;
            }
        if (partner == 0) continue;
        const PipeDataRow& b = pj.PipeDataRows[partner];
        const bool zero = b.BegNode.find('0') != std::string::npos || b.EndNode.find('0') != std::string::npos;
        fail(std::string(zero ? "There is an actual or value-duplicated pipe section "
                              : "There is a duplicated pipe section ") +
             b.BegNode + " - " + b.EndNode);
        links_.pipeData.FocusFirstBeginNode();
        return;
    }

    // 2. Node 0.
    auto complete = [&](int i) {
        // From here on the rows come from CalcPipeRows, not from the PipeDataRows of step 1.
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        return !c.BegNode.empty() && !c.EndNode.empty();
    };
    // Counted in the same pass as the node 0 test; steps 3, 6 and 7 use the total.
    int completeRows = 0;
    for (int i = 1; i <= rows; ++i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (complete(i)) ++completeRows;
        // Empty texts are passed over, so a half-filled row is not taken for a node 0 but is left
        // for step 5.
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
        // Only a row with exactly one node is a fault; a row with both empty is simply unused.
        if (c.BegNode.empty() != c.EndNode.empty()) {
            fail(
                "All pipes must have a beginning and end node entered.  You need to enter a beginning or ending "
                "node for pipe " +
                std::to_string(i) + ".");
            links_.pipeData.SetFocus();
            return;
        }
    }

    // 6. Reachability from the inflow node. Each row's node texts are read once.
    const RowNodeNumbers numbers = ReadRowNodeNumbers(pj, rows);
    auto begOf = [&](int i) { return numbers.beg[static_cast<std::size_t>(i)]; };
    auto endOf = [&](int i) { return numbers.end[static_cast<std::size_t>(i)]; };
    // The first complete row with an inflow flag decides, its beginning before its end. Without a
    // flag this stays 0.
    std::int16_t inflow = 0;
    for (int i = 1; i <= rows; ++i) {
        if (!complete(i)) continue;
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        if (c.BegIsInflow == 1) {
            inflow = begOf(i);
            break;
        }
        if (c.EndIsInflow == 1) {
            inflow = endOf(i);
            break;
        }
    }
    // Each pipe is entered in both directions, because water may run either way. The fire pump's
    // row counts as a pipe here.
    std::map<std::int16_t, std::vector<std::int16_t>> around;
    for (int i = 1; i <= rows; ++i) {
        if (!complete(i)) continue;
        around[begOf(i)].push_back(endOf(i));
        around[endOf(i)].push_back(begOf(i));
    }
    // Starts at 1 because the inflow node is already in the set.
    std::size_t reachedCount = 1;
    std::set<std::int16_t> reached{inflow};
    std::vector<std::int16_t> frontier{inflow};
    while (!frontier.empty()) {
        const std::int16_t x = frontier.back();
        frontier.pop_back();
        auto it = around.find(x);
        if (it == around.end()) continue;
        for (std::int16_t y : it->second) {
            // The insert fails for a node seen before, which is what ends the walk in a looped
            // network and keeps the count free of repeats.
            if (y == 0 || !reached.insert(y).second) continue;
            ++reachedCount;
            frontier.push_back(y);
        }
    }
    const int counted = std::min(tables_.CountedPipes, rows);
    // Keeps the nodes in order of first appearance, beginning before end; the set only filters
    // repeats. Step 8 looks through this list for dead ends.
    std::vector<std::int16_t> nodeList;
    std::set<std::int16_t> listed;
    for (int i = 1; i <= counted; ++i) {
        if (!complete(i)) continue;
        for (std::int16_t v : {begOf(i), endOf(i)})
            if (listed.insert(v).second) nodeList.push_back(v);
    }
    // In a connected network as many nodes as pipes means exactly one loop: four pipes in a ring
    // have 4 nodes and give -1, four in a line have 5 and give 0. It is stored before the
    // connection is known, so a failed check sets it too.
    tables_.NodesEqualPipes = static_cast<int>(reachedCount) == completeRows ? -1 : 0;
    const bool connected =
        std::all_of(nodeList.begin(), nodeList.end(), [&](std::int16_t n) { return reached.count(n) != 0; });
    if (connected) {
        // The pump's sides are looked at only once every listed node is reached; an empty text
        // means no fault.
        if (const std::string fault = PumpSidesFault(numbers, rows, inflow); !fault.empty()) {
            fail(fault, MessageIcon::Exclamation);
            links_.pipeData.SetFocus();
        }
        return;
    }

    // 7. Blank rows within the data.
    auto activeBlank = [&](int g) {
        // Here a row past the limit is not blank, unlike in step 1, so the last row cannot form a
        // blank pair with a row that does not exist.
        if (g > rows) return false;
        const CalcPipeRow& c = pj.CalcPipeRows[g];
        return c.Active != 0 && Blank(c.BegNode) && Blank(c.EndNode);
    };
    bool sortHint = false;
    // Only a network that is not connected gets here. With 10 complete rows, a blank row at or
    // above row 10 means that some data lies below it. Two blank rows together stop the check; a
    // single one above row 10 only adds the sorting hint to the final message.
    for (int g = 1; g <= counted; ++g) {
        if (activeBlank(g) && activeBlank(g + 1) && g <= completeRows) {
            fail(
                "Blank rows found in pipe data which is not allowed; you need to fill in data or press the Sort "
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
            // A node that occurs at exactly one pipe end is a dead end.
            int occurrences = 0;
            for (int i = 1; i <= counted; ++i) {
                if (!complete(i)) continue;
                occurrences += (begOf(i) == n) + (endOf(i) == n);
            }
            if (occurrences != 1) continue;
            for (int i = 1; i <= counted; ++i) {
                const CalcPipeRow& c = pj.CalcPipeRows[i];
                // A dead end whose only pipe is not active is never a candidate.
                if (c.Active != -1 || !complete(i)) continue;
                const bool atBegin = begOf(i) == n;
                if (!atBegin && endOf(i) != n) continue;
                const float k = atBegin ? c.BegKFactor : c.EndKFactor;
                const float flow = atBegin ? c.BegNonSprinklerFlow : c.EndNonSprinklerFlow;
                const bool inflowEnd = atBegin ? c.BegIsInflow == 1 : c.EndIsInflow == 1;
                // The strict search wants no K-factor and a flow that rounds to 0, so a flow of
                // 0.4 still counts as none. An inflow end is left out of both searches.
                if (!inflowEnd && (!strict || (k == 0 && RoundHalfEven(flow) == 0))) found.push_back(n);
                break;
            }
        }
        return found;
    };
    // Used only for the comparison below; the search itself ran from the number stored in the
    // rows.
    const std::int16_t realInflow = inflow == InflowNodeNumber ? pj.RealFirstInflowNodeNumber : inflow;
    std::vector<std::int16_t> candidates = findCandidates(true);
    if (candidates.empty()) candidates = findCandidates(false);
    std::int16_t named = 0;
    if (!candidates.empty() && candidates.size() <= 5) {
        const auto [lo, hi] = std::minmax_element(candidates.begin(), candidates.end());
        // The lowest candidate if it lies above the inflow node, else the highest: of 12 and 30,
        // inflow 5 names 12 and inflow 20 names 30.
        named = *lo > realInflow ? *lo : *hi;
    } else {
        // Taken with no candidate or more than five; 0 stands for not found yet.
        for (int i = 1; i <= counted && named == 0; ++i) {
            if (!complete(i)) continue;
            for (std::int16_t v : {begOf(i), endOf(i)})
                if (named == 0 && !reached.count(v)) named = v;
        }
    }
    fail("Node " + ShownNode(named) +
             (sortHint ? " belongs to an isolated section of the network or you need to sort pipes."
                       : " belongs to an isolated section of the network."),
         MessageIcon::Information);
    links_.pipeData.SetFocus();
}

}  // namespace quella
