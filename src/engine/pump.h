#pragma once
// The fire pump's largest boost; its curve, PumpCurvePressure, is one of the
// shared hydraulic figures.
#include "project/hydraulics.h"
#include "project/records.h"

namespace quella {

// The largest boost a pump may give, psi (the meter loss box takes no more).
inline constexpr double MaxPumpBoost = 99999.99;

// The network's fire pump as the calculation rows hold it: whether a row of
// both nodes is a pump, whether a pump works on its curve, and the constant
// boost of the last pump row otherwise (psi; 0 for a pump on its curve or none).
struct RowPump {
    bool met = false;
    bool onCurve = false;
    float constantBoost = 0;
};
RowPump FindRowPump(const Project& project);

}  // namespace quella
