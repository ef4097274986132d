/*
 * Walks the network breadth-first by node number with one element left out, and tells a pump's
 * ends apart by which of them the inflow still reaches.
 */
#include "engine/pump_ends.h"

#include <algorithm>
#include <cstddef>

namespace quella {

ReachedSide ReachedWithout(const ElementEnds& ends, int leftOut, int from)
{
    ReachedSide side;
    side.elements.assign(ends.size(), 0);
    if (from == 0) return side;
    side.nodes.push_back(from);
    // By index, because nodes is both result and queue and grows during the loop.
    for (std::size_t at = 0; at < side.nodes.size(); ++at)
        for (std::size_t p = 0; p < ends.size(); ++p) {
            if (static_cast<int>(p) == leftOut) continue;
            const auto [b, e] = ends[p];
            if (b != side.nodes[at] && e != side.nodes[at]) continue;
            // Marked before the far node is looked up, so an element closing a loop counts as
            // passed.
            side.elements[p] = 1;
            const int far = b == side.nodes[at] ? e : b;
            if (std::find(side.nodes.begin(), side.nodes.end(), far) == side.nodes.end()) side.nodes.push_back(far);
        }
    return side;
}

std::optional<PumpEnds> PumpEndsFrom(const ElementEnds& ends, int pump, int inflow)
{
    if (pump < 0 || static_cast<std::size_t>(pump) >= ends.size()) return std::nullopt;
    const std::vector<int> reached = ReachedWithout(ends, pump, inflow).nodes;
    const auto [pb, pe] = ends[static_cast<std::size_t>(pump)];
    const bool begReached = std::find(reached.begin(), reached.end(), pb) != reached.end();
    const bool endReached = std::find(reached.begin(), reached.end(), pe) != reached.end();
    // For elements 1-2, 2-3, 3-4 with the pump at place 1 and inflow 1, only 2 is reached: suction
    // 2, discharge 3.
    if (begReached == endReached) return std::nullopt;
    return begReached ? PumpEnds{pb, pe} : PumpEnds{pe, pb};
}

}  // namespace quella
