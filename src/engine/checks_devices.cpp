// Devices sit between two nodes at one elevation: the solver gives them a
// pressure loss or gain only.
#include "engine/engine.h"
#include "engine/tables_internal.h"
#include "project/numbers.h"

namespace quella {

// Stops a run in which the two nodes of a device pair differ in elevation. For each pair in the
// device table it finds both nodes in the node table, then scans the pipe rows for the material
// that gives the message its device word. The first pair whose elevations differ sets
// CalculationError and ends the check, so later pairs go unreported.
void Engine::CheckDeviceNodeElevations()
{
    const Project& pj = project_;
    const std::int16_t real = pj.RealFirstInflowNodeNumber;
    // The node table is searched by the pair's own numbers, the pipe rows by the real inflow
    // number. With 12 as that number, a pair 10000-5 matches a row 12-5 or 5-12.
    auto realOf = [real](std::int16_t v) { return v == InflowNodeNumber ? real : v; };
    std::string word;
    for (int p = 1; p <= tables_.DeviceCount; ++p) {
        const DevicePairRecord& pair = tables_.DevicePairs[p];
        const NodeRecord* beg = nullptr;
        const NodeRecord* end = nullptr;
        for (int k = 1; k <= pj.NodeCount && k < int(pj.NodeTable.size()); ++k) {
            const NodeRecord& r = pj.NodeTable[k];
            if (r.NodeNumber == pair.BegNode)
                beg = &r;
            else if (r.NodeNumber == pair.EndNode)
                end = &r;
        }
        const std::int16_t pb = realOf(pair.BegNode), pe = realOf(pair.EndNode);
        const int rows = std::min<int>(tables_.CountedPipes, static_cast<int>(pj.PipeDataRows.size()) - 1);
        for (int i = 1; i <= rows; ++i) {
            const PipeDataRow& r = pj.PipeDataRows[i];
            if (Trim(r.BegNode).empty() || Trim(r.EndNode).empty()) continue;
            const std::int16_t rb = NodeValue(r.BegNode), re = NodeValue(r.EndNode);
            if (!((rb == pb && re == pe) || (rb == pe && re == pb))) continue;
            switch (r.Material) {
            case MaterialMeter: word = "Meter"; break;
            case MaterialBackflowPreventer: word = "Back flow preventer"; break;
            case MaterialNamedDevice: word = pj.CpldName; break;
            case MaterialFirePump: word = "Fire pump"; break;
            default: break;
            }
        }
        // A node not found in the table counts as elevation 0. The comparison is exact, so 10
        // against 10.5 is refused.
        const double eb = beg ? beg->Elevation : 0.0;
        const double ee = end ? end->Elevation : 0.0;
        if (eb != ee) {
            Say(word + " " + ShownNode(pair.BegNode) + "-" + ShownNode(pair.EndNode) +
                " nodes have different elevation.");
            links_.pipeData.SetFocus();
            state_.CalculationError = 1;
            return;
        }
    }
}

}  // namespace quella
