/*
 * Turns the curve's coefficients and five flows into axis ends, clipped segments, markers and
 * labels, keeping nothing between calls. The flows fix the flow axis, the curve sampled along it
 * fixes the pressure axis, and the two together scale all that is placed afterwards. Every early
 * return comes before the first segment is written, so a refused plot goes back with ok false and
 * its defaults.
 */
#include "pump/core/pumpplot.h"

#include "project/numbers.h"
#include "project/pumpcurve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace quella {

namespace {

// A bound belongs to the finer step: a range of 2000 steps by 100, one of 2001 by 1000.
double Step(double range)
{
    double s = 1000;
    if (range <= 2000) s = 100;
    if (range <= 200) s = 10;
    if (range <= 20) s = 1;
    return s;
}

bool MultipleOf(double v, double s) { return v == s * std::floor(v / s); }

std::string AxisLabel(double v, std::string_view decimalChar)
{
    std::string s = FormatNumber(v, "###,##0.#", decimalChar);
    // A whole number can come back with the decimal sign still at its end; it is cut off here.
    if (!s.empty() && s.substr(s.size() - decimalChar.size()) == decimalChar) s.resize(s.size() - decimalChar.size());
    return s;
}

}  // namespace

PumpPlot ComputePumpPlot(const std::array<double, 5>& c, const std::array<double, 5>& flowsIn,
                         std::string_view decimalChar)
{
    PumpPlot plot;
    std::array<double, 5> q = flowsIn;
    q[4] = static_cast<double>(static_cast<float>(q[4]));
    for (double v : q)
        if (!std::isfinite(v)) return plot;

    const double qmax = *std::max_element(q.begin(), q.end());
    double qmin = std::min({q[0], q[1], q[2]});
    // A 0 for point 4 or 5 must not pull the axis down: flows 500, 1000, 1500, 0, 0 start at 500.
    if (q[3] != 0) qmin = std::min(qmin, q[3]);
    if (q[4] != 0) qmin = std::min(qmin, q[4]);

    double pmin = 32766;
    float pmax = -32766;
    auto take = [&](double p) {
        // NaN fails both comparisons and leaves the extremes alone; the test of y(s[i]) further
        // down refuses it.
        if (p < pmin) pmin = p;
        if (p > pmax) pmax = static_cast<float>(p);
    };
    for (int i = 1; i <= 101; ++i) take(PumpCurvePressure(c, qmin + (qmax - qmin) * (i - 1) / 100));

    const double sx = Step(qmax - qmin);
    const double syRange = static_cast<double>(pmax) - pmin;
    if (!std::isfinite(syRange)) return plot;
    const double sy = Step(syRange);
    const double xmin = sx * std::floor(qmin / sx);
    // Flows from 0 to 1530 step by 100 and end at 1600; a qmax of 1500 is a multiple already and
    // stays the end.
    const double xmax = MultipleOf(qmax, sx) ? qmax : sx * std::floor(qmax / sx) + sx;

    // The rounded axis can reach beyond qmin..qmax, so the curve is sampled again over its full
    // length. This can only widen pmin..pmax; sy keeps the step found by the first pass.
    for (int i = 1; i <= 101; ++i) take(PumpCurvePressure(c, xmin + (xmax - xmin) * (i - 1) / 100));
    if (!std::isfinite(pmin) || !std::isfinite(pmax)) return plot;

    const double yminValue = sy * std::floor(pmin / sy);
    // Tested before the cast, because converting a double outside the 16-bit range is undefined.
    if (yminValue < std::numeric_limits<std::int16_t>::min() || yminValue > std::numeric_limits<std::int16_t>::max())
        return plot;
    const auto ymin = static_cast<std::int16_t>(yminValue);
    const double pm = pmax;
    const float ymax = static_cast<float>(MultipleOf(pm, sy) ? pm : sy * std::floor(pm / sy) + sy);
    if (!std::isfinite(ymax) || xmax == xmin || static_cast<double>(ymax) == ymin) return plot;

    auto x = [&](double v) { return PlotGridLeft + 6000 * (v - xmin) / (xmax - xmin); };
    auto y = [&](double p) { return PlotGridBottom - 6000 * (p - ymin) / (static_cast<double>(ymax) - ymin); };

    std::array<double, 102> s{};
    for (int i = 1; i <= 101; ++i) {
        s[i] = PumpCurvePressure(c, xmin + (xmax - xmin) * (i - 1) / 100);
        if (!std::isfinite(y(s[i]))) return plot;
    }

    bool inside = false;
    for (int k = 1; k <= 100; ++k) {
        PumpPlotSegment& seg = plot.segments[k - 1];
        seg.visible = true;
        seg.x1 = static_cast<float>(1200 + 60 * (k - 1));
        seg.x2 = static_cast<float>(1200 + 60 * k);
        seg.y1 = static_cast<float>(y(s[k]));
        seg.y2 = static_cast<float>(y(s[k + 1]));
        const double X1 = seg.x1, X2 = seg.x2, Y1 = seg.y1, Y2 = seg.y2;
        bool stop = false;
        // Leaving over the top edge: with X1 1260, Y1 400 and Y2 340 the cut falls at 1260 + 60 *
        // 40 / 60 = 1300.
        if (Y2 < 360 && inside) {
            seg.x2 = static_cast<float>(X1 + (X2 - X1) * std::fabs(360 - Y1) / std::fabs(Y2 - Y1));
            seg.y2 = 360;
            stop = true;
        } else if (Y2 < 360 && !inside) {
            seg.visible = false;
        } else if (k > 1 && !inside && Y2 >= 360 && Y2 <= 6360 && Y1 <= 360) {
            seg.x1 = static_cast<float>(X2 - (X2 - X1) * (Y2 - 360) / (Y2 - Y1));
            seg.y1 = 360;
        } else if (Y2 > 6360 && inside) {
            seg.x2 = static_cast<float>(X1 + (X2 - X1) * (6360 - Y1) / (Y2 - Y1));
            seg.y2 = 6360;
            stop = true;
        } else if (Y2 > 6360 && !inside) {
            seg.visible = false;
        } else if (k > 1 && !inside && Y1 >= 6360) {
            seg.x1 = static_cast<float>(X2 - (X2 - X1) * (Y2 - 6360) / (Y2 - Y1));
            seg.y1 = 6360;
        }
        // Two ends lying exactly on an edge can make the cut 0 / 0; such a segment is hidden and
        // must not set inside.
        if (!std::isfinite(seg.x1) || !std::isfinite(seg.x2)) seg.visible = false;
        // After the curve leaves the grid, the remaining segments keep their default and stay
        // hidden.
        if (stop) break;
        if (seg.visible) inside = true;
    }

    const int n = q[4] != 0 ? 5 : q[3] != 0 ? 4 : 3;
    for (int k = 0; k < 5; ++k) {
        PumpPlotMarker& m = plot.markers[k];
        m.visible = k < n;
        m.left = x(q[k]) - 15;
        m.top = y(PumpCurvePressure(c, q[k])) - 30;
    }

    for (int i = 0; i <= 10; ++i) {
        plot.xLabels[i] = AxisLabel(xmin + i * (xmax - xmin) / 10, decimalChar);
        const double v = ymin + i * (static_cast<double>(ymax) - ymin) / 10;
        plot.yLabels[i] = AxisLabel(v, decimalChar);
        if (std::fabs(v) > 99999) {
            plot.yLabels[i] = FormatScientific(v, decimalChar);
            plot.yLabelWide[i] = true;
        }
    }
    plot.sx = sx;
    plot.xmin = xmin;
    plot.xmax = xmax;
    plot.sy = static_cast<std::int16_t>(sy);
    plot.ymin = ymin;
    plot.ymax = ymax;
    plot.ok = true;
    return plot;
}

}  // namespace quella
