/*
 * Resets the solver's state, for a calculation or for a single solve, and holds the number
 * conversions the solve shares. The live damping divisors are checked here before they replace the
 * ones in use.
 */
#include "engine/solver_state.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace quella {

void SolverState::AllocateNodeVectors(int nodeCount)
{
    const std::size_t n = static_cast<std::size_t>(nodeCount < 0 ? 0 : nodeCount) + 2;
    PressureCorrections.assign(n, 0.0);
    PreviousCorrectionSign.assign(n, 0);
}

void SolverMends::BeginSolve()
{
    // Starting from a default object resets each member not copied here, so a new member that must
    // outlast a solve has to be added to these copies.
    SolverMends fresh;
    fresh.SecondAttempt = SecondAttempt;
    fresh.RetryFollows = RetryFollows;
    fresh.PumpBoostFlow = PumpBoostFlow;
    *this = std::move(fresh);
}

void SolverState::BeginCalculation()
{
    HMDMoveCount = 0;
    ConvergedStageCount = 0;
    IterationLimitSet = 0;
    PumpBoostApplied = 0;
    SoftIterationLimit = 10;
    SolveRestarted = false;
}

namespace {
// NaN and infinity are refused, and the upper bound keeps the later cast to int in range.
bool WholeAtLeastOne(double v) { return std::isfinite(v) && v >= 1 && v <= 32767 && std::floor(v) == v; }
}  // namespace

bool SolverState::SetLiveDampingDivisor(double value)
{
    if (!WholeAtLeastOne(value)) return false;
    DampingDivisor = static_cast<int>(value);
    return true;
}

bool SolverState::SetLiveMinimumDampingDivisor(double value)
{
    if (!WholeAtLeastOne(value)) return false;
    MinimumDampingDivisor = static_cast<int>(value);
    return true;
}

// Reading stops at the first character that does not fit a number, so "12A" gives 12.
double NodeTextValue(std::string_view text)
{
    std::size_t b = 0;
    while (b < text.size() && (text[b] == ' ' || text[b] == '\t')) ++b;
    std::string t(text.substr(b));
    if (t.empty()) return 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (end == t.c_str() || !std::isfinite(v)) return 0;
    return v;
}

// For example, 1.23456 with 3 decimals becomes 1.235.
double RoundThroughText(double value, int decimals)
{
    if (!std::isfinite(value)) return value;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return std::strtod(buf, nullptr);
}

}  // namespace quella
