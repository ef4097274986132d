// Device pairs: the meters, back-flow preventers, named devices and fire pumps
// of the calculation pipes, for the solver and the elevation check.
#include "engine/engine.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/tables_internal.h"
#include "project/numbers.h"

namespace quella {

std::optional<bool> Engine::IsCalcPipeActive(const CalcPipeRecord& record) const
{
    const std::string b = BlankTrimmed(record.BegNode);
    const std::string e = BlankTrimmed(record.EndNode);
    if (b.empty() && e.empty()) return std::nullopt;
    const int n = std::min<int>(MaxPipes, static_cast<int>(project_.PipeDataRows.size()) - 1);
    for (int i = 1; i <= n; ++i) {
        const PipeDataRow& r = project_.PipeDataRows[i];
        const std::string rb = Trim(r.BegNode), re = Trim(r.EndNode);
        if ((rb == b && re == e) || (rb == e && re == b)) return r.Active != 0;
    }
    return true;  // no row joins them, as for a pipe at the inflow node (10000)
}

void Engine::BuildDevicePairList()
{
    // Every record of the calculation pipes is calculated: a pipe without length
    // and material is refused by the pipe data check, never cut off here.
    const int n = project_.CalcPipeCount != 0 ? project_.CalcPipeCount : MaxPipes;
    const int last = std::min<int>(n, static_cast<int>(project_.CalcPipes.size()) - 1);
    tables_.DevicePairs.assign(1, DevicePairRecord{});
    for (int i = 1; i <= last; ++i) {
        const CalcPipeRecord& rec = project_.CalcPipes[i];
        if (!IsDeviceMaterial(rec.Material)) continue;
        DevicePairRecord pair;
        pair.BegNode = NodeValue(BlankTrimmed(rec.BegNode));
        pair.EndNode = NodeValue(BlankTrimmed(rec.EndNode));
        pair.Loss = rec.Material == MaterialFirePump ? 0.0 : rec.DeviceLoss;
        tables_.DevicePairs.push_back(pair);
    }
    tables_.DeviceCount = static_cast<int>(tables_.DevicePairs.size()) - 1;
}

std::vector<DeviceDropFault> DeviceDropsOffTheirLoss(const Project& project)
{
    std::unordered_map<int, double> pressure;
    const int nodes = std::min<int>(project.NodeCount, static_cast<int>(project.NodeTable.size()) - 1);
    for (int i = nodes; i >= 1; --i)
        pressure[project.NodeTable[static_cast<std::size_t>(i)].NodeNumber] =
            project.NodeTable[static_cast<std::size_t>(i)].Pressure;
    auto pressureOf = [&](int node) {
        auto it = pressure.find(node);
        return it == pressure.end() ? 0.0 : it->second;
    };
    std::vector<DeviceDropFault> out;
    int device = 0;
    const int count = std::min<int>(project.CalcPipeCount, static_cast<int>(project.CalcPipes.size()) - 1);
    for (int i = 1; i <= count; ++i) {
        const CalcPipeRecord& r = project.CalcPipes[static_cast<std::size_t>(i)];
        if (!IsDeviceMaterial(r.Material)) continue;
        ++device;
        const double loss = r.Material == MaterialFirePump ? 0.0 : r.DeviceLoss;
        if (!(loss > 0)) continue;
        DeviceDropFault f;
        f.device = device;
        f.begNode = static_cast<int>(NodeTextValue(r.BegNode));
        f.endNode = static_cast<int>(NodeTextValue(r.EndNode));
        f.material = r.Material;
        f.drop = std::fabs(pressureOf(f.begNode) - pressureOf(f.endNode));
        f.loss = loss;
        // Written so that a drop that is no number is off too.
        if (!(std::fabs(f.drop / loss - 1) <= DeviceLossTolerance / loss)) out.push_back(f);
    }
    return out;
}

}  // namespace quella
