#pragma once
// The hydraulic supply/demand graph as a model: both axes, the hydrant supply
// curves, the demand line and the flow-axis ticks, in display units. The flow
// axis is scaled to the power 1.85, so a supply curve through its static and
// residual points is a straight line. Built afresh for every report.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "project/records.h"

namespace quella {

struct ChartPoint {
    double x = 0;  // flow axis position, 0..M
    double p = 0;  // pressure, display units
};

struct SupplyCurve {
    bool drawn = false;              // the test is complete
    std::vector<ChartPoint> points;  // static, residual, and the zero-pressure end when there is one
    std::string label;
    int labelPoint = -1;  // index into points, -1 no label
};

struct SupplyDemandChart {
    bool si = false;
    std::string bottomTitle, leftTitle;
    double pressureAxisMax = 0;          // display units
    int flowAxisMax = 1;                 // M, hundreds of display flow units
    float tickStep = 0.1f;               // V = M / 10
    SupplyCurve supply;                  // the test without exterior hose
    SupplyCurve hose;                    // the test with exterior hose
    std::array<ChartPoint, 3> demand{};  // demand point, then twice (0, P0)
    // The ten flow ticks: axis positions M (i/10)^1.85 and the texts of i V.
    std::array<double, 10> tickPositions{};
    std::array<std::string, 10> tickTexts{};
    // Results: the supply pressure at the demand flow (the lower curve's) and
    // the pressure required at zero flow, both in display units.
    double supplyPressureAtDemand = 0;
    double requiredPressureAtZeroFlow = 0;
};

// The hydrant test the graph's data lines print: the one with exterior hose
// (1) when it alone was typed, else the other (0).
int ShownHydrantTest(const SystemDataRecord& system);

// What the chart takes from the report's copies.
struct SupplyDemandInputs {
    SystemDataRecord system;  // US units, as stored
    int unitSystem = 0;
    std::string decimalChar = ".";
    double supplyPressureAtDemandPsi = 0;  // the figure of the report's data preparation
    // The first sprinkler from the inflow: found, the fixed device losses on the
    // way (psi), and the elevations (ft) of the sprinkler and the inflow node
    // (0 for a node missing from the node table).
    bool sprinklerFound = false;
    float deviceLossSum = 0;
    float sprinklerElevation = 0;
    float inflowElevation = 0;
    bool hasPump = false;
    double pumpBoost = 0;  // psi
    // psi to kPa and gpm to L/min, used in SI; identity when empty.
    std::function<double(double)> psiToKpa;
    std::function<double(double)> gpmToLpm;
};

// x(q) = M (q / (100 M))^1.85; a negative flow is placed at 0.
double FlowAxisPosition(double flow, int flowAxisMax);
// The pressure axis maximum: US from the largest pressure in psi; SI from it
// in kPa.
double PressureAxisMaxUs(double largestPsi);
double PressureAxisMaxSi(double largestKpa);
// M for the largest flow, in display units.
int FlowAxisMax(double largestFlow);

SupplyDemandChart BuildSupplyDemandChart(const SupplyDemandInputs& in);

}  // namespace quella
