/*
 * Turns hydrant test figures and the system demand into the points, labels, ticks and axis limits
 * of a supply and demand chart; it draws nothing itself. Flow is placed by its power of 1.85,
 * which makes a supply curve a straight line that a few points describe. The largest pressure and
 * flow choose the axis limits first, because each horizontal position depends on the flow limit.
 * Inputs are in psi and gpm and pass through the converters before they are placed.
 */
#include "reports/supply_demand_chart.h"

#include "project/hydraulics.h"
#include "project/numbers.h"

#include <algorithm>
#include <cmath>

namespace quella {

// The limit counts in hundreds of flow units, and a flow at the limit lands on the limit itself.
// With a limit of 10, a flow of 500 gives 10 × 0.5^1.85 = 2.77. The negated test also sends NaN to
// 0.
double FlowAxisPosition(double flow, int flowAxisMax)
{
    if (!(flow > 0) || flowAxisMax <= 0) return 0;
    return flowAxisMax * std::pow(flow / (100.0 * flowAxisMax), 1.85);
}

// Only the first test is strict: exactly 50 gives 100, while exactly 100 stays at 100. Beyond the
// table, 1501 gives 2000.
double PressureAxisMaxUs(double p)
{
    if (p < 50) return 50;
    for (double top : {100.0, 200.0, 300.0, 500.0, 1000.0, 1500.0})
        if (p <= top) return top;
    // Beyond the table the axis goes on in steps of 500.
    return 500.0 * std::ceil(p / 500.0);
}

// Goes up even from a full hundred, so there is room above the highest point: 650 gives 700 and
// 700 gives 800.
double PressureAxisMaxSi(double kpa) { return std::floor(kpa / 100.0) * 100.0 + 100.0; }

// Returns the limit in hundreds, so 2500 gives 30, an axis up to 3000. The result stays at 10000
// for anything above 500000.
int FlowAxisMax(double a)
{
    if (a <= 100) return 1;
    if (a <= 200) return 2;
    if (a <= 1000) return 10;
    if (a <= 10000) return 10 * static_cast<int>(std::ceil(a / 1000.0));
    if (a <= 20000) return 200;
    if (a <= 50000) return 500;
    if (a <= 100000) return 1000;
    if (a <= 200000) return 2000;
    if (a <= 500000) return 5000;
    return 10000;
}

namespace {

float Tiny(float v) { return std::fabs(v) < 0.000001f ? 0.0f : v; }

}  // namespace

// Picks the second test only when the first is entirely 0 and the second is complete. A partly
// filled first test still gives 0.
int ShownHydrantTest(const SystemDataRecord& s)
{
    const bool hoseOnly = s.TestStaticPressure[0] == 0 && s.TestResidualPressure[0] == 0 && s.TestFlowRate[0] == 0 &&
                          s.TestStaticPressure[1] != 0 && s.TestResidualPressure[1] != 0 && s.TestFlowRate[1] != 0;
    return hoseOnly ? 1 : 0;
}

SupplyDemandChart BuildSupplyDemandChart(const SupplyDemandInputs& in)
{
    SupplyDemandChart c;
    c.si = in.unitSystem == 1;
    auto pressure = [&](double psi) { return c.si && in.psiToKpa ? in.psiToKpa(psi) : psi; };
    auto flow = [&](double gpm) { return c.si && in.gpmToLpm ? in.gpmToLpm(gpm) : gpm; };

    // Test values that small count as 0 here; the project keeps them.
    const float ps0 = Tiny(in.system.TestStaticPressure[0]), pr0 = Tiny(in.system.TestResidualPressure[0]),
                qt0 = Tiny(in.system.TestFlowRate[0]);
    const float ps1 = Tiny(in.system.TestStaticPressure[1]), pr1 = Tiny(in.system.TestResidualPressure[1]),
                qt1 = Tiny(in.system.TestFlowRate[1]);
    const float pd = in.system.CalculatedResidualPressure, qd = in.system.CalculatedFlowRate;
    // A test needs all three figures; with one of them 0 its curve is not drawn.
    const bool test0 = ps0 != 0 && pr0 != 0 && qt0 != 0;
    const bool test1 = ps1 != 0 && pr1 != 0 && qt1 != 0;

    c.bottomTitle = c.si ? "Flowrate(x100)  Lpm" : "Flowrate(x100)  gpm";
    c.leftTitle = c.si ? "Pressure  kPa" : "Pressure  psi";

    float p = ps0;
    if (ps1 > p) p = ps1;
    if (pd > p) p = pd;
    c.pressureAxisMax = c.si ? PressureAxisMaxSi(pressure(p)) : PressureAxisMaxUs(p);

    float a = qt0;
    if (qt1 > a) a = qt1;
    if (qd > a) a = qd;
    // The flow is converted before the limit is chosen, because the steps are round numbers in the
    // displayed unit.
    c.flowAxisMax = FlowAxisMax(flow(a));
    c.tickStep = static_cast<float>(c.flowAxisMax) / 10.0f;
    const int m = c.flowAxisMax;

    c.supplyPressureAtDemand = pressure(in.supplyPressureAtDemandPsi);
    const double xd = FlowAxisPosition(flow(qd), m);
    ChartPoint remembered;
    // Stores the static point, the test point and, if pressure falls with flow, the point where
    // the line reaches zero. With 80 static, 60 residual and the test at x = 5, that is 5 × 80 /
    // 20 = 20. It returns the pressure on the line at the demand flow, 40 at x = 10, or NaN when
    // the test flow sits at 0.
    auto curve = [&](float ps, float pr, float qt, SupplyCurve& out) {
        const double s = pressure(ps), r = pressure(pr), x2 = FlowAxisPosition(flow(qt), m);
        out.drawn = true;
        out.points = {{0, s}, {x2, r}};
        if (flow(qt) / 100 > 0 && s - r > 0) out.points.push_back({x2 * s / (s - r), 0});
        return x2 == 0 ? std::nan("") : s + (r - s) * xd / x2;
    };
    if (test0) {
        const double at = curve(ps0, pr0, qt0, c.supply);
        if (!std::isnan(at)) c.supplyPressureAtDemand = at;
        if (test1) {
            c.supply.label = "Supply Curve";
            c.supply.labelPoint = 1;
            remembered = c.supply.points[1];
        }
    }
    if (test1) {
        const double at = curve(ps1, pr1, qt1, c.hose);
        // With two curves the lower pressure is kept. NaN leaves the earlier value in place.
        if (!std::isnan(at) && (!test0 || at < c.supplyPressureAtDemand)) c.supplyPressureAtDemand = at;
        const ChartPoint& q2 = c.hose.points[1];
        c.hose.labelPoint = 1;
        // When the two test points nearly coincide, this label moves to the point at zero pressure
        // so the labels do not overlap.
        if (c.hose.points.size() > 2 && std::fabs(q2.x - remembered.x) < 0.5 && std::fabs(q2.p - remembered.p) < 10)
            c.hose.labelPoint = 2;
        c.hose.label = c.si ? "Supply Curve with " +
                                  FormatNumber(flow(in.system.ExteriorHoseFlow), "#.0#", in.decimalChar) +
                                  " L/min exterior hose"
                            : "Supply Curve with " + std::to_string(in.system.ExteriorHoseFlow) + " gpm exterior hose";
    }

    // The demand line runs from the demand point to the pressure the first
    // sprinkler needs at zero flow.
    double p0 = 0;
    // Adds the device losses and the head of the rise, less any pump boost, and stops at 0.
    // Without a sprinkler the value stays 0.
    if (in.sprinklerFound) {
        const float rise = in.sprinklerElevation - in.inflowElevation;
        p0 = in.deviceLossSum + ElevationHeadPerFoot * static_cast<double>(rise);
        if (in.hasPump) p0 -= in.pumpBoost;
        if (p0 < 0) p0 = 0;
    }
    p0 = pressure(p0);
    const double demandPressure = pressure(pd);
    // Capped at the demand pressure, so the demand line cannot fall as flow grows.
    if (p0 > demandPressure) p0 = demandPressure;
    c.requiredPressureAtZeroFlow = p0;
    c.demand = {ChartPoint{xd, demandPressure}, ChartPoint{0, p0}, ChartPoint{0, p0}};

    for (int i = 1; i <= 10; ++i) {
        // Uses the same power as FlowAxisPosition, so ticks line up with the curves. With a limit
        // of 10, the fifth tick reads 5 and sits at 2.77.
        c.tickPositions[i - 1] = 10.0 * std::pow(i / 10.0, 1.85) * c.tickStep;
        c.tickTexts[i - 1] = SingleToText(static_cast<float>(i) * c.tickStep, in.decimalChar);
    }
    return c;
}

}  // namespace quella
