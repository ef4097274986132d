// The fire pump's place in the network: the solve takes one pump, and the
// boost it adds holds only where nothing but the pump joins its two sides.
#include <algorithm>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "engine/pump_ends.h"
#include "engine/tables_internal.h"

namespace quella {

namespace {

constexpr const char* OnePumpApart =
    "  The calculation takes one fire pump, with its suction side apart from its discharge side.";

struct Link {
    int row = 0;
    std::int16_t a = 0, b = 0;
};

// Pipes of the shortest way from `from` to every node, the pump left out. Of
// ways alike the one through the lowest node numbers, so that neither the
// order nor the direction of the rows decides.
struct Ways {
    std::map<std::int16_t, int> distance;
    std::map<std::int16_t, std::pair<std::int16_t, int>> parent;  // node, row
};

Ways ShortestWays(const std::vector<Link>& links, std::int16_t from)
{
    std::map<std::int16_t, std::vector<std::pair<std::int16_t, int>>> around;
    for (const Link& l : links) {
        around[l.a].push_back({l.b, l.row});
        around[l.b].push_back({l.a, l.row});
    }
    Ways w;
    w.distance[from] = 0;
    std::deque<std::int16_t> todo{from};
    while (!todo.empty()) {
        const std::int16_t at = todo.front();
        todo.pop_front();
        for (const auto& [next, row] : around[at]) {
            if (w.distance.count(next)) continue;
            w.distance[next] = w.distance[at] + 1;
            todo.push_back(next);
        }
    }
    for (const auto& [node, d] : w.distance) {
        if (node == from) continue;
        for (const auto& [next, row] : around[node]) {
            auto it = w.distance.find(next);
            if (it == w.distance.end() || it->second != d - 1) continue;
            auto p = w.parent.find(node);
            if (p == w.parent.end() || next < p->second.first) w.parent[node] = {next, row};
        }
    }
    return w;
}

// The rows of the way to `node`, from the start outwards.
std::vector<int> WayTo(const Ways& w, std::int16_t node)
{
    std::vector<int> rows;
    for (auto it = w.parent.find(node); it != w.parent.end(); it = w.parent.find(it->second.first))
        rows.push_back(it->second.second);
    std::reverse(rows.begin(), rows.end());
    return rows;
}

}  // namespace

std::string Engine::PumpSidesFault(const RowNodeNumbers& numbers, int rows, std::int16_t inflow) const
{
    const Project& pj = project_;
    std::vector<Link> links;
    int pump = 0;
    for (int i = 1; i <= rows; ++i) {
        if (!numbers.complete[static_cast<std::size_t>(i)]) continue;
        const Link l{i, numbers.beg[static_cast<std::size_t>(i)], numbers.end[static_cast<std::size_t>(i)]};
        if (pj.CalcPipeRows[static_cast<std::size_t>(i)].Material != MaterialFirePump) {
            links.push_back(l);
            continue;
        }
        if (pump != 0)
            return "Row " + std::to_string(i) + ", between nodes " + ShownNode(l.a) + " and " + ShownNode(l.b) +
                   ", is a second fire pump." + OnePumpApart;
        pump = i;
    }
    if (pump == 0) return {};
    const std::int16_t pb = numbers.beg[static_cast<std::size_t>(pump)];
    const std::int16_t pe = numbers.end[static_cast<std::size_t>(pump)];
    // One end on each side: the pump stands apart.
    ElementEnds ends;
    for (const Link& l : links) ends.emplace_back(l.a, l.b);
    ends.emplace_back(pb, pe);
    if (PumpEndsFrom(ends, static_cast<int>(ends.size()) - 1, inflow)) return {};
    const Ways w = ShortestWays(links, inflow);
    const auto db = w.distance.find(pb), de = w.distance.find(pe);
    if (db == w.distance.end() || de == w.distance.end()) return {};
    // Both ends reached without the pump: the nearer is the suction end, and
    // the joining pipe is the first of the way to the other end that leaves
    // the way to the suction end.
    const bool begNearer = db->second != de->second ? db->second < de->second : pb < pe;
    const std::vector<int> toSuction = WayTo(w, begNearer ? pb : pe);
    int joining = 0;
    for (int row : WayTo(w, begNearer ? pe : pb))
        if (std::find(toSuction.begin(), toSuction.end(), row) == toSuction.end()) {
            joining = row;
            break;
        }
    if (joining == 0) return {};
    const std::int16_t jb = numbers.beg[static_cast<std::size_t>(joining)];
    const std::int16_t je = numbers.end[static_cast<std::size_t>(joining)];
    return "The pipe of row " + std::to_string(joining) + ", between nodes " + ShownNode(jb) + " and " + ShownNode(je) +
           ", joins the suction side of the fire pump of row " + std::to_string(pump) + " to its discharge side." +
           OnePumpApart;
}

}  // namespace quella
