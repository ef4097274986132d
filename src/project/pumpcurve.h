#pragma once
// The fire pump curve: a polynomial of degree n-1 laid exactly through the
// first n (3 to 5) points, P = c0 + c1 Q + c2 Q^2 + c3 Q^3 + c4 Q^4, solved by
// Gaussian elimination with partial pivoting; and the equation's text.

#include <array>
#include <string>
#include <string_view>

#include "project/hydraulics.h"  // PumpCurvePressure, the fitted curve's P(Q)

namespace quella {

inline constexpr const char* TooFewPumpPointsMessage = "You must specify at least 3 pump curve points.";
inline constexpr const char* IdenticalPumpPointsMessage =
    "Two of the entered pump curve points are identical.  Please reenter data.";
inline constexpr const char* PumpPointGapMessage = "Pump curve points must be entered in order without gaps.";
inline constexpr const char* PumpValuesTooLargeMessage =
    "Values are too large and cause an error.  Please reduce some values.";

// The augmented system: rows 1..n, columns 1..n+1 used (row and column 0 are not).
using PumpMatrix = std::array<std::array<double, 12>, 11>;
using PumpSolution = std::array<double, 11>;

// Solves A(1..n, 1..n) X = A(1..n, n+1); A is left upper triangular. The pivot
// of column i is the first row from i down whose |A(k, i)| is strictly the
// largest; elimination forms the product first and then divides; the back
// substitution sums from the right. False, with X untouched where it was not
// yet computed, when a divisor is 0 or a result is not finite.
bool Gauss(int n, PumpMatrix& A, PumpSolution& X);

enum class PumpFitOutcome {
    Fitted,
    TooFewPoints,     // points 3, 4 and 5 all empty
    PointGap,         // an empty point before a filled one
    IdenticalPoints,  // two points with equal non-zero flow and pressure
    Failed,           // two points with one flow, or the solve failed
};

struct PumpFit {
    PumpFitOutcome outcome = PumpFitOutcome::TooFewPoints;
    int n = 3;                             // the points fitted (3 for a refusal of too few points)
    std::array<double, 5> coefficients{};  // c0..c4; all 0 unless Fitted
    // The message the outcome shows ("" for Fitted).
    const char* Message() const;
};

// A point is empty when its flow and its pressure are both 0 (an empty box
// reads 0). Point 5's pressure enters as the nearest single-precision value.
PumpFit FitPumpCurve(const std::array<double, 5>& flows, const std::array<double, 5>& pressures);

// The number of filled points as the curve counts them: 5, 4 when point 5 is
// empty, 3 when points 4 and 5 are, 0 when points 3 to 5 are.
int CountPumpPoints(const std::array<double, 5>& flows, const std::array<double, 5>& pressures);

// "Head = 120 + 0.013333Q + -0.000033Q^2" for n = 3, 4 or 5; "" for another n.
// A coefficient that rounds to 0 but is not 0 shows as "2.50E-07"; a Q term of
// 1 or -1 shows as Q or -Q.
std::string PumpEquationText(int n, const std::array<double, 5>& coefficients, std::string_view decimalChar = ".");

}  // namespace quella
