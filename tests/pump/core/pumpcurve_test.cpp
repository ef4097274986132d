// The pump curve fit, its refusals and the equation text; the plot geometry.
#include "project/pumpcurve.h"
#include "pump/core/pumpplot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quella {
namespace {

using A5 = std::array<double, 5>;

// A relative tolerance shrinks to nothing when the wanted value is 0, so that case uses a fixed
// 1e-12. For 120 the default allows a difference of 1.2e-7.
void ExpectRelative(double got, double want, double rel = 1e-9)
{
    if (want == 0)
        EXPECT_NEAR(got, 0, 1e-12);
    else
        EXPECT_NEAR(got, want, std::fabs(want) * rel) << want;
}

TEST(PumpCurveFit, ParabolaThroughThreePoints)
{
    // The two empty pairs at the end are not counted, which gives n = 3. Check of the expected
    // values: at Q = 1000 the terms are 120 + 13.333 - 33.333 = 100, and at Q = 1500 they are 120
    // + 20 - 75 = 65.
    const PumpFit f = FitPumpCurve({0, 1000, 1500, 0, 0}, {120, 100, 65, 0, 0});
    ASSERT_EQ(f.outcome, PumpFitOutcome::Fitted);
    EXPECT_EQ(f.n, 3);
    ExpectRelative(f.coefficients[0], 120);
    ExpectRelative(f.coefficients[1], 0.04 / 3);
    ExpectRelative(f.coefficients[2], -1.0 / 30000);
    EXPECT_EQ(f.coefficients[3], 0);
    EXPECT_EQ(f.coefficients[4], 0);
    // A negative coefficient keeps its sign after the plus, giving "+ -0.000033Q^2". The optional
    // last argument replaces the decimal point.
    EXPECT_EQ(PumpEquationText(3, f.coefficients), "Head = 120 + 0.013333Q + -0.000033Q^2");
    EXPECT_EQ(PumpEquationText(3, f.coefficients, ","), "Head = 120 + 0,013333Q + -0,000033Q^2");
}

TEST(PumpCurveFit, CubicAndQuarticMeetTheirPoints)
{
    struct Case {
        A5 q, p;
        int n;
    };
    // The second case lists its flows out of order, with 1500 first and 0 second: points must be
    // free of gaps but need not be sorted.
    for (const Case& k : {Case{{0, 500, 1000, 1500, 0}, {150, 140, 120, 80, 0}, 4},
                          Case{{1500, 0, 750, 1000, 250}, {70, 160, 130, 115, 155.3}, 5}}) {
        const PumpFit f = FitPumpCurve(k.q, k.p);
        ASSERT_EQ(f.outcome, PumpFitOutcome::Fitted);
        EXPECT_EQ(f.n, k.n);
        for (int i = 0; i < k.n; ++i) {
            // The fifth pressure alone is compared after rounding to float, which matters for
            // 155.3 since it has no exact float value. The 1 in the tolerance below keeps it above
            // zero for small pressures.
            const double want = i == 4 ? static_cast<float>(k.p[i]) : k.p[i];
            EXPECT_NEAR(PumpCurvePressure(f.coefficients, k.q[i]), want, 1e-7 * (1 + std::fabs(want))) << i;
        }
    }
}

TEST(PumpCurveFit, RefusalsClearTheCoefficients)
{
    struct Case {
        A5 q, p;
        PumpFitOutcome outcome;
        const char* message;
    };
    // A point counts as empty when flow and pressure are both 0, so flow 0 with pressure 120 is a
    // real point. An empty point before an entered one is a gap, and that outcome wins over too
    // few points: the fourth case has a single entered point and still reports PointGap. Identical
    // points need not be neighbours, as 100/90 in first and third place shows.
    const Case cases[] = {
        {{0, 0, 0, 0, 0},
         {0, 0, 0, 0, 0},
         PumpFitOutcome::TooFewPoints,
         "You must specify at least 3 pump curve points."},
        {{0, 100, 0, 0, 0}, {120, 100, 0, 0, 0}, PumpFitOutcome::TooFewPoints, TooFewPumpPointsMessage},
        {{0, 100, 200, 0, 300},
         {120, 100, 90, 0, 80},
         PumpFitOutcome::PointGap,
         "Pump curve points must be entered in order without gaps."},
        {{0, 0, 200, 0, 0}, {0, 0, 90, 0, 0}, PumpFitOutcome::PointGap, PumpPointGapMessage},
        {{100, 500, 100, 0, 0},
         {90, 80, 90, 0, 0},
         PumpFitOutcome::IdenticalPoints,
         "Two of the entered pump curve points are identical.  Please reenter data."},
        // One flow, two pressures: refused before the elimination.
        {{500, 500, 1000, 0, 0},
         {100, 90, 70, 0, 0},
         PumpFitOutcome::Failed,
         "Values are too large and cause an error.  Please reduce some values."},
        {{0, 500, 1000, 1500, 1000}, {120, 100, 80, 60, 75}, PumpFitOutcome::Failed, PumpValuesTooLargeMessage},
        // Two shut-off points are not identical (flow 0), but still one flow.
        {{0, 0, 1000, 0, 0}, {120, 120, 80, 0, 0}, PumpFitOutcome::Failed, PumpValuesTooLargeMessage},
        // Flows so large that the powers overflow.
        {{1e200, 2e200, 3e200, 4e200, 0}, {1, 2, 3, 4, 0}, PumpFitOutcome::Failed, PumpValuesTooLargeMessage},
    };
    for (const Case& k : cases) {
        const PumpFit f = FitPumpCurve(k.q, k.p);
        EXPECT_EQ(f.outcome, k.outcome) << k.message;
        EXPECT_STREQ(f.Message(), k.message);
        // No partial result may stay behind after a refusal, so all five coefficients must be
        // exactly 0.
        for (double c : f.coefficients) EXPECT_EQ(c, 0.0);
    }
    // The first argument is the number of coefficients written, zeros included. Below 3 there is
    // no curve and the text is empty.
    EXPECT_EQ(PumpEquationText(3, A5{}), "Head = 0 + 0Q + 0Q^2");
    EXPECT_EQ(PumpEquationText(5, A5{}), "Head = 0 + 0Q + 0Q^2 + 0Q^3 + 0Q^4");
    EXPECT_EQ(PumpEquationText(2, A5{}), "");
}

TEST(PumpCurveFit, EquationTerms)
{
    struct Case {
        A5 c;
        const char* text;
    };
    // A factor of 1 or -1 before Q is written as a bare sign or nothing, but the constant term
    // keeps its digit. -0.0001 stays decimal, while 2.5e-7 would vanish at six decimals and turns
    // scientific.
    for (const Case& k :
         {Case{{1, 1, 3, 0, 0}, "Head = 1 + Q + 3Q^2"}, Case{{-1, -1, 2.5e-7, 0, 0}, "Head = -1 + -Q + 2.50E-07Q^2"},
          Case{{150, -0.0125, -0.0001, 0, 0}, "Head = 150 + -0.0125Q + -0.0001Q^2"},
          Case{{0, 0, -2.5e-7, 1e-12, 0}, "Head = 0 + 0Q + -2.50E-07Q^2 + 1.00E-12Q^3"}})
        EXPECT_EQ(PumpEquationText(k.c[3] != 0 ? 4 : 3, k.c), k.text);
}

TEST(PumpCurveGauss, PivotsOnTheStrictlyLargestAndFailsOnAZeroPivot)
{
    // Column 1 all ones: row 1 stays the pivot, no exchange.
    PumpMatrix A{};
    PumpSolution X{};
    // Each row holds 1, Q, Q^2 and the pressure of one point. The solver counts rows and columns
    // from 1, hence the + 1 on both indexes when copying.
    const double rows[3][4] = {{1, 0, 0, 120}, {1, 1000, 1e6, 100}, {1, 1500, 2.25e6, 65}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) A[r + 1][c + 1] = rows[r][c];
    // Gauss works in place, so A can be inspected afterwards for the exchanges and eliminations
    // made.
    ASSERT_TRUE(Gauss(3, A, X));
    EXPECT_EQ(A[1][4], 120);  // row 1 kept its place
    EXPECT_EQ(A[2][1], 0);    // eliminated below the pivot
    EXPECT_EQ(A[3][1], 0);
    // After row 1 is subtracted, column 2 holds 1000 in row 2 and 1500 in row 3. The larger one
    // moves up, so the order of the points changes inside the matrix.
    EXPECT_EQ(A[2][2], 1500);  // row 3 became the pivot of column 2
    ExpectRelative(X[1], 120);

    PumpMatrix S{};
    PumpSolution Y{};
    // The second row is twice the first. Row 2 becomes the pivot, and half of it taken from the
    // other row leaves 0, 0, so column 2 has no pivot.
    const double singular[2][3] = {{1, 2, 3}, {2, 4, 6}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) S[r + 1][c + 1] = singular[r][c];
    EXPECT_FALSE(Gauss(2, S, Y));
    EXPECT_EQ(Y[1], 0);
    EXPECT_EQ(Y[2], 0);
}

TEST(PumpPlot, WorkedExample)
{
    const PumpFit f = FitPumpCurve({0, 1000, 1500, 0, 0}, {120, 100, 65, 0, 0});
    // The curve peaks at Q = 200 with about 121.3 and ends at 65, so steps of 10 widen the
    // pressure axis to 60 to 130. Eleven labels divide each axis into ten parts: 150 per label for
    // flow and 7 for pressure.
    const PumpPlot p = ComputePumpPlot(f.coefficients, {0, 1000, 1500, 0, 0});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.sx, 100);
    EXPECT_EQ(p.xmin, 0);
    EXPECT_EQ(p.xmax, 1500);
    EXPECT_EQ(p.sy, 10);
    EXPECT_EQ(p.ymin, 60);
    EXPECT_EQ(p.ymax, 130);
    EXPECT_EQ(p.xLabels[0], "0");
    EXPECT_EQ(p.xLabels[1], "150");
    EXPECT_EQ(p.xLabels[10], "1,500");
    EXPECT_EQ(p.yLabels[0], "60");
    EXPECT_EQ(p.yLabels[1], "67");
    EXPECT_EQ(p.yLabels[10], "130");
    // Flow 0 lies on the grid's left edge at 1200, and the marker's left side is 15 less.
    EXPECT_DOUBLE_EQ(p.markers[0].left, 1185);
    EXPECT_NEAR(p.markers[0].top, 1187.14, 0.01);
    EXPECT_TRUE(p.markers[2].visible);
    EXPECT_FALSE(p.markers[3].visible);
    EXPECT_FALSE(p.markers[4].visible);
    for (const auto& s : p.segments) {
        EXPECT_TRUE(s.visible);
        EXPECT_GE(s.y1, PlotGridTop);
        EXPECT_LE(s.y2, PlotGridBottom);
    }
    EXPECT_FLOAT_EQ(p.segments[0].x1, 1200);
    EXPECT_FLOAT_EQ(p.segments[99].x2, 7200);
    // With a decimal comma the thousands separator becomes a point.
    EXPECT_EQ(ComputePumpPlot(f.coefficients, {0, 1000, 1500, 0, 0}, ",").xLabels[10], "1.500");
}

TEST(PumpPlot, AxisSteps)
{
    struct Case {
        A5 q;
        A5 c;
        double sx, xmax;
        int sy;
    };
    // A line falling by 20 psi over the range, or a level curve.
    const Case cases[] = {
        {{0, 1000, 2000, 0, 0}, {100, -0.01, 0, 0, 0}, 100, 2000, 1},      // flow range 2000, pressure range 20
        {{0, 1000, 2000.5, 0, 0}, {100, -0.01, 0, 0, 0}, 1000, 3000, 10},  // 2000.5
        {{0, 1000, 1520, 0, 0}, {100, 0, -1e-5, 0, 0}, 100, 1600, 10},
        {{0, 10, 20, 0, 0}, {100, -2, 0, 0, 0}, 1, 20, 10},
    };
    // Ranges of exactly 2000 in flow and 20 in pressure still take the smaller step; just above,
    // the step is ten times larger. The axis end is rounded up to a whole step: 1520 goes to 1600
    // with step 100, and 2000.5 goes to 3000 with step 1000. In the last case the pressure falls
    // by 40 over a flow of 20, giving steps of 10 and 1.
    for (const Case& k : cases) {
        const PumpPlot p = ComputePumpPlot(k.c, k.q);
        ASSERT_TRUE(p.ok);
        EXPECT_EQ(p.sx, k.sx) << k.q[2];
        EXPECT_EQ(p.xmax, k.xmax) << k.q[2];
        EXPECT_EQ(p.sy, k.sy) << k.q[2];
    }
}

TEST(PumpPlot, MarkersAndFlowRange)
{
    // Q5 entered, Q4 empty: five markers, the fourth at flow 0 on the curve; Qmin ignores Q4.
    const A5 c{100, -0.01, 0, 0, 0};
    const PumpPlot p = ComputePumpPlot(c, {500, 600, 700, 0, 800});
    ASSERT_TRUE(p.ok);
    EXPECT_EQ(p.xmin, 500);
    EXPECT_EQ(p.xmax, 800);
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(p.markers[k].visible) << k;
    // Works out to 1200 - 10000 - 15 = -8815, far left of the grid, yet the marker still counts as
    // visible.
    EXPECT_DOUBLE_EQ(p.markers[3].left, 1200 + 6000 * (0 - 500) / 300.0 - 15);
}

TEST(PumpPlot, FailuresAndLevelCurves)
{
    const A5 q{0, 1000, 1500, 0, 0};
    // A level curve at a whole number leaves lowest and highest pressure equal, so the axis has no
    // height. The curve at 100.5 further down succeeds because rounding outward gives 100 to 101.
    EXPECT_FALSE(ComputePumpPlot({100, 0, 0, 0, 0}, q).ok);
    EXPECT_FALSE(ComputePumpPlot(A5{}, q).ok);
    EXPECT_FALSE(ComputePumpPlot({100, -0.01, 0, 0, 0}, A5{}).ok);              // no flow range
    EXPECT_FALSE(ComputePumpPlot({0, 0, -1, 0, 0}, {0, 1000, 1500, 0, 0}).ok);  // below -32768
    // 1e308 times a flow of 1000 exceeds the range of a double, so the pressures are not finite.
    EXPECT_FALSE(ComputePumpPlot({1e308, 1e308, 1e308, 0, 0}, q).ok);

    const PumpPlot level = ComputePumpPlot({100.5, 0, 0, 0, 0}, q);
    ASSERT_TRUE(level.ok);
    EXPECT_EQ(level.ymin, 100);
    EXPECT_EQ(level.ymax, 101);
    for (const auto& s : level.segments) {
        // 100.5 is halfway between 100 and 101, so 3360 is the middle of the grid's height.
        EXPECT_FLOAT_EQ(s.y1, 3360);
        EXPECT_FLOAT_EQ(s.y2, 3360);
    }
}

TEST(PumpPlot, NegativeAndLargePressureLabels)
{
    // A curve that falls below zero inside the flow axis: negative axis start.
    const PumpPlot p = ComputePumpPlot({100, 0, -1e-4, 0, 0}, {0, 500, 1500, 0, 0});
    ASSERT_TRUE(p.ok);
    EXPECT_LT(p.ymin, 0);
    EXPECT_EQ(p.yLabels[0].front(), '-');
    // Beyond 99999 a pressure label turns scientific in a wider box; flow labels never do.
    const PumpPlot big = ComputePumpPlot({200000, -100, 0, 0, 0}, {0, 500, 1000, 0, 0});
    ASSERT_TRUE(big.ok);
    EXPECT_EQ(big.yLabels[10], "2.00E+05");
    EXPECT_TRUE(big.yLabelWide[10]);
    EXPECT_FALSE(big.yLabelWide[0]);
    // The pressure falls from 100 to 80 here, so the large numbers are on the flow axis alone.
    const PumpPlot flows = ComputePumpPlot({100, -1e-4, 0, 0, 0}, {0, 100000, 200000, 0, 0});
    ASSERT_TRUE(flows.ok);
    EXPECT_EQ(flows.xLabels[10], "200,000");
}

}  // namespace
}  // namespace quella
