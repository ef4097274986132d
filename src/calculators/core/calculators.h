#pragma once
// The three calculators' computations: the additional length of a non-standard
// fitting, Q = K·√P in three rows, and the equivalent K-factor at a branch
// line's inlet. All values are in US units (psi, gpm, inch, ft, K); the windows
// convert from and to what their selectors show.
#include <optional>
#include <string>
#include <string_view>

#include "project/hydraulics.h"  // HazenWilliamsLossPerFoot, PipeVelocity
#include "project/pipelibrary.h"

namespace quella {

// ---- Additional fitting length --------------------------------------------

enum class FrictionMethod { Roughness, CValue };

struct FittingLengthInputs {
    double headLoss = 0;   // psi across the fitting
    double flow = 0;       // gpm
    double diameter = 0;   // inside diameter, inch
    double density = 0;    // lb/ft³
    double viscosity = 0;  // lb/(ft·h)
    double roughness = 0;  // absolute roughness, inch
    double cValue = 0;     // Hazen-Williams C
    FrictionMethod method = FrictionMethod::Roughness;
};

enum class FittingLengthRefusal {
    None,
    NotPositive,      // "All values must be greater than zero."
    NoRoughness,      // "You need to enter a value for roughness."
    InvalidDiameter,  // 99999 in or below 0
    NotSettled,       // the friction factor did not settle
};

struct FittingLengthResult {
    FittingLengthRefusal refusal = FittingLengthRefusal::None;
    double frictionFactor = 0;  // Darcy f (roughness method)
    int updates = 0;            // Colebrook updates made
    double lossPer100 = 0;      // S: ft of water per 100 ft of pipe
    // Whole feet of straight pipe losing the same head; empty when S is 0.
    std::optional<double> lengthFt;
};

inline constexpr double InvalidDiameterInches = 99999;
inline constexpr double LaminarReynoldsLimit = 2000;

FittingLengthResult AdditionalFittingLength(const FittingLengthInputs& in);

struct FrictionFactor {
    double f = 0;
    int updates = 0;
    bool settled = true;
};
// Darcy friction factor: 64/Re below Re 2000, else the Colebrook equation by
// fixed-point iteration from 0.01 until two successive values differ by at
// most 0.001 (at most 50 updates). roughnessTerm is 2ε/d.
FrictionFactor DarcyFrictionFactor(double reynolds, double roughnessTerm);

// ---- Sprinkler K-factor ----------------------------------------------------

struct SprinklerRowsResult {
    std::optional<double> kFactor;   // row 1: Q1 / √P1
    std::optional<double> flow;      // row 2: K2 · √P2
    std::optional<double> pressure;  // row 3: (Q3 / K3)²
};
// Each row needs both its inputs above 0 and a finite result.
SprinklerRowsResult SprinklerKFactorRows(double q1, double p1, double k2, double p2, double k3, double q3);

// ---- Branch-line K-factor --------------------------------------------------

struct BranchLineInputs {
    int material = 0;             // 1..50
    float diameter = 0;           // nominal, inch
    float length = 0;             // ft
    float nonStandardLength = 0;  // ft
    std::string fittings;         // "2E", parsed silently
    float kFactor = 0;            // the sprinkler's K
};
// The slot of the material whose nominal diameter equals the diameter, both
// taken to 3 decimals; null when none or the material is outside 1..50.
const PipeDiameterEntry* FindBranchLineSlot(const PipeLibrary& library, int material, double diameter);
// The K-factor at the branch line's inlet, averaged over sprinkler pressures of
// 7, 10, 15 and 20 psi; empty when no slot matches, a C or inside diameter is 0,
// an input is not positive or the result is not finite.
std::optional<float> BranchLineKFactor(const PipeLibrary& library, const BranchLineInputs& in);

// ---- Write-back ------------------------------------------------------------

inline constexpr double KFactorFieldMaximum = 326.99;      // K
inline constexpr double NonStandardLengthMaximum = 999.9;  // ft

struct WriteBackText {
    bool tooLarge = false;  // above the target field's maximum: nothing written
    std::string text;       // "0.0#" in the target's unit
};
// valueBase is the result in the base unit (K or ft), valueInTargetUnit the
// same converted into the target field's unit.
WriteBackText MakeWriteBackText(double valueBase, double valueInTargetUnit, double maximumBase,
                                std::string_view decimalChar);

inline constexpr const char* ResultMask = "0.0#";

}  // namespace quella
