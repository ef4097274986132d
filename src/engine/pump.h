#pragma once
// The fire pump's largest boost; its curve, PumpCurvePressure, is one of the
// shared hydraulic figures.
#include "project/hydraulics.h"

namespace quella {

// The largest boost a pump may give, psi (the meter loss box takes no more).
inline constexpr double MaxPumpBoost = 99999.99;

}  // namespace quella
