// The walk from the inflow node to the first sprinkler, for the report's
// water supply graph.
#include <algorithm>

#include "engine/engine.h"
#include "engine/tables_internal.h"

namespace quella {

// Walks the calculation pipe rows outward from the inflow node, one level of nodes at a time,
// until it meets a node with a K-factor, and sums the device losses met before the path first
// branches. The row holding the inflow end is handled on its own, and the level loop takes over
// from its far node. Results go into walk: firstSprinklerNode is reset to 0 and stays 0 when no
// sprinkler is reached, while deviceLossSum is only added to, so its starting value counts.
void Engine::FindFirstSprinklerFromInflow(FirstSprinklerWalk& walk) const
{
    const Project& pj = project_;
    const int rows = RowLimit(pj);
    auto used = [&](int i) {
        const CalcPipeRow& c = pj.CalcPipeRows[i];
        return !c.BegNode.empty() && !c.EndNode.empty();
    };
    auto isCountedDevice = [](int m) { return m >= MaterialMeter && m <= MaterialNamedDevice; };

    walk.firstSprinklerNode = 0;
    bool anySprinkler = false;
    for (int i = 1; i <= rows && !anySprinkler; ++i)
        anySprinkler = used(i) && (pj.CalcPipeRows[i].BegKFactor != 0 || pj.CalcPipeRows[i].EndKFactor != 0);
    if (!anySprinkler) return;

    int inflowRow = 0;
    bool inflowAtBegin = true;
    for (int i = 1; i <= rows && inflowRow == 0; ++i) {
        if (!used(i)) continue;
        if (pj.CalcPipeRows[i].BegIsInflow == 1) {
            inflowRow = i;
            inflowAtBegin = true;
        } else if (pj.CalcPipeRows[i].EndIsInflow == 1) {
            inflowRow = i;
            inflowAtBegin = false;
        }
    }
    if (inflowRow == 0) {
        walk.inflowNode = 0;
        return;
    }
    const CalcPipeRow& ir = pj.CalcPipeRows[inflowRow];
    walk.inflowNode = NodeValue(inflowAtBegin ? ir.BegNode : ir.EndNode);
    const std::int16_t neighbour = NodeValue(inflowAtBegin ? ir.EndNode : ir.BegNode);
    // A device on the inflow row lies ahead of whatever the walk reaches.
    if (isCountedDevice(ir.Material)) walk.deviceLossSum += ir.MeterLoss;
    if ((inflowAtBegin ? ir.EndKFactor : ir.BegKFactor) != 0) {
        walk.firstSprinklerNode = neighbour;
        return;
    }

    struct Reached {
        std::int16_t node;
        int level;
    };
    // The inflow node is level 0 and its neighbour level 1, so the loop starts by filling level 2.
    std::vector<Reached> list{{walk.inflowNode, 0}, {neighbour, 1}};
    auto inList = [&](std::int16_t n) {
        return std::any_of(list.begin(), list.end(), [n](const Reached& r) { return r.node == n; });
    };
    bool branched = false;
    int lastAddingRow = 0;
    for (int level = 2;; ++level) {
        // Copied out first because list grows while these nodes are expanded.
        std::vector<std::int16_t> previous;
        for (const Reached& r : list)
            if (r.level == level - 1) previous.push_back(r.node);
        // A node is listed once, so loops in the piping end here when a level has added nothing.
        if (previous.empty()) return;
        if (previous.size() > 1) branched = true;
        // With a single node on the previous level, lastAddingRow is the row that reached it. It
        // is 0 at level 2, where the inflow row's own loss was added above. Once a level holds two
        // nodes, branched stays true and later devices are left out.
        if (!branched && lastAddingRow != 0 && isCountedDevice(pj.CalcPipeRows[lastAddingRow].Material))
            walk.deviceLossSum += pj.CalcPipeRows[lastAddingRow].MeterLoss;
        for (std::int16_t x : previous) {
            for (int i = 1; i <= rows; ++i) {
                if (!used(i)) continue;
                const CalcPipeRow& c = pj.CalcPipeRows[i];
                std::int16_t y;
                float ky;
                if (NodeValue(c.EndNode) == x) {
                    y = NodeValue(c.BegNode);
                    ky = c.BegKFactor;
                } else if (NodeValue(c.BegNode) == x) {
                    y = NodeValue(c.EndNode);
                    ky = c.EndKFactor;
                } else
                    continue;
                if (inList(y)) continue;
                if (ky != 0) {
                    walk.firstSprinklerNode = y;
                    return;
                }
                list.push_back({y, level});
                lastAddingRow = i;
            }
        }
    }
}

}  // namespace quella
