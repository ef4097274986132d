// The report's last section: the hydraulic supply/demand graph, drawn as a
// vector group on the page, with the adjusted hydrant data and the demand
// point data below it.
#include "reports/report_frame.h"
#include "reports/report_prepare.h"
#include "reports/report_sections.h"
#include "reports/supply_demand_chart.h"

#include "engine/engine.h"
#include "project/calculation_results.h"
#include "project/hydraulics.h"
#include "project/numbers.h"

#include <algorithm>
#include <cmath>

namespace quella {

// A const at namespace scope is local to its file unless an extern declaration comes before it, so
// other files see this one only through such a declaration.
const bool SupplyDemandGraphBuilt = true;

namespace {

using pagecanvas::Color;
using pagecanvas::FontSpec;
using pagecanvas::GroupItem;
using pagecanvas::LineItem;
using pagecanvas::PolylineItem;
using pagecanvas::TextItem;

// Colours hold blue in the high byte and red in the low one, the reverse of the usual web order.
constexpr Color kBlue = 0xFF0000, kGreen = 0x008000, kRed = 0x0000FF;

// Rows count from 1, and the search is bounded by both NodeCount and the table's real size. The
// first match wins.
float ElevationOf(const Project& p, std::int16_t node)
{
    for (int k = 1; k <= p.NodeCount && k < static_cast<int>(p.NodeTable.size()); ++k)
        if (p.NodeTable[k].NodeNumber == node) return static_cast<float>(p.NodeTable[k].Elevation);
    return 0;  // a node the table lacks
}

// The boost of the fire pump as the last calculation left it: its constant
// loss, or its curve at the flow through it.
double PumpBoost(const Project& p, bool& hasPump)
{
    // Set first, so that the caller's flag is defined on the path that finds no pump as well.
    hasPump = false;
    for (int k = 1; k <= MaxPipes && k < static_cast<int>(p.CalcPipes.size()); ++k) {
        const CalcPipeRecord& r = p.CalcPipes[k];
        if (r.Material != MaterialFirePump) continue;
        hasPump = true;
        // Only the first fire pump row counts. A loss equal to PumpCurveMarker is no pressure but
        // a sign to use the curve, which takes the size of the flow whatever its direction.
        return r.DeviceLoss == PumpCurveMarker
                   ? PumpCurvePressure(p.CalculationData.PumpCoefficients, std::fabs(r.FlowRate))
                   : r.DeviceLoss;
    }
    return 0;
}

// Clips the segment to the box [0, xmax] x [0, ymax]; false when nothing is left.
bool Clip(double& x1, double& y1, double& x2, double& y2, double xmax, double ymax)
{
    // t0 and t1 are the visible part of the segment as fractions of its length. An edge the
    // segment crosses inwards raises t0, one it crosses outwards lowers t1. From (0,0) to (200,50)
    // in a 100 x 100 box, the right edge gives t1 = 0.5 and the end becomes (100,25).
    double t0 = 0, t1 = 1;
    const double dx = x2 - x1, dy = y2 - y1;
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {x1, xmax - x1, y1, ymax - y1};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: the segment is either wholly outside it or not limited by it.
        // This also keeps the division below from dividing by zero.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        const double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // Both new ends are worked out from the old x1 and y1, so those two are overwritten last.
    const double ax = x1 + t0 * dx, ay = y1 + t0 * dy;
    x2 = x1 + t1 * dx;
    y2 = y1 + t1 * dy;
    x1 = ax;
    y1 = ay;
    return true;
}

// The chart drawn into the rectangle, as one clipped group.
GroupItem DrawChart(const ReportContext& ctx, const SupplyDemandChart& c, double x1, double y1, double x2, double y2)
{
    GroupItem g;
    g.name = "SupplyDemandGraph";
    g.x1 = x1;
    g.y1 = y1;
    g.x2 = x2;
    g.y2 = y2;
    const auto& metrics = ctx.canvas.Metrics();
    const bool colour = ctx.options.chkColorGraphs == 1;
    // The plot area leaves room for the pressure numbers on the left and the flow numbers and
    // title below. In a 10080 x 5760 twip rectangle it measures 8480 x 4460.
    const double left = x1 + 1100, right = x2 - 500, top = y1 + 400, bottom = y2 - 900;
    const double m = c.flowAxisMax, pmax = c.pressureAxisMax;
    // X and Y turn chart values into page positions. Page y grows downwards, so pressure 0 lies at
    // bottom and pmax at top. Both axis maxima must be nonzero.
    auto X = [&](double pos) { return left + (right - left) * pos / m; };
    auto Y = [&](double p) { return bottom - (bottom - top) * p / pmax; };
    const FontSpec labelFont{"Arial", 8, false, false};
    const FontSpec tickFont{"Bookman Old Style", 8, false, false};
    const FontSpec titleFont{"Arial", 9, true, false};
    // The y given here is the text's baseline, which is why callers add the font's ascent to place
    // text below a line.
    auto text = [&](double x, double baseline, const std::string& s, const FontSpec& f, Color col = pagecanvas::Black) {
        g.items.push_back(TextItem{x, baseline, s, f, col});
    };

    // Frame and the linear pressure grid with its numbers.
    g.items.push_back(
        pagecanvas::RectItem{left, top, right, bottom, false, pagecanvas::White, true, pagecanvas::Black, 15});
    for (int i = 0; i <= 10; ++i) {
        const double y = Y(pmax * i / 10);
        if (i > 0 && i < 10) g.items.push_back(LineItem{left, y, right, y, 0xC0C0C0, 0});
        const std::string n = SingleToText(static_cast<float>(pmax * i / 10), ctx.DecimalChar());
        // Ends 80 twips short of the axis, and sits half an ascent lower so that the number is
        // centred on its line.
        text(left - 80 - metrics.TextWidth(labelFont, n), y + metrics.Ascent(labelFont) / 2, n, labelFont);
    }
    // The flow axis: the ten lines at their transformed positions, numbered below.
    for (int i = 0; i < 10; ++i) {
        // The positions come ready in the axis's own scale, so X only stretches them. The line at
        // index 9 is black like the frame.
        const double x = X(c.tickPositions[i]);
        g.items.push_back(LineItem{x, top, x, bottom, i == 9 ? pagecanvas::Black : 0xC0C0C0, 0});
        const std::string& n = c.tickTexts[i];
        text(x - metrics.TextWidth(tickFont, n) / 2, bottom + 60 + metrics.Ascent(tickFont), n, tickFont);
    }
    text((left + right) / 2 - metrics.TextWidth(titleFont, c.bottomTitle) / 2,
         bottom + 200 + metrics.LineHeight(tickFont) + metrics.Ascent(titleFont), c.bottomTitle, titleFont);
    text(left - 900, top - 120, c.leftTitle, titleFont);

    // Each stretch is clipped in chart units before it is mapped, so a curve that leaves the plot
    // and returns keeps its visible parts. Fewer than two points draw nothing.
    auto curve = [&](const std::vector<ChartPoint>& pts, Color col) {
        for (std::size_t i = 1; i < pts.size(); ++i) {
            double ax = pts[i - 1].x, ay = pts[i - 1].p, bx = pts[i].x, by = pts[i].p;
            if (!Clip(ax, ay, bx, by, m, pmax)) continue;
            g.items.push_back(LineItem{X(ax), Y(ay), X(bx), Y(by), col, 20});
        }
    };
    // The supply label stands above its point, the hose label below, so the two never cover each other.
    auto label = [&](const SupplyCurve& s, Color col, bool below) {
        // A labelPoint outside the list means no label. The drawn flag is not looked at here, so
        // this index alone decides.
        if (s.labelPoint < 0 || s.labelPoint >= static_cast<int>(s.points.size())) return;
        const ChartPoint& p = s.points[static_cast<std::size_t>(s.labelPoint)];
        const double w = metrics.TextWidth(labelFont, s.label);
        // A point beyond the axis is first pulled back to its end, then the label is kept 40 twips
        // inside the frame. std::clamp needs its lower bound no greater than its upper, so the
        // label must be at least 80 twips narrower than the plot.
        const double x = std::clamp(X(std::min(p.x, m)) + 80, left + 40, right - w - 40);
        const double dy = below ? 80 + metrics.Ascent(labelFont) : -80;
        const double y = std::clamp(Y(std::min(p.p, pmax)) + dy, top + metrics.Ascent(labelFont) + 20, bottom - 40);
        text(x, y, s.label, labelFont, col);
    };
    const Color supplyColour = colour ? kBlue : pagecanvas::Black;
    const Color hoseColour = colour ? kGreen : pagecanvas::Black;
    const Color demandColour = colour ? kRed : pagecanvas::Black;
    if (c.supply.drawn) curve(c.supply.points, supplyColour);
    if (c.hose.drawn) curve(c.hose.points, hoseColour);
    label(c.supply, supplyColour, false);
    label(c.hose, hoseColour, true);

    // Without a calculation's answers there is no demand to draw.
    if (!HasCalculationResults(ctx.project)) return g;
    curve({c.demand[0], c.demand[1]}, demandColour);
    const ChartPoint& d = c.demand[0];
    // The dot does not go through Clip, so it is left out when its centre is off the axes.
    if (d.x <= m && d.p <= pmax && d.x >= 0 && d.p >= 0)
        g.items.push_back(pagecanvas::EllipseItem{X(d.x) - 45, Y(d.p) - 45, X(d.x) + 45, Y(d.p) + 45, true,
                                                  demandColour, demandColour, 0});
    return g;
}

}  // namespace

// Prints the headings, gathers the chart's inputs, builds and draws the chart, then writes the
// figures below it. The hydrant data prints in any case; the demand figures need calculation
// results.
void ComposeSupplyDemandGraphSection(ReportContext& ctx)
{
    auto& canvas = ctx.canvas;
    const Project& p = ctx.project;
    const SystemDataRecord& sd = p.SystemData;
    const bool si = ctx.Si();
    const char* pressureWord = si ? "kPa" : "psi";

    OpenSection(ctx, "Fire " + ctx.DischargeWord + " Output Data" + ctx.InputsChangedNote);
    SectionTitleBar(ctx, "Hydraulic Supply/Demand Graph");
    for (int i = 0; i < 3; ++i) canvas.Paragraph("");

    // A fresh chart for every report, from the report's copies.
    SupplyDemandInputs in;
    in.system = sd;
    in.unitSystem = ctx.UnitSystem();
    in.decimalChar = ctx.DecimalChar();
    in.supplyPressureAtDemandPsi = ctx.SupplyPressureAtDemand;
    // The converters hold ctx by reference, so the inputs must not outlive it.
    in.psiToKpa = [&ctx](double v) { return ctx.ToDisplay("Pressure_Drop", "psi", v); };
    in.gpmToLpm = [&ctx](double v) { return ctx.ToDisplay("Volumetric_Flow", "gpm", v); };
    if (ctx.engine) {
        FirstSprinklerWalk walk;
        // A run's demand line starts at the first head of the network it was
        // found on, not of the rows as they are now.
        if (HasCalculationResults(p)) {
            std::vector<CalcPipeRow> rows = RunPipeRows(p);
            // The engine walks the project's own rows, so the run's rows are swapped in for the
            // walk and the current ones swapped back after it. Nothing between the two swaps may
            // return early.
            std::swap(ctx.project.CalcPipeRows, rows);
            ctx.engine->FindFirstSprinklerFromInflow(walk);
            std::swap(ctx.project.CalcPipeRows, rows);
        } else {
            ctx.engine->FindFirstSprinklerFromInflow(walk);
        }
        // Node number 0 stands for no sprinkler found.
        in.sprinklerFound = walk.firstSprinklerNode != 0;
        in.deviceLossSum = walk.deviceLossSum;
        in.sprinklerElevation = ElevationOf(p, walk.firstSprinklerNode);
        in.inflowElevation = ElevationOf(p, walk.inflowNode);
        // ElevationOf gives 0 both for a missing node and for one at height zero, so either leads
        // to this second lookup under the standard inflow number.
        if (in.inflowElevation == 0 && walk.inflowNode != InflowNodeNumber)
            in.inflowElevation = ElevationOf(p, InflowNodeNumber);
    }
    in.pumpBoost = PumpBoost(p, in.hasPump);
    const SupplyDemandChart chart = BuildSupplyDemandChart(in);
    // Two of the chart's results are kept on the context, beyond the life of the local chart.
    ctx.GraphSupplyPressureAtDemand = chart.supplyPressureAtDemand;
    ctx.GraphDemandStartPressure = chart.requiredPressureAtZeroFlow;

    // 7 x 4 inches below the headings.
    const double x1 = HundredthsToTwips(50), x2 = x1 + HundredthsToTwips(700);
    const double y1 = canvas.CurrentY, y2 = y1 + HundredthsToTwips(400);
    canvas.AddItem(DrawChart(ctx, chart, x1, y1, x2, y2));
    // Moves the position below the graph, so that the text that follows does not print over it.
    canvas.CurrentY = y2;

    canvas.Paragraph("");
    canvas.Paragraph("");
    SetSecondaryHeaderFont(ctx);
    canvas.Paragraph("Adjusted Hydrant Data");
    SetBodyFont(ctx);
    // The SI figures come from the report's own copy of the record, which has to match the kPa and
    // Lpm printed after them.
    const SystemDataRecord& shown = si ? ctx.ReportSystemData : sd;
    const int t = ShownHydrantTest(shown);
    const std::string& dc = ctx.DecimalChar();
    canvas.Paragraph("Static Pressure: " + SingleToText(shown.TestStaticPressure[t], dc) + " " + pressureWord);
    canvas.Paragraph("Test Residual Pressure: " + SingleToText(shown.TestResidualPressure[t], dc) + " " + pressureWord);
    canvas.Paragraph("Test Flow Rate: " + SingleToText(shown.TestFlowRate[t], dc) + (si ? " Lpm" : " gpm"));

    canvas.Paragraph("");
    if (!HasCalculationResults(p)) {
        canvas.Paragraph(NoResultsText);
        return;
    }
    SetSecondaryHeaderFont(ctx);
    canvas.Paragraph("Demand Point Data");
    SetBodyFont(ctx);
    canvas.Paragraph("Calculated Residual Pressure: " + ctx.Fmt(shown.CalculatedResidualPressure, "##0.00") + " " +
                     pressureWord);
    canvas.Paragraph("Calculated Flow Rate: " + ctx.Fmt(shown.CalculatedFlowRate, "##0.00") + (si ? " Lpm" : " gpm"));
    if (shown.CalculatedResidualPressure < 0) canvas.Paragraph(NegativeDemandPointText);
    if (!si) {
        // The difference goes through two-decimal text and back, so 12.346 is printed from 12.35.
        // The text must be read with the decimal character it was written with.
        const double excess =
            TextToDouble(ctx.Fmt(chart.supplyPressureAtDemand - sd.CalculatedResidualPressure, "##0.00"), dc);
        canvas.Paragraph("Excess Available Inflow Residual Pressure: " + DoubleToText(excess, dc) + " psi");
    } else {
        // In SI the chart's pressure is already in kPa, while sd still holds psi, so only the
        // second value is converted.
        const double excess =
            chart.supplyPressureAtDemand - ctx.ToDisplay("Pressure_Drop", "psi", sd.CalculatedResidualPressure);
        canvas.Paragraph("Excess Available Inflow Residual Pressure: " + ctx.Fmt(excess, "##0.00") + " kPa");
    }
    canvas.Paragraph("Pressure Required For First Sprinkler Downstream From Inflow Node To Flow: " +
                     ctx.Fmt(chart.requiredPressureAtZeroFlow, "##0.00") + " " + pressureWord);
}

}  // namespace quella
