#pragma once
// Rounding to a whole number with halves to even, as conversions to whole twips and
// pixels do throughout the components.

#include <cmath>
#include <cstdint>

namespace quella {

inline double roundHalfEven(double v)
{
    const double f = std::floor(v);
    const double d = v - f;
    if (d < 0.5) return f;
    if (d > 0.5) return f + 1;
    return std::fmod(f, 2.0) == 0.0 ? f : f + 1;
}

inline std::int32_t roundToLong(double v) { return static_cast<std::int32_t>(roundHalfEven(v)); }

}  // namespace quella
