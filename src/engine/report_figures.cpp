/*
 * Interpolates hydrant tests to the demand flow, finds the peak velocity figures, counts flowing
 * sprinklers and picks a convergence limit. The velocity pass first asks AutosizingActive where
 * diameters come from: each record's own inside diameter, or the library by way of the matching
 * pipe row. It alone writes to the project, so it needs a mutable one. Tables are read from index
 * 1, and their loops stop at the vector's size even when the stored count is larger.
 */
#include "engine/report_figures.h"

#include <cmath>

#include "engine/solver_state.h"
#include "project/hydraulics.h"
#include "project/numbers.h"

namespace quella {

double ComputeSupplyPressureAtDemand(const SystemDataRecord& s)
{
    const double demand = s.CalculatedFlowRate;
    const double scale = std::max<double>(s.TestFlowRate[0], demand) > 1000 ? 100 : 10;
    // The scale cancels in td / tt, which comes to (demand / qt) to the power 1.85, so its choice
    // does not move the result beyond rounding.
    const double td = scale * std::pow((demand / 100) / scale, 1.85);
    double result = 0;
    for (int i = 0; i < 2; ++i) {
        const double ps = s.TestStaticPressure[i];
        const double pr = s.TestResidualPressure[i];
        const double qt = s.TestFlowRate[i];
        if (ps == 0 || pr == 0 || qt == 0) continue;
        const double tt = scale * std::pow((qt / 100) / scale, 1.85);
        // With static 80, residual 60 at 1000 and a demand of 500, the ratio is about 0.277 and
        // the pressure 80 - 20 * 0.277, about 74.5. A demand above the test flow extrapolates
        // below the residual.
        const double pi = ps + (pr - ps) * td / tt;
        // A result still at 0 lets the second test stand alone when the first was skipped as
        // incomplete.
        if (i == 0 || pi < result || result == 0) result = pi;
    }
    return result;
}

bool AutosizingActive(const Project& p)
{
    for (int j = 1; j <= p.CalcPipeCount && j < static_cast<int>(p.CalcPipes.size()); ++j) {
        const CalcPipeRecord& r = p.CalcPipes[j];
        if (r.NominalDiameter == 0 && r.Material < MaterialMeter) return true;
    }
    for (int i = 1; i <= MaxPipes && i < static_cast<int>(p.CalcPipeRows.size()); ++i) {
        const CalcPipeRow& r = p.CalcPipeRows[i];
        if (!Trim(r.BegNode).empty() && !Trim(r.EndNode).empty() && r.DiameterGiven == 0 && r.Material < MaterialMeter)
            return true;
    }
    return false;
}

namespace {

double RowNodeValue(const std::string& text, int realInflow)
{
    const double v = NodeTextValue(text);
    return v == InflowNodeNumber ? realInflow : v;
}

}  // namespace

VelocityFigures ComputeVelocityFigures(Project& p, const EngineLibrary* library)
{
    VelocityFigures f;
    // Decided once for the whole project: a single unsized pipe makes every pipe take its diameter
    // from the library, even those with an InsideDiameter.
    const bool sizing = AutosizingActive(p);
    for (int j = 1; j <= p.CalcPipeCount && j < static_cast<int>(p.CalcPipes.size()); ++j) {
        CalcPipeRecord& r = p.CalcPipes[j];
        const std::string beg = Trim(r.BegNode.str());
        if (beg.empty() || beg[0] == '\0') continue;  // never filled
        double d = 0;
        if (sizing) {
            if (r.Material < MaterialMeter) {
                const double b = RowNodeValue(beg, p.RealFirstInflowNodeNumber);
                const double e = RowNodeValue(Trim(r.EndNode.str()), p.RealFirstInflowNodeNumber);
                for (int i = 1; i <= MaxPipes && i < static_cast<int>(p.PipeDataRows.size()); ++i) {
                    const PipeDataRow& row = p.PipeDataRows[i];
                    if (Trim(row.BegNode).empty() || Trim(row.EndNode).empty()) continue;
                    // The records run from the lower node; the row may be typed either way.
                    const double rb = NodeTextValue(row.BegNode), re = NodeTextValue(row.EndNode);
                    if (!(rb == b && re == e) && !(rb == e && re == b)) continue;
                    if (library && r.Material >= 1 && r.Material <= LibraryMaterials) {
                        const auto& m = library->Materials[r.Material];
                        d = m.Diameters[0].InnerDiameter;
                        for (const auto& slot : m.Diameters)
                            if (slot.NominalDiameter == row.Diameter) {
                                d = slot.InnerDiameter;
                                break;
                            }
                    }
                    // The first matching row ends the search even if no library diameter was
                    // found; d then stays 0.
                    break;
                }
            }
        } else {
            d = r.InsideDiameter;
        }
        // A pipe skipped here keeps the VelocityPressure it already had.
        if (d == 0) continue;
        const double q = r.FlowRate;
        const double v = PipeVelocity(q, d);
        const double pv = VelocityPressure(q, d);
        r.VelocityPressure = std::fabs(pv);
        // Must follow the store above: a device with a diameter gets its velocity pressure but
        // stays out of the maxima.
        if (r.Material >= MaterialMeter) continue;
        if (std::fabs(v) > f.maxVelocity) {
            f.maxVelocity = std::fabs(v);
            f.maxVelocityPipe = j;
        }
        if (std::fabs(pv) > f.maxVelocityPressure) {
            f.maxVelocityPressure = std::fabs(pv);
            f.maxVelocityPressurePipe = j;
        }
    }
    return f;
}

int CountFlowingSprinklers(const Project& p)
{
    int n = 0;
    for (int i = 1; i <= p.NodeCount && i < static_cast<int>(p.NodeTable.size()); ++i)
        if (p.NodeTable[i].KFactor != 0 && p.NodeTable[i].SprinklerFlow != 0) ++n;
    return n;
}

double ConvergenceTolerance(const CalculationRecord& c, double previous)
{
    // Only -1 means set; 1 counts as off. With both options set, the maximum wins.
    if (c.UseMaxImbalance == -1) return c.MaxNodePressureImbalance;
    if (c.UseAverageImbalance == -1) return c.AverageNodePressureImbalance;
    return previous;
}

}  // namespace quella
