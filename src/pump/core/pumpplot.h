#pragma once
// What the pump curve plot draws: the axis ends on round steps, the curve as
// 100 segments clipped to the grid, the point markers on the curve and the
// eleven labels of each axis. Positions are twips within the plot frame, y
// downwards; the grid spans x 1200..7200 and y 360..6360.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quella {

inline constexpr double PlotGridLeft = 1200, PlotGridRight = 7200, PlotGridTop = 360, PlotGridBottom = 6360;

struct PumpPlotSegment {
    bool visible = false;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct PumpPlotMarker {
    bool visible = false;
    double left = 0, top = 0;  // of the 60 x 60 circle
};

struct PumpPlot {
    // False when the axes cannot be made (an axis of no length, a pressure axis
    // end outside the 16-bit range, a value that is not finite): nothing is drawn.
    bool ok = false;
    double sx = 0, xmin = 0, xmax = 0;
    std::int16_t sy = 0, ymin = 0;
    float ymax = 0;
    std::array<PumpPlotSegment, 100> segments{};
    std::array<PumpPlotMarker, 5> markers{};
    std::array<std::string, 11> xLabels{}, yLabels{};
    // A pressure label beyond +-99999 is shown in scientific form in a wider box.
    std::array<bool, 11> yLabelWide{};
};

// The plot of the curve c0..c4 for the flows of points 1..5 (0 for an empty
// box; point 5's flow is taken in single precision).
PumpPlot ComputePumpPlot(const std::array<double, 5>& coefficients, const std::array<double, 5>& flows,
                         std::string_view decimalChar = ".");

}  // namespace quella
