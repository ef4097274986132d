#pragma once
// The hydraulic figures the calculation, the report and the calculators share,
// in US units (gpm, inch, ft, psi). Each is written once, with the order of
// operations the stored results were computed with: a calculation's figures
// are compared to the bit, and (a b) / c is not a (b / c) in floating point.
#include <array>
#include <cmath>

namespace quella {

// The Hazen-Williams friction law: dP = 4.52 L Q^1.85 / (C^1.85 d^4.87).
inline constexpr double HazenWilliamsFactor = 4.52;
inline constexpr double HazenWilliamsFlowPower = 1.85;
inline constexpr double HazenWilliamsDiameterPower = 4.87;

// Mean velocity of a flow through an inside diameter, ft/s: 0.4085 Q / d².
constexpr double PipeVelocity(double flow, double insideDiameter)
{
    return 0.4085 * flow / (insideDiameter * insideDiameter);
}

// Velocity pressure of a flow through an inside diameter, psi: 0.001123 Q² / d⁴.
constexpr double VelocityPressure(double flow, double insideDiameter)
{
    return 0.001123 * flow * flow / (insideDiameter * insideDiameter * insideDiameter * insideDiameter);
}

// Hazen-Williams friction loss over a length of pipe, psi (the length in ft;
// 100 gives the loss per 100 ft the sizing limits are written in).
inline double HazenWilliamsLoss(double flow, double insideDiameter, double c, double length)
{
    return length * HazenWilliamsFactor * std::pow(flow, HazenWilliamsFlowPower) /
           (std::pow(c, HazenWilliamsFlowPower) * std::pow(insideDiameter, HazenWilliamsDiameterPower));
}

// The same over one foot, psi per ft.
inline double HazenWilliamsLossPerFoot(double flow, double insideDiameter, double c)
{
    return HazenWilliamsLoss(flow, insideDiameter, c, 1.0);
}

// The law turned round as the network solve works it: the conductance of one
// foot of pipe, C^1.85 d^4.87 / 4.52, with Q^1.85 = g dP (gpm^1.85 per psi).
inline double HazenWilliamsConductancePerFoot(double c, double insideDiameter)
{
    return std::pow(insideDiameter, HazenWilliamsDiameterPower) * std::pow(c, HazenWilliamsFlowPower) /
           HazenWilliamsFactor;
}

// Elevation head of a column of water, psi per ft.
inline constexpr double ElevationHeadPerFoot = 0.433;

// The sprinkler law: an outlet of factor K at a pressure p delivers K √p (gpm).
inline double SprinklerFlow(double k, double pressure) { return k * std::sqrt(pressure); }

// Its slope, dQ/dp = K / (2 √p), gpm per psi.
inline double SprinklerFlowSlope(double k, double pressure) { return k / (2 * std::sqrt(pressure)); }

// The law turned round: the pressure at which factor K delivers a flow, (Q / K)².
inline double SprinklerPressure(double flow, double k) { return std::pow(flow / k, 2); }

// And the factor that delivers a flow at a pressure, Q / √p.
inline double SprinklerKFactor(double flow, double pressure) { return flow / std::sqrt(pressure); }

// Pressure boost of a fire pump on its curve, psi, at a flow in gpm:
// c0 + c1 Q + c2 Q² + c3 Q³ + c4 Q⁴, each power multiplied out from the left.
inline double PumpCurvePressure(const std::array<double, 5>& c, double q)
{
    return c[0] + c[1] * q + c[2] * q * q + c[3] * q * q * q + c[4] * q * q * q * q;
}

}  // namespace quella
