#pragma once
// The fire pump's curve and the summary figures of a solved network.
#include <array>

namespace quella {

// Pressure boost of a pump curve, psi, at a flow in gpm:
// c0 + c1 Q + c2 Q² + c3 Q³ + c4 Q⁴.
double PumpCurvePressure(const std::array<double, 5>& coefficients, double flow);

// The largest boost a pump may give, psi (the meter loss box takes no more).
inline constexpr double MaxPumpBoost = 99999.99;

}  // namespace quella
